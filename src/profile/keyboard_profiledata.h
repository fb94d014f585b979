#pragma once
// The keyboard's profile document: the shared sections plus the keyboard
// options and the per-key colour groups.
//
//   "SystemStages":    "Repeat", "RepeatDelay", "Key6Flag", "PollingRate",
//                      "WFlag", "WinFlag" (integers)
//   "CustomLightMode": {"CustomLightModeGroupIndex": selected group,
//                       "LightColorInfo": [group, ...]}, each group an array
//                      of {"Red", "Green", "Blue", "Alpha"} per key position

#include <array>
#include <cstdint>
#include <vector>

#include "profile/basic_profiledata.h"

namespace zodez {

// The colour of one key position: red, green, blue and the brightness the
// keyboard shows (alpha).
struct KeyLightEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;

  friend bool operator==(const KeyLightEntry&, const KeyLightEntry&) = default;
};

// (RepeatDelay << 16 | Repeat), (PollingRate << 16 | Key6Flag),
// (WinFlag << 16 | WFlag).
using KeyboardSystemWords = std::array<uint32_t, 3>;

// The running desktop's key repeat (the platform's system settings service
// fills it).
struct RunningKeyRepeat {
  uint16_t repeat = 31;
  uint16_t delay = 1;
};

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  // Groups and key positions the document may hold; larger numbers come
  // only from damaged files and are refused instead of growing the file.
  static constexpr int kMaxKeyLightGroups = 64;
  static constexpr int kMaxKeyPositions = 256;
  // Key positions a new group lights red: W, A, S, D and the arrow keys.
  static constexpr std::array<int, 8> kNewGroupRedKeys = {44, 64, 65, 66, 96, 113, 114, 115};

  void SaveKeyboardSystemSettings(const KeyboardSystemWords& words);
  // All zero unless the section has "SystemStages".
  KeyboardSystemWords ReadKeyboardSystemSettings();
  // As ReadKeyboardSystemSettings with Repeat and RepeatDelay from the
  // running desktop. Nothing is written.
  KeyboardSystemWords ReadKeyboardSystemSettingsFromWindows(const RunningKeyRepeat& running);
  const KeyboardSystemWords& CurrentKeyboardSystemSettings() const { return system_; }

  // Writes the entries as group g; false (nothing written) for a group
  // outside 0 .. kMaxKeyLightGroups - 1.
  bool SaveKeyLightGroup(const std::vector<KeyLightEntry>& entries, int group);
  // Group g with count entries. Missing groups and entries are created in
  // the section (all zero, the eight keys above red at full alpha) and read
  // as zero. An out-of-range group or count gives an empty list and changes
  // nothing.
  std::vector<KeyLightEntry> ReadKeyLightGroup(int group, int count);
  const std::vector<KeyLightEntry>& CurrentKeyLightGroup() const { return group_; }

  void SetKeyLightGroupIndex(int index);
  // The stored index, or 0 when missing or outside the groups.
  int GetKeyLightGroupIndex();

 private:
  KeyboardSystemWords system_{};
  std::vector<KeyLightEntry> group_;
  int group_index_ = 0;
};

}  // namespace zodez
