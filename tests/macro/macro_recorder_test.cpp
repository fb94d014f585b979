// The recording rules without a window: delays by timing mode, where each
// capture mode puts a row, the row commands, the caps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/hook_messages.h"
#include "macro/macro_event_table.h"
#include "macro/macro_recorder.h"

namespace zodez {
namespace {

using namespace std::chrono_literals;
using Clock = MacroRecorder::Clock;

// These scan codes feed Key(); the tests expect kA to come out as Button 4 and kB as Button 5,
// whatever the timing mode.
constexpr PcScanCode kA{0x1E, false};
constexpr PcScanCode kB{0x30, false};
constexpr PcScanCode kLeftCtrl{0x1D, false};
// The tests expect this code to be missing from the key table, so Record adds no row for it.
constexpr PcScanCode kUnknown{0x00, false};

// A recorder on a clock the test moves; events are stamped with it.
class RecorderTest : public ::testing::Test {
 protected:
  // The recorder reads the time only through the lambda below, so moving now_ moves its clock, and
  // every stamped event agrees with it.
  Clock::time_point now_ = Clock::time_point(1000s);
  MacroRecorder recorder_{[this] { return now_; }};

  // The time set here counts only when the event goes straight to Record, as in the stop-button
  // test; After() stamps again.
  InputEvent Key(PcScanCode key, bool down) {
    InputEvent e;
    e.action = down ? InputAction::KeyDown : InputAction::KeyUp;
    e.key = key;
    e.time = now_;
    return e;
  }
  InputEvent Button(MouseButton button, bool down) {
    InputEvent e;
    e.action = down ? InputAction::ButtonDown : InputAction::ButtonUp;
    e.button = button;
    e.time = now_;
    return e;
  }
  // The clock moves before the copy is stamped, so in recorded-time mode the gap becomes the delay
  // of the row before. In TypeAB, A down comes at +10 and A up at +310, so the A-down row gets
  // 300.
  void After(std::chrono::milliseconds gap, const InputEvent& event) {
    now_ += gap;
    InputEvent stamped = event;
    stamped.time = now_;
    recorder_.Record(stamped);
  }
  // A down, 300 ms, A up, 40 ms, B down, 20 ms, B up.
  void TypeAB() {
    After(10ms, Key(kA, true));
    After(300ms, Key(kA, false));
    After(40ms, Key(kB, true));
    After(20ms, Key(kB, false));
  }
  // In the hand-made rows each delay is unique, so this list also tells which row is which after a
  // move.
  std::vector<int> Delays() const {
    std::vector<int> delays;
    for (const MacroEditRow& row : recorder_.Rows()) delays.push_back(row.delay);
    return delays;
  }
  // "down:30" per row: action and Button.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const MacroEditRow& row : recorder_.Rows())
      out.push_back(row.event["Action"].asString() + ":" + std::to_string(row.event["Button"].asInt()));
    return out;
  }
  // Three hand-made rows with delays 11, 22, 33.
  void ThreeRows() {
    std::vector<MacroEditRow> rows;
    // MouseEvent(0) yields a "down" row with Button 1, so the rows read down:1, down:2, down:4
    // with delays 11, 22, 33.
    for (int i = 1; i <= 3; ++i) rows.push_back({MouseEvent(0), static_cast<uint16_t>(11 * i)});
    rows[1].event["Button"] = 2;
    rows[2].event["Button"] = 4;
    recorder_.SetRows(rows);
  }
};

// Each row's delay is the gap to the next event, so the last row has nothing after it and gets 0.
// The 10 ms before the first key is never stored. Constant delays are clamped to 65535, the
// uint16_t ceiling.
TEST_F(RecorderTest, TimingModesSetTheDelayOfTheRowBefore) {
  struct Case {
    TimingMode timing;
    std::string constantText;
    std::vector<int> delays;
  };
  const std::vector<Case> cases = {
      {TimingMode::kRecordedTime, "50", {300, 40, 20, 0}},
      {TimingMode::kConstantDelay, "100", {100, 100, 100, 100}},
      {TimingMode::kConstantDelay, "70000", {65535, 65535, 65535, 65535}},
      {TimingMode::kNoDelay, "100", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constantText + " timing " + std::to_string(static_cast<int>(c.timing)));
    // The same recorder serves every case, so clearing the rows makes each case start from an
    // empty list in append mode.
    recorder_.SetRows({});
    recorder_.SetConstantDelayText(c.constantText);
    recorder_.StartRecording(c.timing, capture_mode::kAppend);
    TypeAB();
    recorder_.StopRecording();
    EXPECT_EQ(Events(), (std::vector<std::string>{"down:4", "up:4", "down:5", "up:5"}));
    EXPECT_EQ(Delays(), c.delays);
    // The stored event text carries the same delay the box shows.
    for (const MacroEditRow& row : recorder_.Rows()) EXPECT_EQ(row.event["Delay"].asString(), std::to_string(row.delay));
  }
}

TEST_F(RecorderTest, ConstantDelayBoxIsCapped) {
  // The value is parsed and clamped. A number too long to fit still gives 65535, and text that is
  // not a number gives 0.
  EXPECT_EQ(recorder_.SetConstantDelayText("70000"), 65535);
  EXPECT_EQ(recorder_.SetConstantDelayText("99999999999999999999"), 65535);
  EXPECT_EQ(recorder_.SetConstantDelayText("120"), 120);
  EXPECT_EQ(recorder_.SetConstantDelayText("abc"), 0);
}

TEST_F(RecorderTest, RecordedTimesAreCapped) {
  recorder_.StartRecording(TimingMode::kRecordedTime, capture_mode::kAppend);
  After(0ms, Key(kA, true));
  // 70 s is 70000 ms, which is above the uint16_t range, so the held key's row is clamped to
  // 65535.
  After(70s, Key(kA, false));
  EXPECT_EQ(Delays(), (std::vector<int>{65535, 0}));
}

// A second down on a key with no up between is auto-repeat and adds no row. StartRecording clears
// that memory, so A, never released, is recorded again in the next recording.
TEST_F(RecorderTest, AutoRepeatIsOneRowAndTheMemoryStartsEmptyEachRecording) {
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  After(1ms, Key(kA, true));
  After(30ms, Key(kA, true));  // auto-repeat
  After(30ms, Key(kA, true));
  recorder_.StopRecording();   // A still held
  EXPECT_EQ(Events(), (std::vector<std::string>{"down:4"}));
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  After(1ms, Key(kA, true));
  EXPECT_EQ(Events(), (std::vector<std::string>{"down:4", "down:4"}));
}

TEST_F(RecorderTest, KeysAndButtonsBecomeTheirEvents) {
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  // Of the four events, the unknown key makes no row, so three rows remain. Two buttons that share
  // a message kind still give rows with different Button values.
  After(1ms, Key(kLeftCtrl, true));
  After(1ms, Key(kUnknown, true));  // not in the key table: dropped
  After(1ms, Button(MouseButton::Back, true));
  After(1ms, Button(MouseButton::Forward, true));  // another button, same message kind: kept
  ASSERT_EQ(recorder_.Rows().size(), 3u);
  EXPECT_EQ(recorder_.Rows()[0].event["Type"].asInt(), 9);
  EXPECT_EQ(recorder_.Rows()[0].event["Button"].asInt(), 0x01);
  EXPECT_EQ(recorder_.Rows()[1].event["Type"].asInt(), 1);
  EXPECT_EQ(recorder_.Rows()[1].event["Button"].asInt(), 0x08);
  EXPECT_EQ(recorder_.Rows()[2].event["Button"].asInt(), 0x10);
}

TEST_F(RecorderTest, StopButtonClickIsNotRecorded) {
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  // The second argument marks the click on the stop button. Such events return false and are not
  // stored, while the same click without the mark returns true and is stored.
  EXPECT_FALSE(recorder_.Record(Button(MouseButton::Left, true), true));
  EXPECT_FALSE(recorder_.Record(Button(MouseButton::Left, false), true));
  EXPECT_TRUE(recorder_.Rows().empty());
  EXPECT_TRUE(recorder_.Record(Button(MouseButton::Left, true), false));
  EXPECT_TRUE(recorder_.Record(Button(MouseButton::Left, false), false));
  EXPECT_EQ(recorder_.Rows().size(), 2u);
}

TEST_F(RecorderTest, CaptureModesPlaceRowsAroundTheSelection) {
  struct Case {
    int mode;
    int selection;
    std::vector<std::string> events;  // after typing A down, A up
    int selected;
    std::vector<int> delays;
  };
  // Rows: left(11) right(22) middle(33); recorded with 40 ms and 300 ms gaps.
  const std::vector<Case> cases = {
      {capture_mode::kAppend, 1, {"down:1", "down:2", "down:4", "down:4", "up:4"}, 4, {11, 22, 40, 300, 0}},
      {capture_mode::kInsertBefore, 1, {"down:1", "down:4", "up:4", "down:2", "down:4"}, 3, {40, 300, 0, 22, 33}},
      {capture_mode::kInsertBefore, 0, {"down:4", "up:4", "down:1", "down:2", "down:4"}, 2, {300, 0, 11, 22, 33}},
      {capture_mode::kInsertAfter, 1, {"down:1", "down:2", "down:4", "up:4", "down:4"}, 3, {11, 40, 300, 0, 33}},
      {capture_mode::kInsertBefore, -1, {"down:1", "down:2", "down:4"}, -1, {11, 22, 33}},
      {capture_mode::kInsertAfter, -1, {"down:1", "down:2", "down:4"}, -1, {11, 22, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " selection " + std::to_string(c.selection));
    // SetRows replaces the rows from the case before, and StartRecording starts again on them.
    ThreeRows();
    recorder_.Select(c.selection);
    recorder_.StartRecording(TimingMode::kRecordedTime, c.mode);
    After(40ms, Key(kA, true));
    After(300ms, Key(kA, false));
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(recorder_.Selection(), c.selected);
    EXPECT_EQ(Delays(), c.delays);
  }
}

// Replace does not add a row. It writes the key's Type and Button into the selected row and keeps
// that row's action and its delay of 22.
TEST_F(RecorderTest, ReplaceChangesTheKeyAndKeepsActionAndDelay) {
  ThreeRows();
  recorder_.Select(1);
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kReplace);
  After(5ms, Key(kLeftCtrl, true));
  const MacroEditRow& row = recorder_.Rows()[1];
  EXPECT_EQ(row.event["Type"].asInt(), 9);
  EXPECT_EQ(row.event["Button"].asInt(), 1);
  EXPECT_EQ(row.event["Action"].asString(), "down");
  EXPECT_EQ(row.delay, 22);
  EXPECT_EQ(recorder_.Rows().size(), 3u);
}

// The list starts one below kMaxRecordedRows, so A down fills the last slot and A up and B down
// are dropped. That is why the last row is A (Button 4). InsertMouseAction has no such limit.
TEST_F(RecorderTest, RecordingStopsAtTwoThousandRowsButHandInsertionDoesNot) {
  std::vector<MacroEditRow> rows(kMaxRecordedRows - 1, MacroEditRow{MouseEvent(0), 0});
  recorder_.SetRows(rows);
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  After(1ms, Key(kA, true));
  After(1ms, Key(kA, false));
  After(1ms, Key(kB, true));
  EXPECT_EQ(recorder_.Rows().size(), kMaxRecordedRows);
  EXPECT_EQ(recorder_.Rows().back().event["Button"].asInt(), 4);
  recorder_.StopRecording();
  recorder_.InsertMouseAction(0);
  EXPECT_EQ(recorder_.Rows().size(), kMaxRecordedRows + 1);
}

// Events that come before StartRecording or after StopRecording are ignored, even though their
// time stamps move on.
TEST_F(RecorderTest, NothingIsRecordedOutsideARecording) {
  After(1ms, Key(kA, true));
  recorder_.StartRecording(TimingMode::kNoDelay, capture_mode::kAppend);
  recorder_.StopRecording();
  After(1ms, Key(kB, true));
  EXPECT_TRUE(recorder_.Rows().empty());
}

TEST_F(RecorderTest, RowCommands) {
  struct Case {
    const char* name;
    // A pointer to a member, called on recorder_ for each case so that one loop checks every row
    // command.
    bool (MacroRecorder::*command)();
    int selection;
    std::vector<int> delays;  // identifies the rows: 11, 22, 33
    int selected;
  };
  // Moves at an edge change nothing. Deleting keeps the same index selected, or the new last row
  // when the last row was removed. With no selection, delete does nothing. Delete all leaves no
  // selection.
  const std::vector<Case> cases = {
      {"up", &MacroRecorder::MoveRowUp, 1, {22, 11, 33}, 0},
      {"up at top", &MacroRecorder::MoveRowUp, 0, {11, 22, 33}, 0},
      {"down", &MacroRecorder::MoveRowDown, 1, {11, 33, 22}, 2},
      {"down at bottom", &MacroRecorder::MoveRowDown, 2, {11, 22, 33}, 2},
      {"top", &MacroRecorder::MoveRowToTop, 2, {33, 11, 22}, 0},
      {"bottom", &MacroRecorder::MoveRowToBottom, 0, {22, 33, 11}, 2},
      {"delete", &MacroRecorder::DeleteRow, 1, {11, 33}, 1},
      {"delete last", &MacroRecorder::DeleteRow, 2, {11, 22}, 1},
      {"delete none", &MacroRecorder::DeleteRow, -1, {11, 22, 33}, -1},
      {"delete all", &MacroRecorder::DeleteAllRows, 1, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeRows();
    recorder_.Select(c.selection);
    (recorder_.*c.command)();
    EXPECT_EQ(Delays(), c.delays);
    EXPECT_EQ(recorder_.Selection(), c.selected);
  }
}

TEST_F(RecorderTest, MoveKeepsTheTypedDelay) {
  ThreeRows();
  // A delay typed by hand travels with its row when the row moves, and RowsForSaving carries the
  // same value.
  recorder_.SetRowDelay(2, 777);  // typed into the box, never recorded
  recorder_.Select(2);
  recorder_.MoveRowToTop();
  EXPECT_EQ(Delays(), (std::vector<int>{777, 11, 22}));
  EXPECT_EQ(recorder_.RowsForSaving()[0].delay, 777);
}

// Each new row goes after the selection and becomes the selection, so row 0 leads to new rows at 1
// and 2. Both get the constant delay, which is 50 on a fresh recorder as the expectation shows.
TEST_F(RecorderTest, HandInsertionGoesAfterTheSelectionWithTheConstantDelay) {
  ThreeRows();
  recorder_.Select(0);
  recorder_.InsertMouseAction(MouseEventRowOf(MouseButton::Left, true));
  recorder_.InsertMouseAction(MouseEventRowOf(MouseButton::Left, false));
  EXPECT_EQ(Events(), (std::vector<std::string>{"down:1", "down:1", "up:1", "down:2", "down:4"}));
  EXPECT_EQ(Delays(), (std::vector<int>{11, 50, 50, 22, 33}));
  EXPECT_EQ(recorder_.Selection(), 2);
  // A move left of 300 keeps its low 8 bits; the caller cuts it.
  recorder_.SetRows({});
  // The cast to uint8_t leaves 300 - 256 = 44, which is stored as the Button. The row has Type 4
  // and action "down".
  recorder_.InsertMouseAction(kFirstMoveRow, static_cast<uint8_t>(300));
  EXPECT_EQ(recorder_.Rows()[0].event["Button"].asInt(), 44);
  EXPECT_EQ(recorder_.Rows()[0].event["Type"].asInt(), 4);
  EXPECT_EQ(recorder_.Rows()[0].event["Action"].asString(), "down");
}

TEST(EventLook, RowsShowTheirKeyOrAction) {
  struct Case {
    Json::Value event;
    NameStyle name;
    std::string label;
    ActionStyle action;
    std::string text;
  };
  auto make = [](const char* action, int button, int type) {
    Json::Value e;
    e["Action"] = action;
    e["Button"] = button;
    e["Type"] = type;
    return e;
  };
  // Rows of Type 4 and 5 show their Button value as move text whatever their action; for example,
  // "up" with Type 4 gives kMove and "10". Type 2 gets the plain-text style with no text.
  const std::vector<Case> cases = {
      {*KeyEvent(kA, true), NameStyle::kKeyboard, "", ActionStyle::kDown, ""},
      {*KeyEvent(kLeftCtrl, false), NameStyle::kKeyboard, "", ActionStyle::kUp, ""},
      {make("down", 0x10, 1), NameStyle::kMouse, "zodez_key_forward", ActionStyle::kDown, ""},
      {make("up", 10, 4), NameStyle::kMouse, "zodez_move_to_right_text", ActionStyle::kMove, "10"},
      {make("down", 7, 5), NameStyle::kMouse, "zodez_move_to_up_text", ActionStyle::kMove, "7"},
      {make("down", 1, 2), NameStyle::kMouse, "", ActionStyle::kText, ""},
  };
  for (const Case& c : cases) {
    const EventLook look = LookOfEvent(c.event);
    EXPECT_EQ(look.nameStyle, c.name);
    // An empty label in a case means that label is not checked. Keyboard rows are only required to
    // have some label.
    if (!c.label.empty()) {
      EXPECT_EQ(look.labelKey, c.label);
    }
    if (c.name == NameStyle::kKeyboard) {
      EXPECT_FALSE(look.labelKey.empty());
    }
    EXPECT_EQ(look.actionStyle, c.action);
    EXPECT_EQ(look.actionText, c.text);
  }
}

}  // namespace
}  // namespace zodez
