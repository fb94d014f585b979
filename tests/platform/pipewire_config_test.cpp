// The PipeWire effects' pure parts: which nodes belong to the headset, the
// filter-chain arguments and controls, the drop-in, the plugin and socket
// look-ups, and the socket watch.
#include <gtest/gtest.h>
#include <pipewire/properties.h>

#include <fstream>
#include <map>

#include "../profile/temp_folder.h"
#include "platform/hex_id.h"
#include "platform/pipewire_filter_config.h"
#include "platform/pipewire_headset_graph.h"
#include "platform/pipewire_socket_watch.h"

namespace zodez {
namespace {

constexpr AudioDeviceId kHeadset{0x0D8C, 0x01DA};

// The cases cover both prefix spellings, a missing prefix, five hex digits ("0x12345" exceeds 16
// bits), trailing junk, a sign, a bare prefix and an inner space; every malformed text must give
// nullopt rather than a partial value.
TEST(PipeWireUsbId, ParsesHexWithOrWithoutPrefix) {
  const std::vector<std::pair<std::string, std::optional<uint16_t>>> cases = {
      {"0x0d8c", 0x0D8C}, {"0X0D8C", 0x0D8C}, {"d8c", 0x0D8C}, {"0x01da", 0x01DA}, {"ffff", 0xFFFF},
      {"", std::nullopt}, {"0x", std::nullopt}, {"0x12345", std::nullopt}, {"0x0d8cq", std::nullopt},
      {"-1", std::nullopt}, {"zz", std::nullopt}, {"0x 1", std::nullopt}};
  // The streamed text names the failing case, since the expectation itself shows only the two
  // values.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseHexId16(text), expected) << '"' << text << '"';
}

PipeWireProps Node(std::string name, std::string mediaClass, std::string deviceId = "") {
  PipeWireProps props{{"node.name", std::move(name)}, {"media.class", std::move(mediaClass)}};
  if (!deviceId.empty()) props["device.id"] = std::move(deviceId);
  return props;
}

class HeadsetGraphTest : public testing::Test {
 protected:
  void SetUp() override {
    // Device 40 spells its ids in mixed case and still has to match kHeadset; device 41 shares the
    // vendor id but not the product id, so the tests show that both ids must match.
    graph_.AddDevice(40, {{"device.vendor.id", "0x0D8C"}, {"device.product.id", "0x01da"}});
    graph_.AddDevice(41, {{"device.vendor.id", "0x0d8c"}, {"device.product.id", "0x0001"}});
  }
  HeadsetGraph graph_;
};

// Node 50 hangs off device 41 and must not answer for kHeadset, and with two matching sinks (52
// added before 53) the expectation names which one the graph reports.
TEST_F(HeadsetGraphTest, FindsTheHeadsetsNodesThroughItsDevice) {
  graph_.AddNode(50, Node("other.sink", "Audio/Sink", "41"));
  graph_.AddNode(51, Node("headset.source", "Audio/Source", "40"));
  graph_.AddNode(52, Node("headset.sink", "Audio/Sink", "40"));
  graph_.AddNode(53, Node("headset.sink.second", "Audio/Sink", "40"));
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "headset.sink");
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Source"), "headset.source");
  EXPECT_EQ(graph_.HeadsetNodeName({0x0D8C, 0x0001}, "Audio/Sink"), "other.sink");
  // An unknown vendor/product pair yields an empty name rather than an error.
  EXPECT_EQ(graph_.HeadsetNodeName({0x1234, 0x01DA}, "Audio/Sink"), "");
}

TEST_F(HeadsetGraphTest, FollowsDevicesAndNodesComingAndGoing) {
  graph_.AddNode(52, Node("headset.sink", "Audio/Sink", "40"));
  // The device's nodes stay in the graph after it is removed: node 52 answers again once device 40
  // is re-added, so membership is resolved through the device at query time.
  EXPECT_TRUE(graph_.Remove(40));
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "") << "the device is gone";
  graph_.AddDevice(40, {{"device.vendor.id", "0x0d8c"}, {"device.product.id", "0x01da"}});
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "headset.sink");
  EXPECT_TRUE(graph_.Remove(52));
  // A second removal of the same id reports false, so callers can tell whether anything was
  // removed.
  EXPECT_FALSE(graph_.Remove(52));
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "");
  EXPECT_FALSE(graph_.NodeNamed("headset.sink"));
}

