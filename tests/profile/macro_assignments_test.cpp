/*
 * Tests that removing one macro rewrites key assignments that point at macros: first on a single
 * assignment, then across the Device sections of one profile document, then across every profile
 * file of a folder. In the cases shown, an assignment whose first byte is 0x70 or 0x71 names a
 * macro by its position in the second byte. Positions after the removed one move down by one. The
 * removed position falls back to the key's default code, or to 0 when the key has none.
 */
#include "profile/macro_assignments.h"

#include <gtest/gtest.h>

#include "macro_test_files.h"
#include "profile/json_file.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::ReadText;
using testing::WriteText;

// Removing the second of three macros (position 1). Without the rewrite a
// key on position 2 would point past the end and a key on position 1 would
// start the former third macro.
TEST(RemapMacroAssignmentTest, KeysKeepTheirMacroAfterARemoval) {
  // Fallback for keys that named the removed macro; it goes in as the second argument of
  // RemapMacroAssignment.
  const KeyAssignment defaultCode{0x10, 0x04, 0x00};
  const struct {
    const char* name;
    KeyAssignment current;
    KeyAssignment expected;
  } cases[] = {
      {"before the removed one", {0x70, 0, 2}, {0x70, 0, 2}},
      {"the removed one", {0x70, 1, 3}, defaultCode},
      {"the removed one, counted", {0x71, 1, 10}, defaultCode},
      {"after the removed one", {0x70, 2, 1}, {0x70, 1, 1}},
      {"after, counted", {0x71, 49, 200}, {0x71, 48, 200}},
      {"not a macro", {0x72, 2, 0}, {0x72, 2, 0}},
      {"keyboard key", {0x20, 2, 4}, {0x20, 2, 4}},
  };
  // Every case removes position 1. Position 0 is kept, 2 becomes 1 and 49 becomes 48 with the
  // third byte untouched. First bytes 0x72 and 0x20 are left alone even on position 2.
  for (const auto& c : cases) {
    EXPECT_EQ(RemapMacroAssignment(c.current, defaultCode, 1), c.expected) << c.name;
  }
}

TEST(RemapProfileMacroAssignmentsTest, RewritesEveryDeviceSectionAndSkipsWrongTypes) {
  // Only integer Assignment values in array KeyLists are expected to change. The call must still
  // succeed with a text value, a bare number, a null section and an object-valued KeyList among
  // them.
  Json::Value profile = ParseJsonText(R"({
    "profilename": "p",
    "Device": [
      {"KeyList": [{"Assignment": 7340544, "DefaultAssignment": 1048832},
                   {"Assignment": "7340544"},
                   5,
                   {"Assignment": 7340288}]},
      null,
      {"KeyList": {"Assignment": 7340544}},
      {"KeyList": [{"Assignment": 7406080}]}
    ]})");
  ASSERT_TRUE(RemapProfileMacroAssignments(profile, 1));
  const Json::Value& first = profile["Device"][0]["KeyList"];
  // 7340544 is 0x700200, so position 2 moves down to 1.
  EXPECT_EQ(first[0]["Assignment"].asInt(), 0x700100);
  EXPECT_EQ(first[1]["Assignment"].asString(), "7340544");
  EXPECT_EQ(first[2].asInt(), 5);
  EXPECT_EQ(first[3]["Assignment"].asInt(), 0);  // removed macro, no default code
  // 7406080 is 0x710200; the 0x71 form moves from position 2 to 1 in the same way.
  EXPECT_EQ(profile["Device"][3]["KeyList"][0]["Assignment"].asInt(), 0x710100);
  EXPECT_EQ(profile["profilename"].asString(), "p");
}

TEST(RemapMacroAssignmentsTest, RewritesOnlyChangedProfileFiles) {
  TempFolder folder;
  const auto at = [&](const char* name) { return folder.path() / name; };
  // Only files ending in ".Json" count as profiles. changed.Json names position 2 (0x700200) and
  // unchanged.Json names position 0 (0x700000). macro.config holds the same content as
  // changed.Json, yet it must stay as written.
  WriteText(at("changed.Json"), R"({"Device":[{"KeyList":[{"Assignment":7340544}]}]})");
  const std::string unchanged = R"({"Device":[{"KeyList":[{"Assignment":7340032}]}]})";
  WriteText(at("unchanged.Json"), unchanged);
  const std::string damaged = R"({"Device":[{"KeyList":[{"Assignment":7340544})";
  WriteText(at("damaged.Json"), damaged);
  const std::string notProfile = R"({"Device":[{"KeyList":[{"Assignment":7340544}]}]})";
  WriteText(at("macro.config"), notProfile);

  const MacroRemapSummary summary = RemapMacroAssignments(folder.path(), 1);
  EXPECT_EQ(summary.profilesRewritten, 1u);
  // The unparsable damaged.Json is neither rewritten nor counted as a failure.
  EXPECT_EQ(summary.profilesFailed, 0u);
  EXPECT_EQ(ReadJsonDocument(at("changed.Json"))["Device"][0]["KeyList"][0]["Assignment"].asInt(),
            0x700100);
  // A profile with nothing to remap keeps its exact bytes.
  EXPECT_EQ(ReadText(at("unchanged.Json")), unchanged);
  EXPECT_EQ(ReadText(at("damaged.Json")), damaged);
  EXPECT_EQ(ReadText(at("macro.config")), notProfile);
}

TEST(RemapMacroAssignmentsTest, MissingFolderChangesNothing) {
  // A folder that does not exist gives zero counts rather than an error.
  const MacroRemapSummary summary = RemapMacroAssignments("/nonexistent/zodez-folder", 0);
  EXPECT_EQ(summary.profilesRewritten + summary.profilesFailed, 0u);
}

}  // namespace
}  // namespace zodez
