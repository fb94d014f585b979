// The settings window against a loopback update server, a fake (and once
// the real) autostart service and a small owner window standing in for the
// main window.

#include "app/set_wnd.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <optional>
#include <fstream>
#include <map>
#include <sstream>

#include "app/app_test_support.h"
#include "dui/combo.h"
#include "dui/list.h"
#include "dui/ui_driver.h"
#include "loopback_server.h"
#include "net/http_client.h"
#include "platform/autostart.h"
#include "temp_path.h"
#include "widgets/update_info_list_item.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using test::HttpReply;
using test::LoopbackServer;
using test::ServerReply;

// Stands in for the main window: records what the settings window tells it.
class OwnerWnd : public WindowImplBase {
 public:
  // Every custom message received from the settings window, in arrival order, with its WPARAM.
  std::vector<std::pair<UINT, WPARAM>> received;
  int Count(UINT msg) const {
    return static_cast<int>(std::count_if(received.begin(), received.end(), [msg](auto& m) { return m.first == msg; }));
  }

 protected:
  CDuiString GetSkinFile() override { return "<Window size=\"300,200\"><VerticalLayout/></Window>"; }
  // Only the two settings-window messages are marked handled and recorded; everything else is left
  // for the base window.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) override {
    bHandled = uMsg == CSetWnd::kApplyLanguage || uMsg == CSetWnd::kUpdateCurrent;
    if (bHandled) received.emplace_back(uMsg, wParam);
    return 0;
  }
};

// Proxy configuration that always says "direct", so no test asks the system.
class DirectOnly final : public ProxyResolver {
 public:
  bool ProxiesFor(const std::string&, std::vector<std::string>& proxies) override {
    // A single direct entry means every request goes straight to the loopback server.
    proxies = {"direct://"};
    return true;
  }
};

// Runs the event loop until DONE holds or TIMEOUT passes.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  QElapsedTimer clock;
  clock.start();
  // done is checked before each round, so a condition that already holds returns true at once,
  // even with a zero timeout.
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    // Processes events for up to 10 ms, then sleeps briefly so the loopback server thread gets
    // time between rounds.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

std::string FormField(const std::string& body, const std::string& field) {
  // Stops the body at the first NUL, then prefixes "&" so the first field matches like the rest
  // and "xapp_key=" never matches "app_key". Example: in "a=1&app_key=K", "&app_key=" is found at
  // 4 in the prefixed text, start is 4+7+1=12, and the value is "K" up to the end. An absent field
  // gives an empty string.
  const std::string text = body.substr(0, body.find('\0'));
  const size_t at = ("&" + text).find("&" + field + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + field.size() + 1;
  return text.substr(start, text.find('&', start) - start);
}

class SetWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRealSkin();
    HttpClientSettings quick;
    // Connect and send time out fast, while receive waits 30 s, so a server that never answers
    // keeps its request open long enough for the close tests.
    quick.connect_timeout_ms = 2000;
    quick.send_timeout_ms = 2000;
    quick.receive_timeout_ms = 30000;  // a hanging server really hangs
    SetHttpClientDefaults(quick);
    SetProxyResolver(std::make_shared<DirectOnly>());
    folder_ = test::TempPath("set_wnd") / "data";
    // Removes the parent folder too, so files left by an earlier run, including the xdg folders,
    // never reach a test.
    fs::remove_all(folder_.parent_path());
    owner_.Create(nullptr, "owner", WS_POPUP, 0, 0, 0, 300, 200);
  }
  void TearDown() override {
    // Restores the HTTP defaults, the proxy resolver and the DPI, which are global and would
    // otherwise leak into other tests.
    SetHttpClientDefaults(HttpClientSettings{});
    SetProxyResolver(nullptr);
    CPaintManagerUI::SetAllDPI(96);
    fs::remove_all(folder_.parent_path());
  }

  SetWndServices Services(const std::string& host) {
    SetWndServices services;
    services.autostart = &autostart_;
    // The program path contains a space, so the autostart tests can check how it is quoted.
    services.program = "/opt/zodez dir/zodez";
    services.languageConfig = ZODEZ_SOURCE_DIR "/data/Language.config";
    services.dataFolder = folder_;
    // An empty host is used by the tests that never contact a server.
    services.server.host = host;
    return services;
  }

  // The mouse (HID version 0x0100) as the only target.
  static std::vector<UpdateTarget> MouseTarget() {
    return SelectUpdateTargets(UpdateTargetTable(), std::vector<int32_t>{0x100}, 0);
  }

  // Answers the mouse's key with REPLY.
  static LoopbackServer::Responder MouseAnswers(ServerReply reply) {
    // The key is built from the first table entry, the mouse; a request carrying any other app_key
    // gets a 404.
    const std::string key = BuildUpdateKey(UpdateTargetTable()[0]);
    return [key, reply](const std::string& request) {
      return FormField(test::RequestBody(request), "app_key") == key ? reply : HttpReply(404, "unknown");
    };
  }

  // Opens the settings window modally and runs ACT once it shows; false
  // when the window had to be closed by the test's guard.
  bool Run(SetWndServices services, std::vector<UpdateTarget> targets, std::function<void(CSetWnd&)> act,
           int languageIndex = 0) {
    bool acted = false;
    // WhenOpen's guard closes the window if act leaves it open, and then reports a timeout.
    const auto timedOut = test::WhenOpen<CSetWnd>([&](CSetWnd& window) {
      acted = true;
      act(window);
    });
    // ShowSettingsWindow returns after the modal window ends, so SettingsWindowOpen must already
    // be false here.
    EXPECT_TRUE(ShowSettingsWindow(owner_.GetHWND(), 96, languageIndex, std::move(targets), std::move(services)));
    EXPECT_TRUE(acted);
    EXPECT_FALSE(SettingsWindowOpen());
    return !*timedOut;
  }

  static bool Shown(CSetWnd& window, const char* name) {
    CControlUI* control = window.GetPaintManager().FindControl(name);
    // A missing control counts as not shown, as does one that is hidden or disabled.
    return control && control->IsVisible() && control->IsEnabled();
  }

  OwnerWnd owner_;
  FakeAutostart autostart_;
  fs::path folder_;
};

