/*
 * Tests the byte image of a macro set. BuildMacroImage lays out given event lists;
 * BuildMacroImageFromLibrary first reads a folder's list file and each listed .mac file. The image
 * starts with a 16-byte header: 0xAA 0x55, then the total length and the macro count as
 * little-endian 16-bit values, then ten zero bytes. One 16-bit offset per macro follows. Each
 * macro is then a 16-bit event count, two zero bytes and four bytes per event. An image larger
 * than the given capacity, or larger than the 16-bit length can state, is refused.
 */
#include "profile/macro_image.h"

#include <gtest/gtest.h>

#include "macro_test_files.h"
#include "temp_folder.h"

namespace zodez {
namespace {

using testing::MacroFileWithEvents;
using testing::MacroListOf;
using testing::WriteText;

// Puts the delay little-endian in the first two bytes of each event, so the events of a macro can
// be told apart by reading them back with U16At.
MacroEventList EventsWithDelays(std::initializer_list<uint16_t> delays) {
  MacroEventList events;
  for (uint16_t d : delays) {
    events.push_back({{static_cast<uint8_t>(d), static_cast<uint8_t>(d >> 8), 0x8A, 0x04}});
  }
  return events;
}

// Reads the little-endian 16-bit value at the given offset of the image.
uint16_t U16At(const MacroImage& image, std::size_t at) {
  return static_cast<uint16_t>(image.at(at) | (image.at(at + 1) << 8));
}

TEST(BuildMacroImageTest, LaysOutHeaderOffsetsAndMacrosInListOrder) {
  const std::vector<MacroEventList> macros = {EventsWithDelays({1, 2, 3}),
                                              EventsWithDelays({4, 5, 6, 7, 8})};
  const std::optional<MacroImage> image = BuildMacroImage(macros, 4096);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), 60u);  // 16 + 6 x 2 + 4 x 8
  EXPECT_EQ(image->at(0), 0xAA);
  EXPECT_EQ(image->at(1), 0x55);
  EXPECT_EQ(U16At(*image, 2), 60);
  EXPECT_EQ(U16At(*image, 4), 2);
  for (std::size_t i = 6; i < 16; ++i) EXPECT_EQ(image->at(i), 0) << "reserved byte " << i;
  // The offsets follow from the layout. The first macro sits at 16 + 2 x 2 = 20; the second at 20
  // + 4 + 3 x 4 = 36.
  EXPECT_EQ(U16At(*image, 16), 20);
  EXPECT_EQ(U16At(*image, 18), 36);
  // First macro: count 3, two zero bytes, events with delays 1..3.
  EXPECT_EQ(U16At(*image, 20), 3);
  EXPECT_EQ(U16At(*image, 22), 0);
  EXPECT_EQ(U16At(*image, 24), 1);
  EXPECT_EQ(image->at(26), 0x8A);
  EXPECT_EQ(image->at(27), 0x04);
  EXPECT_EQ(U16At(*image, 32), 3);
  // Second macro at 36: count 5, events with delays 4..8.
  EXPECT_EQ(U16At(*image, 36), 5);
  EXPECT_EQ(U16At(*image, 40), 4);
  EXPECT_EQ(U16At(*image, 56), 8);
}

