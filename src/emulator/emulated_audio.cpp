/*
 * Emulates a headset's audio control interface on top of the emulated device's AudioProperties
 * area. A byte table there holds the feature bits, mic and monitor levels and mutes, equalizer
 * state and bands, and voice changer state, followed from kAudioFaultsAt by one fault counter per
 * call. Each getter and setter passes through Gate, which waits while held, checks start,
 * connection and plug state, consumes an injected fault and checks the feature bit, in that order.
 * The value is then read from or written to the table, and the call is logged with its arguments
 * and result. Connect only succeeds after Start, and Stop clears both.
 */
#include "emulator/emulated_audio.h"

#include <algorithm>
#include <cstdio>

namespace zodez {

namespace {

using emulated::kAudioFeaturesAt;
namespace feature = audio_feature;

// Byte offsets in the audio properties table; bytes 6 to 15 lie between the equalizer bands' start
// and the voice changer flag at 16.
constexpr size_t kMicLevelAt = 1, kMicMutedAt = 2, kMonitorLevelAt = 3, kMonitorMutedAt = 4;
constexpr size_t kEqOnAt = 5, kEqBandsAt = 6, kVoiceOnAt = 16, kVoiceTypeAt = 17;
// SetVoiceChanger accepts voice types 0 through 3.
constexpr int kMaxVoiceType = 3;

// Indexed by the EmulatedAudioCall value, so its order must match that enum's order.
constexpr const char* kCallNames[] = {
    "Start",           "Connect",         "GetMicLevel",    "SetMicLevel",    "GetMicMute",
    "SetMicMute",      "GetMonitorLevel", "SetMonitorLevel", "GetMonitorMute", "SetMonitorMute",
    "GetEqualizer",    "SetEqualizer",    "GetVoiceChanger", "SetVoiceChanger"};

// Each call has its own one-byte fault counter at kAudioFaultsAt plus the call's enum value.
size_t FaultAt(EmulatedAudioCall call) { return emulated::kAudioFaultsAt + static_cast<size_t>(call); }

// Uses up one fault of CALL when the table holds one; true when the call fails.
bool TakeFault(EmulatedDevice& headset, EmulatedAudioCall call) {
  const std::vector<uint8_t> fault = headset.ReadArea(DeviceArea::AudioProperties, FaultAt(call), 1);
  // An empty read or a zero counter means no fault is pending.
  if (fault.empty() || fault[0] == 0) return false;
  // kAudioFaultForever is never decremented, so that fault repeats on every call; other counts
  // drop by one per call, so 3 fails the next three calls.
  if (fault[0] != emulated::kAudioFaultForever) {
    const uint8_t left[1] = {static_cast<uint8_t>(fault[0] - 1)};
    headset.WriteArea(DeviceArea::AudioProperties, FaultAt(call), left);
  }
  return true;
}

}  // namespace

namespace emulated {

std::vector<uint8_t> FactoryAudioTable() {
  std::vector<uint8_t> table(kAudioTableSize, 0);
  // The factory table advertises all six features. The mic starts at level 50 unmuted, the monitor
  // at level 50 muted, and the equalizer and voice changer start off.
  table[kAudioFeaturesAt] = feature::kMicLevel | feature::kMicMute | feature::kMonitorLevel |
                            feature::kMonitorMute | feature::kEqualizer | feature::kVoiceChanger;
  table[kMicLevelAt] = 50;
  table[kMonitorLevelAt] = 50;
  table[kMonitorMutedAt] = 1;
  return table;
}

}  // namespace emulated

void InjectAudioFault(EmulatedDevice& headset, EmulatedAudioCall call, uint8_t times) {
  // A count of 0 means fail forever; other counts are capped at 254, so 300 becomes 254.
  const uint8_t fault[1] = {times == 0 ? emulated::kAudioFaultForever : std::min<uint8_t>(times, 254)};
  headset.WriteArea(DeviceArea::AudioProperties, FaultAt(call), fault);
}

void ClearAudioFaults(EmulatedDevice& headset) {
  // Zeroes every counter from kAudioFaultsAt to the end of the table in one write.
  const std::vector<uint8_t> none(emulated::kAudioTableSize - emulated::kAudioFaultsAt, 0);
  headset.WriteArea(DeviceArea::AudioProperties, emulated::kAudioFaultsAt, none);
}

void SetAudioFeatures(EmulatedDevice& headset, uint32_t features) {
  // Only the low 8 bits of features fit the one-byte field; higher bits are dropped.
  const uint8_t bits[1] = {static_cast<uint8_t>(features)};
  headset.WriteArea(DeviceArea::AudioProperties, kAudioFeaturesAt, bits);
}

EmulatedAudioControl::EmulatedAudioControl(std::shared_ptr<EmulatedDevice> headset) : headset_(std::move(headset)) {}

AudioResult EmulatedAudioControl::Log(EmulatedAudioCall call, const std::string& arguments, AudioResult result) {
  // The call indexes kCallNames directly, so it must be a valid enum value.
  std::string line = kCallNames[static_cast<size_t>(call)];
  if (!arguments.empty()) line += " " + arguments;
  line += " -> " + std::string(AudioResultName(result));
  // Only the append is locked; the line is built before the mutex is taken.
  std::lock_guard lock(logMutex_);
  log_.push_back(std::move(line));
  return result;
}

std::vector<std::string> EmulatedAudioControl::CallLog() const {
  std::lock_guard lock(logMutex_);
  // Returned by value, so the caller's vector does not change when later calls are logged.
  return log_;
}

uint8_t EmulatedAudioControl::Byte(size_t at) const {
  const std::vector<uint8_t> value = headset_->ReadArea(DeviceArea::AudioProperties, at, 1);
  // An empty read yields 0.
  return value.empty() ? 0 : value[0];
}

bool EmulatedAudioControl::PutBytes(size_t at, const std::vector<uint8_t>& bytes) {
  return headset_->WriteArea(DeviceArea::AudioProperties, at, bytes);
}

// While held, every call that goes through Answering blocks until Hold(false) or Abort.
void EmulatedAudioControl::Hold(bool held) {
  {
    std::lock_guard lock(holdMutex_);
    held_ = held;
  }
  holdChanged_.notify_all();
}

// Nothing resets aborted_, so after Abort every Answering returns false at once.
void EmulatedAudioControl::Abort() {
  {
    std::lock_guard lock(holdMutex_);
    aborted_ = true;
  }
  holdChanged_.notify_all();
}

bool EmulatedAudioControl::Answering() {
  std::unique_lock lock(holdMutex_);
  // Waits until the hold is released or the control is aborted; an abort makes the call fail even
  // after a release.
  holdChanged_.wait(lock, [this] { return !held_ || aborted_; });
  return !aborted_;
}

AudioResult EmulatedAudioControl::Start() {
  // Start never waits on a hold; it only checks its own fault.
  if (TakeFault(*headset_, EmulatedAudioCall::Start)) return Log(EmulatedAudioCall::Start, "", AudioResult::Failed);
  started_ = true;
  return Log(EmulatedAudioCall::Start, "", AudioResult::Ok);
}

AudioResult EmulatedAudioControl::Connect(const AudioDeviceId& headset) {
  const auto call = EmulatedAudioCall::Connect;
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x:%04x", headset.vendorId, headset.productId);
  // connected_ is cleared first, so any failed Connect leaves the control disconnected.
  connected_ = false;
  if (!Answering()) return Log(call, ids, AudioResult::Failed);
  if (!started_) return Log(call, ids, AudioResult::NotStarted);
  if (TakeFault(*headset_, call)) return Log(call, ids, AudioResult::Failed);
  // Connects only to a plugged device whose vendor and product ids both match; the ids are logged
  // as four hex digits each, e.g. 0001:0002.
  if (!headset_->Plugged() || headset.vendorId != headset_->VendorId() || headset.productId != headset_->ProductId())
    return Log(call, ids, AudioResult::NoDevice);
  connected_ = true;
  return Log(call, ids, AudioResult::Ok);
}

void EmulatedAudioControl::Stop() {
  // Stop is logged under the Start name with the argument "stop".
  started_ = connected_ = false;
  Log(EmulatedAudioCall::Start, "stop", AudioResult::Ok);
}

uint32_t EmulatedAudioControl::GetSupportFeature() {
  // Returns 0 without a log entry when not started, not connected or unplugged; it neither waits
  // on a hold nor consumes a fault.
  if (!started_ || !connected_ || !headset_->Plugged()) return 0;
  return Byte(kAudioFeaturesAt);
}

// A fault is consumed only when the control is started, connected and plugged, and before the
// feature check, so a call on an unsupported feature can still use up a fault.
AudioResult EmulatedAudioControl::Gate(EmulatedAudioCall call, uint32_t featureBit) {
  if (!Answering()) return AudioResult::Failed;
  if (!started_) return AudioResult::NotStarted;
  if (!connected_ || !headset_->Plugged()) return AudioResult::NoDevice;
  if (TakeFault(*headset_, call)) return AudioResult::Failed;
  if ((Byte(kAudioFeaturesAt) & featureBit) == 0) return AudioResult::Unsupported;
  return AudioResult::Ok;
}

AudioResult EmulatedAudioControl::SetLevel(EmulatedAudioCall call, uint32_t featureBit, size_t at, int level) {
  AudioResult result = Gate(call, featureBit);
  // Levels outside 0-100 fail without a write, but the log still shows the requested level.
  if (result == AudioResult::Ok && (level < 0 || level > 100)) result = AudioResult::Failed;
  if (result == AudioResult::Ok && !PutBytes(at, {static_cast<uint8_t>(level)})) result = AudioResult::Failed;
  return Log(call, std::to_string(level), result);
}

AudioResult EmulatedAudioControl::SetFlag(EmulatedAudioCall call, uint32_t featureBit, size_t at, bool on) {
  AudioResult result = Gate(call, featureBit);
  if (result == AudioResult::Ok && !PutBytes(at, {static_cast<uint8_t>(on ? 1 : 0)})) result = AudioResult::Failed;
  return Log(call, on ? "1" : "0", result);
}

AudioResult EmulatedAudioControl::GetByte(EmulatedAudioCall call, uint32_t featureBit, size_t at, int& value) {
  const AudioResult result = Gate(call, featureBit);
  // The value is left untouched unless the call succeeded.
  if (result == AudioResult::Ok) value = Byte(at);
  return Log(call, "", result);
}

AudioResult EmulatedAudioControl::GetMicLevel(int& level) {
  return GetByte(EmulatedAudioCall::GetMicLevel, feature::kMicLevel, kMicLevelAt, level);
}
AudioResult EmulatedAudioControl::SetMicLevel(int level) {
  return SetLevel(EmulatedAudioCall::SetMicLevel, feature::kMicLevel, kMicLevelAt, level);
}
AudioResult EmulatedAudioControl::GetMicMute(bool& muted) {
  int value = 0;
  const AudioResult result = GetByte(EmulatedAudioCall::GetMicMute, feature::kMicMute, kMicMutedAt, value);
  if (result == AudioResult::Ok) muted = value != 0;
  return result;
}
AudioResult EmulatedAudioControl::SetMicMute(bool muted) {
  return SetFlag(EmulatedAudioCall::SetMicMute, feature::kMicMute, kMicMutedAt, muted);
}
AudioResult EmulatedAudioControl::GetMonitorLevel(int& level) {
  return GetByte(EmulatedAudioCall::GetMonitorLevel, feature::kMonitorLevel, kMonitorLevelAt, level);
}
AudioResult EmulatedAudioControl::SetMonitorLevel(int level) {
  return SetLevel(EmulatedAudioCall::SetMonitorLevel, feature::kMonitorLevel, kMonitorLevelAt, level);
}
AudioResult EmulatedAudioControl::GetMonitorMute(bool& muted) {
  int value = 0;
  const AudioResult result = GetByte(EmulatedAudioCall::GetMonitorMute, feature::kMonitorMute, kMonitorMutedAt, value);
  if (result == AudioResult::Ok) muted = value != 0;
  return result;
}
AudioResult EmulatedAudioControl::SetMonitorMute(bool muted) {
  return SetFlag(EmulatedAudioCall::SetMonitorMute, feature::kMonitorMute, kMonitorMutedAt, muted);
}

AudioResult EmulatedAudioControl::GetEqualizer(bool& enabled, AudioEqCurve& bands) {
  const AudioResult result = Gate(EmulatedAudioCall::GetEqualizer, feature::kEqualizer);
  if (result == AudioResult::Ok) {
    const std::vector<uint8_t> table = headset_->ReadArea(DeviceArea::AudioProperties);
    // Reads the whole table at once; bands are stored as signed bytes, so 0xF6 reads as -10.
    enabled = table[kEqOnAt] != 0;
    for (size_t band = 0; band < bands.size(); ++band) bands[band] = static_cast<int8_t>(table[kEqBandsAt + band]);
  }
  return Log(EmulatedAudioCall::GetEqualizer, "", result);
}

AudioResult EmulatedAudioControl::SetEqualizer(bool enabled, const AudioEqCurve& bands) {
  AudioResult result = Gate(EmulatedAudioCall::SetEqualizer, feature::kEqualizer);
  std::vector<uint8_t> bytes{static_cast<uint8_t>(enabled ? 1 : 0)};
  std::string arguments = enabled ? "1" : "0";
  for (int32_t band : bands) {
    // An out-of-range band turns Ok into Failed but keeps an earlier error, and every band still
    // goes into the log arguments.
    if (band < -128 || band > 127) result = result == AudioResult::Ok ? AudioResult::Failed : result;
    // Bands are written as two's-complement bytes: -10 becomes 0xF6.
    bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(band)));
    arguments += " " + std::to_string(band);
  }
  // The enable flag and the bands go out in one write starting at kEqOnAt, so the bands land from
  // kEqBandsAt on.
  if (result == AudioResult::Ok && !PutBytes(kEqOnAt, bytes)) result = AudioResult::Failed;
  return Log(EmulatedAudioCall::SetEqualizer, arguments, result);
}

