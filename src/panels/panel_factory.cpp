/*
 * Connects layouts to the panel classes. RegisterPanels gives the control factory one creator per
 * panel class name, so the dialog builder can make those classes when they appear in a layout.
 * CreatePanelTree maps a tag that stands for a whole panel to its XML file and builds that file
 * with a fresh CDialogBuilder. RegisterPanels has to run before any layout naming these classes is
 * built.
 */
#include "panels/panel_factory.h"

#include "panels/device_profile_ui.h"
#include "panels/key_set_control_ui.h"
#include "panels/light_control_ui.h"
#include "panels/magic_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "panels/voice_control_ui.h"

namespace zodez {
namespace {

// Each creator returns a new, default-constructed control allocated on the heap.
template <class T>
CControlUI* Create() {
  return new T;
}

}  // namespace

void RegisterPanels() {
  CControlFactory& factory = CControlFactory::GetInstance();
  factory.RegistControl("CDeviceProfileUI", &Create<CDeviceProfileUI>);
  factory.RegistControl("CShootControlUI", &Create<CShootControlUI>);
  factory.RegistControl("CKeySetControlUI", &Create<CKeySetControlUI>);
  factory.RegistControl("CLightControlUI", &Create<CLightControlUI>);
  factory.RegistControl("CLightPaletteUI", &Create<CLightPaletteUI>);
  factory.RegistControl("CVoice6533ControlUI", &Create<CVoice6533ControlUI>);
  factory.RegistControl("CMagicControlUI", &Create<CMagicControlUI>);
}

CControlUI* CreatePanelTree(const CDuiString& className, IDialogBuilderCallback* callback,
                            CPaintManagerUI* manager) {
  // Tags are compared exactly. For example, "MagicSetControlUI" selects MagicControl.xml, and any
  // tag not listed leaves file null.
  const char* file = className == "DeviceProfileUI"        ? "XML/CustomControlXML/DeviceProfile.xml"
                     : className == "ShootKeySetControlUI" ? "XML/CustomControlXML/ShootControl.xml"
                     : className == "KeySetControlUI"      ? "XML/CustomControlXML/KeySetControl.xml"
                     : className == "LightSetControlUI"    ? "XML/CustomControlXML/LightControl.xml"
                     : className == "Voice6533SetControlUI" ? "XML/CustomControlXML/Voice6533Control.xml"
                     : className == "MagicSetControlUI"     ? "XML/CustomControlXML/MagicControl.xml"
                                                           : nullptr;
  // Unknown tags return null without building anything, so the caller can tell that the tag is not
  // a panel's.
  if (!file) return nullptr;
  CDialogBuilder builder;
  return builder.Create(file, callback, manager);
}

}  // namespace zodez
