/*
 * Computes one preview frame of each light mode for the mouse, pad and headset. Each step advances
 * its part of the shared PreviewState (phase position, colour index, blink timing, press map and
 * per-light brightness) and writes colour and strength into the entries. RunModeStep picks the
 * step from the kind and the mode number. For a mode it does not handle, it returns false and
 * leaves the entries unchanged. Several modes give the same fields different meanings, so
 * ResetForModeChange is needed when the mode changes.
 */
#include "lighting/effect_steps.h"

#include <algorithm>

namespace zodez::lighting {
namespace {

// Byte-wide copies of the table lengths, for the uint8_t phase arithmetic in StepPhase.
constexpr uint8_t kSpectrumSize = static_cast<uint8_t>(kSpectrumLength);
constexpr uint8_t kBreathSize = static_cast<uint8_t>(kBreathLength);
constexpr uint8_t kShortSize = static_cast<uint8_t>(kShortWaveLength);
constexpr std::size_t kPressedKeys = 9;
// Running colours move this far along the spectrum per light.
constexpr uint8_t kRunnerColourStride = 12;
constexpr uint8_t kBlinkColourStride = 16;
constexpr uint8_t kBreathColourStride = 16;

Rgb ColourOf(const LightSettings& s) { return {s.red, s.green, s.blue}; }

void Fill(Entries entries, Rgb colour, uint8_t strength) {
  for (LightEntry& e : entries) e = {colour.red, colour.green, colour.blue, strength};
}

void Set(LightEntry& entry, Rgb colour, uint8_t strength) {
  entry = {colour.red, colour.green, colour.blue, strength};
}

// Flips the blink state when its half-period at the page's speed is over.
bool BlinkDue(const LightSettings& s, PreviewState& state, LightTime now) {
  // Each toggle restarts the interval from now, so a late frame pushes every later toggle back.
  if (now - state.lastToggle < LightTime(BlinkPeriodMs(s.speed))) return false;
  state.blinkOn = !state.blinkOn;
  state.lastToggle = now;
  return true;
}

// The next running colour: the position moves on and wraps into the spectrum.
Rgb NextRunnerColour(PreviewState& state) {
  // The stored position is not wrapped here; only the colour index is, by a single subtraction of
  // the spectrum size.
  state.position = static_cast<uint8_t>(state.position + kRunnerColourStride);
  const uint8_t c = state.position >= kSpectrumSize ? static_cast<uint8_t>(state.position - kSpectrumSize)
                                                    : state.position;
  return Spectrum()[c];
}

// The colour a runner or pairs light takes: the settings colour, or the next
// spectrum colour; with multicolour the lights keep their colour while the
// light at the start of the run is lit, so one colour travels whole.
Rgb RunnerColour(const LightSettings& s, PreviewState& state, const LightEntry& present, std::size_t lightCount) {
  if (s.multiColor == 0) return ColourOf(s);
  // The head is the first light when effect is set, and the last light otherwise.
  const std::size_t head = s.effect != 0 ? 0 : lightCount - 1;
  if (state.keyBrightness[head] != 0) return {present.red, present.green, present.blue};
  return NextRunnerColour(state);
}

// Step 2 of runner and pairs: every other step the marked lights flare and
// the map moves on.
void AdvanceRunner(PreviewState& state, std::size_t lightCount, std::size_t span, bool up) {
  // stepCounter runs 1, 2 and then resets. From a fresh 0, the first flare comes on the third call
  // and then on every second call.
  if (state.stepCounter >= 2) {
    state.stepCounter = 0;
    for (std::size_t i = 0; i < lightCount && i < kPressMapSize; ++i)
      if (state.pressMap[i] != 0) state.keyBrightness[i] = 255;
    RotatePressMap(state, span, up);
  }
  ++state.stepCounter;
}

}  // namespace

void ResetForModeChange(PreviewState& state) {
  // Only the first light stays marked, so runner and marquee maps start from a single mark.
  // Position, colour index and blink state are left as they were.
  state.keyBrightness.fill(0);
  state.pressMap.fill(0);
  state.pressMap[0] = 1;
  state.stepCounter = 0;
}

// Forward, the position wraps to 0 once it reaches period. Backward, going below 0 wraps the byte
// past period and lands on period - step. With period 10 and step 2, forward 8 gives 0 and
// backward 0 gives 8.
uint8_t StepPhase(uint8_t direction, uint8_t period, uint8_t position, uint8_t step) {
  if (direction != 0) {
    position = static_cast<uint8_t>(position + step);
    return position >= period ? 0 : position;
  }
  position = static_cast<uint8_t>(position - step);
  return position >= period ? static_cast<uint8_t>(period - step) : position;
}

// Dims faster the brighter the light is: 255 falls through 215, 175, 135, 95, 65, 35, 25, 17 and
// 9. From there it drops by 1 when fast, or runs 5, 1, 0 otherwise.
uint8_t DimKeyLight(uint8_t v, bool fast) {
  if (v & 0x80) return static_cast<uint8_t>(v - 40);
  if (v & 0x40) return static_cast<uint8_t>(v - 30);
  if (v & 0x20) return static_cast<uint8_t>(v - 10);
  if (v >= 17) return static_cast<uint8_t>(v - 8);
  if (v == 0) return 0;
  if (fast) return static_cast<uint8_t>(v - 1);
  return v >= 9 ? static_cast<uint8_t>(v - 4) : static_cast<uint8_t>(std::max(0, v - 4));
}

// Zero stays zero, so only lights already lit grow. Steps follow DimKeyLight's bands and are
// smaller when fast.
uint8_t BrightenKeyLight(uint8_t v, bool fast) {
  if (v == 0) return 0;
  if (v & 0x80) return static_cast<uint8_t>(std::min(255, v + (fast ? 6 : 40)));  // full stays full
  if (v & 0x40) return static_cast<uint8_t>(v + (fast ? 5 : 30));
  if (v & 0x20) return static_cast<uint8_t>(v + (fast ? 4 : 10));
  if (v >= 17) return static_cast<uint8_t>(v + (fast ? 3 : 8));
  if (v >= 9) return static_cast<uint8_t>(v + (fast ? 2 : 4));
  return static_cast<uint8_t>(v + (fast ? 1 : 4));
}

void LightPressedKeys(PreviewState& state) {
  for (std::size_t k = 0; k < kPressedKeys; ++k)
    if (state.pressMap[k] != 0) state.keyBrightness[k] = 255;
}

// Rotates the first span marks by one place. Up moves each mark to the next index and the last
// mark to the front; down does the reverse. With span 3, up turns 1,0,0 into 0,1,0.
void RotatePressMap(PreviewState& state, std::size_t span, bool up) {
  span = std::min(span, kPressMapSize);
  if (span < 2) return;
  auto first = state.pressMap.begin();
  if (up)
    std::rotate(first, first + static_cast<std::ptrdiff_t>(span - 1), first + static_cast<std::ptrdiff_t>(span));
  else
    std::rotate(first, first + 1, first + static_cast<std::ptrdiff_t>(span));
}

void WaveStep(const LightSettings& s, PreviewState& state, Entries entries) {
  const uint8_t strength = BrightnessOf(s.brightness);
  if (s.multiColor != 0) {
    state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
    // Each light takes the colour seven spectrum places past the one before it, wrapping, so the
    // band of colours moves as position steps.
    std::size_t k = (state.position + 1u) % kSpectrumLength;
    for (LightEntry& e : entries) {
      Set(e, Spectrum()[k], strength);
      k = (k + 7) % kSpectrumLength;
    }
    return;
  }
  state.position = StepPhase(s.effect, kShortSize, state.position, 1);
  std::size_t k = (state.position + 1u) % kShortWaveLength;
  for (LightEntry& e : entries) {
    // With a single colour, the same walk runs over the short wave, which scales the strength
    // instead of choosing a colour.
    Set(e, ColourOf(s), Scale(strength, ShortWave()[k]));
    k = (k + 7) % kShortWaveLength;
  }
}

void SpectrumStep(const LightSettings& s, PreviewState& state, Entries entries) {
  state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
  Fill(entries, Spectrum()[state.position], BrightnessOf(s.brightness));
}

void FourColourBreathStep(const LightSettings& s, PreviewState& state, Entries entries) {
  state.position = StepPhase(s.effect, kBreathSize, state.position, 1);
  // The colour moves on each time the breathing wave returns to position 0.
  if (state.position == 0) state.colourIndex = static_cast<uint8_t>((state.colourIndex + 1) % kFourColours.size());
  Fill(entries, kFourColours[state.colourIndex % kFourColours.size()],
       Scale(BrightnessOf(s.brightness), BreathingWave()[state.position]));
}

void BlinkStep(const LightSettings& s, PreviewState& state, Entries entries, LightTime now) {
  if (BlinkDue(s, state, now)) {
    // The colour moves on at every toggle, on or off, and restarts at 0 instead of wrapping.
    state.position = static_cast<uint8_t>(state.position + kBlinkColourStride);
    if (state.position >= kSpectrumSize) state.position = 0;
  }
  if (!state.blinkOn) return OffStep(entries);
  const Rgb colour = s.multiColor != 0 ? Spectrum()[state.position % kSpectrumLength] : ColourOf(s);
  Fill(entries, colour, BrightnessOf(s.brightness));
}

void StaticStep(const LightSettings& s, Entries entries) { Fill(entries, ColourOf(s), BrightnessOf(s.brightness)); }

void FourColourBlinkStep(const LightSettings& s, PreviewState& state, Entries entries, LightTime now) {
  // The next colour at each switch-on, so all four colours take their turn.
  if (BlinkDue(s, state, now) && state.blinkOn) {
    state.position = static_cast<uint8_t>(state.position + 1);
    if (state.position >= kFourColours.size()) state.position = 0;
  }
  if (!state.blinkOn) return OffStep(entries);
  Fill(entries, kFourColours[state.position % kFourColours.size()], BrightnessOf(s.brightness));
}

void BreathStep(const LightSettings& s, PreviewState& state, Entries entries) {
  // Two positions per frame. Each return to 0 moves the spectrum colour 16 places, restarting at 0
  // at the end.
  state.position = StepPhase(s.effect, kBreathSize, state.position, 2);
  if (state.position == 0) {
    state.colourIndex = static_cast<uint8_t>(state.colourIndex + kBreathColourStride);
    if (state.colourIndex >= kSpectrumSize) state.colourIndex = 0;
  }
  const Rgb colour = s.multiColor != 0 ? Spectrum()[state.colourIndex % kSpectrumLength] : ColourOf(s);
  Fill(entries, colour, Scale(BrightnessOf(s.brightness), BreathingWave()[state.position]));
}

void OffStep(Entries entries) { Fill(entries, {}, 0); }

void MarqueeStep(const LightSettings& s, PreviewState& state, Entries entries) {
  const uint8_t strength = BrightnessOf(s.brightness);
  state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
  // Marks are lit to full, then the whole map rotates in the effect's direction, then each group
  // dims once, so a freshly lit group shows 215.
  LightPressedKeys(state);
  RotatePressMap(state, kPressMapSize, s.effect != 0);
  for (std::size_t g = 0; g < kMarqueeGroups.size(); ++g) {
    state.keyBrightness[g] = DimKeyLight(state.keyBrightness[g], true);
    // With multicolour, every group takes the next runner colour, so position also moves 12 places
    // per group each frame on top of StepPhase.
    const Rgb colour = s.multiColor != 0 ? NextRunnerColour(state) : ColourOf(s);
    for (uint8_t light : kMarqueeGroups[g])
      if (light < entries.size()) Set(entries[light], colour, Scale(strength, state.keyBrightness[g]));
  }
}

void HubWaveStep(const LightSettings& s, PreviewState& state, Entries entries) {
  const uint8_t strength = BrightnessOf(s.brightness);
  if (s.multiColor != 0) {
    state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
    std::size_t k = (state.position + 1u) % kSpectrumLength;
    for (LightEntry& e : entries) {
      Set(e, Spectrum()[k], strength);
      k = (k + 16) % kSpectrumLength;
    }
    return;
  }
  // Unlike WaveStep, the single-colour wave moves three places per frame, starts at position
  // itself and spaces lights ten apart; multicolour spaces them 16 apart.
  state.position = StepPhase(s.effect, kShortSize, state.position, 3);
  std::size_t k = state.position % kShortWaveLength;
  for (LightEntry& e : entries) {
    Set(e, ColourOf(s), Scale(strength, ShortWave()[k]));
    k = (k + 10) % kShortWaveLength;
  }
}

void HubRunnerStep(const LightSettings& s, PreviewState& state, Entries entries) {
  const uint8_t strength = BrightnessOf(s.brightness);
  // Only as many lights as the press map covers are animated; further entries are left as they
  // are.
  const std::size_t count = std::min(entries.size(), kPressMapSize);
  state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
  // Flaring comes before dimming, so a light flared in this frame is shown at 215.
  AdvanceRunner(state, count, kPressMapSize, s.effect != 0);
  for (std::size_t i = 0; i < count; ++i) {
    state.keyBrightness[i] = DimKeyLight(state.keyBrightness[i], true);
    const Rgb colour = RunnerColour(s, state, entries[i], count);
    Set(entries[i], colour, Scale(strength, state.keyBrightness[i]));
  }
}

void HubPairsStep(const LightSettings& s, PreviewState& state, Entries entries) {
  const uint8_t strength = BrightnessOf(s.brightness);
  const std::size_t count = std::min(entries.size(), kPressMapSize);
  // With no lights, RunnerColour would have no head light to look at, so nothing is done.
  if (count == 0) return;
  state.position = StepPhase(s.effect, kSpectrumSize, state.position, 1);
  // The rotation spans one place more than there are pairs, and it turns the opposite way to
  // HubRunnerStep for the same effect.
  AdvanceRunner(state, count, kHubPairs.size() + 1, s.effect == 0);
  for (std::size_t g = 0; g < kHubPairs.size(); ++g) {
    state.keyBrightness[g] = DimKeyLight(state.keyBrightness[g], true);
    // The pair's first light supplies the present colour; an index beyond the entries gives a
    // blank entry.
    const LightEntry present = kHubPairs[g][0] < entries.size() ? entries[kHubPairs[g][0]] : LightEntry{};
    const Rgb colour = RunnerColour(s, state, present, count);
    for (uint8_t light : kHubPairs[g])
      if (light < entries.size()) Set(entries[light], colour, Scale(strength, state.keyBrightness[g]));
  }
}

bool RunModeStep(LightKind kind, uint8_t mode, const LightSettings& s, PreviewState& state, Entries entries,
                 LightTime now) {
  if (kind == LightKind::Mouse) {
    switch (mode) {
      case 0: WaveStep(s, state, entries); return true;
      case 1: SpectrumStep(s, state, entries); return true;
      case 2: FourColourBreathStep(s, state, entries); return true;
      case 3: BlinkStep(s, state, entries, now); return true;
      case 4: StaticStep(s, entries); return true;
      case 5: FourColourBlinkStep(s, state, entries, now); return true;
      case 6: BreathStep(s, state, entries); return true;
      case 7: OffStep(entries); return true;
      case 8: MarqueeStep(s, state, entries); return true;
      default: return false;
    }
  }
  // Pad and headset have no mode 5, and any other kind falls through to false.
  if (kind == LightKind::Pad || kind == LightKind::Headset) {
    switch (mode) {
      case 0:
        // The pad's wave is the mouse's, the headset's its own.
        kind == LightKind::Pad ? WaveStep(s, state, entries) : HubWaveStep(s, state, entries);
        return true;
      case 1: SpectrumStep(s, state, entries); return true;
      case 2: BreathStep(s, state, entries); return true;
      case 3: StaticStep(s, entries); return true;
      case 4: BlinkStep(s, state, entries, now); return true;
      case 6: HubRunnerStep(s, state, entries); return true;
      case 7: HubPairsStep(s, state, entries); return true;
      case 8: OffStep(entries); return true;
      default: return false;
    }
  }
  return false;
}

}  // namespace zodez::lighting
