/*
 * Carries out merged headset audio requests on the WriteWorker's thread and reports each outcome.
 * Perform rebuilds done_ per request: it connects when asked, reads the features, sends through
 * Send and reads the card back. The completion callback then stamps the request number, records
 * lastDone_ and calls the report. Submit and the features-changed listener feed requests in; the
 * listener passes through a shared gate that the destructor closes before it drains and stops the
 * thread.
 */
#include "editors/headset_audio_worker.h"

#include <chrono>
#include <thread>

#include "platform/log.h"

namespace zodez {

namespace {

constexpr std::string_view kTrace = "headset-audio";
// How long a page's end waits for the last request, then for the aborted
// call to end.
constexpr std::chrono::milliseconds kFinishBound{1000};
constexpr std::chrono::milliseconds kStopBound{1000};

// In the order of HeadsetAudioDone::reasons, so reasons[i] explains kFeatures[i].
constexpr std::array<uint32_t, kAudioFeatureCount> kFeatures{audio_feature::kMicLevel,     audio_feature::kMicMute,
                                            audio_feature::kMonitorLevel, audio_feature::kMonitorMute,
                                            audio_feature::kEqualizer,    audio_feature::kVoiceChanger};

// The later value wins only when the later request has one: an earlier micLevel 40 and a later
// monitorLevel 10 merge to both.
template <typename T>
void Keep(std::optional<T>& earlier, std::optional<T>& later) {
  if (later) earlier = std::move(later);
}

}  // namespace

// tellUser is not counted, so a request that only asks to tell the user is empty.
bool HeadsetAudioRequest::Empty() const {
  return !connect && !TouchesLevels() && !equalizer && !voiceChanger && !keepEffects && !readBack && !readFeatures;
}

HeadsetAudioRequest MergeAudioRequests(HeadsetAudioRequest earlier, HeadsetAudioRequest later) {
  Keep(earlier.connect, later.connect);
  Keep(earlier.micLevel, later.micLevel);
  Keep(earlier.micMuted, later.micMuted);
  Keep(earlier.monitorLevel, later.monitorLevel);
  Keep(earlier.monitorMuted, later.monitorMuted);
  Keep(earlier.equalizer, later.equalizer);
  Keep(earlier.voiceChanger, later.voiceChanger);
  Keep(earlier.keepEffects, later.keepEffects);
  // Or-ed, so a read or a tell-user asked by either request survives the merge.
  earlier.readBack = earlier.readBack || later.readBack;
  earlier.readFeatures = earlier.readFeatures || later.readFeatures;
  earlier.tellUser = earlier.tellUser || later.tellUser;
  return earlier;
}

AudioResult AudioCallRecorder::SetEqualizer(bool enabled, const AudioEqCurve& bands) {
  request_.equalizer = std::pair(enabled, bands);
  return AudioResult::Ok;
}

AudioResult AudioCallRecorder::SetVoiceChanger(bool enabled, int voiceType) {
  request_.voiceChanger = std::pair(enabled, voiceType);
  return AudioResult::Ok;
}

// Checked in this fixed order, so a failed connect is reported ahead of any setting; empty results
// (no call made) are skipped.
AudioResult HeadsetAudioDone::FirstFailure() const {
  for (const std::optional<AudioResult>& result :
       {connect, micLevel, micMuted, monitorLevel, monitorMuted, equalizer, voiceChanger, keepEffects}) {
    if (result && *result != AudioResult::Ok) return *result;
  }
  return AudioResult::Ok;
}

HeadsetAudioWorker::HeadsetAudioWorker(AudioControl& audio, Report report)
    : audio_(audio),
      report_(std::move(report)),
      worker_([this](const HeadsetAudioRequest& request) { return Perform(request); },
              [this](const WriteOutcome& outcome) {
                // done_.request becomes the newest request number this merged request covered;
                // lastDone_ is what the destructor waits on.
                done_.request = outcome.request;
                lastDone_.store(outcome.request);
                if (report_) report_(done_);
              },
              MergeAudioRequests) {
  gate_->worker = this;
}

HeadsetAudioWorker::~HeadsetAudioWorker() {
  {
    // Clearing under the lock waits for a listener call already submitting and stops new ones.
    const std::lock_guard lock(gate_->lock);
    gate_->worker = nullptr;
  }
  // Polls every 5 ms for up to kFinishBound until the last submitted request is done. Stop then
  // waits up to kStopBound and calls Abort to end a card call still under way.
  const auto until = std::chrono::steady_clock::now() + kFinishBound;
  while (lastDone_.load() < lastRequest_.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!worker_.Stop(kStopBound, [this] { audio_.Abort(); }))
    LogTrace(kTrace, "a sound card call did not end in time; waiting for it");
}

uint64_t HeadsetAudioWorker::Submit(HeadsetAudioRequest request) {
  const uint64_t id = worker_.Submit(std::move(request));
  // An id of 0 is not recorded, so lastRequest_ holds only numbers the write worker handed out.
  if (id != 0) lastRequest_.store(id);
  return id;
}

std::function<void()> HeadsetAudioWorker::FeaturesChangedListener() {
  // Captures the shared gate, not this, so the function stays callable after the worker is gone.
  return [gate = gate_] {
    const std::lock_guard lock(gate->lock);
    if (!gate->worker) return;
    HeadsetAudioRequest request;
    request.readFeatures = true;
    gate->worker->Submit(std::move(request));
  };
}

int HeadsetAudioWorker::Perform(const HeadsetAudioRequest& request) {
  done_ = {};
  done_.sent = request;
  if (request.connect) Connect(*request.connect);
  done_.connected = connected_;
  // Connect already reads the features, so they are read here only when no connect was asked.
  if (request.readFeatures && !request.connect) ReadFeatures();
  done_.features = connected_ ? audio_.GetSupportFeature() : 0;
  Send(request);
  if (connected_ && request.keepEffects) done_.keepsEffects = audio_.KeepsEffectsAfterExit();
  if (connected_ && (request.readBack || request.connect || request.TouchesLevels()))
    done_.reading = HeadsetAudioEditor::ReadCard(audio_);
  return static_cast<int>(done_.FirstFailure());
}

void HeadsetAudioWorker::Connect(const AudioDeviceId& headset) {
  if (!started_) {
    // Start is retried until it succeeds once. Connect is attempted even when Start failed, and
    // its result decides connected_.
    started_ = audio_.Start() == AudioResult::Ok;
    if (!started_) LogTrace(kTrace, "the audio service did not start");
  }
  done_.connect = audio_.Connect(headset);
  connected_ = *done_.connect == AudioResult::Ok;
  ReadFeatures();
}

// What is served, why the rest is not, and whether the effects are kept.
void HeadsetAudioWorker::ReadFeatures() {
  done_.featuresRead = true;
  if (!connected_) return;
  const uint32_t features = audio_.GetSupportFeature();
  for (std::size_t bit = 0; bit < kFeatures.size(); ++bit) {
    if ((features & kFeatures[bit]) == 0) done_.reasons[bit] = audio_.FeatureUnavailableReason(kFeatures[bit]);
  }
  done_.keepsEffects = audio_.KeepsEffectsAfterExit();
}

// Levels go to the card (or answer NoDevice without one); an effect goes
// only where the card serves it.
void HeadsetAudioWorker::Send(const HeadsetAudioRequest& request) {
  // VALUE is dereferenced, so these run only for fields the request has. Without a card a level or
  // mute answers NoDevice; done_.features is then 0, so effects get no call and stay empty.
  const auto level = [this](const std::optional<int>& value, AudioResult (AudioControl::*set)(int)) {
    return connected_ ? (audio_.*set)(*value) : AudioResult::NoDevice;
  };
  const auto flag = [this](const std::optional<bool>& value, AudioResult (AudioControl::*set)(bool)) {
    return connected_ ? (audio_.*set)(*value) : AudioResult::NoDevice;
  };
  if (request.micLevel) done_.micLevel = level(request.micLevel, &AudioControl::SetMicLevel);
  if (request.micMuted) done_.micMuted = flag(request.micMuted, &AudioControl::SetMicMute);
  if (request.monitorLevel) done_.monitorLevel = level(request.monitorLevel, &AudioControl::SetMonitorLevel);
  if (request.monitorMuted) done_.monitorMuted = flag(request.monitorMuted, &AudioControl::SetMonitorMute);
  if (request.equalizer && (done_.features & audio_feature::kEqualizer))
    done_.equalizer = audio_.SetEqualizer(request.equalizer->first, request.equalizer->second);
  if (request.voiceChanger && (done_.features & audio_feature::kVoiceChanger))
    done_.voiceChanger = audio_.SetVoiceChanger(request.voiceChanger->first, request.voiceChanger->second);
  if (request.keepEffects)
    done_.keepEffects = connected_ ? audio_.SetKeepEffectsAfterExit(*request.keepEffects) : AudioResult::NoDevice;
}

}  // namespace zodez
