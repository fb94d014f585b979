// The headset audio editor's rules on the emulated headset's audio library:
// a change is clamped, stored in the profile, the profile saved and then
// applied; each failure stops at its own place; a re-apply sends every
// setting; a reading that failed keeps the profile's value.
#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>

#include "editors/headset_audio_editor.h"
#include "emulator/emulated_audio.h"
#include "emulator/emulated_devices.h"
#include "emulator/virtual_bus.h"
#include "temp_folder.h"

namespace zodez {
namespace {

// Default document under the source tree's data folder; the fixture and both reread helpers point
// their profiles at it, so a fresh read and the editor start from the same defaults.
const std::filesystem::path kDefaults = std::filesystem::path(ZODEZ_SOURCE_DIR) / "data" / "HD.Json";

// Builds an emulated bus holding a headset, starts the audio control on that headset and connects
// it by the headset's own vendor and product ids, loads the profile from a file in the test's own
// temporary folder, and only then builds the editor over the profile and the audio control.
class HeadsetAudioEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bus_ = CreateEmulatedBus("headset", error);
    ASSERT_TRUE(bus_) << error;
    headset_ = bus_->FindDevice(EmulatedKind::Headset);
    audio_ = std::make_unique<EmulatedAudioControl>(headset_);
    // Start comes before Connect; an ASSERT failing here ends SetUp and skips the test body.
    ASSERT_EQ(audio_->Start(), AudioResult::Ok);
    ASSERT_EQ(audio_->Connect({headset_->VendorId(), headset_->ProductId()}), AudioResult::Ok);
    profile_.SetDefaultDocumentPath(kDefaults);
    profile_.SetProfilePath(ProfilePath());
    profile_.LoadDeviceSection(ProfilePath());
    profile_.ReadHeadsetSystemSettings();
    editor_ = std::make_unique<HeadsetAudioEditor>(profile_, *audio_);
  }
  // The one path the editor saves to and the rereads load from, inside this test's TempFolder.
  std::filesystem::path ProfilePath() const { return folder_.path() / "hd.Json"; }
  // Loads the file through a second profile object, so a value seen here proves it reached disk
  // and not only the editor's memory.
  HeadsetSystemSettings Saved() const {
    CRe6533Profiledata reread;
    reread.SetDefaultDocumentPath(kDefaults);
    reread.LoadDeviceSection(ProfilePath());
    return reread.ReadHeadsetSystemSettings();
  }
  // Starts at -1 so a read that leaves the level untouched shows up as -1; EXPECT rather than
  // ASSERT because the helper has to return a value.
  int DeviceMicLevel() {
    int level = -1;
    EXPECT_EQ(audio_->GetMicLevel(level), AudioResult::Ok);
    return level;
  }

  // Members are destroyed in reverse order, so editor_, declared last, goes before the profile_
  // and *audio_ it was built over.
  TempFolder folder_;
  std::shared_ptr<EmulatedBus> bus_;
  std::shared_ptr<EmulatedDevice> headset_;
  std::unique_ptr<EmulatedAudioControl> audio_;
  CRe6533Profiledata profile_;
  std::unique_ptr<HeadsetAudioEditor> editor_;
};

