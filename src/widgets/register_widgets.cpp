/*
 * Registers each of the program's own control classes with the shared control factory under its
 * class name. Each name is paired with a function that creates a fresh instance with new. The
 * window builder can then create these controls when a layout asks for them.
 */
#include "widgets/register_widgets.h"

#include "dui/dialog_builder.h"
#include "widgets/chart_view.h"
#include "widgets/circle_progress.h"
#include "widgets/device_key_button.h"
#include "widgets/hand_img_button.h"
#include "widgets/hand_img_select_button.h"
#include "widgets/redio_macro_button.h"
#include "widgets/select_panel.h"
#include "widgets/update_info_list_item.h"
#include "widgets/wnd.h"

namespace zodez {
namespace {

// Each use of this template with a widget type gives the factory a plain function pointer that
// default-constructs a T with new and returns it as a base control pointer.
template <class T>
CControlUI* Create() {
  return new T;
}

}  // namespace

void RegisterCustomWidgets() {
  // Registered under the C++ class name; the factory also finds them by the
  // layout tag ("CSelectPanelUI" for <SelectPanel>).
  CControlFactory& factory = CControlFactory::GetInstance();
  factory.RegistControl("CDeviceKeyButtonUI", &Create<CDeviceKeyButtonUI>);
  factory.RegistControl("CSelectPanelUI", &Create<CSelectPanelUI>);
  factory.RegistControl("CHandImgButtonUI", &Create<CHandImgButtonUI>);
  factory.RegistControl("CHandImgSelectButtonUI", &Create<CHandImgSelectButtonUI>);
  factory.RegistControl("CRedioMacroButtonUI", &Create<CRedioMacroButtonUI>);
  factory.RegistControl("CCircleProgressUI", &Create<CCircleProgressUI>);
  factory.RegistControl("CChartViewUI", &Create<CChartViewUI>);
  factory.RegistControl("CWndUI", &Create<CWndUI>);
  factory.RegistControl("CUpdateInfoListItemUI", &Create<CUpdateInfoListItemUI>);
}

}  // namespace zodez
