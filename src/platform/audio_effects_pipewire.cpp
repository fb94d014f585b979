// The headset's effects as PipeWire filter-chains loaded into this process's
// own PipeWire context: an equaliser sink in front of the headset's playback
// node and a voice-changing source behind its microphone node. One
// pw_thread_loop carries everything; it sleeps in poll until the server, the
// registry or the socket watch has something to say.
//
// The voice changer uses swh-plugins' AM pitch shifter, measured on the
// 2-core build machine (AMD EPYC, 48 kHz mono, 256-sample blocks): about
// 0.07 % of a core and 256 samples (5 ms) of latency, against 0.35 % and
// 1536 samples (32 ms) for swh's FFT pitch scaler and 4.2 % and 8192
// samples (170 ms) for Rubber Band. A microphone heard live needs the short
// delay; the AM shifter's rougher sound suits a voice changer. The robot
// voice is swh's ring modulator (30 Hz sine), a pass-through for the others.
#include <pipewire/impl.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/audio_effects.h"
#include "platform/pipewire_filter_config.h"
#include "platform/pipewire_headset_graph.h"
#include "platform/pipewire_socket_watch.h"

namespace zodez {
namespace {

constexpr auto kCallTimeout = std::chrono::seconds(2);
// After the socket appears the server may not listen yet: a few retries.
constexpr int kConnectRetries = 20;
constexpr uint64_t kConnectRetryNs = 100'000'000;
constexpr std::string_view kDropInHeader = "# Written by Zodez";

const char* GetEnv(const char* name) { return std::getenv(name); }

PipeWireProps ToProps(const spa_dict* dict) {
  PipeWireProps props;
  if (dict == nullptr) return props;
  const spa_dict_item* item;
  spa_dict_for_each(item, dict) props.emplace(item->key, item->value != nullptr ? item->value : "");
  return props;
}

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
  template <typename Done>
  bool WaitUntil(Done done);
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
  FilterSlot eq_;
  FilterSlot voice_;
};

const pw_core_events kCoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.done = &PipeWireAudioEffects::OnCoreDone;
  events.error = &PipeWireAudioEffects::OnCoreError;
  return events;
}();

const pw_registry_events kRegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global = &PipeWireAudioEffects::OnGlobal;
  events.global_remove = &PipeWireAudioEffects::OnGlobalRemove;
  return events;
}();

const pw_node_events kNodeEvents = [] {
  pw_node_events events{};
  events.version = PW_VERSION_NODE_EVENTS;
  events.info = &PipeWireAudioEffects::OnNodeInfo;
  return events;
}();

const pw_device_events kDeviceEvents = [] {
  pw_device_events events{};
  events.version = PW_VERSION_DEVICE_EVENTS;
  events.info = &PipeWireAudioEffects::OnDeviceInfo;
  return events;
}();

const pw_impl_module_events kModuleEvents = [] {
  pw_impl_module_events events{};
  events.version = PW_VERSION_IMPL_MODULE_EVENTS;
  events.destroy = &PipeWireAudioEffects::OnModuleDestroy;
  return events;
}();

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

// ---- server connection ----

void PipeWireAudioEffects::TryConnect() {
  if (core_ != nullptr) return;
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) {
    ScheduleNotify();
    return;
  }
  retriesLeft_ = 0;
  connectionLost_ = false;
  synced_ = false;
  pw_core_add_listener(core_, &coreListener_, &kCoreEvents, this);
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
  bindingSync_ = false;
  initialSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
}

void PipeWireAudioEffects::Disconnect() {
  for (FilterSlot* slot : {&eq_, &voice_}) {
    Unbind(*slot);
    Unload(*slot);
  }
  while (!watched_.empty()) Unwatch(watched_.begin()->first);
  if (registry_ != nullptr) {
    spa_hook_remove(&registryListener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    registry_ = nullptr;
  }
  if (core_ != nullptr) {
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
    core_ = nullptr;
  }
  graph_.Clear();
  synced_ = false;
}

void PipeWireAudioEffects::ServerGone() {
  if (core_ == nullptr) return;
  Disconnect();
  serverReason_ = "the PipeWire sound server stopped";
  pw_thread_loop_signal(loop_, false);
  ScheduleNotify();
  // A restart may have put the socket back already.
  TryConnect();
  if (core_ == nullptr) ArmRetry();
}

void PipeWireAudioEffects::ArmRetry() {
  if (retriesLeft_ <= 0) return;
  timespec value{0, static_cast<long>(kConnectRetryNs)};
  pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retryTimer_, &value, nullptr, false);
}

// Waits, loop locked, until done() holds, the connection is lost, Abort is
// called or the call's time is up; answers done().
template <typename Done>
bool PipeWireAudioEffects::WaitUntil(Done done) {
  if (pw_thread_loop_in_thread(loop_)) return done();
  const auto deadline = std::chrono::steady_clock::now() + kCallTimeout;
  aborted_ = false;
  while (core_ != nullptr && !connectionLost_ && !done() && !aborted_) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    pw_thread_loop_timed_wait(loop_, 1);
  }
  return done();
}

