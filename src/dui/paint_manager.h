#pragma once
// CPaintManagerUI: one per window. It owns the control tree's root, lays it
// out, paints it, routes mouse and key input to controls (hover, capture,
// focus), runs per-control timers on the UI thread, delivers notifications
// to the window, and keeps the window's fonts, styles, default attributes,
// option groups and decoded images.

#include <QFont>
#include <QImage>
#include <QHash>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

#include "dui/control.h"

class QPainter;
class QTimer;
class QSvgRenderer;

namespace zodez {

struct TNotifyUI {
  CDuiString sType;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees window messages before the window's own handling; sets HANDLED to
// stop them there.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

// Where a paint manager sends repaint requests (the window's host widget).
class IPaintTarget {
 public:
  virtual ~IPaintTarget() = default;
  virtual void RequestRepaint(const RECT& rc) = 0;
  virtual void RequestLayout() = 0;
  // The widget native overlays (line edits) go into; null when headless.
  virtual QWidget* HostWidget() { return nullptr; }
  // Shows TEXT as a tool tip near PT (layout units); hides the shown one.
  virtual void ShowToolTip(const QString& /*text*/, POINT /*pt*/) {}
  virtual void HideToolTip() {}
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // --- resources shared by every window
  static void SetInstance(void* /*instance*/) {}
  static void SetResourcePath(const CDuiString& path);
  static CDuiString GetResourcePath();
  // Resource types: files in the resource folder are the only kind here.
  static void SetResourceType(int /*type*/) {}
  // Runs the application's event loop until the last window quits it.
  static int MessageLoop();
  static void Term();
  // Calls VISIT for every paint manager alive (every window of the process).
  static void ForEachManager(const std::function<void(CPaintManagerUI&)>& visit);

  // --- window and tree
  void Init(IPaintTarget* target) { m_pTarget = target; }
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot; }
  // Lays the tree out inside SIZE (layout units) when something changed.
  void Layout(SIZE client);
  void NeedLayout();
  bool IsLayoutNeeded() const { return m_bLayoutNeeded; }
  // The size of the last layout (layout units).
  SIZE GetLayoutSize() const { return m_szLayout; }
  void Paint(QPainter& painter, const RECT& rcPaint);
  void Invalidate(const RECT& rc);
  void Invalidate();
  int PaintCount() const { return m_nPaintCount; }

  SIZE GetInitSize() const { return m_szInit; }
  void SetInitSize(int cx, int cy) { m_szInit = {cx, cy}; }
  SIZE GetMinInfo() const { return m_szMin; }
  void SetMinInfo(int cx, int cy) { m_szMin = {cx, cy}; }
  SIZE GetMaxInfo() const { return m_szMax; }
  void SetMaxInfo(int cx, int cy) { m_szMax = {cx, cy}; }
  const RECT& GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(RECT rc) { m_rcCaption = rc; }
  const RECT& GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(RECT rc) { m_rcSizeBox = rc; }
  // DPI scale as a factor (1.0 = 96 DPI); the host maps layout units with it.
  double GetScale() const { return m_scale; }
  void SetScale(double scale);
  int Scale(int value) const { return static_cast<int>(value * m_scale + 0.5); }
  // The same scale as dots per inch (96 = 1.0), for this window or all;
  // SetAllDPI also sets the scale every paint manager made later starts with.
  int GetDPI() const { return static_cast<int>(m_scale * 96 + 0.5); }
  void SetDPI(int dpi) { SetScale(dpi / 96.0); }
  static void SetAllDPI(int dpi);

  // --- lookup
  CControlUI* FindControl(const CDuiString& name) const;
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, const CDuiString& name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const CDuiString& cls, int index = 0) const;

