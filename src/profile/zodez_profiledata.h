#pragma once
// The mouse's profile document: the shared sections of CBasicProfiledata
// plus the DPI stages, the pointer and wheel settings, the polling and
// lift-off choices and the angle-correction entries.
//
//   "DPIStages":    {"StageActive": n, "StageDPIs": [stage, ...]}
//   stage:          "StageActive" (1 = enabled), "StageXY", "StageDPIX",
//                   "StageDPIY", "StageColorR", "StageColorG", "StageColorB"
//   "SystemStages": "DoubleClickTime" (level 0-10), "ZodezSpeed" (1-20),
//                   "PointerPrecision", "ScorllPage", "WheelScorlllinse"
//   "ReportStages": {"StageActive": polling-rate index}
//   "HeightStages": {"StageActive": lift-off index}
//   "CorrectInfo":  [{"CorrectPixThresh", "CorrectMinSq", "CorrectSelect",
//                     "CorrectName"}, ...] (read only)

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_pointer_settings.h"
#include "protocol/device_records.h"
#include "profile/basic_profiledata.h"

namespace zodez {

// The pointer settings of a mouse profile, with its polling and lift-off
// choices. Seen as four 32-bit words it is (speed << 16 | double-click
// level), (page scroll << 16 | precision), (polling << 16 | wheel lines),
// lift-off.
struct SystemSettings {
  uint16_t doubleClickLevel = 0;
  uint16_t pointerSpeed = 0;
  uint16_t precision = 0;
  uint16_t pageScroll = 0;
  uint16_t wheelLines = 0;
  uint16_t pollingIndex = 0;
  uint16_t liftOffIndex = 0;

  std::array<uint32_t, 4> ToWords() const;
  static SystemSettings FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);

  friend bool operator==(const SystemSettings&, const SystemSettings&) = default;
};

// What the running desktop reports for the pointer (the platform's pointer
// settings service fills it); a value it cannot read is unknown and keeps
// the profile's value.
using RunningPointerSettings = PointerValues;

// The double-click level (0-10) and the double-click time are one mapping
// both ways: level L is (11 - L) x 100 ms (10 -> 100 ms, 0 -> 1100 ms), and
// a time reads as the level of the nearest such time, so a level applied
// and read back stays the same level.
constexpr uint16_t kDoubleClickLevelMax = 10;
unsigned DoubleClickMsOf(uint16_t level);
uint16_t DoubleClickLevelOf(unsigned doubleClickMs);

struct CorrectionEntry {
  uint8_t pixelThreshold = 0;
  uint8_t minimumSquare = 0;
  uint8_t selected = 0;
  std::wstring name;

  friend bool operator==(const CorrectionEntry&, const CorrectionEntry&) = default;
};

class CZodezProfiledata : public CBasicProfiledata {
 public:
  // The stages of the loaded profile, exactly: a profile with four stages
  // gives four, whatever was loaded before; none when "DPIStages" is absent
  // (the active stage is then 0).
  std::vector<DpiStage> ReadDpiStages();
  // Writes "StageDPIs"[i] for every stage of the list; elements beyond the
  // list stay in the file.
  void SaveDpiStages(const std::vector<DpiStage>& stages);
  const std::vector<DpiStage>& DpiStages() const { return stages_; }

  int GetActiveStage() const { return active_stage_; }
  void SetActiveStage(int index);

  // All zero unless the section has "SystemStages"; then also the polling
  // and lift-off indices when "ReportStages" / "HeightStages" exist.
  SystemSettings ReadSystemSettings();
  void SaveSystemSettings(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
  void SaveSystemSettings(const SystemSettings& settings);
  // The profile's settings (as ReadSystemSettings) with each pointer value
  // the running desktop reports in place of the profile's. Nothing is
  // written.
  SystemSettings ReadWindowsSystemSettings(const RunningPointerSettings& running);
  const SystemSettings& CurrentSystemSettings() const { return system_; }

  std::vector<CorrectionEntry> ReadCorrectionList();
  const std::vector<CorrectionEntry>& CorrectionList() const { return corrections_; }

 private:
  std::vector<DpiStage> stages_;
  int active_stage_ = 0;
  SystemSettings system_{};
  std::vector<CorrectionEntry> corrections_;
};

}  // namespace zodez
