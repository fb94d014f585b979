/*
 * Checks ParseAppOptions against a table of argument lists, each expected to pass or fail; for
 * failures, the error text must contain a given fragment. Two further parses check the fields an
 * accepted list fills in. They also check that --help parses alongside other options and that an
 * empty --emulate= value is accepted and stored as empty.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

namespace zodez {
namespace {

TEST(AppOptionsTest, ReadsTheOptionsAndRefusesJunk) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string errorPart;
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"--emulate", ""}, true, ""},
      {{"--emulate=mouse,pad", "--emulator-state", "s.bin"}, true, ""},
      {{"--ui-script=x.txt"}, true, ""},
      {{"--screenshot", "a.png", "--ui-script=x.txt"}, false, "do not go together"},
      {{"--emulate"}, false, "--emulate needs a value"},
      {{"--emulator-state", "s.bin"}, false, "only works with --emulate"},
      {{"--screenshot="}, false, "needs a file name"},
      {{"--frobnicate"}, false, "unknown option \"--frobnicate\""},
      {{"mouse"}, false, "unknown option"},
  };
  for (const Case& c : cases) {
    AppOptions options;
    std::string error;
    const bool ok = ParseAppOptions(c.args, options, error);
    // The first argument labels a failing case in the output, since several cases expect the same
    // result.
    EXPECT_EQ(ok, c.ok) << (c.args.empty() ? "(none)" : c.args[0]);
    if (!c.ok) {
      // Only a fragment of the message is matched, so the wording around it may change without
      // breaking the test.
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
  // Both option forms appear here: --emulate joined to its value with '=', and --emulator-state
  // and --screenshot followed by their values as separate words.
  AppOptions options;
  std::string error;
  ASSERT_TRUE(ParseAppOptions({"--emulate=mouse", "--emulator-state", "s.bin", "--screenshot", "w.png", "--help"},
                              options, error));
  EXPECT_EQ(options.emulate, "mouse");
  EXPECT_EQ(options.emulatorState, "s.bin");
  EXPECT_EQ(options.screenshot, "w.png");
  // Options not given on the command line stay off.
  EXPECT_FALSE(options.uiScript);
  EXPECT_FALSE(options.minimized);
  EXPECT_TRUE(options.help);

  AppOptions minimized;
  ASSERT_TRUE(ParseAppOptions({"--minimized", "--emulate="}, minimized, error));
  EXPECT_TRUE(minimized.minimized);
  EXPECT_EQ(minimized.emulate, "");
  EXPECT_NE(AppUsage().find("--minimized"), std::string::npos);
}

}  // namespace
}  // namespace zodez
