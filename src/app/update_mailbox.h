#pragma once
// Carries the update worker's results to the UI thread as copies. The
// worker's calls queue a copy and wake the window (WAKE posts it a
// message); the window takes the copies on its own thread and shows them.
// Nothing here touches a control. Once closed, the queue is emptied and
// every later call is dropped, so no result arrives after the window closed.

#include <functional>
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
  explicit UpdateMailbox(std::function<void()> wake) : m_wake(std::move(wake)) {}

  void SetUpdateStatus(int state) override { Put({UpdateEvent::Kind::State, state, {}}); }
  void AddUpdateItem(const UpdateInfo& info) override { Put({UpdateEvent::Kind::Add, 0, info}); }
  void RefreshUpdateItem(const UpdateInfo& info, int index) override {
    Put({UpdateEvent::Kind::Refresh, index, info});
  }
  void OfferUpdate(int index) override { Put({UpdateEvent::Kind::Offer, index, {}}); }

  // What arrived since the last call, in order.
  std::vector<UpdateEvent> Take();
  void Close();
  bool IsClosed() const;

 private:
  void Put(UpdateEvent event);

  std::function<void()> m_wake;
  mutable std::mutex m_mutex;
  std::vector<UpdateEvent> m_events;
  bool m_closed = false;
};

}  // namespace zodez
