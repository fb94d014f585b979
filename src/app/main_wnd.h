#pragma once
// CMainWnd: the application's main window. It shows the main layout, lives
// in the tray, keeps the slot list the discovery thread fills, tells the
// device page shown what its controls report, and answers the messages of
// its threads, the tray, other instances and the system (activation, hover,
// display and sleep changes).
//
// The window is built in three files: this one's .cpp (creation, layout,
// caption buttons, shutdown), main_wnd_tray.cpp (tray icon and menu, hiding
// and showing) and main_wnd_messages.cpp (window messages, the system's
// events mapped to them, the discovery thread's messages).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_tray.h"
#include "app/language.h"
#include "app/page_notifications.h"
#include "app/skin_broadcast.h"
#include "device/device_tables.h"
#include "dui/window.h"
#include "platform/autostart.h"
#include "platform/input_capture.h"


namespace zodez {

class DeviceSelector;
class Discovery;
class EmulatedBus;
class SleepWatch;
class SystemEventMapper;
class DiscoveryBridge;
class SyncLightingRunner;
class CDeviceHook;

// The window's layout size; smaller screens get their available area.
inline constexpr int kMainWindowWidth = 1350;
inline constexpr int kMainWindowHeight = 810;

struct MainWindowOptions {
  std::unique_ptr<IAppTray> tray;  // null: the desktop's tray
  bool discovery = true;           // run the discovery thread
  bool systemEvents = true;        // watch logind and the tray host on D-Bus
  // Ends the program's loop with a code; default: the application's exit.
  std::function<void(int)> quit;
  std::filesystem::path languageConfig;  // empty: DefaultData's Language.config
  std::filesystem::path settingsFolder;  // empty: the default config folder
  // The emulated devices of this run (null on real devices): an emulated
  // keyboard's IDs take the keyboard rows of the device tables.
  std::shared_ptr<EmulatedBus> bus;
  std::unique_ptr<IAutostart> autostart; // null: the user's XDG autostart folder
  std::unique_ptr<IInputCapture> inputCapture;  // null: the X11 input capture
};

class CMainWnd : public WindowImplBase, public ReceiverImpl<SkinChangedParam> {
 public:
  explicit CMainWnd(MainWindowOptions options = {});
  ~CMainWnd() override;

  // Creates the window hidden, at its size clamped to the screen's available
  // area and centred on it, so it never moves or resizes when shown. Null
  // when the layout could not be built.
  HWND CreateMainWindow();
  // Shows the window the first time (the layout then sends "windowinit").
  void ShowMainWindow();
  // Starts without showing: hidden in the tray, or minimised without one.
  void StartMinimized();

  // Another instance asked: show the window even when hidden in the tray,
  // restore it and bring it to the front. TOKEN is the desktop's activation
  // token (may be empty).
  void ActivateFromOutside(const std::string& token);
  // Hides to the tray when there is one, else minimises (the window must
  // stay reachable).
  void HideOrMinimize();
  // Whether the window is hidden in the tray.
  bool HiddenToTray() const;

  // Called once the first device scan is handled and the window has
  // painted since (screenshots wait for it).
  void SetSettledCallback(std::function<void()> settled) { m_onSettled = std::move(settled); }
  bool FirstScanDone() const { return m_firstScanDone; }

  // Which slots hold a device, as the window last heard from discovery.
  const std::vector<bool>& SlotPresence() const { return m_present; }
  bool AnyDevicePresent() const;
  bool LightingControl() const { return m_lightingControl; }
  bool MessagesEnabled() const { return m_messagesEnabled; }
  bool WindowActive() const { return m_active; }
  bool WindowHover() const { return m_hover; }
  bool Initialized() const { return m_initialized; }
  IAppTray& Tray() { return *m_tray; }

  // The page whose selector entry is shown and selected; none until the
  // device pages exist.
  IPageNotifications* CurrentPage() const;
  // The device pages and their selector; null until "windowinit".
  DeviceSelector* Selector() const { return m_selector.get(); }
  // Every device page.
  const std::vector<IPageNotifications*>& Pages() const { return m_pages; }
  // The synchronised lighting's runner; null until the first start.
  const SyncLightingRunner* SynchronisedLighting() const { return m_syncLighting.get(); }

  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  void Receive(const SkinChangedParam& param) override;
  // The program's own layout tags: device pages, selector entries, panels.
  CControlUI* CreateControl(const CDuiString& className) override;

