/*
 * Drives one device's page: it maps the layout's key and light buttons by their parsed names into
 * vectors sized beforehand by SetKeyCount and SetLightCount, switches function tabs, owns the
 * device's command and notification channels, and animates a lighting preview on the light
 * buttons. The preview runs on a UI timer only while PreviewWanted holds; every setter that
 * changes one of its inputs calls UpdatePreview, which starts or stops the timer, and PreviewStep
 * paints the frame and schedules the next. Notifications come in on the listener's thread and are
 * only posted to the main window, tagged with the page id.
 */
#include "pages/device_page.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "device/notification_listener.h"
#include "dui/label.h"
#include "dui/window.h"
#include "pages/page_messages.h"
#include "pages/power_view.h"
#include "platform/log.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

constexpr std::string_view kTrace = "page";

bool IsKeyboard(int deviceKind) {
  return deviceKind == kDeviceKeyboard;
}

// The options of the function tabs and the state each one sets.
struct FunctionOption {
  const char* name;
  int state;
};
// OnPageNotify looks the selected option's name up here; the first match sets the function state.
constexpr FunctionOption kFunctionOptions[] = {
    {"deng_Op_tab", kFunctionLighting},       {"key_Op_tab", kFunctionKeys},
    {"macro_Op_tab", kFunctionMacros},        {"system_Op_tab", kFunctionSystem},
    {"cursor_Op_tab", kFunctionPointer},      {"6533_voice_Op_tab", kFunctionHeadsetVoice},
    {"magic_Op_tab", kFunctionVoiceChanger},
};

// Preview ticks are told apart from other timer events in DoEvent by this id in wParam.
constexpr UINT kPreviewTimer = 0x4C50;
// The hot-spot's look while the preview drives it: a glow tinted with the
// light's colour over an unlit dot.
constexpr const char* kLightGlow = "images/devices/light_glow.svg";
constexpr DWORD kUnlitColour = 0xFF16191E;

}  // namespace

// Tells the page when its window is shown, hidden or minimised, so the
// preview never runs for a window nobody sees.
class PreviewWindowWatch : public QObject {
 public:
  PreviewWindowWatch(QWidget* window, CHalvorenUSBDevice& page) : m_window(window), m_page(page) {
    // The filter sits on the top-level window, and eventFilter reacts only to that window's show,
    // hide and state changes.
    window->installEventFilter(this);
  }
  ~PreviewWindowWatch() override {
    // QPointer is null once the window has been destroyed, so a window already gone is not
    // touched.
    if (m_window) m_window->removeEventFilter(this);
  }
  bool Shown() const { return !m_window || (m_window->isVisible() && !m_window->isMinimized()); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == m_window && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange))
      m_page.UpdatePreview();
    return false;
  }

 private:
  QPointer<QWidget> m_window;
  CHalvorenUSBDevice& m_page;
};

CHalvorenUSBDevice::CHalvorenUSBDevice() = default;

CHalvorenUSBDevice::~CHalvorenUSBDevice() {
  // The timer goes first, so no preview step reaches a page being torn down; the notification
  // channel closes before the command channel, stopping the listener thread whose callback uses
  // this page.
  if (m_previewTimer && m_pManager) m_pManager->KillTimer(this, kPreviewTimer);
  m_windowWatch.reset();
  CloseNotificationChannel();
  CloseCommandChannel();
}

void CHalvorenUSBDevice::SetMainWindow(CWindowWnd* window, int pageId) {
  m_mainWindow = window;
  m_pageId = pageId;
}

void CHalvorenUSBDevice::SetKeyCount(int count) {
  // Negative counts give an empty list; buttons stay null until InitPage or SetHotSpotButton fills
  // them.
  m_keyButtons.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
}

void CHalvorenUSBDevice::SetLightCount(int count) {
  const auto size = static_cast<size_t>(std::max(count, 0));
  m_lightButtons.assign(size, nullptr);
  m_lightEntries.assign(size, {0, 0, 0, 0});
  m_painted.assign(size, std::nullopt);
  // The preview is sized by the light count, so it is dropped and must be rebuilt by
  // PreviewLightSettings; clearing m_previewApplied keeps PreviewWanted false until then.
  m_lightPreview.reset();
  m_previewApplied = false;
}

void CHalvorenUSBDevice::SetPowerPolling(bool on) {
  m_powerPolling = on;
  if (m_powerPanel) m_powerPanel->ShowPowerLayout(on);
}

