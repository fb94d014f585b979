#pragma once
// CHalvorenUSBDevice: the common base of the four device pages. A page is a
// horizontal layout built from its kind's layout file; the main window
// configures it once (the setters below, in their order, then InitPage) and
// drives it through its selector entry. The page owns its two channels to
// the device and the notification listener; the main window opens and
// closes the command channel, the page its notification channel.
//
// The page interface is the set of virtual operations below: the main
// window, the entry's timers and the control handlers call pages only
// through it. The base does nothing (or returns 0) wherever a device kind
// has to supply its own behaviour.

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/command_channel.h"
#include "device/device_tables.h"
#include "dui/container.h"
#include "lighting/key_light_preview.h"
#include "lighting/page_preview.h"
#include "pages/light_panel_view.h"
#include "pages/page_notifications.h"
#include "protocol/device_records.h"
#include "protocol/page_rules.h"

namespace zodez {

class CDeviceKeyButtonUI;
class PreviewWindowWatch;
class CDeviceOptionUI;
class CTabLayoutUI;
class CWindowWnd;
class IPowerView;
class NotificationListener;

class CHalvorenUSBDevice : public CHorizontalLayoutUI, public IPageNotifications {
 public:
  CHalvorenUSBDevice();
  // Stops the listener and closes both channels before any field goes.
  ~CHalvorenUSBDevice() override;
  // Every device kind keeps the base's class name.
  CDuiString GetClass() const override { return "HalvorenUSBDevice"; }

  // ------------------------------------------------ configuration, in order
  void SetLayoutPath(const CDuiString& path) { m_layoutPath = path; }
  // The window the page's threads post to, and the page's id in its posts.
  void SetMainWindow(CWindowWnd* window, int pageId);
  CWindowWnd* GetMainWindow() const { return m_mainWindow; }
  void SetKeyCount(int count);
  // Sizes the light list and clears every light entry.
  void SetLightCount(int count);
  void SetPowerPolling(bool on);
  void SetIndicatorLight(int light) { m_indicatorLight = light; }
  void SetProfileBaseName(const CDuiString& name) { m_profileBaseName = name; }
  void SetKindName(const CDuiString& name) { m_kindName = name; }
  void SetPowerPanel(IPowerView* panel);
  // The page's copy of its slot; device kind and role come from it.
  void AttachSlot(const DeviceSlot& slot);
  virtual void SetPageKindCode(int code) { m_pageKindCode = code; }
  void SetLightLibraryName(const CDuiString& name) { m_lightLibrary = name; }
  // Finds the hot-spots of the first "SelectPanel" of the page.
  virtual void InitPage();

  // ------------------------------------------------------------- channels
  // Opens the command channel on SLOT's path (under the channel's I/O
  // lock) and takes the slot; false when the open failed, with the reason
  // in LastOpenError().
  bool OpenCommandChannel(const DeviceSlot& slot);
  void CloseCommandChannel();
  bool CommandChannelOpen() const { return m_command.IsOpen(); }
  HidOpenError LastOpenError() const { return m_lastOpenError; }
  DeviceCommandChannel& CommandChannel() { return m_command; }
  // Opens the notification channel and starts the listener on it.
  bool OpenNotificationChannel(const std::wstring& path);
  // Stops the listener, then closes the channel.
  void CloseNotificationChannel();
  bool NotificationChannelOpen() const { return m_notification.IsOpen(); }
  bool Listening() const;

