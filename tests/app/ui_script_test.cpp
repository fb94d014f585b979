// A ui-script run against a real (offscreen) window with a fake program
// around it: every command acts, a failing step names its line and ends the
// run with exit code 3, and the keys a script names.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "app/ui_script.h"
#include "dui/combo.h"
#include "dui/container.h"
#include "dui/edit.h"
#include "dui/list.h"
#include "dui/progress.h"
#include "dui/ui_driver.h"
#include "dui/test_window.h"
#include "platform/log.h"

namespace zodez {
namespace {

using test::TestWindow;

// The controls give the scripts something to find. offbtn is disabled and hiddenbtn is hidden, so
// those failures can be tested. The two controls named dup sit in mousepage (hidden) and padpage,
// so page-qualified and unqualified lookups can be told apart.
const char* const kLayout = R"(<Window size="420,420">
  <VerticalLayout name="root">
    <Button name="okbtn" height="24" text="OK"/>
    <Button name="offbtn" height="24" text="Off" enabled="false"/>
    <Button name="hiddenbtn" height="24" text="Hidden" visible="false"/>
    <Button name="modalbtn" height="24" text="Modal"/>
    <Edit name="nameedit" height="24" text="Profile 1"/>
    <Combo name="ratecombo" height="24">
      <ListLabelElement text="125"/><ListLabelElement text="500"/><ListLabelElement text="1000"/>
    </Combo>
    <List name="actions" height="70">
      <ListLabelElement name="action0" text="A" height="20"/><ListLabelElement name="action1" text="B" height="20"/>
    </List>
    <HorizontalLayout height="24">
      <Option name="opta" group="g" selected="true" text="a"/>
      <Option name="optb" group="g" text="b"/>
      <CheckBox name="check" text="c"/>
    </HorizontalLayout>
    <Slider name="slider" height="20" min="0" max="100" value="40"/>
    <Progress name="progress" height="12" min="0" max="100" value="10"/>
    <TabLayout name="tabs" height="24"><Label name="page0" text="zero"/><Label name="page1" text="one"/></TabLayout>
    <HorizontalLayout name="mousepage" height="24" visible="false"><Label name="dup" text="M"/></HorizontalLayout>
    <HorizontalLayout name="padpage" height="24"><Label name="dup" text="P"/></HorizontalLayout>
  </VerticalLayout>
</Window>)";

const char* const kDialogLayout = R"(<Window size="200,100">
  <VerticalLayout><Button name="dialogok" height="30" text="OK"/></VerticalLayout>
</Window>)";

// The test window: "modalbtn" opens a modal dialog whose button closes it.
class ScriptWindow : public TestWindow {
 public:
  ScriptWindow() : TestWindow(kLayout) {}
  // The base handler records the click first. ShowModal then blocks in a nested loop until
  // dialogok closes the dialog with 42, and that code is kept in modalResult.
  void OnClick(TNotifyUI& msg) override {
    TestWindow::OnClick(msg);
    if (msg.pSender->GetName() != "modalbtn") return;
    DialogWindow dialog;
    dialog.Create(GetHWND(), "dialog", UI_WNDSTYLE_DIALOG, 0);
    modalResult = static_cast<int>(dialog.ShowModal());
  }
  int modalResult = -1;

 private:
  class DialogWindow : public TestWindow {
   public:
    DialogWindow() : TestWindow(kDialogLayout) {}
    void OnClick(TNotifyUI& msg) override {
      if (msg.pSender->GetName() == "dialogok") Close(42);
    }
  };
};

// Stands in for the program around the window. PageRoot maps a page such as "mouse" to the control
// named "mousepage" under the root, or returns nullptr when the root is not a container. Device
// and screenshot calls are recorded as text. Quit records the exit code and ends the loop that Run
// waits in.
class FakeHost : public UiScriptHost {
 public:
  explicit FakeHost(CControlUI* root) : m_root(root) {}
  CControlUI* PageRoot(const QString& page) override {
    auto* container = dynamic_cast<CContainerUI*>(m_root);
    if (!container) return nullptr;
    // Appends "page" to the page name, so "pad/dup" is searched for under padpage.
    return container->GetManager()->FindSubControlByName(m_root, page + "page");
  }
  bool Plug(const QString& kind) override { return Record("plug " + kind); }
  bool Unplug(const QString& kind) override { return Record("unplug " + kind); }
  bool Notify(const QString& kind, int usage) override { return Record(QStringLiteral("notify %1 %2").arg(kind).arg(usage)); }
  bool SaveScreenshot(const QString& file) override { return Record("screenshot " + file); }
  void Quit(int exitCode) override {
    exitCodes.push_back(exitCode);
    // loop is only set while Run is waiting, so a Quit at any other time just records its code.
    if (loop) loop->quit();
  }

