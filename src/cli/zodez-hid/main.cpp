// zodez-hid: HID diagnostics. Lists every HID interface with its collection
// and the device-table slot it would claim, and describes report descriptors.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "device/hid_node_source.h"
#include "emulator/emulated_devices.h"
#include "emulator/run_device_tables.h"
#include "platform/app_paths.h"
#include "hid_commands.h"

namespace {

constexpr const char* kUsage =
    "Usage: zodez-hid [--emulate KINDS] list\n"
    "       zodez-hid [--emulate KINDS] describe FILE|/dev/hidrawN|virtual/N\n"
    "\n"
    "  list       every HID interface with its collection (usage page, usage, report IDs\n"
    "             and lengths) and the device-table slot it would claim, or why not\n"
    "  describe   the top-level collections, report IDs and lengths of one report\n"
    "             descriptor: a file of raw descriptor bytes or of hex text, or a node\n"
    "\n"
    "  --emulate KINDS   use emulated devices instead of the machine's hidraw nodes;\n"
    "                    KINDS is a comma-separated list of mouse, pad, headset, keyboard\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 done, 1 usage error, 2 no device or not a usable descriptor.\n";

// Options may appear anywhere. Every other word, "-" alone included, is collected in words in
// order.
struct Arguments {
  bool help = false;
  std::string emulate;
  bool emulateGiven = false;
  std::vector<std::string> words;  // command and its operands
};

bool ParseArguments(int argc, char** argv, Arguments& args, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
    } else if (arg == "--emulate") {
      if (i + 1 >= argc) {
        error = "--emulate needs a list of device kinds";
        return false;
      }
      args.emulate = argv[++i];
      args.emulateGiven = true;
    } else if (arg.rfind("--emulate=", 0) == 0) {
      args.emulate = arg.substr(10);
      args.emulateGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      args.words.push_back(arg);
    }
  }
  return true;
}

// Prints the reason, a blank line and the usage text on stderr, then gives exit status 1.
int UsageError(const std::string& message) {
  std::cerr << "zodez-hid: " << message << "\n\n" << kUsage;
  return zodez::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  std::string error;
  if (!ParseArguments(argc, argv, args, error)) return UsageError(error);
  if (args.help) {
    std::cout << kUsage;
    return zodez::kExitOk;
  }
  if (args.words.empty()) return UsageError("no command given");
  const std::string& command = args.words.front();
  // Operand counts are exact: list takes none and describe exactly one. A known command with the
  // wrong count gets its own message.
  const bool isList = command == "list" && args.words.size() == 1;
  const bool isDescribe = command == "describe" && args.words.size() == 2;
  if (!isList && !isDescribe) {
    if (command == "list" || command == "describe") return UsageError("wrong number of operands for " + command);
    return UsageError("unknown command " + command);
  }

  std::shared_ptr<zodez::EmulatedBus> bus;
  // The emulated bus becomes the node source for everything that follows, including
  // RunDeviceTables and both commands. Without --emulate, bus stays null and bus.get() passes null
  // below.
  if (args.emulateGiven) {
    bus = zodez::CreateEmulatedBus(args.emulate, error);
    if (!bus) return UsageError("--emulate: " + error);
    zodez::SetHidNodeSource(bus);
  }
  // The rows discovery would use: the settings' keyboard IDs and the emulated keyboard's.
  const zodez::DeviceTables tables = zodez::RunDeviceTables(zodez::AppPaths::Current().ConfigFolder(), bus.get());
  // Only list uses the tables' slot rows; describe works on the target alone.
  int status = isList ? zodez::RunList(std::cout, std::cerr, tables.slots)
                      : zodez::RunDescribe(args.words[1], std::cout, std::cerr);
  // The source is reset to nullptr before returning, whether or not --emulate installed one.
  zodez::SetHidNodeSource(nullptr);
  return status;
}
