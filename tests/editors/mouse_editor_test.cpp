// The mouse editor's rules, against a recording device writer and real
// profile files (the shipped default document as the defaults).
#include "editors/mouse_editor.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>

#include "../profile/temp_folder.h"
#include "editors/mouse_rules.h"
#include "profile/json_file.h"
#include "profile/macro_library.h"

namespace zodez {
namespace {

namespace fs = std::filesystem;
using Steps = std::vector<ZodezWriteStep>;
// kLeft and kRight are both the current and the default assignment of the first two buttons in
// kFourStages, and the third button holds {0x10, 0x04, 0}. kMute is the value that several tests
// stage onto button 2.
constexpr KeyAssignment kLeft{0x10, 0x01, 0x00};
constexpr KeyAssignment kRight{0x10, 0x02, 0x00};
constexpr KeyAssignment kMute{0x30, 0xE2, 0x00};

// Keeps every write the editor hands over, so tests can inspect the exact steps and values. Write
// returns the settable result: 1 is reported as kDone, -102 as kDeviceFailed and kMouseWriteQueued
// as kQueued.
class RecordingWriter : public IMouseDeviceWriter {
 public:
  // The macro test relies on 2048: two rows fit, but 600 rows (2400 bytes of events) do not.
  std::size_t MacroCapacity() const override { return 2048; }
  // The write is stored before the result is returned, so LastWrite() sees it even when the result
  // reports a failure.
  int Write(MouseDeviceWrite write) override {
    writes.push_back(std::move(write));
    return result;
  }
  std::vector<MouseDeviceWrite> writes;
  int result = 1;
};

// Holds every PointerValues the editor applies to the desktop. Tests clear it before a change so
// they can require exactly one apply.
class RecordingPointer : public IPointerApplier {
 public:
  void ApplyPointer(const PointerValues& values) override { applied.push_back(values); }
  std::vector<PointerValues> applied;
};

// Both DPIX and DPIY get the same value, which the tests compare with slider indices. Example:
// Stage(1, 7) gives {"StageActive":1,"StageDPIX":7,"StageDPIY":7,...} with colour 1, 2, 3.
std::string Stage(int enabled, int dpi) {
  return R"({"StageActive":)" + std::to_string(enabled) + R"(,"StageDPIX":)" + std::to_string(dpi) +
         R"(,"StageDPIY":)" + std::to_string(dpi) + R"(,"StageXY":0,"StageColorR":1,"StageColorG":2,"StageColorB":3})";
}

// Both fields are stored as ToInteger(), so the tests compare saved "Assignment" values through
// asUInt() against ToInteger().
std::string Key(KeyAssignment current, KeyAssignment defaultCode) {
  return R"({"Assignment":)" + std::to_string(current.ToInteger()) + R"(,"DefaultAssignment":)" +
         std::to_string(defaultCode.ToInteger()) + "}";
}

// Four stages (the second enabled only), left and right buttons and a third.
const std::string kFourStages =
    R"({"DPIStages":{"StageActive":1,"StageDPIs":[)" + Stage(0, 3) + "," + Stage(1, 7) + "," + Stage(0, 15) + "," +
    Stage(0, 31) + R"(]},"SystemStages":{"DoubleClickTime":7,"ZodezSpeed":12,"PointerPrecision":1,)"
    R"("ScorllPage":0,"WheelScorlllinse":3},"ReportStages":{"StageActive":2},"HeightStages":{"StageActive":1},)"
    R"("LightInfo":{"SelectItem":1,"Light":2,"Speed":3,"Red":10,"Green":20,"Blue":30},)"
    R"("KeyList":[)" + Key(kLeft, kLeft) + "," + Key(kRight, kRight) + "," + Key({0x10, 0x04, 0}, {0x10, 0x04, 0}) +
    "]}";

// Members are built in declaration order. kind_ and profile_ need root_ first, and editor_ is
// built last because it holds the addresses of writer_ and pointer_.
class MouseEditorTest : public ::testing::Test {
 protected:
  // Wraps one device section in a full profile document and writes it before opening. A second
  // call overwrites the file and reopens, which resets the editor's in-memory state. The ASSERT
  // only leaves this helper, not the calling test.
  void Open(const std::string& section) {
    fs::create_directories(kind_);
    std::ofstream(profile_) << R"({"Device":[)" + section + R"(],"profilename":"p","profileUUID":"p"})";
    ASSERT_TRUE(editor_.Open({profile_, defaults_, kind_}));
  }
  // Reads the file again on every call, so it shows what the editor saved rather than what it
  // holds in memory.
  Json::Value Saved() const { return ReadJsonDocument(profile_)["Device"][0]; }
  // back() on an empty list is undefined, so call this only after a write has been recorded.
  const MouseDeviceWrite& LastWrite() const { return writer_.writes.back(); }

