#pragma once
// The skin-change broadcast: the skin window tells every registered
// receiver (the main window) which background to show.

#include <algorithm>
#include <vector>

#include "dui/control.h"

namespace zodez {

struct SkinChangedParam {
  bool isColor = false;  // true: COLOR is the background; false: PICTURE is
  DWORD color = 0;       // 0xAARRGGBB
  CDuiString picture;    // an image description or a file path
};

template <typename T>
class ReceiverImpl {
 public:
  virtual ~ReceiverImpl() = default;
  virtual void Receive(const T& param) = 0;
};

// A subject that hands each broadcast to every receiver registered with it.
// Receivers unregister themselves before they die.
template <typename T>
class ObserverImpl {
 public:
  void AddReceiver(ReceiverImpl<T>* receiver) {
    if (receiver && std::find(m_receivers.begin(), m_receivers.end(), receiver) == m_receivers.end()) {
      m_receivers.push_back(receiver);
    }
  }
  void RemoveReceiver(ReceiverImpl<T>* receiver) {
    m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), receiver), m_receivers.end());
  }
  void Broadcast(const T& param) {
    // A copy: a receiver may unregister while it handles the broadcast.
    const std::vector<ReceiverImpl<T>*> receivers = m_receivers;
    for (ReceiverImpl<T>* receiver : receivers) {
      if (std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end()) {
        receiver->Receive(param);
      }
    }
  }

 private:
  std::vector<ReceiverImpl<T>*> m_receivers;
};

// The process-wide subject of skin changes.
ObserverImpl<SkinChangedParam>& SkinChangedObserver();

// What a receiving window does with its root control: a colour clears the
// picture, a picture clears the colour.
void ApplySkinChange(CControlUI& root, const SkinChangedParam& param);

}  // namespace zodez
