#pragma once
// A window holding the macro editor built from the real skin, over a
// scratch macro folder, with the input hook on a fake capture and the page
// played by FakeMacroOwner.

#include <filesystem>
#include <memory>
#include <vector>

#include <QStringList>

#include "dui/window.h"
#include "macro/device_hook.h"
#include "macro/macro_control_ui.h"
#include "platform/fake_input_capture.h"

namespace zodez::test {

class FakeMacroOwner : public IMacroPanelOwner {
 public:
  void ShowMessage(const CDuiString& text, bool textIsKey) override {
    messages.append(textIsKey ? "key:" + text : QString(text));
  }
  bool Confirm(const CDuiString& textKey) override {
    messages.append("ask:" + textKey);
    return confirm;
  }
  void MacroLibraryChanged() override { ++libraryChanges; }
  void MacroRecordingChanged(bool recording) override { recordings.push_back(recording); }
  std::filesystem::path ChooseMacroFile(bool /*save*/) override { return chosen; }
  CWindowWnd* MenuWindow() override { return nullptr; }

  QStringList messages;
  bool confirm = true;
  int libraryChanges = 0;
  std::vector<bool> recordings;
  std::filesystem::path chosen;
};

class MacroPanelHost : public WindowImplBase {
 public:
  CControlUI* CreateControl(const CDuiString& className) override;
  CMacroControlUI* Panel();

 protected:
  CDuiString GetSkinFile() override;
};

// The real skin in English and the macro editor's class registered.
void UseMacroSkin();

}  // namespace zodez::test
