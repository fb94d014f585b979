#pragma once
// A window that holds the panels as a device page will: a row of the page's
// option tabs, the profile manager from its layout tag, and the recoil
// panel, built from the real skin. The page is played by FakeOwner, the file
// dialogs by FakeChooser.

#include <deque>
#include <ostream>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QStringList>

#include "dui/window.h"
#include "panels/device_profile_ui.h"
#include "panels/file_chooser.h"
#include "panels/panel_owner.h"
#include "panels/shoot_control_ui.h"

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zodez::test {

class FakeOwner : public IProfilePanelOwner {
 public:
  void ActivateProfile(const std::string& id) override { activated.push_back(id); }
  bool IsMacroRecording() const override { return recording; }
  // Keys as "key:<key>", texts as they are.
  void ShowMessage(const CDuiString& text, bool textIsKey) override {
    messages.append(textIsKey ? "key:" + text : QString(text));
  }

  std::vector<std::string> activated;
  QStringList messages;
  bool recording = false;
};

// Answers each dialog with the next queued path (empty = cancelled).
class FakeChooser : public IFileChooser {
 public:
  explicit FakeChooser(std::deque<std::filesystem::path>& answers, QStringList& filters)
      : m_answers(answers), m_filters(filters) {}
  std::filesystem::path OpenFile(const CDuiString& /*title*/, const CDuiString& filter) override {
    return Next(filter);
  }
  std::filesystem::path SaveFile(const CDuiString& /*title*/, const CDuiString& filter,
                                 const CDuiString& /*suffix*/) override {
    return Next(filter);
  }

 private:
  std::filesystem::path Next(const CDuiString& filter) {
    m_filters.append(filter);
    if (m_answers.empty()) return {};
    std::filesystem::path next = m_answers.front();
    m_answers.pop_front();
    return next;
  }
  std::deque<std::filesystem::path>& m_answers;
  QStringList& m_filters;
};

class PanelHost : public WindowImplBase {
 public:
  CControlUI* CreateControl(const CDuiString& className) override;
  CDeviceProfileUI* Profile();
  CShootControlUI* Shoot();
  // The window as painted now.
  QImage Grab();

 protected:
  CDuiString GetSkinFile() override;
};

// Whether INNER lies inside OUTER.
bool Inside(const RECT& inner, const RECT& outer);
// Texts wider than their control, and controls outside PANEL.
QStringList LookProblems(CControlUI* panel);
// MANAGER's window as painted now.
QImage Grab(CPaintManagerUI& manager);

// The real skin and its language CODE; the panels' classes registered;
// the program's fonts from the build's Font folder.
void UseSkin(const QString& code = "en");

}  // namespace zodez::test
