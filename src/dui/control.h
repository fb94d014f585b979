#pragma once
// CControlUI: the windowless control every element of a layout is. A control
// has a rectangle inside its window, is laid out by its parent and painted
// with a QPainter by its window's paint manager. GetClass() returns the tag
// name the layout uses for it ("Button", "Option", "DeviceKeyButton"...).

#include <QColor>
#include <QImage>
#include <QPointF>
#include <cstdint>
#include <functional>
#include <memory>

#include "dui/dui_string.h"
#include "dui/win_types.h"

class QPainter;

namespace zodez {

class CPaintManagerUI;

enum EventTypeUI {
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_RBUTTONUP,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT_KEYDOWN,
  UIEVENT_CHAR,
  UIEVENT_SETFOCUS,
  UIEVENT_KILLFOCUS,
  UIEVENT_TIMER,
};

// Key codes in TEventUI::chKey for UIEVENT_KEYDOWN.
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;

struct TEventUI {
  int Type = 0;
  class CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  int chKey = 0;         // key code (KEYDOWN) or character (CHAR)
  WPARAM wParam = 0;     // timer id (TIMER); wheel: 0 = up, 1 = down
  LPARAM lParam = 0;
};

// Button state bits.
constexpr unsigned UISTATE_FOCUSED = 0x01;
constexpr unsigned UISTATE_SELECTED = 0x02;
constexpr unsigned UISTATE_DISABLED = 0x04;
constexpr unsigned UISTATE_HOT = 0x08;
constexpr unsigned UISTATE_PUSHED = 0x10;
constexpr unsigned UISTATE_CAPTURED = 0x40;

// Text style bits for labels and CRenderEngine::DrawText.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Parses "#AARRGGBB", "#RRGGBB", "0xAARRGGBB" or plain hex; false on junk.
bool ParseColor(const QString& text, DWORD& argb);
QColor ToQColor(DWORD argb);
// Parses "a,b,c,d" into a rectangle; false unless four integers.
bool ParseRect(const QString& text, RECT& rc);
bool ParseBool(const QString& text);
// Reads an attribute list (name="value" name2='value2' ...), calling TAKE
// per pair; false (after the good pairs) when the list is malformed.
bool ForEachAttribute(const QString& list, const std::function<void(const QString&, const QString&)>& take,
                      QString* error = nullptr);

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual CDuiString GetClass() const { return "Control"; }