  TempFolder root_;
  fs::path kind_ = root_.path() / "zodez";
  fs::path profile_ = kind_ / "p.Json";
  fs::path defaults_ = fs::path(ZODEZ_SOURCE_DIR) / "data" / "zodez.Json";
  RecordingWriter writer_;
  RecordingPointer pointer_;
  ZodezMouseEditor editor_{&writer_, &pointer_};
};

// The table fixes the mapping from typed DPI to index. Every value under 200, negatives included,
// gives 0. 200 gives 1, 1650 gives 15, and 16000 or more stops at 159.
TEST_F(MouseEditorTest, TypedDpiIsSnappedAndClampedOnTheWireAndInTheFile) {
  Open(kFourStages);
  const std::pair<long long, int> cases[] = {{1650, 15}, {50, 0}, {100, 0}, {199, 0}, {200, 1},
                                             {16000, 159}, {99999, 159}, {-5, 0}};
  for (auto [typed, index] : cases) {
    // Each case must send a Settings-only write. The snapped index must appear both in the sent
    // stage and in the saved file, so snapping happens before both.
    ASSERT_EQ(editor_.SetStageDpi(1, typed).status, MouseEditStatus::kDone) << typed;
    EXPECT_EQ(LastWrite().steps, Steps{ZodezWriteStep::Settings});
    EXPECT_EQ(LastWrite().values.settings.stages[1].dpiX, index) << typed;
    EXPECT_EQ(Saved()["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), index) << typed;
  }
  // SetStageDpiIndex takes an index directly; 400 is past the end and is clamped to kMaxDpiIndex.
  EXPECT_EQ(editor_.SetStageDpiIndex(0, 400).status, MouseEditStatus::kDone);  // slider past its end
  EXPECT_EQ(editor_.Stages()[0].dpiX, kMaxDpiIndex);
}

// A four-stage profile used to be indexed at stage 5 without growing.
TEST_F(MouseEditorTest, StageHandlersGrowTheListToTheStage) {
  Open(kFourStages);
  // Stage 5 on a four-stage list adds two entries. The gap entry 4 is a default DpiStage, and the
  // file is saved with all six.
  EXPECT_EQ(editor_.SetStageDpiIndex(5, 20).status, MouseEditStatus::kDone);
  ASSERT_EQ(editor_.Stages().size(), 6u);
  EXPECT_EQ(editor_.Stages()[4], DpiStage{});
  EXPECT_EQ(editor_.Stages()[5].dpiX, 20);
  EXPECT_EQ(Saved()["DPIStages"]["StageDPIs"].size(), 6u);

  // Reopening brings the list back to four. Stage 4, one past the end, then adds exactly one
  // entry.
  Open(kFourStages);
  EXPECT_EQ(editor_.SetStageEnabled(4, true).status, MouseEditStatus::kDone);
  EXPECT_EQ(editor_.Stages().size(), 5u);
  EXPECT_EQ(LastWrite().values.settings.stages[4].enabled, 1);

  // -1, 6 and 1000 are refused with kNoSuchStage and value 0, while 5 was accepted above. The
  // write count taken here proves that refusals send nothing.
  const std::size_t writes = writer_.writes.size();
  for (int stage : {-1, 6, 1000}) {
    EXPECT_EQ(editor_.SetStageDpiIndex(stage, 3), (MouseEditResult{MouseEditStatus::kRefused, MouseRule::kNoSuchStage, 0}));
    EXPECT_EQ(editor_.SetStageEnabled(stage, true).rule, MouseRule::kNoSuchStage);
    EXPECT_EQ(editor_.SetActiveStage(stage).rule, MouseRule::kNoSuchStage);
  }
  EXPECT_EQ(writer_.writes.size(), writes);
}

TEST_F(MouseEditorTest, TheLastEnabledStageStaysEnabled) {
  // In kFourStages only stage 1 is enabled, so it is the locked one. The refusal must send no
  // write and leave the file identical when compared as styled text.
  Open(kFourStages);
  EXPECT_TRUE(editor_.StageLocked(1));
  EXPECT_FALSE(editor_.StageLocked(0));
  const std::string before = Saved().toStyledString();
  EXPECT_EQ(editor_.SetStageEnabled(1, false).rule, MouseRule::kLastEnabledStage);
  EXPECT_TRUE(writer_.writes.empty());
  EXPECT_EQ(Saved().toStyledString(), before);

  // Enabling stage 3 makes two enabled stages, which unlocks stage 1. Once stage 1 is disabled,
  // stage 3 is the only enabled one and becomes locked.
  ASSERT_EQ(editor_.SetStageEnabled(3, true).status, MouseEditStatus::kDone);
  EXPECT_FALSE(editor_.StageLocked(1));
  EXPECT_EQ(editor_.SetStageEnabled(1, false).status, MouseEditStatus::kDone);
  EXPECT_TRUE(editor_.StageLocked(3));
}

// Values a file may hold but the mouse does not take reach it clamped, and
// the page shows what is sent.
TEST_F(MouseEditorTest, OutOfRangeFileValuesAreClampedBeforeTheDevice) {
  // Every value here lies outside its range: active stage 9 with one stage, DPI 999,
  // DoubleClickTime 40, ZodezSpeed 90, polling 7, lift-off 3, light mode 12, brightness 9 and
  // speed 9.
  Open(R"({"DPIStages":{"StageActive":9,"StageDPIs":[)" + Stage(1, 999) +
       R"(]},"SystemStages":{"DoubleClickTime":40,"ZodezSpeed":90},"ReportStages":{"StageActive":7},)"
       R"("HeightStages":{"StageActive":3},"LightInfo":{"SelectItem":12,"Light":9,"Speed":9},"KeyList":[]})");
  EXPECT_EQ(editor_.Reapply().status, MouseEditStatus::kDone);
  const ZodezSettingsValues& sent = LastWrite().values.settings;
  // Not every field is treated alike. Polling, lift-off, active stage and light mode fall back to
  // 0, while DPI, light speed and brightness are clamped to their top values.
  EXPECT_EQ(sent.pollingIndex, 0);
  EXPECT_EQ(sent.liftOffIndex, 0);
  EXPECT_EQ(sent.activeStage, 0);
  EXPECT_EQ(sent.stages[0].dpiX, kMaxDpiIndex);
  EXPECT_EQ(sent.stages[0].dpiY, kMaxDpiIndex);
  EXPECT_EQ(sent.light.speed, 4);
  EXPECT_EQ(sent.light.brightness, 4);
  EXPECT_EQ(sent.light.mode, 0);
  // System() and ActiveStage() return the clamped values, so the page and the mouse agree. Pointer
  // speed 90 becomes 20 and the double-click level becomes kDoubleClickLevelMax.
  EXPECT_EQ(editor_.System().pollingIndex, 0);
  EXPECT_EQ(editor_.System().liftOffIndex, 0);
  EXPECT_EQ(editor_.System().pointerSpeed, 20);
  EXPECT_EQ(editor_.System().doubleClickLevel, kDoubleClickLevelMax);
  EXPECT_EQ(editor_.ActiveStage(), 0);
}

TEST_F(MouseEditorTest, PollingAndLiftOffOptions) {
  Open(kFourStages);
  // Polling is saved under ReportStages and lift-off under HeightStages. Polling 7 is out of range
  // and goes to option 0, not to the top option.
  EXPECT_EQ(editor_.SetPollingIndex(4).status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().values.settings.pollingIndex, 4);
  EXPECT_EQ(Saved()["ReportStages"]["StageActive"].asInt(), 4);
  EXPECT_EQ(editor_.SetPollingIndex(7).status, MouseEditStatus::kDone);  // outside: option 0
  EXPECT_EQ(LastWrite().values.settings.pollingIndex, 0);
  EXPECT_EQ(editor_.SetLiftOffIndex(0).status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().values.settings.liftOffIndex, 0);
  EXPECT_EQ(Saved()["HeightStages"]["StageActive"].asInt(), 0);
  // The pointer values beside them are untouched.
  EXPECT_EQ(Saved()["SystemStages"]["ZodezSpeed"].asInt(), 12);
}

// "keysave" used to put the edit into the profile, so a later DPI change
// saved keys the mouse never got.
TEST_F(MouseEditorTest, StagedKeyEditsStayOutOfTheFileUntilCommitted) {
  Open(kFourStages);
  // Staging changes Keys() in memory only. Nothing is written to the mouse.
  ASSERT_EQ(editor_.StageKey(2, kMute).status, MouseEditStatus::kDone);
  EXPECT_TRUE(editor_.HasStagedKeys());
  EXPECT_EQ(editor_.Keys()[2].current, kMute);
  EXPECT_TRUE(writer_.writes.empty());

  // A full settings save and write still carries button 2's committed value, and the staged edit
  // survives it.
  ASSERT_EQ(editor_.SetStageDpi(0, 800).status, MouseEditStatus::kDone);
  EXPECT_EQ(Saved()["KeyList"][2]["Assignment"].asUInt(), (KeyAssignment{0x10, 0x04, 0}.ToInteger()));
  EXPECT_EQ(LastWrite().values.keys[2].current, (KeyAssignment{0x10, 0x04, 0}));
  EXPECT_TRUE(editor_.HasStagedKeys());

  // Committing sends Macros then Keys, saves the staged value and clears the staging.
  ASSERT_EQ(editor_.CommitKeys().status, MouseEditStatus::kDone);
  EXPECT_FALSE(editor_.HasStagedKeys());
  EXPECT_EQ(LastWrite().steps, (Steps{ZodezWriteStep::Macros, ZodezWriteStep::Keys}));
  EXPECT_EQ(LastWrite().values.keys[2].current, kMute);
  EXPECT_EQ(Saved()["KeyList"][2]["Assignment"].asUInt(), kMute.ToInteger());

  // Discarding returns to the last committed value (kMute), not to the file's original value.
  ASSERT_EQ(editor_.StageKey(2, kRight).status, MouseEditStatus::kDone);
  editor_.DiscardStagedKeys();
  EXPECT_EQ(editor_.Keys()[2].current, kMute);
  ASSERT_EQ(editor_.StageKey(2, kRight).status, MouseEditStatus::kDone);
  editor_.Reload();  // a re-apply or profile switch drops them too
  EXPECT_FALSE(editor_.HasStagedKeys());
}

TEST_F(MouseEditorTest, TheOnlyLeftClickKeepsLeftClick) {
  // Button 0 is the only kLeft, so both StageKey and AssignKey refuse to move it, and neither
  // leaves anything staged. Staging kLeft onto it again is allowed.
  Open(kFourStages);
  EXPECT_EQ(editor_.CheckSelectKey(0), MouseRule::kLastLeftClick);
  EXPECT_EQ(editor_.CheckSelectKey(1), MouseRule::kNone);
  EXPECT_EQ(editor_.StageKey(0, kRight).rule, MouseRule::kLastLeftClick);
  EXPECT_EQ(editor_.AssignKey(0, kRight).rule, MouseRule::kLastLeftClick);
  EXPECT_FALSE(editor_.HasStagedKeys());
  EXPECT_EQ(editor_.StageKey(0, kLeft).status, MouseEditStatus::kDone);  // left stays left

  // The rule counts staged values. Once button 1 is staged to kLeft, button 0 is free; once button
  // 0 becomes kRight, button 1 is the last left click.
  ASSERT_EQ(editor_.StageKey(1, kLeft).status, MouseEditStatus::kDone);
  EXPECT_EQ(editor_.CheckSelectKey(0), MouseRule::kNone);
  EXPECT_EQ(editor_.StageKey(0, kRight).status, MouseEditStatus::kDone);
  EXPECT_EQ(editor_.CheckSelectKey(1), MouseRule::kLastLeftClick);
}

TEST_F(MouseEditorTest, KeyIndicesAreCheckedAgainstTheKeyList) {
  Open(kFourStages);
  // kFourStages has three keys, so 3 is the first index out of range. Negative and very large
  // indices are refused the same way.
  for (int button : {-1, 3, 11, 100000}) {
    EXPECT_EQ(editor_.CheckSelectKey(button), MouseRule::kNoSuchButton) << button;
    EXPECT_EQ(editor_.StageKey(button, kMute).rule, MouseRule::kNoSuchButton) << button;
  }
  EXPECT_FALSE(editor_.HasStagedKeys());
}

TEST_F(MouseEditorTest, AProfileThatCannotBeSavedSendsNothing) {
  Open(kFourStages);
  fs::path blocker = root_.path() / "file";
  std::ofstream(blocker) << "x";
  // The profile's folder is a regular file, so every save fails. Open's result is ignored because
  // the editor still takes edits. Each change reports kSaveFailed before reaching the writer or
  // the desktop, so saving comes first. Staging needs no save and succeeds.
  editor_.Open({blocker / "p.Json", defaults_, kind_});  // its folder is a file
  EXPECT_EQ(editor_.SetPollingIndex(1).status, MouseEditStatus::kSaveFailed);
  EXPECT_EQ(editor_.SetStageDpi(0, 800).status, MouseEditStatus::kSaveFailed);
  ASSERT_EQ(editor_.StageKey(2, kMute).status, MouseEditStatus::kDone);
  EXPECT_EQ(editor_.CommitKeys().status, MouseEditStatus::kSaveFailed);
  EXPECT_TRUE(editor_.HasStagedKeys());  // kept for the next try
  EXPECT_EQ(editor_.SetPointerSpeed(3).status, MouseEditStatus::kSaveFailed);
  EXPECT_TRUE(writer_.writes.empty());
  EXPECT_TRUE(pointer_.applied.empty());
}

TEST_F(MouseEditorTest, AWriteTheMouseRefusesIsReportedButKept) {
  Open(kFourStages);
  // -102 comes back as the result's value with kDeviceFailed. Kept() is true because the file
  // already holds stage 3.
  writer_.result = -102;
  const MouseEditResult result = editor_.SetActiveStage(3);
  EXPECT_EQ(result, (MouseEditResult{MouseEditStatus::kDeviceFailed, MouseRule::kNone, -102}));
  EXPECT_TRUE(result.Kept());
  EXPECT_EQ(Saved()["DPIStages"]["StageActive"].asInt(), 3);
  writer_.result = kMouseWriteQueued;
  EXPECT_EQ(editor_.SetActiveStage(2).status, MouseEditStatus::kQueued);
  // With no writer the edit reports kNoDevice, but the file is still saved.
  editor_.SetWriter(nullptr);
  EXPECT_EQ(editor_.SetActiveStage(1).status, MouseEditStatus::kNoDevice);
  EXPECT_EQ(Saved()["DPIStages"]["StageActive"].asInt(), 1);
}

TEST_F(MouseEditorTest, LightingKeepsItsColour) {
  Open(kFourStages);
  EXPECT_EQ(editor_.Light().red, 10);
  // SetLight takes a whole LightSettings. Copying Light() first keeps red 10 from the file while
  // green changes to 99.
  LightSettings light = editor_.Light();
  light.mode = 2;
  light.green = 99;
  ASSERT_EQ(editor_.SetLight(light).status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().values.settings.light.red, 10);
  EXPECT_EQ(LastWrite().values.settings.light.green, 99);
}

// Connect and re-apply used to move 400 ms one level per round trip.
TEST_F(MouseEditorTest, DoubleClickSurvivesAnyNumberOfRoundTrips) {
  // Each trip applies the profile's level to the desktop and then adopts the applied milliseconds
  // back. After six trips the level must still be 7, so the conversion from milliseconds back to a
  // level returns 7 for 400 ms.
  Open(kFourStages);  // level 7 = 400 ms
  for (int trip = 0; trip < 6; ++trip) {
    pointer_.applied.clear();
    editor_.ApplyPointerSettings();
    ASSERT_EQ(pointer_.applied.size(), 1u);
    const PointerValues applied = pointer_.applied[0];
    EXPECT_EQ(applied.doubleClickMs, 400u) << trip;
    // Only doubleClickMs is known, so adopting leaves the other system fields as the profile has
    // them.
    PointerValues running;
    running.doubleClickMs = applied.doubleClickMs;
    ASSERT_EQ(editor_.AdoptDesktopPointer(running).status, MouseEditStatus::kDone);
  }
  EXPECT_EQ(editor_.System().doubleClickLevel, 7);
}

TEST_F(MouseEditorTest, PointerChangesAreSavedThenApplied) {
  Open(kFourStages);
  // what labels the failure, applied is the exact PointerValues expected with only the changed
  // field set, and key and saved name the SystemStages field and its stored value.
  struct Case {
    const char* what;
    std::function<MouseEditResult()> change;
    PointerValues applied;
    const char* key;
    int saved;
  };
  // The parameters follow PointerValues' field order: speed, precision, wheel lines, double-click
  // ms.
  const auto values = [](std::optional<int> speed, std::optional<bool> precision, std::optional<int> lines,
                         std::optional<unsigned> ms) { return PointerValues{speed, precision, lines, ms}; };
  // The cases run in order and build on each other. Page scroll on applies -1 lines. Setting 5
  // lines clears ScorllPage. Page scroll off then applies the stored 5. Speed 0 becomes 1. Level
  // -3 is clamped to 0. Levels 0, 7 and 10 give 1100, 400 and 100 ms, which fit 1100 ms minus 100
  // per level.
  const Case cases[] = {
      {"speed", [&] { return editor_.SetPointerSpeed(15); }, values(15, {}, {}, {}), "ZodezSpeed", 15},
      {"speed 0 is 1", [&] { return editor_.SetPointerSpeed(0); }, values(1, {}, {}, {}), "ZodezSpeed", 1},
      {"precision", [&] { return editor_.SetPointerPrecision(false); }, values({}, false, {}, {}), "PointerPrecision", 0},
      {"page scroll", [&] { return editor_.SetPageScroll(true); }, values({}, {}, -1, {}), "ScorllPage", 1},
      {"lines clear page scroll", [&] { return editor_.SetWheelLines(5); }, values({}, {}, 5, {}), "ScorllPage", 0},
      {"page scroll off applies the lines", [&] { return editor_.SetPageScroll(false); }, values({}, {}, 5, {}),
       "WheelScorlllinse", 5},
      {"double click 10", [&] { return editor_.SetDoubleClickLevel(10); }, values({}, {}, {}, 100u), "DoubleClickTime", 10},
      {"double click past the slider", [&] { return editor_.SetDoubleClickLevel(-3); }, values({}, {}, {}, 1100u),
       "DoubleClickTime", 0},
  };
  for (const Case& c : cases) {
    pointer_.applied.clear();
    ASSERT_EQ(c.change().status, MouseEditStatus::kDone) << c.what;
    ASSERT_EQ(pointer_.applied.size(), 1u) << c.what;
    EXPECT_EQ(pointer_.applied[0], c.applied) << c.what;
    EXPECT_EQ(Saved()["SystemStages"][c.key].asInt(), c.saved) << c.what;
  }
  // Pointer changes go only to the desktop.
  EXPECT_TRUE(writer_.writes.empty());  // the mouse is not written for them
  // The desktop's unknown values keep the profile's.
  const SystemSettings before = editor_.System();
  // An all-unknown PointerValues changes nothing in System().
  ASSERT_EQ(editor_.AdoptDesktopPointer({}).status, MouseEditStatus::kDone);
  EXPECT_EQ(editor_.System(), before);
}

TEST_F(MouseEditorTest, WholeProfileSequences) {
  Open(kFourStages);
  // The recorded size goes out with the next full settings write.
  editor_.SetScreenSize(mouse_rules::RecordScreenSize(2560, 1440));
  ASSERT_EQ(editor_.StageKey(2, kMute).status, MouseEditStatus::kDone);
  // Reapply drops the staged key and sends Settings, Macros, Keys with the screen size. Button 2
  // goes out with its file value, and the desktop gets the file's speed 12, precision, 3 lines and
  // 400 ms.
  EXPECT_EQ(editor_.Reapply().status, MouseEditStatus::kDone);
  EXPECT_FALSE(editor_.HasStagedKeys());
  EXPECT_EQ(LastWrite().steps, (Steps{ZodezWriteStep::Settings, ZodezWriteStep::Macros, ZodezWriteStep::Keys}));
  EXPECT_EQ(LastWrite().screen, (ScreenSize{2560, 1440}));
  EXPECT_EQ(LastWrite().values.keys[2].current, (KeyAssignment{0x10, 0x04, 0}));
  ASSERT_EQ(pointer_.applied.size(), 1u);
  EXPECT_EQ(pointer_.applied[0], (PointerValues{12, true, 3, 400u}));

  const fs::path other = kind_ / "q.Json";
  // This profile holds only a one-stage DPIStages section.
  std::ofstream(other) << R"({"Device":[{"DPIStages":{"StageActive":0,"StageDPIs":[)" + Stage(1, 9) + "]}}]}";
  // Switching sends Keys, Macros, SettingsWithoutScreen, the reverse of Reapply's order, and makes
  // q.Json the current profile.
  EXPECT_EQ(editor_.SwitchTo(other).status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().steps, (Steps{ZodezWriteStep::Keys, ZodezWriteStep::Macros,
                                      ZodezWriteStep::SettingsWithoutScreen}));
  EXPECT_EQ(LastWrite().values.settings.stages[0].dpiX, 9);
  EXPECT_EQ(editor_.Files().profile, other);

  // Restoring sends Keys then Settings. The current file (q.Json) gets the default document's
  // DPIStages, and Keys() takes the default key list's length.
  EXPECT_EQ(editor_.RestoreDefaults().status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().steps, (Steps{ZodezWriteStep::Keys, ZodezWriteStep::Settings}));
  const Json::Value defaults = ReadJsonDocument(defaults_)["Device"][0];
  EXPECT_EQ(ReadJsonDocument(other)["Device"][0]["DPIStages"], defaults["DPIStages"]);
  EXPECT_EQ(editor_.Keys().size(), defaults["KeyList"].size());
}

TEST(MouseRules, RecordScreenSize) {
  // Zero or negative sides give an empty ScreenSize, and each side above 0xFFFF is clamped to
  // 0xFFFF.
  const std::tuple<long long, long long, ScreenSize> cases[] = {
      {1920, 1080, {1920, 1080}}, {0, 1080, {}}, {-1, 5, {}}, {70000, 100000, {0xFFFF, 0xFFFF}}};
  for (const auto& [w, h, size] : cases) EXPECT_EQ(mouse_rules::RecordScreenSize(w, h), size) << w << "x" << h;
}

TEST(MouseWrites, MergingKeepsEveryAreaOnce) {
  using S = ZodezWriteStep;
  // Only the later write carries a screen size, so every call also checks that the merge keeps it.
  const auto merged = [](Steps earlier, Steps later) {
    MouseDeviceWrite a, b;
    a.steps = std::move(earlier);
    b.steps = std::move(later);
    b.screen = {1, 2};
    const MouseDeviceWrite m = MergeMouseWrites(std::move(a), std::move(b));
    EXPECT_EQ(m.screen, (ScreenSize{1, 2}));
    return m.steps;
  };
  // The later steps come first, then each earlier step not yet present. A later
  // SettingsWithoutScreen drops an earlier Settings.
  EXPECT_EQ(merged({S::Settings}, {S::Settings}), Steps{S::Settings});
  EXPECT_EQ(merged({S::Settings}, {S::Macros, S::Keys}), (Steps{S::Macros, S::Keys, S::Settings}));
  EXPECT_EQ(merged({S::Macros, S::Keys}, {S::Settings}), (Steps{S::Settings, S::Macros, S::Keys}));
  EXPECT_EQ(merged({S::Settings}, {S::Keys, S::Macros, S::SettingsWithoutScreen}),
            (Steps{S::Keys, S::Macros, S::SettingsWithoutScreen}));
}

// A library change writes the macro area alone; a library larger than the
// mouse's macro area is reported and sends no image (the mouse keeps its
// macros) instead of vanishing silently.
TEST_F(MouseEditorTest, MacroLibraryIsWrittenAloneAndAnOversizedOneIsReported) {
  Open(kFourStages);
  // The library lives in the same kind folder the editor reads, so saving a macro file changes
  // what WriteMacros sends.
  MacroLibrary library(kind_);
  ASSERT_TRUE(library.NewMacro());
  Json::Value press;
  press["Action"] = "down";
  press["Button"] = 4;
  press["Type"] = 10;
  const std::vector<MacroRow> small(2, MacroRow{RenderJson(press), 10});
  ASSERT_TRUE(library.SaveMacroFile(0, small));
  EXPECT_TRUE(editor_.MacrosFit());
  EXPECT_EQ(editor_.WriteMacros().status, MouseEditStatus::kDone);
  EXPECT_EQ(LastWrite().steps, Steps{ZodezWriteStep::Macros});
  EXPECT_FALSE(LastWrite().values.macros.empty());

  // 2400 bytes exceed the writer's 2048, so MacrosFit() is false and the write carries an empty
  // macro image.
  const std::vector<MacroRow> large(600, MacroRow{RenderJson(press), 10});  // 2400 bytes of events
  ASSERT_TRUE(library.SaveMacroFile(0, large));
  EXPECT_FALSE(editor_.MacrosFit());
  editor_.WriteMacros();
  EXPECT_TRUE(LastWrite().values.macros.empty());
}

}  // namespace
}  // namespace zodez
