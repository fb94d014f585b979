#pragma once
// The background picker that drops down under the main window's skin
// button: picture and colour buttons, a reset and a custom picture. Each
// choice goes out through the skin-change broadcast; chosen pictures are
// also written to "main.ini" in the user data folder.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/skin_broadcast.h"
#include "dui/window.h"

namespace zodez {

inline constexpr const char* kDefaultBackground = "common/background.png";
inline constexpr const char* kSkinIniName = "main.ini";

// Writes [SKINIMAGE] FLAGS and IMAGE to FOLDER/main.ini atomically, creating
// FOLDER when missing. False (file untouched) when IMAGE holds a line break
// or the file cannot be written.
bool WriteSkinIni(const std::filesystem::path& folder, bool chosen, const QString& image);

class CSkinFrame : public WindowImplBase {
 public:
  // Asks for a picture file; nothing when the user cancels.
  using PictureChooser = std::function<std::optional<QString>(QWidget* parent)>;

  CSkinFrame(HWND owner, CControlUI* anchor, std::filesystem::path userDataFolder);
  // Creates the window under ANCHOR and shows it; the object deletes itself
  // when the window is gone. Returns null when the window cannot be made.
  static CSkinFrame* Open(HWND owner, CControlUI* anchor);

  void SetPictureChooser(PictureChooser chooser) { m_choosePicture = std::move(chooser); }
  // Places the window's top-right corner under the anchor's bottom-right one.
  void PlaceUnderAnchor();
  void Notify(TNotifyUI& msg) override;

 protected:
  CDuiString GetWindowClassName() const override { return "UISkinFrame"; }
  CDuiString GetSkinFile() override { return "skin.xml"; }
  Qt::WindowFlags HostFlags(DWORD style) const override;
  void InitWindow() override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void ChoosePicture(const QString& picture, bool chosen);
  void ChooseCustomPicture();
  void ShowPage(int page);

  HWND m_owner;
  CControlUI* m_anchor;
  std::filesystem::path m_userDataFolder;
  PictureChooser m_choosePicture;
  bool m_choosing = false;  // the file dialog is open: keep the picker
};

// The standard file-open dialog for a PNG picture.
std::optional<QString> ChoosePictureFile(QWidget* parent);

}  // namespace zodez
