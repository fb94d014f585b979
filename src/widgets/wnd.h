#pragma once
// CWndUI: places a native window (a QWidget) over the control's rectangle
// and shows or hides it with the control. A window that is a child of the
// paint window is placed in its coordinates; any other window in screen
// coordinates. Placing it never activates it or changes its stacking.

#include <QPointer>
#include <QWidget>

#include "dui/control.h"

namespace zodez {

class CWndUI : public CControlUI {
 public:
  CDuiString GetClass() const override { return "Wnd"; }

  // Attaches WINDOW (not owned); false when null or one is attached already.
  bool Attach(QWidget* window);
  // Detaches the window and returns it.
  QWidget* Detach();
  QWidget* GetWindow() const { return m_window; }

  void SetVisible(bool visible = true) override;
  void SetPos(RECT rc) override;
  // The parent's visibility changed; the window follows the tree.
  void SyncWindow();

 private:
  QPointer<QWidget> m_window;
};

}  // namespace zodez
