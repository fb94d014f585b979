// Building the macro image of a full library: 50 macros of 20 events each
// (4316 bytes), in memory and from the library files on disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "profile/json_file.h"
#include "profile/macro_image.h"

namespace {

constexpr int kMacros = 50;
constexpr int kEventsPerMacro = 20;
// This is the capacity limit passed to the builder, 32640 bytes.
constexpr std::size_t kCapacity = 255 * 128;

// Even i gives a "down" event and odd i gives "up", with a delay string of i times 10. For
// example, i = 3 gives "up" with delay "30".
std::string EventText(int i) {
  return R"({"Action":")" + std::string(i % 2 ? "up" : "down") +
         R"(","Button":4,"Type":10,"Delay":")" + std::to_string(i * 10) + R"("})";
}

// The events are parsed and encoded once, before the loop, so only BuildMacroImage is timed.
void BM_BuildMacroImageInMemory(benchmark::State& state) {
  std::vector<zodez::MacroEventList> macros(kMacros);
  for (auto& macro : macros) {
    for (int i = 0; i < kEventsPerMacro; ++i) {
      macro.push_back(zodez::EncodeMacroEvent(zodez::ParseJsonText(EventText(i))));
    }
  }
  for (auto _ : state) {
    auto image = zodez::BuildMacroImage(macros, kCapacity);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_BuildMacroImageInMemory);

// Writes a library to a new temporary folder: one .mac file per macro, named by its guid, plus
// macro.config listing each name and guid. For m = 0 that is macro_1 with a guid ending in _100.
// Each iteration reads and parses those files, so disk and JSON work are timed too, and any status
// other than kBuilt skips the row.
void BM_BuildMacroImageFromLibraryFiles(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zodez-bench-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, which is why the string's writable buffer is passed.
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder = pattern;
  std::string list;
  for (int m = 0; m < kMacros; ++m) {
    const std::string guid = "2026_01_01_00_00_00_" + std::to_string(100 + m);
    list += std::string(list.empty() ? "" : ",") + R"({"MacroName":"macro_)" + std::to_string(m + 1) +
            R"(","Guid":")" + guid + R"("})";
    std::string events;
    for (int i = 0; i < kEventsPerMacro; ++i) events += (i ? "," : "") + EventText(i);
    std::ofstream(folder / (guid + ".mac")) << R"({"MacroName":"m","Guid":")" << guid
                                            << R"(","Version":64,"Events":[)" << events << "]}";
  }
  std::ofstream(folder / "macro.config") << R"({"MacroInfo":[)" << list << "]}";

  for (auto _ : state) {
    auto result = zodez::BuildMacroImageFromLibrary(folder, kCapacity);
    if (result.status != zodez::MacroImageStatus::kBuilt) state.SkipWithError("not built");
    benchmark::DoNotOptimize(result);
  }
  // Removed only after the loop, so every iteration reads the same files.
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildMacroImageFromLibraryFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
