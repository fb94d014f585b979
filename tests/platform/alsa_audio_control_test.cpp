// The ALSA audio control's rules against a fake mixer: which control each
// call reaches, rounding of levels, what a card without a control answers,
// reads that fail, and the card looked up again on every connect. Then,
// where the machine has a USB sound card with a "Mic" control, the same
// read and write against it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "platform/alsa_mixer_seam.h"

namespace zodez::alsa {
namespace {

// A fixed USB id; HeadsetMachine maps it to card 2.
constexpr AudioDeviceId kHeadset{0x0D8C, 0x01DA};

// A volume control's raw range and its current raw value.
struct FakeVolume {
  long min = 0, max = 0, value = 0;
};

// A machine's sound cards as tables: the card each USB id has, and the
// controls of the opened card. Reads and writes can be made to fail.
struct FakeMachine {
  // USB vendor and product id to card number; an id absent from the map has no card.
  std::map<std::pair<uint16_t, uint16_t>, int> cards;
  // Keyed by control name and side; a missing entry is a missing control.
  std::map<std::pair<std::string, MixerSide>, FakeVolume> volumes;
  std::map<std::pair<std::string, MixerSide>, bool> switches;
  bool readsFail = false;
  bool writesFail = false;
  // -1 means no card is open; Open sets it and Close resets it.
  int openedCard = -1;
  // Counts FindCard calls, so a test can see that each Connect looks the card up again.
  int finds = 0;
};

class FakeMixer : public MixerSeam {
 public:
  explicit FakeMixer(FakeMachine& machine) : m_(machine) {}
  std::optional<int> FindCard(const AudioDeviceId& device) override {
    ++m_.finds;
    const auto it = m_.cards.find({device.vendorId, device.productId});
    if (it == m_.cards.end()) return std::nullopt;
    return it->second;
  }
  bool Open(int card) override {
    m_.openedCard = card;
    // Opening always succeeds; failures come only from missing controls or the fail flags.
    return true;
  }
  void Close() override { m_.openedCard = -1; }
  bool HasVolume(std::string_view control, MixerSide side) override { return m_.volumes.count(Key(control, side)); }
  bool HasSwitch(std::string_view control, MixerSide side) override { return m_.switches.count(Key(control, side)); }
  // Range reads ignore readsFail, so only Get calls fail when reads are made to fail.
  bool VolumeRange(std::string_view control, MixerSide side, long& min, long& max) override {
    const auto it = m_.volumes.find(Key(control, side));
    if (it == m_.volumes.end()) return false;
    min = it->second.min;
    max = it->second.max;
    return true;
  }
  bool GetVolume(std::string_view control, MixerSide side, long& value) override {
    const auto it = m_.volumes.find(Key(control, side));
    if (m_.readsFail || it == m_.volumes.end()) return false;
    value = it->second.value;
    return true;
  }
  bool SetVolume(std::string_view control, MixerSide side, long value) override {
    const auto it = m_.volumes.find(Key(control, side));
    // A failed write leaves the stored value as it was.
    if (m_.writesFail || it == m_.volumes.end()) return false;
    it->second.value = value;
    return true;
  }
  bool GetSwitch(std::string_view control, MixerSide side, bool& on) override {
    const auto it = m_.switches.find(Key(control, side));
    if (m_.readsFail || it == m_.switches.end()) return false;
    on = it->second;
    return true;
  }
  bool SetSwitch(std::string_view control, MixerSide side, bool on) override {
    const auto it = m_.switches.find(Key(control, side));
    if (m_.writesFail || it == m_.switches.end()) return false;
    it->second = on;
    return true;
  }

