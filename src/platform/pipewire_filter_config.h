#pragma once
// What the effects load into the sound server: the arguments of the two
// filter-chains (ten peaking bands in front of the headset's playback; a
// pitch shifter and ring modulator behind its microphone), the controls
// changed at run time, and the configuration drop-in that keeps them.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio_control.h"

namespace zodez {

// The panel's band labels, in Hz.
inline constexpr std::array<int, kAudioEqBands> kEqBandFrequencies = {31,   62,   125,  250,  500,
                                                                      1000, 2000, 4000, 8000, 16000};
// The sliders' range, in dB.
inline constexpr int kEqMinGain = -20;
inline constexpr int kEqMaxGain = 20;
inline constexpr int kVoiceTypes = 4;

inline constexpr std::string_view kEqualizerNodeName = "zodez.headset-equalizer";
inline constexpr std::string_view kEqualizerOutputNodeName = "zodez.headset-equalizer.output";
inline constexpr std::string_view kVoiceNodeName = "zodez.headset-voice";
inline constexpr std::string_view kVoiceCaptureNodeName = "zodez.headset-voice.capture";
inline constexpr std::string_view kDropInFileName = "zodez-headset-effects.conf";
// The drop-in's first line, which tells our file from anyone else's.
inline constexpr std::string_view kDropInHeader = "# Written by Zodez";

// The LADSPA plugins of the voice changer (Debian's swh-plugins).
inline constexpr std::string_view kPitchPluginFile = "am_pitchshift_1433.so";
inline constexpr std::string_view kRingModPluginFile = "ringmod_1188.so";
inline constexpr std::string_view kVoicePluginPackage = "swh-plugins";

AudioEqCurve ClampEqCurve(const AudioEqCurve& bands);

// A filter-chain control ("band3:Gain") and its value.
using FilterControls = std::vector<std::pair<std::string, float>>;
FilterControls EqualizerControls(const AudioEqCurve& bands);
FilterControls VoiceControls(int voiceType);

struct VoicePlugins {
  std::filesystem::path pitch;
  std::filesystem::path ringMod;
};

// The module arguments (SPA-JSON) of the equaliser in front of the node
// called target, and of the voice changer behind the node called source.
// Their nodes carry owner as kOwnerProp, telling the process that loaded
// them from a kept copy the server loaded.
inline constexpr std::string_view kOwnerProp = "zodez.owner";
inline constexpr std::string_view kKeptOwner = "kept";
std::string EqualizerModuleArgs(std::string_view target, const AudioEqCurve& bands, std::string_view owner);
std::string VoiceModuleArgs(std::string_view source, const VoicePlugins& plugins, int voiceType, std::string_view owner);

// The drop-in that loads the given module arguments at the server's start.
std::string DropInText(const std::vector<std::string>& moduleArgs);

// A string as an SPA-JSON string literal.
std::string QuoteSpaJson(std::string_view text);

using EnvLookup = std::function<const char*(const char*)>;
// The LADSPA folders searched: LADSPA_PATH's entries (a set but empty
// variable means none), then Debian's two folders when it is not set.
std::vector<std::filesystem::path> LadspaFolders(const EnvLookup& env);
// The first folder holding file; empty when none does.
std::filesystem::path FindLadspaPlugin(const std::vector<std::filesystem::path>& folders, std::string_view file);
std::optional<VoicePlugins> FindVoicePlugins(const EnvLookup& env);

// Where the server's socket appears: $PIPEWIRE_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR, and $PIPEWIRE_REMOTE (an absolute path or a name
// there), else "pipewire-0". Empty when no runtime folder is known.
std::filesystem::path ServerSocketPath(const EnvLookup& env);
// $XDG_CONFIG_HOME/pipewire/pipewire.conf.d, else ~/.config/....
std::filesystem::path DefaultDropInFolder(const EnvLookup& env);

}  // namespace zodez
