/*
 * Implements the two zodez-hid commands. list enumerates the HID interfaces and probes each one
 * read-only. It hands the IDs, interface, collection and usage to ClaimSlot with a claimed vector
 * shared across the loop, so earlier interfaces see no competition for a slot. It then prints a
 * block per interface, a summary of the claimed slots and a permission note. describe loads bytes
 * from a regular file, a character device or a node of the current source, parses them and prints
 * every top-level collection.
 */
#include "hid_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "descriptor_input.h"
#include "device/device_tables.h"
#include "device/hid_transport.h"
#include "slot_claim.h"

namespace zodez {

const char* const kPermissionHint =
    "Some HID nodes of supported devices could not be opened for lack of permission.\n"
    "Install the udev rule that gives the logged-in user access to them (from the Zodez source\n"
    "folder), then re-plug the devices:\n"
    "  sudo install -m 644 dist/70-zodez.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload-rules && sudo udevadm trigger\n";

namespace {

// Zero-padded lowercase hex with "0x", e.g. Hex(0x46d, 4) gives "0x046d"; 16 bytes hold the
// longest 32-bit result.
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

// Each character outside printable ASCII becomes '?', so the wide path is written without any
// locale conversion.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  return out;
}

// slot must index rows; callers take it from a SlotClaim whose result names a row.
std::string SlotName(std::span<const DeviceSlot> rows, int slot) {
  const DeviceSlot& row = rows[static_cast<size_t>(slot)];
  return "slot " + std::to_string(slot) + " (" + DeviceTypeName(row.deviceType) + ", " + RoleName(row.role) + ")";
}

std::string UsageText(uint16_t usagePage, uint16_t usage) {
  return "usage page " + Hex(usagePage, 4) + " usage " + Hex(usage, 4);
}

// Why a node did not open.
std::string OpenFailureText(HidOpenError error) {
  // None and Other fall through to the generic "open failed".
  switch (error) {
    case HidOpenError::PermissionDenied: return "permission denied";
    case HidOpenError::NotFound: return "it vanished";
    case HidOpenError::BadDescriptor: return "report descriptor unusable";
    case HidOpenError::None:
    case HidOpenError::Other: break;
  }
  return "open failed";
}

void PrintReportType(std::ostream& out, const HidCollection& c, HidReportType type, const std::string& indent) {
  const std::vector<uint8_t>& ids = c.ReportIds(type);
  std::string name = HidReportTypeName(type);
  // The name and colon are padded to line up the report columns, e.g. a five-letter name gets four
  // spaces.
  out << indent << name << ":" << std::string(9 - name.size(), ' ');
  if (ids.empty()) {
    out << "none\n";
    return;
  }
  // A collection without report IDs has a single unnumbered report, so no IDs are listed.
  if (!c.usesReportIds) {
    out << "unnumbered report";
  } else {
    out << (ids.size() == 1 ? "report " : "reports ");
    for (size_t i = 0; i < ids.size(); ++i) out << (i ? " " : "") << Hex(ids[i], 2);
  }
  size_t buttons = c.CountButtonCaps(type);
  size_t values = c.CountValueCaps(type);
  out << ", " << c.ReportLength(type) << " bytes, " << buttons << (buttons == 1 ? " button field, " : " button fields, ")
      << values << (values == 1 ? " value field\n" : " value fields\n");
}

// One interface as list sees it: its enumeration info, why its node failed to open (None when it
// opened) and the slot decision.
struct ListedInterface {
  HidInterfaceInfo info;
  HidOpenError openError = HidOpenError::None;
  SlotClaim claim;
};

// Opens the interface read-only as discovery's probe does, and decides its slot.
ListedInterface ProbeInterface(const HidInterfaceInfo& info, std::span<const DeviceSlot> rows,
                               std::vector<bool>& claimed) {
  // IDs parsed from the path are the fallback; a successful open replaces them with the device's
  // own attributes and adds the usage page and usage that ClaimSlot compares. The probe handle is
  // closed at once. On failure openError keeps the reason for the printed line.
  ListedInterface listed{info, HidOpenError::None, {}};
  ClaimCandidate candidate;
  candidate.vendorId = ParseVendorId(info.path);
  candidate.productId = ParseProductId(info.path);
  candidate.interfaceNumber = ParseInterfaceNumber(info.path);
  candidate.collectionNumber = ParseCollectionNumber(info.path);
  HidDeviceRecord probe;
  if (OpenHidDevice(probe, info.path, true, false, true, false)) {
    candidate.readable = true;
    candidate.vendorId = probe.attributes.vendorId;
    candidate.productId = probe.attributes.productId;
    candidate.usagePage = probe.capabilities.usagePage;
    candidate.usage = probe.capabilities.usage;
    CloseHidDevice(probe);
  } else {
    listed.openError = probe.lastOpenError;
  }
  // claimed is passed through, so the claims of interfaces probed earlier take part in this
  // decision.
  listed.claim = ClaimSlot(candidate, rows, claimed);
  return listed;
}

void PrintSlotLine(std::ostream& out, const ListedInterface& listed, std::span<const DeviceSlot> rows,
                   const std::vector<std::wstring>& claimedBy) {
  const SlotClaim& claim = listed.claim;
  const HidInterfaceInfo& info = listed.info;
  out << "  ";
  // claimedBy holds, per slot, the path of the interface that claimed it, filled by RunList before
  // printing, so SlotTaken can name the holder.
  switch (claim.result) {
    case ClaimResult::Claimed:
      out << SlotName(rows, claim.slot) << ": claimed\n";
      return;
    case ClaimResult::NoTableRow:
      // No row matched, so claim.slot is not used; the node's IDs and the interface number parsed
      // from the path are printed instead.
      out << "no slot: no row of the device table has vid " << Hex(info.node.vendorId, 4) << " pid "
          << Hex(info.node.productId, 4) << " interface " << ParseInterfaceNumber(info.path) << " collection "
          << info.collectionNumber << "\n";
      return;
    case ClaimResult::NodeUnreadable:
      out << "no slot: " << SlotName(rows, claim.slot) << " matches its path, but its node is not readable ("
          << OpenFailureText(listed.openError) << ")\n";
      return;
    case ClaimResult::UsageDiffers: {
      const DeviceSlot& row = rows[static_cast<size_t>(claim.slot)];
      out << "no slot: " << SlotName(rows, claim.slot) << " wants " << UsageText(row.usagePage, row.usage)
          << ", this collection reports "
          << (info.collection ? UsageText(info.collection->usagePage, info.collection->usage) : "another")
          << "\n";
      return;
    }
    case ClaimResult::SlotTaken:
      out << "no slot: " << SlotName(rows, claim.slot) << " is claimed already by "
          << Narrow(claimedBy[static_cast<size_t>(claim.slot)]) << "\n";
      return;
  }
}

void PrintInterface(std::ostream& out, const ListedInterface& listed, std::span<const DeviceSlot> rows,
                    const std::vector<std::wstring>& claimedBy) {
  const HidInterfaceInfo& info = listed.info;
  out << Narrow(info.path) << "\n";
  out << "  device " << Hex(info.node.vendorId, 4) << ":" << Hex(info.node.productId, 4) << " version "
      << Hex(info.node.versionNumber, 4) << ", ";
  // A negative interface number means the node reports none.
  if (info.node.interfaceNumber >= 0) {
    out << "USB interface " << info.node.interfaceNumber;
  } else {
    out << "no USB interface number";
  }
  if (listed.openError == HidOpenError::None) {
    out << ", node readable\n";
  } else {
    out << ", node not readable (" << OpenFailureText(listed.openError) << ")\n";
  }
  // Without a parsed collection the descriptor error is shown instead of report lines. The slot
  // line follows in both cases.
  if (info.collection) {
    if (info.collectionNumber > 0) out << "  collection " << info.collectionNumber << "\n";
    PrintCollection(out, *info.collection, "  ");
  } else {
    out << "  report descriptor unusable: " << info.descriptorError << "\n";
  }
  PrintSlotLine(out, listed, rows, claimedBy);
}

// Picks what `describe` reads: a file, a hidraw node, or a node of the source.
bool LoadDescribeTarget(const std::string& target, std::vector<uint8_t>& bytes, std::string& error) {
  // An existing path is judged by its type: a regular file is read as a descriptor file and a
  // character device through the hidraw ioctls. A path that does not exist is given to the node
  // source by name, e.g. "virtual/1" under --emulate.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return LoadDescriptorFile(target, bytes, error);
    if (S_ISCHR(st.st_mode)) {
      if (ReadHidrawDescriptor(target, bytes, error)) return true;
      // Without access to the node its descriptor still shows in sysfs,
      // which the hidraw source reads.
      HidNodeInfo info;
      std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
      // The sysfs fallback must give a non-empty descriptor. If it does not, error still holds the
      // ioctl's message.
      if (source && source->DescribeNode(target, info) && !info.reportDescriptor.empty()) {
        bytes = info.reportDescriptor;
        return true;
      }
      return false;
    }
    error = target + " is neither a file nor a HID node";
    return false;
  }
  HidNodeInfo info;
  std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
  // The bytes are passed on as the source gave them; RunDescribe's parse decides whether they are
  // usable.
  if (source && source->DescribeNode(target, info)) {
    bytes = info.reportDescriptor;
    return true;
  }
  error = "no such file or HID node: " + target;
  return false;
}

}  // namespace

