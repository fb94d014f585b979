#pragma once
// CDeviceOptionUI ("DeviceOption"): a device's entry in the device
// selector, built from its kind's option layout. It stands for one device
// page, binds its select button to the page's tab, and drives the page
// through timers on the UI thread:
//   1001  500 ms once after the device arrived: OnDeviceConnected, then
//         power polling (1005) when the page polls and the channel is open;
//   1002  once, after the device reported a change: OnDeviceSyncRequest;
//   1005  every 5 s while polling is on and the channel open: OnPowerPoll.
// Nothing repeats while nothing is to be done: there is no tick while no
// preview animates (the lighting preview runs on its own thread).

#include <QString>
#include <chrono>

#include "dui/container.h"

namespace zodez {

class CHalvorenUSBDevice;
class COptionUI;

class CDeviceOptionUI : public CHorizontalLayoutUI {
 public:
  static constexpr UINT kConnectTimer = 1001;
  static constexpr UINT kSyncTimer = 1002;
  static constexpr UINT kPowerTimer = 1005;
  static constexpr int kConnectDelayMs = 500;
  static constexpr int kPowerPollMs = 5000;

  CDuiString GetClass() const override { return "DeviceOption"; }

  // Links entry and page both ways.
  void SetPage(CHalvorenUSBDevice* page);
  CHalvorenUSBDevice* GetPage() const { return m_page; }

  // Children of the option layout (null when the layout lacks them).
  COptionUI* SelectButton();
  COptionUI* SynchroButton();
  CControlUI* NameLabel();

  // The tab layout the select button shows and the page's tab in it.
  void BindTab(const CDuiString& tabLayout, int index);
  const CDuiString& BoundTabLayout() const { return m_tabLayout; }
  int BoundTabIndex() const { return m_tabIndex; }
  // The power panels' tab layout and this page's panel; negative hides it.
  void SetPowerSwitch(const CDuiString& name, int index);
  const CDuiString& PowerSwitchName() const { return m_powerSwitch; }
  int PowerTabIndex() const { return m_powerIndex; }
  void SetTypeAndRole(int type, int role);
  int GetDeviceType() const { return m_type; }
  int GetDeviceRole() const { return m_role; }
  // A control of the page redrawn while the entry is selected.
  void SetPictureControl(CControlUI* control) { m_picture = control; }
  CControlUI* GetPictureControl() const { return m_picture; }

  // Shown and its select button selected.
  bool IsEntrySelected();

  // The page's device cannot be reached: the entry says so, with WHY as its
  // tip. An empty WHY clears the mark.
  void SetConnectionProblem(const QString& why);
  bool HasConnectionProblem() const { return !m_problem.isEmpty(); }
  const QString& ConnectionProblem() const { return m_problem; }

  // The device arrived: the page hears of it 500 ms later.
  void StartConnectTimer();
  // The device reported a change: the page re-reads it after DELAY.
  void StartSyncTimer(std::chrono::milliseconds delay);
  // The device went: nothing more reaches the page.
  void StopTimers();

  // How often each timer reached the page, for tests.
  int ConnectCalls() const { return m_connectCalls; }
  int SyncCalls() const { return m_syncCalls; }
  int PowerPollCalls() const { return m_powerPollCalls; }

  void DoEvent(TEventUI& event) override;

 private:
  void OnTimer(UINT id);
  bool PagePolls() const;

  CHalvorenUSBDevice* m_page = nullptr;
  CDuiString m_tabLayout;
  int m_tabIndex = -1;
  CDuiString m_powerSwitch;
  int m_powerIndex = -1;
  int m_type = 0;
  int m_role = 0;
  CControlUI* m_picture = nullptr;
  QString m_problem;
  int m_connectCalls = 0;
  int m_syncCalls = 0;
  int m_powerPollCalls = 0;
};

}  // namespace zodez
