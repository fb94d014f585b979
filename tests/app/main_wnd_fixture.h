#pragma once
// A main window on the real skin with a stand-in tray, its own settings
// folder and no device threads unless a test asks for them.

#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/app_test_support.h"
#include "app/main_wnd.h"
#include "dui/ui_driver.h"
#include "platform/app_paths.h"
#include "widgets/register_widgets.h"

namespace zodez::test {

// A tray the test switches on and off.
struct FakeTrayState {
  bool available = true;
  bool shown = false;
  int removals = 0;
};

class FakeTray : public IAppTray {
 public:
  explicit FakeTray(std::shared_ptr<FakeTrayState> state) : m_state(std::move(state)) {}
  bool Available() const override { return m_state->available; }
  void Show(CWindowWnd*, const CDuiString&, const CDuiString&) override { m_state->shown = m_state->available; }
  void Remove() override {
    m_state->shown = false;
    ++m_state->removals;
  }
  bool Shown() const override { return m_state->shown; }

 private:
  std::shared_ptr<FakeTrayState> m_state;
};

class MainWindowFixture {
 public:
  // Builds and shows the window (it is initialised once shown), or with
  // MINIMIZED starts it the way --minimized does.
  void Open(bool trayAvailable = true, bool discovery = false, bool minimized = false) {
    // The device pages' profiles live in the test's folder, with the shipped defaults.
    std::filesystem::create_directories(Paths() / "app");
    std::error_code ignored;
    std::filesystem::create_directory_symlink(ZODEZ_SOURCE_DIR "/data", Paths() / "app" / "DefaultData", ignored);
    AppPaths::SetCurrent(AppPaths::UnderRoot(Paths()));
    UseRealSkin();
    RegisterCustomWidgets();
    tray->available = trayAvailable;
    MainWindowOptions options;
    options.tray = std::make_unique<FakeTray>(tray);
    options.discovery = discovery;
    options.systemEvents = false;
    options.quit = [this](int code) { quitCode = code; };
    options.languageConfig = ZODEZ_SOURCE_DIR "/data/Language.config";
    options.settingsFolder = dir.path().toStdString();
    options.autostart = std::make_unique<FakeAutostart>();
    autostart = static_cast<FakeAutostart*>(options.autostart.get());
    options.inputCapture = std::move(inputCapture);
    window = std::make_unique<CMainWnd>(std::move(options));
    ASSERT_NE(window->CreateMainWindow(), nullptr);
    if (minimized) {
      window->StartMinimized();
    } else {
      window->ShowMainWindow();
    }
    ASSERT_TRUE(WaitFor([this] { return window->Initialized(); }, 10000));
  }
  void Close() {
    if (window && window->IsWindow()) window->SendMessage(WM_CLOSE);
    window.reset();
    CResourceManager::GetInstance().SetLanguage("en");
    AppPaths::ResetCurrent();
  }
  std::filesystem::path Paths() const { return std::filesystem::path(dir.path().toStdString()) / "paths"; }
  QWidget* Host() const { return window->GetHWND(); }
  CUiDriver Driver() const { return CUiDriver(window->GetPaintManager()); }
  CControlUI* Find(const char* name) const { return window->GetPaintManager().FindControl(name); }

  QTemporaryDir dir;
  std::shared_ptr<FakeTrayState> tray = std::make_shared<FakeTrayState>();
  std::unique_ptr<CMainWnd> window;
  FakeAutostart* autostart = nullptr;  // owned by the window
  std::unique_ptr<IInputCapture> inputCapture;  // set before Open; null: the X11 capture
  int quitCode = -1;
};

}  // namespace zodez::test