TEST_F(SetWndTest, NewerFirmwareIsTickedOfferedConfirmedAndTheWindowStillCloses) {
  // The server reports 0104 against the mouse's 0100, so the single item is newer and is ticked by
  // default.
  LoopbackServer server(MouseAnswers(HttpReply(200, R"({"name":"x","version":"0104","path":"http://dl/fw"})")));
  const bool closed = Run(Services(server.HostPort()), MouseTarget(), [](CSetWnd& window) {
    CUiDriver ui(window.GetPaintManager());
    ASSERT_TRUE(ui.Click("set_update_page"));
    ASSERT_TRUE(SpinUntil([&] { return window.GetUpdateStatus() == kUpdateStateUpdateAvailable; }));
    const auto items = window.UpdateItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetStatus(), kUpdateStatusNewer);
    EXPECT_TRUE(items[0]->IsChecked());
    EXPECT_EQ(items[0]->GetTitle(), "TZ610  Dozuzu Zodez:");
    EXPECT_EQ(items[0]->GetServerVersionText(), "V0104");
    EXPECT_EQ(items[0]->GetUserData(), "http://dl/fw");
    EXPECT_EQ(window.GetPaintManager().FindControl("Update_Status_text")->GetText(),
              CResourceManager::GetInstance().GetText("HaveUpdateInfoText"));

    // Unticking hides the update button; ticking shows it again.
    ASSERT_TRUE(ui.Click("check_name_select"));
    EXPECT_FALSE(Shown(window, "update_fw_and_ap"));
    ASSERT_TRUE(ui.Click("check_name_select"));
    ASSERT_TRUE(Shown(window, "update_fw_and_ap"));

    ASSERT_TRUE(ui.Click("update_fw_and_ap"));
    // Confirming updates the item, and the update results read through the window, and hides the
    // update button.
    ASSERT_TRUE(ui.Click("update_OK_btn"));
    EXPECT_EQ(items[0]->GetStatus(), kUpdateStatusConfirmed);
    EXPECT_FALSE(Shown(window, "update_fw_and_ap"));
    EXPECT_EQ(window.UpdateResults()[0].status, kUpdateStatusConfirmed);

    // A download in progress would keep the window; a confirmed item does not.
    items[0]->SetStatus(4);
    window.Close(IDCANCEL);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.IsWindow());
    items[0]->SetStatus(kUpdateStatusConfirmed);
    ASSERT_TRUE(ui.Click("closebtn"));
  });
  EXPECT_TRUE(closed) << "the window refused to close after the confirmation";
}

TEST_F(SetWndTest, OnlyEveryTargetAnsweredIsUpToDate) {
  HttpClientSettings quick = CurrentHttpClientSettings();
  // A 300 ms receive timeout makes the two silent servers fail fast instead of waiting 30 s.
  quick.receive_timeout_ms = 300;
  SetHttpClientDefaults(quick);
  struct Case {
    const char* name;
    ServerReply reply;
    int state;
    bool day_written;
  } cases[] = {
      {"accepts and never answers", ServerReply{.pieces = {}, .never_answer = true}, kUpdateStateNoServer, false},
      {"hangs up without a word", ServerReply{}, kUpdateStateNoServer, false},
      {"answers: same version", HttpReply(200, R"({"name":"x","version":"0100"})"), kUpdateStateUpToDate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the data folder so the last-checked date from the previous case cannot count for this
    // one.
    fs::remove_all(folder_);
    owner_.received.clear();
    LoopbackServer server(MouseAnswers(c.reply));
    int state = -1;
    QString line;
    QString relined;
    QString lineZh;
    Run(Services(server.HostPort()), MouseTarget(), [&](CSetWnd& window) {
      EXPECT_TRUE(SpinUntil([&] { return window.GetUpdateStatus() != kUpdateStateChecking; }));
      state = window.GetUpdateStatus();
      line = window.GetPaintManager().FindControl("Update_Status_text")->GetText();
      // The owner applied another language and says so: the line follows.
      CResourceManager::GetInstance().SetLanguage("zh_CN");
      lineZh = CResourceManager::GetInstance().GetText("UpdateIsLastText") + QString::fromStdString(TodayText());
      window.SendMessage(CSetWnd::kApplyLanguage, 0, 0);
      relined = window.GetPaintManager().FindControl("Update_Status_text")->GetText();
      CResourceManager::GetInstance().SetLanguage("en");
      window.Close();
    });
    EXPECT_EQ(state, c.state);
    // The owner is told the target is current once, and only when every target answered with the
    // same version.
    EXPECT_EQ(owner_.Count(CSetWnd::kUpdateCurrent), c.state == kUpdateStateUpToDate ? 1 : 0);
    EXPECT_EQ(ReadLastCheckedDate(folder_).has_value(), c.day_written);
    if (c.state == kUpdateStateUpToDate) {
      EXPECT_EQ(line, CResourceManager::GetInstance().GetText("UpdateIsLastText") + QString::fromStdString(TodayText()));
      EXPECT_EQ(relined, lineZh);
    }
  }
}

TEST_F(SetWndTest, ClosingDuringAHangingRequestIsQuickAndFinal) {
  LoopbackServer server(MouseAnswers(ServerReply{.pieces = {}, .never_answer = true}));
  // Built by hand rather than through Run so the test can time the close from inside the modal
  // loop.
  CSetWnd window(Services(server.HostPort()));
  ASSERT_TRUE(window.Create(owner_.GetHWND(), "SetWnd", WS_POPUP, 0, 0, 0, CSetWnd::kWidth, CSetWnd::kHeight));
  window.SetOwnerAndLanguage(owner_.GetHWND(), 0);
  window.SetUpdateTargets(MouseTarget());
  QElapsedTimer closing;
  // A zero-delay timer runs once ShowModal's loop is running; it waits until the request has
  // reached the server and the placeholder item exists before clicking close.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(SpinUntil([&] { return server.Requests().size() == 1 && window.UpdateItems().size() == 1; }));
    closing.start();
    EXPECT_TRUE(CUiDriver(window.GetPaintManager()).Click("closebtn"));
  });
  window.ShowModal();
  ASSERT_TRUE(closing.isValid());
  // The close must take under 1.5 s, although the hanging request would only time out after 30 s.
  EXPECT_LT(closing.elapsed(), 1500);
  EXPECT_FALSE(window.WorkerRunning());
  const std::vector<UpdateInfo> atClose = window.UpdateResults();
  // done never holds, so this just pumps events for 400 ms, giving a late result the chance to
  // arrive.
  SpinUntil([] { return false; }, std::chrono::milliseconds(400));
  EXPECT_EQ(window.UpdateResults(), atClose) << "a result arrived after the window closed";
  ASSERT_EQ(atClose.size(), 1u);
  EXPECT_EQ(atClose[0].status, kUpdateStatusCurrent);  // still the placeholder
}