// Only the listed pages are named. 0xFF00 and above is vendor defined, so 0xFF01 gives "vendor
// defined" and 0x10 gives "other".
std::string UsagePageName(uint16_t usagePage) {
  switch (usagePage) {
    case 0x01: return "generic desktop";
    case 0x06: return "generic device controls";
    case 0x07: return "keyboard/keypad";
    case 0x08: return "LED";
    case 0x09: return "button";
    case 0x0B: return "telephony";
    case 0x0C: return "consumer";
    case 0x0D: return "digitizer";
    case 0x0F: return "physical input device";
    case 0x14: return "auxiliary display";
    case 0x20: return "sensor";
    case 0x59: return "lighting and illumination";
    case 0x84: return "power device";
    case 0x85: return "battery system";
    default: return usagePage >= 0xFF00 ? "vendor defined" : "other";
  }
}

void PrintCollection(std::ostream& out, const HidCollection& collection, const std::string& indent) {
  out << indent << UsageText(collection.usagePage, collection.usage) << " (" << UsagePageName(collection.usagePage)
      << ")\n";
  // All three types are printed each time, with "none" for a type that has no reports.
  for (HidReportType type : {HidReportType::Input, HidReportType::Output, HidReportType::Feature}) {
    PrintReportType(out, collection, type, indent);
  }
}

