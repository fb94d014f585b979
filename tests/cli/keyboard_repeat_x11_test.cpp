// zodezctl keyboard repeat on the private X server of the x11 test stage:
// the page's steps reach the server's auto-repeat, as "xset q" shows it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>

#include "platform/key_repeat.h"
#include "x11_test_display.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

// What "xset q" prints about auto-repeat; empty when xset is not installed.
std::string XsetQuery() {
  FILE* pipe = ::popen("xset q 2>/dev/null", "r");
  if (pipe == nullptr) return {};
  std::string text;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
  ::pclose(pipe);
  return text;
}

TEST(ZodezctlKeyboardRepeatX11, StepsReachTheServersAutoRepeat) {
  if (auto why = zodez::testing::WhyNoPrivateX11Display()) GTEST_SKIP() << *why;
  const std::string display = std::getenv("DISPLAY");
  const std::pair<std::vector<std::string>, KeyRepeatTiming> cases[] = {
      {{"--delay", "3", "--rate", "2"}, {1000, 44}},
      {{"--delay", "0"}, {250, 44}},  // the rate stays the profile's
      {{"--rate", "0"}, {250, 115}},
  };
  CtlSandbox box;
  for (const auto& [options, timing] : cases) {
    std::vector<std::string> args{"keyboard", "repeat"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult run = box.RunRaw(args, {"DISPLAY=" + display});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("X11"), std::string::npos) << run.out;

    const auto x11 = CreateX11KeyRepeat();
    ASSERT_TRUE(x11);
    EXPECT_EQ(x11->Read(), timing);
    const std::string xset = XsetQuery();
    if (xset.empty()) continue;  // package x11-xserver-utils
    std::smatch match;
    ASSERT_TRUE(std::regex_search(xset, match, std::regex(R"(auto repeat delay:\s+(\d+)\s+repeat rate:\s+(\d+))")))
        << xset;
    EXPECT_EQ(std::stoul(match[1]), timing.delayMs);
    EXPECT_EQ(std::stoul(match[2]), 1000 / timing.intervalMs);
  }
}

}  // namespace
}  // namespace zodez::test
