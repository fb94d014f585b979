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

// Only one of the two acts: the document is laid out here while no overlay
// is open, and the overlay is placed while one is.
void CRichEditUI::SetPos(RECT rc) {
  CNativeEditUI::SetPos(rc);
  LayOutDocument();
}

void CRichEditUI::OpenNative() {
  QTextEdit* edit = NewNative();
  if (!edit) return;
  edit->setFrameStyle(0);
  edit->setDocument(&m_doc);  // not its parent, so the edit never deletes it
  edit->setAcceptRichText(true);
  PlaceNative();
  QObject::connect(edit, &QTextEdit::textChanged, edit, [this] { DocumentChanged(true); });
  QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, edit, [this](int y) { m_nScrollY = y; });
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
  edit->moveCursor(QTextCursor::End);
}

void CRichEditUI::CloseNative() {
  QTextEdit* edit = TakeNative();
  if (!edit) return;
  // Give the document back before the edit goes (it is deleted later).
  edit->setDocument(new QTextDocument(edit));
  LayOutDocument();
  FocusHost();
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
    case UIEVENT_CHAR:
      if (!m_native && !IsReadOnly() && IsEnabled() && event.chKey >= 0x20) TypeText(QString(QChar(event.chKey)));
      return;
    case UIEVENT_KEYDOWN:
      if (!m_native && !IsReadOnly() && IsEnabled()) {
        if (event.chKey == VK_RETURN) TypeText("\n");
        if (event.chKey == 0x08) DeleteLastChar();
      }
      return;
    case UIEVENT_SCROLLWHEEL:
      SetScrollPos(m_nScrollY + (event.wParam ? m_nScrollStep : -m_nScrollStep));
      return;
    default:
      CNativeEditUI::DoEvent(event);
  }
}

void CRichEditUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "maxchar") {
    SetMaxChar(value.toInt());
  } else if (name == "html") {
    SetHtml(value);
  } else if (name == "multiline" || name == "wantreturn" || name == "rich") {
    // Always multi-line and rich; the attributes are accepted.
  } else {
    CNativeEditUI::SetAttribute(name, value);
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
