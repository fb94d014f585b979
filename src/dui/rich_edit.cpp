#include "dui/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

#include "dui/paint_manager.h"

namespace zodez {

CRichEditUI::CRichEditUI() {
  SetTextStyle(DT_WORDBREAK);
  SetTextPadding({4, 3, 4, 3});
  m_doc.setDocumentMargin(0);
  m_doc.setUndoRedoEnabled(false);
}

CRichEditUI::~CRichEditUI() {
  // The overlay shares the document; it must go before the document does.
  if (m_native) delete m_native.data();
}

void CRichEditUI::SetText(const CDuiString& text) {
  if (m_doc.toPlainText() != text.left(m_nMaxChar)) {
    m_doc.setPlainText(text.left(m_nMaxChar));
  }
  DocumentChanged(false);
}

void CRichEditUI::SetHtml(const QString& html) {
  m_doc.setHtml(html);
  DocumentChanged(false);
}

QString CRichEditUI::GetHtml() const {
  return m_doc.toHtml();
}

void CRichEditUI::SetReadOnly(bool on) {
  m_bReadOnly = on;
  if (m_native) m_native->setReadOnly(on);
}

void CRichEditUI::SetMaxChar(int max) {
  m_nMaxChar = std::clamp(max, 1, 1 << 20);
  DocumentChanged(false);
}

// Keeps the plain text within "maxchar" (cutting from the end, formatting of
// the rest kept), mirrors it as the label text and tells the window.
void CRichEditUI::DocumentChanged(bool notify) {
  if (m_bInChange) return;
  m_bInChange = true;
  const int length = m_doc.characterCount() - 1;
  if (length > m_nMaxChar) {
    QTextCursor cursor(&m_doc);
    cursor.setPosition(m_nMaxChar);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  m_bInChange = false;
  const QString plain = m_doc.toPlainText();
  const bool changed = plain != m_sText;
  CLabelUI::SetText(plain);
  LayOutDocument();
  Invalidate();
  if (notify && changed && m_pManager) m_pManager->SendNotify(this, "textchanged");
}

RECT CRichEditUI::TextRect() const {
  const RECT& pad = GetTextPadding();
  return {m_rcItem.left + pad.left, m_rcItem.top + pad.top, m_rcItem.right - pad.right, m_rcItem.bottom - pad.bottom};
}

void CRichEditUI::LayOutDocument() {
  if (m_native) return;  // the overlay lays the shared document out meanwhile
  if (m_pManager) m_doc.setDefaultFont(m_pManager->GetFont(GetFont()));
  m_doc.setTextWidth(std::max(TextRect().Width(), 1));
  SetScrollPos(m_nScrollY);
}

int CRichEditUI::GetScrollRange() const {
  const RECT rc = TextRect();
  return std::max(0, static_cast<int>(m_doc.size().height() + 0.5) - static_cast<int>(rc.bottom - rc.top));
}

void CRichEditUI::SetScrollPos(int y) {
  y = std::clamp(y, 0, GetScrollRange());
  if (y == m_nScrollY) return;
  m_nScrollY = y;
  if (m_native) m_native->verticalScrollBar()->setValue(y);
  Invalidate();
}

void CRichEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!visible) CloseNative();
}

void CRichEditUI::SetPos(RECT rc) {
  CLabelUI::SetPos(rc);
  LayOutDocument();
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
  auto* edit = new QTextEdit(m_pManager->GetTarget()->HostWidget());
  m_native = edit;
  edit->setFrameStyle(0);
  edit->setFont(m_pManager->GetFont(GetFont()));
  edit->setDocument(&m_doc);  // not its parent, so the edit never deletes it
  edit->setReadOnly(m_bReadOnly);
  edit->setAcceptRichText(true);
  const QColor text = ToQColor(GetTextColor() ? GetTextColor() : 0xFF000000);
  edit->setStyleSheet(QString("QTextEdit{background:%1;color:%2;border:none;}")
                          .arg(ToQColor(m_dwNativeBkColor).name(QColor::HexArgb), text.name(QColor::HexArgb)));
  PlaceNative();
  QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { DocumentChanged(true); });
  QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, edit, [this](int y) { m_nScrollY = y; });
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
  edit->moveCursor(QTextCursor::End);
}

void CRichEditUI::CloseNative() {
  if (!m_native) return;
  QTextEdit* edit = m_native.data();
  m_native = nullptr;
  edit->hide();
  // Give the document back before the edit goes; deleteLater runs later.
  edit->setDocument(new QTextDocument(edit));
  edit->deleteLater();
  LayOutDocument();
  if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget()) {
    m_pManager->GetTarget()->HostWidget()->setFocus(Qt::OtherFocusReason);
  }
}

void CRichEditUI::TypeText(const QString& text) {
  QTextCursor cursor(&m_doc);
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  DocumentChanged(true);
  EndDown();
}

void CRichEditUI::DeleteLastChar() {
  QTextCursor cursor(&m_doc);
  cursor.movePosition(QTextCursor::End);
  cursor.deletePreviousChar();
  DocumentChanged(true);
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
      CloseNative();
      Invalidate();
      if (m_pManager) m_pManager->SendNotify(this, "killfocus");
      return;
    case UIEVENT_CHAR:
      if (!m_native && !m_bReadOnly && IsEnabled() && event.chKey >= 0x20) TypeText(QString(QChar(event.chKey)));
      return;
    case UIEVENT_KEYDOWN:
      if (!m_native && !m_bReadOnly && IsEnabled()) {
        if (event.chKey == VK_RETURN) TypeText("\n");
        if (event.chKey == 0x08) DeleteLastChar();
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      SetScrollPos(m_nScrollY + (event.wParam ? m_nScrollStep : -m_nScrollStep));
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
  } else if (name == "html") {
    SetHtml(value);
  } else if (name == "multiline" || name == "wantreturn" || name == "rich") {
    // Always multi-line and rich; the attributes are accepted.
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// The document, wrapped to the text rectangle and scrolled; the overlay
// draws it instead while focused.
void CRichEditUI::PaintText(QPainter& painter) {
  if (m_native || !m_pManager || m_doc.isEmpty()) return;
  const RECT rc = TextRect();
  const QRectF clip(0, m_nScrollY, rc.right - rc.left, rc.bottom - rc.top);
  painter.save();
  painter.translate(rc.left, rc.top - m_nScrollY);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, ToQColor(CurrentTextColor() ? CurrentTextColor() : 0xFF000000));
  context.clip = clip;
  painter.setClipRect(clip, Qt::IntersectClip);
  m_doc.documentLayout()->draw(&painter, context);
  painter.restore();
}

}  // namespace zodez