void CHalvorenUSBDevice::SetPowerPanel(IPowerView* panel) {
  m_powerPanel = panel;
  if (m_powerPanel) m_powerPanel->ShowPowerLayout(m_powerPolling);
}

void CHalvorenUSBDevice::AttachSlot(const DeviceSlot& slot) {
  m_slot = slot;
  // A wireless mouse is handled as a mouse for kind checks, while m_slot keeps its real type.
  m_deviceKind = slot.deviceType == kDeviceWirelessMouse ? kDeviceMouse : slot.deviceType;
  m_deviceRole = slot.role;
}

CControlUI* CHalvorenUSBDevice::FindInPage(const CDuiString& name) {
  return Walk([&name](CControlUI* control) { return control->GetName() == name; });
}

void CHalvorenUSBDevice::InitPage() {
  m_keyPanel = nullptr;
  if (m_layoutPath.isEmpty()) {
    m_keyButtons.clear();
    m_lightButtons.clear();
    m_lightEntries.clear();
    return;
  }
  // The first control of class SelectPanel other than the page itself; only its direct items are
  // examined.
  m_keyPanel = Walk([this](CControlUI* control) { return control != this && control->GetClass() == "SelectPanel"; });
  auto* panel = dynamic_cast<CContainerUI*>(m_keyPanel);
  if (!panel) return;
  for (int i = 0; i < panel->GetCount(); ++i) {
    auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
    if (!button) continue;
    // The parsed index is used unchecked, so ParseHotSpotName has to keep it below the count it is
    // given.
    const std::optional<HotSpot> spot =
        ParseHotSpotName(button->GetName().toStdWString(), GetKeyCount(), GetLightCount());
    if (!spot) continue;
    const auto index = static_cast<size_t>(spot->index);
    if (spot->kind == HotSpot::Kind::Key) {
      m_keyButtons[index] = button;
    } else {
      m_lightButtons[index] = button;
      if (button->GetLightImage().isEmpty()) {
        button->SetAttribute("lightimage", kLightGlow);
        button->SetBkColor(kUnlitColour);
      }
      const std::array<uint8_t, 4>& entry = m_lightEntries[index];
      // The stored entry restores the last colour on a rebuilt layout, with red in bits 16-23:
      // entry {255, 0, 0, 128} gives 0xFF0000 at strength 128.
      button->SetTint(static_cast<DWORD>(entry[0] << 16 | entry[1] << 8 | entry[2]), entry[3], 0);
    }
  }
}

void CHalvorenUSBDevice::SetHotSpotButton(int index, CDeviceKeyButtonUI* button) {
  if (index >= 0 && index < GetKeyCount()) m_keyButtons[static_cast<size_t>(index)] = button;
}

CDeviceKeyButtonUI* CHalvorenUSBDevice::GetHotSpotButton(int index) const {
  return index >= 0 && index < GetKeyCount() ? m_keyButtons[static_cast<size_t>(index)] : nullptr;
}

CDeviceKeyButtonUI* CHalvorenUSBDevice::GetLightButton(int index) const {
  return index >= 0 && index < GetLightCount() ? m_lightButtons[static_cast<size_t>(index)] : nullptr;
}

void CHalvorenUSBDevice::SetFunctionState(int state) {
  m_functionState = state;
  // The tab layouts are looked up once; one the layout lacks stays null and is not looked for
  // again.
  if (!m_tabsLookedUp) {
    m_functionTabs = dynamic_cast<CTabLayoutUI*>(FindInPage("device_function_switch"));
    m_keyFunctionTabs = dynamic_cast<CTabLayoutUI*>(FindInPage("device_key_function_switch"));
    m_tabsLookedUp = true;
  }
  const FunctionTabs tabs = FunctionTabsFor(state);
  if (m_functionTabs) m_functionTabs->SelectItem(tabs.functionTab);
  if (m_keyFunctionTabs && tabs.keyFunctionTab) m_keyFunctionTabs->SelectItem(*tabs.keyFunctionTab);
}

void CHalvorenUSBDevice::OnPageNotify(TNotifyUI& msg) {
  const auto* sender = dynamic_cast<const COptionUI*>(msg.pSender);
  // Only an option becoming selected counts; deselection also sends selectchanged and is ignored.
  if (msg.sType != "selectchanged" || !sender || !sender->IsSelected()) return;
  for (const FunctionOption& option : kFunctionOptions) {
    if (msg.pSender->GetName() == QLatin1String(option.name)) {
      SetFunctionState(option.state);
      return;
    }
  }
}

