/*
 * Connects the mouse page to its macro editor. InitMacroPanel builds a PageMacroGlue, whose
 * callbacks write the macros and return the main window, and attaches it to the "MacroControlItem"
 * control together with the Zodez kind folder. Hook events, capture, menu commands and the
 * recording query go to the glue's panel only when both the glue and its panel exist, so before
 * InitMacroPanel they do nothing and MacroRecording reports false.
 */
#include "macro/device_hook.h"
#include "macro/macro_control_ui.h"
#include "pages/page_macro_glue.h"
#include "pages/zodez_device.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {

bool CHalvorenZodezDevice::OnMacroNotify(TNotifyUI& /*msg*/) {
  // The editor handles its own controls' notifications.
  return false;
}

void CHalvorenZodezDevice::InitMacroPanel() {
  m_macroGlue = std::make_shared<PageMacroGlue>([this] { WriteMacros(); }, [this] { return GetMainWindow(); });
  m_macroGlue->Attach(FindInPage("MacroControlItem"), AppPaths::Current().KindFolder(DeviceKindFolder::Zodez));
}

void CHalvorenZodezDevice::SetInputHook(IInputHook* hook) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->SetInputHook(hook);
}

void CHalvorenZodezDevice::OnHookEvent(const HookEvent& event) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->OnHookEvent(event);
}

void CHalvorenZodezDevice::EndInputCapture() {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->EndCapture();
}

void CHalvorenZodezDevice::OnMenuCommand(const CDuiString& name) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->OnMenuCommand(name);
}

bool CHalvorenZodezDevice::MacroRecording() const {
  return m_macroGlue && m_macroGlue->panel && m_macroGlue->panel->IsRecording();
}

// Returns 1 only when the editor reports kDone or kQueued. When the macros do not fit, it shows
// "macro_too_large_text" and returns 0 without writing anything.
int CHalvorenZodezDevice::WriteMacros() {
  // PrepareEditor has to run before the size check, so the check sees the editor after
  // preparation.
  PrepareEditor();
  if (!Editor().MacrosFit()) {
    if (m_macroGlue) m_macroGlue->ShowMessage("macro_too_large_text", true);
    return 0;
  }
  const MouseEditResult result = Editor().WriteMacros();
  return result.status == MouseEditStatus::kDone || result.status == MouseEditStatus::kQueued ? 1 : 0;
}

}  // namespace zodez
