// Feeds arbitrary bytes as a mouse profile to the mouse editor, makes the
// changes the page makes, and checks that every write it would send holds
// only values the mouse takes, and that the key panel rebuilds every code
// of the profile's key list without pointing past the macro library.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"

#include "editors/mouse_editor.h"
#include "editors/mouse_rules.h"
#include "protocol/key_panel_fields.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() { return zodez::fuzz::ScratchFolder(); }

class CheckingWriter : public zodez::IMouseDeviceWriter {
 public:
  std::size_t MacroCapacity() const override { return 0; }
  int Write(zodez::MouseDeviceWrite write) override {
    const zodez::ZodezSettingsValues& v = write.values.settings;
    if (v.pollingIndex >= zodez::mouse_rules::kPollingOptions) ::abort();
    if (v.liftOffIndex >= zodez::mouse_rules::kLiftOffOptions) ::abort();
    if (v.activeStage >= zodez::kDpiStageCount) ::abort();
    if (v.light.speed > zodez::mouse_rules::kLightLevelMax) ::abort();
    if (v.light.brightness > zodez::mouse_rules::kLightLevelMax) ::abort();
    for (const zodez::DpiStage& s : v.stages)
      if (s.dpiX > zodez::kMaxDpiIndex || s.dpiY > zodez::kMaxDpiIndex) ::abort();
    return 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path profile = Folder() / "p.Json";
  std::ofstream(profile, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CheckingWriter writer;
  zodez::ZodezMouseEditor editor(&writer);
  editor.Open({profile, Folder() / "missing-default.Json", Folder()});
  const int pick = size > 0 ? data[0] : 0;
  editor.SetStageDpi(pick % 8 - 1, pick * 100);
  editor.SetStageEnabled(pick % 7, (pick & 1) != 0);
  editor.SetPollingIndex(pick);
  editor.StageKey(pick % 13 - 1, {0x70, static_cast<uint8_t>(pick), 0});
  editor.CommitKeys();
  editor.Reapply();
  for (const zodez::KeyListEntry& key : editor.Keys()) {
    for (std::size_t macros : {std::size_t{0}, std::size_t{3}}) {
      const zodez::KeyAssignment built =
          zodez::CodeOfFields(zodez::FieldsOfCode(key.current, key.defaultCode, macros), key.defaultCode, macros);
      const bool macro = built.functionClass == 0x70 || built.functionClass == 0x71;
      if (macro && built != key.defaultCode && built.p1 >= macros) ::abort();
    }
  }
  return 0;
}
