#include <QFileDialog>

#include "macro/device_hook.h"
#include "macro/macro_control_ui.h"
#include "macro/macro_panel_registration.h"
#include "pages/zodez_device.h"
#include "platform/app_paths.h"
#include "platform/log.h"

namespace zodez {

// What the macro editor asks of the mouse page.
class MacroPanelGlue : public IMacroPanelOwner {
 public:
  explicit MacroPanelGlue(CHalvorenZodezDevice& page) : m_page(page) {}

  void ShowMessage(const CDuiString& text, bool textIsKey) override { ShowMacroMessageBox(text, textIsKey, false); }
  bool Confirm(const CDuiString& textKey) override { return ShowMacroMessageBox(textKey, true, true); }
  void MacroLibraryChanged() override { m_page.WriteMacros(); }
  void MacroRecordingChanged(bool recording) override {
    // The profile panel takes no action while recording (it asks
    // MacroRecording); the key panel's names follow the library.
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
  CHalvorenZodezDevice& m_page;
};

void CHalvorenZodezDevice::InitMacroPanel() {
  m_macroGlue = std::make_shared<MacroPanelGlue>(*this);
  auto* panel = dynamic_cast<CMacroControlUI*>(FindInPage("MacroControlItem"));
  m_macroGlue->panel = panel;
  if (!panel) return;
  panel->SetOwner(m_macroGlue.get());
  panel->SetMacroFolder(AppPaths::Current().KindFolder(DeviceKindFolder::Zodez));
  panel->LoadMacroLibrary();
}

bool CHalvorenZodezDevice::OnMacroNotify(TNotifyUI& /*msg*/) {
  // The editor handles its own controls' notifications.
  return false;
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

int CHalvorenZodezDevice::WriteMacros() {
  PrepareEditor();
  if (!Editor().MacrosFit()) {
    if (m_macroGlue) m_macroGlue->ShowMessage("macro_too_large_text", true);
    return 0;
  }
  const MouseEditResult result = Editor().WriteMacros();
  return result.status == MouseEditStatus::kDone || result.status == MouseEditStatus::kQueued ? 1 : 0;
}

}  // namespace zodez
