// Every label key the program shows through the language files has a text
// in every shipped language.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <iostream>

#include "app/language.h"
#include "dui/resource_manager.h"
#include "app/app_test_support.h"
#include "protocol/key_assignment.h"
#include "profile/light_library.h"

namespace zodez {
namespace {

// Collects every label key: the key-assignment labels, the light-mode and area names for page
// kinds 0 through 4, and the message keys the program shows directly.
QStringList LabelKeysOfTheProgram() {
  QStringList keys;
  for (const std::string& key : KeyAssignmentLabelKeys()) keys << QString::fromStdString(key);
  // Inclusive bound, five kinds from 0 to 4; a kind with no modes list fails the test but still
  // contributes its areas.
  for (std::size_t kind = 0; kind <= 4; ++kind) {
    const DefaultLightNames names = ReadDefaultLightNames(ZODEZ_SOURCE_DIR "/data", kind);
    EXPECT_TRUE(names.modes.has_value()) << "page kind " << kind;
    for (const LightModeName& mode : names.modes.value_or(std::vector<LightModeName>{})) {
      keys << QString::fromStdWString(mode.labelKey);
    }
    for (const std::wstring& area : names.areas.value_or(std::vector<std::wstring>{})) {
      keys << QString::fromStdWString(area);
    }
  }
  keys << "message_text_4" << "message_text_5" << "message_text_5_1" << "message_text_5_2" << "message_text_6"
       << "message_text_7" << "message_text_9" << "message_text_22";
  // A key shared by several kinds is checked and reported only once.
  keys.removeDuplicates();
  return keys;
}

TEST(LanguageFiles, EveryLabelKeyHasATextInEveryLanguage) {
  test::UseRealSkin();
  const QStringList keys = LabelKeysOfTheProgram();
  // More than 100 keys guards against the collection quietly finding little or nothing.
  ASSERT_GT(keys.size(), 100);
  const std::vector<LanguageEntry> languages = ReadLanguageConfig(ZODEZ_SOURCE_DIR "/data/Language.config");
  ASSERT_FALSE(languages.empty());
  for (const LanguageEntry& language : languages) {
    CResourceManager& resources = CResourceManager::GetInstance();
    // Languages are loaded in turn into the one shared resource manager set up by UseRealSkin.
    ASSERT_TRUE(resources.LoadLanguage(QString::fromStdString(language.file))) << language.file;
    QStringList missing;
    for (const QString& key : keys) {
      // A key counts as missing when it is absent or its text is blank after trimming.
      if (!resources.HasText(key) || resources.GetText(key).trimmed().isEmpty()) missing << key;
    }
    EXPECT_TRUE(missing.isEmpty()) << language.file << " lacks: " << missing.join(' ').toStdString();
    // The missing keys are also printed one per line under the MISSING-KEYS tag, so they can be
    // collected from the log.
    if (!missing.isEmpty()) std::cout << "MISSING-KEYS " << missing.join('\n').toStdString() << "\n";
  }
}

}  // namespace
}  // namespace zodez
