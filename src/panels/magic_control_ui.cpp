/*
 * Drives the voice changer panel's controls by name: an on/off option, four numbered voice-type
 * options inside a layout, and a note shown when the card lacks the feature. Every lookup goes
 * through Find, which remembers each control it finds under this panel so that later calls skip
 * the tree walk. ShowVoiceChangerServed stores the served flag, and EnableVoiceTypeLayout requires
 * that flag as well as the caller's wish, so an enable call made while the feature is unserved
 * still leaves the voice types greyed out.
 */
#include "panels/magic_control_ui.h"

#include "dui/label.h"
#include "dui/resource_manager.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

// Builds the name of voice type TYPE; for example, 3 gives "magic_option_3". Callers pass
// constData() of the temporary, which stays valid until the end of the full expression that calls
// Find.
QByteArray TypeName(int type) { return ("magic_option_" + QString::number(type)).toUtf8(); }

}  // namespace

// Only hits are cached. A name that is not found is searched again on every call, so a control
// added later can still be found. Cached pointers are never dropped.
CControlUI* CMagicControlUI::Find(const char* name) {
  for (const auto& [known, control] : m_found)
    if (known == name) return control;
  CControlUI* control = FindInside(this, name);
  if (control) m_found.emplace_back(name, control);
  return control;
}

// Names without the prefix, and numbers outside 1..kVoiceTypes such as "magic_option_0" or
// "magic_option_5", give -1.
int CMagicControlUI::VoiceTypeOf(const CDuiString& name) {
  const int type = NameIndex(name, "magic_option_");
  return type >= 1 && type <= kVoiceTypes ? type : -1;
}

void CMagicControlUI::SetVoiceChangerOption(bool on) {
  if (auto* option = dynamic_cast<COptionUI*>(Find("magic_enable_option"))) option->Selected(on, false);
  EnableVoiceTypeLayout(on);
}

bool CMagicControlUI::IsVoiceChangerOn() {
  auto* option = dynamic_cast<COptionUI*>(Find("magic_enable_option"));
  return option && option->IsSelected();
}

void CMagicControlUI::SelectVoiceTypeOption(int type) {
  for (int t = 1; t <= kVoiceTypes; ++t) {
    if (auto* option = dynamic_cast<COptionUI*>(Find(TypeName(t).constData()))) option->Selected(false, false);
  }
  // A type out of range, including 0, leaves every option cleared and stores 0.
  m_type = type >= 1 && type <= kVoiceTypes ? type : 0;
  if (m_type == 0) return;
  if (auto* option = dynamic_cast<COptionUI*>(Find(TypeName(m_type).constData()))) option->Selected(true, false);
}

void CMagicControlUI::EnableVoiceTypeLayout(bool on) {
  // For example, on=true while the feature is unserved still greys the layout and every type
  // option out.
  const bool enabled = on && m_served;
  SetEnabledLook(Find("magic_option_layout"), enabled);
  // A layout does not pass its state on to the options inside it.
  for (int t = 1; t <= kVoiceTypes; ++t) {
    SetEnabledLook(Find(TypeName(t).constData()), enabled);
  }
}

void CMagicControlUI::ShowVoiceChangerServed(bool served, const CDuiString& tip) {
  m_served = served;
  const CResourceManager& texts = CResourceManager::GetInstance();
  const auto offer = [&](const char* name, const char* ownTip) {
    CControlUI* control = Find(name);
    if (!control) return;
    const CDuiString own = texts.GetText(ownTip);
    control->SetToolTip(served ? CDuiString(ownTip) : tip.isEmpty() ? own : own + " \u2014 " + tip);
  };
  offer("magic_enable_option", "magic_enable_tip");
  for (int t = 1; t <= kVoiceTypes; ++t) offer(TypeName(t).constData(), "magic_type_tip");
  SetEnabledLook(Find("magic_enable_option"), served);
  if (CControlUI* note = Find("magic_unavailable")) {
    note->SetVisible(!served);
    note->SetText(tip.isEmpty() ? texts.GetText("audio_unavailable_text") : tip);
  }
  // Reapplies the type layout from the enable option's current state, so the layout follows the
  // new served flag.
  EnableVoiceTypeLayout(IsVoiceChangerOn());
}

}  // namespace zodez
