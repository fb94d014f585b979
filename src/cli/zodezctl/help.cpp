// The --help text of every command.

#include <array>
#include <utility>

#include "commands.h"
#include "key_function.h"

namespace zodez::ctl {
namespace {

// Text for the empty topic, i.e. zodezctl with no command word. Each group in its command list,
// such as "mouse" or "headset", is also a key in kTexts below. A group added here gets no help
// text of its own until a matching entry is added there. The exit-status paragraph is text only:
// HelpText checks none of the codes or ranges that any of these texts state.
constexpr const char* kMain =
    "Usage: zodezctl [--emulate LIST] [--emulator-state FILE] [--json] COMMAND ...\n"
    "\n"
    "Configures the supported devices and their profiles without the window, with the\n"
    "same profile files and device writes as the application.\n"
    "\n"
    "Commands:\n"
    "  devices                        connected devices: kind, VID:PID, firmware, profile\n"
    "  mouse show|dpi|stage|stage-enable|polling|liftoff|lighting|button|apply|reset\n"
    "  pad show|lighting\n"
    "  headset show|lighting|audio\n"
    "  keyboard show|key|lighting|option|repeat\n"
    "  profile [--kind KIND] list|add|copy|rename|delete|select|export|import\n"
    "  macro [--kind KIND] list|show|import|export|delete\n"
    "  update check [--server HOST[:PORT]]\n"
    "\n"
    "Options:\n"
    "  --emulate LIST          use emulated devices (comma-separated: mouse, pad, headset, keyboard)\n"
    "  --emulator-state FILE   keep the emulated devices' memory in FILE between runs\n"
    "                          (a missing file is the factory state)\n"
    "  --json                  print JSON for scripts\n"
    "  --help                  this text; COMMAND --help for a command\n"
    "\n"
    "Exit status: 0 done, 1 usage error or a change the rules refuse, 2 no such device,\n"
    "3 the device refused or did not answer (or the application owns the devices),\n"
    "4 file error.\n"
    "While the Zodez application runs it owns the devices: zodezctl then changes nothing\n"
    "on them; profile and macro files can still be read and edited.\n";

// Topic "devices". It lists the columns one by one because the devices command takes no
// subcommands or options to describe.
constexpr const char* kDevices =
    "Usage: zodezctl devices\n"
    "Lists the supported devices present: kind, VID:PID, firmware version (the device's\n"
    "HID version number), the profile selected for the kind and the command interface.\n";

// Group text for topic "mouse". Each line gives a subcommand with its operand ranges. Most
// subcommands also have a longer text under their own topic, such as "mouse dpi". "mouse button"
// has no table entry: HelpText builds its text at run time.
constexpr const char* kMouse =
    "Usage: zodezctl mouse SUBCOMMAND ...\n"
    "  show                     DPI stages, polling, lift-off, lighting and buttons as the mouse holds them\n"
    "  dpi STAGE DPI            stage 1-6 to DPI 100-16000 (cut to a step of 100)\n"
    "  stage STAGE              make stage 1-6 the active stage\n"
    "  stage-enable STAGE on|off  take a stage in or out of DPI cycling (one stays enabled)\n"
    "  polling INDEX            polling-rate option 0-4\n"
    "  liftoff INDEX            lift-off height option 0-1\n"
    "  lighting MODE [--brightness 0-4] [--speed 0-4] [--color RRGGBB] [--multicolor on|off]\n"
    "           [--direction 0-255]   lighting mode 0-8 and its values\n"
    "  button N [FUNCTION]      show button 1-11, or give it a function (mouse button --help)\n"
    "  apply                    write the whole selected profile to the mouse again\n"
    "  reset                    replace the selected profile by the factory defaults and write it\n"
    "Each change is saved in the selected profile, then written to the mouse.\n";

// Worked cut: 1650 goes to 1600 as the text says, and 50 goes to 100 because values under 100 are
// raised first. The upper bound 16000 is already a multiple of 100, so it passes unchanged.
constexpr const char* kMouseDpi =
    "Usage: zodezctl mouse dpi STAGE DPI\n"
    "Sets stage STAGE (1-6) to DPI (up to 16000; below 100 gives 100, other values are cut\n"
    "to a step of 100: 1650 gives 1600), saves the profile and writes the settings record.\n";

// A single literal with embedded newlines, for a subcommand that needs only a usage line and one
// sentence.
constexpr const char* kMouseStage =
    "Usage: zodezctl mouse stage STAGE\nMakes stage STAGE (1-6) the active DPI stage.\n";

// Turning off the only enabled stage is a refusal, not a no-op. The main text places such refusals
// under exit status 1.
constexpr const char* kMouseStageEnable =
    "Usage: zodezctl mouse stage-enable STAGE on|off\n"
    "Takes stage STAGE (1-6) in or out of DPI cycling. The last enabled stage cannot be\n"
    "disabled.\n";

// The indexes pick an option rather than a rate in Hz; the text names no rates.
constexpr const char* kMousePolling =
    "Usage: zodezctl mouse polling INDEX\nSelects polling-rate option INDEX (0-4).\n";

constexpr const char* kMouseLiftOff =
    "Usage: zodezctl mouse liftoff INDEX\nSelects lift-off height option INDEX (0-1).\n";

// Options left out keep the profile's value rather than a default. For example, "mouse lighting 3"
// alone changes only the mode. Brightness and speed have five steps, 0 to 4.
constexpr const char* kMouseLighting =
    "Usage: zodezctl mouse lighting MODE [--brightness N] [--speed N] [--color RRGGBB]\n"
    "                                    [--multicolor on|off] [--direction N]\n"
    "Sets lighting mode MODE (0-8); values not given keep what the profile holds.\n"
    "Brightness and speed are 0-4, the direction (effect variant) 0-255.\n";

// Writes settings record, macros, then key table. Reset below writes key table then settings
// record and names no macro write.
constexpr const char* kMouseApply =
    "Usage: zodezctl mouse apply\n"
    "Writes the selected profile to the mouse: settings record, macros, then key table.\n";

constexpr const char* kMouseReset =
    "Usage: zodezctl mouse reset\n"
    "Replaces the selected profile's settings, buttons and lighting by the defaults and\n"
    "writes them: key table, then settings record.\n";

// Reading is described as coming from the mouse's own records, not from the profile file.
constexpr const char* kMouseShow =
    "Usage: zodezctl mouse show\n"
    "Reads the mouse's settings record and key table and shows them, with the battery\n"
    "state of a wireless mouse.\n";

// The pad group has only show and lighting. Its lighting line keeps the mouse's ranges and the
// --direction option.
constexpr const char* kPad =
    "Usage: zodezctl pad SUBCOMMAND ...\n"
    "  show                     the light record the mouse pad holds and the profile's lighting\n"
    "  lighting MODE [--brightness 0-4] [--speed 0-4] [--color RRGGBB] [--multicolor on|off]\n"
    "           [--direction 0-255]   lighting mode 0-8 and its values\n"
    "Each change is saved in the selected pad profile, then written to the mouse pad.\n";

// Gives names for modes 0 to 8. The headset text uses the same order: wave, spectrum, breathing,
// static, blink, library, runner, pairs, off.
constexpr const char* kPadLighting =
    "Usage: zodezctl pad lighting MODE [--brightness N] [--speed N] [--color RRGGBB]\n"
    "                                  [--multicolor on|off] [--direction N]\n"
    "Sets the pad's lighting mode MODE: 0 wave, 1 spectrum, 2 breathing, 3 static, 4 blink,\n"
    "5 library, 6 runner, 7 pairs, 8 off; values not given keep what the profile holds.\n"
    "Brightness and speed are 0-4, the direction 0-255.\n";

// The keyboard's lighting takes modes 0-24 and --effect where mouse and pad take --direction.
// Repeat is the only subcommand said to go to the desktop instead of the device.
constexpr const char* kKeyboard =
    "Usage: zodezctl keyboard SUBCOMMAND ...\n"
    "  show                     lighting, options and keys as the keyboard holds them, with the profile's\n"
    "  key KEY [FUNCTION]       show a key, or give it a function (keyboard key --help)\n"
    "  lighting MODE [--brightness 0-4] [--speed 0-4] [--color RRGGBB] [--multicolor on|off]\n"
    "           [--effect 0-255]   lighting mode 0-24 and its values\n"
    "  option polling 0-3       the polling-rate option\n"
    "  option winlock|wflag|6key on|off   the Windows-key lock, the W flag, the 6-key flag\n"
    "  repeat [--delay 0-3] [--rate 0-3]  the desktop's key repeat in the page's steps\n"
    "Each change is saved in the selected keyboard profile, then written to the keyboard;\n"
    "the key repeat goes to the desktop instead (GSettings and/or X11).\n";

// Each delay step adds 250 ms: step 2 gives 750 ms. Rate steps are not evenly spaced. Step 0
// repeats about 8.7 times a second (1000/115), step 3 about 30 (1000/33).
constexpr const char* kKeyboardRepeat =
    "Usage: zodezctl keyboard repeat [--delay 0-3] [--rate 0-3]\n"
    "Without options shows the profile's key repeat and the desktop's. With them stores the\n"
    "steps in the selected keyboard profile and applies them to the desktop:\n"
    "  delay 0-3: 250, 500, 750, 1000 ms before a held key repeats\n"
    "  rate 0-3: one repeat every 115, 63, 44, 33 ms\n"
    "The desktop takes them through GSettings (org.gnome.desktop.peripherals.keyboard) where\n"
    "the schema is installed and through the X server's auto-repeat where a display answers;\n"
    "with neither the change is kept in the profile and reported as not applied.\n";

// Shown for "pad show"; the group text above covers only a line of it.
constexpr const char* kPadShow =
    "Usage: zodezctl pad show\n"
    "Reads the light record the mouse pad uses and shows it with the selected profile's lighting.\n";

// One text serves four topics in kTexts: "headset", "headset audio", "headset show" and "headset
// lighting". Any of those asks for the whole group. The lighting entry matches SetLighting in
// headset_command.cpp: the change is checked, saved in the profile, written to the light record,
// and the still frame of the effect's first step is sent.
constexpr const char* kHeadset =
    "Usage: zodezctl headset SUBCOMMAND ...\n"
    "  show                     the headset's light record beside the selected profile's lighting\n"
    "                           and per-light list (and, emulated, what its lights hold)\n"
    "  lighting MODE [--brightness 0-4] [--speed 0-4] [--color RRGGBB] [--multicolor on|off]\n"
    "                [--direction 0-255]\n"
    "                           mode 0-8 (wave, spectrum, breathing, static, blink, library,\n"
    "                           runner, pairs, off); saved in the profile, the light record\n"
    "                           written and the effect's first step shown until the\n"
    "                           application streams the lights\n"
    "  audio show               the headset's microphone and monitoring, and the profile's\n"
    "  audio mic level N        microphone level 0-100\n"
    "  audio mic mute on|off    mute or unmute the microphone\n"
    "  audio monitor level N    monitoring (the microphone heard in the headset) level 0-100\n"
    "  audio monitor mute on|off\n"
    "  audio eq preset N        equaliser preset 1-12\n"
    "  audio eq user NAME       the profile's user curve NAME (letter case aside)\n"
    "  audio eq band J DB       band 1-10 to -20..20 (the user type, like the page's slider;\n"
    "                           stored in the chosen user curve, else played only)\n"
    "  audio eq on|off          play the curve in use, or bypass it\n"
    "  audio voice on|off|male|female|child|robot|1-4\n"
    "                           the voice changer\n"
    "  audio keep on|off        keep the equaliser and voice changer in PipeWire's own\n"
    "                           configuration after the program ends, or stop keeping them\n"
    "  eq and voice take --hold: zodezctl keeps running with the effects in place until\n"
    "  SIGINT (Ctrl+C) or SIGTERM, then removes them.\n"
    "Each change is saved in the selected headset profile, then applied to the headset's own\n"
    "USB sound card (its ALSA \"Mic\" controls) or, for the equaliser and voice changer, to\n"
    "filters in the PipeWire sound server, which play while Zodez runs (or zodezctl with\n"
    "--hold) unless kept. What is not served is reported with the reason, not claimed.\n";

// The kind list has five entries, while the main text names four command groups. PROFILE may be
// given as a name or as the number printed by list.
constexpr const char* kProfile =
    "Usage: zodezctl profile [--kind KIND] SUBCOMMAND ...\n"
    "KIND: mouse (default), pad, headset, keyboard, keyboard8250. PROFILE is a name or the\n"
    "number shown by list; without one, copy, rename and export use the selected profile.\n"
    "  list                     the profiles, the selected one marked *\n"
    "  add                      add \"ProfileN\" from the defaults and select it\n"
    "  copy [PROFILE]           add \"NAME copy\" and select it\n"
    "  rename [PROFILE] NAME    rename (no spaces; names are unique ignoring case)\n"
    "  delete PROFILE           delete a profile (the last one stays)\n"
    "  select PROFILE           select it; a connected mouse takes it at once\n"
    "  export [PROFILE] FILE    write the profile document to FILE\n"
    "  import FILE              add the profile document in FILE and select it\n";

// Deleting a macro is described as leaving buttons that use it unchanged, since each profile keeps
// its own copy. The mouse only picks up the library on a later write.
constexpr const char* kMacro =
    "Usage: zodezctl macro [--kind KIND] SUBCOMMAND ...\n"
    "NAME is a macro's name or the number shown by list.\n"
    "  list                     the macros of the library\n"
    "  show NAME                the macro's events\n"
    "  import FILE              add the macro file FILE (.mac) to the library\n"
    "  export NAME FILE         write the macro's file to FILE\n"
    "  delete NAME              delete the macro; buttons of every profile keep their macros\n"
    "A mouse takes the library with its next button change or \"zodezctl mouse apply\".\n";

// Served for both "update" and "update check", since check is the group's only subcommand.
constexpr const char* kUpdate =
    "Usage: zodezctl update check [--server HOST[:PORT]]\n"
    "Asks the update server about the connected devices' firmware and this program and\n"
    "prints each target with its local version, the server's version and its status.\n"
    "Without --server the Host of the [Update] section of settings.ini is used.\n"
    "Exit status 3 when the server did not answer.\n";

}  // namespace

// Returns the help text for a topic such as "mouse dpi" or "headset". Matching is exact and
// case-sensitive. Any topic not handled here gives an empty string, and the caller decides what to
// print then.
std::string HelpText(std::string_view topic) {
  // Handled before the table because its text is built at run time by appending
  // FunctionSyntaxHelp(). The table holds only constant pointers.
  if (topic == "mouse button")
    return "Usage: zodezctl mouse button N [FUNCTION]\n"
           "Without FUNCTION shows button N (1-11); with it gives the button that function,\n"
           "saves the profile and writes the macros and the key table. The last left-click\n"
           "button keeps left click.\n\n" +
           FunctionSyntaxHelp();
  // Same reason as "mouse button". The key names and the extra key: and code: forms appear only in
  // this text, and the shared function syntax follows after a blank line.
  if (topic == "keyboard key")
    return "Usage: zodezctl keyboard key KEY [FUNCTION]\n"
           "Without FUNCTION shows the key; with it gives the key that function, saves the\n"
           "profile and writes the macros and the key table. Keys the keyboard has no slot\n"
           "for are kept in the profile only.\n"
           "KEY is the key's name: esc, f1-f12, printscr, a-z, 0-9, grave, minus, equal,\n"
           "backspace, tab, capslock, enter, space, lshift, rshift, lctrl, rctrl, lwin, rwin,\n"
           "lalt, ralt, app, insert, home, pageup, delete, end, pagedown, up, down, left, right,\n"
           "numlock, num0-num9, numslash, numstar, numminus, numplus, numenter, decimal, the\n"
           "keyboard's own fn, gm, color, m1-m5, or pos:0-125 for any key position.\n"
           "FUNCTION takes the mouse's syntax, plus key:fn, key:gm, key:color, key:m1-m5 and\n"
           "code:CCPPPP (class and parameters in hexadecimal) for any code.\n\n" +
           FunctionSyntaxHelp();
  // The count 25 is written out. An extra entry fails to compile. One entry fewer leaves a
  // trailing pair of empty name and null text, which is never returned because "" matches kMain
  // first. Several topics share one text: the four headset topics and both update topics.
  static constexpr std::array<std::pair<std::string_view, const char*>, 25> kTexts{{
      {"", kMain},
      {"devices", kDevices},
      {"mouse", kMouse},
      {"mouse show", kMouseShow},
      {"mouse dpi", kMouseDpi},
      {"mouse stage", kMouseStage},
      {"mouse stage-enable", kMouseStageEnable},
      {"mouse polling", kMousePolling},
      {"mouse liftoff", kMouseLiftOff},
      {"mouse lighting", kMouseLighting},
      {"mouse apply", kMouseApply},
      {"mouse reset", kMouseReset},
      {"pad", kPad},
      {"pad show", kPadShow},
      {"pad lighting", kPadLighting},
      {"headset", kHeadset},
      {"headset audio", kHeadset},
      {"headset show", kHeadset},
      {"headset lighting", kHeadset},
      {"keyboard", kKeyboard},
      {"keyboard repeat", kKeyboardRepeat},
      {"profile", kProfile},
      {"macro", kMacro},
      {"update", kUpdate},
      {"update check", kUpdate},
  }};
  // Linear scan where the first matching name wins. The pointer is converted to the returned
  // std::string.
  for (const auto& [name, text] : kTexts)
    if (name == topic) return text;
  // Reached for any topic not in the table, e.g. "keyboard lighting" or a misspelt group name.
  return {};
}

}  // namespace zodez::ctl