// Each case checks one change in three places: the returned outcome, the saved file and the
// emulated card.
TEST_F(HeadsetAudioEditorTest, LevelsAreClampedThenSavedThenApplied) {
  struct Case {
    int asked, stored;
  };
  // 37 lies in range and is kept, 150 is clamped down to 100, -5 up to 0, and 100 checks that the
  // top bound itself is kept.
  for (const Case c : {Case{37, 37}, Case{150, 100}, Case{-5, 0}, Case{100, 100}}) {
    // Marks each failure with the asked value so the failing case can be told apart.
    SCOPED_TRACE(c.asked);
    const HeadsetAudioOutcome outcome = editor_->SetMicLevel(c.asked);
    ASSERT_EQ(outcome.status, HeadsetAudioStatus::Done);
    EXPECT_EQ(outcome.settings.micInValue, c.stored);
    EXPECT_EQ(Saved().micInValue, c.stored);
    EXPECT_EQ(DeviceMicLevel(), c.stored);
  }
  // Muting: the profile keeps "selected" as not muted.
  ASSERT_EQ(editor_->SetMonitorMuted(false).status, HeadsetAudioStatus::Done);
  // Muting the mic stores micInSelect 0 and the unmuted monitor stores micMonitorSelect 1: a
  // select of 1 means not muted.
  ASSERT_EQ(editor_->SetMicMuted(true).status, HeadsetAudioStatus::Done);
  EXPECT_EQ(Saved().micInSelect, 0);
  EXPECT_EQ(Saved().micMonitorSelect, 1);
  // One flag serves both reads; it has to come back true for the mic and then false for the
  // monitor.
  bool muted = false;
  ASSERT_EQ(audio_->GetMicMute(muted), AudioResult::Ok);
  EXPECT_TRUE(muted);
  ASSERT_EQ(audio_->GetMonitorMute(muted), AudioResult::Ok);
  EXPECT_FALSE(muted);
}

// One fault on SetMonitorLevel: the profile is saved before the card is tried, so 12 is on disk
// although the outcome is NotApplied with the card's Failed.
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
  // The temporary stream writes a plain file and closes at the end of the statement; a path below
  // a file cannot be saved to.
  std::ofstream(folder_.path() / "not-a-folder") << "x";
  profile_.SetProfilePath(folder_.path() / "not-a-folder" / "hd.Json");
  // The save fails first, so the card is never sent 9 and keeps 50, the level the emulated card
  // reads at the start.
  const HeadsetAudioOutcome outcome = editor_->SetMicLevel(9);
  EXPECT_EQ(outcome.status, HeadsetAudioStatus::NotSaved);
  EXPECT_EQ(DeviceMicLevel(), 50);
}

// Both levels are saved and applied first; the feature mask then leaves the card with monitor
// level only.
TEST_F(HeadsetAudioEditorTest, ApplyTriesEverySettingAndReportsTheFirstFailure) {
  ASSERT_EQ(editor_->SetMicLevel(20).status, HeadsetAudioStatus::Done);
  ASSERT_EQ(editor_->SetMonitorLevel(30).status, HeadsetAudioStatus::Done);
  SetAudioFeatures(*headset_, audio_feature::kMonitorLevel);  // a card with monitoring only
  // The mic level is tried first and refused as Unsupported; that first failure is returned, yet
  // the monitor level is still sent.
  EXPECT_EQ(editor_->ApplyCurrent(), AudioResult::Unsupported);
  int level = -1;
  ASSERT_EQ(audio_->GetMonitorLevel(level), AudioResult::Ok);
  EXPECT_EQ(level, 30) << "monitoring is applied although the microphone failed";
}

// The profile holds 44/1 for the mic and 66/0 for the monitor; one fault each on the mic mute read
// and the monitor level read.
TEST_F(HeadsetAudioEditorTest, AFailedReadingKeepsTheProfilesValue) {
  HeadsetSystemSettings profile{};
  profile.micInValue = 44;
  profile.micInSelect = 1;
  profile.micMonitorValue = 66;
  profile.micMonitorSelect = 0;
  InjectAudioFault(*headset_, EmulatedAudioCall::GetMicMute, 1);
  InjectAudioFault(*headset_, EmulatedAudioCall::GetMonitorLevel, 1);
  const HeadsetAudioReading reading = editor_->ReadDevice();
  // The two failed reads hold no value in the reading.
  EXPECT_FALSE(reading.micMuted);
  EXPECT_FALSE(reading.monitorLevel);
  // Each field the card answered replaces the profile's, and each unanswered one keeps it: 44
  // becomes the read 50, 1 stays, 66 stays, and 0 comes from the read monitor mute.
  const HeadsetSystemSettings merged = HeadsetAudioEditor::WithReading(profile, reading);
  EXPECT_EQ(merged.micInValue, 50) << "read from the card";
  EXPECT_EQ(merged.micInSelect, 1) << "the failed mute read does not unmute or mute";
  EXPECT_EQ(merged.micMonitorValue, 66) << "the failed level read does not become 0";
  EXPECT_EQ(merged.micMonitorSelect, 0) << "read: the factory card has monitoring muted";
}

