/*
 * Builds the SPA-JSON text that loads the headset's two filter-chain modules into PipeWire, and
 * finds the plugin files, socket and drop-in folder they depend on. EqualizerControls and
 * VoiceControls turn a slider curve or a voice choice into "node:control" pairs. The
 * module-argument builders pick each node's pairs out through ControlBlock and quote every name
 * through QuoteSpaJson, and DropInText wraps any number of those argument strings into one
 * configuration file. The path helpers read the environment only through the EnvLookup they are
 * given, so the caller decides where values come from.
 */
#include "platform/pipewire_filter_config.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace zodez {
namespace {

// One octave per band: Q = sqrt(2).
constexpr float kBandQ = 1.41f;
// Each name is node:control, and the node part must equal a node name written by VoiceModuleArgs
// ("pitch", "robot"), or ControlBlock leaves the control out.
constexpr std::string_view kPitchControl = "pitch:Pitch shift";
constexpr std::string_view kPitchBufferControl = "pitch:Buffer size";
constexpr std::string_view kRingDepthControl = "robot:Modulation depth (0=none, 1=AM, 2=RM)";
constexpr std::string_view kRingFrequencyControl = "robot:Frequency (Hz)";
constexpr std::string_view kRingSineControl = "robot:Sine level";

// The voice changer uses swh-plugins' AM pitch shifter, measured on the
// 2-core build machine (AMD EPYC, 48 kHz mono, 256-sample blocks): about
// 0.07 % of a core and 256 samples (5 ms) of latency, against 0.35 % and
// 1536 samples (32 ms) for swh's FFT pitch scaler and 4.2 % and 8192
// samples (170 ms) for Rubber Band. A microphone heard live needs the short
// delay; the AM shifter's rougher sound suits a voice changer. The robot
// voice is swh's ring modulator (30 Hz sine), a pass-through for the others.
struct Voice {
  float pitch;      // the pitch shifter's factor
  float ringDepth;  // 0 passes the signal unchanged, 2 is full ring modulation
};
// Male, Female, Child, Robot. The robot keeps the pitch and rings it at a
// low frequency, which gives the metallic, monotone sound.
constexpr std::array<Voice, kVoiceTypes> kVoices = {{{0.75f, 0.0f}, {1.35f, 0.0f}, {1.7f, 0.0f}, {1.0f, 2.0f}}};
// Sent with every voice, but only the robot's nonzero ringDepth makes it heard, since depth 0
// passes the signal unchanged.
constexpr float kRobotRingHz = 30.0f;
// The AM pitch shifter's ring buffer, 1-7 (2^n * 64 samples): 4 is a
// 1024-sample buffer, its shortest that still sounds smooth on voice.
constexpr float kPitchBufferSize = 4.0f;

// %g keeps at most six significant digits and drops trailing zeros, so 1.41f prints as 1.41 rather
// than its binary rounding, and 16000 stays 16000.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// Node names count from 1: index 0 gives "band1", index 9 gives "band10".
std::string BandName(int band) { return "band" + std::to_string(band + 1); }

// The control block of one filter node: { "Gain" = 3 ... } from the
// controls whose node part is node.
std::string ControlBlock(const FilterControls& controls, std::string_view node) {
  std::string block = "{";
  for (const auto& [name, value] : controls) {
    // Matching the node followed by its colon keeps node "band1" from also taking "band10:Gain"; a
    // name shorter than that prefix compares unequal and is skipped.
    if (name.compare(0, node.size() + 1, std::string(node) + ":") != 0) continue;
    // The node part is cut off, so "band3:Gain" with 3 is written as "Gain" = 3.
    block += " " + QuoteSpaJson(name.substr(node.size() + 1)) + " = " + Number(value);
  }
  // With no matching control the block is "{ }".
  return block + " }";
}

}  // namespace

AudioEqCurve ClampEqCurve(const AudioEqCurve& bands) {
  AudioEqCurve clamped{};
  // Each band is clamped on its own, so 35 becomes 20 and -25 becomes -20.
  for (int i = 0; i < kAudioEqBands; ++i) clamped[i] = std::clamp(bands[i], kEqMinGain, kEqMaxGain);
  return clamped;
}