 protected:
  CDuiString GetWindowClassName() const override { return "MainWnd"; }
  CDuiString GetSkinFile() override { return "XML_MAIN"; }
  void InitWindow() override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

 private:
  // main_wnd.cpp
  void OnWindowInit();
  void StartThreads();
  void StopThreads();
  void ToggleLightingControl();
  void SetLightingControl(bool controlling);
  void OpenSkinWindow();
  void FitToScreen();
  void RefreshNoDevice();
  void BringToFront(bool activate);
  static void RaiseWindow(QWidget* host, bool activate);
  int DevicesPresent() const;
  void ClosePopup();
  static void CloseWindowOf(const QPointer<QWidget>& host);
  void UpdateMaxRestoreButtons();
  void SetHover(bool hover);

  // main_wnd_tray.cpp
  void CreateTray();
  void PickUpTray();
  void OnTrayCallback(LPARAM what);
  void OpenTrayMenu();
  void OnMenuCommand(const CDuiString& name);
  void ShowFromTray();

  // main_wnd_settings.cpp
  void OpenSettings();
  void OnLanguageApplied();
  std::vector<int32_t> DeviceVersions() const;

  // main_wnd_sync.cpp
  void StartSynchronisedLighting();
  void StopSynchronisedLighting();

  // main_wnd_messages.cpp
  bool HandleGatedMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool HandlePageMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void CreateDevicePages();
  void LeavingSelectedDevice();
  void OnPowerBroadcast(WPARAM event);
  void OnSlotArrived(int slot);
  void OnSlotRemoved(int slot);
  void OnActivationMessage(WPARAM wParam);
  void OnFirstScanHandled();
  // Input capture (macro recording, the key field).
  void CreateInputHook();
  void OnInputHookRequest(bool start);
  void DeliverHookEvents();
  void EndInputCapture();
  void OnCaptureModeChanged(int mode);

  MainWindowOptions m_options;
  std::unique_ptr<IAppTray> m_tray;
  SettingsStore m_settings;
  LanguageSelector m_language;
  // Filled by the discovery thread, read here only while it waits for a
  // slot message; m_present is the window's own copy of who is there.
  std::vector<DeviceSlot> m_slots;
  std::vector<bool> m_present;
  std::array<DeviceKindEntry, kDeviceKindCount> m_kinds{};
  std::vector<uint16_t> m_versions;  // HID version per slot, taken on arrival
  std::vector<IPageNotifications*> m_pages;
  std::unique_ptr<DeviceSelector> m_selector;

  std::unique_ptr<DiscoveryBridge> m_bridge;
  std::unique_ptr<Discovery> m_discovery;
  std::unique_ptr<SleepWatch> m_sleepWatch;
  std::unique_ptr<TrayHostWatch> m_trayWatch;
  std::unique_ptr<SystemEventMapper> m_events;
  std::unique_ptr<SyncLightingRunner> m_syncLighting;
  std::unique_ptr<CDeviceHook> m_hook;

  UINT m_activationMessage = 0;
  QPointer<QWidget> m_popup;     // the settings or skin window while open
  QPointer<QWidget> m_trayMenu;  // the tray menu while open
  std::function<void()> m_onSettled;

  // Named controls, found at InitWindow.
  CControlUI* m_closeButton = nullptr;
  CControlUI* m_maxButton = nullptr;
  CControlUI* m_restoreButton = nullptr;
  CControlUI* m_minButton = nullptr;
  CControlUI* m_skinButton = nullptr;
  CControlUI* m_setButton = nullptr;
  CControlUI* m_lightStatus = nullptr;
  CControlUI* m_settingProgress = nullptr;
  CControlUI* m_noDevice = nullptr;
  CControlUI* m_status = nullptr;

  bool m_lightingControl = true;
  bool m_messagesEnabled = true;
  bool m_active = false;
  bool m_hover = false;
  bool m_initialized = false;
  bool m_firstScanDone = false;
  bool m_closing = false;
};

}  // namespace zodez
