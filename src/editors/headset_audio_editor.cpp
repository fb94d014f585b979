/*
 * Turns each headset audio change into one profile edit and one sound-card call. A setter copies
 * Current(), changes one field and passes it with an Apply method to Store. Store writes and saves
 * the profile, then calls that method, which reads Current() again, so the card gets what was
 * stored. The equaliser keeps preset curves, named user curves and the selected type in the
 * profile and sends the chosen curve through SendCurve. EqState is how each equaliser path reports
 * what the profile now selects, with out-of-range types and slots folded to fallbacks.
 */
#include "editors/headset_audio_editor.h"

#include <algorithm>
#include <array>
#include <locale>

namespace zodez {

namespace {

// The preset curves, band 1 first; preset t is row t - 1.
constexpr std::array<std::array<int, kAudioEqBands>, HeadsetAudioEditor::kPresetCount> kPresets{{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// Preset types count from 1, so PresetCurve subtracts this to index kPresets: type 3 is row 2.
constexpr int kFirstPreset = 1;

// Names compare with Unicode case folding whatever the process locale is
// ("Rock" and "rock", "Äther" and "äther" are one name).
const std::ctype<wchar_t>& CaseFacet() {
  // Built once on first use. std::locale throws runtime_error when the system has no C.UTF-8, and
  // the classic locale is used instead.
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return std::use_facet<std::ctype<wchar_t>>(locale);
}

// Lengths must match first, then each character is lowered through the facet and compared. "Rock"
// and "ROCK" match; "Rock" and "Rocks" fail on size before any folding.
bool SameName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  const std::ctype<wchar_t>& facet = CaseFacet();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (facet.tolower(a[i]) != facet.tolower(b[i])) return false;
  }
  return true;
}

// True for 1 through kPresetCount (12); the user type and 0 are not presets.
bool IsPreset(int type) { return type >= kFirstPreset && type <= HeadsetAudioEditor::kPresetCount; }

}  // namespace

// Out-of-range levels are pulled in, not refused: 130 becomes 100, -5 becomes 0.
int HeadsetAudioEditor::ClampLevel(int level) { return std::clamp(level, 0, kMaxLevel); }

int HeadsetAudioEditor::ClampBand(int value) { return std::clamp(value, kMinBand, kMaxBand); }

// Always returns kAudioEqBands values. Bands the input lacks stay 0 and extra input bands are
// dropped: {25, -30, 5} gives {20, -20, 5, 0, ...}.
EqCurve HeadsetAudioEditor::ClampCurve(const EqCurve& curve) {
  EqCurve clamped(kAudioEqBands, 0);
  for (std::size_t band = 0; band < clamped.size() && band < curve.size(); ++band) clamped[band] = ClampBand(curve[band]);
  return clamped;
}

// A non-preset type gives an empty curve. The table row is clamped too, so a preset stays in the
// band range.
EqCurve HeadsetAudioEditor::PresetCurve(int type) {
  if (!IsPreset(type)) return {};
  const auto& row = kPresets[static_cast<std::size_t>(type - kFirstPreset)];
  return ClampCurve(EqCurve(row.begin(), row.end()));
}

// The settings go into the profile before APPLY runs, because every Apply method reads Current()
// rather than SETTINGS. A failed Save returns NotSaved without calling APPLY. A non-Ok card result
// turns the status to NotApplied, and the profile keeps the change.
HeadsetAudioOutcome HeadsetAudioEditor::Store(const HeadsetSystemSettings& settings,
                                              AudioResult (HeadsetAudioEditor::*apply)()) {
  HeadsetAudioOutcome outcome;
  profile_.SaveHeadsetSystemSettings(settings);
  outcome.settings = settings;
  if (!profile_.Save()) {
    outcome.status = HeadsetAudioStatus::NotSaved;
    return outcome;
  }
  outcome.deviceResult = (this->*apply)();
  if (outcome.deviceResult != AudioResult::Ok) outcome.status = HeadsetAudioStatus::NotApplied;
  return outcome;
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMicLevel(int level) {
  HeadsetSystemSettings settings = Current();
  settings.micInValue = ClampLevel(level);
  return Store(settings, &HeadsetAudioEditor::ApplyMicLevel);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMicMuted(bool muted) {
  HeadsetSystemSettings settings = Current();
  settings.micInSelect = muted ? 0 : 1;
  return Store(settings, &HeadsetAudioEditor::ApplyMicMuted);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMonitorLevel(int level) {
  HeadsetSystemSettings settings = Current();
  settings.micMonitorValue = ClampLevel(level);
  return Store(settings, &HeadsetAudioEditor::ApplyMonitorLevel);
}

HeadsetAudioOutcome HeadsetAudioEditor::SetMonitorMuted(bool muted) {
  HeadsetSystemSettings settings = Current();
  settings.micMonitorSelect = muted ? 0 : 1;
  return Store(settings, &HeadsetAudioEditor::ApplyMonitorMuted);
}

// Each Apply method re-reads the stored value and clamps a level again, so a stored value outside
// 0-100 still reaches the card in range; a select of 0 is sent as muted.
AudioResult HeadsetAudioEditor::ApplyMicLevel() { return audio_.SetMicLevel(ClampLevel(Current().micInValue)); }
AudioResult HeadsetAudioEditor::ApplyMicMuted() { return audio_.SetMicMute(Current().micInSelect == 0); }
AudioResult HeadsetAudioEditor::ApplyMonitorLevel() {
  return audio_.SetMonitorLevel(ClampLevel(Current().micMonitorValue));
}
AudioResult HeadsetAudioEditor::ApplyMonitorMuted() { return audio_.SetMonitorMute(Current().micMonitorSelect == 0); }

// Tries all four in this order and keeps only the first non-Ok result. If mute answers NoDevice
// and monitor level answers Unsupported, the result is NoDevice.
AudioResult HeadsetAudioEditor::ApplyCurrent() {
  AudioResult first = AudioResult::Ok;
  for (auto apply : {&HeadsetAudioEditor::ApplyMicLevel, &HeadsetAudioEditor::ApplyMicMuted,
                     &HeadsetAudioEditor::ApplyMonitorLevel, &HeadsetAudioEditor::ApplyMonitorMuted}) {
    const AudioResult result = (this->*apply)();
    if (first == AudioResult::Ok) first = result;
  }
  return first;
}

// Each read is independent: a field is filled only when its own call answers Ok. LEVEL and MUTED
// are reused between calls but copied only on success.
HeadsetAudioReading HeadsetAudioEditor::ReadCard(AudioControl& audio) {
  HeadsetAudioReading reading;
  int level = 0;
  bool muted = false;
  if (audio.GetMicLevel(level) == AudioResult::Ok) reading.micLevel = level;
  if (audio.GetMicMute(muted) == AudioResult::Ok) reading.micMuted = muted;
  if (audio.GetMonitorLevel(level) == AudioResult::Ok) reading.monitorLevel = level;
  if (audio.GetMonitorMute(muted) == AudioResult::Ok) reading.monitorMuted = muted;
  return reading;
}

// Works on a copy. A reported mute of true is stored as select 0; empty fields leave the profile's
// value.
HeadsetSystemSettings HeadsetAudioEditor::WithReading(HeadsetSystemSettings settings,
                                                      const HeadsetAudioReading& reading) {
  if (reading.micLevel) settings.micInValue = *reading.micLevel;
  if (reading.micMuted) settings.micInSelect = *reading.micMuted ? 0 : 1;
  if (reading.monitorLevel) settings.micMonitorValue = *reading.monitorLevel;
  if (reading.monitorMuted) settings.micMonitorSelect = *reading.monitorMuted ? 0 : 1;
  return settings;
}

}  // namespace zodez

namespace zodez {

// ------------------------------------------------- equaliser, voice changer

EqCurve HeadsetAudioEditor::CurveInUse() {
  // The user type reads the user curve at CustomEqSeletIndex; every other type reads the curve
  // stored for that type.
  const HeadsetSystemSettings s = Current();
  if (s.eqType == kUserEqType) return ClampCurve(profile_.ReadCustomEqCurve(s.customEqSelectIndex));
  return ClampCurve(profile_.ReadEqCurve(s.eqType));
}

HeadsetEqState HeadsetAudioEditor::EqState() {
  const HeadsetSystemSettings s = Current();
  HeadsetEqState state;
  state.names = profile_.ReadCustomEqNames();
  // An eqType that is neither the user type nor a preset shows as preset 1.
  state.eqType = s.eqType == kUserEqType || IsPreset(s.eqType) ? s.eqType : kFirstPreset;
  const int count = static_cast<int>(state.names.size());
  // A selected index outside the names list shows as -1, no user curve.
  state.userEq = s.customEqSelectIndex >= 0 && s.customEqSelectIndex < count ? s.customEqSelectIndex : -1;
  if (state.eqType == kUserEqType && state.userEq < 0) {
    state.curve = EqCurve(kAudioEqBands, 0);  // the user type with no curve left plays flat
  } else {
    state.curve = CurveInUse();
  }
  return state;
}

AudioResult HeadsetAudioEditor::SendCurve(bool enabled, const EqCurve& curve) {
  // Zero-filled first, then filled from the clamped curve, which always has kAudioEqBands values.
  AudioEqCurve bands{};
  const EqCurve clamped = ClampCurve(curve);
  std::copy(clamped.begin(), clamped.end(), bands.begin());
  return audio_.SetEqualizer(enabled, bands);
}

AudioResult HeadsetAudioEditor::ApplyEqualizer() {
  const HeadsetEqState state = EqState();
  return SendCurve(true, state.curve);
}

AudioResult HeadsetAudioEditor::ApplyVoiceChanger() {
  const HeadsetSystemSettings s = Current();
  // The profile counts voices 1-4, the card 0-3: magicType 0 clamps to 1 and is sent as 0;
  // magicType 4 is sent as 3.
  const int type = std::clamp(s.magicType, 1, kVoiceTypes);
  return audio_.SetVoiceChanger(s.magicEnable != 0, type - 1);
}

HeadsetAudioOutcome HeadsetAudioEditor::SelectPreset(int type) {
  // A type outside 1-12 changes nothing: the outcome is Done with the unchanged settings, and
  // there is no save or card call.
  if (!IsPreset(type)) {
    HeadsetAudioOutcome ignored;
    ignored.settings = Current();
    return ignored;
  }
  HeadsetSystemSettings settings = Current();
  settings.eqType = type;
  // The table curve is written as the type's stored curve before Store, because ApplyEqualizer
  // reads it back from the profile through EqState.
  profile_.SaveEqCurve(type, PresetCurve(type));
  return Store(settings, &HeadsetAudioEditor::ApplyEqualizer);
}

HeadsetAudioOutcome HeadsetAudioEditor::ApplyUserEq(int slot) {
  HeadsetSystemSettings settings = Current();
  settings.eqType = kUserEqType;
  const int count = static_cast<int>(profile_.ReadCustomEqNames().size());
  // An out-of-range slot is stored as -1, which EqState then plays flat.
  settings.customEqSelectIndex = slot >= 0 && slot < count ? slot : -1;
  return Store(settings, &HeadsetAudioEditor::ApplyEqualizer);
}

int HeadsetAudioEditor::FindUserEq(const std::wstring& name) {
  const std::vector<std::wstring> names = profile_.ReadCustomEqNames();
  const auto found = std::find_if(names.begin(), names.end(), [&](const std::wstring& n) { return SameName(n, name); });
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

AudioResult HeadsetAudioEditor::SetEqualizerEnabled(bool enabled) { return SendCurve(enabled, EqState().curve); }

AudioResult HeadsetAudioEditor::PreviewCurve(const EqCurve& curve) { return SendCurve(true, curve); }

UserEqSave HeadsetAudioEditor::SaveUserEq(const std::wstring& name, const EqCurve& curve, int selected) {
  UserEqSave save;
  std::vector<std::wstring> names = profile_.ReadCustomEqNames();
  int slot = selected;
  // An empty NAME overwrites slot SELECTED and leaves the names alone, or gives NoneSelected when
  // SELECTED is out of range. A new NAME is refused as Full before the duplicate check. Otherwise
  // it is appended and takes the last index: a fourth name gets slot 3.
  if (name.empty()) {
    if (selected < 0 || selected >= static_cast<int>(names.size())) save.result = UserEqSaveResult::NoneSelected;
  } else if (static_cast<int>(names.size()) >= kMaxUserEqs) {
    save.result = UserEqSaveResult::Full;
  } else if (std::any_of(names.begin(), names.end(), [&](const std::wstring& n) { return SameName(n, name); })) {
    save.result = UserEqSaveResult::NameTaken;
  } else {
    names.push_back(name);
    slot = static_cast<int>(names.size()) - 1;
    profile_.SaveCustomEqNames(names);
  }
  // On a refusal nothing has been written, and the state returned is the unchanged one.
  if (save.result != UserEqSaveResult::Saved) {
    save.state = EqState();
    return save;
  }
  // The curve is stored before ApplyUserEq so the apply sends it. Only a failed profile save maps
  // to NotSaved; a card failure shows only in deviceResult.
  profile_.SaveCustomEqCurve(slot, ClampCurve(curve));
  const HeadsetAudioOutcome outcome = ApplyUserEq(slot);
  if (outcome.status == HeadsetAudioStatus::NotSaved) save.result = UserEqSaveResult::NotSaved;
  save.deviceResult = outcome.deviceResult;
  save.state = EqState();
  return save;
}

UserEqSave HeadsetAudioEditor::DeleteUserEq(int slot) {
  UserEqSave removal;
  std::vector<std::wstring> names = profile_.ReadCustomEqNames();
  const int count = static_cast<int>(names.size());
  if (slot < 0 || slot >= count) {
    removal.result = UserEqSaveResult::NoneSelected;
    removal.state = EqState();
    return removal;
  }
  // Curves after SLOT move down one place before the name is erased, so curve k stays with name k.
  // Deleting slot 1 of 3 copies curve 2 into slot 1.
  for (int k = slot; k + 1 < count; ++k) profile_.SaveCustomEqCurve(k, profile_.ReadCustomEqCurve(k + 1));
  names.erase(names.begin() + slot);
  profile_.SaveCustomEqNames(names);
  HeadsetAudioOutcome outcome;
  // With names left, slot 0 becomes the one in use; with none, preset 1 is selected and the index
  // is set to 0.
  if (!names.empty()) {
    outcome = ApplyUserEq(0);
  } else {
    HeadsetSystemSettings settings = Current();
    settings.eqType = kFirstPreset;
    settings.customEqSelectIndex = 0;
    outcome = Store(settings, &HeadsetAudioEditor::ApplyEqualizer);
  }
  if (outcome.status == HeadsetAudioStatus::NotSaved) removal.result = UserEqSaveResult::NotSaved;
  removal.deviceResult = outcome.deviceResult;
  removal.state = EqState();
  return removal;
}

HeadsetAudioOutcome HeadsetAudioEditor::SetVoiceChanger(bool enabled, int type) {
  HeadsetSystemSettings settings = Current();
  settings.magicEnable = enabled ? 1 : 0;
  // Clamped to 1-4 here as well, so the profile is not given an out-of-range voice.
  settings.magicType = std::clamp(type, 1, kVoiceTypes);
  return Store(settings, &HeadsetAudioEditor::ApplyVoiceChanger);
}

AudioResult HeadsetAudioEditor::ApplyEffects() {
  // Only features the card reports are sent; with neither, the result is Ok and nothing is called.
  // When both fail, the equaliser's result wins.
  const uint32_t features = audio_.GetSupportFeature();
  AudioResult first = AudioResult::Ok;
  if (features & audio_feature::kEqualizer) first = ApplyEqualizer();
  if (features & audio_feature::kVoiceChanger) {
    const AudioResult result = ApplyVoiceChanger();
    if (first == AudioResult::Ok) first = result;
  }
  return first;
}

}  // namespace zodez