void CHalvorenUSBDevice::SetSynchronisedLightingPossible(bool possible) {
  m_syncPossible = possible;
  // Losing the possibility also ends any synchronisation in force.
  if (!possible) SetLightingSynchronised(false);
  if (ILightPanelView* panel = LightPanel()) panel->SetSyncPossible(possible);
}

// ------------------------------------------------------- lighting preview

void CHalvorenUSBDevice::DoInit() {
  CHorizontalLayoutUI::DoInit();
  WatchWindow();
}

// The window may get its widget after the page: looked for again until found.
void CHalvorenUSBDevice::WatchWindow() {
  // Retried from every UpdatePreview, so a host widget that appears later is still watched.
  if (m_windowWatch || !m_pManager || !m_pManager->GetTarget()) return;
  if (QWidget* host = m_pManager->GetTarget()->HostWidget()) {
    m_windowWatch = std::make_unique<PreviewWindowWatch>(host->window(), *this);
  }
}

void CHalvorenUSBDevice::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kPreviewTimer) {
    PreviewStep();
    return;
  }
  CHorizontalLayoutUI::DoEvent(event);
}

bool CHalvorenUSBDevice::WindowShown() const { return !m_windowWatch || m_windowWatch->Shown(); }

bool CHalvorenUSBDevice::PreviewWanted() const {
  // Every input must hold: settings applied, a preview built, a manager, m_shown,
  // m_lightingControl, an open command channel, lighting not synchronised and a window visible and
  // not minimised. Losing any one stops the timer at the next UpdatePreview.
  return m_previewApplied && m_lightPreview && m_pManager && m_shown && m_lightingControl && m_command.IsOpen() &&
         !m_command.IsLightingSynchronised() && WindowShown();
}

void CHalvorenUSBDevice::UpdatePreview() {
  WatchWindow();
  const bool wanted = PreviewWanted();
  // m_previewTimer is set before PreviewStep because the step only schedules the next tick while
  // it is true.
  if (wanted && !m_previewTimer) {
    m_previewTimer = true;
    PreviewStep();  // shows the current frame at once and sets the timer
  } else if (!wanted && m_previewTimer) {
    m_previewTimer = false;
    if (m_pManager) m_pManager->KillTimer(this, kPreviewTimer);
  }
}

void CHalvorenUSBDevice::PreviewLightSettings(const LightSettings& settings, std::vector<LightEffect> library) {
  if (!m_lightPreview) {
    const std::optional<lighting::LightKind> kind = lighting::LightKindOf(static_cast<uint16_t>(m_deviceKind));
    // A device kind with no lighting kind gets no preview, and m_previewApplied stays as it was.
    if (!kind) return;
    m_lightPreview = std::make_unique<lighting::PagePreview>(*kind, m_lightEntries.size());
  }
  m_lightPreview->Apply(settings, std::move(library));
  m_previewApplied = true;
  // A running preview takes the new settings with its next step: take it now.
  if (m_previewTimer) {
    PreviewStep();
  } else {
    UpdatePreview();
  }
}

void CHalvorenUSBDevice::SetPreviewPace(uint8_t mode, uint8_t speed) {
  if (!m_lightPreview) return;
  m_lightPreview->SetPace(mode, speed);
  if (m_previewTimer) PreviewStep();
}

void CHalvorenUSBDevice::SetPreviewLightList(std::vector<LightListEntry> list) {
  if (!m_lightPreview) return;
  m_lightPreview->ApplyLightList(std::move(list));
  if (m_previewTimer) PreviewStep();
}

void CHalvorenUSBDevice::PreviewStep() {
  if (!m_lightPreview || !m_pManager) return;
  const lighting::LightClock::time_point now = lighting::LightClock::now();
  const std::optional<lighting::LightClock::time_point> next = m_lightPreview->Step(now);
  ++m_previewSteps;
  const std::span<const lighting::LightEntry> entries = m_lightPreview->Entries();
  for (size_t i = 0; i < entries.size(); ++i) PaintLight(i, entries[i]);
  if (!m_previewTimer) return;
  if (!next) {
    // Nothing changes until the settings do.
    m_pManager->KillTimer(this, kPreviewTimer);
    return;
  }
  // The delay is rounded up to whole milliseconds and kept at least 1: a change due in 2.3 ms
  // gives 3, one already due gives 1.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(*next - lighting::LightClock::now());
  m_pManager->SetTimer(this, kPreviewTimer, static_cast<UINT>(std::max<int64_t>(delay.count(), 1)));
}

