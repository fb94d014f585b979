// The shipped udev rule must give access to exactly the devices the
// interface slot table can claim: a row added to the table without a rule
// line leaves that device unusable without root.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "device/device_tables.h"

namespace zodez {
namespace {

using VidPid = std::pair<unsigned, unsigned>;

TEST(UdevRule, CoversEverySupportedDeviceAndNothingElse) {
  std::ifstream file(std::string(ZODEZ_SOURCE_DIR) + "/dist/70-zodez.rules");
  ASSERT_TRUE(file) << "dist/70-zodez.rules is missing";
  const std::regex line(R"re(^ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)re");
  std::set<VidPid> ruled;
  std::string text;
  bool hidrawOnly = false;
  while (std::getline(file, text)) {
    if (text == R"(SUBSYSTEM!="hidraw", GOTO="zodez_end")") hidrawOnly = true;
    std::smatch match;
    if (std::regex_match(text, match, line)) {
      ruled.insert({std::stoul(match[1], nullptr, 16), std::stoul(match[2], nullptr, 16)});
    } else if (!text.starts_with("#")) {
      EXPECT_EQ(text.find("uaccess"), std::string::npos) << "unexpected rule line: " << text;
    }
  }
  EXPECT_TRUE(hidrawOnly) << "the rule must only touch hidraw nodes";

  std::set<VidPid> supported;
  for (const DeviceSlot& row : InterfaceSlotTable()) {
    if (row.vendorId != 0) supported.insert({row.vendorId, row.productId});
  }
  EXPECT_EQ(ruled, supported);
}

}  // namespace
}  // namespace zodez
