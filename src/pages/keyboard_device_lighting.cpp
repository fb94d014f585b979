// The keyboard page's lighting: the lighting panel's edits go through the
// keyboard editor (profile saved, settings record written); per-key colours
// (mode 20) light or darken single keys and whole groups (profile saved,
// LED bitmap written). The page's effect colours the key buttons and, off
// the UI thread, its frames stream to the keyboard: changed frames only,
// the last one kept alive, never more than 60 a second, none in mode 20.
// The effect's timer runs only while an animated effect is seen or streamed.

#include "dui/combo.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/resource_manager.h"
#include "pages/keyboard_device.h"
#include "panels/light_control_ui.h"
#include "platform/log.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

using keyboard_layout::kKeyPositions;

constexpr int kKeyboardPanelKind = 1;
constexpr std::size_t kKeyboardLightNamesKind = 0;  // the keyboard's entry in "default_light.json"
constexpr UINT kLightTimer = 0x4B4C;
// Groups the per-key combo offers.
constexpr int kOfferedGroups = 5;

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }

using Clock = lighting::KeyLightAnimator::Clock;

}  // namespace

void CHalvorenKeyboardDevice::InitLightPanel() {
  if (SetUpLightPanel(kKeyboardPanelKind, kKeyboardLightNamesKind)) FillKeyLightGroups();
}

void CHalvorenKeyboardDevice::FillKeyLightGroups() {
  auto* combo = dynamic_cast<CComboUI*>(FindInPage("light_combo_custommodeSelect"));
  if (!combo) return;
  combo->RemoveAll();
  for (int g = 0; g < kOfferedGroups; ++g) {
    auto* item = new CListLabelElementUI;
    item->SetFixedHeight(30);
    item->SetText(Text("keyboard_group_text") + " " + QString::number(g + 1));
    combo->Add(item);
  }
  ShowKeyLightGroups();
}

void CHalvorenKeyboardDevice::ApplyLightSettings() {
  SetLightSettings(m_editor.Light());
  RestartLights();
}

void CHalvorenKeyboardDevice::RefreshLightPanel() {
  if (ILightPanelView* panel = LightPanel()) panel->ShowLightSettings(GetLightSettings());
}

void CHalvorenKeyboardDevice::ShowKeyLightGroups() {
  if (auto* panel = dynamic_cast<CLightControlUI*>(LightPanel()))
    panel->SelectCustomMode(m_editor.KeyLightGroup() < kOfferedGroups ? m_editor.KeyLightGroup() : -1);
}

bool CHalvorenKeyboardDevice::CommitLightSettings(const LightSettings& settings) {
  if (settings == m_editor.Light()) {
    SetLightSettings(settings);
    RestartLights();
    return true;
  }
  const KeyboardEditResult result = m_editor.SetLight(settings);
  Commit(result, kWriteSettings);
  ApplyLightSettings();
  RefreshLightPanel();
  return result.Kept();
}

bool CHalvorenKeyboardDevice::OnLightNotify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (msg.sType == "click" && (name == "custom_bright_color_btn" || name == "custom_off_color_btn")) {
    const LightSettings& s = m_editor.Light();
    const KeyLight on{s.red, s.green, s.blue, AlphaOfBrightness(std::max<uint8_t>(s.brightness, 1))};
    Commit(m_editor.SetAllKeyLights(name == "custom_bright_color_btn" ? on : KeyLight{}), kWriteBitmap);
    RestartLights();
    return true;
  }
  if (msg.sType == "itemselect" && name == "light_combo_custommodeSelect") {
    if (const auto* combo = dynamic_cast<const CComboUI*>(msg.pSender); combo && combo->GetCurSel() >= 0) {
      Commit(m_editor.SelectKeyLightGroup(combo->GetCurSel()), kWriteBitmap);
      RestartLights();
    }
    return true;
  }
  return HandleLightNotify(msg);
}

// A lit key goes dark; a dark one takes the panel's colour at the
// brightness level (full when the level is 0, so it can be seen).
void CHalvorenKeyboardDevice::ToggleKeyLight(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= kKeyPositions) return;
  if (m_editor.Light().mode != keyboard_layout::kPerKeyMode) return;
  const KeyLight now = m_editor.KeyLights()[static_cast<std::size_t>(position)];
  const LightSettings& s = m_editor.Light();
  const uint8_t alpha = AlphaOfBrightness(s.brightness != 0 ? s.brightness : keyboard_layout::kMaxLevel);
  const KeyLight next = now.Lit() ? KeyLight{} : KeyLight{s.red, s.green, s.blue, alpha};
  Commit(m_editor.SetKeyLight(static_cast<std::size_t>(position), next), kWriteBitmapBytes,
         {static_cast<std::size_t>(position)});
  RestartLights();
}

// ------------------------------------------------------------ the effect

void CHalvorenKeyboardDevice::RestartLights() {
  m_lights.Apply(m_editor.Light(), m_editor.KeyLights(), Clock::now());
  if (m_lightTimer && m_pManager) m_pManager->KillTimer(this, kLightTimer);
  m_lightTimer = false;
  UpdateLights();
}

bool CHalvorenKeyboardDevice::PaintWanted() { return m_pManager && PageShown() && !LightingSynchronised(); }

