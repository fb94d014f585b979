// zodezctl update check: the update check of the settings window, for the
// connected devices and this program, printed as a table.

#include "cli_error.h"
#include "commands.h"
#include "device/device_tables.h"
#include "net/update_report.h"
#include "platform/settings_store.h"

namespace zodez::ctl {
namespace {

// The HID version of the device behind each row of the device kind table
// (the selector's options), 0 where none is connected.
std::vector<int32_t> DeviceVersions(Session& session) {
  // There is one entry per DeviceKindTable row, in the table's order.
  std::vector<int32_t> versions;
  for (const DeviceKindEntry& row : DeviceKindTable()) {
    int32_t version = 0;
    for (const PresentDevice& device : session.Devices()) {
      // A row matches on vendor ID, product ID and device type, and a mouse row also takes a
      // wireless mouse. The first matching device wins.
      if (device.row.vendorId == row.vendorId && device.row.productId == row.productId &&
          (device.row.deviceType == row.deviceType ||
           (row.deviceType == kDeviceMouse && device.row.deviceType == kDeviceWirelessMouse))) {
        version = device.hidVersion;
        break;
      }
    }
    versions.push_back(version);
  }
  return versions;
}

}  // namespace

int RunUpdateCommand(CommandContext& context, CommandWords words) {
  // Only "check" is accepted as the subcommand; any other word, or none, gives the usage line.
  if (words.Size() == 0 || words[0] != "check") UsageFail("usage: zodezctl update check [--server HOST[:PORT]]");
  const auto server = words.TakeOption("--server");
  words.RejectUnknownOptions();
  words.ExpectOperands(1, 0, 0, "update check [--server HOST[:PORT]]");
  // An empty value given to --server is rejected, because an empty host is also what marks "no
  // server configured" below.
  if (server && server->empty()) UsageFail("--server needs a host name");

  const SettingsStore settings;
  std::vector<UpdateTarget> table = UpdateTargetTable();
  // The key configuration from the settings is applied to the table before the targets are
  // selected.
  ApplyUpdateKeyConfiguration(table, settings);
  const std::vector<int32_t> versions = DeviceVersions(context.session);
  const auto targets = SelectUpdateTargets(table, versions, ReadInstalledVersion());
  // --server takes precedence over the server named in the settings.
  const UpdateServer host = server ? UpdateServer{*server} : UpdateServerFromSettings(settings);
  if (host.host.empty())
    UsageFail("no update server is configured; give --server HOST[:PORT] or set Host in the [Update] section of " +
              settings.FilePath().string());

  // The report is printed, as JSON or as a table, before any failure is raised.
  const UpdateReport report = RunUpdateReport(host, targets);
  if (context.out.JsonMode()) {
    Json::Value json;
    json["state"] = report.state;
    json["stateName"] = UpdateStateName(report.state);
    json["targets"] = Json::arrayValue;
    for (const UpdateReportRow& row : report.rows) {
      Json::Value item;
      item["target"] = row.target;
      item["localVersion"] = row.local_version;
      item["serverVersion"] = row.server_version;
      item["status"] = row.status;
      item["statusName"] = UpdateStatusName(row);
      json["targets"].append(item);
    }
    context.out.PrintJson(json);
  } else {
    context.out.Stream() << FormatUpdateReport(report);
  }
  // Exit fails only when there were targets to check but the server did not answer; with no rows
  // the run succeeds.
  if (report.state == kUpdateStateNoServer && !report.rows.empty())
    throw CliError(kExitDeviceFailed, "the update server " + host.host + " did not answer; check the host name and the network");
  return kExitOk;
}

}  // namespace zodez::ctl