FilterControls EqualizerControls(const AudioEqCurve& bands) {
  const AudioEqCurve clamped = ClampEqCurve(bands);
  FilterControls controls;
  // Clamping here means an unchecked curve still yields gains within the slider range, listed
  // band1 first.
  for (int i = 0; i < kAudioEqBands; ++i) controls.emplace_back(BandName(i) + ":Gain", static_cast<float>(clamped[i]));
  return controls;
}

FilterControls VoiceControls(int voiceType) {
  // An out-of-range voiceType takes the nearest end of the table: -1 gives Male, 9 gives Robot.
  const Voice voice = kVoices[static_cast<size_t>(std::clamp(voiceType, 0, kVoiceTypes - 1))];
  // Every voice sets all five controls, so a switch at run time also resets the ring depth to 0
  // when leaving the robot.
  return {{std::string(kPitchControl), voice.pitch},
          {std::string(kPitchBufferControl), kPitchBufferSize},
          {std::string(kRingDepthControl), voice.ringDepth},
          {std::string(kRingFrequencyControl), kRobotRingHz},
          {std::string(kRingSineControl), 1.0f}};
}

std::string QuoteSpaJson(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote or backslash gets a backslash in front of it, so a"b becomes "a\"b".
    if (c == '"' || c == '\\') quoted += '\\';
    // Bytes below 0x20 are dropped, not escaped; the unsigned cast lets bytes from 0x80 up, such
    // as UTF-8, pass through.
    if (static_cast<unsigned char>(c) < 0x20) continue;  // no control characters in a name
    quoted += c;
  }
  return quoted + "\"";
}

std::string EqualizerModuleArgs(std::string_view target, const AudioEqCurve& bands, std::string_view owner) {
  const FilterControls controls = EqualizerControls(bands);
  std::ostringstream args;
  args << "{\n  node.description = \"Zodez headset equaliser\"\n  media.name = \"Zodez headset equaliser\"\n"
       << "  filter.graph = {\n    nodes = [\n";
  // substr(2) drops ControlBlock's leading "{ ", so the gain joins the fixed Freq and Q in one
  // brace: control = { "Freq" = 31 "Q" = 1.41 "Gain" = 0 }.
  for (int i = 0; i < kAudioEqBands; ++i) {
    const std::string name = BandName(i);
    args << "      { type = builtin name = " << name << " label = bq_peaking control = { \"Freq\" = "
         << kEqBandFrequencies[static_cast<size_t>(i)] << " \"Q\" = " << Number(kBandQ) << " "
         << ControlBlock(controls, name).substr(2) << " }\n";
  }
  args << "    ]\n    links = [\n";
  // The loop stops one short, giving nine links for ten bands, band1 into band2 up to band9 into
  // band10.
  for (int i = 0; i + 1 < kAudioEqBands; ++i)
    args << "      { output = \"" << BandName(i) << ":Out\" input = \"" << BandName(i + 1) << ":In\" }\n";
  // The capture side is the Audio/Sink that streams play into; the passive playback side plays
  // into target, and node.dont-reconnect keeps it from being moved elsewhere when target goes.
  args << "    ]\n  }\n  audio.channels = 2\n  audio.position = [ FL FR ]\n"
       << "  capture.props = {\n    node.name = " << QuoteSpaJson(kEqualizerNodeName) << "\n    " << kOwnerProp
       << " = " << QuoteSpaJson(owner) << "\n    media.class = Audio/Sink\n  }\n"
       << "  playback.props = {\n    node.name = " << QuoteSpaJson(kEqualizerOutputNodeName) << "\n    " << kOwnerProp
       << " = " << QuoteSpaJson(owner)
       << "\n    node.passive = true\n    node.dont-reconnect = true\n    target.object = " << QuoteSpaJson(target)
       << "\n  }\n}\n";
  return args.str();
}