// ------------------------------------------------------------- equaliser

class HeadsetEqTest : public HeadsetAudioEditorTest {
 protected:
  // Reads the card's equaliser, expects it switched on, and copies the fixed-size band array into
  // an EqCurve for comparison.
  EqCurve DeviceCurve() {
    bool enabled = false;
    AudioEqCurve bands{};
    EXPECT_EQ(audio_->GetEqualizer(enabled, bands), AudioResult::Ok);
    EXPECT_TRUE(enabled);
    return EqCurve(bands.begin(), bands.end());
  }
  // Returns the whole reread profile after ReadHeadsetSystemSettings, so the current settings,
  // curves and names it returns are the file's.
  CRe6533Profiledata Reread() const {
    CRe6533Profiledata reread;
    reread.SetDefaultDocumentPath(kDefaults);
    reread.LoadDeviceSection(ProfilePath());
    reread.ReadHeadsetSystemSettings();
    return reread;
  }
  // A curve with the same value in every one of the kAudioEqBands bands.
  static EqCurve Flat(int value) { return EqCurve(kAudioEqBands, value); }
  // Selected -1 saves as a new named curve; the ASSERT only leaves this helper, and the test goes
  // on.
  void SaveNamed(const std::wstring& name, int value) {
    ASSERT_EQ(editor_->SaveUserEq(name, Flat(value), -1).result, UserEqSaveResult::Saved);
  }
};

// Preset 5 plays flat and preset 11 plays its own ten values; both the type and the curve are then
// read back from disk.
TEST_F(HeadsetEqTest, APresetIsStoredAndPlayedWithItsCurve) {
  const HeadsetAudioOutcome outcome = editor_->SelectPreset(5);
  ASSERT_EQ(outcome.status, HeadsetAudioStatus::Done);
  EXPECT_EQ(DeviceCurve(), Flat(0));
  ASSERT_EQ(editor_->SelectPreset(11).status, HeadsetAudioStatus::Done);
  const EqCurve preset11{18, 14, 8, 2, -3, -6, -1, 2, 5, 6};
  EXPECT_EQ(DeviceCurve(), preset11);
  CRe6533Profiledata reread = Reread();
  EXPECT_EQ(reread.CurrentHeadsetSystemSettings().eqType, 11);
  EXPECT_EQ(reread.ReadEqCurve(11), preset11);
  // Types outside the presets change nothing.
  EXPECT_EQ(editor_->SelectPreset(0).settings.eqType, 11);
  EXPECT_EQ(editor_->SelectPreset(13).settings.eqType, 11);
}

