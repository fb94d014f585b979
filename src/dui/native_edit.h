#pragma once
// CNativeEditUI<Native>: what the one-line edit (Native = QLineEdit) and the
// rich edit (QTextEdit) share. Both paint like a label; while one has the
// focus a native Qt editor lies over it in the window's host widget, so
// typing, selection and input methods are the toolkit's. This base owns that
// overlay's life: opened on "setfocus", closed when the control hides,
// styled with "nativebkcolor" and the text colour, kept read-only with the
// control, and the keyboard focus handed back to the host when it closes.
// Mouse presses belong to the overlay, so the control ignores them.

#include <QPointer>

#include "dui/label.h"

class QLineEdit;
class QTextEdit;

namespace zodez {

template <class Native>
class CNativeEditUI : public CLabelUI {
 public:
  ~CNativeEditUI() override;

  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool on);
  // The native editor while focused, else null.
  Native* GetNativeEdit() const { return m_native.data(); }
  bool IsTabStop() const override { return true; }

  void SetVisible(bool visible = true) override;
  void SetPos(RECT rc) override;
  void SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(TEventUI& event) override;

 protected:
  virtual void OpenNative() = 0;
  virtual void CloseNative();
  // Where the overlay lies, in layout units: the text rectangle.
  virtual RECT NativeRect() const { return TextRect(); }
  void PlaceNative();
  // A new overlay in the host widget with this control's font, read-only
  // state and colours, remembered as the overlay; null while one is open or
  // when the window has no host widget (headless).
  Native* NewNative();
  // Forgets the overlay: hidden now, deleted by the event loop later (the
  // call may come from one of its own signals). Null when none was open.
  Native* TakeNative();
  void FocusHost();

  QPointer<Native> m_native;

 private:
  bool m_bReadOnly = false;
  DWORD m_dwNativeBkColor = 0xFFFFFFFF;
};

extern template class CNativeEditUI<QLineEdit>;
extern template class CNativeEditUI<QTextEdit>;

}  // namespace zodez
