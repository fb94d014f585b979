// zodezctl update check against a loopback update server: the connected
// mouse and the program are asked about, each with its own version; a server
// that cannot be reached ends with exit 3.

#include <gtest/gtest.h>
#include <json/value.h>

#include "loopback_server.h"
#include "profile/json_file.h"
#include "zodezctl_run.h"

namespace zodez::test {
namespace {

TEST(ZodezctlUpdate, ReportsEveryTargetWithTheServersVersion) {
  CtlSandbox box;
  LoopbackServer server([](const std::string&) {
    return HttpReply(200, R"({"version":"0200","name":"n","path":"/p","version_name":"2.0.0","device_id":1})");
  });
  const RunResult result = box.RunRaw({"--json", "--emulate", "mouse", "update", "check", "--server", server.HostPort()});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Json::Value report = ParseJsonText(result.out);
  EXPECT_EQ(report["state"].asInt(), 1);
  ASSERT_EQ(report["targets"].size(), 2u);  // the emulated mouse and the program
  EXPECT_EQ(report["targets"][0]["localVersion"].asString(), "V0102");
  EXPECT_EQ(report["targets"][0]["serverVersion"].asString(), "V0200");
  EXPECT_EQ(report["targets"][0]["status"].asInt(), 1);
  // The mouse's HID version went out in hexadecimal.
  const auto requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.front().find("version=102"), std::string::npos) << requests.front();
}

TEST(ZodezctlUpdate, UnreachableServerIsExitThree) {
  CtlSandbox box;
  RefusingPort port;
  const RunResult result =
      box.RunRaw({"--emulate", "mouse", "update", "check", "--server", "127.0.0.1:" + std::to_string(port.Port())});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find("did not answer"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("no answer"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace zodez::test
