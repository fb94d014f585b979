#pragma once
// The user interface language: the selectable languages come from
// "Language.config" (DefaultData), the chosen one is remembered as its
// identifier in the settings store, and applying one loads its language
// file, installs its font set in the main window and repaints every window.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dui/paint_manager.h"
#include "platform/settings_store.h"

namespace zodez {

struct LanguageEntry {
  std::string name;  // language code given to the resource manager
  std::string file;  // language file, relative to the skin folder
  int id = 0;        // identifier kept in the settings store
  std::string text;  // what the language list shows
  std::string face;  // font face of its font set; empty: the face of its index
};

// The faces of the font sets, shipped in the "Font" folder.
inline constexpr const char* kCjkFace = "Noto Sans CJK SC";
inline constexpr const char* kDisplayFace = "Noto Sans Display";

// The entries of a "Language.config" file in display order; empty when the
// file is missing or malformed (an entry lacking a member makes it malformed).
// The optional "Font_face" member names the face of the entry's font set.
std::vector<LanguageEntry> ReadLanguageConfig(const std::filesystem::path& file);
// The same for the file's text.
std::vector<LanguageEntry> ParseLanguageConfig(std::string_view text);

// The font face a language index uses: the CJK face (which also holds Latin
// glyphs) for indexes 0-2, the Latin display face for the others.
std::string LanguageFontFace(int index);
// The entry's own face when it names one, else the face of INDEX.
std::string LanguageFontFace(const LanguageEntry& entry, int index);

// Installs the program's font set (ids 0-11 and 50) of FACE in MANAGER.
void InstallLanguageFonts(CPaintManagerUI& manager, const std::string& face);

class LanguageSelector {
 public:
  static constexpr const char* kSection = "Language";
  static constexpr const char* kKey = "LANGUAGE";

  LanguageSelector(std::filesystem::path configFile, SettingsStore& store);

  // The index of the stored language; 0 when nothing is stored, the file is
  // unreadable or no entry has the stored identifier.
  int ReadLanguageIndex() const;
  // Applies entry INDEX: fonts of MANAGER (when given), language file, texts
  // of every window, stored identifier. False when INDEX is the current one
  // or no entry has it (nothing changes then).
  bool ApplyLanguage(int index, CPaintManagerUI* manager);
  bool StoreLanguageId(int id);
  // The applied index; -1 before the first ApplyLanguage.
  int CurrentIndex() const { return m_current; }

 private:
  std::filesystem::path m_configFile;
  SettingsStore& m_store;
  int m_current = -1;
};

}  // namespace zodez
