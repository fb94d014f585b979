// The keyboard page's macro editor: the library lives in the keyboard's
// profile folder; a change of the library writes the macro area again.
#include <QFileDialog>

#include "macro/device_hook.h"
#include "macro/macro_control_ui.h"
#include "macro/macro_panel_registration.h"
#include "pages/keyboard_device.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "profile/macro_image.h"

namespace zodez {

// What the macro editor asks of the keyboard page.
class KeyboardMacroGlue : public IMacroPanelOwner {
 public:
  explicit KeyboardMacroGlue(CHalvorenKeyboardDevice& page) : m_page(page) {}

  void ShowMessage(const CDuiString& text, bool textIsKey) override { ShowMacroMessageBox(text, textIsKey, false); }
  bool Confirm(const CDuiString& textKey) override { return ShowMacroMessageBox(textKey, true, true); }
  void MacroLibraryChanged() override { m_page.WriteMacros(); }
  void MacroRecordingChanged(bool recording) override {
    LogTrace("macro", recording ? "recording started" : "recording stopped");
  }
  std::filesystem::path ChooseMacroFile(bool save) override {
    const QString filter = "Macro Files(*.mac)";
    const QString path = save ? QFileDialog::getSaveFileName(nullptr, QString(), QString(), filter)
                              : QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    if (path.isEmpty()) return {};
    std::filesystem::path chosen = path.toStdString();
    if (save && chosen.extension().empty()) chosen += ".mac";
    return chosen;
  }
  CWindowWnd* MenuWindow() override { return m_page.GetMainWindow(); }

  CMacroControlUI* panel = nullptr;

 private:
  CHalvorenKeyboardDevice& m_page;
};

void CHalvorenKeyboardDevice::InitMacroPanel() {
  m_macroGlue = std::make_shared<KeyboardMacroGlue>(*this);
  auto* panel = dynamic_cast<CMacroControlUI*>(FindInPage("MacroControlItem"));
  m_macroGlue->panel = panel;
  if (!panel) return;
  panel->SetOwner(m_macroGlue.get());
  panel->SetMacroFolder(AppPaths::Current().KindFolder(DeviceKindFolder::Keyboard));
  panel->LoadMacroLibrary();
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
