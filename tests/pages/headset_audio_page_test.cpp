// The headset page's audio panels in the real main window on the emulated
// headset: a user's change through the panels, then what the emulated
// sound card was told, what the profile holds and what the panel shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "app/device_selector.h"
#include "app/main_wnd_fixture.h"
#include "device/hid_node_source.h"
#include "dui/combo.h"
#include "dui/label.h"
#include "dui/progress.h"
#include "emulator/emulated_audio.h"
#include "emulator/emulated_device.h"
#include "emulator/emulated_devices.h"
#include "pages/device_option.h"
#include "pages/page_message_box.h"
#include "pages/re6533_device.h"
#include "panels/panel_factory.h"
#include "panels/magic_control_ui.h"
#include "panels/voice_control_ui.h"
#include "panel_host.h"
#include "platform/audio_effects.h"

namespace zodez {
namespace {

using test::WaitFor;

// Runs the real main window on an emulated bus that holds only the headset. The page's audio
// control talks to that emulated device, and its message box is answered by the test.
class HeadsetAudioPageTest : public ::testing::Test, public test::MainWindowFixture {
 protected:
  // The page is given a factory that wraps the emulated headset, and the bus becomes the HID node
  // source, so the window's device scan finds the headset.
  void SetUp() override {
    RegisterPanels();
    std::string error;
    bus = CreateEmulatedBus("headset", error);
    ASSERT_NE(bus, nullptr) << error;
    headset = bus->FindDevice(EmulatedKind::Headset);
    ASSERT_NE(headset, nullptr);
    CHalvorenRE6533Device::SetAudioControlFactory(
        [device = headset] { return std::make_unique<EmulatedAudioControl>(device); });
    SetHidNodeSource(bus);
  }
  // The window is closed first, so the page ends while the HID source and audio factory it may
  // still use are in place. Only then are the globals reset for the next test.
  void TearDown() override {
    Close();
    SetHidNodeSource(nullptr);
    SetPageMessageBox({});
    CHalvorenRE6533Device::SetAudioControlFactory({});
  }