// Each route must close the settings window without emitting aboutToQuit and without taking the
// owner window down.
TEST_F(SetWndTest, SystemCloseEndsOnlyThisWindow) {
  struct Case {
    const char* name;
    std::function<void(CSetWnd&)> close;
  } cases[] = {
      {"window manager close (Alt+F4)",
       [](CSetWnd& window) {
         QCloseEvent event;
         QCoreApplication::sendEvent(window.GetHWND(), &event);
       }},
      {"system menu close", [](CSetWnd& window) { window.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Escape", [](CSetWnd& window) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(window.GetHWND(), &press);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool quitting = false;
    const auto connection =
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&] { quitting = true; });
    EXPECT_TRUE(Run(Services(""), {}, c.close));
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    EXPECT_FALSE(quitting);
    EXPECT_TRUE(owner_.IsWindow());
  }
}

TEST_F(SetWndTest, OneWindowAtATime) {
  bool second = true;
  bool found = false;
  Run(Services(""), {}, [&](CSetWnd& window) {
    // While one window is open, OpenSettingsWindow returns it and a second ShowSettingsWindow
    // refuses with false.
    found = OpenSettingsWindow() == &window;
    second = ShowSettingsWindow(owner_.GetHWND(), 96, 0, {}, Services(""));
    window.Close();
  });
  EXPECT_TRUE(found);
  EXPECT_FALSE(second);
  EXPECT_EQ(OpenSettingsWindow(), nullptr);
}

