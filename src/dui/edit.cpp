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

CEditUI::~CEditUI() {
  if (m_native) delete m_native.data();
}

void CEditUI::SetText(const CDuiString& text) {
  QString conformed = text;
  Conform(conformed, false);
  if (m_native && m_native->text() != conformed) {
    const QSignalBlocker block(m_native.data());
    m_native->setText(conformed);
  }
  CLabelUI::SetText(conformed);
}

void CEditUI::SetReadOnly(bool on) {
  m_bReadOnly = on;
  if (m_native) m_native->setReadOnly(on);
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
  m_nMaxChar = std::clamp(max, 1, 32767);
  if (m_native) m_native->setMaxLength(m_nMaxChar);
}

void CEditUI::SetSel(int start, int end) {
  if (!m_native) return;
  const int length = static_cast<int>(m_native->text().size());
  if (start < 0) start = length;
  if (end < 0) end = length;
  m_native->setSelection(std::min(start, length), std::min(end, length) - std::min(start, length));
}

bool CEditUI::Conform(QString& text, bool applyRange) const {
  const QString before = text;
  if (m_bNumberOnly) text.remove(QRegularExpression("[^0-9]"));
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


void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!visible) CloseNative();
}

void CEditUI::SetPos(RECT rc) {
  CLabelUI::SetPos(rc);
  PlaceNative();
}

void CEditUI::PlaceNative() {
  if (!m_native || !m_pManager) return;
  const double s = m_pManager->GetScale();
  const RECT& pad = GetTextPadding();
  m_native->setGeometry(static_cast<int>((m_rcItem.left + pad.left) * s), static_cast<int>((m_rcItem.top + pad.top) * s),
                        static_cast<int>((m_rcItem.Width() - pad.left - pad.right) * s),
                        static_cast<int>((m_rcItem.Height() - pad.top - pad.bottom) * s));
}

void CEditUI::OpenNative() {
  if (m_native || !m_pManager || !m_pManager->GetTarget()) return;
  QWidget* host = m_pManager->GetTarget()->HostWidget();
  if (!host) return;
  auto* edit = new QLineEdit(host);
  m_native = edit;
  edit->setFrame(false);
  edit->setFont(m_pManager->GetFont(GetFont()));
  edit->setMaxLength(m_nMaxChar);
  edit->setReadOnly(m_bReadOnly);
  edit->setEchoMode(m_bPassword ? QLineEdit::Password : QLineEdit::Normal);
  if (m_bNumberOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  const QColor text = ToQColor(GetTextColor() ? GetTextColor() : 0xFF000000);
  edit->setStyleSheet(QString("QLineEdit{background:%1;color:%2;border:none;}")
                          .arg(ToQColor(m_dwNativeBkColor).name(QColor::HexArgb), text.name(QColor::HexArgb)));
  edit->setText(m_sText);
  PlaceNative();
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& t) { TakeTypedText(t); });
  QObject::connect(edit, &QLineEdit::returnPressed, edit, [this] {
    if (m_pManager) m_pManager->SendNotify(this, "return");
  });
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
  edit->end(false);
}

void CEditUI::CloseNative() {
  if (!m_native) return;
  QLineEdit* edit = m_native.data();
  m_native = nullptr;
  edit->hide();
  edit->deleteLater();
  if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget()) {
    m_pManager->GetTarget()->HostWidget()->setFocus(Qt::OtherFocusReason);
  }
}

void CEditUI::TakeTypedText(const QString& typed) {
  QString text = typed;
  Conform(text, false);
  if (text == m_sText) return;
  CLabelUI::SetText(text);
  if (m_pManager) m_pManager->SendNotify(this, "textchanged");
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      if (IsEnabled()) {
        OpenNative();
        Invalidate();
        if (m_pManager) m_pManager->SendNotify(this, "setfocus");
      }
      return;
    case UIEVENT_KILLFOCUS: {
      if (m_native) {
        QString text = m_native->text();
        Conform(text, false);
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
      if (!m_native && !m_bReadOnly && IsEnabled() && event.chKey >= 0x20) {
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
      if (event.chKey == 0x08 && !m_native && !m_bReadOnly) {
        TakeTypedText(m_sText.left(m_sText.size() - 1));
        return;
      }
      return;
    case UIEVENT_MOUSEENTER:
      m_uButtonState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_DBLCLICK:
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CEditUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "password") {
    SetPasswordMode(ParseBool(value));
  } else if (name == "numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (name == "maxchar") {
    SetMaxChar(value.toInt());
  } else if (name == "minvalue") {
    SetMinValue(value.toInt());
  } else if (name == "maxvalue") {
    SetMaxValue(value.toInt());
  } else if (name == "nativebkcolor" && ParseColor(value, color)) {
    m_dwNativeBkColor = color;
  } else if (name == "normalimage") {
    m_sNormalImage = value;
  } else if (name == "hotimage") {
    m_sHotImage = value;
  } else if (name == "focusedimage") {
    m_sFocusedImage = value;
  } else if (name == "disabledimage") {
    m_sDisabledImage = value;
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CEditUI::PaintStatusImage(QPainter& painter) {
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
  m_sText = QString(real.size(), QChar(0x2022));
  CLabelUI::PaintText(painter);
  m_sText = real;
}

}  // namespace zodez
