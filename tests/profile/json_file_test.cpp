/*
 * Tests the JSON file layer. UTF-8 is widened with a per-byte Latin-1 fallback for invalid
 * sequences, and wide text is narrowed with replacement of unstorable code points. Typed accessors
 * treat a wrong type as absent, and parsing refuses damage and excessive nesting. File reads are
 * bounded by size and file type, and writes must leave either the old or the new document whole
 * under an injected failure at each step or a SIGKILL. Timestamp identifiers must stay unique
 * under a frozen clock. Each test uses its own temporary folder, and the fault fixture clears its
 * hook after each case.
 */
#include "profile/json_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>

#include "temp_folder.h"

namespace zodez {
namespace {

// Reads the raw bytes, so the tests can check the exact encoding that was written.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::filesystem::path& path, const std::string& bytes) {
  // Writes the bytes unchanged, with no JSON encoding, to plant files directly.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TextConversion, WidensUtf8AndReadsStrayBytesAsLatin1) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"ascii", "Profile 1", L"Profile 1"},
      {"two-byte", "Caf\xC3\xA9", L"Caf\u00E9"},
      {"three-byte", "\xE9\xBC\xA0\xE6\xA0\x87", L"\u9F20\u6807"},
      {"four-byte", "\xF0\x9F\x8E\xAE", L"\U0001F3AE"},
      {"latin-1 byte", "Caf\xE9", L"Caf\u00E9"},
      {"truncated sequence at end", "ab\xE9\xBC", L"ab\u00E9\u00BC"},
      {"overlong slash", "\xC0\xAF", L"\u00C0\u00AF"},
      {"encoded surrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u0080"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", L"\u00F4\u0090\u0080\u0080"},
      {"lone continuation", "\x80x", L"\u0080x"},
  };
  // A well-formed sequence becomes one code point. Truncated, overlong, surrogate, above-U+10FFFF
  // or stray continuation bytes each become the code point of the same value, so "\xC0\xAF" widens
  // to U+00C0 U+00AF.
  for (const auto& c : cases) EXPECT_EQ(WidenText(c.bytes), c.wide) << c.name;
}

TEST(TextConversion, NonAsciiNamesRoundTrip) {
  for (const std::wstring name : {L"Caf\u00E9", L"\u9F20\u6807 \u914D\u7F6E", L"\U0001F3AE Zodez", L""}) {
    // The empty string and a code point beyond U+FFFF must also survive the narrow-then-widen
    // round trip.
    EXPECT_EQ(WidenText(NarrowText(name)), name);
  }
  // Code points that cannot be stored become the replacement character.
  EXPECT_EQ(NarrowText(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(NarrowText(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(JsonAccessors, WrongTypesReadAsAbsent) {
  const Json::Value doc = ParseJsonText(R"({
    "int": 7, "neg": -3, "big": 4294967295, "real": 3.0, "frac": 3.5,
    "text": "12", "flag": true, "null": null, "list": [1, 2], "obj": {"a": 1}
  })");
  ASSERT_TRUE(doc.isObject());
  struct Case {
    const char* key;
    std::int64_t as_int;
    bool as_bool;
    std::string as_string;
  } cases[] = {
      {"int", 7, true, "-"},       {"neg", -3, true, "-"},     {"big", 4294967295LL, true, "-"},
      {"real", 3, true, "-"},      {"frac", -1, true, "-"},    {"text", -1, false, "12"},
      {"flag", -1, true, "-"},     {"null", -1, false, "-"},   {"list", -1, false, "-"},
      {"obj", -1, false, "-"},     {"missing", -1, false, "-"},
  };
  // JsonInt accepts integers and whole reals (3.0 gives 3) but gives the fallback for 3.5, text,
  // booleans, null and containers. JsonBool is true for every number and for true here. JsonString
  // accepts only strings.
  for (const auto& c : cases) {
    const Json::Value& v = JsonMember(doc, c.key);
    EXPECT_EQ(JsonInt(v, -1), c.as_int) << c.key;
    EXPECT_EQ(JsonBool(v, false), c.as_bool) << c.key;
    EXPECT_EQ(JsonString(v, "-"), c.as_string) << c.key;
  }
  // Members and elements of values that are not objects or arrays are absent.
  EXPECT_TRUE(JsonMember(JsonMember(doc, "list"), "a").isNull());
  EXPECT_TRUE(JsonElement(JsonMember(doc, "obj"), 0).isNull());
  EXPECT_TRUE(JsonElement(JsonMember(doc, "list"), 2).isNull());
  // JsonArraySize of an object is 0.
  EXPECT_EQ(JsonArraySize(JsonMember(doc, "obj")), 0u);
}

TEST(JsonAccessors, WritingIntoAValueOfTheWrongTypeReplacesIt) {
  Json::Value section = ParseJsonText(R"({"DPIStages": "broken", "KeyList": 5})");
  // JsonObjectMember turns the string into an object. JsonArrayElement turns the number into an
  // array grown to index 1, leaving element 0 null.
  JsonObjectMember(JsonObjectMember(section, "DPIStages"), "StageActive") = 2;
  JsonObjectMember(JsonArrayElement(JsonObjectMember(section, "KeyList"), 1), "Assignment") = 9;
  EXPECT_EQ(section["DPIStages"]["StageActive"].asInt(), 2);
  EXPECT_TRUE(section["KeyList"][0].isNull());
  EXPECT_EQ(section["KeyList"][1]["Assignment"].asInt(), 9);
}

TEST(ParseJsonText, AcceptsOneValueAndRefusesDamage) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  } cases[] = {
      {"object", R"({"a": [1, 2, {"b": "c"}]})", true},
      {"comments kept", "// note\n{\"a\": 1 /* one */}\n", true},
      {"empty", "", false},
      {"truncated", R"({"a": [1, 2)", false},
      {"trailing garbage", R"({"a": 1} xyz)", false},
      {"nested within limit", std::string(kMaxJsonDepth - 2, '[') + std::string(kMaxJsonDepth - 2, ']'), true},
      {"nested too deep", std::string(100000, '[') + std::string(100000, ']'), false},
      {"unterminated deep", std::string(200000, '{'), false},
      {"binary", std::string("\0\xFF\xFE{", 4), false},
  };
  // A failed parse returns a null value, so isNull is the failure signal, and empty text also
  // counts as failure.
  for (const auto& c : cases) EXPECT_EQ(!ParseJsonText(c.text).isNull(), c.parses) << c.name;
}

TEST(ReadJsonDocument, MissingUnreadableOrHugeFilesReadAsNull) {
  TempFolder dir;
  EXPECT_TRUE(ReadJsonDocument(dir.path() / "missing.Json").isNull());
  EXPECT_TRUE(ReadJsonDocument(dir.path()).isNull()) << "a folder";
  // readjsonFile returns an empty string for a device file and for a file one byte over
  // kMaxJsonFileBytes. resize_file pads the file with zeros, so the size passes the limit without
  // writing those bytes.
  EXPECT_EQ(readjsonFile("/dev/zero"), "") << "not a regular file";
  const auto huge = dir.path() / "huge.Json";
  Spit(huge, "{}");
  std::filesystem::resize_file(huge, kMaxJsonFileBytes + 1);
  EXPECT_EQ(readjsonFile(huge), "");
  const auto good = dir.path() / "good.Json";
  Spit(good, R"({"profilename": "x"})");
  EXPECT_EQ(ReadJsonDocument(good)["profilename"].asString(), "x");
}

TEST(WirteJsonFile, WritesReadableUtf8AndReportsFailure) {
  TempFolder dir;
  Json::Value doc;
  doc["profilename"] = NarrowText(L"\u9F20\u6807");
  const auto path = dir.path() / "p.Json";
  ASSERT_EQ(wirtejsonFile(path, doc), kJsonWritten);
  EXPECT_NE(Slurp(path).find("\xE9\xBC\xA0\xE6\xA0\x87"), std::string::npos) << "UTF-8, not \\u escapes";
  EXPECT_EQ(ReadJsonDocument(path), doc);
  // A write into a folder that does not exist reports kJsonWriteFailed.
  EXPECT_EQ(wirtejsonFile(dir.path() / "no-such-folder" / "p.Json", doc), kJsonWriteFailed);
}

class WriteFault : public ::testing::TestWithParam<WriteStep> {
 protected:
  // Clears the hook, so a failing step does not carry over into later tests.
  void TearDown() override { SetWriteFaultHookForTesting({}); }
};

TEST_P(WriteFault, InterruptedSaveKeepsTheOldFileWhole) {
  TempFolder dir;
  const auto path = dir.path() / "p.Json";
  Json::Value old_doc, new_doc;
  old_doc["profilename"] = "old";
  new_doc["profilename"] = "new";
  ASSERT_EQ(wirtejsonFile(path, old_doc), kJsonWritten);
  const WriteStep failing = GetParam();
  // The hook returns true only for this case's step, which makes that step fail.
  SetWriteFaultHookForTesting([failing](WriteStep step) { return step == failing; });
  EXPECT_EQ(wirtejsonFile(path, new_doc), kJsonWriteFailed);
  const Json::Value after = ReadJsonDocument(path);
  // Up to the rename the old document stays; a failed folder sync comes after
  // the new one is in place. Either way the file is whole.
  EXPECT_EQ(after, failing == WriteStep::SyncFolder ? new_doc : old_doc);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Runs the fault test once for each step of a write, from creating the temporary file to syncing
// the folder.
INSTANTIATE_TEST_SUITE_P(EveryStep, WriteFault,
                         ::testing::Values(WriteStep::CreateTemp, WriteStep::Write, WriteStep::SyncFile,
                                           WriteStep::Rename, WriteStep::SyncFolder));

// A child process rewrites the file in a loop, alternating a and the 64 KiB b, until it is killed.
// Afterwards the file must parse as exactly one of the two. The delay grows by 7 ms per round,
// from 20 ms to 48 ms, so the kill lands at varied points.
TEST(WirteJsonFile, AProcessKilledMidSaveLeavesTheOldOrTheNewDocument) {
  TempFolder dir;
  const auto path = dir.path() / "p.Json";
  Json::Value a, b;
  a["profilename"] = "a";
  b["profilename"] = "b";
  b["Device"][0]["padding"] = std::string(64 * 1024, 'x');  // a longer write
  ASSERT_EQ(wirtejsonFile(path, a), kJsonWritten);
  for (int round = 0; round < 5; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop; only the SIGKILL ends it.
      for (int i = 0;; ++i) (void)wirtejsonFile(path, i % 2 ? a : b);
    }
    usleep(20000 + round * 7000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const Json::Value after = ReadJsonDocument(path);
    EXPECT_TRUE(after == a || after == b) << "round " << round;
  }
}

TEST(TimeStampId, HasTheFixedFormat) {
  // The pattern is a four-digit year, then month, day, hour, minute and second as two digits each
  // and milliseconds as three, joined by underscores.
  EXPECT_TRUE(std::regex_match(MakeTimeStampId(), std::regex(R"(\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d\d\d)")));
}

TEST(TimeStampId, NeverRepeatsAndSkipsNamesInUse) {
  // Fixed: with the clock standing still two profiles used to get one name.
  const auto frozen = std::chrono::system_clock::now();
  // With the clock stuck at one instant, Next must find each later free name by itself. The first
  // formatted name already exists as a .Json file and must be skipped, and 2000 calls must give
  // 2000 distinct ids.
  TimeStampIdSource source([frozen] { return frozen; });
  TempFolder dir;
  const std::string first_free = FormatTimeStampId(frozen);
  Spit(dir.path() / (first_free + ".Json"), "{}");
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = source.Next(dir.path(), ".Json");
    EXPECT_TRUE(seen.insert(id).second) << id;
    EXPECT_NE(id, first_free);
  }
  // An identifier whose file exists under another extension stays usable.
  TimeStampIdSource other([frozen] { return frozen; });
  // Existence is checked per extension, so a fresh source asking for ".mac" gets the name that
  // only a .Json file holds.
  EXPECT_EQ(other.Next(dir.path(), ".mac"), first_free);
}

}  // namespace
}  // namespace zodez
