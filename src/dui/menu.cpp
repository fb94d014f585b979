/*
 * Builds and runs a pop-up menu window. CreateMenu makes a CMenuWnd from a layout, InitWindow
 * sizes the window to its items, and Notify turns the first "itemclick" on an enabled menu element
 * into a WM_MENUCLICK sent to the owner. The window deletes itself in OnFinalMessage, so the
 * pointer CreateMenu returns is not valid after the menu closes.
 */
#include "dui/menu.h"

#include <QWidget>

namespace zodez {

CMenuElementUI::CMenuElementUI() {
  SetFixedHeight(26);
}

CMenuUI::CMenuUI() {
  EnableScrollBar(false);
  SetBkColor(0xFFFFFFFF);
  SetBorderColor(0xFF8C8C8C);
  SetBorderSize(1);
  SetInset({1, 2, 1, 2});
}

CMenuWnd* CMenuWnd::CreateMenu(CWindowWnd* owner, const CDuiString& xml, POINT at) {
  auto* menu = new CMenuWnd(owner, xml);
  if (!menu->Create(owner ? owner->GetHWND() : nullptr, "menu", 0, 0, at.x, at.y, 0, 0)) {
    delete menu;
    return nullptr;
  }
  menu->ShowWindow(true, true);
  return menu;
}

Qt::WindowFlags CMenuWnd::HostFlags(DWORD /*style*/) const {
  return Qt::Popup | Qt::FramelessWindowHint;
}

void CMenuWnd::InitWindow() {
  // The menu is as tall as its items and as wide as the layout asks.
  CControlUI* root = m_pm.GetRoot();
  int height = 0;
  // The width is the root's fixed width, but at least 120. The height is the insets plus each
  // visible item's estimate, and every such item adds at least 1.
  int width = std::max(root->GetFixedWidth(), 120);
  if (auto* list = dynamic_cast<CContainerUI*>(root)) {
    height = list->GetInset().top + list->GetInset().bottom;
    for (int i = 0; i < list->GetCount(); ++i) {
      CControlUI* item = list->GetItemAt(i);
      if (item->IsVisible()) height += std::max(1, item->EstimateSize({width, 0}).cy);
    }
  }
  // A fixed root height replaces the summed height.
  if (root->GetFixedHeight() > 0) height = root->GetFixedHeight();
  GetHWND()->resize(m_pm.Scale(width), m_pm.Scale(std::max(height, 8)));
}

void CMenuWnd::Notify(TNotifyUI& msg) {
  // m_chosen lets only the first choice count; later clicks that arrive before the close is
  // handled are ignored.
  if (msg.sType != "itemclick" || !msg.pSender || m_chosen) return;
  if (msg.pSender->GetClass() != "MenuElement" || !msg.pSender->IsEnabled()) return;
  m_chosen = true;
  MenuCmd cmd{msg.pSender->GetName(), msg.pSender->GetUserData(), msg.pSender->GetText()};
  // Closing is posted, so the menu survives this click's handling.
  Close(IDOK);
  if (m_owner) m_owner->SendMessage(WM_MENUCLICK, reinterpret_cast<WPARAM>(&cmd), 0);
}

void CMenuWnd::OnFinalMessage(HWND /*hWnd*/) {
  delete this;
}

}  // namespace zodez
