#pragma once
// Menus: CMenuWnd shows a menu layout (<Menu> holding <MenuElement>s) as a
// pop-up at a screen point. Choosing an item sends WM_MENUCLICK to the
// owner window with wParam pointing to a MenuCmd (valid during the call
// only) and closes the menu; clicking elsewhere just closes it. The menu
// window deletes itself when closed.

#include "dui/list.h"
#include "dui/window.h"

namespace zodez {

constexpr UINT WM_MENUCLICK = WM_USER + 0x79;  // 0x0479

struct MenuCmd {
  CDuiString szName;
  CDuiString szUserData;
  CDuiString szText;
};

class CMenuElementUI : public CListLabelElementUI {
 public:
  CMenuElementUI();
  CDuiString GetClass() const override { return "MenuElement"; }
};

// The root of a menu layout: a list without a scroll bar.
class CMenuUI : public CListUI {
 public:
  CMenuUI();
  CDuiString GetClass() const override { return "Menu"; }
};

class CMenuWnd : public WindowImplBase {
 public:
  // Opens the menu of layout XML for OWNER with its top-left corner at AT
  // (screen coordinates). Returns null when it cannot be built.
  static CMenuWnd* CreateMenu(CWindowWnd* owner, const CDuiString& xml, POINT at);

  void Notify(TNotifyUI& msg) override;

 protected:
  CDuiString GetSkinFile() override { return m_xml; }
  void InitWindow() override;
  Qt::WindowFlags HostFlags(DWORD style) const override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  CMenuWnd(CWindowWnd* owner, CDuiString xml) : m_owner(owner), m_xml(std::move(xml)) {}
  CWindowWnd* m_owner;
  CDuiString m_xml;
  bool m_chosen = false;
};

}  // namespace zodez