// Node 60's device.id "40x" must not be read as 40, node 61 points at an unknown device and node
// 62 has the wrong media class, so none of them belongs; only a node carrying the vendor and
// product ids itself does.
TEST_F(HeadsetGraphTest, NodeCarryingTheIdsItselfBelongsAndBadDeviceIdsDoNot) {
  PipeWireProps standIn = Node("stand-in", "Audio/Sink");
  standIn["device.vendor.id"] = "0x0d8c";
  standIn["device.product.id"] = "0x01DA";
  graph_.AddNode(60, Node("bad.id", "Audio/Sink", "40x"));
  graph_.AddNode(61, Node("missing.device", "Audio/Sink", "99"));
  graph_.AddNode(62, Node("wrong.class", "Audio/Duplex", "40"));
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "");
  graph_.AddNode(63, standIn);
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "stand-in");
  EXPECT_EQ(graph_.NodeNamed("stand-in"), 63u);
  // Clear drops nodes and devices alike, so the lookup is empty again.
  graph_.Clear();
  EXPECT_EQ(graph_.HeadsetNodeName(kHeadset, "Audio/Sink"), "");
}

TEST(PipeWireEqualizerControls, ClampToTheSlidersRange) {
  // INT32_MAX and INT32_MIN check that clamping to -20..20 cannot overflow; -21 becomes -20 and 21
  // becomes 20.
  const AudioEqCurve curve = {-100, -21, -20, -1, 0, 1, 20, 21, INT32_MAX, INT32_MIN};
  const AudioEqCurve clamped = {-20, -20, -20, -1, 0, 1, 20, 20, 20, -20};
  EXPECT_EQ(ClampEqCurve(curve), clamped);
  const FilterControls controls = EqualizerControls(curve);
  // There is one control per band, named with a 1-based index (band1:Gain ... band10:Gain when
  // kAudioEqBands is ten), carrying the clamped gain as a float.
  ASSERT_EQ(controls.size(), static_cast<size_t>(kAudioEqBands));
  for (int i = 0; i < kAudioEqBands; ++i) {
    EXPECT_EQ(controls[i].first, "band" + std::to_string(i + 1) + ":Gain");
    EXPECT_EQ(controls[i].second, static_cast<float>(clamped[i]));
  }
}

TEST(PipeWireVoiceControls, EachVoiceHasItsOwnSound) {
  std::vector<std::map<std::string, float>> voices;
  // Each voice's controls go into a map so that values can be looked up by port name.
  for (int type = 0; type < kVoiceTypes; ++type) {
    std::map<std::string, float> controls;
    for (const auto& [name, value] : VoiceControls(type)) controls[name] = value;
    voices.push_back(controls);
  }
  const std::string pitch = "pitch:Pitch shift";
  // Control names are the plugin's port names verbatim, parentheses included, so the key must
  // match exactly.
  const std::string ring = "robot:Modulation depth (0=none, 1=AM, 2=RM)";
  EXPECT_LT(voices[0][pitch], 1.0f) << "male is lower";
  EXPECT_GT(voices[1][pitch], 1.0f) << "female is higher";
  EXPECT_GT(voices[2][pitch], voices[1][pitch]) << "child is higher still";
  for (int type = 0; type < 3; ++type) EXPECT_EQ(voices[type][ring], 0.0f) << "voice " << type << " passes the ring modulator";
  EXPECT_GT(voices[3][ring], 0.0f) << "the robot is ring-modulated";
  // Out-of-range voice types still produce controls, so a caller never gets an empty list.
  for (int type : {-1, 4, 100}) EXPECT_FALSE(VoiceControls(type).empty()) << type;
}

// The module arguments as the server reads them: a flat dictionary of the
// top-level keys, with nested objects as their SPA-JSON text.
std::map<std::string, std::string> ParseSpaJson(const std::string& text) {
  std::map<std::string, std::string> result;
  // pw_properties_new_string parses SPA-JSON key/value text; nested objects come back as their raw
  // text, which lets the tests parse capture.props and playback.props again with this same helper.
  pw_properties* props = pw_properties_new_string(text.c_str());
  // A parse failure gives an empty map, so a later at() throws and the test fails there.
  if (props == nullptr) return result;
  const spa_dict_item* item;
  spa_dict_for_each(item, &props->dict) result[item->key] = item->value;
  pw_properties_free(props);
  return result;
}

