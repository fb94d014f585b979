// The emulated headset's audio library: its property table kept in the
// state file between runs, injected faults (once, or until cleared, also
// kept in the file), features the card lacks, the call log, and the
// headset's identity and presence.

#include <gtest/gtest.h>

#include <filesystem>

#include "emulator/emulated_audio.h"
#include "emulator/emulated_devices.h"
#include "emulator/virtual_bus.h"

namespace zodez {
namespace {

class EmulatedAudioTest : public ::testing::Test {
 protected:
  // SetUp builds a headset bus and hands its device straight to the audio control, without the HID
  // node source. Start comes before Connect, and Connect takes the headset's own vendor and
  // product ids.
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("headset", error);
    ASSERT_TRUE(bus_) << error;
    headset_ = bus_->FindDevice(EmulatedKind::Headset);
    audio_ = std::make_unique<EmulatedAudioControl>(headset_);
    ASSERT_EQ(audio_->Start(), AudioResult::Ok);
    ASSERT_EQ(audio_->Connect(Ids()), AudioResult::Ok);
  }
  AudioDeviceId Ids() const { return {headset_->VendorId(), headset_->ProductId()}; }
  // All test files share gtest's temporary directory, so each test removes its file before saving.
  std::string StatePath(const char* name) const {
    return (std::filesystem::path(::testing::TempDir()) / name).string();
  }

  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> headset_;
  std::unique_ptr<EmulatedAudioControl> audio_;
};

TEST_F(EmulatedAudioTest, PropertiesAreKeptInTheStateFile) {
  // Every table property is moved off its factory value, so the reload shows that each one
  // survives.
  ASSERT_EQ(audio_->SetMicLevel(37), AudioResult::Ok);
  ASSERT_EQ(audio_->SetMicMute(true), AudioResult::Ok);
  ASSERT_EQ(audio_->SetMonitorLevel(81), AudioResult::Ok);
  const AudioEqCurve curve{7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
  ASSERT_EQ(audio_->SetEqualizer(true, curve), AudioResult::Ok);
  ASSERT_EQ(audio_->SetVoiceChanger(true, 3), AudioResult::Ok);
  std::string error;
  const std::string path = StatePath("audio.state");
  std::filesystem::remove(path);
  ASSERT_TRUE(bus_->SaveState(path, error)) << error;

  // The next run: a new bus and library from the file.
  auto next = CreateEmulatedBus("headset", error);
  // The next run is a separate bus and a separate control loaded from the same file.
  ASSERT_TRUE(next->LoadState(path, error)) << error;
  EmulatedAudioControl again(next->FindDevice(EmulatedKind::Headset));
  ASSERT_EQ(again.Start(), AudioResult::Ok);
  ASSERT_EQ(again.Connect(Ids()), AudioResult::Ok);
  int level = -1;
  bool muted = false, enabled = false;
  AudioEqCurve bands{};
  int voice = -1;
  ASSERT_EQ(again.GetMicLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 37);
  ASSERT_EQ(again.GetMicMute(muted), AudioResult::Ok);
  EXPECT_TRUE(muted);
  ASSERT_EQ(again.GetMonitorLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 81);
  ASSERT_EQ(again.GetEqualizer(enabled, bands), AudioResult::Ok);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(bands, curve) << "negative bands survive the signed bytes";
  ASSERT_EQ(again.GetVoiceChanger(enabled, voice), AudioResult::Ok);
  EXPECT_EQ(voice, 3);
}

TEST_F(EmulatedAudioTest, InjectedFaultsFailTheirCallsAndWriteNothing) {
  // A count of 1 fails only the next SetMicLevel, and the failed call leaves the factory level 50;
  // the call after it succeeds.
  InjectAudioFault(*headset_, EmulatedAudioCall::SetMicLevel, 1);
  EXPECT_EQ(audio_->SetMicLevel(10), AudioResult::Failed);
  int level = -1;
  ASSERT_EQ(audio_->GetMicLevel(level), AudioResult::Ok) << "only the faulted call fails";
  EXPECT_EQ(level, 50) << "the failed set left the factory level";
  EXPECT_EQ(audio_->SetMicLevel(10), AudioResult::Ok) << "a fault for one call is used up";

  // Until cleared, and kept in the state file like the table.
  InjectAudioFault(*headset_, EmulatedAudioCall::GetMicMute, 0);
  std::string error;
  const std::string path = StatePath("faults.state");
  std::filesystem::remove(path);
  ASSERT_TRUE(bus_->SaveState(path, error)) << error;
  auto next = CreateEmulatedBus("headset", error);
  ASSERT_TRUE(next->LoadState(path, error)) << error;
  EmulatedAudioControl again(next->FindDevice(EmulatedKind::Headset));
  ASSERT_EQ(again.Start(), AudioResult::Ok);
  ASSERT_EQ(again.Connect(Ids()), AudioResult::Ok);
  // Starts true so the checks after the loop can show a failed read leaves it alone; the factory
  // value read after clearing is false.
  bool muted = true;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again.GetMicMute(muted), AudioResult::Failed);
  EXPECT_TRUE(muted) << "a failed read writes nothing";
  ClearAudioFaults(*next->FindDevice(EmulatedKind::Headset));
  EXPECT_EQ(again.GetMicMute(muted), AudioResult::Ok);
  EXPECT_FALSE(muted);
}

TEST_F(EmulatedAudioTest, MissingFeaturesArePlainAndRefusedValuesKeepTheTable) {
  // Only mic level and mute remain. A call on any other feature returns Unsupported, while 101 for
  // a supported feature is refused with Failed and changes nothing.
  SetAudioFeatures(*headset_, audio_feature::kMicLevel | audio_feature::kMicMute);
  EXPECT_EQ(audio_->GetSupportFeature(), audio_feature::kMicLevel | audio_feature::kMicMute);
  EXPECT_EQ(audio_->SetMonitorLevel(20), AudioResult::Unsupported);
  EXPECT_EQ(audio_->SetEqualizer(true, AudioEqCurve{}), AudioResult::Unsupported);
  EXPECT_EQ(audio_->SetMicLevel(101), AudioResult::Failed);
  EXPECT_EQ(audio_->SetVoiceChanger(true, 4), AudioResult::Unsupported);
  int level = -1;
  ASSERT_EQ(audio_->GetMicLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 50);
  // The log holds every call since SetUp, Start and Connect included, as name, arguments and
  // result text. The equalizer entry lists its enabled flag and ten bands, and Connect shows its
  // ids in hex.
  EXPECT_EQ(audio_->CallLog(), (std::vector<std::string>{
                                   "Start -> ok", "Connect 0d8c:01da -> ok",
                                   "SetMonitorLevel 20 -> not supported by the sound card",
                                   "SetEqualizer 1 0 0 0 0 0 0 0 0 0 0 -> not supported by the sound card",
                                   "SetMicLevel 101 -> failed",
                                   "SetVoiceChanger 1 4 -> not supported by the sound card", "GetMicLevel -> ok"}));
}

TEST_F(EmulatedAudioTest, ServesOnlyItsPluggedHeadset) {
  // Ids of another device are refused with NoDevice and leave the control unconnected, so the next
  // call gets NoDevice too.
  EXPECT_EQ(audio_->Connect({0x1234, 0x5678}), AudioResult::NoDevice);
  int level = -1;
  EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::NoDevice);
  ASSERT_EQ(audio_->Connect(Ids()), AudioResult::Ok);
  // Once the headset is unplugged, calls return NoDevice and the feature mask is 0.
  ASSERT_TRUE(bus_->Unplug(headset_));
  EXPECT_EQ(audio_->SetMicLevel(5), AudioResult::NoDevice);
  EXPECT_EQ(audio_->GetSupportFeature(), 0u);
  EXPECT_EQ(audio_->Connect(Ids()), AudioResult::NoDevice);
  // After Stop, calls return NotStarted and leave their output unchanged.
  audio_->Stop();
  EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::NotStarted);
  EXPECT_EQ(level, -1);
}

}  // namespace
}  // namespace zodez
