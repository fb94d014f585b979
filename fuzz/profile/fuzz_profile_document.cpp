// Feeds arbitrary bytes as a profile file to the mouse, keyboard and
// headset profile objects: load (with repair), every reader, a few writers
// and a save. Nothing may crash, hang or throw.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_scratch.h"

#include "profile/keyboard_profiledata.h"
#include "profile/profile_conversion.h"
#include "profile/re6533_profiledata.h"
#include "profile/zodez_profiledata.h"

namespace {

namespace fs = std::filesystem;

// Every profile object reads and writes inside the one per-process scratch folder.
const fs::path& Folder() { return zodez::fuzz::ScratchFolder(); }

void WriteBytes(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs the load path shared by all three profile kinds. The default document is set before the
// section is loaded, so repair has a known-good source, and the same input file is then read again
// as a light library.
void Exercise(zodez::CBasicProfiledata& profile, const fs::path& file, int deviceIndex) {
  profile.SetDefaultDocumentPath(Folder() / "default.Json");
  profile.SetProfilePath(file);
  profile.SetDeviceIndex(deviceIndex);
  profile.LoadDeviceSection(file);
  profile.ReadLightSettings();
  profile.ReadLightList();
  profile.ReadKeyList();
  profile.LoadLightLibrary(file);  // the same bytes as a light library
  profile.ReadLightEffects();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  // Empties the scratch folder so each input starts only with the files this run writes, whatever
  // an earlier input's save left behind.
  for (const fs::directory_entry& e : fs::directory_iterator(Folder(), ec)) fs::remove(e.path(), ec);
  // A minimal default document with one device section; the sizeof minus one drops the closing
  // null, so it is not written.
  static const char kDefault[] = R"({"Device":[{"LightInfo":{"SelectItem":1},"KeyList":[]}]})";
  WriteBytes(Folder() / "default.Json", reinterpret_cast<const uint8_t*>(kDefault), sizeof kDefault - 1);
  const fs::path file = Folder() / "p.Json";
  // The input's length picks device index 0, 1 or 2; for example, 7 bytes give index 1.
  const int deviceIndex = static_cast<int>(size % 3);

  // The bytes are written again before each profile object because the previous object's save may
  // have rewritten the file.
  WriteBytes(file, data, size);
  zodez::CZodezProfiledata mouse;
  Exercise(mouse, file, deviceIndex);
  (void)zodez::ConvertZodezProfile(mouse, Folder(), 4096);
  mouse.ReadWindowsSystemSettings({});
  // Each writer gets back exactly what its reader returned, so the save path runs on whatever the
  // repaired document holds.
  mouse.SaveDpiStages(mouse.DpiStages());
  mouse.SetActiveStage(mouse.GetActiveStage());
  mouse.SaveSystemSettings(mouse.CurrentSystemSettings());
  mouse.SaveKeyList(mouse.KeyList());
  mouse.SaveLightSettings(mouse.CurrentLightSettings());
  (void)mouse.Save();

  WriteBytes(file, data, size);
  zodez::CKeyboardProfiledata keyboard;
  Exercise(keyboard, file, deviceIndex);
  keyboard.SaveKeyboardSystemSettings(keyboard.ReadKeyboardSystemSettings());
  keyboard.SaveKeyLightGroup(keyboard.ReadKeyLightGroup(keyboard.GetKeyLightGroupIndex(), 126),
                             keyboard.GetKeyLightGroupIndex());
  (void)keyboard.Save();

  WriteBytes(file, data, size);
  zodez::CRe6533Profiledata headset;
  Exercise(headset, file, deviceIndex);
  // The settings are read once; their EQ type and custom selection decide which curves are read
  // and written back.
  const zodez::HeadsetSystemSettings s = headset.ReadHeadsetSystemSettings();
  headset.SaveEqCurve(s.eqType, headset.ReadEqCurve(s.eqType));
  headset.SaveCustomEqCurve(s.customEqSelectIndex, headset.ReadCustomEqCurve(s.customEqSelectIndex));
  headset.SaveCustomEqNames(headset.ReadCustomEqNames());
  headset.SaveHeadsetSystemSettings(s);
  (void)headset.Save();
  return 0;
}