  // Opens the window on the plugged headset and shows its microphone tab.
  void Connect() {
    Open(true, true);
    ASSERT_TRUE(WaitFor([this] { return window->FirstScanDone(); }, 10000));
    Host()->resize(1350, 810);
    // After the window's own box: the test answers instead of a user.
    SetPageMessageBox([this](const CDuiString& text, bool, PageMessageButtons) {
      asked.push_back(text);
      return 1;
    });
    // The headset page is looked up by device type, and its selector entry must report exactly one
    // connect before the test clicks the microphone tab.
    page = dynamic_cast<CHalvorenRE6533Device*>(window->Selector()->PageOfType(kDeviceHeadset));
    ASSERT_NE(page, nullptr);
    CDeviceOptionUI* entry = window->Selector()->EntryOf(page);
    ASSERT_TRUE(WaitFor([entry] { return entry->ConnectCalls() == 1; }, 5000));
    ASSERT_TRUE(Driver().Click(Ctl<CControlUI>("6533_voice_Op_tab")));
    // In HeadsetEffectsPageTest the factory has already pointed audio at the card inside the
    // combined control, so it is kept. Otherwise the page's control is itself the emulated card.
    if (!audio) audio = dynamic_cast<EmulatedAudioControl*>(page->Audio());
    ASSERT_NE(audio, nullptr);
    // The card answers on the page's audio worker; the panel then serves.
    ASSERT_TRUE(WaitFor([this] { return Ctl<CControlUI>("6533_MicIn_option")->IsEnabled(); }, 5000));
  }
  // Names repeat across the page's panels, so the control that is shown wins. The first one Walk
  // finds by name is the fallback.
  template <class T>
  T* Ctl(const QString& name) {
    Driver().Find(name);
    CControlUI* shown = page->Walk([&](CControlUI* c) { return c->GetName() == name && c->IsShownInTree(); });
    return dynamic_cast<T*>(shown ? shown : page->Walk([&](CControlUI* c) { return c->GetName() == name; }));
  }
  bool Set(const QString& name, int value) { return Driver().Set(Ctl<CControlUI>(name), value); }
  bool Click(const QString& name) { return Driver().Click(Ctl<CControlUI>(name)); }
  bool Fill(const QString& name, const QString& text) { return Driver().Fill(Ctl<CControlUI>(name), text); }
  CVoice6533ControlUI* Panel() { return Ctl<CVoice6533ControlUI>("Voice6533ControlItem"); }
  // Matches a whole log line, so "SetMicLevel 37 -> ok" does not match a refused call or a
  // different level.
  bool LogHas(const std::string& line) const {
    const std::vector<std::string> log = audio->CallLog();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  // Rereads the profile file into a fresh object, so tests see what was written to disk rather
  // than the page's copy in memory.
  HeadsetSystemSettings Saved() const {
    CRe6533Profiledata reread;
    reread.LoadDeviceSection(page->GetProfilePath().toStdString());
    return reread.ReadHeadsetSystemSettings();
  }
  std::vector<std::wstring> SavedNames() const {
    CRe6533Profiledata reread;
    reread.LoadDeviceSection(page->GetProfilePath().toStdString());
    return reread.ReadCustomEqNames();
  }
  // Empty when the card cannot be read.
  EqCurve CardCurve() {
    bool enabled = false;
    AudioEqCurve bands{};
    if (audio->GetEqualizer(enabled, bands) != AudioResult::Ok) return {};
    return EqCurve(bands.begin(), bands.end());
  }
  int CardMicLevel() {
    int level = -1;
    return audio->GetMicLevel(level) == AudioResult::Ok ? level : -1;
  }
  // Reads the panel's kBands band sliders in order, in the same shape as CardCurve, so the two can
  // be compared directly.
  EqCurve PanelCurve() {
    EqCurve curve;
    for (int band = 0; band < CVoice6533ControlUI::kBands; ++band) curve.push_back(Panel()->GetBandSlider(band));
    return curve;
  }
  // Saves the bands, all at VALUE, as user equaliser NAME.
  void SaveUserCurve(const QString& name, int value) {
    for (int band = 0; band < CVoice6533ControlUI::kBands; ++band)
      ASSERT_TRUE(Set("6533_eq_hz_slider_" + QString::number(band), value));
    ASSERT_TRUE(Fill("custom_eq_name_edit", name));
    ASSERT_TRUE(Click("hs_EQ_btn_save"));
  }

  std::shared_ptr<EmulatedBus> bus;
  std::shared_ptr<EmulatedDevice> headset;
  CHalvorenRE6533Device* page = nullptr;
  EmulatedAudioControl* audio = nullptr;
  std::vector<CDuiString> asked;
};

// With the card's level unreadable, connecting must still send the profile's 80. Exactly two
// SetMic calls are made, one for the level and one for the mute, and no default level is written.
TEST_F(HeadsetAudioPageTest, ConnectSendsTheProfileAndShowsWhatTheCardReports) {
  // A card whose microphone level cannot be read: the profile's 80 is shown
  // and nothing is written because of the failed read.
  InjectAudioFault(*headset, EmulatedAudioCall::GetMicLevel, 0);
  Connect();
  EXPECT_TRUE(LogHas("SetMicLevel 80 -> ok")) << "the profile's level reaches the card on connect";
  const std::vector<std::string> log = audio->CallLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.starts_with("SetMic"); }), 2)
      << "one level and one mute, and no default for the level that could not be read";
  EXPECT_EQ(Panel()->GetMicSlider(), 80);
  EXPECT_EQ(Ctl<CLabelUI>("6533_MicIn_value")->GetText(), "80");
  EXPECT_TRUE(Panel()->IsMicOptionOn());
  EXPECT_FALSE(Panel()->IsMonitorOptionOn());
  EXPECT_EQ(Panel()->GetEqTypeOption(), 5);
  EXPECT_EQ(CardCurve(), EqCurve(10, 0)) << "the profile's preset 5 plays";
  EXPECT_TRUE(Ctl<CControlUI>("6533_eq_option_1")->IsEnabled());
  EXPECT_FALSE(Ctl<CControlUI>("6533_eq_unavailable")->IsVisible());
}

