// The ui-script text: every command's words, quoting and comments, and the
// line an error is reported on.

#include <gtest/gtest.h>

#include "app/ui_script_parser.h"

namespace zodez {
namespace {

// One well-formed line and every field of the single step it must parse to. Fields a command does
// not use keep the defaults shown: empty strings, 0, Visible and true.
struct GoodLine {
  const char* text;
  UiCommand command;
  const char* target;
  const char* extra;  // the step's text
  int number;
  UiCheck check;
  bool expected;
};

TEST(UiScriptParser, ReadsEveryCommand) {
  // The cases cover several rules: quotes keep inner spaces, backslash escapes a quote or a
  // backslash, a # inside quotes is text rather than a comment, numbers may be hex (0xE9 is 233),
  // and wait-for without a time uses kUiScriptWaitForDefaultMs. They also show that leading
  // spaces, a trailing comment and a trailing \r are all ignored.
  const std::vector<GoodLine> cases = {
      {"wait 250", UiCommand::Wait, "", "", 250, UiCheck::Visible, true},
      {"wait-for okbtn", UiCommand::WaitFor, "okbtn", "", kUiScriptWaitForDefaultMs, UiCheck::Visible, true},
      {"wait-for mouse/dpi_label 1500", UiCommand::WaitFor, "mouse/dpi_label", "", 1500, UiCheck::Visible, true},
      {"click closebtn", UiCommand::Click, "closebtn", "", 0, UiCheck::Visible, true},
      {"type nameedit \"My  profile\"", UiCommand::Type, "nameedit", "My  profile", 0, UiCheck::Visible, true},
      {"type nameedit \"say \\\"hi\\\" \\\\ o/\"", UiCommand::Type, "nameedit", "say \"hi\" \\ o/", 0, UiCheck::Visible,
       true},
      {"type nameedit \"\"", UiCommand::Type, "nameedit", "", 0, UiCheck::Visible, true},
      {"type nameedit \"#1 # kept\"", UiCommand::Type, "nameedit", "#1 # kept", 0, UiCheck::Visible, true},
      {"key ctrl+a", UiCommand::Key, "ctrl+a", "", 0, UiCheck::Visible, true},
      {"select pad/ratecombo 2", UiCommand::Select, "pad/ratecombo", "", 2, UiCheck::Visible, true},
      {"set slider -5", UiCommand::Set, "slider", "", -5, UiCheck::Visible, true},
      {"screenshot \"out dir/shot.png\"", UiCommand::Screenshot, "out dir/shot.png", "", 0, UiCheck::Visible, true},
      {"expect okbtn visible", UiCommand::Expect, "okbtn", "", 0, UiCheck::Visible, true},
      {"expect okbtn enabled false", UiCommand::Expect, "okbtn", "", 0, UiCheck::Enabled, false},
      {"expect check checked true", UiCommand::Expect, "check", "", 0, UiCheck::Checked, true},
      {"expect keyboard/opt selected false", UiCommand::Expect, "keyboard/opt", "", 0, UiCheck::Selected, false},
      {"expect title text \"Zodez 1\"", UiCommand::Expect, "title", "Zodez 1", 0, UiCheck::Text, true},
      {"plug headset", UiCommand::Plug, "headset", "", 0, UiCheck::Visible, true},
      {"unplug pad", UiCommand::Unplug, "pad", "", 0, UiCheck::Visible, true},
      {"notify keyboard 0xE9", UiCommand::Notify, "keyboard", "", 0xE9, UiCheck::Visible, true},
      {"notify mouse 205", UiCommand::Notify, "mouse", "", 205, UiCheck::Visible, true},
      {"quit", UiCommand::Quit, "", "", 0, UiCheck::Visible, true},
      {"  quit 4   # done\r", UiCommand::Quit, "", "", 4, UiCheck::Visible, true},
  };
  for (const GoodLine& c : cases) {
    const UiScript script = ParseUiScript(QString::fromUtf8(c.text));
    ASSERT_TRUE(script.Ok()) << c.text << ": " << script.error.toStdString();
    ASSERT_EQ(script.steps.size(), 1u) << c.text;
    const UiStep& step = script.steps[0];
    EXPECT_EQ(step.line, 1) << c.text;
    EXPECT_EQ(step.command, c.command) << c.text;
    EXPECT_EQ(step.target, QString::fromUtf8(c.target)) << c.text;
    EXPECT_EQ(step.text, QString::fromUtf8(c.extra)) << c.text;
    EXPECT_EQ(step.number, c.number) << c.text;
    EXPECT_EQ(step.check, c.check) << c.text;
    EXPECT_EQ(step.expected, c.expected) << c.text;
  }
}

TEST(UiScriptParser, SkipsBlankAndCommentLinesButCountsThem) {
  const UiScript script = ParseUiScript("# a script\n\n   \nclick okbtn # press it\r\n\t# more\nquit\n");
  ASSERT_TRUE(script.Ok()) << script.error.toStdString();
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(script.steps[0].line, 4);
  EXPECT_EQ(script.steps[0].source, "click okbtn # press it");
  EXPECT_EQ(script.steps[1].line, 6);
  // An empty script is valid and has no steps.
  EXPECT_TRUE(ParseUiScript("").Ok());
  EXPECT_TRUE(ParseUiScript("").steps.empty());
}

TEST(UiScriptParser, ReportsTheFirstBadLineAndWhy) {
  // Each pair is a line and a fragment its error message must contain; the match is by substring,
  // not equality.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"jump okbtn", "unknown command \"jump\""},
      {"click", "click needs more words: usage: click NAME"},
      {"click a b", "click has too many words"},
      {"wait", "usage: wait MS"},
      {"wait soon", "MS must be a number from 0 to 3600000, not \"soon\""},
      {"wait -1", "MS must be a number"},
      {"wait-for okbtn 10 20", "too many words"},
      {"type nameedit", "usage: type NAME TEXT"},
      {"type nameedit \"open", "a quote is not closed"},
      {"type nameedit \"a\"b", "a closing quote must end its word"},
      {"select combo -1", "INDEX must be a number"},
      {"set slider high", "VALUE must be a number"},
      {"expect okbtn", "usage: expect NAME"},
      {"expect okbtn shiny", "unknown check \"shiny\""},
      {"expect okbtn visible maybe", "expected true or false, not \"maybe\""},
      {"expect title text", "needs the VALUE"},
      {"plug toaster", "unknown device kind \"toaster\""},
      {"notify mouse 70000", "USAGE must be a number from 0 to 65535"},
      {"notify mouse", "usage: notify KIND USAGE"},
      {"quit 256", "CODE must be a number from 0 to 255"},
      {"click tray/okbtn", "unknown page \"tray\""},
      {"click mouse/", "\"mouse/\" is not PAGE/NAME"},
      {"click mouse/a/b", "is not PAGE/NAME"},
      {"screenshot \"\"", "screenshot needs a file name"},
  };
  for (const auto& [line, why] : cases) {
    const UiScript script = ParseUiScript(QStringLiteral("# first\nwait 1\n%1\nquit\n").arg(QString::fromUtf8(line)));
    EXPECT_FALSE(script.Ok()) << line;
    EXPECT_EQ(script.errorLine, 3) << line;
    EXPECT_TRUE(script.error.contains(QString::fromUtf8(why))) << line << " gave: " << script.error.toStdString();
    EXPECT_TRUE(script.steps.empty()) << line;
  }
}

TEST(UiScriptParser, ErrorTextNamesTheLine) {
  EXPECT_EQ(UiScriptErrorText(12, "no control named x"), "ui-script:12: no control named x");
  EXPECT_EQ(UiScriptErrorText(0, "cannot read s.txt"), "ui-script: cannot read s.txt");
}

}  // namespace
}  // namespace zodez
