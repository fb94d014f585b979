#pragma once
// CRichEditUI: multi-line text. It paints as wrapped text; while focused a
// native QPlainTextEdit lies over it (when the window has a host widget).
// Notifications: "setfocus", "textchanged", "killfocus". Return starts a
// new line; "maxchar" limits the length.

#include <QPlainTextEdit>
#include <QPointer>

#include "dui/label.h"

namespace zodez {

class CRichEditUI : public CLabelUI {
 public:
  CRichEditUI();
  ~CRichEditUI() override;
  CDuiString GetClass() const override { return "RichEdit"; }

  void SetText(const CDuiString& text) override;
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool on);
  int GetMaxChar() const { return m_nMaxChar; }
  void SetMaxChar(int max);
  QPlainTextEdit* GetNativeEdit() const { return m_native.data(); }

  void SetVisible(bool visible = true) override;
  void SetPos(RECT rc) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(QPainter& painter) override;

 private:
  void OpenNative();
  void CloseNative();
  void PlaceNative();
  void TakeTypedText(QString text);

  bool m_bReadOnly = false;
  int m_nMaxChar = 32767;
  DWORD m_dwNativeBkColor = 0xFFFFFFFF;
  QPointer<QPlainTextEdit> m_native;
};

}  // namespace zodez
