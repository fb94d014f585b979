// Feeds arbitrary bytes to the macro readers: as a ".mac" document (event
// encoding and image building), as "macro.config" of a library folder, and
// as a profile whose macro assignments are rewritten.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"

#include "profile/json_file.h"
#include "profile/macro_assignments.h"
#include "profile/macro_image.h"
#include "profile/macro_library.h"

namespace {

const std::filesystem::path& LibraryFolder() { return zodez::fuzz::ScratchFolder(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json::Value document = zodez::ParseJsonText(text);

  std::vector<zodez::MacroEventList> macros(1);
  const Json::Value& events = zodez::JsonMember(document, "Events");
  for (Json::ArrayIndex i = 0; i < zodez::JsonArraySize(events) && i < 4096; ++i) {
    macros[0].push_back(zodez::EncodeMacroEvent(zodez::JsonElement(events, i)));
  }
  (void)zodez::BuildMacroImage(macros, 255 * 128);
  (void)zodez::RemapProfileMacroAssignments(document, 1);

  const std::filesystem::path& folder = LibraryFolder();
  std::ofstream(folder / "macro.config", std::ios::binary | std::ios::trunc) << text;
  const zodez::MacroLibrary library(folder);
  for (const zodez::MacroInfo& macro : library.Load()) (void)library.MacroFilePath(macro.guid);
  (void)library.LoadMacroFile(0);
  (void)zodez::BuildMacroImageFromLibrary(folder, 255 * 128);
  return 0;
}