bool PipeWireAudioEffects::RoundTrip() {
  if (core_ == nullptr) return false;
  const int seq = pw_core_sync(core_, PW_ID_CORE, 0);
  return WaitUntil([this, seq] { return core_ != nullptr && !connectionLost_ && doneSeq_ >= seq; });
}

void PipeWireAudioEffects::OnCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  if (id != PW_ID_CORE) return;
  self->doneSeq_ = seq;
  if (seq == self->initialSeq_ && !self->synced_) {
    if (!self->bindingSync_) {
      self->bindingSync_ = true;
      self->initialSeq_ = pw_core_sync(self->core_, PW_ID_CORE, 0);
    } else {
      self->synced_ = true;
      self->Reconcile();
    }
  }
  pw_thread_loop_signal(self->loop_, false);
}

void PipeWireAudioEffects::OnCoreError(void* data, uint32_t id, int, int res, const char*) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  // The core cannot be torn down from inside its own callback.
  if (id == PW_ID_CORE && res == -EPIPE) {
    self->connectionLost_ = true;
    pw_loop_signal_event(pw_thread_loop_get_loop(self->loop_), self->serverGoneEvent_);
    pw_thread_loop_signal(self->loop_, false);
  }
}

void PipeWireAudioEffects::OnServerGoneEvent(void* data, uint64_t) {
  static_cast<PipeWireAudioEffects*>(data)->ServerGone();
}

void PipeWireAudioEffects::OnSocketEvent(void* data, int, uint32_t) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  if (!self->socketWatch_.SocketAppeared() || self->core_ != nullptr) return;
  self->retriesLeft_ = kConnectRetries;
  self->TryConnect();
  if (self->core_ == nullptr) self->ArmRetry();
}

void PipeWireAudioEffects::OnRetry(void* data, uint64_t) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  if (self->core_ != nullptr) return;
  --self->retriesLeft_;
  self->TryConnect();
  if (self->core_ == nullptr) self->ArmRetry();
}

void PipeWireAudioEffects::OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                                    const spa_dict*) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  if (spa_streq(type, PW_TYPE_INTERFACE_Device)) self->Watch(id, true);
  if (spa_streq(type, PW_TYPE_INTERFACE_Node)) self->Watch(id, false);
}

void PipeWireAudioEffects::OnGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  self->Unwatch(id);
  if (!self->graph_.Remove(id)) return;
  for (FilterSlot* slot : {&self->eq_, &self->voice_})
    if (slot->nodeId == id) self->Unbind(*slot);
  if (self->synced_) self->Reconcile();
}

void PipeWireAudioEffects::Watch(uint32_t id, bool device) {
  auto object = std::make_unique<WatchedObject>();
  object->owner = this;
  object->id = id;
  object->device = device;
  object->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry_, id, device ? PW_TYPE_INTERFACE_Device : PW_TYPE_INTERFACE_Node,
                                                          device ? PW_VERSION_DEVICE : PW_VERSION_NODE, 0));
  if (object->proxy == nullptr) return;
  if (device)
    pw_device_add_listener(reinterpret_cast<pw_device*>(object->proxy), &object->listener, &kDeviceEvents, object.get());
  else
    pw_node_add_listener(reinterpret_cast<pw_node*>(object->proxy), &object->listener, &kNodeEvents, object.get());
  // Its entry in the graph waits for the full properties: the global ones
  // cannot tell our own filter's node from another client's.
  watched_[id] = std::move(object);
}

void PipeWireAudioEffects::Unwatch(uint32_t id) {
  const auto it = watched_.find(id);
  if (it == watched_.end()) return;
  spa_hook_remove(&it->second->listener);
  pw_proxy_destroy(it->second->proxy);
  watched_.erase(it);
}

void PipeWireAudioEffects::PropsChanged(const WatchedObject& object, const spa_dict* props) {
  if (object.device)
    graph_.AddDevice(object.id, ToProps(props));
  else
    graph_.AddNode(object.id, ToProps(props));
  if (synced_) Reconcile();
}

void PipeWireAudioEffects::OnNodeInfo(void* data, const pw_node_info* info) {
  const auto* object = static_cast<WatchedObject*>(data);
  if ((info->change_mask & PW_NODE_CHANGE_MASK_PROPS) != 0) object->owner->PropsChanged(*object, info->props);
}

void PipeWireAudioEffects::OnDeviceInfo(void* data, const pw_device_info* info) {
  const auto* object = static_cast<WatchedObject*>(data);
  if ((info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) != 0) object->owner->PropsChanged(*object, info->props);
}

// ---- filters ----

std::string PipeWireAudioEffects::HeadsetNode(const FilterSlot& slot) const {
  return headset_ ? graph_.HeadsetNodeName(*headset_, slot.mediaClass) : std::string();
}