bool CHalvorenKeyboardDevice::StreamWanted() {
  return m_lightingOn && CommandChannelOpen() && !CommandChannel().IsWireless() && !LightingSynchronised() &&
         m_protocol->Configured() && lighting::KeyLightAnimator::Streams(m_editor.Light().mode) && !m_streamLost;
}

void CHalvorenKeyboardDevice::UpdateLights() {
  if (StreamWanted()) {
    StartStream();
  } else {
    StopStream();
  }
  ShowStreamState();
  if (!PaintWanted() && !m_stream) {
    if (m_lightTimer && m_pManager) m_pManager->KillTimer(this, kLightTimer);
    m_lightTimer = false;
    return;
  }
  if (!m_lightTimer) LightStep();
}

void CHalvorenKeyboardDevice::LightStep() {
  const Clock::time_point now = Clock::now();
  const std::optional<Clock::time_point> next = m_lights.Step(now);
  if (PaintWanted()) PaintKeyLights();
  if (m_stream) m_stream->Submit(lighting::KeyboardLightFrame(m_lights.Lights(), m_protocol->Leds()));
  m_lightTimer = next.has_value() && m_pManager;
  if (!m_pManager) return;
  if (!m_lightTimer) {
    // Nothing changes until the settings or a key press do.
    m_pManager->KillTimer(this, kLightTimer);
    return;
  }
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
  m_pManager->SetTimer(this, kLightTimer, static_cast<UINT>(std::max<int64_t>(delay.count(), 1)));
}

// Only the key buttons whose colour changed are repainted.
void CHalvorenKeyboardDevice::PaintKeyLights() {
  const auto lights = m_lights.Lights();
  for (std::size_t k = 0; k < kKeyPositions; ++k) {
    if (m_painted[k] == lights[k]) continue;
    CDeviceKeyButtonUI* button = GetLightButton(static_cast<int>(k));
    if (!button || !button->IsVisible()) continue;
    m_painted[k] = lights[k];
    // The tint carries blue in bits 8-15 and green in bits 16-23.
    const KeyLight& light = lights[k];
    button->SetTint(static_cast<DWORD>(light.red | light.blue << 8 | light.green << 16), light.alpha, 1);
    button->Invalidate();
  }
}

void CHalvorenKeyboardDevice::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kLightTimer) {
    LightStep();
    return;
  }
  CHalvorenUSBDevice::DoEvent(event);
}

void CHalvorenKeyboardDevice::SetPageShown(bool shown) {
  CHalvorenUSBDevice::SetPageShown(shown);
  // A page the user sees shows its profile, keyboard connected or not.
  if (shown) EnsureProfile();
  // Shown again: every key is painted afresh.
  if (shown) m_painted = {};
  UpdateLights();
}

void CHalvorenKeyboardDevice::SetLightingControl(bool controlling) {
  CHalvorenUSBDevice::SetLightingControl(controlling);
  m_lightingOn = controlling;
  UpdateLights();
}

void CHalvorenKeyboardDevice::OnDeviceKeyEvent(int key, int action) {
  if (action != 1 || key < 0) return;
  const std::optional<std::size_t> position = PositionOfSlot(m_protocol->Slots(), static_cast<std::size_t>(key));
  if (!position || !lighting::KeyLightAnimator::Reactive(m_editor.Light().mode)) return;
  m_lights.Press(*position, Clock::now());
  if (!m_lightTimer) UpdateLights();
}

// ------------------------------------------------------------ the stream

void CHalvorenKeyboardDevice::StartStream() {
  if (m_stream) return;
  m_stream = std::make_unique<lighting::LightStreamWorker>(
      *m_sink, lighting::LightStreamPace{},
      // On the stream's thread: only a note to the UI thread.
      [this, context = m_uiContext.get()](lighting::StreamEnd) {
        QMetaObject::invokeMethod(
            context,
            [this] {
              LogTrace("keyboard", "the light stream ended: the keyboard took no frame");
              m_streamLost = true;
              UpdateLights();
            },
            Qt::QueuedConnection);
      });
  if (!m_stream->Start()) {
    m_stream.reset();
    m_streamLost = true;
  }
}

void CHalvorenKeyboardDevice::StopStream() {
  if (!m_stream) return;
  m_stream->Stop();
  m_stream.reset();
}

void CHalvorenKeyboardDevice::StopLights() {
  if (m_lightTimer && m_pManager) m_pManager->KillTimer(this, kLightTimer);
  m_lightTimer = false;
  StopStream();
}

void CHalvorenKeyboardDevice::ShowStreamState() {
  auto* label = Ctl<CLabelUI>("keyboard_stream_state");
  if (!label) return;
  const char* key = !CommandChannelOpen()                                    ? "keyboard_stream_no_device"
                    : m_editor.Light().mode == keyboard_layout::kPerKeyMode ? "keyboard_stream_perkey"
                    : CommandChannel().IsWireless()                         ? "keyboard_stream_wireless"
                    : m_streamLost                                          ? "keyboard_stream_lost"
                    : m_stream                                              ? "keyboard_stream_on"
                                                                            : "keyboard_stream_off";
  label->SetText(Text(key));
}

}  // namespace zodez
