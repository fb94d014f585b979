/*
 * Keeps the editor's rows and selection and applies recording, hand insertion and row commands to
 * them. Every change goes through Inserted, Changed and Selected, which keep selection_ on the
 * same row and tell the view. A captured event passes through EventOf, which drops repeats and the
 * stop click, and then goes to Replace or Place by capture mode; Record does nothing until
 * StartRecording has run.
 */
#include "macro/macro_recorder.h"

#include <algorithm>
#include <charconv>

#include "macro/hook_messages.h"
#include "macro/macro_event_table.h"
#include "profile/json_file.h"
#include "profile/macro_event.h"

namespace zodez {

// ------------------------------------------------------------------ rows

void MacroRecorder::Select(int index) {
  if (index < -1 || index >= static_cast<int>(rows_.size())) index = -1;
  Selected(index);
}

void MacroRecorder::SetRows(std::vector<MacroEditRow> rows) {
  rows_ = std::move(rows);
  selection_ = -1;
  if (view_) view_->RowsReset();
}

void MacroRecorder::SetRowDelay(std::size_t index, uint16_t delay) {
  if (index >= rows_.size() || rows_[index].delay == delay) return;
  // Neither the view nor the event's "Delay" member is updated; RowsForSaving reads this number.
  rows_[index].delay = delay;
}

std::vector<MacroRow> MacroRecorder::RowsForSaving() const {
  std::vector<MacroRow> saved;
  saved.reserve(rows_.size());
  for (const MacroEditRow& row : rows_) {
    saved.push_back({row.event.isObject() ? RenderJson(row.event) : std::string(), int64_t{row.delay}});
  }
  return saved;
}

uint16_t MacroRecorder::SetConstantDelayText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  uint64_t value = 0;
  // from_chars stops at the first non-digit and leaves value at 0 when no digit starts the text:
  // "12ab" gives 12, "-5" gives 0, and "70000" is cut by the min below.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) value = kMaxMacroDelay;
  (void)end;
  constant_ = static_cast<uint16_t>(std::min<uint64_t>(value, kMaxMacroDelay));
  return constant_;
}

// ------------------------------------------------------------- recording

void MacroRecorder::StartRecording(TimingMode timing, int captureMode) {
  timing_ = timing;
  captureMode_ = captureMode;
  recording_ = true;
  // memory_ is reset, so a key held before the start is recorded the next time it goes down.
  lastEvent_ = now_();
  memory_ = {};
}

std::optional<Json::Value> MacroRecorder::EventOf(const InputEvent& event, bool onStopButton) {
  const bool down = event.IsDown();
  if (event.IsKey()) {
    // A key going down again while it is down is auto-repeat.
    if (down && memory_.key == event.key) return std::nullopt;
    // Only one key is remembered: after A and then B go down, a repeat of A is recorded again, and
    // the up of another key leaves the memory unchanged.
    if (down) memory_.key = event.key;
    if (!down && memory_.key == event.key) memory_.key.reset();
    return KeyEvent(event.key, down);
  }
  const std::pair<MouseButton, bool> what{event.button, down};
  // The same button going the same way twice in a row is dropped; the memory is updated before the
  // stop-button test, so the stop click still counts as the last mouse event.
  if (memory_.button == what) return std::nullopt;
  memory_.button = what;
  if (onStopButton && event.button == MouseButton::Left) return std::nullopt;
  return MouseEvent(MouseEventRowOf(event.button, down));
}

bool MacroRecorder::Record(const InputEvent& event, bool onStopButton) {
  if (!recording_) return false;
  std::optional<Json::Value> object = EventOf(event, onStopButton);
  if (!object) return false;
  if (captureMode_ == capture_mode::kReplace) return Replace(*object);
  return Place(std::move(*object), event.time);
}

uint16_t MacroRecorder::Elapsed(Clock::time_point time) {
  switch (timing_) {
    case TimingMode::kRecordedTime: {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time - lastEvent_).count();
      lastEvent_ = time;
      return static_cast<uint16_t>(std::clamp<int64_t>(ms, 0, kMaxMacroDelay));
    }
    case TimingMode::kConstantDelay: return constant_;
    case TimingMode::kNoDelay: return 0;
  }
  return 0;
}