std::string VoiceModuleArgs(std::string_view source, const VoicePlugins& plugins, int voiceType, std::string_view owner) {
  const FilterControls controls = VoiceControls(voiceType);
  std::ostringstream args;
  // The pitch node feeds the robot node, so every voice passes through both, in mono; here capture
  // follows the headset's source and playback is the new Audio/Source.
  args << "{\n  node.description = \"Zodez headset microphone (voice changer)\"\n"
       << "  media.name = \"Zodez voice changer\"\n  filter.graph = {\n    nodes = [\n"
       << "      { type = ladspa name = pitch plugin = " << QuoteSpaJson(plugins.pitch.string())
       << " label = amPitchshift control = " << ControlBlock(controls, "pitch") << " }\n"
       << "      { type = ladspa name = robot plugin = " << QuoteSpaJson(plugins.ringMod.string())
       << " label = ringmod_1i1o1l control = " << ControlBlock(controls, "robot") << " }\n"
       << "    ]\n    links = [\n      { output = \"pitch:Output\" input = \"robot:Input\" }\n    ]\n  }\n"
       << "  audio.channels = 1\n  audio.position = [ MONO ]\n"
       << "  capture.props = {\n    node.name = " << QuoteSpaJson(kVoiceCaptureNodeName) << "\n    " << kOwnerProp
       << " = " << QuoteSpaJson(owner) << "\n    node.passive = true\n    node.dont-reconnect = true\n    target.object = " << QuoteSpaJson(source)
       << "\n  }\n"
       << "  playback.props = {\n    node.name = " << QuoteSpaJson(kVoiceNodeName) << "\n    " << kOwnerProp
       << " = " << QuoteSpaJson(owner) << "\n    media.class = Audio/Source\n  }\n}\n";
  return args.str();
}

std::string DropInText(const std::vector<std::string>& moduleArgs) {
  std::string text = std::string(kDropInHeader) +
                     ": the headset's equaliser and voice changer, kept\n"
                     "# after Zodez is closed. Zodez removes this file when that choice is undone.\n"
                     "context.modules = [\n";
  // Each argument string already ends in a newline, so "flags" starts its own line; nofail keeps a
  // module that fails to load from stopping the server's start. An empty list gives an empty
  // context.modules.
  for (const std::string& args : moduleArgs)
    text += "{ name = libpipewire-module-filter-chain\nargs = " + args + "flags = [ nofail ]\n}\n";
  return text + "]\n";
}

std::vector<std::filesystem::path> LadspaFolders(const EnvLookup& env) {
  std::vector<std::filesystem::path> folders;
  // A set LADSPA_PATH replaces the defaults entirely, so an empty value yields no folders.
  if (const char* path = env("LADSPA_PATH")) {
    std::string_view rest(path);
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      // Empty entries are skipped: "/a::/b:" gives /a and /b.
      if (!entry.empty()) folders.emplace_back(entry);
      // With no colon left, rest is emptied to end the loop; otherwise it resumes just past the
      // colon.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return folders;
  }
  return {"/usr/lib/ladspa", "/usr/lib/x86_64-linux-gnu/ladspa"};
}

std::filesystem::path FindLadspaPlugin(const std::vector<std::filesystem::path>& folders, std::string_view file) {
  for (const auto& folder : folders) {
    std::error_code error;
    const std::filesystem::path candidate = folder / file;
    // The error_code overload makes an unreadable folder count as not holding the file instead of
    // throwing; the first folder in order wins.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

std::optional<VoicePlugins> FindVoicePlugins(const EnvLookup& env) {
  const auto folders = LadspaFolders(env);
  VoicePlugins plugins{FindLadspaPlugin(folders, kPitchPluginFile), FindLadspaPlugin(folders, kRingModPluginFile)};
  // Both plugins are needed, though they may come from different folders.
  if (plugins.pitch.empty() || plugins.ringMod.empty()) return std::nullopt;
  return plugins;
}

std::filesystem::path ServerSocketPath(const EnvLookup& env) {
  const char* remote = env("PIPEWIRE_REMOTE");
  const std::string name = remote != nullptr && remote[0] != '\0' ? remote : "pipewire-0";
  // An absolute name is the socket path itself, with no runtime folder.
  if (name[0] == '/') return name;
  // PIPEWIRE_RUNTIME_DIR is tried before XDG_RUNTIME_DIR, and an empty value counts as unset.
  for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR"}) {
    const char* folder = env(variable);
    if (folder != nullptr && folder[0] != '\0') return std::filesystem::path(folder) / name;
  }
  return {};
}

std::filesystem::path DefaultDropInFolder(const EnvLookup& env) {
  const char* config = env("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // Only an absolute XDG_CONFIG_HOME is used; a relative one falls back to HOME.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = env("HOME");
    // Without HOME the base is /tmp/.config.
    base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".config";
  }
  return base / "pipewire" / "pipewire.conf.d";
}

}  // namespace zodez
