/*
 * Checks the update-check helpers one by one, each against literal inputs. They cover reading the
 * installed version text into a number, building the table of update targets with their request
 * keys and the selection from device versions, overriding key fields from a settings store,
 * parsing a server's JSON answer into UpdateInfo, reading the server host from settings, loading
 * and writing the last-checked date file, and the tick, confirm and close rules of the update
 * list. Files live under per-process temp paths, and each test removes what it made.
 */
#include "net/update_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "net/update_list.h"
#include "platform/settings_store.h"
#include "temp_path.h"

namespace zodez {
namespace {

// Dots are dropped and the digits joined, so "1.0.4" gives 104 and "2.10" gives 210. Reading stops
// at the first character that is neither a digit nor a dot: "1.2.3-beta" gives 123 and "v1.0"
// gives 0. Text with no digits gives 0, and a number too large for int32 is clamped to INT32_MAX.
TEST(InstalledVersion, DotsAreDroppedAndLeadingDigitsRead) {
  struct Case {
    const char* text;
    int32_t version;
  } cases[] = {
      {"1.0.4", 104}, {"1.0.0", 100}, {"2.10", 210}, {"1.2.3-beta", 123},
      {"", 0},        {"v1.0", 0},    {"..", 0},     {"99999999999", INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInstalledVersion(c.text), c.version) << c.text;
  }
  // The version the program reports for itself must be the parsed value of the ZODEZ_VERSION
  // macro.
  EXPECT_EQ(ReadInstalledVersion(), ParseInstalledVersion(ZODEZ_VERSION));
}

TEST(UpdateTargets, TableKeysAndSelection) {
  const std::vector<UpdateTarget> table = UpdateTargetTable();
  ASSERT_EQ(table.size(), static_cast<size_t>(kUpdateTargetRows));
  EXPECT_EQ(table[0].display_name, "TZ610  Dozuzu Zodez:");
  EXPECT_EQ(table[kApplicationTargetRow].chip_code, "ALL");
  EXPECT_EQ(table[kApplicationTargetRow].kind, 0);
  // Rows that share a display name must still ask under different keys.
  EXPECT_NE(BuildUpdateKey(table[2]), BuildUpdateKey(table[3]));

  UpdateTarget target;
  target.kind = 2;
  target.sub_kind = 7;
  target.maker_name = "Zen tu";
  target.chip_code = "C1";
  target.product_key = "P";
  // The key is maker_kind_chip_product_subkind. The space in the maker name is kept as it is.
  EXPECT_EQ(BuildUpdateKey(target), "Zen tu_2_C1_P_7");

  // devices is indexed by table row, and a nonzero entry selects that row. A nonzero installed
  // version selects the application row, 5. From the cases, {0x100,0,0,0,0} with 104 gives rows 0
  // and 5, and the two-entry list {0, 0x20} with 0 gives row 1 alone, so a short list is accepted.
  struct Case {
    const char* name;
    std::vector<int32_t> devices;
    int32_t installed;
    std::vector<int> rows;
  } cases[] = {
      {"nothing known", {}, 0, {}},
      {"application only", {0, 0, 0, 0, 0}, 104, {5}},
      {"mouse and application", {0x100, 0, 0, 0, 0}, 104, {0, 5}},
      {"short device list", {0, 0x20}, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto selected = SelectUpdateTargets(table, c.devices, c.installed);
    ASSERT_EQ(selected.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(selected[i].display_name, table[c.rows[i]].display_name);
      // The application row carries the installed version, and every device row carries its own
      // entry from devices.
      EXPECT_EQ(selected[i].version, c.rows[i] == 5 ? c.installed : c.devices[c.rows[i]]);
    }
  }
}

// Section "UpdateTargetN" overrides the key fields of table row N. Row 1 takes the new maker and
// sub kind but keeps its chip code. Row 2's malformed "-3x" leaves its default in place, and row
// 0, which has no section, is unchanged.
TEST(UpdateTargets, KeyFieldsComeFromSettings) {
  const auto folder = test::TempPath("net_update_keys");
  std::filesystem::remove_all(folder);
  SettingsStore settings(folder);
  ASSERT_TRUE(settings.Write("UpdateTarget1", "MakerName", "Other"));
  ASSERT_TRUE(settings.Write("UpdateTarget1", "SubKind", "9"));
  ASSERT_TRUE(settings.Write("UpdateTarget2", "SubKind", "-3x"));  // malformed: ignored
  std::vector<UpdateTarget> table = UpdateTargetTable();
  const std::vector<UpdateTarget> defaults = table;
  ApplyUpdateKeyConfiguration(table, settings);
  EXPECT_EQ(table[1].maker_name, "Other");
  EXPECT_EQ(table[1].sub_kind, 9);
  EXPECT_EQ(table[1].chip_code, defaults[1].chip_code);
  EXPECT_EQ(table[2].sub_kind, defaults[2].sub_kind);
  EXPECT_EQ(table[0].maker_name, defaults[0].maker_name);
  std::filesystem::remove_all(folder);
}

// With hex set, the local text is "V" and four hex digits (0x100 gives "V0100", 0x19 gives
// "V0019"), and the server text is "V" and the version string exactly as sent ("1A" keeps its
// case). "ffffffff" reads as negative, so it is not newer. In decimal mode the local text is
// "V104" and the server text is version_name, empty when there is none. Status 1 means newer and 7
// means anything else.
TEST(UpdateAnswer, VersionsAndStatuses) {
  struct Case {
    const char* name;
    const char* answer;
    int32_t local;
    bool hex;
    int32_t status;
    const char* local_text;
    const char* server_text;
  } cases[] = {
      {"hex newer", R"({"name":"m","version":"0104"})", 0x100, true, 1, "V0100", "V0104"},
      {"hex same", R"({"name":"m","version":"0100"})", 0x100, true, 7, "V0100", "V0100"},
      {"hex older", R"({"name":"m","version":"00ff"})", 0x100, true, 7, "V0100", "V00ff"},
      {"hex upper case", R"({"name":"m","version":"1A"})", 0x19, true, 1, "V0019", "V1A"},
      {"hex top bit is negative", R"({"name":"m","version":"ffffffff"})", 1, true, 7, "V0001", "Vffffffff"},
      {"decimal same", R"({"name":"a","version":"104","version_name":"1.0.4"})", 104, false, 7, "V104", "1.0.4"},
      {"decimal newer", R"({"name":"a","version":"105","version_name":"1.0.5"})", 104, false, 1, "V104", "1.0.5"},
      {"decimal number", R"({"name":"a","version":105,"version_name":"n"})", 104, false, 1, "V104", "n"},
      {"decimal reads leading digits", R"({"name":"a","version":"105abc"})", 104, false, 1, "V104", ""},
      {"missing version", R"({"name":"a"})", 1, true, 7, "V0001", "V"},
      {"comments allowed", "// c\n{\"name\":\"m\",/* x */\"version\":\"2\"}", 1, true, 1, "V0001", "V2"},
      {"text after the zero byte ignored", "{\"name\":\"m\",\"version\":\"2\"}\0garbage", 1, true, 1, "V0001", "V2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateInfo info;
    ASSERT_TRUE(ParseUpdateAnswer(c.answer, c.local, c.hex, info));
    EXPECT_EQ(info.status, c.status);
    EXPECT_EQ(info.local_version_text, c.local_text);
    EXPECT_EQ(info.server_version_text, c.server_text);
  }

  // Shows which JSON member fills which field: name fills title, path fills download_path, and
  // version_name and device_id fill the fields of the same names.
  UpdateInfo info;
  ASSERT_TRUE(ParseUpdateAnswer(
      R"({"name":"N","path":"http://x/f.bin","version_name":"v","version":"1","device_id":42})",
      0, true, info));
  EXPECT_EQ(info.title, "N");
  EXPECT_EQ(info.download_path, "http://x/f.bin");
  EXPECT_EQ(info.version_name, "v");
  EXPECT_EQ(info.device_id, 42);
}

// Each of these inputs must return false and leave info equal to a fresh UpdateInfo with the same
// preset title, so no field is half filled. They are roots that are not objects, members of the
// wrong type, a device_id of 4294967296 (2^32, beyond int32), fractional numbers and a cut-off
// object.
TEST(UpdateAnswer, UnusableAnswersLeaveTheInfoAlone) {
  const char* answers[] = {
      "",
      "NO_LINK_SERVER",
      "<html>404</html>",
      "[1,2]",
      "\"text\"",
      "42",
      "null",
      R"({"name":["a"]})",
      R"({"name":"n","path":{}})",
      R"({"name":"n","version":true})",
      R"({"name":"n","version":1.5})",
      R"({"name":"n","device_id":"7"})",
      R"({"name":"n","device_id":4294967296})",
      R"({"name":"n","device_id":2.5})",
      R"({"name":"n","version_name":3})",
      R"({"name":)",
  };
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    UpdateInfo info;
    info.title = "before";
    EXPECT_FALSE(ParseUpdateAnswer(answer, 1, true, info));
    UpdateInfo untouched;
    untouched.title = "before";
    EXPECT_EQ(info, untouched);
  }
  UpdateInfo deep;
  // 100000 nested open brackets must give a plain false rather than exhaust the stack.
  EXPECT_FALSE(ParseUpdateAnswer(std::string(100000, '['), 1, true, deep));
}

// An empty UpdateServer gives the NO_LINK_SERVER marker as the title. The host comes from key
// "Host" in section "Update", is kept verbatim with its port, and is empty when the store folder
// does not exist yet.
TEST(UpdateCheck, NoHostMeansNoRequestAndTheMarker) {
  const UpdateInfo info = CheckForUpdate(UpdateServer{}, "k", 1, true);
  EXPECT_EQ(info.title, "NO_LINK_SERVER");
  const auto folder = test::TempPath("net_no_host");
  std::filesystem::remove_all(folder);
  EXPECT_EQ(UpdateServerFromSettings(SettingsStore(folder)).host, "");
  SettingsStore settings(folder);
  ASSERT_TRUE(settings.Write("Update", "Host", "updates.example:8080"));
  EXPECT_EQ(UpdateServerFromSettings(settings).host, "updates.example:8080");
  std::filesystem::remove_all(folder);
}

// folder_ is <temp>/net_updatetime.<pid>/data. SetUp clears only data, so the no-folder case
// starts clean. TearDown removes the parent so that the pid directory goes as well. Store creates
// the folders because the loader is also tested with none present.
class UpdateTimeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(folder_); }
  void TearDown() override { std::filesystem::remove_all(folder_.parent_path()); }
  void Store(const std::string& text) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / kUpdateTimeFileName) << text;
  }
  std::string Content() const {
    std::ifstream in(folder_ / kUpdateTimeFileName);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder_ = test::TempPath("net_updatetime") / "data";
};

