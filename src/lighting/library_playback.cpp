/*
 * Plays a page's library effect list into the light entries, one step after another.
 * LibraryEffectStep counts calls, has DrawStep draw the playing step by its mode, and moves to the
 * next step (wrapping to the first) once the step's time has passed. The phase of most modes
 * advances only when the call count reaches a threshold chosen by the step's speed. Between those
 * moves, the static, breathing, wave and spectrum modes leave the entries as they last drew them.
 * LoadLibrary resets the index, start time, phase and call count, but not the blink state or
 * colour position.
 */
#include "lighting/library_playback.h"

namespace zodez::lighting {
namespace {

constexpr uint8_t kSpectrumSize = static_cast<uint8_t>(kSpectrumLength);
constexpr uint8_t kBlinkColourStride = 14;
constexpr uint8_t kStaticCycle = 9;
constexpr uint8_t kWaveStride = 12;

struct Drawing {
  Rgb colour;
  uint8_t strength;
};

void Fill(Entries entries, Rgb colour, uint8_t strength) {
  for (LightEntry& e : entries) e = {colour.red, colour.green, colour.blue, strength};
}

// Moves the phase on once enough calls have passed; true when it moved.
bool PhaseDue(LibraryPlayback& p, uint8_t threshold, uint8_t period) {
  if (p.calls < threshold) return false;
  p.phase = static_cast<uint8_t>(p.phase + 1 >= period ? 0 : p.phase + 1);
  p.calls = 0;
  return true;
}

void DrawWave(const LightEffect& step, LibraryPlayback& p, Entries entries, uint8_t strength) {
  const Rgb colour{step.red, step.green, step.blue};
  // Forwards, the start place is phase + 1 wrapped. Backwards, it counts down from the spectrum's
  // end as the phase grows.
  std::size_t d = step.direction == 0 ? (p.phase + 1u) % kSpectrumLength
                                      : (p.phase == 0 ? kSpectrumLength - 1 : kSpectrumLength - p.phase);
  if (step.multiColor != 0) {
    for (LightEntry& e : entries) {
      const Rgb c = Spectrum()[d];
      e = {c.red, c.green, c.blue, strength};
      // Each following light takes the spectrum place 12 further on.
      d = (d + kWaveStride) % kSpectrumLength;
    }
    return;
  }
  // A single-colour wave keeps the colour fixed and scales only strength, by the short wave at
  // offset d + 12, stepping 12 places per light.
  std::size_t k = (d + kWaveStride) % kShortWaveLength;
  for (LightEntry& e : entries) {
    e = {colour.red, colour.green, colour.blue, Scale(strength, ShortWave()[k])};
    k = (k + kWaveStride) % kShortWaveLength;
  }
}

void DrawStep(const LightEffect& step, LibraryPlayback& p, const LightSettings& page, Entries entries,
              LightTime now) {
  const uint8_t speed = ClampLevel(step.speed);
  const uint8_t slow = kSlowThresholds[speed];
  const uint8_t strength = BrightnessOf(step.brightness);
  const Rgb colour{step.red, step.green, step.blue};
  switch (step.mode) {
    // The multicolour colour position changes only in the blink case, so a breathing step keeps
    // whatever an earlier blink step left there.
    case 0:  // breathing; a multicolour step takes the blink's colour position
      if (PhaseDue(p, slow, static_cast<uint8_t>(kBreathLength)))
        Fill(entries, step.multiColor != 0 ? Spectrum()[p.colourPosition % kSpectrumLength] : colour,
             Scale(strength, BreathingWave()[p.phase]));
      break;
    case 1:  // static
      // The phase only counts through nine places here; the lights are redrawn each time it moves.
      if (PhaseDue(p, slow, kStaticCycle)) Fill(entries, colour, strength);
      break;
    case 2:  // blink
      // Blink moves the phase on every call and draws on every call. Its toggle follows the page's
      // speed, not the step's speed.
      p.phase = static_cast<uint8_t>(p.phase + 1u >= kBreathLength ? 0 : p.phase + 1);
      if (p.calls >= slow) p.calls = 0;
      if (now - p.lastToggle >= LightTime(BlinkPeriodMs(page.speed))) {
        p.blinkOn = !p.blinkOn;
        p.lastToggle = now;
        const auto next = static_cast<uint8_t>(p.phase + kBlinkColourStride);
        // Example: phase 3 gives colour position 17, unless that reaches the spectrum's size, in
        // which case it goes to 0.
        p.colourPosition = next >= kSpectrumSize ? 0 : next;
      }
      if (!p.blinkOn)
        Fill(entries, {}, 0);
      else
        Fill(entries, step.multiColor != 0 ? Spectrum()[p.colourPosition % kSpectrumLength] : colour, strength);
      break;
    case 4:  // wave
      if (PhaseDue(p, slow, kSpectrumSize)) DrawWave(step, p, entries, strength);
      break;
    case 5:  // spectrum
      // Spectrum uses the fast thresholds, so its colour moves more often than the other modes at
      // the same speed.
      if (PhaseDue(p, kFastThresholds[speed], kSpectrumSize)) Fill(entries, Spectrum()[p.phase], strength);
      break;
    // Entries keep what the last draw left in them.
    default:  // draws nothing
      break;
  }
}

}  // namespace

void LoadLibrary(LibraryPlayback& playback, std::vector<LightEffect> effects) {
  playback.effects = std::move(effects);
  playback.index = 0;
  playback.started.reset();
  playback.phase = 0;
  playback.calls = 0;
}

void LibraryEffectStep(LibraryPlayback& p, const LightSettings& page, Entries entries, LightTime now) {
  // An empty list goes to OffStep and leaves all playback state untouched.
  if (p.effects.empty()) return OffStep(entries);
  if (p.index >= p.effects.size()) p.index = 0;
  // A step's time counts from the first draw after a load, not from the load itself.
  if (!p.started) p.started = now;
  const LightEffect& step = p.effects[p.index];
  p.calls = static_cast<uint8_t>(p.calls + 1);
  DrawStep(step, p, page, entries, now);
  // Modes that never reset the counter would otherwise wrap it from 255 to 0 on the next
  // increment; resetting here keeps it at most 254 after each call.
  if (p.calls == 255) p.calls = 0;
  // The step must run strictly longer than its time. Phase, call count and blink state carry over
  // into the next step.
  if (now - *p.started > LightTime(step.time)) {
    p.index = p.index + 1 >= p.effects.size() ? 0 : p.index + 1;
    p.started = now;
  }
}

}  // namespace zodez::lighting
