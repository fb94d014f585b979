/*
 * Turns the [Devices] settings into the run-time device tables. ReadKeyboardIds parses each
 * keyboard model's "VVVV:PPPP" value. BuildDeviceTables copies the built-in slot and kind tables
 * and writes those IDs into that model's rows. A value that is not an ID, or that an earlier row
 * already uses, is skipped, traced and added to problems when given, so that model's rows keep
 * vendor 0.
 */
#include "device/device_ids.h"

#include <cstdio>

#include "platform/hex_id.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace zodez {
namespace {

constexpr std::string_view kTraceCategory = "devices";

// The rows one keyboard model fills: its two slots (command, notification)
// and its device kind row.
struct KeyboardRows {
  std::string_view settingsKey;
  std::array<size_t, 2> slots;
  size_t kind;
};
// Model 0 is "Keyboard", filling slots 0-1 and kind row 1; model 1 is "Keyboard8250", filling
// slots 7-8 and kind row 4. IdsFor and ReadKeyboardIds assume this order.
constexpr std::array<KeyboardRows, 2> kKeyboardRows = {{
    {kKeyboardIdKey, {0, 1}, 1},
    {kKeyboard8250IdKey, {7, 8}, 4},
}};

void Report(std::vector<std::string>* problems, const std::string& text) {
  LogTrace(kTraceCategory, text);
  if (problems) problems->push_back(text);
}

const std::optional<UsbId>& IdsFor(const KeyboardIds& ids, size_t model) {
  return model == 0 ? ids.keyboard : ids.keyboard8250;
}

// True when a row that can already match a device has these IDs.
bool IdsTaken(const std::vector<DeviceSlot>& slots, UsbId id) {
  for (const DeviceSlot& slot : slots) {
    // Vendor-0 rows are ignored because they match nothing. Model 0 is written before model 1 is
    // checked, so if both keyboards get the same IDs, model 1 is refused.
    if (slot.vendorId != 0 && slot.vendorId == id.vendorId && slot.productId == id.productId) return true;
  }
  return false;
}

}  // namespace

std::optional<UsbId> ParseUsbId(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<uint16_t> vendor = ParseHexId16(text.substr(0, colon));
  const std::optional<uint16_t> product = ParseHexId16(text.substr(colon + 1));
  // Vendor 0 is refused because it is the value that marks rows no device matches.
  if (!vendor || !product || *vendor == 0) return std::nullopt;
  return UsbId{*vendor, *product};
}

std::string FormatUsbId(UsbId id) {
  // Holds the nine characters of "VVVV:PPPP" plus the terminator.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", id.vendorId, id.productId);
  return text;
}

KeyboardIds ReadKeyboardIds(const SettingsStore& settings, std::vector<std::string>* problems) {
  KeyboardIds ids;
  for (size_t model = 0; model < kKeyboardRows.size(); ++model) {
    const std::string_view key = kKeyboardRows[model].settingsKey;
    const std::optional<std::string> value = settings.Read(kDevicesSection, key);
    // A missing or empty value leaves that keyboard unset, with no report.
    if (!value || value->empty()) continue;
    std::optional<UsbId> id = ParseUsbId(*value);
    if (!id) {
      Report(problems, "[Devices] " + std::string(key) + "=" + *value +
                           " ignored: expected vendor and product in hexadecimal, as 320F:5088");
      continue;
    }
    (model == 0 ? ids.keyboard : ids.keyboard8250) = id;
  }
  return ids;
}

DeviceTables BuildDeviceTables(const KeyboardIds& ids, std::vector<std::string>* problems) {
  DeviceTables tables{{InterfaceSlotTable().begin(), InterfaceSlotTable().end()}, DeviceKindTable()};
  for (size_t model = 0; model < kKeyboardRows.size(); ++model) {
    const std::optional<UsbId>& id = IdsFor(ids, model);
    if (!id) continue;
    const KeyboardRows& rows = kKeyboardRows[model];
    if (IdsTaken(tables.slots, *id)) {
      Report(problems, "[Devices] " + std::string(rows.settingsKey) + "=" + FormatUsbId(*id) +
                           " ignored: another device already has these IDs");
      continue;
    }
    for (size_t slot : rows.slots) {
      tables.slots[slot].vendorId = id->vendorId;
      tables.slots[slot].productId = id->productId;
    }
    tables.kinds[rows.kind].vendorId = id->vendorId;
    tables.kinds[rows.kind].productId = id->productId;
  }
  return tables;
}

}  // namespace zodez
