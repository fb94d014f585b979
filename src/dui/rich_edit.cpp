#include "dui/rich_edit.h"

#include "dui/paint_manager.h"

namespace zodez {

CRichEditUI::CRichEditUI() {
  SetTextStyle(DT_WORDBREAK);
  SetTextPadding({4, 3, 4, 3});
}

CRichEditUI::~CRichEditUI() {
  if (m_native) delete m_native.data();
}

void CRichEditUI::SetText(const CDuiString& text) {
  const QString limited = text.left(m_nMaxChar);
  if (m_native && m_native->toPlainText() != limited) {
    const QSignalBlocker block(m_native.data());
    m_native->setPlainText(limited);
  }
  CLabelUI::SetText(limited);
}

void CRichEditUI::SetReadOnly(bool on) {
  m_bReadOnly = on;
  if (m_native) m_native->setReadOnly(on);
}

void CRichEditUI::SetMaxChar(int max) {
  m_nMaxChar = std::clamp(max, 1, 1 << 20);
  SetText(m_sText);
}

void CRichEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!visible) CloseNative();
}

void CRichEditUI::SetPos(RECT rc) {
  CLabelUI::SetPos(rc);
  PlaceNative();
}

void CRichEditUI::PlaceNative() {
  if (!m_native || !m_pManager) return;
  const double s = m_pManager->GetScale();
  m_native->setGeometry(static_cast<int>(m_rcItem.left * s), static_cast<int>(m_rcItem.top * s),
                        static_cast<int>(m_rcItem.Width() * s), static_cast<int>(m_rcItem.Height() * s));
}

void CRichEditUI::OpenNative() {
  if (m_native || !m_pManager || !m_pManager->GetTarget() || !m_pManager->GetTarget()->HostWidget()) return;
  auto* edit = new QPlainTextEdit(m_pManager->GetTarget()->HostWidget());
  m_native = edit;
  edit->setFrameStyle(0);
  edit->setFont(m_pManager->GetFont(GetFont()));
  edit->setReadOnly(m_bReadOnly);
  const QColor text = ToQColor(GetTextColor() ? GetTextColor() : 0xFF000000);
  edit->setStyleSheet(QString("QPlainTextEdit{background:%1;color:%2;border:none;}")
                          .arg(ToQColor(m_dwNativeBkColor).name(QColor::HexArgb), text.name(QColor::HexArgb)));
  edit->setPlainText(m_sText);
  PlaceNative();
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] {
    if (m_native) TakeTypedText(m_native->toPlainText());
  });
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
  edit->moveCursor(QTextCursor::End);
}

void CRichEditUI::CloseNative() {
  if (!m_native) return;
  QPlainTextEdit* edit = m_native.data();
  m_native = nullptr;
  edit->hide();
  edit->deleteLater();
  if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget()) {
    m_pManager->GetTarget()->HostWidget()->setFocus(Qt::OtherFocusReason);
  }
}

void CRichEditUI::TakeTypedText(QString text) {
  if (text.size() > m_nMaxChar) {
    text.truncate(m_nMaxChar);
    if (m_native) {
      const QSignalBlocker block(m_native.data());
      m_native->setPlainText(text);
      m_native->moveCursor(QTextCursor::End);
    }
  }
  if (text == m_sText) return;
  CLabelUI::SetText(text);
  if (m_pManager) m_pManager->SendNotify(this, "textchanged");
}

void CRichEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      if (IsEnabled()) {
        OpenNative();
        Invalidate();
        if (m_pManager) m_pManager->SendNotify(this, "setfocus");
      }
      return;
    case UIEVENT_KILLFOCUS:
      if (m_native) TakeTypedText(m_native->toPlainText());
      CloseNative();
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "killfocus");
      return;
    case UIEVENT_CHAR:
      if (!m_native && !m_bReadOnly && IsEnabled() && event.chKey >= 0x20) TakeTypedText(m_sText + QChar(event.chKey));
      return;
    case UIEVENT_KEYDOWN:
      if (!m_native && !m_bReadOnly && IsEnabled()) {
        if (event.chKey == VK_RETURN) TakeTypedText(m_sText + '\n');
        if (event.chKey == 0x08) TakeTypedText(m_sText.left(m_sText.size() - 1));
      }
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

void CRichEditUI::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "maxchar") {
    SetMaxChar(value.toInt());
  } else if (name == "nativebkcolor" && ParseColor(value, color)) {
    m_dwNativeBkColor = color;
  } else if (name == "multiline" || name == "wantreturn" || name == "rich") {
    // Always multi-line plain text here; the attributes are accepted.
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CRichEditUI::PaintText(QPainter& painter) {
  if (!m_native) CLabelUI::PaintText(painter);
}

}  // namespace zodez
