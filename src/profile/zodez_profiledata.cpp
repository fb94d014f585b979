/*
 * Converts the mouse profile's JSON section to and from DPI stages, pointer settings and
 * angle-correction entries, and maps double-click levels to times. Each read method rebuilds a
 * cached member (stages_, system_ or corrections_) from Section() and returns a copy of it. Each
 * save method updates the cache and writes into MutableSection(), creating missing objects along
 * the path. ReadWindowsSystemSettings starts from ReadSystemSettings and lays the values the
 * desktop reports over it. SystemSettings can also travel as four 32-bit words that hold two
 * 16-bit fields each.
 */
#include "profile/zodez_profiledata.h"

#include <algorithm>

#include "profile/json_file.h"

namespace zodez {

namespace {

DpiStage ParseStage(const Json::Value& stage) {
  DpiStage s;
  s.enabled = JsonByteMember(stage, "StageActive");
  s.xyFlag = JsonByteMember(stage, "StageXY");
  s.dpiX = JsonWordMember(stage, "StageDPIX");
  s.dpiY = JsonWordMember(stage, "StageDPIY");
  s.red = JsonByteMember(stage, "StageColorR");
  s.green = JsonByteMember(stage, "StageColorG");
  s.blue = JsonByteMember(stage, "StageColorB");
  return s;
}

// Reads the "StageActive" member of a named object in the section, such as "ReportStages".
uint16_t ActiveIndexOf(const Json::Value& section, const char* object) {
  return JsonWordMember(JsonMember(section, object), "StageActive");
}

}  // namespace

// pointerSpeed 5 and doubleClickLevel 3 give w0 = 0x00050003; liftOffIndex fills w3 on its own.
std::array<uint32_t, 4> SystemSettings::ToWords() const {
  return {uint32_t{pointerSpeed} << 16 | doubleClickLevel, uint32_t{pageScroll} << 16 | precision,
          uint32_t{pollingIndex} << 16 | wheelLines, liftOffIndex};
}

// Each 32-bit word is split into its low and high 16 bits; only the low byte of w3 is kept as
// liftOffIndex.
SystemSettings SystemSettings::FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  SystemSettings s;
  s.doubleClickLevel = static_cast<uint16_t>(w0);
  s.pointerSpeed = static_cast<uint16_t>(w0 >> 16);
  s.precision = static_cast<uint16_t>(w1);
  s.pageScroll = static_cast<uint16_t>(w1 >> 16);
  s.wheelLines = static_cast<uint16_t>(w2);
  s.pollingIndex = static_cast<uint16_t>(w2 >> 16);
  s.liftOffIndex = static_cast<uint8_t>(w3);
  return s;
}

// Levels above 10 are treated as 10: level 3 gives (11 - 3) x 100 = 800 ms, and level 15 gives 100
// ms.
unsigned DoubleClickMsOf(uint16_t level) {
  const unsigned clamped = std::min<unsigned>(level, kDoubleClickLevelMax);
  return (kDoubleClickLevelMax + 1 - clamped) * 100;
}

uint16_t DoubleClickLevelOf(unsigned doubleClickMs) {
  // The nearest step of 100 ms, then the level that applies it.
  const auto steps = std::clamp<unsigned long long>((doubleClickMs + 50ull) / 100, 1, kDoubleClickLevelMax + 1);
  return static_cast<uint16_t>(kDoubleClickLevelMax + 1 - steps);
}

std::vector<DpiStage> CZodezProfiledata::ReadDpiStages() {
  const Json::Value& dpi = JsonMember(Section(), "DPIStages");
  const Json::Value& list = JsonMember(dpi, "StageDPIs");
  // The cache is cleared first, so a profile with fewer stages keeps none of the stages loaded
  // earlier.
  stages_.clear();
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) stages_.push_back(ParseStage(JsonElement(list, i)));
  // The active stage comes from "StageActive" on the "DPIStages" object itself, not from a stage
  // entry.
  active_stage_ = JsonByteMember(dpi, "StageActive");
  return stages_;
}

