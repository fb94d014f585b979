/*
 * Tests the four bytes EncodeMacroEvent makes from one JSON macro event, and the delay reading
 * behind them. Per the cases, bytes 0 and 1 hold the delay little-endian, held within 0..65535.
 * Byte 2 holds Type in its low seven bits, with 0x80 added only when Action is exactly "down".
 * Byte 3 holds the low byte of Button. Fields of the wrong JSON type count as absent, and a
 * document that is not an object gives four zeros.
 */
#include "profile/macro_event.h"

#include <gtest/gtest.h>

#include "profile/json_file.h"

namespace zodez {
namespace {

struct EncodeCase {
  const char* name;
  const char* eventJson;
  MacroEvent expected;
};

// Parameterised fixture: each EncodeCase becomes one run of EncodesFourDeviceBytes.
class EncodeMacroEventTest : public ::testing::TestWithParam<EncodeCase> {};

// In the cases, Type 129 (0x81) with "up" gives 0x01 and Button 300 gives 0x2C (300 mod 256). Both
// values are cut to their bits rather than clamped, so a high Type bit is never read as a press.
TEST_P(EncodeMacroEventTest, EncodesFourDeviceBytes) {
  const Json::Value event = ParseJsonText(GetParam().eventJson);
  EXPECT_EQ(EncodeMacroEvent(event), GetParam().expected);
}

// The last argument makes each case's name field the test name, so names must stay unique and be
// valid test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Events, EncodeMacroEventTest,
    ::testing::Values(
        EncodeCase{"ButtonPressWithDelay", R"({"Action":"down","Button":4,"Type":1,"Delay":"120"})",
                   {{0x78, 0x00, 0x81, 0x04}}},
        EncodeCase{"MoveRightNoDelay", R"({"Action":"up","Button":10,"Type":4,"Delay":"0"})",
                   {{0x00, 0x00, 0x04, 0x0A}}},
        EncodeCase{"DelayFifty", R"({"Action":"down","Button":4,"Type":1,"Delay":"50"})",
                   {{0x32, 0x00, 0x81, 0x04}}},
        EncodeCase{"TwoByteDelayLittleEndian", R"({"Action":"up","Button":4,"Type":10,"Delay":"4464"})",
                   {{0x70, 0x11, 0x0A, 0x04}}},
        // A long delay is held at the longest the device can wait instead
        // of wrapping to 70000 mod 65536 = 4464.
        EncodeCase{"DelayAboveRangeIsClamped", R"({"Action":"up","Button":4,"Type":10,"Delay":"70000"})",
                   {{0xFF, 0xFF, 0x0A, 0x04}}},
        EncodeCase{"IntegerDelayAccepted", R"({"Action":"up","Button":1,"Type":1,"Delay":300})",
                   {{0x2C, 0x01, 0x01, 0x01}}},
        EncodeCase{"NegativeDelayIsZero", R"({"Action":"up","Button":1,"Type":1,"Delay":"-5"})",
                   {{0x00, 0x00, 0x01, 0x01}}},
        EncodeCase{"DelayTextStopsAtFirstNonDigit", R"({"Action":"up","Button":1,"Type":1,"Delay":" 12ms"})",
                   {{0x0C, 0x00, 0x01, 0x01}}},
        EncodeCase{"ActionIsCaseSensitive", R"({"Action":"Down","Button":2,"Type":1,"Delay":"0"})",
                   {{0x00, 0x00, 0x01, 0x02}}},
        EncodeCase{"ModifierKey", R"({"Action":"down","Button":2,"Type":9,"Delay":"1"})",
                   {{0x01, 0x00, 0x89, 0x02}}},
        EncodeCase{"WrongTypesReadAsAbsent",
                   R"({"Action":1,"Button":"4","Type":"1","Delay":[1]})", {{0, 0, 0, 0}}},
        EncodeCase{"TypeAboveSevenBitsKeepsPressBitMeaning",
                   R"({"Action":"up","Button":300,"Type":129,"Delay":"0"})", {{0, 0, 0x01, 0x2C}}},
        EncodeCase{"NotAnObject", R"([1,2,3])", {{0, 0, 0, 0}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The cases follow strtol-style reading. Leading whitespace and a sign are skipped, and reading
// stops at the first non-digit. Text with no digits gives 0, negatives give 0, and anything above
// 65535 is held at 65535, even a value past the range of long.
TEST(ParseMacroDelayTest, ReadsLikeTextToLongAndLimitsToSixteenBits) {
  const struct {
    std::string_view text;
    uint16_t expected;
  } cases[] = {
      {"", 0},        {"abc", 0},         {"42", 42},       {"+7", 7},
      {"\t 9x", 9},   {"65535", 65535},   {"65536", 65535}, {"99999999999999999999", 65535},
      {"-1", 0},      {"0012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMacroDelay(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace zodez
