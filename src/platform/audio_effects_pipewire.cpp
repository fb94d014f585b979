// The headset's effects as PipeWire filter-chains loaded into this process's
// own PipeWire context: an equaliser sink in front of the headset's playback
// node and a voice-changing source behind its microphone node. One
// pw_thread_loop carries everything; it sleeps in poll until the server, the
// registry or the socket watch has something to say. This half: life cycle,
// settings, what is served and the kept drop-in.
#include <unistd.h>

#include <fstream>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/pipewire_effects_backend.h"

namespace zodez {
namespace pipewire_effects {

// ---- life cycle ----

AudioResult PipeWireAudioEffects::Start() {
  if (loop_ != nullptr) return AudioResult::Ok;
  static std::once_flag initialised;
  std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
  plugins_ = FindVoicePlugins(GetEnv);
  socketPath_ = ServerSocketPath(GetEnv);
  loop_ = pw_thread_loop_new("zodez-pipewire", nullptr);
  if (loop_ == nullptr) return AudioResult::Failed;
  pw_loop* loop = pw_thread_loop_get_loop(loop_);
  context_ = pw_context_new(loop, nullptr, 0);
  if (context_ == nullptr) {
    pw_thread_loop_destroy(loop_);
    loop_ = nullptr;
    return AudioResult::Failed;
  }
  serverGoneEvent_ = pw_loop_add_event(loop, &PipeWireAudioEffects::OnServerGoneEvent, this);
  notifyEvent_ = pw_loop_add_event(loop, &PipeWireAudioEffects::OnNotifyEvent, this);
  retryTimer_ = pw_loop_add_timer(loop, &PipeWireAudioEffects::OnRetry, this);
  if (!socketPath_.empty() && socketWatch_.Watch(socketPath_))
    socketSource_ = pw_loop_add_io(loop, socketWatch_.Fd(), SPA_IO_IN, false, &PipeWireAudioEffects::OnSocketEvent, this);
  if (pw_thread_loop_start(loop_) < 0) {
    Stop();
    return AudioResult::Failed;
  }
  Lock lock(loop_);
  notifiedFeatures_ = 0;
  notifiedReasons_ = Reason(audio_feature::kEqualizer) + "\n" + Reason(audio_feature::kVoiceChanger);
  TryConnect();
  WaitUntil([this] { return synced_; });
  return AudioResult::Ok;
}

void PipeWireAudioEffects::Stop() {
  if (loop_ == nullptr) return;
  {
    Lock lock(loop_);
    Disconnect();
    pw_loop* loop = pw_thread_loop_get_loop(loop_);
    for (spa_source** source : {&socketSource_, &retryTimer_, &serverGoneEvent_, &notifyEvent_}) {
      if (*source != nullptr) pw_loop_destroy_source(loop, *source);
      *source = nullptr;
    }
  }
  pw_thread_loop_stop(loop_);
  pw_context_destroy(context_);
  context_ = nullptr;
  pw_thread_loop_destroy(loop_);
  loop_ = nullptr;
}

AudioResult PipeWireAudioEffects::Connect(const AudioDeviceId& headset) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  Lock lock(loop_);
  headset_ = headset;
  Reconcile();
  return core_ == nullptr || RoundTrip() ? AudioResult::Ok : AudioResult::Failed;
}

void PipeWireAudioEffects::Abort() {
  aborted_ = true;
  if (loop_ == nullptr) return;
  Lock lock(loop_);
  pw_thread_loop_signal(loop_, false);
}

// ---- kept after exit ----

bool PipeWireAudioEffects::DropInIsOurs() const {
  std::ifstream file(DropInPath());
  std::string first;
  return file && std::getline(file, first) && first.rfind(kDropInHeader, 0) == 0;
}

void PipeWireAudioEffects::UpdateDropIn() {
  if (!keep_) return;
  std::vector<std::string> modules;
  // The headset's nodes as last seen, so an unplugged headset keeps its
  // filters; none before it was seen: without a target the server would
  // route them to whatever device it likes.
  for (auto [slot, last] : {std::pair{&eq_, &keptSink_}, std::pair{&voice_, &keptSource_}}) {
    const std::string node = HeadsetNode(*slot);
    if (!node.empty()) *last = node;
  }
  if (!keptSink_.empty())
    modules.push_back(EqualizerModuleArgs(keptSink_, eqEnabled_ ? eqBands_ : AudioEqCurve{}, kKeptOwner));
  if (voiceEnabled_ && plugins_ && !keptSource_.empty())
    modules.push_back(VoiceModuleArgs(keptSource_, *plugins_, voiceType_, kKeptOwner));
  std::string text = DropInText(modules);
  // The graph changes often (every node's state); the file only with the settings.
  if (text == writtenDropIn_) return;
  std::error_code error;
  std::filesystem::create_directories(options_.dropInFolder, error);
  if (WriteFileAtomic(DropInPath(), text)) writtenDropIn_ = std::move(text);
}

AudioResult PipeWireAudioEffects::SetKeepEffectsAfterExit(bool keep) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  Lock lock(loop_);
  if (!keep) {
    keep_ = false;
    std::error_code error;
    if (DropInIsOurs()) std::filesystem::remove(DropInPath(), error);
    return error ? AudioResult::Failed : AudioResult::Ok;
  }
  // Only what plays can be kept: without a server or the headset's node
  // the drop-in would hold nothing to keep.
  if ((Features() & audio_feature::kEqualizer) == 0) return AudioResult::Unsupported;
  keep_ = true;
  writtenDropIn_.clear();
  UpdateDropIn();
  return DropInIsOurs() ? AudioResult::Ok : AudioResult::Failed;
}

