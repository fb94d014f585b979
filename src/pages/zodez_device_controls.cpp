// The mouse page's own controls: the DPI stages, polling and lift-off
// options, the pointer settings, re-apply and factory settings, and the key
// information list. Each change goes through the page's mouse editor.

#include <algorithm>

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "editors/mouse_rules.h"
#include "pages/page_message_box.h"
#include "pages/zodez_device.h"
#include "panels/device_profile_ui.h"
#include "panels/panel_support.h"
#include "widgets/device_key_button.h"

namespace zodez {
namespace {

// The slider's highest index; through DpiOf it stands for (159 + 1) * 100 = 16000 DPI, the top of
// the range the page shows.
constexpr int kDpiSliderMax = 159;
constexpr int kStages = kDpiStageCount;

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }

// A slider index becomes the DPI shown as whole hundreds after clamping to 0..159: index 0 gives
// 100, index 7 gives 800, index -3 gives 100 and index 200 gives 16000.
int DpiOf(int index) { return (std::clamp(index, 0, kDpiSliderMax) + 1) * 100; }

// False for a sender that is not an option, null included, so a "selectchanged" from anything else
// counts as cleared. A true result also means pSender is not null.
bool IsOn(const TNotifyUI& msg) {
  const auto* option = dynamic_cast<const COptionUI*>(msg.pSender);
  return option && option->IsSelected();
}

}  // namespace

// ---------------------------------------------------------------- controls

void CHalvorenZodezDevice::ShowDpi(int stage, int index, bool sliderToo) {
  // The edit always shows the DPI. The slider is set only when asked, because the drag path
  // already has the slider at that value.
  const QString n = QString::number(stage);
  if (auto* edit = Ctl<CEditUI>("DPI_edit_" + n)) edit->SetText(QString::number(DpiOf(index)));
  if (sliderToo) {
    if (auto* slider = Ctl<CSliderUI>("DPI_slider_" + n)) slider->SetValue(std::clamp(index, 0, kDpiSliderMax));
  }
}

// Redraws every stage row from the editor's profile, so a change the editor refused puts the
// checks and sliders back as they were.
void CHalvorenZodezDevice::ShowStages() {
  const std::vector<DpiStage>& stages = m_editor.Stages();
  const int active = m_editor.ActiveStage();
  for (int n = 0; n < kStages; ++n) {
    const QString at = QString::number(n);
    // A profile with fewer stages than the page has rows shows the missing ones with a
    // value-initialised DpiStage.
    const DpiStage stage = static_cast<std::size_t>(n) < stages.size() ? stages[static_cast<std::size_t>(n)] : DpiStage{};
    if (CControlUI* layout = Ctl<CControlUI>("DPI_layout_" + at)) layout->SetEnabled(stage.enabled != 0);
    if (auto* check = Ctl<COptionUI>("DPI_enable_check_" + at)) check->Selected(stage.enabled != 0, false);
    if (auto* rank = Ctl<COptionUI>("DPI_rank_check_" + at)) rank->Selected(n == active, false);
    // dpiX is passed as a slider index; DpiOf turns it into the number in the edit.
    ShowDpi(n, stage.dpiX, true);
  }
  // The locks come after the enable checks are drawn, so a lone enabled stage's check ends up
  // disabled.
  ShowStageLocks();
}

// The only enabled stage cannot be cleared: its check takes no input.
void CHalvorenZodezDevice::ShowStageLocks() {
  for (int n = 0; n < kStages; ++n) {
    if (auto* check = Ctl<COptionUI>("DPI_enable_check_" + QString::number(n)))
      check->SetEnabled(!m_editor.StageLocked(n));
  }
}

// Controls are named PREFIX followed by 0..COUNT-1. A SELECTED outside that range leaves every
// option cleared.
void CHalvorenZodezDevice::ShowOptions(const char* prefix, int count, int selected) {
  for (int i = 0; i < count; ++i) {
    if (auto* option = Ctl<COptionUI>(prefix + QString::number(i))) option->Selected(i == selected, false);
  }
}

// The values come from the profile and the availability from the pointer service. With no service,
// a value-initialised PointerAvailability decides.
void CHalvorenZodezDevice::ShowPointer() {
  const SystemSettings s = m_editor.System();
  const PointerAvailability offered = m_pointerService ? m_pointerService->Available() : PointerAvailability{};
  // An unavailable control is disabled and carries the tip. An available one gets an empty tip,
  // which removes any tip left from before.
  const auto offer = [](CControlUI* control, bool available) {
    if (!control) return;
    control->SetEnabled(available);
    control->SetToolTip(available ? CDuiString() : Text("pointer_unavailable_tip"));
  };
  if (auto* speed = Ctl<CSliderUI>("pointer_speed_slider")) {
    speed->SetValue(s.pointerSpeed);
    offer(speed, offered.speed);
  }
  if (auto* precision = Ctl<COptionUI>("pointer_precision_check")) {
    precision->Selected(s.precision != 0, false);
    offer(precision, offered.precision);
  }
  if (auto* click = Ctl<CSliderUI>("double_click_slider")) {
    click->SetValue(s.doubleClickLevel);
    offer(click, offered.doubleClick);
  }
  // Both the page-scroll check and the line slider depend on the wheel-lines availability.
  if (auto* page = Ctl<COptionUI>("scrolls_page_check")) {
    page->Selected(s.pageScroll != 0, false);
    offer(page, offered.wheelLines);
  }
  if (auto* lines = Ctl<CSliderUI>("scroll_speed_slider")) {
    lines->SetValue(s.wheelLines);
    offer(lines, offered.wheelLines);
  }
}

