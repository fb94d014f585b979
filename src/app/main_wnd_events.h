#pragma once
// The main window's two message sources besides the UI layer: the system's
// window events (mapped from Qt onto the window messages the window answers)
// and the discovery thread (whose slot changes become synchronous window
// messages).

#include <QObject>
#include <QPointer>
#include <vector>

#include "device/discovery.h"
#include "dui/window.h"

class QScreen;
class QWidget;

namespace zodez {

class CMainWnd;

// Activation, mouse enter and leave, window state, and screen changes of
// the window's host widget, delivered as WM_ACTIVATE, WM_MOUSEHOVER,
// WM_MOUSELEAVE, WM_SIZE, WM_DISPLAYCHANGE and WM_DPICHANGED.
class SystemEventMapper : public QObject {
 public:
  SystemEventMapper(CWindowWnd& window, QWidget* host);
  ~SystemEventMapper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchScreen(QScreen* screen);
  void WatchWindow();

  CWindowWnd& m_window;
  QPointer<QWidget> m_host;
  std::vector<QMetaObject::Connection> m_screenConnections;
  bool m_windowWatched = false;
};

// Discovery's target: slot changes are sent to the window and handled
// there before discovery goes on; the first scan is posted.
class DiscoveryBridge : public IDiscoveryTarget {
 public:
  explicit DiscoveryBridge(CWindowWnd& window, UINT firstScanMessage, WPARAM firstScanParam)
      : m_window(window), m_firstScanMessage(firstScanMessage), m_firstScanParam(firstScanParam) {}
  void SlotArrived(int slot) override;
  void SlotRemoved(int slot) override;
  void FirstScanDone() override;

 private:
  CWindowWnd& m_window;
  UINT m_firstScanMessage;
  WPARAM m_firstScanParam;
};

}  // namespace zodez
