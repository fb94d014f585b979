/*
 * Runs the recoil panel. FindShootControls looks every control up once, and most methods do
 * nothing until that lookup has found them all. The panel keeps the current gun and bullet index.
 * Selecting a bullet loads it from the recoil files in the profile folder, while edits, Return and
 * direction changes save it back and then reload what was stored. DoInit registers the panel with
 * the paint manager as a notifier, the destructor removes it, and Notify acts only on controls
 * inside this panel.
 */
#include "panels/shoot_control_ui.h"

#include <string>

#include "dui/edit.h"
#include "dui/label.h"
#include "dui/resource_manager.h"
#include "panels/panel_support.h"

namespace zodez {
namespace {

// The number in an edit; text without a number counts as 0.
int64_t EditNumber(const CEditUI* edit) {
  // The text is trimmed first. Empty text, or text that is not a whole number, gives 0, as does a
  // null edit.
  bool ok = false;
  const qlonglong value = edit ? edit->GetText().trimmed().toLongLong(&ok) : 0;
  return ok ? value : 0;
}

// The option's text is a language key chosen by its state; for example, a selected x check gets
// "zodez_move_to_left_text".
void SetDirection(COptionUI* check, bool on, const char* onKey, const char* offKey) {
  check->Selected(on, false);
  check->SetResourceText(true);
  check->SetText(on ? onKey : offKey);
}

template <class T>
T* Find(CControlUI* root, const QString& name) {
  return dynamic_cast<T*>(FindInside(root, name));
}

}  // namespace

CShootControlUI::~CShootControlUI() {
  // Removes the notifier only if DoInit added it, so a panel that was never initialised leaves the
  // manager alone.
  if (m_notifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
}

void CShootControlUI::DoInit() {
  // The flag keeps a repeated DoInit from adding the panel twice.
  if (m_pManager && !m_notifierAdded) m_notifierAdded = m_pManager->AddNotifier(this);
}

bool CShootControlUI::FindShootControls() {
  // Fills a local set and assigns it at the end, so a failed lookup still replaces the old
  // pointers and clears m_ready.
  Controls c;
  bool all = true;
  for (int g = 0; g < kRecoilGunCount; ++g) {
    c.guns[g] = Find<COptionUI>(this, "shoot_gun_op_" + QString::number(g));
    all = all && c.guns[g];
  }
  for (int b = 0; b < kRecoilBulletCount; ++b) {
    c.bullets[b] = Find<COptionUI>(this, "bullet_op_" + QString::number(b));
    all = all && c.bullets[b];
  }
  c.pictures = Find<CTabLayoutUI>(this, "shoot_image_display_switch");
  c.index = Find<CControlUI>(this, "bullet_select_index");
  c.xCheck = Find<COptionUI>(this, "bullet_x_check");
  c.yCheck = Find<COptionUI>(this, "bullet_y_check");
  c.xEdit = Find<CEditUI>(this, "bullet_x_eidt");
  c.yEdit = Find<CEditUI>(this, "bullet_y_eidt");
  c.delayEdit = Find<CEditUI>(this, "bullet_delay_eidt");
  // These buttons are only checked for presence; Notify handles them by name.
  for (const char* name : {"shootdate_reset_btn", "bullet_selected_prev", "bullet_selected_next"}) {
    all = all && FindInside(this, name);
  }
  // Edits show their value; their tool tips name them for screen readers.
  const CResourceManager& texts = CResourceManager::GetInstance();
  if (c.xEdit) c.xEdit->SetToolTip(texts.GetText("recoil_x_tip"));
  if (c.yEdit) c.yEdit->SetToolTip(texts.GetText("recoil_y_tip"));
  if (c.delayEdit) c.delayEdit->SetToolTip(texts.GetText("recoil_delay_tip"));
  all = all && c.pictures && c.index && c.xCheck && c.yCheck && c.xEdit && c.yEdit && c.delayEdit;
  m_c = c;
  m_ready = all;
  return m_ready;
}

bool CShootControlUI::IsOwnEdit(const CControlUI* control) const {
  return control && (control == m_c.xEdit || control == m_c.yEdit || control == m_c.delayEdit);
}

void CShootControlUI::CommitPendingEdit() {
  // Saves only while one of the three edits holds the focus, that is, while its text may not yet
  // have been committed by a killfocus.
  if (m_ready && m_bullet >= 0 && m_pManager && IsOwnEdit(m_pManager->GetFocus())) SaveBullet();
}

void CShootControlUI::SelectGun(int gun) {
  if (!m_ready) return;
  // The commit runs before m_gun changes, so a typed value goes to the bullet of the gun it was
  // typed for.
  CommitPendingEdit();
  m_gun = ClampRecoilGun(gun);
  for (int g = 0; g < kRecoilGunCount; ++g) m_c.guns[g]->Selected(g == m_gun, false);
  // The tab index equals the gun number, so the picture tabs must be in gun order.
  m_c.pictures->SelectItem(m_gun);
}

void CShootControlUI::SelectBullet(int bullet) {
  if (!m_ready) return;
  CommitPendingEdit();
  m_bullet = ClampRecoilBullet(bullet);
  for (int b = 0; b < kRecoilBulletCount; ++b) m_c.bullets[b]->Selected(b == m_bullet, false);
  // The label is one-based, so bullet 0 shows "1".
  m_c.index->SetText(QString::number(m_bullet + 1));
  LoadBullet();
}

void CShootControlUI::LoadBullet() {
  // m_bullet starts at -1, so nothing loads before the first SelectBullet.
  if (!m_ready || m_bullet < 0) return;
  const RecoilBullet values = ReadRecoilBullet(m_profileFolder, m_gun, m_bullet);
  SetDirection(m_c.xCheck, values.left, "zodez_move_to_left_text", "zodez_move_to_right_text");
  SetDirection(m_c.yCheck, values.up, "zodez_move_to_up_text", "zodez_move_to_down_text");
  m_c.xEdit->SetText(QString::number(values.x));
  m_c.yEdit->SetText(QString::number(values.y));
  m_c.delayEdit->SetText(QString::number(values.delay));
  // Reading may have set a damaged file aside, and the owner is told of it here.
  ReportKeptDamagedFiles(m_owner);
}

void CShootControlUI::SaveBullet() {
  if (!m_ready || m_bullet < 0) return;
  RecoilBullet values;
  values.left = m_c.xCheck->IsSelected();
  values.x = EditNumber(m_c.xEdit);
  values.up = m_c.yCheck->IsSelected();
  values.y = EditNumber(m_c.yEdit);
  values.delay = EditNumber(m_c.delayEdit);
  const bool saved = SaveRecoilBullet(m_profileFolder, m_gun, m_bullet, values);
  LoadBullet();  // what is stored: limited values, or the old ones after a failure
  // The failure is reported after the reload, so the edits already show the stored values when the
  // message appears.
  Report(saved, "recoil_save_failed_text");
}

void CShootControlUI::ResetGun() {
  if (!m_ready) return;
  const bool reset = ResetRecoilGun(m_profileFolder, m_defaultFolder, m_gun);
  // Reselecting the current bullet reloads the edits from the reset files.
  SelectBullet(m_bullet);
  Report(reset, "recoil_reset_failed_text");
}

void CShootControlUI::Report(bool ok, const char* failureKey) {
  // failureKey is passed as a language key (textIsKey true). Nothing is shown without an owner.
  if (!ok && m_owner) m_owner->ShowMessage(failureKey, true);
}

void CShootControlUI::ShowXDirection() {
  if (!m_ready) return;
  // Reapplies the text for the option's current state after a click has toggled it.
  SetDirection(m_c.xCheck, m_c.xCheck->IsSelected(), "zodez_move_to_left_text", "zodez_move_to_right_text");
}

void CShootControlUI::ShowYDirection() {
  if (!m_ready) return;
  SetDirection(m_c.yCheck, m_c.yCheck->IsSelected(), "zodez_move_to_up_text", "zodez_move_to_down_text");
}

void CShootControlUI::Notify(TNotifyUI& msg) {
  // Ignores messages that arrive before the lookup succeeded, and any from controls outside this
  // panel, so same-named controls on another page do not act here.
  if (!m_ready || !msg.pSender || !IsInside(msg.pSender, this)) return;
  CControlUI* sender = msg.pSender;
  const CDuiString& name = sender->GetName();
  if (msg.sType == "selectchanged") {
    if (sender == m_c.xCheck || sender == m_c.yCheck) {
      // The direction is stored at once, like a typed value.
      sender == m_c.xCheck ? ShowXDirection() : ShowYDirection();
      SaveBullet();
    } else if (msg.wParam == 1 && NameIndex(name, "shoot_gun_op_") >= 0) {
      SelectGun(NameIndex(name, "shoot_gun_op_"));
      // SelectGun keeps the bullet index, so the same bullet of the new gun is loaded here.
      LoadBullet();
    } else if (msg.wParam == 1 && NameIndex(name, "bullet_op_") >= 0) {
      SelectBullet(NameIndex(name, "bullet_op_"));
    }
  } else if (msg.sType == "click") {
    if (name == "bullet_selected_prev") {
      SelectPreviousBullet();
    } else if (name == "bullet_selected_next") {
      SelectNextBullet();
    } else if (name == "shootdate_reset_btn") {
      ResetGun();
    }
  } else if ((msg.sType == "killfocus" || msg.sType == "return") && IsOwnEdit(sender)) {
    SaveBullet();
  }
}

}  // namespace zodez