  // --- notifications and filters
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg);
  void SendNotify(CControlUI* control, const CDuiString& type, WPARAM wParam = 0, LPARAM lParam = 0);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  // Offers a message to the filters; true when one handled it.
  bool FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // --- timers: the control gets UIEVENT_TIMER carrying ID on the UI thread.
  bool SetTimer(CControlUI* control, UINT id, UINT elapse_ms);
  bool KillTimer(CControlUI* control, UINT id);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();
  int TimerCount() const { return static_cast<int>(m_timers.size()); }

  // --- tool tips: a control's tool tip shows once the mouse has rested on
  // it for the delay, and hides when the mouse leaves it or presses.
  int GetToolTipDelay() const { return m_nToolTipDelay; }
  void SetToolTipDelay(int ms) { m_nToolTipDelay = std::max(ms, 0); }
  // The control whose tool tip is showing, or null.
  CControlUI* GetToolTipControl() const { return m_pToolTip; }

  // --- input state
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  CControlUI* GetHover() const { return m_pHover; }
  CControlUI* GetCapture() const { return m_pCapture; }
  void SetCapture(CControlUI* control) { m_pCapture = control; }
  void ReleaseCapture() { m_pCapture = nullptr; }
  POINT GetMousePos() const { return m_ptLastMouse; }
  // Input from the host, in layout units.
  void OnMouseMove(POINT pt);
  void OnMouseLeave();
  void OnButtonDown(POINT pt, bool right);
  void OnButtonUp(POINT pt, bool right);
  void OnDoubleClick(POINT pt);
  void OnWheel(POINT pt, bool down);
  // Returns true when a control took the key.
  bool OnKeyDown(int key);
  // Tab and Shift+Tab: focuses the next (or previous) enabled, shown tab
  // stop in layout order, wrapping around, and marks it visibly until the
  // mouse is pressed. False when the window has no tab stop.
  bool MoveFocus(bool forward);
  // The focused control carries the visible focus mark (keyboard focus).
  bool IsFocusMarked() const { return m_bFocusMarked && m_pFocus; }
  void OnChar(int ch);
  // Called when a control dies so no state keeps pointing at it.
  void ReapControl(CControlUI* control);

  // --- option groups
  void AddOptionGroup(const CDuiString& group, CControlUI* control);
  const std::vector<CControlUI*>* GetOptionGroup(const CDuiString& group) const;
  void RemoveOptionGroup(const CDuiString& group, CControlUI* control);

  // --- styles, defaults and fonts
  void AddDefaultAttributeList(const CDuiString& cls, const CDuiString& list);
  CDuiString GetDefaultAttributeList(const CDuiString& cls) const;
  void AddStyle(const CDuiString& name, const CDuiString& list);
  CDuiString GetStyle(const CDuiString& name) const;
  void AddFont(int id, const CDuiString& family, int size, bool bold, bool underline, bool italic);
  void SetDefaultFont(const CDuiString& family, int size, bool bold, bool underline, bool italic);
  // The font with ID, or the default font.
  QFont GetFont(int id) const;
  bool HasFont(int id) const { return m_fonts.contains(id); }
  DWORD GetDefaultDisabledColor() const { return 0xFFA7A6AA; }
  // Gives a pop-up window the fonts, styles, defaults and scale of FROM.
  void CopySharedResources(const CPaintManagerUI& from);

  // --- images: decoded once per window; a null image when the file is
  // missing or unreadable (logged once per name).
  QImage GetImage(const CDuiString& name);
  // An SVG image rendered at SIZE.
  QImage GetSvgImage(const CDuiString& name, QSize size);
  // The absolute path of a skin file NAME (relative to the resource folder).
  static QString ResolvePath(const QString& name);
  IPaintTarget* GetTarget() const { return m_pTarget; }
  void ClearImageCache();
  // An image derived from a decoded one (mask, colour shift), made once by
  // MAKE and kept under KEY with the decoded images.
  QImage CachedImage(const QString& key, const std::function<QImage()>& make);
  // How many resolved paths and derived images are kept at most.
  static constexpr int kMaxRememberedImages = 512;

 private:
  void SetHover(CControlUI* control, POINT pt);
  CControlUI* MouseTarget(POINT pt) const;
  void FireTimer(CControlUI* control, UINT id);
  void StartToolTip();
  void ShowToolTip();
  void HideToolTip();
  void SendMouseEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0);
  void PaintFocusMark(QPainter& painter);
  void SetFocusMarked(bool marked);
  bool m_bWindowInitSent = false;
  bool m_bFocusMarked = false;

  IPaintTarget* m_pTarget = nullptr;
  CControlUI* m_pRoot = nullptr;
  bool m_bLayoutNeeded = true;
  SIZE m_szLayout;
  int m_nPaintCount = 0;
  SIZE m_szInit;
  SIZE m_szMin;
  SIZE m_szMax;
  RECT m_rcCaption;
  RECT m_rcSizeBox;
  double m_scale = 1.0;

  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_filters;
  std::map<std::pair<CControlUI*, UINT>, QTimer*> m_timers;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pHover = nullptr;
  CControlUI* m_pCapture = nullptr;
  CControlUI* m_pToolTip = nullptr;
  // One single-shot timer, running only between a hover and its tool tip.
  std::unique_ptr<QTimer> m_toolTipTimer;
  int m_nToolTipDelay = 500;
  POINT m_ptLastMouse;
  std::map<CDuiString, std::vector<CControlUI*>> m_optionGroups;
  QHash<QString, QString> m_defaultAttributes;
  QHash<QString, QString> m_styles;
  QHash<int, QFont> m_fonts;
  // Empty until a layout sets one: a QFont made before the application
  // object exists has no family and no size, so the application's font is
  // taken when the default is asked for instead.
  std::optional<QFont> m_defaultFont;
  QHash<QString, QImage> m_images;
  QHash<QString, QImage> m_svgImages;
  QHash<QString, bool> m_missingImages;
  QHash<QString, QImage> m_derivedImages;
};

}  // namespace zodez