// After Rock exists, a new name differing only in case is NameTaken even when slot 0 is selected
// for overwriting, and an empty name with nothing selected is NoneSelected.
TEST_F(HeadsetEqTest, UserCurvesFollowTheNameAndCountRules) {
  SaveNamed(L"Rock", 3);
  struct Case {
    const wchar_t* name;
    int selected;
    UserEqSaveResult result;
  };
  for (const Case c : {Case{L"rock", -1, UserEqSaveResult::NameTaken}, Case{L"ROCK", 0, UserEqSaveResult::NameTaken},
                       Case{L"", -1, UserEqSaveResult::NoneSelected}}) {
    // The trace gives the name's length and the selected slot, since the case's wide name itself
    // is not streamed.
    SCOPED_TRACE(testing::Message() << "name length " << std::wcslen(c.name) << ", selected " << c.selected);
    const UserEqSave save = editor_->SaveUserEq(c.name, Flat(9), c.selected);
    EXPECT_EQ(save.result, c.result);
    EXPECT_EQ(save.state.names, std::vector<std::wstring>{L"Rock"});
    // Every refused save leaves the names as just Rock and slot 0 at Flat(3).
    EXPECT_EQ(Reread().ReadCustomEqCurve(0), Flat(3)) << "a refused save changes no curve";
  }
  // Letter case folds beyond ASCII too.
  SaveNamed(L"\u00c4ther", 1);
  EXPECT_EQ(editor_->SaveUserEq(L"\u00e4THER", Flat(1), -1).result, UserEqSaveResult::NameTaken);
  // An empty name saves over the chosen curve; values beyond the sliders are clamped.
  const UserEqSave over = editor_->SaveUserEq(L"", Flat(50), 0);
  ASSERT_EQ(over.result, UserEqSaveResult::Saved);
  EXPECT_EQ(Reread().ReadCustomEqCurve(0), Flat(HeadsetAudioEditor::kMaxBand));
  EXPECT_EQ(DeviceCurve(), Flat(HeadsetAudioEditor::kMaxBand));
  EXPECT_EQ(over.state.eqType, HeadsetAudioEditor::kUserEqType);
  EXPECT_EQ(over.state.userEq, 0);
}

// A user curve is found by its name whatever the letter case, beyond ASCII too.
TEST_F(HeadsetEqTest, UserCurvesAreFoundByName) {
  SaveNamed(L"Rock", 3);
  SaveNamed(L"\u00c4ther", 1);
  struct Case {
    const wchar_t* name;
    int slot;
  };
  // Exact and case-differing names find their slot, the non-ASCII name folds, a prefix such as Roc
  // is not a match, and an empty name finds nothing: -1.
  for (const Case c : {Case{L"Rock", 0}, Case{L"rOCK", 0}, Case{L"\u00e4THER", 1}, Case{L"Roc", -1}, Case{L"", -1}}) {
    SCOPED_TRACE(testing::Message() << "name length " << std::wcslen(c.name));
    EXPECT_EQ(editor_->FindUserEq(c.name), c.slot);
  }
}

// The equaliser switched off plays the curve in use bypassed; on plays it
// again; the profile is not touched either way.
TEST_F(HeadsetEqTest, SwitchingTheEqualiserOffBypassesTheCurveInUse) {
  ASSERT_EQ(editor_->SelectPreset(3).status, HeadsetAudioStatus::Done);
  // The write time is taken after the preset is saved, so any later save would change it.
  const auto before = std::filesystem::last_write_time(ProfilePath());
  for (const bool on : {false, true}) {
    ASSERT_EQ(editor_->SetEqualizerEnabled(on), AudioResult::Ok);
    // Starts opposite to the expected state so a read that does not set it fails.
    bool enabled = !on;
    AudioEqCurve bands{};
    ASSERT_EQ(audio_->GetEqualizer(enabled, bands), AudioResult::Ok);
    EXPECT_EQ(enabled, on);
    // Off or on, the card keeps preset 3's curve; only the enabled flag changes.
    EXPECT_EQ(EqCurve(bands.begin(), bands.end()), HeadsetAudioEditor::PresetCurve(3));
  }
  EXPECT_EQ(std::filesystem::last_write_time(ProfilePath()), before);
  EXPECT_EQ(Reread().CurrentHeadsetSystemSettings().eqType, 3);
}

TEST_F(HeadsetEqTest, TwentyUserCurvesAtMost) {
  // Fills all kMaxUserEqs slots with names eq0 onward and values cycling through 0 to 4.
  for (int n = 0; n < HeadsetAudioEditor::kMaxUserEqs; ++n) SaveNamed(L"eq" + std::to_wstring(n), n % 5);
  const UserEqSave save = editor_->SaveUserEq(L"one more", Flat(1), -1);
  // A new name past the limit is refused as Full and the file still lists 20 names.
  EXPECT_EQ(save.result, UserEqSaveResult::Full);
  EXPECT_EQ(Reread().ReadCustomEqNames().size(), 20u);
  // Overwriting one of them is still allowed.
  EXPECT_EQ(editor_->SaveUserEq(L"", Flat(-4), 19).result, UserEqSaveResult::Saved);
  EXPECT_EQ(Reread().ReadCustomEqCurve(19), Flat(-4));
}

