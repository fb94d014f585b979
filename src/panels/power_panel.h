#pragma once
// CMpDevicePowerUI ("MpDevicePower"): the battery panel of a wireless
// device, built from "XML\CustomControlXML\MpDevicePower.xml": the charge
// level as text and bar, a picture for on battery, charging and full, the
// wireless mark (mouse) and the attached phone (mouse pad). What it shows
// for a status block is DescribePowerStatus's; this class only applies it.

#include "dui/container.h"
#include "device/device_tables.h"
#include "pages/power_view.h"

namespace zodez {

class CProgressUI;

class CMpDevicePowerUI : public CHorizontalLayoutUI, public IPowerView {
 public:
  CDuiString GetClass() const override { return "MpDevicePower"; }

  void SetPowerPanelOwner(int deviceType, int deviceRole);
  int GetDeviceType() const { return m_deviceType; }
  int GetDeviceRole() const { return m_deviceRole; }

  void ShowPowerLayout(bool visible) override;
  // Shows nothing unless every control of the panel is there.
  void ShowPowerStatus(std::span<const uint8_t> block) override;

  // A click on the panel tells the window it was chosen.
  bool Activate() override;

 private:
  // Looks the controls up once; false when one is missing.
  bool FindControls();
  CControlUI* Find(const char* name);

  int m_deviceType = 0;
  int m_deviceRole = 0;
  bool m_lookedUp = false;
  CControlUI* m_layout = nullptr;
  CControlUI* m_value = nullptr;
  CControlUI* m_wirelessLogo = nullptr;
  CProgressUI* m_progress = nullptr;
  CControlUI* m_status = nullptr;
  CControlUI* m_phone = nullptr;
};

// The panel for a layout tag ("MpDevicePower"), or null for other tags.
CControlUI* CreatePanelControl(const CDuiString& tag);

}  // namespace zodez