// Saved() is checked before waiting on the log, because the profile is written at once while the
// card call runs on the audio worker. A refused 90 leads to one question and the slider going back
// to 37.
TEST_F(HeadsetAudioPageTest, MicrophoneLevelReachesTheCardAndTheProfile) {
  Connect();
  ASSERT_TRUE(Set("6533_MicIn_slider", 37));
  EXPECT_EQ(Saved().micInValue, 37) << "the profile is saved before the card is called";
  ASSERT_TRUE(WaitFor([this] { return LogHas("SetMicLevel 37 -> ok"); }));
  EXPECT_EQ(CardMicLevel(), 37);
  EXPECT_EQ(Ctl<CLabelUI>("6533_MicIn_value")->GetText(), "37");
  EXPECT_TRUE(asked.empty());
  // A level the card refuses: the slider shows the card's level again.
  InjectAudioFault(*headset, EmulatedAudioCall::SetMicLevel, 1);
  ASSERT_TRUE(Set("6533_MicIn_slider", 90));
  ASSERT_TRUE(WaitFor([this] { return asked.size() == 1; }));
  EXPECT_EQ(Panel()->GetMicSlider(), 37);
}

// A refused mute leaves the option on and asks one question containing "failed". After the faults
// are cleared, the same click mutes the card, clears the option and saves 0.
TEST_F(HeadsetAudioPageTest, AMuteTheCardRefusesShowsTheCardsStateAndSaysSo) {
  Connect();
  ASSERT_TRUE(Panel()->IsMicOptionOn());
  InjectAudioFault(*headset, EmulatedAudioCall::SetMicMute, 0);
  ASSERT_TRUE(Click("6533_MicIn_option"));
  ASSERT_TRUE(WaitFor([this] { return asked.size() == 1; }));
  EXPECT_TRUE(Panel()->IsMicOptionOn()) << "the microphone is still live, so the panel says so";
  EXPECT_TRUE(asked[0].contains("failed")) << asked[0].toStdString();
  ClearAudioFaults(*headset);
  ASSERT_TRUE(Click("6533_MicIn_option"));
  ASSERT_TRUE(WaitFor([this] { return LogHas("SetMicMute 1 -> ok"); }));
  bool muted = false;
  ASSERT_EQ(audio->GetMicMute(muted), AudioResult::Ok);
  EXPECT_TRUE(muted);
  EXPECT_FALSE(Panel()->IsMicOptionOn());
  EXPECT_EQ(Saved().micInSelect, 0);
}

// "rock" is refused as the same name as "Rock", so names are compared without case. Nineteen more
// saves reach 20 curves, and the twenty-first is refused with eq_user_full_text. Their values are
// n % 7, so n = 7 saves zeros.
TEST_F(HeadsetAudioPageTest, UserCurvesSaveRefuseATakenNameAndStopAtTwenty) {
  Connect();
  SaveUserCurve("Rock", 6);
  ASSERT_TRUE(asked.empty());
  EXPECT_EQ(Panel()->GetUserEqCount(), 1);
  EXPECT_EQ(Panel()->GetUserEqSelection(), 0);
  EXPECT_TRUE(WaitFor([this] { return CardCurve() == EqCurve(10, 6); }));
  SaveUserCurve("rock", 2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "message_text_5");
  EXPECT_EQ(SavedNames(), std::vector<std::wstring>{L"Rock"});

  for (int n = 1; n < 20; ++n) SaveUserCurve("eq " + QString::number(n), n % 7);
  ASSERT_EQ(SavedNames().size(), 20u);
  asked.clear();
  SaveUserCurve("one too many", 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "eq_user_full_text");
  EXPECT_EQ(SavedNames().size(), 20u);
  EXPECT_EQ(Panel()->GetUserEqCount(), 20);
}

