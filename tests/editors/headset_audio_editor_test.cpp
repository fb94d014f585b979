// The headset audio editor's rules on the emulated headset's audio library:
// a change is clamped, stored in the profile, the profile saved and then
// applied; each failure stops at its own place; a re-apply sends every
// setting; a reading that failed keeps the profile's value.
#include <gtest/gtest.h>

#include <fstream>

#include "editors/headset_audio_editor.h"
#include "emulator/emulated_audio.h"
#include "emulator/emulated_devices.h"
#include "emulator/virtual_bus.h"
#include "temp_folder.h"

namespace zodez {
namespace {

const std::filesystem::path kDefaults = std::filesystem::path(ZODEZ_SOURCE_DIR) / "data" / "HD.Json";

class HeadsetAudioEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("headset", error);
    ASSERT_TRUE(bus_) << error;
    headset_ = bus_->FindDevice(EmulatedKind::Headset);
    audio_ = std::make_unique<EmulatedAudioControl>(headset_);
    ASSERT_EQ(audio_->Start(), AudioResult::Ok);
    ASSERT_EQ(audio_->Connect({headset_->VendorId(), headset_->ProductId()}), AudioResult::Ok);
    profile_.SetDefaultDocumentPath(kDefaults);
    profile_.SetProfilePath(ProfilePath());
    profile_.LoadDeviceSection(ProfilePath());
    profile_.ReadHeadsetSystemSettings();
    editor_ = std::make_unique<HeadsetAudioEditor>(profile_, *audio_);
  }
  std::filesystem::path ProfilePath() const { return folder_.path() / "hd.Json"; }
  HeadsetSystemSettings Saved() const {
    CRe6533Profiledata reread;
    reread.SetDefaultDocumentPath(kDefaults);
    reread.LoadDeviceSection(ProfilePath());
    return reread.ReadHeadsetSystemSettings();
  }
  int DeviceMicLevel() {
    int level = -1;
    EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::Ok);
    return level;
  }

  TempFolder folder_;
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> headset_;
  std::unique_ptr<EmulatedAudioControl> audio_;
  CRe6533Profiledata profile_;
  std::unique_ptr<HeadsetAudioEditor> editor_;
};

TEST_F(HeadsetAudioEditorTest, LevelsAreClampedThenSavedThenApplied) {
  struct Case {
    int asked, stored;
  };
  for (const Case c : {Case{37, 37}, Case{150, 100}, Case{-5, 0}, Case{100, 100}}) {
    SCOPED_TRACE(c.asked);
    const HeadsetAudioOutcome outcome = editor_->SetMicLevel(c.asked);
    ASSERT_EQ(outcome.status, HeadsetAudioStatus::Done);
    EXPECT_EQ(outcome.settings.micInValue, c.stored);
    EXPECT_EQ(Saved().micInValue, c.stored);
    EXPECT_EQ(DeviceMicLevel(), c.stored);
  }
  // Muting: the profile keeps "selected" as not muted.
  ASSERT_EQ(editor_->SetMonitorMuted(false).status, HeadsetAudioStatus::Done);
  ASSERT_EQ(editor_->SetMicMuted(true).status, HeadsetAudioStatus::Done);
  EXPECT_EQ(Saved().micInSelect, 0);
  EXPECT_EQ(Saved().micMonitorSelect, 1);
  bool muted = false;
  ASSERT_EQ(audio_->GetMicMute(muted), AudioResult::Ok);
  EXPECT_TRUE(muted);
  ASSERT_EQ(audio_->GetMonitorMute(muted), AudioResult::Ok);
  EXPECT_FALSE(muted);
}

TEST_F(HeadsetAudioEditorTest, ACardRefusingKeepsTheProfileChange) {
  InjectAudioFault(*headset_, EmulatedAudioCall::SetMonitorLevel, 1);
  const HeadsetAudioOutcome outcome = editor_->SetMonitorLevel(12);
  EXPECT_EQ(outcome.status, HeadsetAudioStatus::NotApplied);
  EXPECT_EQ(outcome.deviceResult, AudioResult::Failed);
  EXPECT_EQ(Saved().micMonitorValue, 12);
  // The next apply sends it, and every other setting, again.
  ASSERT_EQ(editor_->ApplyCurrent(), AudioResult::Ok);
  int level = -1;
  ASSERT_EQ(audio_->GetMonitorLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 12);
}

TEST_F(HeadsetAudioEditorTest, AProfileThatCannotBeSavedLeavesTheCard) {
  std::ofstream(folder_.path() / "not-a-folder") << "x";
  profile_.SetProfilePath(folder_.path() / "not-a-folder" / "hd.Json");
  const HeadsetAudioOutcome outcome = editor_->SetMicLevel(9);
  EXPECT_EQ(outcome.status, HeadsetAudioStatus::NotSaved);
  EXPECT_EQ(DeviceMicLevel(), 50);
}

TEST_F(HeadsetAudioEditorTest, ApplyTriesEverySettingAndReportsTheFirstFailure) {
  ASSERT_EQ(editor_->SetMicLevel(20).status, HeadsetAudioStatus::Done);
  ASSERT_EQ(editor_->SetMonitorLevel(30).status, HeadsetAudioStatus::Done);
  SetAudioFeatures(*headset_, audio_feature::kMonitorLevel);  // a card with monitoring only
  EXPECT_EQ(editor_->ApplyCurrent(), AudioResult::Unsupported);
  int level = -1;
  ASSERT_EQ(audio_->GetMonitorLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 30) << "monitoring is applied although the microphone failed";
}

TEST_F(HeadsetAudioEditorTest, AFailedReadingKeepsTheProfilesValue) {
  HeadsetSystemSettings profile{};
  profile.micInValue = 44;
  profile.micInSelect = 1;
  profile.micMonitorValue = 66;
  profile.micMonitorSelect = 0;
  InjectAudioFault(*headset_, EmulatedAudioCall::GetMicMute, 1);
  InjectAudioFault(*headset_, EmulatedAudioCall::GetMonitorLevel, 1);
  const HeadsetAudioReading reading = editor_->ReadDevice();
  EXPECT_FALSE(reading.micMuted);
  EXPECT_FALSE(reading.monitorLevel);
  const HeadsetSystemSettings merged = HeadsetAudioEditor::WithReading(profile, reading);
  EXPECT_EQ(merged.micInValue, 50) << "read from the card";
  EXPECT_EQ(merged.micInSelect, 1) << "the failed mute read does not unmute or mute";
  EXPECT_EQ(merged.micMonitorValue, 66) << "the failed level read does not become 0";
  EXPECT_EQ(merged.micMonitorSelect, 0) << "read: the factory card has monitoring muted";
}

}  // namespace
}  // namespace zodez
