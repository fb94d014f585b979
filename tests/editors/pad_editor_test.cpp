// The pad editor's rules: a change is checked, stored in the profile, the
// profile saved and then the light record written; each failure stops at
// its own place and leaves what came before.
#include <gtest/gtest.h>

#include <fstream>

#include "editors/pad_editor.h"
#include "emulated_hub.h"
#include "temp_folder.h"

namespace zodez {
namespace {

// Tests compare whole records of this many bytes read from offset 0 of the settings area.
constexpr std::size_t kRecordSize = 21;

// Fields left out stay empty; Change(9), for example, sets only the mode.
PadLightChange Change(std::optional<uint8_t> mode, std::optional<uint8_t> brightness = {},
                      std::optional<uint8_t> speed = {}, std::optional<lighting::Rgb> colour = {}) {
  PadLightChange change;
  change.mode = mode;
  change.brightness = brightness;
  change.speed = speed;
  change.colour = colour;
  return change;
}

class PadEditorTest : public ::testing::Test {
 protected:
  // The profile file does not exist yet, so loading uses the pad default document. factoryRecord_
  // captures the pad's record before any edit so later tests can compare against it.
  void SetUp() override {
    ASSERT_TRUE(hub_.Ready());
    profile_.SetDefaultDocumentPath(std::filesystem::path(ZODEZ_SOURCE_DIR) / "data" / "ZodezPad.Json");
    profile_.SetProfilePath(ProfilePath());
    profile_.LoadDeviceSection(ProfilePath());
    profile_.ReadLightSettings();
    factoryRecord_ = Record();
  }
  std::filesystem::path ProfilePath() const { return folder_.path() / "pad.Json"; }
  std::vector<uint8_t> Record() { return hub_.Device().ReadArea(DeviceArea::Settings, 0, kRecordSize); }
  // The light settings the file on disk holds.
  LightSettings Saved() {
    // A fresh profile object reads only the file, so none of profile_'s in-memory state leaks into
    // the result.
    CBasicProfiledata reread;
    reread.SetDefaultDocumentPath(std::filesystem::path(ZODEZ_SOURCE_DIR) / "data" / "ZodezPad.Json");
    reread.LoadDeviceSection(ProfilePath());
    return reread.ReadLightSettings();
  }

  TempFolder folder_;
  test::EmulatedHub hub_{"pad"};
  CBasicProfiledata profile_;
  // Declared after hub_ so the channel exists; editor_ comes after both because it takes
  // references to profile_ and device_.
  HubLightProtocol device_{hub_.Channel()};
  PadEditor editor_{profile_, device_};
  std::vector<uint8_t> factoryRecord_;
};

TEST_F(PadEditorTest, AChangeReachesProfileFileAndPad) {
  // Mode 4, speed 0 and colour 1, 2, 3 are checked in the returned settings, in the reread file
  // and in bytes 1, 3, 5 and 6 to 8 of the pad's record.
  const PadEditOutcome outcome = editor_.ChangeLighting(Change(4, {}, 0, lighting::Rgb{1, 2, 3}));
  ASSERT_EQ(outcome.status, PadEditStatus::Done);
  EXPECT_EQ(outcome.light.mode, 4);
  EXPECT_EQ(outcome.light.multiColor, 0);  // a chosen colour ends multicolour
  EXPECT_EQ(Saved(), outcome.light);
  const std::vector<uint8_t> record = Record();
  EXPECT_EQ(record[1], 4);
  EXPECT_EQ(record[3], 4);  // speed 0 stored as 4
  EXPECT_EQ(record[5], 0);
  EXPECT_EQ((std::vector<uint8_t>(record.begin() + 6, record.begin() + 9)), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PadEditorTest, RefusedValuesChangeNothing) {
  const LightSettings before = Saved();
  // Mode 9, brightness 5 and speed 200 are each refused with a problem text. Editor state, file
  // and pad record all stay as they were.
  const PadLightChange refused[] = {Change(9), Change({}, 5), Change({}, {}, 200)};
  for (const PadLightChange& change : refused) {
    const PadEditOutcome outcome = editor_.ChangeLighting(change);
    EXPECT_EQ(outcome.status, PadEditStatus::Refused);
    EXPECT_FALSE(outcome.problem.empty());
  }
  EXPECT_EQ(editor_.Current(), before);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Record(), factoryRecord_);
}

TEST_F(PadEditorTest, AProfileThatCannotBeSavedKeepsThePadAsItWas) {
  std::ofstream(folder_.path() / "not-a-folder") << "x";
  // The profile's folder is a regular file. The save fails before any packet reaches the pad.
  profile_.SetProfilePath(folder_.path() / "not-a-folder" / "pad.Json");
  const PadEditOutcome outcome = editor_.ChangeLighting(Change(8));
  EXPECT_EQ(outcome.status, PadEditStatus::NotSaved);
  EXPECT_EQ(Record(), factoryRecord_);
  EXPECT_TRUE(hub_.Device().ReceivedPackets().empty());
}

TEST_F(PadEditorTest, APadThatIsGoneLeavesTheChangeInTheProfile) {
  // With the channel closed the pad cannot be written, but the file already holds mode 2 and
  // brightness 1.
  hub_.Channel().Close();
  const PadEditOutcome outcome = editor_.ChangeLighting(Change(2, 1));
  EXPECT_EQ(outcome.status, PadEditStatus::DeviceNotWritten);
  EXPECT_EQ(Saved().mode, 2);
  EXPECT_EQ(Saved().brightness, 1);
}

}  // namespace
}  // namespace zodez