// Deleting B, the curve in use, selects A and plays its bands. Deleting A, the last one, falls
// back to preset 1, disables the name combo and saves eqType 1.
TEST_F(HeadsetAudioPageTest, DeletingTheCurveInUseAppliesWhatThePanelThenShows) {
  Connect();
  SaveUserCurve("A", 4);
  SaveUserCurve("B", -5);
  ASSERT_TRUE(WaitFor([this] { return CardCurve() == EqCurve(10, -5); }));
  ASSERT_TRUE(Click("hs_EQ_btn_delete"));  // B, the one in use
  EXPECT_EQ(Panel()->GetUserEqCount(), 1);
  EXPECT_EQ(Panel()->GetUserEqName(0), "A");
  EXPECT_EQ(PanelCurve(), EqCurve(10, 4));
  EXPECT_TRUE(WaitFor([this] { return CardCurve() == PanelCurve(); })) << "the deleted curve does not go on playing";
  ASSERT_TRUE(Click("hs_EQ_btn_delete"));  // the last one: preset 1
  EXPECT_EQ(Panel()->GetEqTypeOption(), 1);
  EXPECT_FALSE(Ctl<CControlUI>("custom_eq_name_combo")->IsEnabled());
  EXPECT_TRUE(WaitFor([this] { return CardCurve() == PanelCurve(); }));
  EXPECT_EQ(Saved().eqType, 1);
}

// The card serves only levels and mutes. Each equaliser and voice-changer control is disabled with
// the unavailable text in its tooltip, and no SetEqualizer call is ever made. The log must not be
// empty, so that check means something.
TEST_F(HeadsetAudioPageTest, ACardWithoutEqualiserGreysItOutWithTheReason) {
  SetAudioFeatures(*headset, audio_feature::kMicLevel | audio_feature::kMicMute | audio_feature::kMonitorLevel |
                                 audio_feature::kMonitorMute);
  Connect();
  for (const char* name : {"6533_eq_option_3", "6533_eq_hz_slider_0", "magic_enable_option", "magic_option_2"}) {
    SCOPED_TRACE(name);
    CControlUI* control = Ctl<CControlUI>(name);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_TRUE(control->GetToolTip().contains(CResourceManager::GetInstance().GetText("audio_unavailable_text")))
        << control->GetToolTip().toStdString();
  }
  EXPECT_TRUE(Ctl<CControlUI>("6533_eq_unavailable")->IsVisible());
  EXPECT_FALSE(audio->CallLog().empty());
  for (const std::string& line : audio->CallLog()) EXPECT_EQ(line.find("SetEqualizer"), std::string::npos) << line;
  EXPECT_TRUE(Ctl<CControlUI>("6533_MicIn_slider")->IsEnabled());
}

// The profile is changed and saved past the panel. ApplyAudioSettings must then send the new level
// 12 and the monitor setting, and the panel must show them.
TEST_F(HeadsetAudioPageTest, AProfileChangedBehindThePageReachesTheCardOnReapply) {
  Connect();
  CRe6533Profiledata& profile = page->Profile();
  HeadsetSystemSettings settings = profile.ReadHeadsetSystemSettings();
  settings.micInValue = 12;
  settings.micMonitorSelect = 1;
  profile.SaveHeadsetSystemSettings(settings);
  ASSERT_TRUE(profile.Save());
  page->ApplyAudioSettings();
  ASSERT_TRUE(WaitFor([this] { return CardMicLevel() == 12; }));
  EXPECT_EQ(Panel()->GetMicSlider(), 12);
  EXPECT_TRUE(Panel()->IsMonitorOptionOn());
}

