#pragma once
// The macro editor's rows and recording rules, without any UI: the event
// rows with the delay typed for each, the selection, the three timing modes,
// the capture modes' insert positions, the row commands and hand insertion.
// The panel mirrors the rows through IMacroRowsView and saves them with the
// macro library.
//
// A recorded event's delay is the time until the next recorded event: each
// accepted event sets the delay of the row before it (the "elapsed" of the
// timing mode) and starts with 0 itself (the constant delay in constant
// mode, except for a lone first row). Times come from the capture's own
// time stamps, the start from the recorder's clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "platform/input_capture.h"
#include "profile/macro_library.h"

namespace zodez {

inline constexpr std::size_t kMaxRecordedRows = 2000;
inline constexpr uint16_t kDefaultConstantDelay = 50;

enum class TimingMode { kRecordedTime = 1, kConstantDelay = 2, kNoDelay = 3 };

struct MacroEditRow {
  Json::Value event;   // {"Action", "Button", "Type"[, "Delay"]}
  uint16_t delay = 0;  // what the row's delay box shows
};

// Told of every change so the rows on screen follow the model.
class IMacroRowsView {
 public:
  virtual ~IMacroRowsView() = default;
  virtual void RowInserted(std::size_t index) = 0;
  virtual void RowRemoved(std::size_t index) = 0;
  virtual void RowChanged(std::size_t index) = 0;  // event or delay
  virtual void RowsReset() = 0;                    // everything, after a load or clear
  virtual void SelectionChanged(int index) = 0;
};

class MacroRecorder {
 public:
  using Clock = std::chrono::steady_clock;

  explicit MacroRecorder(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}
  void SetView(IMacroRowsView* view) { view_ = view; }
  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

  // ------------------------------------------------------------ rows
  const std::vector<MacroEditRow>& Rows() const { return rows_; }
  int Selection() const { return selection_; }
  void Select(int index);
  // A loaded macro: its events with their delays; the selection is cleared.
  void SetRows(std::vector<MacroEditRow> rows);
  // A delay typed into a row's box (kept by moves and saves).
  void SetRowDelay(std::size_t index, uint16_t delay);
  // The rows as the macro library saves them.
  std::vector<MacroRow> RowsForSaving() const;

  // ---------------------------------------------------- constant delay
  uint16_t ConstantDelay() const { return constant_; }
  // The constant delay box's text read as an unsigned decimal number
  // (no digits read as 0); values above 65535 become 65535. Returns the
  // value the box must show.
  uint16_t SetConstantDelayText(std::string_view text);

  // --------------------------------------------------------- recording
  // Starts a recording in TIMING with one of the recording capture modes
  // (4, 8, 16, 32). Each recording starts with empty repeat memories.
  void StartRecording(TimingMode timing, int captureMode);
  void StopRecording() { recording_ = false; }
  bool Recording() const { return recording_; }
  TimingMode Timing() const { return timing_; }
  int RecordingCaptureMode() const { return captureMode_; }

  // One captured event while recording. ON_STOP_BUTTON: the pointer lies on
  // the stop button (its left-button events are the click that ends the
  // recording and are never recorded). True when the rows changed.
  bool Record(const InputEvent& event, bool onStopButton = false);

  // --------------------------------------------------- hand insertion
  // Inserts table row ROW of the mouse event table (the moves with
  // DISTANCE) after the selected row (at the top when none is selected)
  // with the constant delay, and selects it. Not limited in rows.
  void InsertMouseAction(std::size_t row, uint8_t distance = 0);

  // ------------------------------------------------------ row commands
  // Each returns whether the rows changed; a move keeps the row's delay.
  bool MoveRowUp();
  bool MoveRowDown();
  bool MoveRowToTop();
  bool MoveRowToBottom();
  bool DeleteRow();
  bool DeleteAllRows();

 private:
  struct RepeatMemory {
    std::optional<PcScanCode> key;                 // the last key that went down
    std::optional<std::pair<MouseButton, bool>> button;  // the last mouse event
  };

  std::optional<Json::Value> EventOf(const InputEvent& event, bool onStopButton);
  bool Place(Json::Value event, Clock::time_point time);
  bool Replace(const Json::Value& event);
  uint16_t Elapsed(Clock::time_point time);
  bool MoveSelected(std::size_t target);

  void Inserted(std::size_t index);
  void Changed(std::size_t index);
  void Selected(int index);

  std::function<Clock::time_point()> now_;
  IMacroRowsView* view_ = nullptr;
  std::vector<MacroEditRow> rows_;
  int selection_ = -1;
  uint16_t constant_ = kDefaultConstantDelay;
  TimingMode timing_ = TimingMode::kRecordedTime;
  int captureMode_ = 0;
  bool recording_ = false;
  Clock::time_point lastEvent_;
  RepeatMemory memory_;
};

}  // namespace zodez
