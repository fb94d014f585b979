/*
 * Shows a wireless device's battery state. The display controls are looked up by name once. Each
 * status block is then turned into a PowerView by DescribePowerStatus, using the stored device
 * type, and the view's fields are applied to the controls; optional fields are applied only when
 * set. SetPowerPanelOwner should therefore come before ShowPowerStatus. The layout control is
 * looked up on its own, so it can be shown or hidden even when other controls are missing.
 */
#include "panels/power_panel.h"

#include "dui/paint_manager.h"
#include "dui/progress.h"
#include "protocol/power_status.h"

namespace zodez {

void CMpDevicePowerUI::SetPowerPanelOwner(int deviceType, int deviceRole) {
  m_deviceType = deviceType;
  m_deviceRole = deviceRole;
}

CControlUI* CMpDevicePowerUI::Find(const char* name) {
  // Searches this panel's subtree for the first control whose name matches exactly.
  return Walk([name](CControlUI* control) { return control->GetName() == QLatin1String(name); });
}

bool CMpDevicePowerUI::FindControls() {
  // The lookup runs only once. A control that is missing then stays null, and every later call
  // returns false without searching again.
  if (!m_lookedUp) {
    m_lookedUp = true;
    m_value = Find("device_power_value");
    m_wirelessLogo = Find("device_wuxian_logo");
    m_progress = dynamic_cast<CProgressUI*>(Find("device_Power_progress"));
    m_status = Find("device_power_status");
    m_phone = Find("device_phone_type");
  }
  return m_value && m_wirelessLogo && m_progress && m_status && m_phone;
}

void CMpDevicePowerUI::ShowPowerLayout(bool visible) {
  // Unlike FindControls, this lookup is retried on each call until the layout is found.
  if (!m_layout) m_layout = Find("device_power_Layout");
  if (m_layout) m_layout->SetVisible(visible);
}

void CMpDevicePowerUI::ShowPowerStatus(std::span<const uint8_t> block) {
  if (!FindControls()) return;
  // The device type is narrowed to 16 bits, so values above 65535 wrap.
  const PowerView view = DescribePowerStatus(block, static_cast<uint16_t>(m_deviceType));
  m_progress->SetValue(view.progressValue);
  m_value->SetText(QString::fromStdString(view.levelText));
  // Optional fields that are empty leave the control's current state unchanged.
  if (view.wirelessMarkVisible) m_wirelessLogo->SetVisible(*view.wirelessMarkVisible);
  if (view.progressVisible) m_progress->SetVisible(*view.progressVisible);
  if (view.statusPicture) m_status->SetBkImage(QString::fromStdString(*view.statusPicture));
  if (view.phoneTooltip) m_phone->SetToolTip(QString::fromStdString(*view.phoneTooltip));
  if (view.phonePicture) m_phone->SetBkImage(QString::fromStdString(*view.phonePicture));
}

bool CMpDevicePowerUI::Activate() {
  if (!CHorizontalLayoutUI::Activate()) return false;
  // Reuses the "selectchanged" notification, with this panel as sender, to tell the window the
  // panel was chosen.
  if (CPaintManagerUI* manager = GetManager()) manager->SendNotify(this, "selectchanged");
  return true;
}

CControlUI* CreatePanelControl(const CDuiString& tag) {
  if (tag == "MpDevicePower") return new CMpDevicePowerUI;
  return nullptr;
}

}  // namespace zodez
