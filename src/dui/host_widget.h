#pragma once
// DuiHostWidget: the one QWidget behind a window (or a combo's drop list).
// It paints the paint manager's tree, turns Qt input into the manager's
// input calls (in layout units: device-independent pixels divided by the
// manager's scale), moves and resizes a frameless window from the caption
// and size-box areas of its layout, and shows tool tips of hovered controls.

#include <QWidget>
#include <functional>

#include "dui/paint_manager.h"

namespace zodez {

class DuiHostWidget : public QWidget, public IPaintTarget {
 public:
  DuiHostWidget(CPaintManagerUI& manager, QWidget* parent, Qt::WindowFlags flags);
  ~DuiHostWidget() override;

  void RequestRepaint(const RECT& rc) override;
  void RequestLayout() override;
  QWidget* HostWidget() override { return this; }
  void ShowToolTip(const QString& text, POINT pt) override;
  void HideToolTip() override;

  // Window-level reactions, set by the owner (CWindowWnd, combo).
  std::function<void()> onCloseRequest;  // the user closed the window
  std::function<void()> onHidden;        // a pop-up lost its grab
  std::function<void()> onResized;
  std::function<void()> onEscape;        // Escape reached the window
  // Lays out now at the widget's size (layout units).
  void LayoutNow();
  // Cuts the tie to the paint manager before it goes away; the widget then
  // paints nothing and ignores input until it is deleted.
  void Detach();
  CPaintManagerUI* Manager() const { return m_manager; }
  POINT ToLayout(QPointF pos) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  // Tab and Shift+Tab, also from a native edit overlay (Qt asks the parent).
  bool focusNextPrevChild(bool next) override;

 private:
  SIZE LayoutSize() const;
  // True when a press at PT should move or resize the frameless window.
  bool StartWindowDrag(POINT pt);

  CPaintManagerUI* m_manager;
  int m_wheelRemainder = 0;
};

// Maps a Qt key to the key code controls see in UIEVENT_KEYDOWN (0 if none).
int VirtualKeyFromQt(int qtKey);

}  // namespace zodez