  bool refuse = false;  // the devices are real, the screenshot cannot be written
  QStringList calls;
  std::vector<int> exitCodes;
  QEventLoop* loop = nullptr;

 private:
  // With refuse set, nothing is recorded and false tells the runner that the action failed.
  bool Record(const QString& call) {
    if (refuse) return false;
    calls.append(call);
    return true;
  }
  CControlUI* m_root;
};

struct RunResult {
  int exitCode = -1;
  std::string err;
};

class UiScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    window = std::make_unique<ScriptWindow>();
    ASSERT_NE(window->Create(nullptr, "script", UI_WNDSTYLE_FRAME, 0), nullptr);
    window->ShowWindow(true);
    host = std::make_unique<FakeHost>(window->GetPaintManager().GetRoot());
  }
  void TearDown() override {
    // LogEchoesEachStep turns logging on, so it is switched off again for the tests after it.
    SetLogEnabled(false);
    window.reset();
    // Lets events left pending by destroying the window run before the next test.
    QCoreApplication::processEvents();
  }
  // Runs SCRIPT to its end (at most 10 s).
  RunResult Run(const QString& script) {
    const UiScript parsed = ParseUiScript(script);
    EXPECT_TRUE(parsed.Ok()) << parsed.error.toStdString();
    QEventLoop loop;
    // Gives the host the loop, so the script's Quit can end loop.exec().
    host->loop = &loop;
    UiScriptRunner runner(*host, parsed.steps);
    // If Quit never comes, this timer ends the loop after 10 s; the runner is then unfinished and
    // the exit code stays -1.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // Capture starts before Start, so messages from every step land in result.err.
    testing::internal::CaptureStderr();
    runner.Start();
    loop.exec();
    RunResult result;
    result.err = testing::internal::GetCapturedStderr();
    // The loop is local to this call, so the host's pointer is cleared before it goes away.
    host->loop = nullptr;
    EXPECT_TRUE(runner.Finished());
    EXPECT_EQ(host->exitCodes.size(), 1u) << "the program is quit once";
    result.exitCode = runner.Finished() ? runner.ExitCode() : -1;
    return result;
  }
  template <class T>
  T* Get(const QString& name) {
    // Returns nullptr when no control has that name or it is not of type T.
    return dynamic_cast<T*>(window->GetPaintManager().FindControl(name));
  }
  std::unique_ptr<ScriptWindow> window;
  std::unique_ptr<FakeHost> host;
};

TEST_F(UiScriptRun, EveryCommandActs) {
  // The script checks several things. Selecting optb deselects opta in group g, and selecting tab
  // 1 makes page1 selected and page0 hidden. The notify value 0xE9 reaches the host as 233. The
  // click after "quit 5" must never run.
  const RunResult result = Run(
      "click okbtn\n"
      "type nameedit \"Fast  one\"\n"
      "select ratecombo 2\n"
      "select actions 1\n"
      "select tabs 1\n"
      "set slider 75\n"
      "set progress 90\n"
      "set check 1\n"
      "set optb 1\n"
      "expect optb selected\n"
      "expect opta checked false\n"
      "expect action1 selected\n"
      "expect page1 selected\n"
      "expect page0 visible false\n"
      "expect nameedit text \"Fast  one\"\n"
      "expect offbtn enabled false\n"
      "plug mouse\n"
      "notify keyboard 0xE9\n"
      "unplug mouse\n"
      "screenshot shot.png\n"
      "wait 30\n"
      "quit 5\n"
      "click okbtn\n");
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(window->clicks, QStringList({"okbtn"}));  // nothing runs after quit
  EXPECT_EQ(Get<CEditUI>("nameedit")->GetText(), "Fast  one");
  // Typing ends by leaving the edit, which sends it a kill-focus.
  EXPECT_TRUE(window->log.Lines().contains("killfocus:nameedit")) << "the edit was left";
  EXPECT_EQ(Get<CComboUI>("ratecombo")->GetCurSel(), 2);
  EXPECT_EQ(Get<CListUI>("actions")->GetCurSel(), 1);
  EXPECT_EQ(Get<CTabLayoutUI>("tabs")->GetCurSel(), 1);
  EXPECT_EQ(Get<CSliderUI>("slider")->GetValue(), 75);
  EXPECT_TRUE(window->log.Lines().contains("valuechanged:slider"));
  EXPECT_EQ(Get<CProgressUI>("progress")->GetValue(), 90);
  EXPECT_TRUE(Get<COptionUI>("check")->IsSelected());
  EXPECT_FALSE(Get<COptionUI>("opta")->IsSelected());
  EXPECT_EQ(host->calls, QStringList({"plug mouse", "notify keyboard 233", "unplug mouse", "screenshot shot.png"}));
}

