#pragma once
// The mouse ("HalvorenZodezDevice"). The page is spread over a few files,
// one per feature, so each stays small:
//   zodez_device.cpp           connection, device writes, profile and
//                              recoil panels
//   zodez_device_controls.cpp  DPI stages, polling, lift-off, pointer,
//                              re-apply and defaults, key info list
//   zodez_device_keys.cpp      the key assignment panel and staged key edits
//   zodez_device_lighting.cpp  the lighting panel and the preview
//   zodez_device_macros.cpp    the macro panel
// Every change goes through the page's mouse editor, the one zodezctl uses.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "editors/mouse_editor.h"
#include "editors/pointer_apply_worker.h"
#include "editors/queued_mouse_writer.h"
#include "pages/device_page.h"
#include "pages/key_panel_view.h"
#include "panels/panel_owner.h"
#include "platform/system_pointer_settings.h"

namespace zodez {

class CDeviceProfileUI;
class CShootControlUI;

class CHalvorenZodezDevice : public CHalvorenUSBDevice, public IProfilePanelOwner {
 public:
  // ------------------------------------------------------ zodez_device.cpp
  CHalvorenZodezDevice();
  // Stops the write and pointer workers before anything they use goes.
  ~CHalvorenZodezDevice() override;

  void InitPage() override;
  // Configuration read, button slots settled, the profile loaded with the
  // desktop's pointer values, controls refreshed, settings written. Waits
  // for a write still under way (the worker owns the protocol meanwhile).
  void OnDeviceConnected() override;
  // The mouse changed something itself (its DPI button): read its state.
  void OnDeviceSyncRequest() override;
  // Reads the status block only while the page is seen and no write runs.
  void OnPowerPoll() override;
  // Offers each notification to the feature files in turn, then handles
  // the page's own controls.
  void OnPageNotify(TNotifyUI& msg) override;

  int ReloadProfile() override;
  void RefreshControls() override;
  void RestoreDefaults() override;
  int WriteKeys(int bank) override;
  int WriteSettings(int slot, int byte0, int flag, int width, int height) override;
  void SetFunctionState(int state) override;
  void BuildProfilePaths() override;
  CDuiString GetProfilePath() const override;
  void SaveProfile() override;
  // ReloadProfile with the desktop's running pointer values taken into the
  // profile (on connection).
  void InitProfileFromWindows();
  // One row per button of "device_setkeyinfo_list": its name and function.
  void RebuildKeyInfoList();

  // IProfilePanelOwner
  void ActivateProfile(const std::string& id) override;
  bool IsMacroRecording() const override;
  void ShowMessage(const CDuiString& text, bool textIsKey) override;

  // The desktop pointer service each mouse page makes at creation; tests
  // give a fake before the pages are built. Null restores the real one.
  using PointerServiceFactory = std::function<std::unique_ptr<ISystemPointerSettings>()>;
  static void SetPointerServiceFactory(PointerServiceFactory make);

  // Device writes: true while a submitted write has not reported back;
  // the device result of the last write that did (1 written).
  bool WritePending() const;
  int LastWriteResult() const { return m_lastWriteResult; }

  // ------------------------------------------------- zodez_device_keys.cpp
  // Sets up "KeySetControlItem" (from InitPage).
  void InitKeyPanel();
  // True when MSG was the key panel's, a key hot-spot's, or a function tab
  // switch the user called off to keep staged key edits.
  bool OnKeyNotify(TNotifyUI& msg);
  // Where the key glue tells "message_text_6" and asks before dropping
  // staged key edits (the window's message boxes); not owned. Without it
  // the only left click is still refused, silently, and a tab switch keeps
  // the staged edits.
  void SetKeyDialogs(IKeyDialogs* dialogs) { m_keyDialogs = dialogs; }
  // Before anything that reloads the profile (profile switch, re-apply,
  // defaults): true when nothing is staged or the user agreed to drop the
  // staged key edits, or could not be asked (they are dropped then).
  bool ConfirmDropStagedKeys();
  // After the editor reloaded the profile: the panel shows the selected
  // key's code as the profile holds it, marked saved.
  void RefreshKeyPanel();
  // Selects key INDEX for editing; the panel shows its function.
  void SelectKey(int index) override;

