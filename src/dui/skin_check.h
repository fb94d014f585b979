#pragma once
// The skin author's checks and headless rendering, shared by the
// zodez-skin tool and the tests.

#include <QImage>
#include <QSet>
#include <QStringList>
#include <vector>

#include "dui/dialog_builder.h"

namespace zodez {

class CPaintManagerUI;

struct SkinIssue {
  QString file;  // skin-relative
  QString kind;  // "layout", "class", "image", "language", "duplicate", "required", "attribute"
  QString text;
};

// Builds layouts the way the program's windows do, without the program:
// its custom classes become placeholder containers and composite tags the
// trees of their layouts.
class SkinBuildCallback : public IDialogBuilderCallback {
 public:
  explicit SkinBuildCallback(CPaintManagerUI& manager) : m_manager(manager) {}
  CControlUI* CreateControl(const CDuiString& className) override;

 private:
  CPaintManagerUI& m_manager;
  int m_depth = 0;
};

// Sets the resource folder to SKIN_DIR and loads its "res.xml" if present.
void UseSkinFolder(const QString& skinDir);

// What is done to a built layout before it is drawn.
struct RenderActions {
  QStringList clicks;                       // controls activated, in order (a tab, an option)
  QList<QPair<QString, QString>> keyTexts;  // control name, language key it shows
};

// Renders LAYOUT (skin-relative, an index name, or XML text) at SIZE (the
// layout's own size when empty, else 800 x 600) after ACTIONS. PROBLEMS
// receives the builder's and painter's log lines, and names of ACTIONS that
// match no control. Null image when nothing was built.
QImage RenderLayout(const QString& layout, QSize size, QStringList* problems = nullptr,
                    const RenderActions& actions = {});

class SkinChecker {
 public:
  explicit SkinChecker(QString skinDir);
  // Checks every layout of the skin and the required names.
  std::vector<SkinIssue> CheckAll();
  QStringList Layouts() const;  // skin-relative layout files

 private:
  void CheckLayout(const QString& layout);
  void CheckXmlAttributes(const QString& layout);
  void CheckImage(const QString& layout, const QString& where, const QString& description);
  void CheckRequiredNames();
  void LoadLanguages();
  void Add(const QString& file, const QString& kind, const QString& text);

  QString m_dir;
  std::vector<SkinIssue> m_issues;
  std::vector<std::pair<QString, QSet<QString>>> m_languages;  // file, keys
};

}  // namespace zodez
