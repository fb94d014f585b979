#pragma once
// The headset/hub's profile document: the shared sections plus the audio
// settings and the equaliser curves.
//
//   "SystemSetStages":     the eight HeadsetSystemSettings members by name
//   "EQHzValueInfo":       preset curves; element t (1-12) is ten
//                          {"value": n}, one per band
//   "CustomEQNameInfo":    user equaliser names, [{"Name": text}, ...]
//   "CustomEQHzValueInfo": user curves; element s is ten {"value": n}

#include <cstdint>
#include <string>
#include <vector>

#include "profile/basic_profiledata.h"

namespace zodez {

struct HeadsetSystemSettings {
  int32_t magicEnable = 0;
  int32_t magicType = 0;
  int32_t eqType = 0;
  int32_t customEqSelectIndex = 0;  // "CustomEqSeletIndex"
  int32_t micInSelect = 0;
  int32_t micInValue = 0;
  int32_t micMonitorSelect = 0;  // "MicMoniterSelect"
  int32_t micMonitorValue = 0;   // "MicMoniterValue"

  friend bool operator==(const HeadsetSystemSettings&, const HeadsetSystemSettings&) = default;
};

using EqCurve = std::vector<int32_t>;

class CRe6533Profiledata : public CBasicProfiledata {
 public:
  static constexpr int kEqBands = 10;
  static constexpr int kUserEqType = 13;
  // User curve slots the document may hold (20 user equalisers and the
  // slot a removal moves down from); larger slots come only from damaged
  // files and are refused instead of growing the file.
  static constexpr int kCustomEqSlots = 21;

  void SaveHeadsetSystemSettings(const HeadsetSystemSettings& settings);
  // All zero unless the section has "SystemSetStages"; a missing member
  // reads as 0.
  HeadsetSystemSettings ReadHeadsetSystemSettings();
  const HeadsetSystemSettings& CurrentHeadsetSystemSettings() const { return system_; }

  // The preset element a type uses: the type for 1-12, else 1; none (-1)
  // for the user type 13.
  static int PresetElementOf(int type);

  // Writes the first ten values as the preset curve of the type; the user
  // type writes nothing.
  void SaveEqCurve(int type, const EqCurve& values);
  // Ten values; the user type gives none. Missing or non-integer values are
  // written into the section as 0 and read as 0.
  EqCurve ReadEqCurve(int type);

  void SaveCustomEqNames(const std::vector<std::wstring>& names);
  // One name per element, in order; an element without a text name reads
  // as an empty name.
  std::vector<std::wstring> ReadCustomEqNames();

  // As the preset curves, for user slot 0 .. kCustomEqSlots - 1; other
  // slots write nothing and read as none.
  void SaveCustomEqCurve(int slot, const EqCurve& values);
  EqCurve ReadCustomEqCurve(int slot);

 private:
  EqCurve ReadCurve(const char* key, int element);
  void SaveCurve(const char* key, int element, const EqCurve& values);

  HeadsetSystemSettings system_{};
  EqCurve curve_;
};

}  // namespace zodez
