#pragma once
// The desktop's key repeat: the delay before a held key repeats and the
// interval between repeats. The keyboard page offers four steps of each;
// the one mapping between steps and timings lives here:
//
//   delay step d (0-3)  ->  (d + 1) x 250 ms: 250, 500, 750, 1000 ms
//   rate step r (0-3)   ->  profile "Repeat" r x 8 + 7 (7, 15, 23, 31, the
//                           0-31 keyboard speed scale of about 2.5 to 30
//                           repeats a second), interval 115, 63, 44, 33 ms
//
// A timing read back from the desktop becomes the nearest step.
//
// The Linux service writes the desktop's own setting through GSettings
// ("org.gnome.desktop.peripherals.keyboard" "delay" and "repeat-interval")
// where the schema is installed, and the X server's XKB auto-repeat where a
// display answers (both when both exist: the setting persists, the server
// takes it at once). With neither the change is "not applied". A value it
// cannot read is unknown, and the caller keeps the profile's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zodez {

struct KeyRepeatTiming {
  unsigned delayMs = 0;
  unsigned intervalMs = 0;
  friend bool operator==(const KeyRepeatTiming&, const KeyRepeatTiming&) = default;
};

constexpr int kKeyRepeatSteps = 4;

// Steps are clamped to 0-3.
KeyRepeatTiming KeyRepeatTimingOf(int delayStep, int rateStep);
int DelayStepOf(unsigned delayMs);
int RateStepOf(unsigned intervalMs);
// The profile's "Repeat" of a rate step, and the step of a stored value
// (Repeat / 8, clamped).
uint16_t RepeatOfRateStep(int rateStep);
int RateStepOfRepeat(unsigned repeat);

class IKeyRepeatService {
 public:
  virtual ~IKeyRepeatService() = default;
  // The timing the desktop holds now; none when it cannot be read.
  virtual std::optional<KeyRepeatTiming> Read() const = 0;
  // False when the timing could be applied nowhere ("not applied").
  virtual bool Apply(const KeyRepeatTiming& timing) = 0;
  // Where it applies ("GSettings", "X11", "GSettings and X11", "nowhere").
  virtual std::string Where() const = 0;
};

// GSettings and/or X11 as above; a service that applies nothing without
// either.
std::unique_ptr<IKeyRepeatService> CreateKeyRepeatService();
// The backends alone; null when the schema is not installed / no X server
// with XKB answers.
std::unique_ptr<IKeyRepeatService> CreateGSettingsKeyRepeat();
std::unique_ptr<IKeyRepeatService> CreateX11KeyRepeat();

// Holds what it is given; `available` false makes it a desktop without key
// repeat settings.
class FakeKeyRepeatService : public IKeyRepeatService {
 public:
  explicit FakeKeyRepeatService(bool available = true) : available_(available) {}
  std::optional<KeyRepeatTiming> Read() const override { return held_; }
  bool Apply(const KeyRepeatTiming& timing) override {
    ++applies_;
    if (available_) held_ = timing;
    return available_;
  }
  std::string Where() const override { return available_ ? "fake" : "nowhere"; }
  void Hold(std::optional<KeyRepeatTiming> timing) { held_ = timing; }
  int Applies() const { return applies_; }

 private:
  bool available_;
  std::optional<KeyRepeatTiming> held_;
  int applies_ = 0;
};

}  // namespace zodez
