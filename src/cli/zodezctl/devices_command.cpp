// zodezctl devices: the supported devices present, with their firmware
// version and the profile selected for their kind.

#include <cstdio>

#include "cli_error.h"
#include "commands.h"
#include "profile/json_file.h"
#include "profile/profile_list.h"

namespace zodez::ctl {
namespace {

// Four lowercase hex digits with zero padding, for example 0x1a2 becomes "01a2"; a 16-bit value
// never needs more than the four digits and the terminator.
std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

// The selected profile's name; empty when the list cannot be read or written.
std::string SelectedProfileName(const AppPaths& paths, const KindInfo& kind) {
  // A fresh list is read for each device; if Init fails or the list is empty the name is left
  // blank, and the device is still listed.
  ProfileList list(paths.KindFolder(kind.folder), paths.DefaultDocument(kind.folder), kind.profileKind);
  if (list.Init() != ProfileResult::kDone || list.Entries().empty()) return {};
  return list.Selected().name;
}

}  // namespace

int RunDevicesCommand(CommandContext& context, CommandWords words) {
  words.RejectUnknownOptions();
  words.ExpectOperands(0, 0, 0, "devices");
  // The JSON array and the table are filled in the same pass, and afterwards only one of them is
  // printed, depending on the output mode.
  Json::Value json = Json::arrayValue;
  Table table{{"KIND", "VID:PID", "FIRMWARE", "PROFILE", "INTERFACE"}, {}};
  for (const PresentDevice& device : context.session.Devices()) {
    const std::string vidPid = Hex4(device.row.vendorId) + ":" + Hex4(device.row.productId);
    const std::string firmware = "V" + Hex4(device.hidVersion);
    const std::string profile = SelectedProfileName(context.session.Paths(), *device.kind);
    const std::string path = NarrowText(device.path);
    Json::Value row;
    row["kind"] = std::string(device.kind->name);
    row["vidPid"] = vidPid;
    row["firmware"] = firmware;
    row["firmwareVersion"] = device.hidVersion;
    row["profile"] = profile;
    row["interface"] = path;
    json.append(row);
    // The table shows the kind's title, while the JSON uses its name.
    table.rows.push_back({std::string(device.kind->title), vidPid, firmware, profile, path});
  }
  // In JSON mode an empty array stands for "no device", and in every case the exit code is
  // kExitOk, even when nothing is connected.
  if (context.out.JsonMode()) {
    context.out.PrintJson(json);
  } else if (table.rows.empty()) {
    context.out.Stream() << "No supported device is connected.\n";
  } else {
    context.out.PrintTable(table);
  }
  return kExitOk;
}

}  // namespace zodez::ctl