// Every stored text lacking a string at updatelasttime.value falls back to the given today text.
// The file is then rewritten, so ReadLastCheckedDate reads that same date back.
TEST_F(UpdateTimeFileTest, MissingOrUnusableDateIsReplacedByToday) {
  const char* stored[] = {
      nullptr,  // no file, no folder
      "",
      "not json",
      R"({"updatelasttime":{}})",
      R"({"updatelasttime":{"value":null}})",
      R"({"updatelasttime":{"value":7}})",
      R"({"updatelasttime":"2019-3-7"})",
      "[]",
  };
  for (const char* text : stored) {
    SCOPED_TRACE(text ? text : "(no file)");
    std::filesystem::remove_all(folder_);
    if (text) Store(text);
    EXPECT_EQ(LoadOrInitLastCheckedDate(folder_, "2026-12-1"), "2026-12-1");
    EXPECT_EQ(ReadLastCheckedDate(folder_), "2026-12-1");
  }
}

// A valid stored date is returned and the file is left byte for byte. A write gives the indented
// form shown, and the folder holds only that file afterwards.
TEST_F(UpdateTimeFileTest, StoredDateIsKeptAndWrittenInTheKnownShape) {
  Store(R"({"updatelasttime":{"value":"2019-3-7"}})");
  EXPECT_EQ(LoadOrInitLastCheckedDate(folder_, "2026-12-1"), "2019-3-7");
  EXPECT_EQ(Content(), R"({"updatelasttime":{"value":"2019-3-7"}})");  // untouched

  ASSERT_TRUE(WriteLastCheckedDate(folder_, "2020-10-31"));
  EXPECT_EQ(Content(), "{\n   \"updatelasttime\" : \n   {\n      \"value\" : \"2020-10-31\"\n   }\n}\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);  // no temp file left

  const std::string today = TodayText();
  // Four-digit year, then month and day without leading zeros, for example 2026-12-1.
  EXPECT_TRUE(std::regex_match(today, std::regex(R"(\d{4}-[1-9]\d?-[1-9]\d?)"))) << today;
}

// Statuses 1 and 2 are updates, and ConfirmUpdate turns a ticked update into 3 and disables an
// unticked one. Up-to-date 7 stays enabled whether ticked or not. By these cases, 4, 6 and 8 keep
// the window open, while 5 and 0 do not.
TEST(UpdateList, ConfirmingTicksAndClosingRules) {
  auto item = [](int32_t status, bool checked) {
    UpdateListItem entry;
    entry.info.status = status;
    entry.checked = checked;
    return entry;
  };
  struct Case {
    const char* name;
    std::vector<UpdateListItem> items;
    bool any_ticked;
    bool may_close_before;
    std::vector<int32_t> statuses_after;
    std::vector<bool> enabled_after;
    bool may_close_after;
  } cases[] = {
      // Nothing downloads a confirmed item, so it must not hold the window open.
      {"one of two updates ticked", {item(1, true), item(1, false)}, true, true, {3, 1}, {true, false}, true},
      {"status 2 counts as an update", {item(2, true), item(2, false)}, true, true, {3, 2}, {true, false}, true},
      {"up-to-date items are left alone", {item(7, false), item(7, true)}, true, true, {7, 7}, {true, true}, true},
      {"nothing ticked", {item(1, false), item(7, false)}, false, true, {1, 7}, {false, true}, true},
      {"in progress keeps the window", {item(4, false), item(8, false)}, false, false, {4, 8}, {true, true}, false},
      {"a second download step too", {item(6, false), item(5, false)}, false, false, {6, 5}, {true, true}, false},
      {"finished lets it go", {item(5, false), item(0, false)}, false, true, {5, 0}, {true, true}, true},
      {"empty list", {}, false, true, {}, {}, true},
  };
  // Not const, because ConfirmUpdate changes the items in place and the case then reads them back.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnyUpdateTicked(c.items), c.any_ticked);
    EXPECT_EQ(UpdateWindowMayClose(c.items), c.may_close_before);
    ConfirmUpdate(c.items);
    std::vector<int32_t> statuses;
    std::vector<bool> enabled;
    for (const UpdateListItem& entry : c.items) {
      statuses.push_back(entry.info.status);
      enabled.push_back(entry.enabled);
    }
    EXPECT_EQ(statuses, c.statuses_after);
    EXPECT_EQ(enabled, c.enabled_after);
    EXPECT_EQ(UpdateWindowMayClose(c.items), c.may_close_after);
  }
}

}  // namespace
}  // namespace zodez
