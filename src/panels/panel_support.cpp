/*
 * Helpers shared by the panels: tree searches scoped to a panel or to its ancestors, parsing of
 * numbered control names, dimming a control's colours along with disabling it, and turning the
 * damaged files that the file layer set aside into messages.
 */
#include "panels/panel_support.h"

#include "dui/label.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "profile/profile_paths.h"

namespace zodez {

// Walks up from CONTROL through its parents. A null CONTROL gives false.
bool IsInside(const CControlUI* control, const CControlUI* root) {
  for (const CControlUI* c = control; c; c = c->GetParent()) {
    if (c == root) return true;
  }
  return false;
}

CControlUI* FindInside(CControlUI* root, const CDuiString& name) {
  if (!root) return nullptr;
  return root->Walk([&name](CControlUI* c) { return c->GetName() == name; });
}

// Each step searches the whole subtree of one ancestor, so the closest ancestor that holds a match
// wins. Within that ancestor, the first control Walk matches is returned.
CControlUI* FindNearest(CControlUI* from, const CDuiString& name) {
  for (CControlUI* scope = from; scope; scope = scope->GetParent()) {
    if (CControlUI* found = FindInside(scope, name)) return found;
  }
  return nullptr;
}

// Everything after PREFIX must parse as an int. For example, "bullet_op_12" with prefix
// "bullet_op_" gives 12, while "bullet_op_", "bullet_op_x" and "bullet_op_-3" all give -1.
int NameIndex(const CDuiString& name, const char* prefix) {
  const QString head = QString::fromUtf8(prefix);
  if (!name.startsWith(head)) return -1;
  bool ok = false;
  const int index = name.mid(head.size()).toInt(&ok);
  return ok && index >= 0 ? index : -1;
}

// Colours change only for sliders and options; any other control just gets its enabled state.
void SetEnabledLook(CControlUI* control, bool enabled) {
  if (!control) return;
  control->SetEnabled(enabled);
  if (dynamic_cast<CSliderUI*>(control)) {
    control->SetAttribute("forecolor", enabled ? "#FF25907F" : "#FF3A4A4A");
    control->SetAttribute("thumbcolor", enabled ? "#FF3CC8B2" : "#FF5A626D");
  } else if (dynamic_cast<COptionUI*>(control)) {
    control->SetAttribute("selectedbkcolor", enabled ? "#FF25907F" : "#FF2F4A47");
  }
}

void ReportKeptDamagedFiles(IPanelMessages* messages) {
  if (!messages) return;
  const std::vector<KeptDamagedFile> kept = TakeKeptDamagedFiles();
  for (const KeptDamagedFile& file : kept) {
    // The language text's %1 is filled with the damaged file's name and %2 with the full path of
    // the kept copy. The message is shown as is, with textIsKey false.
    const QString text = CResourceManager::GetInstance().GetText("file_damaged_text");
    messages->ShowMessage(text.arg(QString::fromStdString(file.original.filename().string()),
                                   QString::fromStdString(file.kept.string())),
                          false);
  }
}

}  // namespace zodez
