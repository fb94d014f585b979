#pragma once
// Lists: CListUI is a scrolling vertical layout of list elements, one of
// which may be selected. Elements are CListLabelElementUI (one line of
// text) or CListContainerElementUI (a row holding other controls). The
// owner (a list or a combo) keeps the looks every element shares.
// Notifications: "itemclick" (from the element, on button down),
// "itemselect" (from the owner, wParam = new index, lParam = old index),
// "itemactivate" (from the element, on double-click or Return).

#include "dui/container.h"
#include "dui/label.h"

namespace zodez {

struct TListInfoUI {
  int nFont = -1;
  unsigned uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding{4, 0, 4, 0};
  DWORD dwTextColor = 0xFF000000;
  DWORD dwBkColor = 0;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0xFFC1E3FF;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0xFFE9F5FF;
  DWORD dwDisabledTextColor = 0xFFA7A6AA;
  bool bAlternateBk = false;
  DWORD dwAlternateBkColor = 0;
  // Sets an "item..." attribute; false when NAME is not one.
  bool SetAttribute(const QString& name, const QString& value);
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool takeFocus = false, bool notify = true) = 0;
  virtual void EnsureItemVisible(int /*index*/) {}
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  int GetIndex() const { return m_iIndex; }
  void SetIndex(int index) { m_iIndex = index; }
  IListOwnerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(IListOwnerUI* owner) { m_pOwner = owner; }
  bool IsSelected() const { return m_bSelected; }
  // Marks the element (no notification); the owner calls this.
  virtual void SetSelectedState(bool selected) = 0;
  // Asks the owner to select this element.
  bool Select(bool notify = true);

 protected:
  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  bool m_bHot = false;
};

// The background an element of OWNER draws for its state.
DWORD ListItemBkColor(IListOwnerUI* owner, int index, bool selected, bool hot);
// Handles the input every kind of element shares; true when it took EVENT.
bool ListItemEvent(CControlUI& self, IListItemUI& item, TEventUI& event);

class CListLabelElementUI : public CLabelUI, public IListItemUI {
 public:
  CListLabelElementUI();
  CDuiString GetClass() const override { return "ListLabelElement"; }
  void SetSelectedState(bool selected) override;
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter) override;
  void PaintText(QPainter& painter) override;
  SIZE EstimateSize(SIZE available) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
 public:
  CDuiString GetClass() const override { return "ListContainerElement"; }
  void SetSelectedState(bool selected) override;
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(QPainter& painter) override;
  SIZE EstimateSize(SIZE available) override;
};

// The header row of a list: a row of header items (buttons, "click" with
// their name) kept above the list's elements. It scrolls across with them
// but not down, and it is no element: indices count elements only.
class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CDuiString GetClass() const override { return "ListHeader"; }
  SIZE EstimateSize(SIZE available) override;
};

class CListHeaderItemUI : public CButtonUI {
 public:
  CDuiString GetClass() const override { return "ListHeaderItem"; }
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  ~CListUI() override;
  CDuiString GetClass() const override { return "List"; }
  bool IsTabStop() const override { return true; }

  TListInfoUI* GetListInfo() override { return &m_info; }
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int index, bool takeFocus = false, bool notify = true) override;
  // Selects INDEX (with notification) and scrolls it into view.
  bool SelectItemActivate(int index);
  void EnsureItemVisible(int index) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;

  // The header row, or null; "header=\"hidden\"" hides it.
  CListHeaderUI* GetHeader() const { return m_pHeader; }
  bool HeaderShown() const { return m_pHeader && m_pHeader->IsVisible() && !m_bHeaderHidden; }
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetPos(RECT rc) override;
  void DoPaint(QPainter& painter, const RECT& rcPaint) override;
  CControlUI* FindControlAt(POINT pt) override;
  CControlUI* Walk(const std::function<bool(CControlUI*)>& visit) override;

 private:
  void Reindex();
  CListHeaderUI* m_pHeader = nullptr;
  bool m_bHeaderHidden = false;
  TListInfoUI m_info;
  int m_iCurSel = -1;
};

}  // namespace zodez