  // --------------------------------------------- zodez_device_lighting.cpp
  // Sets up "LightControlItem" (from InitPage).
  void InitLightPanel();
  // True when MSG was the lighting panel's.
  bool OnLightNotify(TNotifyUI& msg);
  // The profile's light settings become the page's and the preview's
  // (call after the editor opened or reloaded the profile).
  void ApplyLightSettings() override;
  // Shows the page's light settings on the lighting panel.
  void RefreshLightPanel();
  // Through the editor: checked, saved, written; only what changed.
  bool CommitLightSettings(const LightSettings& settings) override;

  // ----------------------------------------------- zodez_device_macros.cpp
  // Sets up "MacroControlItem" (from InitPage).
  void InitMacroPanel();
  // True when MSG was the macro panel's.
  bool OnMacroNotify(TNotifyUI& msg);
  void SetInputHook(IInputHook* hook) override;
  void OnHookEvent(const HookEvent& event) override;
  void EndInputCapture() override;
  void OnMenuCommand(const CDuiString& name) override;
  // The macro library to the mouse; warns when it does not fit.
  int WriteMacros() override;
  // True while the macro editor records (the profile panel waits).
  bool MacroRecording() const;

 protected:
  ZodezMouseEditor& Editor() { return m_editor; }
  const ZodezMouseEditor& Editor() const { return m_editor; }

 private:
  // ------------------------------------------------------ zodez_device.cpp
  // The page's control NAME, looked up once.
  CControlUI* Cached(const QString& name);
  template <class T>
  T* Ctl(const QString& name) {
    return dynamic_cast<T*>(Cached(name));
  }
  // The editor writes to the mouse while its command channel is open, with
  // the primary screen's size as it is now.
  void PrepareEditor();
  // Shows what an editor change ended in (a refusal, a failed save).
  void Report(const MouseEditResult& result);
  void EnsureProfile();
  void OnWriteOutcome(const WriteOutcome& outcome);
  void ShowWriteState();
  void ConnectNow();
  void SyncNow();
  MouseProfileFiles Files() const;

  bool OnStageNotify(TNotifyUI& msg);
  bool OnSystemNotify(TNotifyUI& msg);
  bool OnPointerNotify(TNotifyUI& msg);
  bool OnProfileButtons(TNotifyUI& msg);
  void ShowStages();
  void ShowStageLocks();
  void ShowOptions(const char* prefix, int count, int selected);
  void ShowPointer();
  void ShowDpi(int stage, int index, bool sliderToo);

  ZodezMouseEditor m_editor;

  // ------------------------------------------------- zodez_device_keys.cpp
  void OnKeyHotSpot(int index);
  void StageSelectedKey();
  void CommitStagedKeys();
  void CancelStagedKeys();
  // A function tab other than the keys' was picked while key edits are
  // staged: true when the user keeps them (the keys tab stays).
  bool KeepKeysTab();
  IKeyPanelView* m_keyView = nullptr;
  IKeyDialogs* m_keyDialogs = nullptr;
  // Posts the workers' reports to the UI thread; gone after them.
  std::unique_ptr<QObject> m_uiContext;
  FixedScreenInfo m_screen;
  // Used by the write worker; by the UI thread only while no write is
  // pending (connection and state reads).
  std::unique_ptr<ZodezDeviceProtocol> m_protocol;
  std::unique_ptr<QueuedMouseWriter> m_writer;
  std::unique_ptr<ISystemPointerSettings> m_pointerService;
  std::unique_ptr<PointerApplyWorker> m_pointerWorker;
  uint64_t m_outcomeSeen = 0;
  std::atomic<uint64_t> m_lastWritten{0};  // set by the write worker
  int m_lastWriteResult = 1;
  bool m_connectWaiting = false;
  bool m_syncWaiting = false;
  bool m_profileReady = false;
  std::string m_profileId;
  CDeviceProfileUI* m_profilePanel = nullptr;
  CShootControlUI* m_shootPanel = nullptr;
  std::unordered_map<std::string, CControlUI*> m_controls;
  // zodez_device_macros.cpp: the macro editor and what it asks of the page.
  std::shared_ptr<class PageMacroGlue> m_macroGlue;
};

}  // namespace zodez
