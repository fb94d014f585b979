#pragma once
// The headset page's sound card calls, off the UI thread. The page runs the
// headset audio editor over an AudioCallRecorder (the profile is stored and
// saved first, on the page's thread), then hands the card calls the editor
// made to the page's HeadsetAudioWorker as one request. The worker keeps
// only the latest waiting request, merged with the one it replaces so no
// setting is lost, makes the calls on its own thread, reads back what the
// card then reports and hands that to the report callback (on the worker's
// thread; the page posts it on to its UI thread).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "editors/headset_audio_editor.h"
#include "editors/write_worker.h"
#include "platform/audio_control.h"

namespace zodez {

// The audio_feature bits there are.
inline constexpr std::size_t kAudioFeatureCount = 6;

struct HeadsetAudioRequest {
  std::optional<AudioDeviceId> connect;  // find the headset's card first
  std::optional<int> micLevel;
  std::optional<bool> micMuted;
  std::optional<int> monitorLevel;
  std::optional<bool> monitorMuted;
  std::optional<std::pair<bool, AudioEqCurve>> equalizer;  // on, bands
  std::optional<std::pair<bool, int>> voiceChanger;        // on, voice type 0-3
  std::optional<bool> keepEffects;  // the effects outlive the program (a sound server setting)
  bool readBack = false;  // read the card's levels even when none is set
  bool readFeatures = false;  // ask again what is served and why not (the sound server changed)
  bool tellUser = false;  // a failure is the user's business, not just the log's

  bool Empty() const;
  bool TouchesLevels() const { return micLevel || micMuted || monitorLevel || monitorMuted; }
};

// A newer setting replaces an older one; settings only one of them has are
// both kept.
HeadsetAudioRequest MergeAudioRequests(HeadsetAudioRequest earlier, HeadsetAudioRequest later);

// The editor's card: every setting the editor sends is collected into a
// request and taken (Ok); reads answer Unsupported. Every feature counts as
// served, since the worker leaves out the effects the card lacks.
class AudioCallRecorder : public AudioControl {
 public:
  HeadsetAudioRequest Take() { return std::exchange(request_, {}); }

  AudioResult Start() override { return AudioResult::Ok; }
  AudioResult Connect(const AudioDeviceId&) override { return AudioResult::Ok; }
  void Stop() override {}
  uint32_t GetSupportFeature() override { return ~0u; }
  AudioResult GetMicLevel(int&) override { return AudioResult::Unsupported; }
  AudioResult SetMicLevel(int level) override { return Put(request_.micLevel, level); }
  AudioResult GetMicMute(bool&) override { return AudioResult::Unsupported; }
  AudioResult SetMicMute(bool muted) override { return Put(request_.micMuted, muted); }
  AudioResult GetMonitorLevel(int&) override { return AudioResult::Unsupported; }
  AudioResult SetMonitorLevel(int level) override { return Put(request_.monitorLevel, level); }
  AudioResult GetMonitorMute(bool&) override { return AudioResult::Unsupported; }
  AudioResult SetMonitorMute(bool muted) override { return Put(request_.monitorMuted, muted); }
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) override;
  AudioResult GetVoiceChanger(bool&, int&) override { return AudioResult::Unsupported; }
  AudioResult SetVoiceChanger(bool enabled, int voiceType) override;

 private:
  template <typename T, typename V>
  AudioResult Put(std::optional<T>& slot, V value) {
    slot = value;
    return AudioResult::Ok;
  }
  HeadsetAudioRequest request_;
};

// What a request came to. A result stays empty where no call was made (an
// effect the card does not serve is left out).
struct HeadsetAudioDone {
  uint64_t request = 0;      // the newest request it carried
  HeadsetAudioRequest sent;  // what was asked (merged)
  std::optional<AudioResult> connect;
  bool connected = false;  // the card is bound (after this request)
  uint32_t features = 0;   // what the card serves, 0 without one
  // Why a feature is not served, one per audio_feature bit (read on connect
  // and when asked to read the features again).
  std::array<std::string, kAudioFeatureCount> reasons;
  bool featuresRead = false;  // features and reasons were asked again with this request
  std::optional<AudioResult> micLevel, micMuted, monitorLevel, monitorMuted, equalizer, voiceChanger, keepEffects;
  // Whether the effects outlive the program, read with the features and
  // after a keep setting; empty when not read.
  std::optional<bool> keepsEffects;
  HeadsetAudioReading reading;  // what the card reports after the calls

  // The first call that failed, Ok when none did.
  AudioResult FirstFailure() const;
};

class HeadsetAudioWorker {
 public:
  using Report = std::function<void(const HeadsetAudioDone&)>;

  // AUDIO belongs to the worker's thread from now on; it must outlive the
  // worker. The thread starts with the first request.
  HeadsetAudioWorker(AudioControl& audio, Report report);
  // The last request still reaches a card that answers (for a bounded
  // time); then a call still under way is aborted and the thread joined.
  ~HeadsetAudioWorker();
  HeadsetAudioWorker(const HeadsetAudioWorker&) = delete;
  HeadsetAudioWorker& operator=(const HeadsetAudioWorker&) = delete;

  // Never waits for the card; the request's number, newest last.
  uint64_t Submit(HeadsetAudioRequest request);
  // The number of the last request submitted: an outcome with it is the
  // card's state after everything asked so far.
  uint64_t LastRequest() const { return lastRequest_.load(); }
  // For AudioControl::SetFeaturesChangedListener: called on any thread, it
  // asks the worker to read the features again; once the worker is gone it
  // does nothing.
  std::function<void()> FeaturesChangedListener();

 private:
  // On the worker's thread.
  int Perform(const HeadsetAudioRequest& request);
  void Connect(const AudioDeviceId& headset);
  void Send(const HeadsetAudioRequest& request);
  void ReadFeatures();

  // The listener's way in, cut off by the worker's end.
  struct ListenerGate {
    std::mutex lock;
    HeadsetAudioWorker* worker = nullptr;
  };

  AudioControl& audio_;
  Report report_;
  // The worker thread's own: the backend started, the card bound, and the
  // outcome being put together between Perform and the report.
  bool started_ = false;
  bool connected_ = false;
  HeadsetAudioDone done_;
  std::atomic<uint64_t> lastRequest_{0};
  std::atomic<uint64_t> lastDone_{0};
  std::shared_ptr<ListenerGate> gate_ = std::make_shared<ListenerGate>();
  WriteWorker<HeadsetAudioRequest> worker_;  // last: ends before the rest goes
};

}  // namespace zodez
