// Save of a typical mouse profile (the shipped default: six DPI stages,
// eleven keys, lighting, pointer settings, two correction entries): read
// the file, replace the section, render and write it atomically with its
// fsyncs. The second benchmark is the same work without the disk: parse,
// replace and render only.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/app_paths.h"
#include "profile/json_file.h"
#include "profile/profile_paths.h"
#include "profile/zodez_profiledata.h"

namespace {

namespace fs = std::filesystem;

// The shipped default, found the way the program finds it (DefaultData
// beside the executable).
const fs::path kDefaultDocument = zodez::AppPaths::FromEnvironment().DefaultDocument(zodez::DeviceKindFolder::Zodez);

fs::path MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "zodez-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void BM_SaveMouseProfile(benchmark::State& state) {
  const fs::path folder = MakeFolder();
  if (folder.empty() || !zodez::CreateProfileFromDefault(kDefaultDocument, folder, "p", "Profile1")) {
    state.SkipWithError("no profile folder");
    return;
  }
  zodez::CZodezProfiledata profile;
  profile.SetDefaultDocumentPath(kDefaultDocument);
  profile.SetProfilePath(folder / "p.Json");
  profile.LoadDeviceSection(folder / "p.Json");
  std::vector<zodez::DpiStage> stages = profile.ReadDpiStages();
  uint16_t dpi = 0;
  for (auto _ : state) {
    stages[0].dpiX = dpi = static_cast<uint16_t>((dpi + 1) % 160);  // one slider move
    profile.SaveDpiStages(stages);
    if (!profile.Save()) state.SkipWithError("save failed");
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder / "p.Json"));
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_SaveMouseProfile)->Unit(benchmark::kMicrosecond);

void BM_ParseReplaceRenderMouseProfile(benchmark::State& state) {
  const std::string text = zodez::readjsonFile(kDefaultDocument);
  const Json::Value section = zodez::ParseJsonText(text)["Device"][0];
  for (auto _ : state) {
    Json::Value document = zodez::ParseJsonText(text);
    document["Device"][0] = section;
    std::string rendered = zodez::RenderJson(document);
    benchmark::DoNotOptimize(rendered);
  }
}
BENCHMARK(BM_ParseReplaceRenderMouseProfile)->Unit(benchmark::kMicrosecond);

}  // namespace
