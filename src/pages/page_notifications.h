#pragma once
// What the main window tells the device page currently shown, and every
// page. The device pages implement it; the main window calls pages only
// through it, so it needs no page class of its own.

#include "dui/paint_manager.h"

namespace zodez {

class IInputHook;
struct HookEvent;

class IPageNotifications {
 public:
  virtual ~IPageNotifications() = default;
  // A control notification of the page's controls (click, selectchanged,
  // valuechanged, itemselect, killfocus...) while the page is shown.
  virtual void OnPageNotify(TNotifyUI& msg) = 0;
  // A tray-menu item that is not the window's own (the macro editor's
  // insert menu).
  virtual void OnMenuCommand(const CDuiString& /*name*/) {}
  // The window is active or under the mouse.
  virtual void SetWindowHover(bool /*hover*/) {}
  // Whether this program drives the devices' lighting (false while the
  // system sleeps).
  virtual void SetLightingControl(bool /*controlling*/) {}
  // The interface language changed: rebuild the texts the page composed.
  virtual void RefreshTexts() {}
  // The window's input hook, for the page's macro editor and key field.
  virtual void SetInputHook(IInputHook* /*hook*/) {}
  // A key or mouse-button event the input hook captured for this page.
  virtual void OnHookEvent(const HookEvent& /*event*/) {}
  // The capture must end (window hidden or minimised, device gone): a
  // running recording stops and is saved.
  virtual void EndInputCapture() {}
};

}  // namespace zodez
