#pragma once
// CEditUI: a one-line text box. It paints like a label; while it has the
// focus a native QLineEdit lies over it (when the window has a host widget)
// so typing, selection and input methods are the toolkit's. Without a host
// (headless rendering) typed characters are taken from key events.
// Notifications: "setfocus", "killfocus", "textchanged", "return".

#include <QLineEdit>

#include "dui/native_edit.h"

namespace zodez {

class CEditUI : public CNativeEditUI<QLineEdit> {
 public:
  CEditUI();
  CDuiString GetClass() const override { return "Edit"; }

  void SetText(const CDuiString& text) override;
  bool IsPasswordMode() const { return m_bPassword; }
  void SetPasswordMode(bool on);
  bool IsNumberOnly() const { return m_bNumberOnly; }
  void SetNumberOnly(bool on);
  int GetMaxChar() const { return m_nMaxChar; }
  void SetMaxChar(int max);
  // Limits applied to a number-only edit's text when it loses the focus
  // (none while min > max, the default).
  void SetMinValue(int min) { m_nMinValue = min; }
  void SetMaxValue(int max) { m_nMaxValue = max; }
  int GetMinValue() const { return m_nMinValue; }
  int GetMaxValue() const { return m_nMaxValue; }
  // Caret placement of the overlay (the end of the text when -1).
  void SetSel(int start, int end);

  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(QPainter& painter) override;
  void PaintText(QPainter& painter) override;

 private:
  void OpenNative() override;
  // Keeps TEXT to the limits (length, digits, value range); true if changed.
  bool Conform(QString& text, bool applyRange) const;
  void TakeTypedText(const QString& text);

  bool m_bPassword = false;
  bool m_bNumberOnly = false;
  int m_nMaxChar = 255;
  int m_nMinValue = 1;
  int m_nMaxValue = 0;
  CDuiString m_sNormalImage, m_sHotImage, m_sFocusedImage, m_sDisabledImage;
};

}  // namespace zodez