  // ------------------------------------------------------- page interface
  virtual void ApplyLightSettings() {}
  virtual void OnLightingTick() {}
  void SetHotSpotButton(int index, CDeviceKeyButtonUI* button);
  CDeviceKeyButtonUI* GetHotSpotButton(int index) const;
  CDeviceKeyButtonUI* GetLightButton(int index) const;
  // 500 ms after the command interface arrived.
  virtual void OnDeviceConnected() {}
  // The device reported a change.
  virtual void OnDeviceSyncRequest() {}
  // Every 5 s while the page polls the power status.
  virtual void OnPowerPoll() {}
  virtual int ReloadProfile() { return 0; }
  virtual void RefreshControls() {}
  virtual void RestoreDefaults() {}
  virtual int WriteKeys(int /*bank*/) { return 0; }
  virtual int WriteMacros() { return 0; }
  virtual int WriteSettings(int /*slot*/, int /*byte0*/, int /*flag*/, int /*width*/, int /*height*/) { return 0; }
  virtual void RefreshLightLibrary() {}
  // Stores the state and switches the two function tab layouts.
  virtual void SetFunctionState(int state);
  int GetFunctionState() const { return m_functionState; }
  virtual void BuildProfilePaths() {}
  virtual CDuiString GetProfilePath() const { return {}; }
  virtual void SaveProfile() {}
  int GetPageKindCode() const { return m_pageKindCode; }
  virtual void SetLightSettings(const LightSettings& settings) { m_light = settings; }
  const LightSettings& GetLightSettings() const { return m_light; }
  virtual void SelectKey(int index) { m_selectedKey = index; }
  int GetSelectedKey() const { return m_selectedKey; }
  // A key report of a keyboard's notification interface.
  virtual void OnDeviceKeyEvent(int /*key*/, int /*action*/) {}
  // The preview's key lights, for reactive lighting and key reports.
  lighting::KeyLightPreview KeyPreview() { return lighting::KeyLightPreview(m_preview); }

  // Whether more than one device is shown, so lighting can run in step.
  // When it cannot, the page leaves synchronised lighting.
  virtual void SetSynchronisedLightingPossible(bool possible);
  bool SynchronisedLightingPossible() const { return m_syncPossible; }
  // Whether the page is the one the user sees. The lighting preview runs
  // only while it is; kinds that animate override this and call the base.
  virtual void SetPageShown(bool shown) {
    m_shown = shown;
    UpdatePreview();
  }
  bool PageShown() const { return m_shown; }

  // IPageNotifications: the base switches the function tabs when one of
  // their options is picked.
  void OnPageNotify(TNotifyUI& msg) override;

  // ------------------------------------------------------ lighting preview
  // The preview animates the light hot-spots on the page's own timer, only
  // while the window is shown, the page selected, its device connected,
  // the program controls the lighting and the page is not synchronised;
  // otherwise no timer exists. Each step repaints only the hot-spots whose
  // colour changed.
  //
  // New settings (and the library effect their mode plays) for the preview.
  void PreviewLightSettings(const LightSettings& settings, std::vector<LightEffect> library = {});
  // The mode and speed that pace the preview when the device says otherwise.
  void SetPreviewPace(uint8_t mode, uint8_t speed);
  // The profile's per-light list drawn over the preview (pad, headset).
  void SetPreviewLightList(std::vector<LightListEntry> list);
  // The page takes part in synchronised lighting (the command channel's
  // flag); its own preview rests meanwhile.
  void SetLightingSynchronised(bool on);
  bool LightingSynchronised() const { return m_command.IsLightingSynchronised(); }
  // Synchronised lighting: every light shows ENTRY.
  void ShowSynchronisedEntry(const lighting::LightEntry& entry);
  void SetLightingControl(bool controlling) override;
  bool PreviewRunning() const { return m_previewTimer; }
  // Preview steps and hot-spot repaints so far, for tests and benchmarks.
  int PreviewSteps() const { return m_previewSteps; }
  int LightRepaints() const { return m_lightRepaints; }
  // Starts or stops the preview's timer as the conditions above say.
  void UpdatePreview();

  // ---------------------------------------- lighting panel (page_lighting.cpp)
  // The page's "LightControlItem", or null.
  ILightPanelView* LightPanel();
  // Tells the panel its kind and fills its mode list from the kind's entry
  // (NAMES_KIND) of the default light names. False without a panel.
  bool SetUpLightPanel(int panelKind, std::size_t namesKind);
  // Stores SETTINGS as the page's lighting the kind's way (profile saved,
  // device written) and shows them in the preview and the panel. False when
  // the device did not take them (the profile may still have).
  virtual bool CommitLightSettings(const LightSettings& settings);
  // A notification of the lighting panel: the edit is committed (a palette
  // drag at most every 100 ms and at its end; nothing when nothing changed).
  // False when MSG was not the panel's.
  bool HandleLightNotify(TNotifyUI& msg);
  void DoInit() override;
  void DoEvent(TEventUI& event) override;

