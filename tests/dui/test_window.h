/*
 * Wraps WindowImplBase around the layout text it is given, a file name or inline XML, and records
 * what reaches the window. Notifications are kept in a NotifyLog, clicks collect the sender's
 * name, and user messages are answered and counted. The inits and finals counters let tests check
 * that InitWindow and OnFinalMessage each ran once.
 */
#pragma once
// A window built from a layout that records what reaches it.

#include <QThread>

#include "dui/window.h"
#include "dui_test_support.h"

namespace zodez::test {

class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(QString layout) : m_layout(std::move(layout)) {}
  CDuiString GetSkinFile() override { return m_layout; }
  void InitWindow() override { ++inits; }
  void Notify(TNotifyUI& msg) override {
    log.Notify(msg);
    WindowImplBase::Notify(msg);
  }
  void OnClick(TNotifyUI& msg) override {
    clicks.append(msg.pSender->GetName());
    WindowImplBase::OnClick(msg);
  }
  // Messages at or above WM_USER are taken here and answered with wParam * 2 + lParam; for
  // example, wParam 5 and lParam 1 give 11. The handling thread is kept so tests can check where
  // the handler ran. Every other message passes on unhandled, and WM_DESTROY is noted on the way.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (uMsg >= WM_USER) {
      handled = true;
      messages.push_back(uMsg);
      handlerThread = QThread::currentThread();
      return static_cast<LRESULT>(wParam) * 2 + lParam;
    }
    if (uMsg == WM_DESTROY) destroyed = true;
    handled = false;
    return 0;
  }
  void OnFinalMessage(HWND) override { ++finals; }

  NotifyLog log;
  QStringList clicks;
  std::vector<UINT> messages;
  QThread* handlerThread = nullptr;
  int inits = 0;
  int finals = 0;
  bool destroyed = false;

 private:
  QString m_layout;
};

}  // namespace zodez::test