TEST(BuildMacroImageTest, RefusesASetLargerThanTheMacroArea) {
  const std::vector<MacroEventList> macros = {EventsWithDelays({1, 2, 3}),
                                              EventsWithDelays({4, 5, 6, 7, 8})};
  const struct {
    std::size_t capacity;
    bool fits;
  } cases[] = {{60, true}, {59, false}, {0, false}, {128, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(BuildMacroImage(macros, c.capacity).has_value(), c.fits) << c.capacity;
  }
}

TEST(BuildMacroImageTest, RefusesALengthTheHeaderCannotHold) {
  // 20000 events need 80000 bytes, more than the 65535 the length field at offset 2 can hold. The
  // image is refused even though the capacity is 1 MiB.
  const std::vector<MacroEventList> macros = {MacroEventList(20000)};  // 80 kB of events
  EXPECT_FALSE(BuildMacroImage(macros, 1u << 20));
}

class MacroImageFromLibraryTest : public ::testing::Test {
 protected:
  // The library sits in a subfolder so that a guid such as "../escape" can name a real file just
  // outside it.
  void SetUp() override { std::filesystem::create_directory(library_); }
  std::filesystem::path At(const std::string& name) const { return library_ / name; }

  TempFolder root_;
  std::filesystem::path library_ = root_.path() / "zodez";
};

TEST_F(MacroImageFromLibraryTest, ReadsEveryMacroFileInListOrder) {
  // The order in the list decides the layout, not the file names: b, with 3 events, comes first at
  // offset 20.
  WriteText(At("macro.config"), MacroListOf({"b", "a"}));
  WriteText(At("a.mac"), MacroFileWithEvents(5));
  WriteText(At("b.mac"), MacroFileWithEvents(3));
  const MacroImageResult result = BuildMacroImageFromLibrary(library_, 128);
  ASSERT_EQ(result.status, MacroImageStatus::kBuilt);
  ASSERT_EQ(result.image.size(), 60u);
  EXPECT_EQ(U16At(result.image, 20), 3);  // "b" first
  EXPECT_EQ(U16At(result.image, 36), 5);
}

TEST_F(MacroImageFromLibraryTest, MissingOrUnsafeMacroFileIsAMacroWithoutEvents) {
  WriteText(At("macro.config"), MacroListOf({"absent", "../escape"}));
  // escape.mac exists one level up but must not be read. Both entries come out as macros with zero
  // events, giving 16 + 6 x 2 bytes.
  WriteText(root_.path() / "escape.mac", MacroFileWithEvents(2));
  const MacroImageResult result = BuildMacroImageFromLibrary(library_, 128);
  ASSERT_EQ(result.status, MacroImageStatus::kBuilt);
  EXPECT_EQ(result.image.size(), 16u + 6 * 2);
  EXPECT_EQ(U16At(result.image, 20), 0);
  EXPECT_EQ(U16At(result.image, 24), 0);
}

TEST_F(MacroImageFromLibraryTest, NothingToSendWhenTheLibraryIsUnusable) {
  const struct {
    const char* name;
    const char* list;  // nullptr: no "macro.config"
    MacroImageStatus expected;
  } cases[] = {
      {"missing", nullptr, MacroImageStatus::kNoLibrary},
      {"truncated", R"({"MacroInfo":[{"MacroName":"a","Gu)", MacroImageStatus::kNoLibrary},
      {"wrong type", R"({"MacroInfo":{"a":1}})", MacroImageStatus::kNoLibrary},
      {"empty list", R"({"MacroInfo":[]})", MacroImageStatus::kEmptyLibrary},
      {"no list", R"({})", MacroImageStatus::kEmptyLibrary},
  };
  // Each case starts with no list file. A missing, unparsable or wrongly typed list gives
  // kNoLibrary, and a readable list without entries gives kEmptyLibrary; neither returns any
  // bytes.
  for (const auto& c : cases) {
    std::filesystem::remove(At("macro.config"));
    if (c.list) WriteText(At("macro.config"), c.list);
    const MacroImageResult result = BuildMacroImageFromLibrary(library_, 4096);
    EXPECT_EQ(result.status, c.expected) << c.name;
    EXPECT_TRUE(result.image.empty()) << c.name;
  }
}

TEST_F(MacroImageFromLibraryTest, TooLargeForTheDeviceSendsNothing) {
  WriteText(At("macro.config"), MacroListOf({"a", "b"}));
  WriteText(At("a.mac"), MacroFileWithEvents(20));
  WriteText(At("b.mac"), MacroFileWithEvents(20));
  // 16 + 12 + 160 = 188 bytes: one 128-byte unit is too small, two suffice.
  EXPECT_EQ(BuildMacroImageFromLibrary(library_, 128).status, MacroImageStatus::kTooLarge);
  // Even when refused as too large, the result carries an empty image, so no partial set can be
  // sent.
  EXPECT_TRUE(BuildMacroImageFromLibrary(library_, 128).image.empty());
  EXPECT_EQ(BuildMacroImageFromLibrary(library_, 256).status, MacroImageStatus::kBuilt);
}

}  // namespace
}  // namespace zodez