TEST(PipeWireModuleArgs, EqualizerTargetsTheHeadsetAndCarriesTheClampedGains) {
  // The quotes and backslash in the target check that the argument text escapes the name so it
  // reads back unchanged.
  const std::string target = R"(alsa_output.usb-"odd\name")";
  // The last gain, 99, checks clamping to 20; -11 checks that an in-range negative gain passes
  // through untouched.
  const std::string args = EqualizerModuleArgs(target, {7, 11, 6, -3, -11, -1, 6, 13, 6, 99}, "1234/5");
  const auto top = ParseSpaJson(args);
  ASSERT_TRUE(top.count("capture.props")) << args;
  const auto capture = ParseSpaJson(top.at("capture.props"));
  const auto playback = ParseSpaJson(top.at("playback.props"));
  EXPECT_EQ(capture.at("node.name"), kEqualizerNodeName);
  EXPECT_EQ(capture.at("media.class"), "Audio/Sink");
  EXPECT_EQ(playback.at("target.object"), target) << "the name survives quoting";
  EXPECT_EQ(playback.at("node.dont-reconnect"), "true");
  EXPECT_EQ(capture.at("zodez.owner"), "1234/5");
  EXPECT_EQ(playback.at("zodez.owner"), "1234/5");
  EXPECT_EQ(top.at("audio.channels"), "2");
  const std::string& graph = top.at("filter.graph");
  // The trailing space in each search keeps one frequency from matching as the prefix of a longer
  // number.
  for (int i = 0; i < kAudioEqBands; ++i)
    EXPECT_NE(graph.find("\"Freq\" = " + std::to_string(kEqBandFrequencies[i]) + " "), std::string::npos)
        << kEqBandFrequencies[i];
  EXPECT_NE(graph.find("\"Gain\" = 20 "), std::string::npos) << "99 dB is clamped";
  // The unclamped value must not appear anywhere in the graph text.
  EXPECT_EQ(graph.find("99"), std::string::npos);
  EXPECT_NE(graph.find("\"Gain\" = -11 "), std::string::npos);
}

TEST(PipeWireModuleArgs, VoiceChangerStandsBehindTheMicrophone) {
  // The spaces in the paths check that the plugin paths are quoted in the graph.
  const VoicePlugins plugins{"/opt/lad spa/am_pitchshift_1433.so", "/opt/lad spa/ringmod_1188.so"};
  // Voice type 3 is the ring-modulated one, so the graph is expected to carry a modulation depth
  // of 2.
  const auto top = ParseSpaJson(VoiceModuleArgs("alsa_input.usb-headset", plugins, 3, "kept"));
  ASSERT_TRUE(top.count("playback.props"));
  const auto capture = ParseSpaJson(top.at("capture.props"));
  const auto playback = ParseSpaJson(top.at("playback.props"));
  EXPECT_EQ(capture.at("target.object"), "alsa_input.usb-headset");
  EXPECT_EQ(playback.at("node.name"), kVoiceNodeName);
  EXPECT_EQ(playback.at("media.class"), "Audio/Source");
  EXPECT_EQ(capture.at("zodez.owner"), "kept");
  const std::string& graph = top.at("filter.graph");
  EXPECT_NE(graph.find("\"/opt/lad spa/am_pitchshift_1433.so\""), std::string::npos) << graph;
  EXPECT_NE(graph.find("\"Modulation depth (0=none, 1=AM, 2=RM)\" = 2"), std::string::npos) << graph;
}