// The light library is refreshed before ApplyLightSettings, and ApplyLightSettings runs before the
// lighting panel is drawn, so the panel shows the profile's settings. The write state comes last.
void CHalvorenZodezDevice::RefreshControls() {
  RefreshLightLibrary();
  ApplyLightSettings();
  RefreshLightPanel();
  RefreshKeyPanel();
  RebuildKeyInfoList();
  ShowStages();
  ShowPointer();
  const SystemSettings s = m_editor.System();
  // The height slider and the lift-off options both show liftOffIndex.
  if (auto* height = Ctl<CSliderUI>("height_click_slider")) height->SetValue(s.liftOffIndex);
  ShowOptions("polling_rate_option_", mouse_rules::kPollingOptions, s.pollingIndex);
  ShowOptions("Height_rate_option_", mouse_rules::kLiftOffOptions, s.liftOffIndex);
  ShowWriteState();
}

// The list is hidden, emptied and filled again on every call. It has one row per key up to the
// shorter of the profile's keys and the factory buttons. A key whose function has no display name
// gets no row, so row positions need not match button indices.
void CHalvorenZodezDevice::RebuildKeyInfoList() {
  auto* list = Ctl<CListUI>("device_setkeyinfo_list");
  if (!list) return;
  list->SetVisible(false);
  list->RemoveAll();
  const std::vector<std::string> macros = m_editor.MacroNames();
  // DisplayText uses this to turn resource keys into the page's text.
  const auto translate = [](std::string_view key) {
    return Text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))).toStdString();
  };
  const std::vector<KeyListEntry> keys = m_editor.Keys();
  const std::span<const ZodezFactoryButton> buttons = ZodezFactoryButtons();
  for (std::size_t i = 0; i < keys.size() && i < buttons.size(); ++i) {
    const std::optional<DisplayName> function = DisplayNameOf(keys[i].current, macros);
    if (!function) continue;
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    auto* name = new CLabelUI;
    name->SetFixedWidth(150);
    name->SetTextColor(0xFFFFFFFF);
    name->SetText(Text(QString::fromUtf8(buttons[i].nameKey.data(), static_cast<qsizetype>(buttons[i].nameKey.size()))));
    auto* what = new CLabelUI;
    what->SetTextColor(0xFF45D5BC);
    what->SetAttribute("endellipsis", "true");
    what->SetText(QString::fromStdString(DisplayText(*function, translate)));
    row->Add(name);
    row->Add(what);
    list->Add(row);
    // The hot-spot button of a listed key gets the same function text as its tooltip.
    if (CControlUI* button = GetHotSpotButton(static_cast<int>(i)))
      button->SetToolTip(Text("Key_Set") + " " + what->GetText());
  }
  list->SetVisible(true);
}

// ----------------------------------------------------------- notifications

void CHalvorenZodezDevice::OnPageNotify(TNotifyUI& msg) {
  // Any action on the page first makes sure the profile folder is set up. The feature files are
  // offered the message first, then the page's own groups, and the base class gets whatever none
  // of them claimed.
  EnsureProfile();
  if (OnKeyNotify(msg) || OnLightNotify(msg) || OnMacroNotify(msg)) return;
  if (OnStageNotify(msg) || OnSystemNotify(msg) || OnPointerNotify(msg) || OnProfileButtons(msg)) return;
  CHalvorenUSBDevice::OnPageNotify(msg);
}