// An enumeration failure and an empty list both give kExitNoDevice. Otherwise the result is
// kExitOk whatever the claims, as the printed report is the outcome.
int RunList(std::ostream& out, std::ostream& err, std::span<const DeviceSlot> rows) {
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) {
    err << "zodez-hid: the HID interfaces could not be enumerated\n";
    return kExitNoDevice;
  }
  if (interfaces.empty()) {
    err << "zodez-hid: no HID interfaces found\n";
    return kExitNoDevice;
  }
  const size_t slotCount = rows.size();
  std::vector<bool> claimed(slotCount, false);
  // Indexed by slot and shared across the loop, so a later interface wanting a slot that is taken
  // is told which path holds it.
  std::vector<std::wstring> claimedBy(slotCount);
  bool supportedDenied = false;
  bool otherDenied = false;
  std::vector<int> claimedSlots;
  for (const HidInterfaceInfo& info : interfaces) {
    ListedInterface listed = ProbeInterface(info, rows, claimed);
    if (listed.claim.result == ClaimResult::Claimed) {
      claimedBy[static_cast<size_t>(listed.claim.slot)] = info.path;
      claimedSlots.push_back(listed.claim.slot);
    }
    if (listed.openError == HidOpenError::PermissionDenied) {
      (listed.claim.result == ClaimResult::NodeUnreadable ? supportedDenied : otherDenied) = true;
    }
    PrintInterface(out, listed, rows, claimedBy);
    out << "\n";
  }
  // Slots arrive in enumeration order and are sorted for the summary, e.g. claims of 3 then 0
  // print "slots claimed: 0 3".
  std::sort(claimedSlots.begin(), claimedSlots.end());
  out << interfaces.size() << (interfaces.size() == 1 ? " interface" : " interfaces") << "; slots claimed:";
  if (claimedSlots.empty()) out << " none";
  for (int slot : claimedSlots) out << " " << slot;
  out << "\n";
  if (supportedDenied) out << "\n" << kPermissionHint;
  // The milder note is shown only when no supported device was denied, so it never sits beside the
  // install hint.
  if (otherDenied && !supportedDenied) {
    out << "\nNodes of other devices could not be opened for lack of permission; "
           "that is usual, as only the supported devices are given to the logged-in user.\n";
  }
  return kExitOk;
}

int RunDescribe(const std::string& target, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!LoadDescribeTarget(target, bytes, error)) {
    err << "zodez-hid: " << error << "\n";
    return kExitNoDevice;
  }
  HidDescriptorParse parse = ParseHidReportDescriptor(bytes);
  if (!parse.ok()) {
    err << "zodez-hid: " << target << " is not a usable report descriptor: " << parse.error << "\n";
    return kExitNoDevice;
  }
  const size_t count = parse.collections.size();
  out << "report descriptor: " << bytes.size() << " bytes, " << count
      << (count == 1 ? " top-level collection, " : " top-level collections, ")
      << (parse.collections.front().usesReportIds ? "numbered reports" : "unnumbered reports") << "\n";
  out << "report lengths count the report ID byte\n";
  for (size_t i = 0; i < count; ++i) {
    // With more than one collection, each gets its "&col" suffix: i + 1 as two hex digits without
    // "0x", so the tenth prints "&col0a".
    out << "\ncollection " << (i + 1) << (count > 1 ? " (&col" + Hex(static_cast<unsigned>(i + 1), 2).substr(2) + ")" : "")
        << "\n";
    PrintCollection(out, parse.collections[i], "  ");
  }
  return kExitOk;
}

}  // namespace zodez
