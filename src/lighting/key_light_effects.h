#pragma once
// The keyboard's light effects on its 126 key lights, as the keyboard page
// shows them on the picture and streams them to the keyboard: a colour and
// a brightness (alpha) per key position.
//
//   mode 0        every key in the colour at the brightness level
//   mode 1        every key breathing
//   modes 9-14    dark keys; a pressed key lights up and fades
//   mode 20       the selected per-key group as it is (never streamed)
//   mode 21       every key dark
//   other modes   a wave across the key columns (even modes) or rows (odd)
//
// Keys run in six rows of 21 positions (docs/key-codes.md), so a position's
// row is p / 21 and its column p % 21. The multicolour flag colours keys by
// their column from the spectrum instead of the one colour. Step says when
// the lights change next; none while they hold still, so nothing wakes for
// a static effect.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

#include "protocol/keyboard_layout.h"

namespace zodez::lighting {

class KeyLightAnimator {
 public:
  using Clock = std::chrono::steady_clock;
  // Animated effects step this often (25 a second).
  static constexpr std::chrono::milliseconds kStepInterval{40};
  // A pressed key in a reactive mode fades out over this time.
  static constexpr std::chrono::milliseconds kPressFade{800};

  // New settings and the per-key group (126 entries; fewer leaves the rest
  // dark). Effects start over.
  void Apply(const LightSettings& settings, std::span<const KeyLight> perKey, Clock::time_point now);
  // A key report: in the reactive modes the key lights up. Positions
  // outside 0-125 are ignored.
  void Press(std::size_t position, Clock::time_point now);
  // Computes the lights for `now`; the time of the next change, or none.
  std::optional<Clock::time_point> Step(Clock::time_point now);

  std::span<const KeyLight, keyboard_layout::kKeyPositions> Lights() const { return lights_; }
  const LightSettings& Settings() const { return settings_; }

  // Whether the keyboard takes a light stream in MODE (not per-key colours).
  static bool Streams(uint8_t mode) { return mode != keyboard_layout::kPerKeyMode; }
  static bool Reactive(uint8_t mode) { return mode >= 9 && mode <= 14; }

 private:
  KeyLight ColourOf(std::size_t position, uint8_t alpha) const;
  void Fill(uint8_t alpha);
  void Wave(double phase, bool byRows);
  bool Fade(Clock::time_point now);

  LightSettings settings_{};
  std::array<KeyLight, keyboard_layout::kKeyPositions> perKey_{};
  std::array<KeyLight, keyboard_layout::kKeyPositions> lights_{};
  std::array<std::optional<Clock::time_point>, keyboard_layout::kKeyPositions> pressed_{};
  Clock::time_point start_{};
};

}  // namespace zodez::lighting