TEST_F(SetWndTest, AutostartBoxShowsWhatIsRegistered) {
  struct Case {
    const char* name;
    bool registered;
    std::optional<std::string> failure;
    int clicks;
    bool ticked_after;
    bool error_shown;
  } cases[] = {
      {"tick registers", false, std::nullopt, 1, true, false},
      {"untick unregisters", true, std::nullopt, 1, false, false},
      {"a failed tick says so and stays clear", false, "autostart folder is read-only", 1, false, true},
      {"a failed untick says so and stays ticked", true, "autostart folder is read-only", 1, true, true},
      {"opening renews a registration", true, std::nullopt, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh fake, which is registered or not before the failure mode is
    // set.
    autostart_ = FakeAutostart();
    autostart_.SetEnabled(c.registered);
    bool tickedAtOpen = false;
    bool ticked = false;
    QString error;
    // nullopt clears the failure mode, so the cases that should succeed do succeed.
    autostart_.FailWith(c.failure);
    Run(Services(""), {}, [&](CSetWnd& window) {
      CUiDriver ui(window.GetPaintManager());
      auto* box = dynamic_cast<CCheckBoxUI*>(window.GetPaintManager().FindControl("device_launch_app"));
      ASSERT_NE(box, nullptr);
      tickedAtOpen = box->GetCheck();
      for (int i = 0; i < c.clicks; ++i) EXPECT_TRUE(ui.Click("device_launch_app"));
      ticked = box->GetCheck();
      if (CControlUI* text = window.GetPaintManager().FindControl("autostart_error_text"); text && text->IsVisible()) {
        error = text->GetText();
      }
      window.Close();
    });
    EXPECT_EQ(tickedAtOpen, c.registered);
    EXPECT_EQ(ticked, c.ticked_after);
    EXPECT_EQ(autostart_.IsEnabled(), c.ticked_after);
    EXPECT_EQ(!error.isEmpty(), c.error_shown);
    if (c.error_shown) {
      EXPECT_TRUE(error.contains(QString::fromStdString(*c.failure))) << error.toStdString();
    }
    // A registration that succeeded, or one renewed when the window opened, points at the
    // configured program.
    if (c.ticked_after && !c.failure) {
      EXPECT_EQ(autostart_.Program(), "/opt/zodez dir/zodez");
    }
  }
}

TEST_F(SetWndTest, AutostartTickWritesTheSessionEntry) {
  // A real XDG autostart rooted in the test's temporary folder: a tick writes the user entry and
  // an untick removes it.
  const fs::path root = folder_.parent_path() / "xdg";
  const XdgAutostartFolders folders{root / "config" / "autostart", {root / "etc" / "autostart"}};
  const std::unique_ptr<IAutostart> xdg = CreateXdgAutostart(folders);
  const fs::path entry = folders.user / kAutostartFileName;
  SetWndServices services = Services("");
  services.autostart = xdg.get();
  bool written = false;
  std::string exec;
  Run(services, {}, [&](CSetWnd& window) {
    CUiDriver ui(window.GetPaintManager());
    ASSERT_TRUE(ui.Click("device_launch_app"));
    written = fs::exists(entry);
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);) {
      // Keeps the text after "Exec=" from the last such line in the entry.
      if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    }
    ASSERT_TRUE(ui.Click("device_launch_app"));
    window.Close();
  });
  EXPECT_TRUE(written);
  // The path is quoted because of its space, and the program is started with --minimized.
  EXPECT_EQ(exec, "\"/opt/zodez dir/zodez\" --minimized");
  EXPECT_FALSE(fs::exists(entry));
}

