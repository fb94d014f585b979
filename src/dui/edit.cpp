/*
 * A single-line editable label. The text lives in m_sText and CLabelUI paints it until OpenNative
 * puts a QLineEdit overlay on the control; typed text then flows through TakeTypedText into
 * m_sText with a "textchanged" notification. Conform filters digits and caps the length on every
 * path, and clamps the number into the min/max range only on focus loss. Without the overlay,
 * UIEVENT_CHAR and UIEVENT_KEYDOWN edit m_sText directly.
 */
#include "dui/edit.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "dui/paint_manager.h"

namespace zodez {

CEditUI::CEditUI() {
  SetTextStyle(DT_VCENTER | DT_SINGLELINE);
  SetTextPadding({4, 3, 4, 3});
}

void CEditUI::SetText(const CDuiString& text) {
  QString conformed = text;
  Conform(conformed, false);
  // The blocker keeps the overlay's textChanged from reaching TakeTypedText, so text set from code
  // sends no "textchanged" notification.
  if (m_native && m_native->text() != conformed) {
    const QSignalBlocker block(m_native.data());
    m_native->setText(conformed);
  }
  CLabelUI::SetText(conformed);
}

void CEditUI::SetPasswordMode(bool on) {
  m_bPassword = on;
  if (m_native) m_native->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
  Invalidate();
}

void CEditUI::SetNumberOnly(bool on) {
  m_bNumberOnly = on;
}

void CEditUI::SetMaxChar(int max) {
  // E.g. 0 becomes 1 and 50000 becomes 32767; an open overlay gets the same limit.
  m_nMaxChar = std::clamp(max, 1, 32767);
  if (m_native) m_native->setMaxLength(m_nMaxChar);
}

void CEditUI::SetSel(int start, int end) {
  if (!m_native) return;
  const int length = static_cast<int>(m_native->text().size());
  // A negative position means the end of the text: with "abcd", SetSel(1, -1) selects from 1 with
  // length 3. Positions past the end are cut to the end.
  if (start < 0) start = length;
  if (end < 0) end = length;
  m_native->setSelection(std::min(start, length), std::min(end, length) - std::min(start, length));
}

// Returns whether TEXT changed. With numberonly and maxchar 3, "a12b34" becomes "1234", then
// "123"; with applyRange and a range of 0..100 it becomes "100". Text that toLongLong cannot parse
// also becomes the maximum. The range is applied only when min <= max and the text is not empty.
bool CEditUI::Conform(QString& text, bool applyRange) const {
  const QString before = text;
  if (m_bNumberOnly) text.removeIf([](QChar ch) { return ch < u'0' || ch > u'9'; });
  if (text.size() > m_nMaxChar) text.truncate(m_nMaxChar);
  if (applyRange && m_bNumberOnly && m_nMinValue <= m_nMaxValue && !text.isEmpty()) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value > m_nMaxValue) {
      text = QString::number(m_nMaxValue);
    } else if (value < m_nMinValue) {
      text = QString::number(m_nMinValue);
    }
  }
  return text != before;
}

void CEditUI::OpenNative() {
  QLineEdit* edit = NewNative();
  if (!edit) return;
  edit->setFrame(false);
  edit->setMaxLength(m_nMaxChar);
  edit->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  // One shared pattern: it is compiled on first use, not each time an edit opens.
  static const QRegularExpression digitsOnly(QStringLiteral("[0-9]*"));
  // The validator stops non-digits inside the overlay; Conform still filters text set from code.
  if (m_bNumberOnly) edit->setValidator(new QRegularExpressionValidator(digitsOnly, edit));
  edit->setText(m_sText);
  PlaceNative();
  // Both connections use the overlay as their context object, so Qt drops them when the overlay is
  // destroyed.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& t) { TakeTypedText(t); });
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] {
    if (m_pManager) m_pManager->SendNotify(this, "return");
  });
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
  // Puts the cursor after the text without selecting anything.
  edit->end(false);
}

void CEditUI::TakeTypedText(const QString& typed) {
  QString text = typed;
  Conform(text, false);
  // Unchanged text, such as a keystroke that Conform removed, sends no notification.
  if (text == m_sText) return;
  CLabelUI::SetText(text);
  if (m_pManager) m_pManager->SendNotify(this, "textchanged");
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_KILLFOCUS: {
      // The overlay's last text is kept; once it is closed the text is
      // brought into the value range.
      if (m_native) {
        QString text = m_native->text();
        Conform(text, false);
        // Assigned directly, so no "textchanged" is sent here; only "killfocus" is sent below.
        m_sText = text;
      }
      CloseNative();
      QString text = m_sText;
      if (Conform(text, true)) m_sText = text;
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "killfocus");
      return;
    }
    case UIEVENT_CHAR:
      // Headless typing: the overlay takes real keys when it exists.
      if (!m_native && !IsReadOnly() && IsEnabled() && event.chKey >= 0x20) {
        TakeTypedText(m_sText + QChar(event.chKey));
      }
      return;
    case UIEVENT_KEYDOWN:
      // With the overlay open its own Return signal notifies; the key then
      // reaches the window as well and must not notify twice.
      if (event.chKey == VK_RETURN && !m_native) {
        if (m_pManager) m_pManager->SendNotify(this, "return");
        return;
      }
      // Key code 0x08 drops the last character; on empty text nothing changes and nothing is
      // notified.
      if (event.chKey == 0x08 && !m_native && !IsReadOnly()) {
        TakeTypedText(m_sText.left(m_sText.size() - 1));
        return;
      }
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      SetHot(event.Type == UIEVENT_MOUSEENTER);
      return;
    default:
      break;
  }
  CNativeEditUI::DoEvent(event);
}

void CEditUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "password") {
    SetPasswordMode(ParseBool(value));
  } else if (name == "numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (name == "maxchar") {
    SetMaxChar(value.toInt());
  } else if (name == "minvalue") {
    SetMinValue(value.toInt());
  } else if (name == "maxvalue") {
    SetMaxValue(value.toInt());
  } else if (name == "normalimage") {
    m_sNormalImage = value;
  } else if (name == "hotimage") {
    m_sHotImage = value;
  } else if (name == "focusedimage") {
    m_sFocusedImage = value;
  } else if (name == "disabledimage") {
    m_sDisabledImage = value;
  } else {
    CNativeEditUI::SetAttribute(name, value);
  }
}

void CEditUI::PaintStatusImage(QPainter& painter) {
  // Images fall back in the order disabled, focused, hot, normal; a state whose image fails to
  // draw drops to the next one.
  if (!IsEnabled() && DrawImage(painter, m_sDisabledImage)) return;
  if (IsFocused() && DrawImage(painter, m_sFocusedImage)) return;
  if ((m_uButtonState & UISTATE_HOT) && DrawImage(painter, m_sHotImage)) return;
  DrawImage(painter, m_sNormalImage);
}

void CEditUI::PaintText(QPainter& painter) {
  if (m_native) return;  // the overlay shows the text while focused
  if (!m_bPassword) {
    CLabelUI::PaintText(painter);
    return;
  }
  const CDuiString real = m_sText;
  // The text is masked with one QChar per character only for the base painter call and restored
  // right after, so m_sText never keeps the mask.
  m_sText = QString(real.size(), QChar(0x2022));
  CLabelUI::PaintText(painter);
  m_sText = real;
}

}  // namespace zodez
