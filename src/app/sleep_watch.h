#pragma once
// Suspend and resume of the machine, from logind's PrepareForSleep signal
// on the system bus: OWNER gets WM_POWERBROADCAST with PBT_APMSUSPEND before
// the machine sleeps and PBT_APMRESUMEAUTOMATIC after it woke. Without a
// system bus (containers, tests) nothing is reported.

#include <memory>

#include "dui/window.h"

namespace zodez {

class SleepWatch {
 public:
  explicit SleepWatch(CWindowWnd* owner);
  ~SleepWatch();
  SleepWatch(const SleepWatch&) = delete;
  SleepWatch& operator=(const SleepWatch&) = delete;
  bool Watching() const { return m_impl != nullptr; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zodez
