// Feeds arbitrary bytes to the profile list reader: parsed on their own, and
// as "ProfileList.ini" of a profile folder that is then loaded, repaired or
// rebuilt. Whatever the bytes, the list afterwards holds at least one
// profile, its selection lies inside it and every identifier names a file in
// the folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz_scratch.h"

#include "profile/json_file.h"
#include "profile/profile_list.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder, holding the default document.
const fs::path& Root() {
  static const bool seeded = [] {
    std::ofstream(zodez::fuzz::ScratchFolder() / "default.Json") << R"({"Device":[{"KeyList":[]}]})";
    return true;
  }();
  (void)seeded;
  return zodez::fuzz::ScratchFolder();
}

void Check(bool condition) {
  if (!condition) abort();
}

void CheckListIsUsable(const zodez::ProfileList& list, const fs::path& folder) {
  Check(!list.Entries().empty());
  Check(list.SelectedIndex() < list.Entries().size());
  for (const zodez::ProfileEntry& entry : list.Entries()) {
    Check(list.ProfilePath(entry.id).parent_path() == folder);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto content = zodez::ParseProfileList(zodez::ParseJsonText(text))) {
    Check(!content->entries.empty());
    Check(content->selected < content->entries.size());
  }

  const fs::path folder = Root() / "zodez";
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  std::ofstream(folder / "ProfileList.ini", std::ios::binary) << text;

  zodez::ProfileList list(folder, Root() / "default.Json", zodez::profile_kind::kKeyboard);
  (void)list.Init();
  CheckListIsUsable(list, folder);
  (void)list.Select(list.Entries().size() - 1);
  CheckListIsUsable(list, folder);
  return 0;
}
