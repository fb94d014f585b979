/*
 * Implements the overlay life shared by the edits, compiled only for QLineEdit and QTextEdit
 * through the explicit instantiations at the end. Focus events drive it. UIEVENT_SETFOCUS calls
 * the subclass's OpenNative, with NewNative and PlaceNative as the helpers to build and position
 * the editor. Losing focus or hiding runs CloseNative, which detaches the overlay through
 * TakeNative and returns keyboard focus to the host widget. m_native is a QPointer, so it reads
 * null once Qt deletes the editor.
 */
#include "dui/native_edit.h"

#include <QLineEdit>
#include <QTextEdit>

#include "dui/paint_manager.h"

namespace zodez {

template <class Native>
CNativeEditUI<Native>::~CNativeEditUI() {
  // The QPointer is null if the editor is already gone, so only a live overlay is deleted here.
  if (m_native) delete m_native.data();
}

template <class Native>
void CNativeEditUI<Native>::SetReadOnly(bool on) {
  m_bReadOnly = on;
  // An open overlay is updated too, so the change takes effect while editing.
  if (m_native) m_native->setReadOnly(on);
}

template <class Native>
void CNativeEditUI<Native>::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  if (!visible) CloseNative();
}

template <class Native>
void CNativeEditUI<Native>::SetPos(RECT rc) {
  CLabelUI::SetPos(rc);
  // Keeps the overlay over the text as the layout moves the control.
  PlaceNative();
}

template <class Native>
void CNativeEditUI<Native>::SetAttribute(const QString& name, const QString& value) {
  DWORD color = 0;
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "nativebkcolor" && ParseColor(value, color)) {
    m_dwNativeBkColor = color;
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

template <class Native>
void CNativeEditUI<Native>::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      // A disabled control opens no overlay and sends no "setfocus".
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
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_DBLCLICK:
      // Mouse input is dropped rather than passed to the label; clicks go straight to the overlay.
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

template <class Native>
void CNativeEditUI<Native>::CloseNative() {
  // Focus goes back to the host only when an overlay was actually open.
  if (TakeNative()) FocusHost();
}

template <class Native>
void CNativeEditUI<Native>::PlaceNative() {
  if (!m_native || !m_pManager) return;
  const double s = m_pManager->GetScale();
  const RECT rc = NativeRect();
  // Layout units are multiplied by the manager's scale to get widget pixels, with fractions
  // truncated: a left edge of 10 at scale 1.5 becomes 15.
  m_native->setGeometry(static_cast<int>(rc.left * s), static_cast<int>(rc.top * s), static_cast<int>(rc.Width() * s),
                        static_cast<int>(rc.Height() * s));
}

template <class Native>
Native* CNativeEditUI<Native>::NewNative() {
  if (m_native || !m_pManager || !m_pManager->GetTarget() || !m_pManager->GetTarget()->HostWidget()) return nullptr;
  auto* native = new Native(m_pManager->GetTarget()->HostWidget());
  m_native = native;
  native->setFont(m_pManager->GetFont(GetFont()));
  native->setReadOnly(m_bReadOnly);
  // A zero text colour falls back to a fixed default.
  const QColor text = ToQColor(GetTextColor() ? GetTextColor() : 0xFF000000);
  // The stylesheet is scoped to the editor's Qt class name, so it styles only that widget type.
  native->setStyleSheet(QString("%1{background:%2;color:%3;border:none;}")
                            .arg(QLatin1String(Native::staticMetaObject.className()),
                                 ToQColor(m_dwNativeBkColor).name(QColor::HexArgb), text.name(QColor::HexArgb)));
  return native;
}

template <class Native>
Native* CNativeEditUI<Native>::TakeNative() {
  Native* native = m_native.data();
  if (!native) return nullptr;
  // The pointer is cleared before hiding, so any handler reached from hide finds no overlay.
  m_native = nullptr;
  native->hide();
  native->deleteLater();
  return native;
}

template <class Native>
void CNativeEditUI<Native>::FocusHost() {
  if (m_pManager && m_pManager->GetTarget() && m_pManager->GetTarget()->HostWidget()) {
    m_pManager->GetTarget()->HostWidget()->setFocus(Qt::OtherFocusReason);
  }
}

template class CNativeEditUI<QLineEdit>;
template class CNativeEditUI<QTextEdit>;

}  // namespace zodez