 private:
  // The key holds its own string, since the map outlives the caller's view.
  static std::pair<std::string, MixerSide> Key(std::string_view control, MixerSide side) {
    return {std::string(control), side};
  }
  FakeMachine& m_;
};

// A headset card with the full "Mic" control, and some other card with one.
FakeMachine HeadsetMachine() {
  // Card 0 belongs to another id, so the headset's card is 2 and not the first card.
  FakeMachine machine;
  machine.cards = {{{0x8086, 0x1234}, 0}, {{kHeadset.vendorId, kHeadset.productId}, 2}};
  // Capture spans 0 to 127 at 64; playback spans -10 to 90 at 0.
  machine.volumes = {{{"Mic", MixerSide::Capture}, {0, 127, 64}}, {{"Mic", MixerSide::Playback}, {-10, 90, 0}}};
  // The capture switch is on and the playback switch off, so the mic starts unmuted and monitoring
  // muted.
  machine.switches = {{{"Mic", MixerSide::Capture}, true}, {{"Mic", MixerSide::Playback}, false}};
  return machine;
}

class AlsaAudioTest : public ::testing::Test {
 protected:
  // Each call builds a new control over a fresh fake mixer sharing machine_; Start and then
  // Connect must both succeed.
  void Connect() {
    audio_ = CreateAlsaAudioControl(std::make_unique<FakeMixer>(machine_));
    ASSERT_EQ(audio_->Start(), AudioResult::Ok);
    ASSERT_EQ(audio_->Connect(kHeadset), AudioResult::Ok);
  }
  FakeVolume& Volume(MixerSide side) { return machine_.volumes.at({"Mic", side}); }
  bool& Switch(MixerSide side) { return machine_.switches.at({"Mic", side}); }

