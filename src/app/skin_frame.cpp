/*
 * Runs the drop-down skin picker. Open builds the window, InitWindow scales it like the anchor's
 * window, and PlaceUnderAnchor puts it under the anchor. Notify maps clicks, by control name, to
 * page switches, colour broadcasts or picture choices. Preset pictures and reset are broadcast and
 * then stored through WriteSkinIni, while a custom file from the chooser is only broadcast.
 * m_choosing is shared by reference with the deactivation filter, so the picker stays open while
 * the file dialog holds the focus, and the frame deletes itself in OnFinalMessage.
 */
#include "app/skin_frame.h"

#include <QEvent>
#include <QFileDialog>
#include <QWidget>

#include "dui/container.h"
#include "platform/app_paths.h"
#include "platform/atomic_file.h"

namespace zodez {
namespace {

// Names match case-insensitively, so "Skin_Custom" and "skin_custom" take the same branch.
bool NameIs(const CControlUI* control, const char* name) {
  return control->GetName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The picker closes as soon as it loses the focus, unless it is asking for
// a file.
class CloseOnDeactivate : public QObject {
 public:
  CloseOnDeactivate(QObject* parent, CSkinFrame& frame, const bool& choosing)
      : QObject(parent), m_frame(frame), m_choosing(choosing) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a WindowDeactivate while no dialog is open closes the picker, with IDCANCEL; the event
    // is still passed on and never swallowed.
    if (event->type() == QEvent::WindowDeactivate && !m_choosing) m_frame.Close(IDCANCEL);
    return QObject::eventFilter(watched, event);
  }

 private:
  CSkinFrame& m_frame;
  // Held by reference, so the filter sees the frame's current flag rather than its value when the
  // filter was installed.
  const bool& m_choosing;
};

}  // namespace

bool WriteSkinIni(const std::filesystem::path& folder, bool chosen, const QString& image) {
  // A line break in IMAGE would start a new key or section in the ini text, so such names are
  // refused before any folder is created.
  if (image.contains('\n') || image.contains('\r')) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  // For chosen true and image "a.png" the text is "[SKINIMAGE]\nFLAGS=1\nIMAGE=a.png\n".
  const std::string text = "[SKINIMAGE]\nFLAGS=" + std::string(chosen ? "1" : "0") +
                           "\nIMAGE=" + image.toStdString() + "\n";
  return WriteFileAtomic(folder / kSkinIniName, text);
}

std::optional<QString> ChoosePictureFile(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"(*.png) (*.png)", "(*.*) (*)"});
  dialog.setDefaultSuffix("png");
  dialog.selectFile("*.png");
  // A cancel, or an accepted dialog with no selection, gives nullopt; otherwise the first selected
  // path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

CSkinFrame::CSkinFrame(HWND owner, CControlUI* anchor, std::filesystem::path userDataFolder)
    : m_owner(owner),
      m_anchor(anchor),
      m_userDataFolder(std::move(userDataFolder)),
      m_choosePicture(ChoosePictureFile) {}

CSkinFrame* CSkinFrame::Open(HWND owner, CControlUI* anchor) {
  auto* frame = new CSkinFrame(owner, anchor, AppPaths::Current().UserDataFolder());
  // When creation fails, the caller gets null and the frame is deleted here; once the window
  // exists, the frame frees itself in OnFinalMessage.
  if (!frame->Create(owner, "skinframe", WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)) {
    delete frame;
    return nullptr;
  }
  // Placed after Create, because PlaceUnderAnchor does nothing until GetHWND returns a host.
  frame->PlaceUnderAnchor();
  frame->ShowWindow(true, true);
  return frame;
}

Qt::WindowFlags CSkinFrame::HostFlags(DWORD /*style*/) const {
  return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

void CSkinFrame::InitWindow() {
  // Drawn at the scale of the window it drops from; a new paint manager
  // would otherwise start unscaled under a scaled main window.
  if (m_anchor && m_anchor->GetManager()) m_pm.SetScale(m_anchor->GetManager()->GetScale());
  // The filter is parented to the host widget, so Qt deletes it with that widget.
  if (HWND host = GetHWND()) host->installEventFilter(new CloseOnDeactivate(host, *this, m_choosing));
}

void CSkinFrame::PlaceUnderAnchor() {
  HWND host = GetHWND();
  if (!host || !m_anchor || !m_anchor->GetManager()) return;
  // Layout units of the owner and of the picker, in pixels.
  const CPaintManagerUI& ownerPm = *m_anchor->GetManager();
  const RECT& anchor = m_anchor->GetPos();
  // x puts the picker's right edge on the anchor's right edge. With both scales at 1.5,
  // anchor.right 200 and an init width of 100, x = 300 - 150 = 150; y is the anchor's scaled
  // bottom.
  const QPoint corner(ownerPm.Scale(anchor.right) - m_pm.Scale(m_pm.GetInitSize().cx), ownerPm.Scale(anchor.bottom));
  // corner is in owner-widget coordinates, and mapToGlobal turns it into screen coordinates for
  // the top-level popup; without an owner it is used as it is.
  host->move(m_owner ? m_owner->mapToGlobal(corner) : corner);
}

void CSkinFrame::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  CControlUI* sender = msg.pSender;
  if (NameIs(sender, "skin_image_btn")) {
    // Preset picture buttons carry their image path in their user data, and this choice is written
    // with FLAGS=1.
    ChoosePicture(sender->GetUserData(), true);
  } else if (NameIs(sender, "skin_color_btn")) {
    // A colour is only broadcast, as the button's background colour; nothing goes to the ini file.
    SkinChangedObserver().Broadcast({true, sender->GetBkColor(), CDuiString()});
  } else if (NameIs(sender, "skin_color")) {
    ShowPage(1);
  } else if (NameIs(sender, "skin_image")) {
    ShowPage(0);
  } else if (NameIs(sender, "skin_reset")) {
    // Reset goes back to the default background and writes FLAGS=0.
    ChoosePicture(kDefaultBackground, false);
  } else if (NameIs(sender, "skin_Custom")) {
    ChooseCustomPicture();
  }
}

void CSkinFrame::ChoosePicture(const QString& picture, bool chosen) {
  // Broadcast comes before the write, so listeners update even when the ini file cannot be
  // written.
  SkinChangedObserver().Broadcast({false, 0, picture});
  WriteSkinIni(m_userDataFolder, chosen, picture);
}

void CSkinFrame::ChooseCustomPicture() {
  if (!m_choosePicture) return;
  // Raised around the modal call, so the deactivation filter leaves the picker open while the
  // dialog has the focus.
  m_choosing = true;
  const std::optional<QString> file = m_choosePicture(GetHWND());
  m_choosing = false;
  // An empty path is treated like a cancel.
  if (file && !file->isEmpty()) SkinChangedObserver().Broadcast({false, 0, *file});
}

void CSkinFrame::ShowPage(int page) {
  // Page 0 is the picture page and page 1 the colour page; a missing or non-tab "skin_tab" does
  // nothing.
  if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_pm.FindControl("skin_tab"))) tabs->SelectItem(page);
}

void CSkinFrame::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // Nothing may touch members after this, since the object is gone.
  delete this;
}

}  // namespace zodez