  // ---------------------------------------------------------------- getters
  const CDuiString& GetLayoutPath() const { return m_layoutPath; }
  const CDuiString& GetKindName() const { return m_kindName; }
  const CDuiString& GetLightLibraryName() const { return m_lightLibrary; }
  int GetPageId() const { return m_pageId; }
  int GetDeviceKind() const { return m_deviceKind; }
  int GetDeviceRole() const { return m_deviceRole; }
  const DeviceSlot& GetSlot() const { return m_slot; }
  int GetKeyCount() const { return static_cast<int>(m_keyButtons.size()); }
  int GetLightCount() const { return static_cast<int>(m_lightButtons.size()); }
  bool GetPowerPolling() const { return m_powerPolling; }
  IPowerView* GetPowerPanel() const { return m_powerPanel; }
  CControlUI* GetKeyPanel() const { return m_keyPanel; }
  CDeviceOptionUI* GetSelectorEntry() const { return m_entry; }
  void SetSelectorEntry(CDeviceOptionUI* entry) { m_entry = entry; }
  // The device information record read at the last connection.
  const DeviceInfoRecord& GetDeviceInfo() const { return m_info; }
  bool DeviceInfoRead() const { return m_infoRead; }
  // The light entries (red, green, blue, strength per light).
  const std::vector<std::array<uint8_t, 4>>& LightEntries() const { return m_lightEntries; }

 protected:
  // Reads the device information record; what every kind does first when
  // its device connects. False on a closed channel or no answer.
  bool ReadDeviceInformation();
  // The first descendant named NAME, found without a paint manager (the
  // page is configured before it is added to the window).
  CControlUI* FindInPage(const CDuiString& name);

 private:
  void OnListenerNotification(bool keyEvent, int key, int action);

  DeviceCommandChannel m_command;
  DeviceCommandChannel m_notification;
  std::unique_ptr<NotificationListener> m_listener;
  HidOpenError m_lastOpenError = HidOpenError::None;
  DeviceInfoRecord m_info;
  bool m_infoRead = false;
  DeviceSlot m_slot;

  CDuiString m_layoutPath, m_kindName, m_lightLibrary, m_profileBaseName;
  // Set before the listener starts and never changed while it runs.
  CWindowWnd* m_mainWindow = nullptr;
  int m_pageId = -1;
  int m_deviceKind = 0;
  int m_deviceRole = 0;
  int m_pageKindCode = 0;
  int m_indicatorLight = -1;

  CControlUI* m_keyPanel = nullptr;
  std::vector<CDeviceKeyButtonUI*> m_keyButtons;
  std::vector<CDeviceKeyButtonUI*> m_lightButtons;
  std::vector<std::array<uint8_t, 4>> m_lightEntries;
  int m_selectedKey = -1;

  int m_functionState = 0;
  CTabLayoutUI* m_functionTabs = nullptr;
  CTabLayoutUI* m_keyFunctionTabs = nullptr;
  bool m_tabsLookedUp = false;

  LightSettings m_light;
  lighting::PreviewState m_preview;
  // The hot-spots' lighting preview, made when the light count is set.
  std::unique_ptr<lighting::PagePreview> m_lightPreview;
  std::unique_ptr<PreviewWindowWatch> m_windowWatch;
  std::vector<std::optional<lighting::LightEntry>> m_painted;  // what each hot-spot shows
  bool m_previewTimer = false;
  bool m_previewApplied = false;
  bool m_lightingControl = true;
  int m_previewSteps = 0;
  int m_lightRepaints = 0;
  ILightPanelView* m_lightPanel = nullptr;
  bool m_lightPanelLookedUp = false;
  std::chrono::steady_clock::time_point m_lastDragCommit{};
  bool PreviewWanted() const;
  bool WindowShown() const;
  void WatchWindow();
  void PreviewStep();
  void PaintLight(size_t index, const lighting::LightEntry& entry);
  bool m_syncPossible = false;
  bool m_shown = false;

  IPowerView* m_powerPanel = nullptr;
  bool m_powerPolling = false;
  CDeviceOptionUI* m_entry = nullptr;
};

}  // namespace zodez