// A sits in slot 0 and B in slot 1; saving B made it the curve in use.
TEST_F(HeadsetEqTest, DeletingTheCurveInUsePlaysWhatIsShownThen) {
  SaveNamed(L"A", 4);
  SaveNamed(L"B", -6);  // B is in use and playing
  ASSERT_EQ(DeviceCurve(), Flat(-6));
  // Deleting the curve in use selects slot 0 in the shortened list, and its curve, Flat(4), is
  // both shown and sent to the card.
  UserEqSave removal = editor_->DeleteUserEq(1);
  ASSERT_EQ(removal.result, UserEqSaveResult::Saved);
  EXPECT_EQ(removal.state.names, std::vector<std::wstring>{L"A"});
  EXPECT_EQ(removal.state.userEq, 0);
  EXPECT_EQ(removal.state.curve, Flat(4));
  EXPECT_EQ(DeviceCurve(), Flat(4)) << "the removed curve does not go on playing";

  SaveNamed(L"C", 7);
  // C was saved to slot 1; deleting slot 0 moves C down to slot 0 together with its curve.
  removal = editor_->DeleteUserEq(0);  // A goes, C moves down with its curve
  EXPECT_EQ(removal.state.names, std::vector<std::wstring>{L"C"});
  EXPECT_EQ(Reread().ReadCustomEqCurve(0), Flat(7));
  EXPECT_EQ(DeviceCurve(), Flat(7));

  // With no user curves left the type falls back to preset 1, played and saved; a further delete
  // finds nothing selected.
  removal = editor_->DeleteUserEq(0);  // the last one: back to preset 1
  EXPECT_TRUE(removal.state.names.empty());
  EXPECT_EQ(removal.state.eqType, 1);
  EXPECT_EQ(DeviceCurve(), HeadsetAudioEditor::PresetCurve(1));
  EXPECT_EQ(Reread().CurrentHeadsetSystemSettings().eqType, 1);
  EXPECT_EQ(editor_->DeleteUserEq(0).result, UserEqSaveResult::NoneSelected);
}

TEST_F(HeadsetEqTest, EffectsAreSentOnlyWhereTheCardServesThem) {
  ASSERT_EQ(editor_->SelectPreset(3).status, HeadsetAudioStatus::Done);
  // The page's voice 4 reaches the card as type 3.
  ASSERT_EQ(editor_->SetVoiceChanger(true, 4).status, HeadsetAudioStatus::Done);
  bool on = false;
  int type = -1;
  ASSERT_EQ(audio_->GetVoiceChanger(on, type), AudioResult::Ok);
  EXPECT_TRUE(on);
  EXPECT_EQ(type, 3) << "the card counts voices from 0";

  // A card without either: the profile keeps them, nothing is claimed sent.
  SetAudioFeatures(*headset_, audio_feature::kMicLevel);
  // The call count is taken first, so an unchanged size shows that ApplyEffects sent nothing
  // although it returns Ok.
  const std::size_t calls = audio_->CallLog().size();
  EXPECT_EQ(editor_->ApplyEffects(), AudioResult::Ok);
  EXPECT_EQ(audio_->CallLog().size(), calls);
  // The change is saved (magicType 2) but reported NotApplied with the card's Unsupported.
  const HeadsetAudioOutcome outcome = editor_->SetVoiceChanger(false, 2);
  EXPECT_EQ(outcome.status, HeadsetAudioStatus::NotApplied);
  EXPECT_EQ(outcome.deviceResult, AudioResult::Unsupported);
  EXPECT_EQ(Saved().magicType, 2);
}

}  // namespace
}  // namespace zodez
