#pragma once
// The size of the primary screen, which the mouse is told so that its angle
// correction can work in screen pixels.

#include <cstdint>
#include <memory>

namespace zodez {

struct ScreenSize {
  uint16_t width = 0;
  uint16_t height = 0;

  bool Known() const { return width != 0 && height != 0; }
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class IScreenInfo {
 public:
  virtual ~IScreenInfo() = default;
  // 0 x 0 when no display can be reached.
  virtual ScreenSize PrimaryScreenSize() const = 0;
};

// The X11 default screen of $DISPLAY, asked afresh on every call so that a
// changed resolution is seen.
std::unique_ptr<IScreenInfo> CreateX11ScreenInfo();

// A fixed size, for tests and for front ends without a display.
class FixedScreenInfo : public IScreenInfo {
 public:
  explicit FixedScreenInfo(ScreenSize size = {}) : size_(size) {}
  ScreenSize PrimaryScreenSize() const override { return size_; }
  void SetSize(ScreenSize size) { size_ = size; }

 private:
  ScreenSize size_;
};

}  // namespace zodez