  // Every test starts from the headset machine and may change it before Connect.
  FakeMachine machine_ = HeadsetMachine();
  std::unique_ptr<AudioControl> audio_;
};

TEST_F(AlsaAudioTest, EachCallReachesItsControlOnTheHeadsetsCard) {
  Connect();
  EXPECT_EQ(machine_.openedCard, 2) << "the headset's card, not the first one";

  // Level 100 maps to the capture maximum, 127; level 0 for monitoring below maps to the playback
  // minimum, -10.
  ASSERT_EQ(audio_->SetMicLevel(100), AudioResult::Ok);
  EXPECT_EQ(Volume(MixerSide::Capture).value, 127);
  EXPECT_EQ(Volume(MixerSide::Playback).value, 0) << "the microphone level leaves monitoring alone";
  ASSERT_EQ(audio_->SetMonitorLevel(0), AudioResult::Ok);
  EXPECT_EQ(Volume(MixerSide::Playback).value, -10);
  EXPECT_EQ(Volume(MixerSide::Capture).value, 127);

  // Muted is the switch off, on either side.
  ASSERT_EQ(audio_->SetMicMute(true), AudioResult::Ok);
  // The playback switch was already off, so it stays off while the capture switch turns off.
  EXPECT_FALSE(Switch(MixerSide::Capture));
  EXPECT_FALSE(Switch(MixerSide::Playback));
  ASSERT_EQ(audio_->SetMonitorMute(false), AudioResult::Ok);
  EXPECT_TRUE(Switch(MixerSide::Playback));
  EXPECT_FALSE(Switch(MixerSide::Capture));
  bool muted = false;
  ASSERT_EQ(audio_->GetMicMute(muted), AudioResult::Ok);
  EXPECT_TRUE(muted);
  ASSERT_EQ(audio_->GetMonitorMute(muted), AudioResult::Ok);
  EXPECT_FALSE(muted);

  // All four features are claimed because all four controls exist on the card.
  EXPECT_EQ(audio_->GetSupportFeature(), audio_feature::kMicLevel | audio_feature::kMicMute |
                                             audio_feature::kMonitorLevel | audio_feature::kMonitorMute);
}

TEST_F(AlsaAudioTest, LevelsAreRoundedBothWays) {
  struct Range {
    long min, max;
  };
  // The ranges include negative minimums and uneven spans; every level from 0 to 100 must read
  // back unchanged.
  for (const Range range : {Range{0, 127}, Range{0, 100}, Range{-4096, 4096}, Range{0, 16384}, Range{-50, 77}}) {
    SCOPED_TRACE(std::to_string(range.min) + ".." + std::to_string(range.max));
    // The machine is rebuilt for each range so the previous run's values do not carry over.
    machine_ = HeadsetMachine();
    Volume(MixerSide::Capture) = {range.min, range.max, range.min};
    Connect();
    for (int level = 0; level <= 100; ++level) {
      ASSERT_EQ(audio_->SetMicLevel(level), AudioResult::Ok);
      int back = -1;
      ASSERT_EQ(audio_->GetMicLevel(back), AudioResult::Ok);
      ASSERT_EQ(back, level);
    }
  }
  // The nearest step and level, where truncation would lose one.
  EXPECT_EQ(LevelToRaw(58, 0, 127), 74);  // 73.66
  EXPECT_EQ(RawToLevel(72, 0, 127), 57);  // 56.69
  EXPECT_EQ(RawToLevel(57, 0, 100), 57);
}

TEST_F(AlsaAudioTest, MissingControlsAreUnsupportedAndNotClaimed) {
  // With the playback controls gone, only the mic features remain.
  machine_.volumes.erase({"Mic", MixerSide::Playback});
  machine_.switches.erase({"Mic", MixerSide::Playback});
  Connect();
  EXPECT_EQ(audio_->GetSupportFeature(), audio_feature::kMicLevel | audio_feature::kMicMute);
  int level = -7;
  bool muted = true;
  EXPECT_EQ(audio_->SetMonitorLevel(40), AudioResult::Unsupported);
  EXPECT_EQ(audio_->GetMonitorLevel(level), AudioResult::Unsupported);
  EXPECT_EQ(audio_->SetMonitorMute(false), AudioResult::Unsupported);
  EXPECT_EQ(audio_->GetMonitorMute(muted), AudioResult::Unsupported);
  // Unsupported calls leave their out-parameters as they were.
  EXPECT_EQ(level, -7);
  EXPECT_TRUE(muted);
  EXPECT_EQ(Volume(MixerSide::Capture).value, 64) << "nothing else is touched instead";

  // Equaliser and voice changer are never served by the mixer.
  AudioEqCurve bands{};
  bool enabled = false;
  int voice = 0;
  EXPECT_EQ(audio_->SetEqualizer(true, bands), AudioResult::Unsupported);
  EXPECT_EQ(audio_->GetEqualizer(enabled, bands), AudioResult::Unsupported);
  EXPECT_EQ(audio_->SetVoiceChanger(true, 1), AudioResult::Unsupported);
  EXPECT_EQ(audio_->GetVoiceChanger(enabled, voice), AudioResult::Unsupported);
}

TEST_F(AlsaAudioTest, FailedReadsAndWritesReportAndLeaveValues) {
  Connect();
  // Only Get calls are affected, since readsFail is checked by GetVolume and GetSwitch alone.
  machine_.readsFail = true;
  int level = 33;
  bool muted = true;
  EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::Failed);
  EXPECT_EQ(audio_->GetMicMute(muted), AudioResult::Failed);
  EXPECT_EQ(audio_->GetMonitorLevel(level), AudioResult::Failed);
  EXPECT_EQ(audio_->GetMonitorMute(muted), AudioResult::Failed);
  EXPECT_EQ(level, 33) << "a failed read writes nothing";
  EXPECT_TRUE(muted);
  EXPECT_EQ(Volume(MixerSide::Capture).value, 64) << "and sets no default on the card";
  EXPECT_TRUE(Switch(MixerSide::Capture));

