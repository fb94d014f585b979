#pragma once
// The keyboards ("HalvorenKeyboardDevice"). The page is spread over a few
// files, one per feature:
//   keyboard_device.cpp           connection, state reads, device writes,
//                                 the profile panel
//   keyboard_device_keys.cpp      the key picture's labels and the key
//                                 assignment panel
//   keyboard_device_lighting.cpp  the lighting panel, per-key colours, the
//                                 key lights on the picture and the light
//                                 stream to the keyboard
//   keyboard_device_system.cpp    polling rate, the keyboard's flags, the
//                                 desktop's key repeat, re-apply, defaults
//   keyboard_device_macros.cpp    the macro editor
// Every change goes through the page's keyboard editor, the one zodezctl
// uses, which saves the profile; the device writes then go to the page's
// write worker, the light frames to its light stream, the key repeat to its
// repeat worker: the UI thread never waits on the keyboard. All state
// (slot map, LED bitmap, light entries) belongs to the page.

#include <QObject>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "editors/keyboard_editor.h"
#include "lighting/key_light_effects.h"
#include "lighting/keyboard_light_sink.h"
#include "pages/device_page.h"
#include "pages/key_panel_view.h"
#include "pages/keyboard_device_writes.h"
#include "panels/panel_owner.h"

namespace zodez {

class CDeviceProfileUI;

class CHalvorenKeyboardDevice : public CHalvorenUSBDevice, public IProfilePanelOwner {
 public:
  // --------------------------------------------------- keyboard_device.cpp
  CHalvorenKeyboardDevice();
  // Ends the light stream and the workers before anything they use goes.
  ~CHalvorenKeyboardDevice() override;

  void InitPage() override;
  // Configuration read, key slots settled, the profile loaded with the
  // desktop's key repeat, controls refreshed, everything written. Waits
  // for a write still under way (the worker owns the protocol meanwhile).
  void OnDeviceConnected() override;
  // The keyboard changed something itself: its record is read and adopted.
  void OnDeviceSyncRequest() override;
  void OnPageNotify(TNotifyUI& msg) override;

  int ReloadProfile() override;
  void RefreshControls() override;
  void RestoreDefaults() override;
  int WriteKeys(int bank) override;
  int WriteSettings(int slot, int byte0, int flag, int width, int height) override;
  void SetFunctionState(int state) override;
  // The texts the page composes (key names, repeat delay, group names) in
  // the new language.
  void RefreshTexts() override;
  void BuildProfilePaths() override;
  CDuiString GetProfilePath() const override;
  void SaveProfile() override;

  // IProfilePanelOwner
  void ActivateProfile(const std::string& id) override;
  bool IsMacroRecording() const override;
  void ShowMessage(const CDuiString& text, bool textIsKey) override;

  // The desktop key repeat service each keyboard page makes at creation;
  // tests give a fake before the pages are built. Null restores the real one.
  using RepeatServiceFactory = std::function<std::unique_ptr<IKeyRepeatService>()>;
  static void SetRepeatServiceFactory(RepeatServiceFactory make);

  // True while a submitted write has not reported back.
  bool WritePending() const;

  // -------------------------------------------- keyboard_device_keys.cpp
  void SelectKey(int index) override;

  // ---------------------------------------- keyboard_device_lighting.cpp
  void ApplyLightSettings() override;
  bool CommitLightSettings(const LightSettings& settings) override;
  void SetPageShown(bool shown) override;
  void SetLightingControl(bool controlling) override;
  // A key report: lights the key in the reactive modes.
  void OnDeviceKeyEvent(int key, int action) override;

  // ------------------------------------------ keyboard_device_macros.cpp
  void SetInputHook(IInputHook* hook) override;
  void OnHookEvent(const HookEvent& event) override;
  void EndInputCapture() override;
  void OnMenuCommand(const CDuiString& name) override;
  int WriteMacros() override;

  void DoEvent(TEventUI& event) override;

