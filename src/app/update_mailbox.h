#pragma once
// Carries the update worker's results to the UI thread as copies. The
// worker's calls queue a copy and signal an eventfd; the window watches the
// eventfd from its own event loop and takes the copies on its own thread.
// Nothing here touches a control, and no structure of the UI toolkit is
// shared with the worker. Once closed, the queue is emptied and every later
// call is dropped, so no result arrives after the window closed.

#include <mutex>
#include <vector>

#include "net/update_worker.h"

namespace zodez {

struct UpdateEvent {
  enum class Kind { State, Add, Refresh, Offer };
  Kind kind = Kind::State;
  int number = 0;  // the state, or the item's index
  UpdateInfo info;
};

class UpdateMailbox final : public IUpdateResultSink {
 public:
  UpdateMailbox();
  ~UpdateMailbox() override;
  UpdateMailbox(const UpdateMailbox&) = delete;
  UpdateMailbox& operator=(const UpdateMailbox&) = delete;

  void SetUpdateStatus(int state) override { Put({UpdateEvent::Kind::State, state, {}}); }
  void AddUpdateItem(const UpdateInfo& info) override { Put({UpdateEvent::Kind::Add, 0, info}); }
  void RefreshUpdateItem(const UpdateInfo& info, int index) override {
    Put({UpdateEvent::Kind::Refresh, index, info});
  }
  void OfferUpdate(int index) override { Put({UpdateEvent::Kind::Offer, index, {}}); }

  // Readable while copies wait (-1 when it could not be made: nothing is
  // then delivered).
  int WakeFd() const { return m_wakeFd; }
  // What arrived since the last call, in order; clears the signal.
  std::vector<UpdateEvent> Take();
  void Close();
  bool IsClosed() const;

 private:
  void Put(UpdateEvent event);

  int m_wakeFd = -1;
  mutable std::mutex m_mutex;
  std::vector<UpdateEvent> m_events;
  bool m_closed = false;
};

}  // namespace zodez