  machine_.readsFail = false;
  machine_.writesFail = true;
  EXPECT_EQ(audio_->SetMicLevel(10), AudioResult::Failed);
  // With writes failing, both level and mute writes report Failed.
  EXPECT_EQ(audio_->SetMicMute(true), AudioResult::Failed);
  // Levels outside 0-100 are refused, not wrapped or clipped.
  machine_.writesFail = false;
  // Even with writes working, 101 and -1 are refused and the raw value stays at 64.
  EXPECT_EQ(audio_->SetMicLevel(101), AudioResult::Failed);
  EXPECT_EQ(audio_->SetMicLevel(-1), AudioResult::Failed);
  EXPECT_EQ(Volume(MixerSide::Capture).value, 64);
}

TEST_F(AlsaAudioTest, EveryConnectLooksTheCardUpAgain) {
  // The headset's id is removed, so only the other card remains.
  const auto headsetIds = std::make_pair(kHeadset.vendorId, kHeadset.productId);
  machine_.cards.erase(headsetIds);
  audio_ = CreateAlsaAudioControl(std::make_unique<FakeMixer>(machine_));
  int level = -1;
  // Before Start every call answers NotStarted.
  EXPECT_EQ(audio_->SetMicLevel(20), AudioResult::NotStarted);
  ASSERT_EQ(audio_->Start(), AudioResult::Ok);
  // With no card for the id, Connect opens nothing and no features are claimed.
  EXPECT_EQ(audio_->Connect(kHeadset), AudioResult::NoDevice) << "no headset card yet; the other card is not it";
  EXPECT_EQ(machine_.openedCard, -1);
  EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::NoDevice);
  EXPECT_EQ(audio_->GetSupportFeature(), 0u);

  machine_.cards[headsetIds] = 3;  // plugged later
  ASSERT_EQ(audio_->Connect(kHeadset), AudioResult::Ok);
  EXPECT_EQ(machine_.openedCard, 3);
  machine_.cards[headsetIds] = 5;  // re-plugged as another card
  ASSERT_EQ(audio_->Connect(kHeadset), AudioResult::Ok);
  EXPECT_EQ(machine_.openedCard, 5);
  // Three lookups for three Connect calls: the failed one and the two that succeeded.
  EXPECT_EQ(machine_.finds, 3);

  // Connect on an unplugged headset closes the old card, so openedCard is back at -1.
  machine_.cards.erase(headsetIds);  // unplugged: the old card is let go
  EXPECT_EQ(audio_->Connect(kHeadset), AudioResult::NoDevice);
  EXPECT_EQ(machine_.openedCard, -1);
  audio_->Stop();
  // After Stop, Connect answers NotStarted again.
  EXPECT_EQ(audio_->Connect(kHeadset), AudioResult::NotStarted);
}

// A USB sound card of this machine, from /proc/asound; none on most build
// machines.
std::optional<AudioDeviceId> FirstUsbCard() {
  // Checks cards 0 to 31 and returns the first whose usbid file reads as two hex fields separated
  // by a colon.
  for (int card = 0; card < 32; ++card) {
    std::ifstream in("/proc/asound/card" + std::to_string(card) + "/usbid");
    std::string ids;
    unsigned vendor = 0, product = 0;
    // Each field takes at most four hex digits.
    if (in >> ids && std::sscanf(ids.c_str(), "%4x:%4x", &vendor, &product) == 2)
      return AudioDeviceId{static_cast<uint16_t>(vendor), static_cast<uint16_t>(product)};
  }
  return std::nullopt;
}

TEST(AlsaAudioRealCard, MicLevelReadsBackWhatWasSet) {
  const std::optional<AudioDeviceId> card = FirstUsbCard();
  if (!card) GTEST_SKIP() << "this machine has no USB sound card (/proc/asound/card*/usbid)";
  // The real mixer, created without a seam.
  std::unique_ptr<AudioControl> audio = zodez::CreateAlsaAudioControl();
  ASSERT_EQ(audio->Start(), AudioResult::Ok);
  ASSERT_EQ(audio->Connect(*card), AudioResult::Ok);
  // Without a mic capture volume, the read must answer Unsupported before the test is skipped.
  if ((audio->GetSupportFeature() & audio_feature::kMicLevel) == 0) {
    int level = -1;
    EXPECT_EQ(audio->GetMicLevel(level), AudioResult::Unsupported);
    GTEST_SKIP() << "the USB sound card has no \"Mic\" capture volume";
  }
  int before = -1;
  ASSERT_EQ(audio->GetMicLevel(before), AudioResult::Ok);
  // Writing back the level just read means a passing test leaves the card's setting unchanged.
  ASSERT_EQ(audio->SetMicLevel(before), AudioResult::Ok);
  int after = -1;
  ASSERT_EQ(audio->GetMicLevel(after), AudioResult::Ok);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace zodez::alsa
