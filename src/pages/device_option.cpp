/*
 * Implements the selector entry's child lookups and timers: children are found by name through
 * Walk on every call, nothing cached, and the three timers run on the paint manager, reaching the
 * page only from OnTimer. The connect and sync timers kill themselves on their first tick; the
 * power timer repeats until the page stops polling or its command channel closes.
 */
#include "pages/device_option.h"

#include "dui/label.h"
#include "dui/paint_manager.h"
#include "pages/device_page.h"

namespace zodez {
namespace {

template <class T>
T* FindChild(CControlUI& root, const char* name) {
  // The dynamic_cast gives null both when no control has the name and when the one found is of
  // another type.
  return dynamic_cast<T*>(root.Walk([name](CControlUI* control) { return control->GetName() == QLatin1String(name); }));
}

}  // namespace

void CDeviceOptionUI::SetPage(CHalvorenUSBDevice* page) {
  m_page = page;
  // A null page clears only this side of the link.
  if (page) page->SetSelectorEntry(this);
}

COptionUI* CDeviceOptionUI::SelectButton() {
  return FindChild<COptionUI>(*this, "device_select");
}

COptionUI* CDeviceOptionUI::SynchroButton() {
  return FindChild<COptionUI>(*this, "synchro_device_select");
}

CControlUI* CDeviceOptionUI::NameLabel() {
  return FindChild<CControlUI>(*this, "device_select_name");
}

void CDeviceOptionUI::BindTab(const CDuiString& tabLayout, int index) {
  m_tabLayout = tabLayout;
  m_tabIndex = index;
}

void CDeviceOptionUI::SetPowerSwitch(const CDuiString& name, int index) {
  m_powerSwitch = name;
  m_powerIndex = index;
}

void CDeviceOptionUI::SetTypeAndRole(int type, int role) {
  m_type = type;
  m_role = role;
}

bool CDeviceOptionUI::IsEntrySelected() {
  const COptionUI* button = SelectButton();
  return IsVisible() && button && button->IsSelected();
}

void CDeviceOptionUI::SetConnectionProblem(const QString& why) {
  m_problem = why;
  if (CControlUI* state = FindChild<CControlUI>(*this, "device_select_state")) {
    state->SetVisible(!why.isEmpty());
    state->SetToolTip(why);
  }
  if (COptionUI* button = SelectButton()) button->SetToolTip(why);
}

void CDeviceOptionUI::StartConnectTimer() {
  if (CPaintManagerUI* manager = GetManager()) {
    // A restart drops any running poll, so polling only resumes after the page has handled the new
    // connection.
    manager->KillTimer(this, kPowerTimer);
    manager->SetTimer(this, kConnectTimer, kConnectDelayMs);
  }
}

void CDeviceOptionUI::StartSyncTimer(std::chrono::milliseconds delay) {
  if (CPaintManagerUI* manager = GetManager()) manager->SetTimer(this, kSyncTimer, static_cast<UINT>(delay.count()));
}

void CDeviceOptionUI::StopTimers() {
  if (CPaintManagerUI* manager = GetManager()) manager->KillTimer(this);
}

bool CDeviceOptionUI::PagePolls() const {
  return m_page && m_page->GetPowerPolling() && m_page->CommandChannelOpen();
}

void CDeviceOptionUI::DoEvent(TEventUI& event) {
  // Only timers addressed to this control are handled here; everything else goes to the layout.
  if (event.Type == UIEVENT_TIMER && event.pSender == this) {
    OnTimer(static_cast<UINT>(event.wParam));
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::OnTimer(UINT id) {
  CPaintManagerUI* manager = GetManager();
  if (!manager || !m_page) return;
  switch (id) {
    case kConnectTimer:
      manager->KillTimer(this, kConnectTimer);
      ++m_connectCalls;
      m_page->OnDeviceConnected();
      if (PagePolls()) manager->SetTimer(this, kPowerTimer, kPowerPollMs);
      break;
    case kSyncTimer:
      manager->KillTimer(this, kSyncTimer);
      ++m_syncCalls;
      m_page->OnDeviceSyncRequest();
      break;
    case kPowerTimer:
      // Checked on each tick, so switching polling off or closing the channel ends the timer at
      // its next tick, without a call to the page.
      if (!PagePolls()) {
        manager->KillTimer(this, kPowerTimer);
        break;
      }
      ++m_powerPollCalls;
      m_page->OnPowerPoll();
      break;
    default:
      // Unknown ids are killed so stray timers do not repeat.
      manager->KillTimer(this, id);
      break;
  }
}

}  // namespace zodez