// A card that stops answering: the window goes on, the changes made
// meanwhile reach the card once it answers again (the latest level, the
// other settings kept), and the panel then shows the card's state.
TEST_F(HeadsetAudioPageTest, ACardThatStopsAnsweringDoesNotHoldTheWindow) {
  // The monitor mute fault is injected before the hold, so the monitor click queued during the
  // hold is the call the card refuses once it answers again.
  Connect();
  InjectAudioFault(*headset, EmulatedAudioCall::SetMonitorMute, 0);
  ASSERT_FALSE(Panel()->IsMonitorOptionOn());
  audio->Hold(true);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Set("6533_MicIn_slider", 90));
  ASSERT_TRUE(Click("magic_Op_tab"));
  ASSERT_TRUE(Click("6533_voice_Op_tab"));
  ASSERT_TRUE(Click("6533_MicMoniter_option"));
  ASSERT_TRUE(Set("6533_MicMoniter_slider", 20));
  ASSERT_TRUE(Set("6533_MicIn_slider", 60));
  // Every change made while the card is held must return within a second, so none of them waits on
  // the card.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(Saved().micInValue, 60) << "the profile is saved before the card is asked";
  EXPECT_EQ(Saved().micMonitorValue, 20);
  EXPECT_TRUE(Panel()->IsMonitorOptionOn()) << "the user's click stands until the card answers";
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(LogHas("SetMicLevel 60 -> ok"));

  audio->Hold(false);
  ASSERT_TRUE(WaitFor([this] { return asked.size() == 1; }, 5000));
  EXPECT_TRUE(asked[0].contains("failed")) << asked[0].toStdString();
  ASSERT_TRUE(WaitFor([this] { return Panel()->GetMicSlider() == 60 && !Panel()->IsMonitorOptionOn(); }, 5000))
      << "the monitoring the card refused to turn on shows as off";
  EXPECT_EQ(CardMicLevel(), 60);
  EXPECT_TRUE(LogHas("SetMonitorLevel 20 -> ok")) << "a setting merged into a later request is not lost";
  EXPECT_EQ(Panel()->GetMonitorSlider(), 20);
  const std::vector<std::string> log = audio->CallLog();
  // Searching the log from its end, the last SetMicLevel line must be the one for 60. This shows
  // that an earlier queued level such as 90 does not land after it.
  EXPECT_EQ(std::find(log.rbegin(), log.rend(), "SetMicLevel 60 -> ok"),
            std::find_if(log.rbegin(), log.rend(), [](const std::string& line) { return line.starts_with("SetMicLevel"); }))
      << "the latest level is the one the card keeps";
}

// The window closing while the card hangs in a call: the page's end
// aborts the call and joins its worker, neither hanging nor crashing.
TEST_F(HeadsetAudioPageTest, ClosingDuringAHungCallEndsPromptly) {
  // A queued level and monitor change are left pending on the held card. Close must return in
  // under 4 s and clear window.
  Connect();
  audio->Hold(true);
  ASSERT_TRUE(Set("6533_MicIn_slider", 90));
  ASSERT_TRUE(Set("6533_MicMoniter_slider", 30));
  const auto start = std::chrono::steady_clock::now();
  Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(window, nullptr);
}

