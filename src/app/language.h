#pragma once
// The user interface language: the selectable languages come from
// "Language.config" (DefaultData), the chosen one is remembered as its
// identifier in the settings store, and applying one loads its language
// file, installs its font set in the main window and repaints every window.

#include <filesystem>
#include <string>
#include <vector>

#include "dui/paint_manager.h"
#include "platform/settings_store.h"

namespace zodez {

struct LanguageEntry {
  std::string name;  // language code given to the resource manager
  std::string file;  // language file, relative to the skin folder
  int id = 0;        // identifier kept in the settings store
  std::string text;  // what the language list shows
};

// The entries of a "Language.config" file in display order; empty when the
// file is missing or malformed (an entry lacking a member makes it malformed).
std::vector<LanguageEntry> ReadLanguageConfig(const std::filesystem::path& file);

// The font face a language index uses: 0-2 Latin and CJK faces, others Thai.
std::string LanguageFontFace(int index);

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
