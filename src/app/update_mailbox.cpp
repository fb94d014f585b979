/*
 * Keeps the worker's results in one mutex-guarded queue. Put appends an event and writes the
 * eventfd only when the queue was empty. Take drains the eventfd counter and hands over the whole
 * queue. Close empties the queue and turns every later Put into a no-op.
 */
#include "app/update_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace zodez {

UpdateMailbox::UpdateMailbox() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

UpdateMailbox::~UpdateMailbox() {
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void UpdateMailbox::Put(UpdateEvent event) {
  const std::lock_guard lock(m_mutex);
  if (m_closed) return;
  const bool first = m_events.empty();
  m_events.push_back(std::move(event));
  // One signal per batch: the window takes everything queued when it runs.
  if (first && m_wakeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);  // fails only when full
  }
}

// Reading the eventfd resets its counter, so the fd stops polling readable until the next Put
// finds the queue empty again; after the exchange the member is empty, so that next Put signals.
std::vector<UpdateEvent> UpdateMailbox::Take() {
  const std::lock_guard lock(m_mutex);
  if (m_wakeFd >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);  // nothing pending: EAGAIN
  }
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
