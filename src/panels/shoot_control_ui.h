#pragma once
// CShootControlUI: the recoil panel of the mouse page ("ShootControlItem",
// built from XML/CustomControlXML/ShootControl.xml). Four guns
// ("shoot_gun_op_" 0-3, each with its picture in the tab layout
// "shoot_image_display_switch"), 30 bullets ("bullet_op_" 0-29, with
// "bullet_selected_prev" / "bullet_selected_next"), and the selected
// bullet's horizontal and vertical move with their directions and the delay
// after it. Reads and writes the recoil files (profile/recoil_file.h); sends
// nothing to the device.
//
// A bullet is read from its file whenever it is selected and written back
// whenever an edit loses the focus, Return is pressed in one, or a
// direction changes. A value typed and not yet committed is committed to
// the bullet it was typed for before another gun or bullet is shown.

#include <filesystem>

#include "dui/container.h"
#include "dui/paint_manager.h"
#include "panels/panel_owner.h"
#include "profile/recoil_file.h"

namespace zodez {

class CEditUI;
class COptionUI;
class CTabLayoutUI;

class CShootControlUI : public CHorizontalLayoutUI, public INotifyUI {
 public:
  CShootControlUI() = default;
  ~CShootControlUI() override;
  CDuiString GetClass() const override { return "ShootControl"; }
  void DoInit() override;

  // Set-up by the mouse page, in this order, then SelectGun(0), SelectBullet(0).
  void SetOwner(IPanelMessages* owner) { m_owner = owner; }
  void SetProfileFolder(std::filesystem::path folder) { m_profileFolder = std::move(folder); }
  void SetDefaultFolder(std::filesystem::path folder) { m_defaultFolder = std::move(folder); }
  // Looks every control up; true when all were found.
  bool FindShootControls();

  int GetSelectedGun() const { return m_gun; }
  int GetSelectedBullet() const { return m_bullet; }
  // Numbers outside the range are moved to the nearest end.
  void SelectGun(int gun);
  void SelectBullet(int bullet);
  void SelectPreviousBullet() { SelectBullet(m_bullet - 1); }
  void SelectNextBullet() { SelectBullet(m_bullet + 1); }
  // Shows the selected bullet as stored.
  void LoadBullet();
  // Stores the selected bullet as shown, then shows what was stored.
  void SaveBullet();
  // Copies the gun's factory pattern over the user's.
  void ResetGun();
  // The direction options' texts follow their state.
  void ShowXDirection();
  void ShowYDirection();

  void Notify(TNotifyUI& msg) override;

 private:
  struct Controls {
    COptionUI* guns[kRecoilGunCount] = {};
    COptionUI* bullets[kRecoilBulletCount] = {};
    CTabLayoutUI* pictures = nullptr;
    CControlUI* index = nullptr;
    COptionUI* xCheck = nullptr;
    COptionUI* yCheck = nullptr;
    CEditUI* xEdit = nullptr;
    CEditUI* yEdit = nullptr;
    CEditUI* delayEdit = nullptr;
  };
  // Saves the bullet when one of the edits holds the focus (typed text not
  // yet committed), before the selection moves on.
  void CommitPendingEdit();
  bool IsOwnEdit(const CControlUI* control) const;
  void Report(bool ok, const char* failureKey);

  IPanelMessages* m_owner = nullptr;
  std::filesystem::path m_profileFolder;
  std::filesystem::path m_defaultFolder;
  Controls m_c;
  bool m_ready = false;
  int m_gun = 0;
  int m_bullet = -1;
  bool m_notifierAdded = false;
};

}  // namespace zodez
