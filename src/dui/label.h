#pragma once
// Text controls: CLabelUI draws its text with alignment, padding, colours
// and an optional ellipsis or simple HTML; CTextUI is a label that wraps;
// CButtonUI adds normal/hot/pushed/focused/disabled looks and a "click";
// COptionUI is a button that stays selected, alone or in a group, and
// CCheckBoxUI an option used as a check box.

#include "dui/control.h"

namespace zodez {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  CDuiString GetClass() const override { return "Label"; }
  void SetTextStyle(unsigned style);
  unsigned GetTextStyle() const { return m_uTextStyle; }
  void SetTextPadding(RECT rc);
  const RECT& GetTextPadding() const { return m_rcTextPadding; }
  void SetDisabledTextColor(DWORD argb) { m_dwDisabledTextColor = argb; }
  void SetShowHtml(bool on) { m_bShowHtml = on; }
  // Width of the text with this label's font, for autosized labels.
  int MeasureTextWidth() const;
  void SetAttribute(const QString& name, const QString& value) override;
  SIZE EstimateSize(SIZE available) override;
  void PaintText(QPainter& painter) override;

 protected:
  // The colour for the current state; subclasses add hot/pushed/selected.
  virtual DWORD CurrentTextColor() const;
  // Where the text goes: the control less its text padding.
  RECT TextRect() const;

 private:
  unsigned m_uTextStyle;
  RECT m_rcTextPadding;
  DWORD m_dwDisabledTextColor = 0;
  bool m_bShowHtml = false;
  bool m_bAutoWidth = false;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  CDuiString GetClass() const override { return "Text"; }
};

class CButtonUI : public CLabelUI {
 public:
  bool IsTabStop() const override { return true; }
  CDuiString GetClass() const override { return "Button"; }
  bool Activate() override;
  void SetEnabled(bool enabled = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;
  void PaintBkColor(QPainter& painter) override;
  void SetAttribute(const QString& name, const QString& value) override;

  void SetNormalImage(const CDuiString& image);
  void SetHotImage(const CDuiString& image);
  void SetPushedImage(const CDuiString& image);
  void SetDisabledImage(const CDuiString& image);
  const CDuiString& GetNormalImage() const { return m_sNormalImage; }
  const CDuiString& GetHotImage() const { return m_sHotImage; }
  // A click selects page BindTabIndex of the tab layout BindTabLayoutName.
  void BindTabIndex(int index) { m_iBindTabIndex = index; }
  void BindTabLayoutName(const CDuiString& name) { m_sBindTabLayoutName = name; }
  int GetBindTabLayoutIndex() const { return m_iBindTabIndex; }
  const CDuiString& GetBindTabLayoutName() const { return m_sBindTabLayoutName; }
  unsigned GetButtonState() const { return m_uButtonState; }

 protected:
  DWORD CurrentTextColor() const override;
  void BindTriggerTabSel();

 private:
  CDuiString m_sNormalImage, m_sHotImage, m_sPushedImage, m_sFocusedImage, m_sDisabledImage;
  CDuiString m_sHotForeImage;
  DWORD m_dwHotBkColor = 0, m_dwPushedBkColor = 0;
  DWORD m_dwHotTextColor = 0, m_dwPushedTextColor = 0;
  int m_iBindTabIndex = -1;
  CDuiString m_sBindTabLayoutName;
};

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  CDuiString GetClass() const override { return "Option"; }
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  const CDuiString& GetGroup() const { return m_sGroupName; }
  void SetGroup(const CDuiString& group);
  bool IsSelected() const { return m_bSelected; }
  // Selects or clears; with NOTIFY sends "selectchanged" when it changed.
  // Selecting a grouped option clears the others of its group.
  virtual void Selected(bool selected, bool notify = true);
  bool Activate() override;
  void PaintStatusImage(QPainter& painter) override;
  void PaintBkColor(QPainter& painter) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void SetSelectedImage(const CDuiString& image) { m_sSelectedImage = image; Invalidate(); }

 protected:
  DWORD CurrentTextColor() const override;

 private:
  bool m_bSelected = false;
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage, m_sSelectedHotImage, m_sSelectedPushedImage, m_sForeImage;
  DWORD m_dwSelectedBkColor = 0, m_dwSelectedTextColor = 0;
};

class CCheckBoxUI : public COptionUI {
 public:
  CDuiString GetClass() const override { return "CheckBox"; }
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check, bool notify = true) { Selected(check, notify); }
};

}  // namespace zodez
