// The keyboard page's macro editor: the library lives in the keyboard's
// profile folder; a change of the library writes the macro area again.
#include "macro/device_hook.h"
#include "macro/macro_control_ui.h"
#include "pages/page_macro_glue.h"
#include "pages/keyboard_device.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "profile/macro_image.h"

namespace zodez {

void CHalvorenKeyboardDevice::InitMacroPanel() {
  m_macroGlue = std::make_shared<PageMacroGlue>([this] { WriteMacros(); }, [this] { return GetMainWindow(); });
  m_macroGlue->Attach(FindInPage("MacroControlItem"), AppPaths::Current().KindFolder(DeviceKindFolder::Keyboard));
}

void CHalvorenKeyboardDevice::SetInputHook(IInputHook* hook) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->SetInputHook(hook);
}

void CHalvorenKeyboardDevice::OnHookEvent(const HookEvent& event) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->OnHookEvent(event);
}

void CHalvorenKeyboardDevice::EndInputCapture() {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->EndCapture();
}

void CHalvorenKeyboardDevice::OnMenuCommand(const CDuiString& name) {
  if (m_macroGlue && m_macroGlue->panel) m_macroGlue->panel->OnMenuCommand(name);
}

bool CHalvorenKeyboardDevice::IsMacroRecording() const {
  return m_macroGlue && m_macroGlue->panel && m_macroGlue->panel->IsRecording();
}

// The library to the keyboard, with the key table (a key playing a macro
// names it by its place in the library); warns when it does not fit.
int CHalvorenKeyboardDevice::WriteMacros() {
  if (!CommandChannelOpen()) return 0;
  if (m_macroCapacity > 0 &&
      BuildMacroImageFromLibrary(Files().kindFolder, m_macroCapacity).status == MacroImageStatus::kTooLarge) {
    if (m_macroGlue) m_macroGlue->ShowMessage("macro_too_large_text", true);
    return 0;
  }
  ShowKeyLabels();
  return SubmitWrite(kWriteMacros | kWriteKeys);
}

}  // namespace zodez
