// The keyboard page's options tab: the keyboard's polling rate and flags
// (written to the keyboard's settings record), the desktop's key repeat
// (handed to the repeat worker; "not applied" where the desktop has no
// setting for it), and the field to try the repeat in.

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/resource_manager.h"
#include "pages/keyboard_device.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

using keyboard_layout::kPollingOptions;

constexpr int kDelayMsStep = 250;

CDuiString Text(const QString& key) { return CResourceManager::GetInstance().GetText(key); }

bool IsOn(const TNotifyUI& msg) {
  const auto* option = dynamic_cast<const COptionUI*>(msg.pSender);
  return option && option->IsSelected();
}

struct FlagOption {
  const char* name;
  KeyboardOption option;
};
constexpr FlagOption kFlags[] = {{"winlockflag_option", KeyboardOption::kWinLock},
                                 {"wflag_option", KeyboardOption::kWFlag},
                                 {"6flag_option", KeyboardOption::kKey6Flag}};

}  // namespace

void CHalvorenKeyboardDevice::ShowOptions(const char* prefix, int count, int selected) {
  for (int i = 0; i < count; ++i) {
    if (auto* option = Ctl<COptionUI>(prefix + QString::number(i))) option->Selected(i == selected, false);
  }
}

void CHalvorenKeyboardDevice::ShowSystem() {
  const KeyboardSystem s = m_editor.System();
  ShowOptions("polling_rate_option_", kPollingOptions, s.options.pollingRate);
  const bool flags[] = {s.options.winLock, s.options.wFlag, s.options.key6Flag};
  for (std::size_t i = 0; i < std::size(kFlags); ++i) {
    if (auto* check = Ctl<COptionUI>(kFlags[i].name)) check->Selected(flags[i], false);
  }
  const int delay = std::clamp<int>(s.repeatDelay, 0, kKeyRepeatSteps - 1);
  ShowOptions("repeat_delay_check_", kKeyRepeatSteps, delay);
  ShowOptions("repeat_rate_check_", kKeyRepeatSteps, RateStepOfRepeat(s.repeat));
  if (auto* label = Ctl<CLabelUI>("repeat_delay_time_label1"))
    label->SetText(Text("Repeat_Delay_Time") + " " + QString::number((delay + 1) * kDelayMsStep) + " ms");
  if (auto* edit = Ctl<CEditUI>("repeat_input_richedit")) edit->SetText(QString());
  ShowRepeatState(m_repeat->Available());
}

void CHalvorenKeyboardDevice::ShowRepeatState(bool applied) {
  auto* label = Ctl<CLabelUI>("keyboard_repeat_state");
  if (!label) return;
  label->SetText(applied ? Text("keyboard_repeat_applied") + " " + QString::fromStdString(m_repeat->Where())
                         : Text("keyboard_repeat_not_applied"));
  label->SetTextColor(applied ? 0xFF8C96A4 : 0xFFE0675A);
}

// On the UI thread, after the repeat worker applied (or failed to apply) the
// latest timing.
void CHalvorenKeyboardDevice::OnRepeatApplied(bool applied) { ShowRepeatState(applied); }

bool CHalvorenKeyboardDevice::OnSystemNotify(TNotifyUI& msg) {
  if (msg.sType != "selectchanged" || !msg.pSender) return false;
  const CDuiString name = msg.pSender->GetName();
  const int polling = NameIndex(name, "polling_rate_option_");
  const int delay = NameIndex(name, "repeat_delay_check_");
  const int rate = NameIndex(name, "repeat_rate_check_");
  if (polling >= 0 || delay >= 0 || rate >= 0) {
    // A group clears the option left before it selects the new one: only
    // the selection counts, and the one left must not show the old value
    // again before the new one is taken.
    if (!IsOn(msg)) return true;
    if (polling >= 0) Commit(m_editor.SetOption(KeyboardOption::kPollingRate, polling), kWriteSettings);
    if (delay >= 0) Commit(m_editor.SetRepeat(delay, std::nullopt), 0);
    if (rate >= 0) Commit(m_editor.SetRepeat(std::nullopt, rate), 0);
  } else {
    const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                    [&](const FlagOption& f) { return name == QLatin1String(f.name); });
    if (flag == std::end(kFlags)) return false;
    Commit(m_editor.SetOption(flag->option, IsOn(msg) ? 1 : 0), kWriteSettings);
  }
  ShowSystem();
  return true;
}

}  // namespace zodez