void CHalvorenUSBDevice::PaintLight(size_t index, const lighting::LightEntry& entry) {
  if (index >= m_lightEntries.size()) return;
  // The colour is recorded even for a missing or hidden button, so InitPage can show it later.
  m_lightEntries[index] = {entry.red, entry.green, entry.blue, entry.strength};
  // Repeated entries are skipped to avoid needless invalidation; SetLightCount resets m_painted.
  if (m_painted[index] == entry) return;
  m_painted[index] = entry;
  CDeviceKeyButtonUI* button = m_lightButtons[index];
  if (!button || !button->IsVisible()) return;
  // The tint carries blue in bits 8-15 and green in bits 16-23.
  button->SetTint(static_cast<DWORD>(entry.red | entry.blue << 8 | entry.green << 16), entry.strength, 1);
  button->Invalidate();
  ++m_lightRepaints;
}

void CHalvorenUSBDevice::SetLightingSynchronised(bool on) {
  m_command.SetLightingSynchronised(on);
  UpdatePreview();
  // Back on its own: show the page's own effect again at once.
  if (!on && m_previewTimer) PreviewStep();
}

void CHalvorenUSBDevice::ShowSynchronisedEntry(const lighting::LightEntry& entry) {
  // Synchronised lighting shows one colour on every light, through the same change check as the
  // preview.
  for (size_t i = 0; i < m_lightEntries.size(); ++i) PaintLight(i, entry);
}

void CHalvorenUSBDevice::SetLightingControl(bool controlling) {
  m_lightingControl = controlling;
  UpdatePreview();
}

// ---------------------------------------------------------------- channels

bool CHalvorenUSBDevice::OpenCommandChannel(const DeviceSlot& slot) {
  if (m_command.IsOpen()) return true;
  if (!m_command.Open(slot.path, slot.deviceType == kDeviceWirelessMouse)) {
    m_lastOpenError = m_command.Record().lastOpenError;
    LogTrace(kTrace, "the command channel could not be opened");
    return false;
  }
  m_lastOpenError = HidOpenError::None;
  // The slot is attached only on success, and m_deviceKind comes from it, so the command channel
  // should open before the notification channel, which reads m_deviceKind for its keyboard flag.
  AttachSlot(slot);
  return true;
}

void CHalvorenUSBDevice::CloseCommandChannel() {
  m_command.Close();
  m_infoRead = false;
}

bool CHalvorenUSBDevice::OpenNotificationChannel(const std::wstring& path) {
  if (m_notification.IsOpen()) return false;
  if (!m_notification.Open(path, false)) {
    LogTrace(kTrace, "the notification channel could not be opened");
    return false;
  }
  if (IsKeyboard(m_deviceKind)) LogTrace(kTrace, "链接了一个键盘8150");
  m_listener = std::make_unique<NotificationListener>(
      m_notification, IsKeyboard(m_deviceKind), [this](const DeviceNotification& note) {
        OnListenerNotification(note.kind == DeviceNotification::Kind::KeyEvent, note.key, note.action);
      });
  // A listener that fails to start is only logged; the channel stays open and true is returned.
  if (!m_listener->Start()) LogTrace(kTrace, "the notification listener could not start");
  return true;
}

void CHalvorenUSBDevice::CloseNotificationChannel() {
  if (m_listener) {
    // The listener stops before the channel it reads is closed.
    if (!m_listener->Stop()) LogTrace(kTrace, "线程退出：：对象处于非激发状态，超时");
    m_listener.reset();
  }
  m_notification.Close();
}

bool CHalvorenUSBDevice::Listening() const {
  return m_listener && m_listener->Running();
}

// On the listener's thread: hand over to the main window, nothing else.
void CHalvorenUSBDevice::OnListenerNotification(bool keyEvent, int key, int action) {
  if (!m_mainWindow) return;
  if (keyEvent) {
    // Key and action share the lParam: key 0x41 with action 1 gives 0x141.
    m_mainWindow->PostMessage(WM_PAGE_KEY_EVENT, static_cast<WPARAM>(m_pageId),
                              static_cast<LPARAM>(key | action << 8));
  } else {
    m_mainWindow->PostMessage(WM_PAGE_DEVICE_CHANGED, static_cast<WPARAM>(m_pageId));
  }
}

bool CHalvorenUSBDevice::ReadDeviceInformation() {
  DeviceInfoRecord info;
  // Only a result of 1 counts as read; on failure m_info keeps its earlier value, and
  // CloseCommandChannel clears the flag.
  m_infoRead = m_command.ReadDeviceInfo(info) == 1;
  if (m_infoRead) m_info = info;
  return m_infoRead;
}

}  // namespace zodez