 private:
  // --------------------------------------------------- keyboard_device.cpp
  CControlUI* Cached(const QString& name);
  template <class T>
  T* Ctl(const QString& name) {
    return dynamic_cast<T*>(Cached(name));
  }
  KeyboardProfileFiles Files() const;
  void EnsureProfile();
  void ConnectNow();
  void SyncNow();
  // Hands the areas STEPS to the write worker with what the editor holds
  // now; 0 without an open channel.
  int SubmitWrite(unsigned steps, std::vector<std::size_t> bitmapPositions = {});
  void OnWriteOutcome(const WriteOutcome& outcome);
  void ShowWriteState();
  // Shows what an editor change ended in; on a kept change with a keyboard
  // attached, the areas STEPS are written. True when the change was kept.
  bool Commit(const KeyboardEditResult& result, unsigned steps, std::vector<std::size_t> bitmapPositions = {});
  bool OnProfileButtons(TNotifyUI& msg);

  // -------------------------------------------- keyboard_device_keys.cpp
  void InitKeyPanel();
  bool OnKeyNotify(TNotifyUI& msg);
  void OnKeyHotSpot(int index);
  void StageSelectedKey();
  void CommitStagedKeys();
  void CancelStagedKeys();
  void RefreshKeyPanel();
  // Every key button's text: the name of its current (or staged) function.
  void ShowKeyLabels();
  void ShowSelectedKey();
  void ShowKeySelection();
  KeyAssignment ShownCode(std::size_t position) const;

  // ---------------------------------------- keyboard_device_lighting.cpp
  void InitLightPanel();
  void FillKeyLightGroups();
  bool OnLightNotify(TNotifyUI& msg);
  void RefreshLightPanel();
  void ShowKeyLightGroups();
  // Mode 20: a click on a key lights it in the panel's colour or turns it off.
  void ToggleKeyLight(int position);
  // Restarts the effect from the editor's settings and per-key group.
  void RestartLights();
  void LightStep();
  void PaintKeyLights();
  // Starts or stops the effect timer and the stream as the page's state asks.
  void UpdateLights();
  bool StreamWanted();
  bool PaintWanted();
  void StartStream();
  void StopStream();
  // The effect's timer and the stream end (the page goes).
  void StopLights();
  void ShowStreamState();

  // ------------------------------------------ keyboard_device_system.cpp
  bool OnSystemNotify(TNotifyUI& msg);
  void ShowSystem();
  void ShowOptions(const char* prefix, int count, int selected);
  void ShowRepeatState(bool applied);
  void OnRepeatApplied(bool applied);

  // ------------------------------------------ keyboard_device_macros.cpp
  void InitMacroPanel();

  KeyboardEditor m_editor;
  std::unordered_map<std::string, CControlUI*> m_controls;
  CDeviceProfileUI* m_profilePanel = nullptr;
  std::string m_profileId;
  bool m_profileReady = false;

  // Posts the workers' reports to the UI thread; gone after them.
  std::unique_ptr<QObject> m_uiContext;
  // Used by the write worker and the light stream; by the UI thread only
  // while no write is pending (connection and state reads).
  std::unique_ptr<KeyboardDeviceProtocol> m_protocol;
  std::unique_ptr<WriteWorker<KeyboardDeviceWrite>> m_writer;
  std::atomic<uint64_t> m_lastWritten{0};
  uint64_t m_lastSubmitted = 0;
  uint64_t m_outcomeSeen = 0;
  int m_lastWriteResult = 1;
  bool m_connectWaiting = false;
  bool m_syncWaiting = false;
  std::size_t m_macroCapacity = 0;

  std::unique_ptr<QueuedKeyRepeat> m_repeat;

  // Keys: edits staged in the panel until "save", by position.
  IKeyPanelView* m_keyView = nullptr;
  IKeyDialogs* m_keyDialogs = nullptr;
  std::map<int, KeyAssignment> m_stagedKeys;

  // Lighting: the effect, what each light button shows, and the stream.
  lighting::KeyLightAnimator m_lights;
  std::array<std::optional<KeyLight>, keyboard_layout::kKeyPositions> m_painted{};
  bool m_lightTimer = false;
  bool m_lightingOn = true;
  std::unique_ptr<lighting::KeyboardLightSink> m_sink;
  std::unique_ptr<lighting::LightStreamWorker> m_stream;
  bool m_streamLost = false;

  std::shared_ptr<class PageMacroGlue> m_macroGlue;
};

}  // namespace zodez