  // Identity.
  const CDuiString& GetName() const { return m_sName; }
  void SetName(const CDuiString& name) { m_sName = name; }
  CPaintManagerUI* GetManager() const { return m_pManager; }
  CControlUI* GetParent() const { return m_pParent; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

  // Text: with resource-text mode the stored text is a language key and
  // GetText() returns its translation at the time of asking.
  virtual CDuiString GetText() const;
  virtual void SetText(const CDuiString& text);
  const CDuiString& GetRawText() const { return m_sText; }
  bool IsResourceText() const { return m_bResourceText; }
  void SetResourceText(bool on);
  CDuiString GetToolTip() const;
  void SetToolTip(const CDuiString& tip) { m_sToolTip = tip; }
  const CDuiString& GetUserData() const { return m_sUserData; }
  void SetUserData(const CDuiString& data) { m_sUserData = data; }
  std::uintptr_t GetTag() const { return m_tag; }
  void SetTag(std::uintptr_t tag) { m_tag = tag; }

  // Looks.
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD argb);
  const CDuiString& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const CDuiString& image);
  void SetBorderColor(DWORD argb);
  void SetBorderSize(int size);
  void SetBorderRound(SIZE round);
  int GetFont() const { return m_iFont; }
  void SetFont(int id);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD argb);

  // Geometry. Positions are in layout units of the window.
  const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc);
  // Size this control wants inside AVAILABLE; 0 means "share what is left".
  virtual SIZE EstimateSize(SIZE available);
  int GetFixedWidth() const { return m_cxyFixed.cx; }
  int GetFixedHeight() const { return m_cxyFixed.cy; }
  void SetFixedWidth(int cx);
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return m_cxyMin.cx; }
  int GetMinHeight() const { return m_cxyMin.cy; }
  int GetMaxWidth() const { return m_cxyMax.cx; }
  int GetMaxHeight() const { return m_cxyMax.cy; }
  void SetMinWidth(int cx);
  void SetMinHeight(int cy);
  void SetMaxWidth(int cx);
  void SetMaxHeight(int cy);
  const RECT& GetPadding() const { return m_rcPadding; }
  void SetPadding(RECT rc);
  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool on);
  // Float position relative to the parent's top-left corner.
  const RECT& GetFloatPos() const { return m_rcFloat; }
  void SetFloatPos(RECT rc);

  // State.
  virtual bool IsVisible() const { return m_bVisible; }
  virtual void SetVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return m_bMouseEnabled; }
  void SetMouseEnabled(bool on) { m_bMouseEnabled = on; }
  bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  void SetKeyboardEnabled(bool on) { m_bKeyboardEnabled = on; }
  bool IsFocused() const;
  void SetFocus();
  // True for controls the Tab key stops at (buttons, options, edits, combos,
  // sliders, lists); plain labels and layouts are passed over.
  virtual bool IsTabStop() const { return false; }
  // True when this control and all its parents are visible.
  bool IsShownInTree() const;

  // Attributes from layouts: name/value pairs and "name=\"value\" ..." lists.
  virtual void SetAttribute(const QString& name, const QString& value);
  void ApplyAttributeList(const QString& list);

  // Painting and events.
  virtual void DoPaint(QPainter& painter, const RECT& rcPaint);
  virtual void PaintBkColor(QPainter& painter);
  virtual void PaintBkImage(QPainter& painter);
  virtual void PaintStatusImage(QPainter& painter);
  virtual void PaintText(QPainter& painter);
  virtual void PaintBorder(QPainter& painter);
  // The border as PaintBorder draws it, from ORIGIN; and as an image of the
  // control's size at the window's pixel scale (rounded borders are copied).
  void StrokeBorder(QPainter& painter, QPointF origin) const;
  QImage StrokedBorder() const;
  // True when rc touches none of the rounded corners (grown by margin).
  bool MissesCorners(const RECT& rc, int margin) const;
  // Draws an image description inside this control; false when it could not.
  bool DrawImage(QPainter& painter, const QString& description);
  virtual void DoEvent(TEventUI& event);
  // Performs the control's action (click); false when it cannot act.
  virtual bool Activate();

  // The topmost visible, enabled-for-mouse control under PT, or null.
  virtual CControlUI* FindControlAt(POINT pt);
  // Calls VISIT on this control and every descendant, depth first, until it
  // returns true; returns the control that stopped the walk.
  virtual CControlUI* Walk(const std::function<bool(CControlUI*)>& visit);

  // Expires when this control is destroyed: handlers that may delete the
  // control (notifications) are followed by a check of this token.
  std::weak_ptr<int> LifeToken() const { return m_life; }

  void Invalidate();
  void NeedUpdate();
  void NeedParentUpdate();
  virtual void DoInit() {}

 protected:
  void SetParentOnly(CControlUI* parent) { m_pParent = parent; }
  // Marks the mouse over the control (UISTATE_HOT) or gone, and repaints.
  void SetHot(bool hot);
  unsigned m_uButtonState = 0;
  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  RECT m_rcItem;
  CDuiString m_sText;

 private:
  CDuiString m_sName;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  std::uintptr_t m_tag = 0;
  std::shared_ptr<int> m_life = std::make_shared<int>(0);
  bool m_bInited = false;
  bool m_bResourceText = false;
  bool m_bVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFloat = false;
  RECT m_rcFloat;
  RECT m_rcPadding;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  DWORD m_dwBackColor = 0;
  DWORD m_dwBorderColor = 0;
  int m_nBorderSize = 0;
  SIZE m_cxyBorderRound;
  CDuiString m_sBkImage;
  int m_iFont = -1;
  DWORD m_dwTextColor = 0;
};

}  // namespace zodez
