// The PipeWire effects backend's graph half: the server connection and its
// return, the registry's nodes and devices, and the filter-chain modules
// placed in front of the headset's nodes.
#include <spa/param/props.h>
#include <spa/pod/builder.h>

#include "platform/pipewire_effects_backend.h"

namespace zodez::pipewire_effects {
namespace {

// A null dictionary gives empty properties, and null values become empty strings.
PipeWireProps ToProps(const spa_dict* dict) {
  PipeWireProps props;
  if (dict == nullptr) return props;
  const spa_dict_item* item;
  spa_dict_for_each(item, dict) props.emplace(item->key, item->value != nullptr ? item->value : "");
  return props;
}

// Each event table sets only the callbacks used and leaves the rest zero; the version field tells
// PipeWire which layout is given.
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

}  // namespace

// ---- server connection ----

void PipeWireAudioEffects::TryConnect() {
  // A second call while connected does nothing. On failure the features are re-announced, and the
  // caller decides whether to arm a retry.
  if (core_ != nullptr) return;
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) {
    ScheduleNotify();
    return;
  }
  // A live connection ends the retry count and resets the lost and synced state before the
  // registry starts announcing globals.
  retriesLeft_ = 0;
  connectionLost_ = false;
  synced_ = false;
  pw_core_add_listener(core_, &coreListener_, &kCoreEvents, this);
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  pw_registry_add_listener(registry_, &registryListener_, &kRegistryEvents, this);
  bindingSync_ = false;
  // The first of two syncs: its done means every existing global has been announced and bound by
  // Watch, and OnCoreDone then sends the second.
  initialSeq_ = pw_core_sync(core_, PW_ID_CORE, 0);
}

void PipeWireAudioEffects::Disconnect() {
  // Filter proxies and modules go first, then the watched proxies, then the registry and core they
  // were made through; the graph is emptied so a reconnect starts from nothing.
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

// Runs from the server-gone loop event rather than the core's own callback, and is ignored when
// already disconnected. Waiting calls are woken and see core_ null. One reconnect attempt is made
// before falling back on the retry timer.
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
  // Retries stop when retriesLeft_ reaches zero. Each arm is a one-shot timer with no interval,
  // and OnRetry arms it again after each failed attempt.
  if (retriesLeft_ <= 0) return;
  timespec value{0, static_cast<long>(kConnectRetryNs)};
  pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retryTimer_, &value, nullptr, false);
}

// Waits, loop locked, until done() holds, the connection is lost, Abort is
// called or the call's time is up; answers done().
bool PipeWireAudioEffects::WaitUntil(const std::function<bool()>& done) {
  // On the loop thread waiting would block the very events being waited for, so done() is answered
  // at once.
  if (pw_thread_loop_in_thread(loop_)) return done();
  const auto deadline = std::chrono::steady_clock::now() + kCallTimeout;
  // Clears any earlier Abort, so an Abort that comes before the wait begins has no effect on it.
  aborted_ = false;
  while (core_ != nullptr && !connectionLost_ && !done() && !aborted_) {
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Releases the loop lock for up to a second; the callbacks wake it with pw_thread_loop_signal,
    // and the deadline is checked after each wake.
    pw_thread_loop_timed_wait(loop_, 1);
  }
  return done();
}

bool PipeWireAudioEffects::RoundTrip() {
  if (core_ == nullptr) return false;
  const int seq = pw_core_sync(core_, PW_ID_CORE, 0);
  // The server answers syncs in order, so a done at or past this seq means every earlier request
  // has been handled.
  return WaitUntil([this, seq] { return core_ != nullptr && !connectionLost_ && doneSeq_ >= seq; });
}

void PipeWireAudioEffects::OnCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  // Only done events from the core count.
  if (id != PW_ID_CORE) return;
  self->doneSeq_ = seq;
  // Example: the initial sync, seq 5, completes; bindingSync_ becomes true and a sync with seq 6
  // is sent. Its done means the binds' info events have arrived, so synced_ is set and the filters
  // are placed for the first time.
  if (seq == self->initialSeq_ && !self->synced_) {
    if (!self->bindingSync_) {
      self->bindingSync_ = true;
      self->initialSeq_ = pw_core_sync(self->core_, PW_ID_CORE, 0);
    } else {
      self->synced_ = true;
      self->Reconcile();
    }
  }
  // Wakes WaitUntil after every done, not only the initial ones.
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
  // Reacts only to the socket appearing while disconnected; an appearance restores the full retry
  // budget.
  if (!self->socketWatch_.SocketAppeared() || self->core_ != nullptr) return;
  self->retriesLeft_ = kConnectRetries;
  self->TryConnect();
  if (self->core_ == nullptr) self->ArmRetry();
}

void PipeWireAudioEffects::OnRetry(void* data, uint64_t) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  // A connection made in the meantime by a socket event stops the retries.
  if (self->core_ != nullptr) return;
  --self->retriesLeft_;
  self->TryConnect();
  if (self->core_ == nullptr) self->ArmRetry();
}

void PipeWireAudioEffects::OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                                    const spa_dict*) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  // Only devices and nodes are bound; other globals are ignored.
  if (spa_streq(type, PW_TYPE_INTERFACE_Device)) self->Watch(id, true);
  if (spa_streq(type, PW_TYPE_INTERFACE_Node)) self->Watch(id, false);
}