TEST(PipeWireDropIn, LoadsEachFilterChainOnce) {
  const std::string eq = EqualizerModuleArgs("headset.sink", {}, "kept");
  // The same arguments passed twice yield two module entries; DropInText does not merge
  // duplicates.
  const auto top = ParseSpaJson(DropInText({eq, eq}));
  ASSERT_TRUE(top.count("context.modules"));
  const std::string& modules = top.at("context.modules");
  size_t count = 0;
  // Searching again from at + 1 moves past each hit, so the loop ends once no further occurrence
  // remains.
  for (size_t at = modules.find("libpipewire-module-filter-chain"); at != std::string::npos;
       at = modules.find("libpipewire-module-filter-chain", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  // rfind(..., 0) == 0 is a starts-with check: even with no modules the text opens with
  // kDropInHeader.
  EXPECT_EQ(DropInText({}).rfind(kDropInHeader, 0), 0u);
}

using Env = std::map<std::string, std::string>;
// The lambda captures env by reference, so the map must outlive each lookup; a temporary Env works
// only within the full expression that uses it. An unset variable gives nullptr, so it stays
// distinguishable from an empty one.
EnvLookup LookupIn(const Env& env) {
  return [&env](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
}

TEST(PipeWirePaths, SocketAndDropInFolderFollowTheEnvironment) {
  struct Case {
    Env env;
    std::string socket;
    std::string dropIn;
  };
  // In order, the cases cover: the default socket XDG_RUNTIME_DIR/pipewire-0; PIPEWIRE_RUNTIME_DIR
  // and PIPEWIRE_REMOTE overriding the folder and the name; an absolute remote used as is, and a
  // relative XDG_CONFIG_HOME ignored in favour of HOME/.config; empty variables treated as unset;
  // no socket at all without a runtime folder, and /tmp as the home of last resort.
  const std::vector<Case> cases = {
      {{{"XDG_RUNTIME_DIR", "/run/user/7"}, {"HOME", "/home/u"}}, "/run/user/7/pipewire-0", "/home/u/.config/pipewire/pipewire.conf.d"},
      {{{"XDG_RUNTIME_DIR", "/run/user/7"}, {"PIPEWIRE_RUNTIME_DIR", "/pw"}, {"PIPEWIRE_REMOTE", "other"}, {"XDG_CONFIG_HOME", "/cfg"}},
       "/pw/other", "/cfg/pipewire/pipewire.conf.d"},
      {{{"PIPEWIRE_REMOTE", "/abs/sock"}, {"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/abs/sock", "/h/.config/pipewire/pipewire.conf.d"},
      {{{"PIPEWIRE_RUNTIME_DIR", ""}, {"XDG_RUNTIME_DIR", "/x"}, {"PIPEWIRE_REMOTE", ""}}, "/x/pipewire-0", "/tmp/.config/pipewire/pipewire.conf.d"},
      {{}, "", "/tmp/.config/pipewire/pipewire.conf.d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerSocketPath(LookupIn(c.env)), c.socket);
    EXPECT_EQ(DefaultDropInFolder(LookupIn(c.env)), c.dropIn);
  }
}

TEST(PipeWirePlugins, FoundThroughLadspaPathElseDebiansFolders) {
  TempFolder first, second;
  std::ofstream(second.path() / std::string(kPitchPluginFile)) << "x";
  std::ofstream(second.path() / std::string(kRingModPluginFile)) << "x";
  // The empty element between "::" is skipped, so only the two real folders are listed.
  const Env both{{"LADSPA_PATH", first.path().string() + "::" + second.path().string()}};
  EXPECT_EQ(LadspaFolders(LookupIn(both)), (std::vector<std::filesystem::path>{first.path(), second.path()}));
  const auto found = FindVoicePlugins(LookupIn(both));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->pitch, second.path() / std::string(kPitchPluginFile));
  EXPECT_EQ(found->ringMod, second.path() / std::string(kRingModPluginFile));

  std::ofstream(first.path() / std::string(kPitchPluginFile)) << "x";
  const Env onlyFirst{{"LADSPA_PATH", first.path().string()}};
  // The pitch plugin in the first folder alone is not enough; both plugins have to be found for a
  // result.
  EXPECT_FALSE(FindVoicePlugins(LookupIn(onlyFirst))) << "the ring modulator is missing";
  // An empty LADSPA_PATH gives no folders, while an unset one (next check) falls back to the two
  // default folders.
  EXPECT_TRUE(LadspaFolders(LookupIn(Env{{"LADSPA_PATH", ""}})).empty());
  EXPECT_EQ(LadspaFolders(LookupIn(Env{})),
            (std::vector<std::filesystem::path>{"/usr/lib/ladspa", "/usr/lib/x86_64-linux-gnu/ladspa"}));
}

TEST(PipeWireSocketWatch, SeesOnlyTheSocketAppearing) {
  TempFolder folder;
  SocketWatch watch;
  // Watching fails when the socket's parent folder is missing, which suggests the watch is placed
  // on that folder.
  EXPECT_FALSE(watch.Watch(folder.path() / "missing" / "pipewire-0"));
  ASSERT_TRUE(watch.Watch(folder.path() / "pipewire-0"));
  EXPECT_FALSE(watch.SocketAppeared()) << "nothing happened yet";
  std::ofstream(folder.path() / "pipewire-0.lock") << "";
  // Only events for the exact socket file name count, so the lock file created next to it is
  // ignored.
  EXPECT_FALSE(watch.SocketAppeared()) << "another file";
  std::ofstream(folder.path() / "pipewire-0") << "";
  EXPECT_TRUE(watch.SocketAppeared());
  // Each event is consumed when read, so a second poll with nothing new reports false.
  EXPECT_FALSE(watch.SocketAppeared()) << "each event is read once";
  std::ofstream(folder.path() / "elsewhere") << "";
  // A rename into place counts as the socket appearing, just as creating the file does.
  std::filesystem::rename(folder.path() / "elsewhere", folder.path() / "pipewire-0");
  EXPECT_TRUE(watch.SocketAppeared()) << "moved into place";
}

}  // namespace
}  // namespace zodez
