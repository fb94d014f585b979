#include "app/update_mailbox.h"

#include <utility>

namespace zodez {

void UpdateMailbox::Put(UpdateEvent event) {
  bool first = false;
  {
    const std::lock_guard lock(m_mutex);
    if (m_closed) return;
    first = m_events.empty();
    m_events.push_back(std::move(event));
  }
  // One wake-up per batch: the window takes everything queued when it runs.
  if (first && m_wake) m_wake();
}

std::vector<UpdateEvent> UpdateMailbox::Take() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_events, {});
}

void UpdateMailbox::Close() {
  const std::lock_guard lock(m_mutex);
  m_closed = true;
  m_events.clear();
}

bool UpdateMailbox::IsClosed() const {
  const std::lock_guard lock(m_mutex);
  return m_closed;
}

}  // namespace zodez