bool PipeWireAudioEffects::KeepsEffectsAfterExit() { return DropInIsOurs(); }

// ---- settings ----

AudioResult PipeWireAudioEffects::GetEqualizer(bool& enabled, AudioEqCurve& bands) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  Lock lock(loop_);
  if ((Features() & audio_feature::kEqualizer) == 0) return AudioResult::Unsupported;
  enabled = eqEnabled_;
  bands = eqBands_;
  return AudioResult::Ok;
}

AudioResult PipeWireAudioEffects::SetEqualizer(bool enabled, const AudioEqCurve& bands) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  Lock lock(loop_);
  // Kept even when not served, so the server's return finds the last curve.
  eqEnabled_ = enabled;
  eqBands_ = ClampEqCurve(bands);
  if ((Features() & audio_feature::kEqualizer) == 0) return AudioResult::Unsupported;
  PushControls(eq_);
  UpdateDropIn();
  if (!RoundTrip()) return AudioResult::Failed;
  return FilterInPlace(eq_, true) ? AudioResult::Ok : AudioResult::Failed;
}

AudioResult PipeWireAudioEffects::GetVoiceChanger(bool& enabled, int& voiceType) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  Lock lock(loop_);
  if ((Features() & audio_feature::kVoiceChanger) == 0) return AudioResult::Unsupported;
  enabled = voiceEnabled_;
  voiceType = voiceType_;
  return AudioResult::Ok;
}

AudioResult PipeWireAudioEffects::SetVoiceChanger(bool enabled, int voiceType) {
  if (loop_ == nullptr) return AudioResult::NotStarted;
  if (voiceType < 0 || voiceType >= kVoiceTypes) return AudioResult::Failed;
  Lock lock(loop_);
  voiceEnabled_ = enabled;
  voiceType_ = voiceType;
  if ((Features() & audio_feature::kVoiceChanger) == 0) return AudioResult::Unsupported;
  // Off removes the filter: a microphone heard through no effect at all.
  Reconcile();
  PushControls(voice_);
  if (!RoundTrip()) return AudioResult::Failed;
  return FilterInPlace(voice_, enabled) ? AudioResult::Ok : AudioResult::Failed;
}

bool PipeWireAudioEffects::FilterInPlace(const FilterSlot& slot, bool wanted) const {
  // Waiting for the headset's node is fine; a module that would not load is not.
  return !wanted || slot.module != nullptr || graph_.NodeNamed(slot.paramNode) || HeadsetNode(slot).empty();
}

// ---- what is served ----

uint32_t PipeWireAudioEffects::Features() const {
  uint32_t features = 0;
  for (uint32_t feature : {audio_feature::kEqualizer, audio_feature::kVoiceChanger})
    if (Reason(feature).empty()) features |= feature;
  return features;
}

std::string PipeWireAudioEffects::Reason(uint32_t feature) const {
  if (feature != audio_feature::kEqualizer && feature != audio_feature::kVoiceChanger) return {};
  if (loop_ == nullptr) return "the PipeWire effects are not started";
  if (core_ == nullptr || !synced_) return serverReason_;
  const FilterSlot& slot = feature == audio_feature::kEqualizer ? eq_ : voice_;
  if (options_.requireHeadsetNode && HeadsetNode(slot).empty())
    return "the headset's sound card is not in the PipeWire graph";
  if (feature == audio_feature::kVoiceChanger && !plugins_)
    return "the voice changer's plugins are missing: install the " + std::string(kVoicePluginPackage) + " package";
  return {};
}

uint32_t PipeWireAudioEffects::GetSupportFeature() {
  if (loop_ == nullptr) return 0;
  Lock lock(loop_);
  return Features();
}

std::string PipeWireAudioEffects::FeatureUnavailableReason(uint32_t feature) {
  if (loop_ == nullptr) return Reason(feature);
  Lock lock(loop_);
  return Reason(feature);
}

void PipeWireAudioEffects::ScheduleNotify() {
  if (notifyEvent_ != nullptr) pw_loop_signal_event(pw_thread_loop_get_loop(loop_), notifyEvent_);
}

void PipeWireAudioEffects::OnNotifyEvent(void* data, uint64_t) { static_cast<PipeWireAudioEffects*>(data)->NotifyIfChanged(); }

void PipeWireAudioEffects::NotifyIfChanged() {
  const uint32_t features = Features();
  std::string reasons = Reason(audio_feature::kEqualizer) + "\n" + Reason(audio_feature::kVoiceChanger);
  if (features == notifiedFeatures_ && reasons == notifiedReasons_) return;
  notifiedFeatures_ = features;
  notifiedReasons_ = std::move(reasons);
  if (listener_) listener_();
}


}  // namespace pipewire_effects

std::unique_ptr<AudioEffects> CreatePipeWireAudioEffects(PipeWireEffectsOptions options) {
  return std::make_unique<pipewire_effects::PipeWireAudioEffects>(std::move(options));
}

}  // namespace zodez