AudioResult EmulatedAudioControl::GetVoiceChanger(bool& enabled, int& voiceType) {
  const AudioResult result = Gate(EmulatedAudioCall::GetVoiceChanger, feature::kVoiceChanger);
  if (result == AudioResult::Ok) {
    enabled = Byte(kVoiceOnAt) != 0;
    voiceType = Byte(kVoiceTypeAt);
  }
  return Log(EmulatedAudioCall::GetVoiceChanger, "", result);
}

AudioResult EmulatedAudioControl::SetVoiceChanger(bool enabled, int voiceType) {
  AudioResult result = Gate(EmulatedAudioCall::SetVoiceChanger, feature::kVoiceChanger);
  // Voice types outside 0-3 fail before anything is written.
  if (result == AudioResult::Ok && (voiceType < 0 || voiceType > kMaxVoiceType)) result = AudioResult::Failed;
  // The flag and the type are adjacent bytes and are written together.
  if (result == AudioResult::Ok &&
      !PutBytes(kVoiceOnAt, {static_cast<uint8_t>(enabled ? 1 : 0), static_cast<uint8_t>(voiceType)}))
    result = AudioResult::Failed;
  return Log(EmulatedAudioCall::SetVoiceChanger,
             std::string(enabled ? "1 " : "0 ") + std::to_string(voiceType), result);
}

}  // namespace zodez
