#pragma once
// CComboUI: shows its selected item; a click opens a drop-down pop-up
// window listing the items (list elements owned by the combo). Choosing one
// closes the pop-up and sends "itemselect" (wParam = new index, lParam =
// old index). The wheel and the arrow keys step through the items.

#include <memory>

#include "dui/list.h"

namespace zodez {

class CComboDropWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  CDuiString GetClass() const override { return "Combo"; }
  bool IsTabStop() const override { return true; }

  TListInfoUI* GetListInfo() override { return &m_info; }
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int index, bool takeFocus = false, bool notify = true) override;
  CDuiString GetText() const override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  // Opens the drop-down (false without a window to open it from).
  bool Activate() override;
  bool IsDropped() const { return m_drop != nullptr; }
  void CloseDropDown();
  // The pop-up's paint manager while it is open (tests click items there).
  CPaintManagerUI* GetDropManager() const;
  SIZE GetDropBoxSize() const { return m_szDropBox; }

  void SetPos(RECT rc) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(QPainter& painter, const RECT& rcPaint) override;
  void PaintStatusImage(QPainter& painter) override;
  void PaintText(QPainter& painter) override;
  CControlUI* FindControlAt(POINT pt) override;

 private:
  friend class CComboDropWnd;
  void Reindex();
  // Gives the items back to this combo's window after the pop-up closed.
  void TakeItemsBack();

  TListInfoUI m_info;
  int m_iCurSel = -1;
  SIZE m_szDropBox{0, 150};
  RECT m_rcTextPadding{4, 0, 4, 0};
  CDuiString m_sNormalImage, m_sHotImage, m_sPushedImage, m_sDisabledImage;
  std::unique_ptr<CComboDropWnd> m_drop;
  unsigned m_uState = 0;
};

}  // namespace zodez