void PipeWireAudioEffects::OnGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<PipeWireAudioEffects*>(data);
  self->Unwatch(id);
  // Only ids that were in the graph matter. A slot bound to the removed node drops its proxy
  // before Reconcile looks for a replacement.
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
  // If the bind fails the object is freed, so the global never enters the graph.
  if (object->proxy == nullptr) return;
  if (device)
    pw_device_add_listener(reinterpret_cast<pw_device*>(object->proxy), &object->listener, &kDeviceEvents, object.get());
  else
    pw_node_add_listener(reinterpret_cast<pw_node*>(object->proxy), &object->listener, &kNodeEvents, object.get());
  // Its entry in the graph waits for the full properties: the global ones
  // cannot tell our own filter's node from another client's.
  watched_[id] = std::move(object);
}

// The hook is removed before the proxy is destroyed, and the entry that holds the hook's storage
// is erased last.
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
  // Before the second sync completes, property changes only fill the graph.
  if (synced_) Reconcile();
}

void PipeWireAudioEffects::OnNodeInfo(void* data, const pw_node_info* info) {
  const auto* object = static_cast<WatchedObject*>(data);
  // Info events without a property change are ignored.
  if ((info->change_mask & PW_NODE_CHANGE_MASK_PROPS) != 0) object->owner->PropsChanged(*object, info->props);
}

void PipeWireAudioEffects::OnDeviceInfo(void* data, const pw_device_info* info) {
  const auto* object = static_cast<WatchedObject*>(data);
  if ((info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS) != 0) object->owner->PropsChanged(*object, info->props);
}

// ---- filters ----

std::string PipeWireAudioEffects::HeadsetNode(const FilterSlot& slot) const {
  // Empty when no headset is chosen or the graph has no node of the slot's media class for it;
  // ReconcileSlot unloads on an empty target.
  return headset_ ? graph_.HeadsetNodeName(*headset_, slot.mediaClass) : std::string();
}

// A node is ours only when its owner property equals this backend's pid/address tag; nodes from
// another instance or from the kept drop-in count as foreign.
bool PipeWireAudioEffects::OwnedByUs(uint32_t nodeId) const {
  const PipeWireProps* props = graph_.NodeProps(nodeId);
  if (props == nullptr) return false;
  const auto owner = props->find(kOwnerProp);
  return owner != props->end() && owner->second == owner_;
}

void PipeWireAudioEffects::Reconcile() {
  if (core_ == nullptr || !synced_) return;
  // The equalizer is always wanted, with a default curve when disabled; the voice filter only when
  // it is enabled and plugins were found.
  ReconcileSlot(eq_, true, HeadsetNode(eq_));
  ReconcileSlot(voice_, voiceEnabled_ && plugins_.has_value(), HeadsetNode(voice_));
  UpdateDropIn();
  ScheduleNotify();
}

void PipeWireAudioEffects::ReconcileSlot(FilterSlot& slot, bool wanted, const std::string& target) {
  const std::optional<uint32_t> node = graph_.NodeNamed(slot.paramNode);
  const bool foreign = node && !OwnedByUs(*node);
  // Unloads when another client holds the node name, when the filter is not wanted, when there is
  // no headset node, or when the headset node changed, so the module is rebuilt for the new
  // target.
  if (foreign || !wanted || target.empty() || (slot.module != nullptr && slot.target != target)) Unload(slot);
  // Loads only when no other client holds the node name, so two chains never make a node of the
  // same name.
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
  // Binding a new id pushes the current controls at once, because a fresh or adopted filter may
  // hold other values.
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
  // The module is already being destroyed, so only the hook and fields are cleared; Unload here
  // would destroy it a second time.
  spa_hook_remove(&slot->moduleListener);
  slot->module = nullptr;
  slot->target.clear();
}

void PipeWireAudioEffects::Unload(FilterSlot& slot) {
  if (slot.module == nullptr) return;
  pw_impl_module* module = slot.module;
  // The hook is removed and the fields cleared before destroying, so OnModuleDestroy does not fire
  // for this slot.
  spa_hook_remove(&slot.moduleListener);
  slot.module = nullptr;
  slot.target.clear();
  pw_impl_module_destroy(module);
}

void PipeWireAudioEffects::Unbind(FilterSlot& slot) {
  if (slot.node != nullptr) pw_proxy_destroy(slot.node);
  slot.node = nullptr;
  // Repeated calls do nothing more. The invalid id makes the next ReconcileSlot bind again.
  slot.nodeId = SPA_ID_INVALID;
}

FilterControls PipeWireAudioEffects::ControlsOf(const FilterSlot& slot) const {
  // Slots are told apart by address. A disabled equalizer gets a default curve instead of being
  // removed, so its chain stays in place.
  if (&slot == &voice_) return VoiceControls(voiceType_);
  return EqualizerControls(eqEnabled_ ? eqBands_ : AudioEqCurve{});
}

std::string PipeWireAudioEffects::ModuleArgs(const FilterSlot& slot, const std::string& target) const {
  // ReconcileSlot loads the voice slot only when plugins_ holds a value.
  if (&slot == &voice_) return VoiceModuleArgs(target, *plugins_, voiceType_, owner_);
  return EqualizerModuleArgs(target, eqEnabled_ ? eqBands_ : AudioEqCurve{}, owner_);
}

void PipeWireAudioEffects::PushControls(FilterSlot& slot) {
  if (slot.node == nullptr) return;
  uint8_t buffer[2048];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof buffer);
  spa_pod_frame object{};
  spa_pod_frame list{};
  spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
  // Props carries a params struct of alternating control names and float values. A null result
  // from the final pop leaves the node unchanged.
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

}  // namespace zodez::pipewire_effects
