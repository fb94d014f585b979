/*
 * Implements IFileChooser with modal Qt file dialogs parented to the widget given to
 * MakeQtFileChooser. Both OpenFile and SaveFile configure a dialog and run it through Run, which
 * returns the first chosen file or an empty path when the user cancels.
 */
#include <QFileDialog>
#include <QPointer>

#include "panels/file_chooser.h"

namespace zodez {
namespace {

class QtFileChooser : public IFileChooser {
 public:
  explicit QtFileChooser(QWidget* parent) : m_parent(parent) {}

  std::filesystem::path OpenFile(const CDuiString& title, const CDuiString& filter) override {
    QFileDialog dialog(m_parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single file that already exists can be accepted.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
  }

  std::filesystem::path SaveFile(const CDuiString& title, const CDuiString& filter,
                                 const CDuiString& defaultSuffix) override {
    QFileDialog dialog(m_parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets DEFAULT_SUFFIX appended.
    dialog.setDefaultSuffix(defaultSuffix);
    return Run(dialog);
  }

 private:
  static std::filesystem::path Run(QFileDialog& dialog) {
    // The filter's patterns are long (any letter case); show its name only.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Only the first selected file is returned.
    return std::filesystem::path(dialog.selectedFiles().first().toStdString());
  }

  // QPointer becomes null if the parent widget is destroyed, and the dialog then opens without a
  // parent.
  QPointer<QWidget> m_parent;
};

}  // namespace

std::unique_ptr<IFileChooser> MakeQtFileChooser(QWidget* parent) {
  return std::make_unique<QtFileChooser>(parent);
}

}  // namespace zodez
