/*
 * Reads the language list from a JSON config, picks a font face for each language and installs a
 * fixed font table in a paint manager. LanguageSelector links the settings store to the list: the
 * stored value is a language identifier, and it is turned into a position in the list. Applying a
 * language loads its file, installs its fonts, reloads the texts and stores its identifier, in
 * that order. Every read of the list parses the config file again; nothing from it is cached.
 */
#include "app/language.h"

#include <json/value.h>

#include <charconv>
#include <utility>

#include "dui/dui_log.h"
#include "dui/resource_manager.h"
#include "profile/json_file.h"

namespace zodez {
namespace {

// One row of the font table: the id that layouts refer to, the size, and the bold and underline
// flags.
struct FontSpec {
  int id;
  int size;
  bool bold;
  bool underline;
};

// The program's fonts by id; pages and layouts refer to these ids.
constexpr FontSpec kLanguageFonts[] = {
    {0, 15, true, false}, {1, 14, false, true}, {2, 18, false, false}, {3, 30, false, false},
    {4, 16, false, false}, {5, 20, false, false}, {6, 22, false, false}, {7, 14, false, false},
    {8, 12, false, false}, {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
    {50, 18, true, false},
};
// Size of the manager's default font; it matches font 0.
constexpr int kDefaultFontSize = 15;

// Name, file and text must be strings and the identifier an integer, or the entry is rejected and
// ENTRY is left as it was. A missing or non-string "Font_face" becomes empty, and LanguageFontFace
// later replaces it with the face of the entry's index.
bool ReadEntry(const Json::Value& value, LanguageEntry& entry) {
  if (!value.isObject()) return false;
  const Json::Value& name = value["Language_name"];
  const Json::Value& file = value["Language_file"];
  const Json::Value& id = value["Language_ID"];
  const Json::Value& text = value["Language_text"];
  if (!name.isString() || !file.isString() || !id.isInt() || !text.isString()) return false;
  const Json::Value& face = value["Font_face"];
  entry = {name.asString(), file.asString(), id.asInt(), text.asString(), face.isString() ? face.asString() : ""};
  return true;
}

}  // namespace

// All or nothing: if three entries are listed and the second lacks "Language_ID", the result is
// zero entries, not two.
std::vector<LanguageEntry> ParseLanguageConfig(std::string_view text) {
  const Json::Value root = ParseJsonText(text);
  if (!root.isObject()) return {};
  const Json::Value& list = root["Language"];
  if (!list.isArray()) return {};
  std::vector<LanguageEntry> entries;
  for (const Json::Value& value : list) {
    LanguageEntry entry;
    if (!ReadEntry(value, entry)) return {};
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<LanguageEntry> ReadLanguageConfig(const std::filesystem::path& file) {
  return ParseLanguageConfig(readjsonFile(file));
}

std::string LanguageFontFace(int index) {
  // The first three languages (English and the two Chinese scripts) share a
  // face with CJK glyphs.
  return index >= 0 && index <= 2 ? kCjkFace : kDisplayFace;
}

std::string LanguageFontFace(const LanguageEntry& entry, int index) {
  return entry.face.empty() ? LanguageFontFace(index) : entry.face;
}

void InstallLanguageFonts(CPaintManagerUI& manager, const std::string& face) {
  const QString family = QString::fromStdString(face);
  for (const FontSpec& font : kLanguageFonts) {
    manager.AddFont(font.id, family, font.size, font.bold, font.underline, false);
  }
  manager.SetDefaultFont(family, kDefaultFontSize, false, false, false);
}

LanguageSelector::LanguageSelector(std::filesystem::path configFile, SettingsStore& store)
    : m_configFile(std::move(configFile)), m_store(store) {}

// The whole stored string must be a number: "12" gives id 12, while "12a" or an empty string gives
// index 0. The result is the entry's position, so an id of 7 found as the fourth entry returns 3.
int LanguageSelector::ReadLanguageIndex() const {
  const std::optional<std::string> stored = m_store.Read(kSection, kKey);
  if (!stored) return 0;
  int id = 0;
  const char* end = stored->data() + stored->size();
  const auto [ptr, ec] = std::from_chars(stored->data(), end, id);
  if (ec != std::errc() || ptr != end) return 0;
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(m_configFile);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

// A first call with -1 hits the current-index check and returns false before the file is read.
bool LanguageSelector::ApplyLanguage(int index, CPaintManagerUI* manager) {
  if (index == m_current) return false;
  const std::vector<LanguageEntry> entries = ReadLanguageConfig(m_configFile);
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
    DuiWarn(QString("language %1 is not in the language list").arg(index));
    return false;
  }
  const LanguageEntry& entry = entries[static_cast<std::size_t>(index)];
  CResourceManager& resources = CResourceManager::GetInstance();
  // A failed load returns before fonts, m_current, texts or the stored id change, so the same
  // index can be tried again.
  if (!resources.LoadLanguage(QString::fromStdString(entry.file))) return false;
  if (manager) InstallLanguageFonts(*manager, LanguageFontFace(entry, index));
  m_current = index;
  resources.ReloadText();
  StoreLanguageId(entry.id);
  return true;
}

// The id is written as decimal text, which ReadLanguageIndex parses back with from_chars.
bool LanguageSelector::StoreLanguageId(int id) {
  return m_store.Write(kSection, kKey, std::to_string(id));
}

}  // namespace zodez
