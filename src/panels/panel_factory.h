#pragma once
// How layouts reach the panels: the classes "DeviceProfile" and
// "ShootControl" in the control factory, and the tags that stand for a
// panel's whole layout file ("DeviceProfileUI", "ShootKeySetControlUI"),
// which a window's CreateControl hands to CreatePanelTree.

#include "dui/dialog_builder.h"

namespace zodez {

// Adds CDeviceProfileUI and CShootControlUI to the control factory.
void RegisterPanels();

// The tree of the panel layout CLASS_NAME stands for, built with CALLBACK
// and MANAGER; null for any other tag.
CControlUI* CreatePanelTree(const CDuiString& className, IDialogBuilderCallback* callback,
                            CPaintManagerUI* manager);

}  // namespace zodez
