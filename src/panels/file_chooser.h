#pragma once
// The file dialogs the panels open, behind a small interface: the program
// uses Qt's dialogs, tests answer with a fake.

#include <filesystem>
#include <memory>

#include "dui/dui_string.h"

class QWidget;

namespace zodez {

class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // A file to read, or an empty path when the user cancelled.
  virtual std::filesystem::path OpenFile(const CDuiString& title, const CDuiString& filter) = 0;
  // A file to write, or an empty path when the user cancelled.
  virtual std::filesystem::path SaveFile(const CDuiString& title, const CDuiString& filter,
                                         const CDuiString& defaultSuffix) = 0;
};

// The filter of profile files. Profile files end in ".Json", exported ones
// often in ".json": the pattern takes the extension in any letter case,
// while the dialog shows only "Profile Files(*.json)".
CDuiString ProfileFileFilter();

// Qt's file dialogs, owned by PARENT's window (PARENT may be null).
std::unique_ptr<IFileChooser> MakeQtFileChooser(QWidget* parent);

}  // namespace zodez