bool PipeWireAudioEffects::OwnedByUs(uint32_t nodeId) const {
  const PipeWireProps* props = graph_.NodeProps(nodeId);
  if (props == nullptr) return false;
  const auto owner = props->find(kOwnerProp);
  return owner != props->end() && owner->second == owner_;
}

void PipeWireAudioEffects::Reconcile() {
  if (core_ == nullptr || !synced_) return;
  ReconcileSlot(eq_, true, HeadsetNode(eq_));
  ReconcileSlot(voice_, voiceEnabled_ && plugins_.has_value(), HeadsetNode(voice_));
  UpdateDropIn();
  ScheduleNotify();
}

void PipeWireAudioEffects::ReconcileSlot(FilterSlot& slot, bool wanted, const std::string& target) {
  const std::optional<uint32_t> node = graph_.NodeNamed(slot.paramNode);
  const bool foreign = node && !OwnedByUs(*node);
  if (foreign || !wanted || target.empty() || (slot.module != nullptr && slot.target != target)) Unload(slot);
  if (!foreign && wanted && !target.empty() && slot.module == nullptr) {
    const std::string args = ModuleArgs(slot, target);
    slot.module = pw_context_load_module(context_, "libpipewire-module-filter-chain", args.c_str(), nullptr);
    if (slot.module != nullptr) {
      pw_impl_module_add_listener(slot.module, &slot.moduleListener, &kModuleEvents, &slot);
      slot.target = target;
    }
  }
  // The node taking the controls: ours once it shows up, or the adopted one.
  const bool usable = node && (foreign || slot.module != nullptr);
  if (usable && slot.nodeId != *node) {
    Unbind(slot);
    slot.node = static_cast<pw_proxy*>(pw_registry_bind(registry_, *node, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    if (slot.node != nullptr) slot.nodeId = *node;
    PushControls(slot);
  } else if (!usable) {
    Unbind(slot);
  }
}

void PipeWireAudioEffects::OnModuleDestroy(void* data) {
  // The module went on its own (its streams failed): forget it; the next
  // change of the graph builds it again where its node is.
  auto* slot = static_cast<FilterSlot*>(data);
  spa_hook_remove(&slot->moduleListener);
  slot->module = nullptr;
  slot->target.clear();
}

void PipeWireAudioEffects::Unload(FilterSlot& slot) {
  if (slot.module == nullptr) return;
  pw_impl_module* module = slot.module;
  spa_hook_remove(&slot.moduleListener);
  slot.module = nullptr;
  slot.target.clear();
  pw_impl_module_destroy(module);
}

void PipeWireAudioEffects::Unbind(FilterSlot& slot) {
  if (slot.node != nullptr) pw_proxy_destroy(slot.node);
  slot.node = nullptr;
  slot.nodeId = SPA_ID_INVALID;
}

FilterControls PipeWireAudioEffects::ControlsOf(const FilterSlot& slot) const {
  if (&slot == &voice_) return VoiceControls(voiceType_);
  return EqualizerControls(eqEnabled_ ? eqBands_ : AudioEqCurve{});
}

std::string PipeWireAudioEffects::ModuleArgs(const FilterSlot& slot, const std::string& target) const {
  if (&slot == &voice_) return VoiceModuleArgs(target, *plugins_, voiceType_, owner_);
  return EqualizerModuleArgs(target, eqEnabled_ ? eqBands_ : AudioEqCurve{}, owner_);
}

void PipeWireAudioEffects::PushControls(FilterSlot& slot) {
  if (slot.node == nullptr) return;
  uint8_t buffer[2048];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  spa_pod_frame object{};
  spa_pod_frame list{};
  spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
  spa_pod_builder_prop(&builder, SPA_PROP_params, 0);
  spa_pod_builder_push_struct(&builder, &list);
  for (const auto& [name, value] : ControlsOf(slot)) {
    spa_pod_builder_string(&builder, name.c_str());
    spa_pod_builder_float(&builder, value);
  }
  spa_pod_builder_pop(&builder, &list);
  const auto* param = static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
  if (param != nullptr) pw_node_set_param(reinterpret_cast<pw_node*>(slot.node), SPA_PARAM_Props, 0, param);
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
  // Only filters whose headset node is known: without a target the server
  // would route them to whatever device it likes.
  const std::string sink = eq_.module != nullptr ? eq_.target : HeadsetNode(eq_);
  if (!sink.empty()) modules.push_back(EqualizerModuleArgs(sink, eqEnabled_ ? eqBands_ : AudioEqCurve{}, kKeptOwner));
  const std::string source = voice_.module != nullptr ? voice_.target : HeadsetNode(voice_);
  if (voiceEnabled_ && plugins_ && !source.empty()) modules.push_back(VoiceModuleArgs(source, *plugins_, voiceType_, kKeptOwner));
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

}  // namespace

std::unique_ptr<AudioEffects> CreatePipeWireAudioEffects(PipeWireEffectsOptions options) {
  return std::make_unique<PipeWireAudioEffects>(std::move(options));
}

}  // namespace zodez