// For each language both the voice panel and the magic panel are checked. test::LookProblems must
// find nothing on either.
TEST_F(HeadsetAudioPageTest, EveryLanguagesTextsFitBothPanels) {
  Connect();
  for (const char* code : {"en", "zh_CN", "zh_TW"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(CResourceManager::GetInstance().SetLanguage(code));
    ASSERT_TRUE(Click("6533_voice_Op_tab"));
    EXPECT_EQ(test::LookProblems(Panel()), QStringList());
    ASSERT_TRUE(Click("magic_Op_tab"));
    EXPECT_EQ(test::LookProblems(Ctl<CMagicControlUI>("MagicControlItem")), QStringList());
  }
}

// ------------------------------------------- effects in the sound server

// The sound server's effects as the test sets them: what they serve, the
// keep answer; what they were last told.
class FakeServerEffects : public AudioEffects {
 public:
  static constexpr const char* kReason = "no PipeWire server is running";
  // These values are atomics because the test thread writes them while the threads that call the
  // effects read them.
  std::atomic<uint32_t> features{0};
  std::atomic<AudioResult> keepResult{AudioResult::Ok};
  std::atomic<bool> keeps{false};
  std::atomic<int> keepCalls{0};

  AudioResult Start() override { return AudioResult::Ok; }
  AudioResult Connect(const AudioDeviceId&) override { return AudioResult::Ok; }
  void Stop() override {}
  uint32_t GetSupportFeature() override { return features; }
  std::string FeatureUnavailableReason(uint32_t) override { return kReason; }
  // Reads report Unsupported, so only what the page sends can be observed, through Curve() and
  // Voice().
  AudioResult GetEqualizer(bool&, AudioEqCurve&) override { return AudioResult::Unsupported; }
  AudioResult SetEqualizer(bool, const AudioEqCurve& bands) override {
    const std::lock_guard lock(mutex_);
    curve_ = EqCurve(bands.begin(), bands.end());
    return AudioResult::Ok;
  }
  AudioResult GetVoiceChanger(bool&, int&) override { return AudioResult::Unsupported; }
  AudioResult SetVoiceChanger(bool enabled, int voiceType) override {
    const std::lock_guard lock(mutex_);
    voice_ = std::pair(enabled, voiceType);
    return AudioResult::Ok;
  }
  // Every call is counted, but keeps changes only when keepResult is Ok. A refused change
  // therefore leaves the earlier value in place.
  AudioResult SetKeepEffectsAfterExit(bool keep) override {
    ++keepCalls;
    if (keepResult == AudioResult::Ok) keeps = keep;
    return keepResult;
  }
  bool KeepsEffectsAfterExit() override { return keeps; }
  void SetFeaturesChangedListener(std::function<void()> listener) override { listener_ = std::move(listener); }

  // The server changes, on a thread of its own.
  void Change(uint32_t served) {
    features = served;
    std::thread server(listener_);
    server.join();
  }
  EqCurve Curve() {
    const std::lock_guard lock(mutex_);
    return curve_;
  }
  // Stays empty until SetVoiceChanger is first called, so has_value() tells whether a voice
  // setting was sent at all.
  std::optional<std::pair<bool, int>> Voice() {
    const std::lock_guard lock(mutex_);
    return voice_;
  }

 private:
  std::mutex mutex_;
  EqCurve curve_;
  std::optional<std::pair<bool, int>> voice_;
  std::function<void()> listener_;
};

// The emulated card with levels only, the effects in the fake sound server.
class HeadsetEffectsPageTest : public HeadsetAudioPageTest {
 protected:
  static constexpr uint32_t kLevels = audio_feature::kMicLevel | audio_feature::kMicMute |
                                      audio_feature::kMonitorLevel | audio_feature::kMonitorMute;
  static constexpr uint32_t kEffects = audio_feature::kEqualizer | audio_feature::kVoiceChanger;
  // Each control the page creates pairs an emulated card limited to levels with a new fake server.
  // audio and effects point at the latest pair, and served and kept are copied in when it is made,
  // so tests set them before Connect.
  void SetUp() override {
    HeadsetAudioPageTest::SetUp();
    SetAudioFeatures(*headset, kLevels);
    CHalvorenRE6533Device::SetAudioControlFactory([this] {
      auto card = std::make_unique<EmulatedAudioControl>(headset);
      auto server = std::make_unique<FakeServerEffects>();
      audio = card.get();
      effects = server.get();
      effects->features = served;
      effects->keeps = kept;
      return CombineAudio(std::move(card), std::move(server));
    });
  }
  CControlUI* KeepCheck() { return Ctl<CControlUI>(CVoice6533ControlUI::kKeepEffectsCheck); }
  bool KeepTicked() { return Panel()->IsKeepEffectsOn(); }

  uint32_t served = kEffects;
  bool kept = false;
  FakeServerEffects* effects = nullptr;
};

// The tick shows what the server keeps; a change goes to the server, and
// one it refuses is undone on screen and told.
TEST_F(HeadsetEffectsPageTest, TheKeepTickFollowsTheSoundServer) {
  // kept is set before Connect, so the server already keeps effects when the page first reads it,
  // and the tick must come on from that read alone.
  kept = true;
  Connect();
  ASSERT_TRUE(WaitFor([this] { return KeepTicked(); }, 5000)) << "read on connect";
  EXPECT_TRUE(KeepCheck()->IsEnabled());
  EXPECT_FALSE(KeepCheck()->GetText().isEmpty()) << "named for screen readers by its text";

  ASSERT_TRUE(Click(CVoice6533ControlUI::kKeepEffectsCheck));
  ASSERT_TRUE(WaitFor([this] { return !effects->keeps; }, 5000));
  EXPECT_FALSE(KeepTicked());
  const int calls = effects->keepCalls;

  // From here the server refuses. The click must ask one question that begins with
  // eq_keep_failed_text up to its '(', clear the tick again and make exactly one more keep call.
  effects->keepResult = AudioResult::Failed;
  ASSERT_TRUE(Click(CVoice6533ControlUI::kKeepEffectsCheck));
  ASSERT_TRUE(WaitFor([this] { return asked.size() == 1; }, 5000));
  EXPECT_TRUE(asked[0].contains("failed")) << asked[0].toStdString();
  EXPECT_TRUE(asked[0].startsWith(CResourceManager::GetInstance().GetText("eq_keep_failed_text").section('(', 0, 0)))
      << asked[0].toStdString();
  ASSERT_TRUE(WaitFor([this] { return !KeepTicked(); }, 5000)) << "the refused tick is undone";
  EXPECT_EQ(effects->keepCalls, calls + 1);
  EXPECT_FALSE(effects->keeps);
}

// No server: the equaliser, the voice changer and the tick are greyed out
// with the server's reason. It comes up: they are offered and play the
// profile's settings; it goes: greyed out again.
TEST_F(HeadsetEffectsPageTest, TheServerComingAndGoingReGreysAndReapplies) {
  // With served at 0 the page connects to a server that offers no effects, so everything greyed()
  // lists starts out disabled.
  served = 0;
  Connect();
  const auto greyed = [this](bool expected) {
    for (const char* name : {"6533_eq_option_3", "6533_eq_hz_slider_0", "magic_enable_option",
                             CVoice6533ControlUI::kKeepEffectsCheck}) {
      SCOPED_TRACE(name);
      CControlUI* control = Ctl<CControlUI>(name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(!control->IsEnabled(), expected);
      EXPECT_EQ(control->GetToolTip().contains(FakeServerEffects::kReason), expected) << control->GetToolTip().toStdString();
    }
  };
  greyed(true);
  EXPECT_TRUE(effects->Curve().empty()) << "nothing is sent where nothing serves it";

  // The expected curve is worked out by a HeadsetAudioEditor on the same profile with a recorder
  // in place of the card, so nothing reaches the emulated headset.
  AudioCallRecorder noCard;
  const HeadsetEqState state = HeadsetAudioEditor(page->Profile(), noCard).EqState();
  const HeadsetSystemSettings settings = page->Profile().CurrentHeadsetSystemSettings();
  effects->Change(kEffects);
  ASSERT_TRUE(WaitFor([this] { return Ctl<CControlUI>("6533_eq_option_3")->IsEnabled(); }, 5000));
  greyed(false);
  ASSERT_TRUE(WaitFor([&] { return effects->Curve() == state.curve && effects->Voice().has_value(); }, 5000))
      << "the profile's curve plays again";
  // The voice sent is the profile's magicEnable as a flag and magicType minus one, so a magicType
  // of 1 is sent as voice 0.
  EXPECT_EQ(effects->Voice(), std::optional(std::pair(settings.magicEnable != 0, settings.magicType - 1)));
  EXPECT_TRUE(asked.empty());

  effects->Change(0);
  ASSERT_TRUE(WaitFor([this] { return !Ctl<CControlUI>("6533_eq_option_3")->IsEnabled(); }, 5000));
  greyed(true);
  EXPECT_TRUE(Ctl<CControlUI>("6533_MicIn_slider")->IsEnabled()) << "the card's levels stay";
}

}  // namespace
}  // namespace zodez