// Every sender named "DPI_..." prepares the editor, but only the matches below claim the message;
// any other returns false.
bool CHalvorenZodezDevice::OnStageNotify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  if (!name.startsWith("DPI_")) return false;
  PrepareEditor();
  // A non-negative NameIndex result is used as the stage number. ShowStages afterwards makes a
  // refused toggle snap back.
  if (int n = NameIndex(name, "DPI_enable_check_"); n >= 0 && msg.sType == "selectchanged") {
    Report(m_editor.SetStageEnabled(n, IsOn(msg)));
    ShowStages();
    return true;
  }
  // The clearing half of the change is still claimed, so it goes no further.
  if (int n = NameIndex(name, "DPI_rank_check_"); n >= 0 && msg.sType == "selectchanged") {
    // The group clears the stage left before it selects the new one: only
    // the selection counts.
    if (IsOn(msg)) {
      Report(m_editor.SetActiveStage(n));
      ShowStages();
    }
    return true;
  }
  // While dragging ("movevaluechanged") only the edit follows the slider. The index goes to the
  // editor on "valuechanged", and ShowStages then shows what the editor kept.
  if (int n = NameIndex(name, "DPI_slider_"); n >= 0) {
    const int value = dynamic_cast<CSliderUI*>(msg.pSender) ? dynamic_cast<CSliderUI*>(msg.pSender)->GetValue() : 0;
    if (msg.sType == "movevaluechanged") {
      ShowDpi(n, value, false);  // the mouse is written when the slider is let go
    } else if (msg.sType == "valuechanged") {
      Report(m_editor.SetStageDpiIndex(n, value));
      ShowStages();
    }
    return true;
  }
  // On leaving the edit, the trimmed text is parsed as a whole number, so "850" is passed as 850
  // and "8a0" changes nothing. ShowStages always redraws, which puts the edit back to the stage's
  // stored DPI.
  if (int n = NameIndex(name, "DPI_edit_"); n >= 0 && msg.sType == "killfocus") {
    bool number = false;
    const long long typed = msg.pSender->GetText().trimmed().toLongLong(&number);
    // Text that is no number leaves the stage as it was.
    if (number) Report(m_editor.SetStageDpi(n, typed));
    ShowStages();
    return true;
  }
  return false;
}

// Only an option being selected is handled here. Clearing events fall through to the other
// handlers.
bool CHalvorenZodezDevice::OnSystemNotify(TNotifyUI& msg) {
  if (msg.sType != "selectchanged" || !IsOn(msg)) return false;
  const CDuiString name = msg.pSender->GetName();
  if (int i = NameIndex(name, "polling_rate_option_"); i >= 0) {
    PrepareEditor();
    Report(m_editor.SetPollingIndex(i));
  } else if (int h = NameIndex(name, "Height_rate_option_"); h >= 0) {
    PrepareEditor();
    Report(m_editor.SetLiftOffIndex(h));
  } else {
    return false;
  }
  // Both groups and the height slider are redrawn from the editor, so a refused index reverts the
  // option the user picked.
  const SystemSettings s = m_editor.System();
  ShowOptions("polling_rate_option_", mouse_rules::kPollingOptions, s.pollingIndex);
  ShowOptions("Height_rate_option_", mouse_rules::kLiftOffOptions, s.liftOffIndex);
  if (auto* height = Ctl<CSliderUI>("height_click_slider")) height->SetValue(s.liftOffIndex);
  return true;
}

bool CHalvorenZodezDevice::OnPointerNotify(TNotifyUI& msg) {
  const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
  const auto* slider = dynamic_cast<const CSliderUI*>(msg.pSender);
  const bool valueChanged = msg.sType == "valuechanged" && slider;
  const bool selectChanged = msg.sType == "selectchanged";
  // Each control is matched by name and event kind. A slider's value is read only on
  // "valuechanged" from a real CSliderUI.
  if (name == "pointer_speed_slider" && valueChanged) {
    Report(m_editor.SetPointerSpeed(slider->GetValue()));
  } else if (name == "pointer_precision_check" && selectChanged) {
    Report(m_editor.SetPointerPrecision(IsOn(msg)));
  } else if (name == "scroll_speed_slider" && valueChanged) {
    Report(m_editor.SetWheelLines(slider->GetValue()));
  } else if (name == "scrolls_page_check" && selectChanged) {
    // When page scrolling is turned off, the slider's line count is stored first. Only
    // SetPageScroll's result is reported.
    if (auto* lines = Ctl<CSliderUI>("scroll_speed_slider"); lines && !IsOn(msg))
      m_editor.SetWheelLines(lines->GetValue());
    Report(m_editor.SetPageScroll(IsOn(msg)));
  } else if (name == "double_click_slider" && valueChanged) {
    Report(m_editor.SetDoubleClickLevel(slider->GetValue()));
  } else {
    return false;
  }
  // The redraw makes a refused pointer change revert on screen.
  ShowPointer();
  return true;
}

// Re-apply and defaults reload the profile, so both ask about staged key edits first. A refusal
// still consumes the click.
bool CHalvorenZodezDevice::OnProfileButtons(TNotifyUI& msg) {
  // The profile panel's buttons are its own.
  if (msg.sType != "click" || !msg.pSender || IsInside(msg.pSender, m_profilePanel)) return false;
  const CDuiString name = msg.pSender->GetName();
  if (name == "device_reapply_btn") {
    if (!ConfirmDropStagedKeys()) return true;
    PrepareEditor();
    Report(m_editor.Reapply());
    RefreshControls();
    return true;
  }
  if (name == "default_btn") {
    // Short-circuit: the defaults question (1 meaning OK) is shown only after the staged keys were
    // dropped or there were none. Cancelling it leaves those keys already dropped.
    if (ConfirmDropStagedKeys() && ShowPageMessage("message_text_22", true, PageMessageButtons::kOkCancel) == 1)
      RestoreDefaults();
    return true;
  }
  return false;
}

}  // namespace zodez
