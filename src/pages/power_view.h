#pragma once
// What a device page tells its power panel. The panel (panels/) implements
// it, so a page needs no panel class of its own.

#include <cstdint>
#include <span>

namespace zodez {

class IPowerView {
 public:
  virtual ~IPowerView() = default;
  // Shows the panel's content while the page polls the power status.
  virtual void ShowPowerLayout(bool visible) = 0;
  // The status block as the device sent it.
  virtual void ShowPowerStatus(std::span<const uint8_t> block) = 0;
};

}  // namespace zodez
