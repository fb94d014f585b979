#include "app/msg_wnd.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <array>
#include <algorithm>

#include "dui/dui_log.h"

namespace zodez {
namespace {

constexpr int kConfirmed = 1;
constexpr int kDeclined = 0;

// Enter confirms and Escape cancels, whichever control has the focus
// (the controls of the box take no keys of their own).
class MessageKeys : public QObject {
 public:
  MessageKeys(QObject* parent, CMsgWnd& box) : QObject(parent), m_box(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_box.Close(kConfirmed);
        return true;
      }
      if (key == Qt::Key_Escape) {
        m_box.Close(kDeclined);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CMsgWnd& m_box;
};

}  // namespace

bool IsSupportedMessageBoxDpi(int dpi) {
  static constexpr std::array<int, 7> kSupported = {48, 72, 96, 120, 144, 168, 192};
  return std::find(kSupported.begin(), kSupported.end(), dpi) != kSupported.end();
}

void CMsgWnd::SetMessageBoxDpi(int dpi) {
  if (dpi == m_dpi) return;
  if (!IsSupportedMessageBoxDpi(dpi)) {
    DuiWarn("MSG_WND DPI SET ERROR");
    dpi = 96;
  }
  m_dpi = dpi;
  CPaintManagerUI::SetAllDPI(dpi);
}

void CMsgWnd::InitWindow() {
  // A box starts at the scale every window has (96 until a DPI was set), so
  // asking for that DPI changes nothing and asking for another applies it.
  m_dpi = m_pm.GetDPI();
  m_closeButton = m_pm.FindControl("closebtn");
  if (HWND host = GetHWND()) host->installEventFilter(new MessageKeys(host, *this));
}

void CMsgWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  if (msg.pSender == m_closeButton) {
    Close(kDeclined);
    return;
  }
  const CDuiString& name = msg.pSender->GetName();
  if (name.compare("confirm_btn", Qt::CaseInsensitive) == 0) {
    Close(kConfirmed);
  } else if (name.compare("cancel_btn", Qt::CaseInsensitive) == 0) {
    Close(kDeclined);
  }
}

void CMsgWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

int ShowMessageBox(HWND owner, const CDuiString& title, const CDuiString& text, int dpi, bool textIsKey,
                   MessageButtons buttons) {
  auto* box = new CMsgWnd();  // deletes itself when its window is gone
  if (!box->Create(owner, "msgwnd", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW)) {
    delete box;
    return kDeclined;
  }
  CPaintManagerUI& pm = box->GetPaintManager();
  // The layout's own title is a language key; a title given here is text
  // and must not be looked up (it would show another text if it were a key).
  if (!title.isEmpty()) {
    if (CControlUI* titleLabel = pm.FindControl("MessageTitle")) {
      titleLabel->SetResourceText(false);
      titleLabel->SetText(title);
    }
  }
  if (!text.isEmpty()) {
    if (CControlUI* textLabel = pm.FindControl("MessageText")) {
      textLabel->SetResourceText(textIsKey);
      textLabel->SetText(text);
    }
  }
  box->SetMessageBoxDpi(dpi);
  CControlUI* confirm = pm.FindControl("confirm_btn");
  CControlUI* cancel = pm.FindControl("cancel_btn");
  switch (buttons) {
    case MessageButtons::Ok:
      if (cancel) cancel->SetVisible(false);
      if (confirm) confirm->SetVisible(true);
      break;
    case MessageButtons::OkCancel:
      if (cancel) cancel->SetVisible(true);
      if (confirm) confirm->SetVisible(true);
      break;
  }
  box->CenterWindow();
  // The box may be gone when the loop returns; only the result is used.
  return box->ShowModal() == static_cast<UINT>(kConfirmed) ? kConfirmed : kDeclined;
}

}  // namespace zodez