TEST_F(SetWndTest, LanguagePickGoesToTheOwner) {
  int entries = 0;
  int selectedAtOpen = -1;
  // Opened with language index 1, so the combo starts on entry 1; one Down key then picks entry 2,
  // which is sent to the owner as the only message.
  Run(Services(""), {}, [&](CSetWnd& window) {
    auto* combo = dynamic_cast<CComboUI*>(window.GetPaintManager().FindControl("Language_combox_info"));
    ASSERT_NE(combo, nullptr);
    entries = combo->GetCount();
    selectedAtOpen = combo->GetCurSel();
    // By keyboard: focus the list and step down to the next language.
    combo->SetFocus();
    window.GetPaintManager().OnKeyDown(VK_DOWN);
    window.Close();
  }, 1);
  EXPECT_EQ(entries, 3);  // the shipped Language.config
  EXPECT_EQ(selectedAtOpen, 1);
  ASSERT_EQ(owner_.received.size(), 1u);
  EXPECT_EQ(owner_.received[0], (std::pair<UINT, WPARAM>{CSetWnd::kApplyLanguage, 2}));
}

TEST_F(SetWndTest, DpiAndTheLargerList) {
  struct Case {
    int dpi;
    int used;
    bool warned;
  } cases[] = {{144, 144, false}, {100, 96, true}, {192, 192, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    QStringList warnings;
    // The log sink is swapped in only around SetWindowDpi and restored straight after, so later
    // warnings are not collected.
    const DuiLogSink old = SetDuiLogSink([&](const QString& text) { warnings << text; });
    CSetWnd window(Services(""));
    ASSERT_TRUE(window.Create(owner_.GetHWND(), "SetWnd", WS_POPUP, 0, 0, 0, CSetWnd::kWidth, CSetWnd::kHeight));
    window.SetWindowDpi(c.dpi);
    SetDuiLogSink(old);
    EXPECT_EQ(window.GetDpi(), c.used);
    EXPECT_EQ(warnings.contains("SET_WND DPI SET ERROR"), c.warned);
    const double scale = c.used / 96.0;
    // The width is the design width times used/96, rounded to the nearest pixel; at 144 DPI the
    // scale is 1.5.
    EXPECT_EQ(window.GetHWND()->width(), static_cast<int>(CSetWnd::kWidth * scale + 0.5));

    window.ShowWindow(true, false);
    CUiDriver ui(window.GetPaintManager());
    ASSERT_TRUE(ui.Click("set_update_page"));
    // This button switches to the larger update list, which scales both sizes the same way and
    // hides the hint layout.
    ASSERT_TRUE(ui.Click("set_in_update_wnd_btn"));
    EXPECT_EQ(window.GetHWND()->size(), QSize(static_cast<int>(CSetWnd::kLargeWidth * scale + 0.5),
                                              static_cast<int>(CSetWnd::kLargeHeight * scale + 0.5)));
    EXPECT_FALSE(window.GetPaintManager().FindControl("update_tishi_layout")->IsVisible());
    // The window is not closed through Run, so its update workers are stopped here before it goes
    // out of scope.
    window.StopUpdateWorkers();
  }
}

TEST_F(SetWndTest, EveryControlTakesKeysAndHasAName) {
  LoopbackServer server(MouseAnswers(HttpReply(200, R"({"name":"x","version":"0104"})")));
  QStringList unnamed;
  QStringList deaf;
  Run(Services(server.HostPort()), MouseTarget(), [&](CSetWnd& window) {
    // Waits for an available update so the update page's item controls exist when the tree is
    // walked.
    ASSERT_TRUE(SpinUntil([&] { return window.GetUpdateStatus() == kUpdateStateUpdateAvailable; }));
    window.GetPaintManager().GetRoot()->Walk([&](CControlUI* control) {
      // Only buttons and combos are checked: each must take keyboard input and have either text or
      // a tooltip as its name.
      const bool acts = dynamic_cast<CButtonUI*>(control) || dynamic_cast<CComboUI*>(control);
      if (!acts) return false;
      if (!control->IsKeyboardEnabled()) deaf << control->GetName();
      if (control->GetText().isEmpty() && control->GetToolTip().isEmpty()) unnamed << control->GetName();
      return false;
    });
    window.Close();
  });
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
  EXPECT_TRUE(deaf.isEmpty()) << deaf.join(", ").toStdString();
}

}  // namespace
}  // namespace zodez