bool MacroRecorder::Place(Json::Value event, Clock::time_point time) {
  if (rows_.size() >= kMaxRecordedRows) return false;
  std::size_t index = rows_.size();
  int selectAfter = 0;
  switch (captureMode_) {
    case capture_mode::kAppend:
      selectAfter = static_cast<int>(index);
      break;
    case capture_mode::kInsertBefore:
      if (selection_ < 0) return false;
      index = static_cast<std::size_t>(selection_);
      selectAfter = selection_ + 1;  // the formerly selected row, one further down
      break;
    case capture_mode::kInsertAfter:
      if (selection_ < 0) return false;
      index = static_cast<std::size_t>(selection_) + 1;
      selectAfter = static_cast<int>(index);
      break;
    default:
      return false;
  }
  // Elapsed runs before the insert even for a first row, so in recorded-time mode the next gap is
  // measured from this event.
  const uint16_t elapsed = Elapsed(time);
  const uint16_t own = timing_ == TimingMode::kConstantDelay ? constant_ : 0;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), MacroEditRow{std::move(event), 0});
  MacroEditRow& row = rows_[index];
  // Example, recorded time, append: events 120, 420 and 500 ms after the start leave rows 0-2 with
  // delays 300, 80 and 0, and the first 120 ms is not kept. In constant mode the newest row shows
  // the constant unless it is row 0.
  if (index == 0) {
    row.delay = 0;
  } else {
    row.delay = own;
    MacroEditRow& previous = rows_[index - 1];
    previous.delay = elapsed;
    previous.event["Delay"] = std::to_string(elapsed);
  }
  row.event["Delay"] = std::to_string(row.delay);
  Inserted(index);
  if (index > 0) Changed(index - 1);
  // Inserted has already shifted selection_ past an insert at or above it; selectAfter names the
  // new row in append and insert-after modes, and the old selection in insert-before mode.
  Selected(selectAfter);
  return true;
}

bool MacroRecorder::Replace(const Json::Value& event) {
  if (selection_ < 0) return false;
  MacroEditRow& row = rows_[static_cast<std::size_t>(selection_)];
  // The selected row keeps its Action and Delay; only Button and Type come from the capture, and
  // the row limit does not apply.
  if (!row.event.isObject()) row.event = Json::Value(Json::objectValue);
  row.event["Button"] = event["Button"];
  row.event["Type"] = event["Type"];
  Changed(static_cast<std::size_t>(selection_));
  return true;
}

// -------------------------------------------------------- hand insertion

void MacroRecorder::InsertMouseAction(std::size_t tableRow, uint8_t distance) {
  if (tableRow >= kMouseEventRows) return;
  // An empty list takes the row at 0; otherwise it goes one below the selection, with no selection
  // counted as row 0, so selection 2 gives index 3.
  const std::size_t index = rows_.empty() ? 0 : static_cast<std::size_t>(std::max(selection_, 0)) + 1;
  Json::Value event = MouseEvent(tableRow, distance);
  event["Delay"] = std::to_string(constant_);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), MacroEditRow{std::move(event), constant_});
  Inserted(index);
  Selected(static_cast<int>(index));
}

// ---------------------------------------------------------- row commands

bool MacroRecorder::MoveSelected(std::size_t target) {
  // Callers ensure a row is selected. Clearing selection_ before Inserted stops it from being
  // shifted, and target is clamped after the erase: moving row 1 of 5 to the bottom asks for 5 and
  // lands at 4.
  const auto from = static_cast<std::size_t>(selection_);
  MacroEditRow row = std::move(rows_[from]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
  if (view_) view_->RowRemoved(from);
  target = std::min(target, rows_.size());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(target), std::move(row));
  selection_ = -1;
  Inserted(target);
  Selected(static_cast<int>(target));
  return true;
}

bool MacroRecorder::MoveRowUp() {
  if (selection_ <= 0) return false;
  return MoveSelected(static_cast<std::size_t>(selection_) - 1);
}

bool MacroRecorder::MoveRowDown() {
  if (selection_ < 0 || selection_ + 1 >= static_cast<int>(rows_.size())) return false;
  return MoveSelected(static_cast<std::size_t>(selection_) + 1);
}

bool MacroRecorder::MoveRowToTop() {
  if (selection_ <= 0) return false;
  return MoveSelected(0);
}

bool MacroRecorder::MoveRowToBottom() {
  if (selection_ < 0 || selection_ + 1 >= static_cast<int>(rows_.size())) return false;
  return MoveSelected(rows_.size());
}

bool MacroRecorder::DeleteRow() {
  if (selection_ < 0) return false;
  const auto index = static_cast<std::size_t>(selection_);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  selection_ = -1;
  if (view_) view_->RowRemoved(index);
  // The row that took its place stays selected (the last one at the end).
  Selected(rows_.empty() ? -1 : static_cast<int>(std::min(index, rows_.size() - 1)));
  return true;
}

bool MacroRecorder::DeleteAllRows() {
  const bool had = !rows_.empty();
  // SetRows resets the view without reporting the selection, so Selected(-1) follows.
  SetRows({});
  Selected(-1);
  return had;
}

// ----------------------------------------------------------------- view

void MacroRecorder::Inserted(std::size_t index) {
  // An insert at or above the selected row moves the selection down by one, so it still names the
  // same row.
  if (selection_ >= static_cast<int>(index)) ++selection_;
  if (view_) view_->RowInserted(index);
}

void MacroRecorder::Changed(std::size_t index) {
  if (view_) view_->RowChanged(index);
}

void MacroRecorder::Selected(int index) {
  selection_ = index;
  if (view_) view_->SelectionChanged(index);
}

}  // namespace zodez