TEST_F(UiScriptRun, EndOfScriptQuitsWithZero) {
  // A script with no steps still finishes, and it quits with 0.
  EXPECT_EQ(Run("# nothing but a comment\n").exitCode, 0);
}

TEST_F(UiScriptRun, KeysGoWhereTheFocusIs) {
  // Keys go to the focused control. ctrl+a selects the existing text, x replaces it and shift+y
  // adds a capital Y, giving "xY"; Return then reaches the edit.
  const RunResult result = Run(
      "click nameedit\n"
      "key ctrl+a\n"
      "key x\n"
      "key shift+y\n"
      "expect nameedit text \"xY\"\n"
      "key Return\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(window->log.Lines().contains("return:nameedit"));
}

TEST_F(UiScriptRun, StepsHandleTheModalWindowAClickOpens) {
  // The steps keep running while the click's modal loop is open: wait-for finds the dialog's
  // button, clicking it closes the dialog with 42, and the wait lets the nested loop return before
  // the last check.
  const RunResult result = Run(
      "click modalbtn\n"
      "wait-for dialogok 2000\n"
      "click dialogok\n"
      "wait 20\n"
      "expect okbtn visible\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(window->modalResult, 42);
}

TEST_F(UiScriptRun, WaitForSeesAControlThatAppearsLater) {
  // Shows hiddenbtn 100 ms in, well before wait-for's 3000 ms run out.
  QTimer::singleShot(100, window->GetHWND(), [this] { Get<CButtonUI>("hiddenbtn")->SetVisible(true); });
  const RunResult result = Run("wait-for hiddenbtn 3000\nclick hiddenbtn\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(window->clicks, QStringList({"hiddenbtn"}));
}

TEST_F(UiScriptRun, PageQualifiedNamesAndVisibleControlsComeFirst) {
  // A qualified name finds dup even on the hidden mouse page, while an unqualified name picks the
  // visible one on padpage.
  const RunResult result = Run(
      "expect mouse/dup text \"M\"\n"
      "expect pad/dup text \"P\"\n"
      "expect dup text \"P\"\n"  // the mouse page is hidden
      "expect mouse/dup visible false\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST_F(UiScriptRun, LogEchoesEachStep) {
  SetLogEnabled(true);
  const RunResult result = Run("\nclick okbtn\nquit\n");
  EXPECT_NE(result.err.find("[ui-script] 2: click okbtn"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("[ui-script] 3: quit"), std::string::npos) << result.err;
}

TEST_F(UiScriptRun, FirstFailingStepNamesItsLineAndExitsThree) {
  // Each pair is a failing line and the exact message the runner must print for it.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"click nosuch", "no control named nosuch"},
      {"click offbtn", "offbtn is disabled"},
      {"click hiddenbtn", "hiddenbtn is hidden"},
      {"type okbtn hi", "okbtn is not an edit field"},
      {"select okbtn 1", "okbtn is not a combo, list or tab layout"},
      {"select ratecombo 9", "ratecombo has no item 9 (it has 3)"},
      {"set slider 500", "500 is outside slider's range 0..100"},
      {"set check 2", "a check box or option is set to 0 or 1"},
      {"set okbtn 1", "okbtn is not a slider, progress bar, check box or option"},
      {"expect okbtn text \"Cancel\"", "expected okbtn text \"Cancel\", but it is \"OK\""},
      {"expect offbtn enabled", "expected offbtn enabled true, but it is false"},
      {"expect hiddenbtn visible", "expected hiddenbtn visible true, but it is hidden"},
      {"expect nosuch visible", "expected nosuch visible true, but it is missing"},
      {"expect okbtn visible false", "expected okbtn visible false, but it is visible"},
      {"expect okbtn checked", "okbtn is not a check box or option"},
      {"expect optb selected", "expected optb selected true, but it is false"},
      {"expect nosuch enabled", "no control named nosuch"},
      {"key ctrl+nothing", "unknown keys \"ctrl+nothing\""},
      {"wait-for nosuch 60", "nosuch did not appear within 60 ms"},
      {"wait-for hiddenbtn 60", "hiddenbtn did not become visible within 60 ms"},
      {"click keyboard/okbtn", "no control named keyboard/okbtn"},
  };
  for (const auto& [line, why] : cases) {
    window->clicks.clear();
    host->exitCodes.clear();
    const RunResult result = Run(QStringLiteral("# case\nclick okbtn\n%1\nclick okbtn\nquit 7\n").arg(line));
    EXPECT_EQ(result.exitCode, kUiScriptFailedExitCode) << line;
    EXPECT_EQ(host->exitCodes, std::vector<int>{kUiScriptFailedExitCode}) << line;
    EXPECT_EQ(result.err, "ui-script:3: " + std::string(why) + "\n") << line;
    EXPECT_EQ(window->clicks, QStringList({"okbtn"})) << line << ": no step runs after the failure";
  }
}

TEST_F(UiScriptRun, DeviceAndScreenshotStepsFailWhenTheProgramCannot) {
  // Makes every device and screenshot call fail, as a program without emulated devices or a
  // writable path would.
  host->refuse = true;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"plug mouse", "ui-script:1: plug mouse failed (emulated devices only: start with --emulate)\n"},
      {"unplug pad", "ui-script:1: unplug pad failed"},
      {"notify keyboard 1", "ui-script:1: notify keyboard failed"},
      {"screenshot /nowhere/x.png", "ui-script:1: could not write the screenshot /nowhere/x.png\n"},
  };
  for (const auto& [line, why] : cases) {
    host->exitCodes.clear();
    const RunResult result = Run(QString::fromUtf8(line));
    EXPECT_EQ(result.exitCode, kUiScriptFailedExitCode) << line;
    // rfind from position 0 checks only a prefix, since some messages go on after the part given
    // here.
    EXPECT_EQ(result.err.rfind(why, 0), 0u) << result.err;
  }
}

TEST(UiScriptFile, UnreadableFileIsAWholeFileError) {
  const UiScript script = ReadUiScriptFile("/nonexistent/script.txt");
  EXPECT_FALSE(script.Ok());
  // errorLine 0 marks a failure to read the file, as opposed to a failure on one of its lines.
  EXPECT_EQ(script.errorLine, 0);
  EXPECT_TRUE(script.error.contains("/nonexistent/script.txt"));
}

TEST(UiDriverKeys, NamesAUserWrites) {
  struct Case {
    const char* keys;
    bool valid;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  // Names are case-insensitive, and shift+Tab yields Key_Backtab with Shift. An empty name, a bare
  // modifier, an unknown word and a list of keys are all refused.
  const std::vector<Case> cases = {
      {"ctrl+a", true, Qt::Key_A, Qt::ControlModifier},
      {"Ctrl+Shift+Z", true, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
      {"Return", true, Qt::Key_Return, Qt::NoModifier},
      {"Tab", true, Qt::Key_Tab, Qt::NoModifier},
      {"shift+Tab", true, Qt::Key_Backtab, Qt::ShiftModifier},
      {"Escape", true, Qt::Key_Escape, Qt::NoModifier},
      {"space", true, Qt::Key_Space, Qt::NoModifier},
      {"x", true, Qt::Key_X, Qt::NoModifier},
      {"", false, Qt::Key_unknown, Qt::NoModifier},
      {"ctrl+", false, Qt::Key_unknown, Qt::NoModifier},
      {"nosuchkey", false, Qt::Key_unknown, Qt::NoModifier},
      {"a, b", false, Qt::Key_unknown, Qt::NoModifier},
  };
  test::App();
  for (const Case& c : cases) {
    const std::optional<QKeyCombination> parsed = CUiDriver::ParseKeys(c.keys);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.keys;
    // Key and modifiers are only compared when the text parsed and was meant to.
    if (!parsed || !c.valid) continue;
    EXPECT_EQ(parsed->key(), c.key) << c.keys;
    EXPECT_EQ(parsed->keyboardModifiers(), c.modifiers) << c.keys;
  }
}

}  // namespace
}  // namespace zodez
