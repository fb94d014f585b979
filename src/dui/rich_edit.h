#pragma once
// CRichEditUI: multi-line rich text. Its content is a QTextDocument, set as
// plain text (SetText) or HTML-ish markup (SetHtml); it paints the document
// wrapped to its width, scrolled by the wheel. While focused a native
// QTextEdit sharing the same document lies over it (when the window has a
// host widget), so typed text and formatting land in the document directly.
// Notifications: "setfocus", "textchanged", "killfocus". Return starts a new
// line; "maxchar" limits the length of the plain text.

#include <QTextDocument>
#include <QTextEdit>

#include "dui/native_edit.h"

namespace zodez {

class CRichEditUI : public CNativeEditUI<QTextEdit> {
 public:
  CRichEditUI();
  ~CRichEditUI() override;
  CDuiString GetClass() const override { return "RichEdit"; }

  // Plain text in and out (formatting is dropped by SetText).
  void SetText(const CDuiString& text) override;
  // Rich content in and out; markup Qt's rich-text subset does not know is
  // shown as its text.
  void SetHtml(const QString& html);
  QString GetHtml() const;
  QTextDocument& GetDocument() { return m_doc; }

  int GetMaxChar() const { return m_nMaxChar; }
  void SetMaxChar(int max);

  // Vertical scrolling of a document taller than the control (layout units).
  int GetScrollPos() const { return m_nScrollY; }
  int GetScrollRange() const;
  void SetScrollPos(int y);
  void EndDown() { SetScrollPos(GetScrollRange()); }

  void SetPos(RECT rc) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(QPainter& painter) override;

 protected:
  // The overlay covers the whole control.
  RECT NativeRect() const override { return m_rcItem; }

 private:
  void LayOutDocument();
  void OpenNative() override;
  void CloseNative() override;
  // After any change of the document: length limit, label text, notify.
  void DocumentChanged(bool notify);
  void TypeText(const QString& text);
  void DeleteLastChar();

  QTextDocument m_doc;
  bool m_bInChange = false;
  int m_nMaxChar = 32767;
  int m_nScrollY = 0;
  int m_nScrollStep = 20;
};

}  // namespace zodez