void CZodezProfiledata::SaveDpiStages(const std::vector<DpiStage>& stages) {
  stages_ = stages;
  Json::Value& list = JsonObjectMember(JsonObjectMember(MutableSection(), "DPIStages"), "StageDPIs");
  for (Json::ArrayIndex i = 0; i < stages.size(); ++i) {
    Json::Value& stage = JsonArrayElement(list, i);
    // An existing stage object keeps members not named here; only an element that is not an object
    // is replaced.
    if (!stage.isObject()) stage = Json::Value(Json::objectValue);
    const DpiStage& s = stages[i];
    stage["StageActive"] = s.enabled;
    stage["StageColorB"] = s.blue;
    stage["StageColorG"] = s.green;
    stage["StageColorR"] = s.red;
    stage["StageXY"] = s.xyFlag;
    stage["StageDPIX"] = s.dpiX;
    stage["StageDPIY"] = s.dpiY;
  }
}

void CZodezProfiledata::SetActiveStage(int index) {
  active_stage_ = index;
  // The index is stored as given, in both the cache and the document, without checking it against
  // the number of stages.
  JsonObjectMember(JsonObjectMember(MutableSection(), "DPIStages"), "StageActive") = index;
}

SystemSettings CZodezProfiledata::ReadSystemSettings() {
  // The reset makes a section without "SystemStages" read as all zero.
  system_ = SystemSettings{};
  const Json::Value& stages = JsonMember(Section(), "SystemStages");
  if (stages.isObject()) {
    system_.doubleClickLevel = JsonWordMember(stages, "DoubleClickTime");
    system_.pointerSpeed = JsonWordMember(stages, "ZodezSpeed");
    system_.precision = JsonWordMember(stages, "PointerPrecision");
    system_.pageScroll = JsonWordMember(stages, "ScorllPage");
    system_.wheelLines = JsonWordMember(stages, "WheelScorlllinse");
    // Polling and lift-off indices are read only when "SystemStages" exists.
    system_.pollingIndex = ActiveIndexOf(Section(), "ReportStages");
    system_.liftOffIndex = static_cast<uint8_t>(ActiveIndexOf(Section(), "HeightStages"));
  }
  return system_;
}

void CZodezProfiledata::SaveSystemSettings(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  SaveSystemSettings(SystemSettings::FromWords(w0, w1, w2, w3));
}

void CZodezProfiledata::SaveSystemSettings(const SystemSettings& s) {
  system_ = s;
  Json::Value& section = MutableSection();
  Json::Value& stages = JsonObjectMember(section, "SystemStages");
  JsonObjectMember(stages, "DoubleClickTime") = s.doubleClickLevel;
  JsonObjectMember(stages, "ZodezSpeed") = s.pointerSpeed;
  JsonObjectMember(stages, "PointerPrecision") = s.precision;
  JsonObjectMember(stages, "ScorllPage") = s.pageScroll;
  JsonObjectMember(stages, "WheelScorlllinse") = s.wheelLines;
  JsonObjectMember(JsonObjectMember(section, "ReportStages"), "StageActive") = s.pollingIndex;
  // Masking to the low byte matches FromWords, which keeps only the low byte of w3.
  JsonObjectMember(JsonObjectMember(section, "HeightStages"), "StageActive") = s.liftOffIndex & 0xFF;
}

SystemSettings CZodezProfiledata::ReadWindowsSystemSettings(const RunningPointerSettings& running) {
  // This overwrites the cache with the profile's values; the section itself is left unchanged.
  system_ = ReadSystemSettings();
  // A running double-click time of 500 ms becomes level 6.
  if (running.doubleClickMs) system_.doubleClickLevel = DoubleClickLevelOf(*running.doubleClickMs);
  if (running.speed) system_.pointerSpeed = static_cast<uint16_t>(*running.speed);
  // Any non-zero precision is stored as 1.
  if (running.precision) system_.precision = *running.precision ? 1 : 0;
  if (running.wheelLines) {
    // A line count of -1 means page scrolling, so pageScroll is set to 1.
    system_.pageScroll = *running.wheelLines == -1 ? 1 : 0;
    // A page keeps the profile's line count for when page scrolling is cleared.
    if (*running.wheelLines != -1) system_.wheelLines = static_cast<uint16_t>(*running.wheelLines);
  }
  return system_;
}

std::vector<CorrectionEntry> CZodezProfiledata::ReadCorrectionList() {
  const Json::Value& list = JsonMember(Section(), "CorrectInfo");
  // The list is rebuilt from scratch on every read.
  corrections_.clear();
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    const Json::Value& element = JsonElement(list, i);
    corrections_.push_back({JsonByteMember(element, "CorrectPixThresh"), JsonByteMember(element, "CorrectMinSq"),
                            JsonByteMember(element, "CorrectSelect"),
                            WidenText(JsonString(JsonMember(element, "CorrectName")))});
  }
  return corrections_;
}

}  // namespace zodez
