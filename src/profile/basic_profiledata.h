#pragma once
// The profile document object every device page embeds. It knows the file of
// the selected profile, holds one device section ("Device"[index]) of it in
// memory, converts parts of the section to and from the records the device
// protocols use, and writes the section back on Save.
//
// A profile file is one JSON object: "Device" (array of device sections),
// "profilename" and "profileUUID"; other top-level keys are kept on rewrite.
// Shared section keys: "LightInfo", "LightList", "KeyList".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <json/value.h>

#include "profile/json_file.h"

#include "protocol/device_records.h"
#include "protocol/key_assignment.h"
#include "profile/light_effect.h"

namespace zodez {

// One element of "LightList" (11 bytes on the page: the colour entry of one
// light area). present is 0 for a null element.
struct LightListEntry {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t spare[2] = {0, 0};
  uint8_t present = 0;

  friend bool operator==(const LightListEntry&, const LightListEntry&) = default;
};

class CBasicProfiledata {
 public:
  // Highest device index a section may have; the pages use 0.
  static constexpr int kMaxDeviceIndex = 15;

  CBasicProfiledata() = default;
  virtual ~CBasicProfiledata() = default;
  CBasicProfiledata(const CBasicProfiledata&) = default;
  CBasicProfiledata& operator=(const CBasicProfiledata&) = default;

  // Empty paths are ignored.
  void SetProfilePath(const std::filesystem::path& path);
  void SetDefaultDocumentPath(const std::filesystem::path& path);
  const std::filesystem::path& GetProfilePath() const { return profile_path_; }
  const std::filesystem::path& GetDefaultDocumentPath() const { return default_path_; }
  void SetLightLibraryPath(const std::filesystem::path& path) { light_library_path_ = path; }
  const std::filesystem::path& GetLightLibraryPath() const { return light_library_path_; }
  // Indices outside 0..kMaxDeviceIndex are refused (the previous one stays).
  void SetDeviceIndex(int index);
  int GetDeviceIndex() const { return device_index_; }

  // Loads "Device"[index] of the document at path into the held section and
  // returns a copy. When the section is missing it comes from the default
  // document and is written into the file (a missing file is created). A file
  // that does not parse as a profile is first kept aside with ".damaged"
  // appended; the repaired file gets the profile's name and identifier from
  // the "ProfileList.ini" beside it. The default document itself is only
  // ever read.
  Json::Value LoadDeviceSection(const std::filesystem::path& path);
  const Json::Value& Section() const { return section_; }

  // Writes the held section into the profile file. False when it could not
  // be written (the file then keeps its previous content).
  virtual bool Save();
  // Save with the file write left to whoever sends the change to the device
  // (PendingSaves): the document is updated and rendered now, written by
  // PendingSaves::Write. False when the document cannot be updated.
  bool SaveLater();
  // Replaces "Device"[index] of the document at path by value, keeping the
  // file's other keys. The default document is never written (false). A
  // damaged file at path is kept aside first; false when that fails.
  virtual bool SaveSection(const Json::Value& value, const std::filesystem::path& path);
  // Writes value as the whole document at path (atomically).
  virtual bool WriteDocument(const Json::Value& value, const std::filesystem::path& path);

  // "LightInfo" with its colour; all zero when "LightInfo" is absent. A
  // colour member that is absent or not a number reads as 255, the white
  // older files were always shown in.
  LightSettings ReadLightSettings();
  void SaveLightSettings(const LightSettings& settings);
  const LightSettings& CurrentLightSettings() const { return light_; }

  std::vector<LightListEntry> ReadLightList();

  // The light library document (null when missing) and the steps of the
  // effect the current light mode names, looked up in the library's folder
  // and then in the default document's folder.
  Json::Value LoadLightLibrary(const std::filesystem::path& path);
  std::vector<LightEffect> ReadLightEffects();

  std::vector<KeyListEntry> ReadKeyList();
  // Stores "Assignment" of every position; "DefaultAssignment" comes only
  // from the default document.
  void SaveKeyList(const std::vector<KeyListEntry>& keys);
  const std::vector<KeyListEntry>& KeyList() const { return keys_; }

 protected:
  // The held section for writing; it becomes an object when it is not one.
  Json::Value& MutableSection();

 private:
  // The document at path as an object ready to be changed and written back
  // (WriteKnownDocument); an empty object when the file is missing. A file
  // that exists but is not a profile document is kept aside first and the
  // new document takes its name and identifier from the profile list; null
  // when it could not be moved (nothing may then be written over it). The
  // document is remembered with the file's stamp, so an update of a file
  // nobody changed since needs no read and parse.
  Json::Value* OpenForUpdate(const std::filesystem::path& path) const;
  // The remembered document is the file's: nobody wrote the file since it
  // was read or written here (directly or through PendingSaves).
  bool KnownIsCurrent(const std::filesystem::path& path, const std::optional<FileStamp>& stamp) const;
  // Puts value as this index's section into the document of path.
  bool PutSectionInKnownDocument(const Json::Value& value, const std::filesystem::path& path);
  // Writes the document OpenForUpdate gave; on failure it is forgotten.
  bool WriteKnownDocument(const std::filesystem::path& path);
  Json::Value DefaultSection(Json::ArrayIndex index) const;
  bool IsDefaultDocument(const std::filesystem::path& path) const;

  std::filesystem::path profile_path_;
  std::filesystem::path default_path_;
  LightSettings light_{};
  std::vector<LightListEntry> light_list_;
  Json::Value section_;
  // The last document read from or written to a profile file, with the
  // file's stamp at that moment (none: the file was missing).
  struct KnownDocument {
    std::filesystem::path path;
    std::optional<FileStamp> stamp;
    Json::Value document;
  };
  mutable std::optional<KnownDocument> known_;
  std::filesystem::path light_library_path_;
  std::vector<LightEffect> light_effects_;
  Json::Value light_library_;
  std::vector<KeyListEntry> keys_;
  int device_index_ = 0;
};

// The low byte of a stored integer (profiles keep bytes as integers).
inline uint8_t LowByte(std::int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace zodez
