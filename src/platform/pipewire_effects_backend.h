#pragma once
// The PipeWire effects backend's inside, shared by its two halves:
// audio_effects_pipewire.cpp (life cycle, settings, what is served, the kept
// drop-in) and pipewire_effects_graph.cpp (the server connection, the
// registry and the filter-chain modules). Everything but the public calls
// runs with the thread loop locked.

#include <pipewire/impl.h>
#include <pipewire/pipewire.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_effects.h"
#include "platform/pipewire_filter_config.h"
#include "platform/pipewire_headset_graph.h"
#include "platform/pipewire_socket_watch.h"

// PipeWire's loop and proxy macros are GNU statement expressions; both
// files that use them include this header.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
#endif

namespace zodez::pipewire_effects {

inline constexpr auto kCallTimeout = std::chrono::seconds(2);
// After the socket appears the server may not listen yet: a few retries.
inline constexpr int kConnectRetries = 20;
inline constexpr uint64_t kConnectRetryNs = 100'000'000;

inline const char* GetEnv(const char* name) { return std::getenv(name); }

// One filter-chain: the module we loaded, or a node of the same name that
// another client (the server, from the kept drop-in) made and we adopt.
struct FilterSlot {
  std::string_view paramNode;  // the node that takes the controls
  std::string_view mediaClass;  // of the headset node it stands beside
  pw_impl_module* module = nullptr;
  spa_hook moduleListener{};
  std::string target;
  pw_proxy* node = nullptr;
  uint32_t nodeId = SPA_ID_INVALID;
};

class PipeWireAudioEffects;

// A node or device bound for its full properties: the registry's global
// properties leave out the USB ids.
struct WatchedObject {
  PipeWireAudioEffects* owner = nullptr;
  uint32_t id = 0;
  bool device = false;
  pw_proxy* proxy = nullptr;
  spa_hook listener{};
};

class PipeWireAudioEffects : public AudioEffects {
 public:
  explicit PipeWireAudioEffects(PipeWireEffectsOptions options) : options_(std::move(options)) {
    if (options_.dropInFolder.empty()) options_.dropInFolder = DefaultDropInFolder(GetEnv);
    eq_.paramNode = kEqualizerNodeName;
    eq_.mediaClass = "Audio/Sink";
    voice_.paramNode = kVoiceCaptureNodeName;
    voice_.mediaClass = "Audio/Source";
    keep_ = DropInIsOurs();
  }
  ~PipeWireAudioEffects() override { Stop(); }

  AudioResult Start() override;
  AudioResult Connect(const AudioDeviceId& headset) override;
  void Stop() override;
  uint32_t GetSupportFeature() override;
  std::string FeatureUnavailableReason(uint32_t feature) override;
  AudioResult GetEqualizer(bool& enabled, AudioEqCurve& bands) override;
  AudioResult SetEqualizer(bool enabled, const AudioEqCurve& bands) override;
  AudioResult GetVoiceChanger(bool& enabled, int& voiceType) override;
  AudioResult SetVoiceChanger(bool enabled, int voiceType) override;
  AudioResult SetKeepEffectsAfterExit(bool keep) override;
  bool KeepsEffectsAfterExit() override;
  void Abort() override;
  void SetFeaturesChangedListener(std::function<void()> listener) override { listener_ = std::move(listener); }

  // Loop callbacks, named in the C event tables below.
  static void OnCoreDone(void* data, uint32_t id, int seq);
  static void OnCoreError(void* data, uint32_t id, int seq, int res, const char* message);
  static void OnGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
  static void OnGlobalRemove(void* data, uint32_t id);
  static void OnModuleDestroy(void* data);
  static void OnNodeInfo(void* data, const pw_node_info* info);
  static void OnDeviceInfo(void* data, const pw_device_info* info);

 private:
  class Lock {
   public:
    explicit Lock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
    ~Lock() { pw_thread_loop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pw_thread_loop* loop_;
  };

  // Server connection (loop locked).
  void TryConnect();
  void Disconnect();
  void ServerGone();
  bool RoundTrip();
  bool WaitUntil(const std::function<bool()>& done);
  void Watch(uint32_t id, bool device);
  void Unwatch(uint32_t id);
  void PropsChanged(const WatchedObject& object, const spa_dict* props);
  void ArmRetry();

  // Filters (loop locked).
  void Reconcile();
  void ReconcileSlot(FilterSlot& slot, bool wanted, const std::string& moduleArgsTarget);
  bool OwnedByUs(uint32_t nodeId) const;
  void Unload(FilterSlot& slot);
  void Unbind(FilterSlot& slot);
  void PushControls(FilterSlot& slot);
  FilterControls ControlsOf(const FilterSlot& slot) const;
  std::string ModuleArgs(const FilterSlot& slot, const std::string& target) const;
  std::string HeadsetNode(const FilterSlot& slot) const;
  bool FilterInPlace(const FilterSlot& slot, bool wanted) const;
  void UpdateDropIn();
  bool DropInIsOurs() const;
  std::filesystem::path DropInPath() const { return options_.dropInFolder / kDropInFileName; }

  uint32_t Features() const;
  std::string Reason(uint32_t feature) const;
  void ScheduleNotify();
  void NotifyIfChanged();

  // Loop sources.
  static void OnSocketEvent(void* data, int fd, uint32_t mask);
  static void OnRetry(void* data, uint64_t expirations);
  static void OnServerGoneEvent(void* data, uint64_t count);
  static void OnNotifyEvent(void* data, uint64_t count);

  PipeWireEffectsOptions options_;
  // Marks the filters this backend loads (process and backend).
  const std::string owner_ = std::to_string(getpid()) + "/" + std::to_string(reinterpret_cast<uintptr_t>(this));
  std::function<void()> listener_;
  std::atomic<bool> aborted_{false};

  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  spa_hook coreListener_{};
  pw_registry* registry_ = nullptr;
  spa_hook registryListener_{};
  bool synced_ = false;
  // The first sync lists the globals, the second their bound properties.
  int initialSeq_ = -1;
  bool bindingSync_ = false;
  std::map<uint32_t, std::unique_ptr<WatchedObject>> watched_;
  int doneSeq_ = -1;
  bool connectionLost_ = false;
  std::string serverReason_ = "no PipeWire sound server is running";
  HeadsetGraph graph_;

  SocketWatch socketWatch_;
  std::filesystem::path socketPath_;
  spa_source* socketSource_ = nullptr;
  spa_source* retryTimer_ = nullptr;
  int retriesLeft_ = 0;
  spa_source* serverGoneEvent_ = nullptr;
  spa_source* notifyEvent_ = nullptr;
  uint32_t notifiedFeatures_ = 0;
  std::string notifiedReasons_;

  std::optional<AudioDeviceId> headset_;
  std::optional<VoicePlugins> plugins_;
  bool eqEnabled_ = false;
  AudioEqCurve eqBands_{};
  bool voiceEnabled_ = false;
  int voiceType_ = 0;
  bool keep_ = false;
  std::string writtenDropIn_;
  std::string keptSink_;
  std::string keptSource_;
  FilterSlot eq_;
  FilterSlot voice_;
};

}  // namespace zodez::pipewire_effects
