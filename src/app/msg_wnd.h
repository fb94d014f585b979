#pragma once
// The program's own modal message box. Every user-facing message goes
// through ShowMessageBox: a title, a text (usually a language key) and OK,
// or OK and Cancel. The window deletes itself once it is gone.

#include "dui/window.h"

namespace zodez {

// Which buttons the box shows.
enum class MessageButtons { Ok = 0, OkCancel = 1 };

// The DPI values a message box accepts; anything else becomes 96.
bool IsSupportedMessageBoxDpi(int dpi);

class CMsgWnd : public WindowImplBase {
 public:
  CMsgWnd() = default;

  // Applies DPI to every window of the process (an unsupported value is
  // traced as "MSG_WND DPI SET ERROR" and replaced by 96). Nothing happens
  // when DPI is the box's current one.
  void SetMessageBoxDpi(int dpi);
  int GetDpi() const { return m_dpi; }

  void Notify(TNotifyUI& msg) override;

 protected:
  CDuiString GetWindowClassName() const override { return "MsgWnd"; }
  CDuiString GetSkinFile() override { return "XML_MSG"; }
  void InitWindow() override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  int m_dpi = 96;  // the box's DPI; taken from its paint manager when the window is made
  CControlUI* m_closeButton = nullptr;
};

// Shows a modal message box owned by OWNER (may be null). An empty TITLE
// keeps the layout's title; TEXT is a language key when TEXT_IS_KEY.
// Returns 1 when the user confirmed (OK or Enter), otherwise 0.
int ShowMessageBox(HWND owner, const CDuiString& title, const CDuiString& text, int dpi, bool textIsKey,
                   MessageButtons buttons);

}  // namespace zodez
