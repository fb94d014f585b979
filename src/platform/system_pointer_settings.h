#pragma once
// The desktop's own pointer settings: pointer speed, acceleration
// ("precision"), wheel lines and double-click time. The Linux service uses
// the desktop's settings (GSettings) where their schema is installed and the
// X server's pointer control otherwise; what neither offers is reported
// unavailable, so the page shows it disabled and keeps the profile's value.

#include <memory>
#include <optional>

namespace zodez {

// Pointer values; a field without a value is unknown (not readable or not
// to be applied).
struct PointerValues {
  std::optional<int> speed;               // 1-20, 10 the desktop's middle
  std::optional<bool> precision;          // acceleration on
  std::optional<int> wheelLines;          // -1: the wheel scrolls a page
  std::optional<unsigned> doubleClickMs;

  friend bool operator==(const PointerValues&, const PointerValues&) = default;
};

// Which values the service can read and apply.
struct PointerAvailability {
  bool speed = false;
  bool precision = false;
  bool wheelLines = false;
  bool doubleClick = false;

  friend bool operator==(const PointerAvailability&, const PointerAvailability&) = default;
};

class ISystemPointerSettings {
 public:
  virtual ~ISystemPointerSettings() = default;
  virtual PointerAvailability Available() const = 0;
  // The values the desktop holds now; unknown where a value cannot be read.
  virtual PointerValues Read() const = 0;
  // Applies the fields that hold a value and the service offers; false when
  // one of them could not be applied. Blocking; callers keep it off the UI
  // thread.
  virtual bool Apply(const PointerValues& values) = 0;
};

// GSettings ("org.gnome.desktop.peripherals.mouse") when the schema is
// installed, else the X server of $DISPLAY, else a service that offers
// nothing.
std::unique_ptr<ISystemPointerSettings> CreateSystemPointerSettings();
// The GSettings backend alone; null when the schema is not installed.
std::unique_ptr<ISystemPointerSettings> CreateGSettingsPointerSettings();
// The X11 backend alone; null when no X server answers.
std::unique_ptr<ISystemPointerSettings> CreateX11PointerSettings();

// Speed 1-20 <-> the desktop's -1..1 scale (10 is 0).
double DesktopSpeedOf(int speed);
int SpeedOfDesktop(double desktopSpeed);

// A service that offers what it is told, for tests and front ends without
// a desktop. Values applied are held and read back.
class FakeSystemPointerSettings : public ISystemPointerSettings {
 public:
  explicit FakeSystemPointerSettings(PointerAvailability available = {true, true, true, true})
      : available_(available) {}
  PointerAvailability Available() const override { return available_; }
  PointerValues Read() const override { return held_; }
  bool Apply(const PointerValues& values) override {
    ++applies_;
    if (available_.speed && values.speed) held_.speed = values.speed;
    if (available_.precision && values.precision) held_.precision = values.precision;
    if (available_.wheelLines && values.wheelLines) held_.wheelLines = values.wheelLines;
    if (available_.doubleClick && values.doubleClickMs) held_.doubleClickMs = values.doubleClickMs;
    return true;
  }
  void Hold(const PointerValues& values) { held_ = values; }
  int Applies() const { return applies_; }

 private:
  PointerAvailability available_;
  PointerValues held_;
  int applies_ = 0;
};

}  // namespace zodez
