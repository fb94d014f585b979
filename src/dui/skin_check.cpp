/*
 * Builds skin layouts without the program and checks them against what the program's code expects.
 * SkinBuildCallback gives the builder placeholder containers for program-only classes and expands
 * composite tags into the trees of other layouts. RenderLayout and the checks use that callback,
 * with a fresh CPaintManagerUI for each build. SkinChecker::CheckAll first points the resource
 * path at the skin, then loads the language key sets, then checks each layout file, and finally
 * builds each required layout to look up its names. LogCapture redirects the library's log lines
 * into a list for the time a build runs. Issues collect in m_issues, which CheckAll clears at its
 * start.
 */
#include "dui/skin_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <pugixml.hpp>

#include "dui/container.h"
#include "dui/dui_log.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"
#include "dui/resource_manager.h"
#include "dui/skin_registry.h"

namespace zodez {
namespace {

// Stands in for a control class of the program: a container that accepts
// whatever attributes the real class understands.
class CPlaceholderUI : public CVerticalLayoutUI {
 public:
  explicit CPlaceholderUI(QString cls) : m_class(std::move(cls)) {}
  CDuiString GetClass() const override { return m_class; }
  // The base class's attribute parsing runs with a sink that drops every line, so attributes meant
  // for the program's own class produce no log output. The sink that was active before is put back
  // afterwards, including any LogCapture that is running.
  void SetAttribute(const QString& name, const QString& value) override {
    const DuiLogSink old = SetDuiLogSink([](const QString&) {});
    CVerticalLayoutUI::SetAttribute(name, value);
    SetDuiLogSink(old);
  }

 private:
  // GetClass returns this value, so the built tree reports the layout's tag rather than the
  // vertical layout's class.
  QString m_class;
};

// Collects log lines while alive.
class LogCapture {
 public:
  // The lambda holds LINES by reference, so the list must outlive the capture. The sink it
  // replaces is kept so that it can be restored later.
  explicit LogCapture(QStringList& lines)
      : m_old(SetDuiLogSink([&lines](const QString& text) { lines.append(text); })) {}
  // Restoring the previous sink lets captures nest, provided they end in reverse order of
  // creation.
  ~LogCapture() { SetDuiLogSink(m_old); }
  // Copying is deleted so that the saved sink is restored exactly once.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

 private:
  DuiLogSink m_old;
};

// pugixml gives UTF-8 char pointers, and an empty string for a missing attribute, so a missing
// attribute converts to an empty QString.
QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

// Composite tags are tried first. The mapped layout is built with this same callback and manager,
// so composites nested inside it are expanded too. m_depth starts at 0 and allows builds at depths
// 0 to 3, so at most four composites nest. A fifth level, for example a layout that uses its own
// tag, skips the composite branch and falls through to the checks below.
CControlUI* SkinBuildCallback::CreateControl(const CDuiString& className) {
  const auto composite = CompositeLayouts().constFind(className);
  if (composite != CompositeLayouts().constEnd() && m_depth < 4) {
    ++m_depth;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(*composite, this, &m_manager);
    --m_depth;
    // A failed composite build falls through to the placeholder check instead of returning null at
    // once.
    if (root) return root;
  }
  // Null for any class in neither table, which leaves the tag to the builder.
  if (ProgramControlClasses().contains(className)) return new CPlaceholderUI(className);
  return nullptr;
}

void UseSkinFolder(const QString& skinDir) {
  // The path is stored as an absolute path, so later lookups do not depend on the working
  // directory.
  CPaintManagerUI::SetResourcePath(QDir(skinDir).absolutePath());
  if (QFileInfo::exists(QDir(skinDir).filePath("res.xml"))) CResourceManager::GetInstance().LoadResource();
}

// The manager, callback and capture live in the inner block. The old sink is therefore back before
// the collected lines are copied out. Problems with actions are appended to the same list.
QImage RenderLayout(const QString& layout, QSize size, QStringList* problems, const RenderActions& actions) {
  QStringList lines;
  QImage image;
  {
    LogCapture capture(lines);
    CPaintManagerUI manager;
    SkinBuildCallback callback(manager);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layout, &callback, &manager);
    if (root) {
      manager.AttachDialog(root);
      SIZE client{size.width(), size.height()};
      // A width or height of zero or less falls back to the layout's init size, and then to 800 x
      // 600. For example, a default QSize() (-1 x -1) on a layout with no init size renders at 800
      // x 600.
      if (client.cx <= 0 || client.cy <= 0) client = manager.GetInitSize();
      if (client.cx <= 0 || client.cy <= 0) client = {800, 600};
      // The first layout gives controls their positions before the actions run. Clicks and key
      // texts can change what is shown, so the tree is laid out again before painting.
      manager.Layout(client);
      for (const QString& name : actions.clicks) {
        if (CControlUI* control = manager.FindControl(name)) {
          control->Activate();
        } else {
          lines.append(QString("no control named \"%1\" to click").arg(name));
        }
      }
      for (const auto& [name, key] : actions.keyTexts) {
        if (CControlUI* control = manager.FindControl(name)) {
          // Resource text is switched on before the key is set, because keyTexts carry language
          // keys rather than display text.
          control->SetResourceText(true);
          control->SetText(key);
        } else {
          lines.append(QString("no control named \"%1\" to show \"%2\"").arg(name, key));
        }
      }
      manager.Layout(client);
      // The image takes the manager's scaled size, and the painter is scaled by the same factor,
      // so the tree paints in its own layout units.
      image = QImage(manager.Scale(client.cx), manager.Scale(client.cy), QImage::Format_ARGB32_Premultiplied);
      // The transparent fill keeps areas that no control paints empty in the image.
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.scale(manager.GetScale(), manager.GetScale());
      manager.Paint(painter, {0, 0, client.cx, client.cy});
    }
  }
  // PROBLEMS is filled even when nothing was built; in that case the returned image is null.
  if (problems) *problems = lines;
  return image;
}

// ----------------------------------------------------------------- checks

SkinChecker::SkinChecker(QString skinDir) : m_dir(std::move(skinDir)) {}

void SkinChecker::Add(const QString& file, const QString& kind, const QString& text) {
  m_issues.push_back({file, kind, text});
}

QStringList SkinChecker::Layouts() const {
  QStringList layouts;
  const QDir dir(m_dir);
  // Searches recursively for .xml files. A file that fails to load has an empty root name, so it
  // stays in the list and its build reports the failure.
  QDirIterator it(m_dir, {"*.xml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    pugi::xml_document doc;
    doc.load_file(QFile::encodeName(path).constData());
    const std::string_view root = doc.document_element().name();
    // The resource index and language files are not control layouts.
    if (root == "Res" || root == "Language") continue;
    layouts.append(dir.relativeFilePath(path));
  }
  // Sorting keeps the order of layouts, and so the order of issues, the same across runs.
  layouts.sort();
  return layouts;
}

// Only the top level of lang/ is read, in name order. A file that cannot be read, or that has no
// Language root, is reported and left out of m_languages, so it takes no part in key checks. A
// Text element without an id adds an empty key.
void SkinChecker::LoadLanguages() {
  m_languages.clear();
  const QDir langDir(QDir(m_dir).filePath("lang"));
  for (const QString& name : langDir.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
    pugi::xml_document doc;
    const QString path = langDir.filePath(name);
    if (!doc.load_file(QFile::encodeName(path).constData()) || !doc.child("Language")) {
      Add("lang/" + name, "language", "not a readable language file");
      continue;
    }
    QSet<QString> keys;
    for (pugi::xml_node text : doc.child("Language").children("Text")) keys.insert(Utf8(text.attribute("id").value()));
    m_languages.emplace_back("lang/" + name, keys);
  }
}

// The order of these steps matters. The resource path must be set before anything is resolved, and
// languages must be loaded before layouts, because CheckXmlAttributes compares keys against
// m_languages.
std::vector<SkinIssue> SkinChecker::CheckAll() {
  m_issues.clear();
  UseSkinFolder(m_dir);
  LoadLanguages();
  // With no language files the key checks have nothing to compare against, so this single issue
  // stands for all of them.
  if (m_languages.empty()) Add("lang", "language", "no language files");
  for (const QString& layout : Layouts()) CheckLayout(layout);
  CheckRequiredNames();
  return m_issues;
}

// Blank descriptions are skipped. The parsed file name is resolved through the resource manager's
// image path and then ResolvePath. A missing file is reported under its parsed name, not under the
// whole description.
void SkinChecker::CheckImage(const QString& layout, const QString& where, const QString& description) {
  if (description.trimmed().isEmpty()) return;
  const TDrawInfo info = CRenderEngine::ParseImageString(description);
  if (!info.valid) {
    Add(layout, "image", QString("%1: malformed image description \"%2\"").arg(where, description));
    return;
  }
  const QString path = CPaintManagerUI::ResolvePath(CResourceManager::GetInstance().GetImagePath(info.file));
  if (!QFileInfo(path).isFile()) Add(layout, "image", QString("%1: missing image \"%2\"").arg(where, info.file));
}

// The tree is walked depth-first with an explicit stack. Children are pushed in document order and
// popped from the back, so siblings are visited last to first. A file that cannot be read is
// skipped here.
void SkinChecker::CheckXmlAttributes(const QString& layout) {
  pugi::xml_document doc;
  if (!doc.load_file(QFile::encodeName(QDir(m_dir).filePath(layout)).constData())) return;  // reported by the build
  std::vector<pugi::xml_node> stack{doc.document_element()};
  while (!stack.empty()) {
    const pugi::xml_node node = stack.back();
    stack.pop_back();
    const QString tag = Utf8(node.name());
    // The label reads <Button name="ok"> when the node has a name, and <Button> when it does not.
    const QString where = QString("<%1%2>").arg(tag, node.attribute("name") ? QString(" name=\"%1\"").arg(Utf8(node.attribute("name").value())) : QString());
    auto checkPair = [&](const QString& name, const QString& value) {
      // Any attribute whose name ends in "image" counts as an image description, for example one
      // named hotimage.
      if (name.endsWith("image")) CheckImage(layout, where + " " + name, value);
    };
    // Default and Style nodes carry their attributes packed into one value string.
    // ForEachAttribute splits that string, and a parse failure becomes one attribute issue.
    if (tag == "Default" || tag == "Style") {
      QString error;
      if (!ForEachAttribute(Utf8(node.attribute("value").value()), checkPair, &error)) {
        Add(layout, "attribute", where + ": " + error);
      }
    } else {
      for (pugi::xml_attribute a : node.attributes()) checkPair(Utf8(a.name()), Utf8(a.value()));
    }
    // When resourcetext is set, text and tooltip hold language keys. Each key must appear in every
    // language file, and each file that lacks it gets its own issue.
    if (node.attribute("resourcetext").as_bool()) {
      for (const char* key : {"text", "tooltip"}) {
        const QString id = Utf8(node.attribute(key).value());
        if (id.isEmpty()) continue;
        for (const auto& [file, keys] : m_languages) {
          if (!keys.contains(id)) Add(layout, "language", QString("%1: key \"%2\" missing in %3").arg(where, id, file));
        }
      }
    }
    // Only element children are pushed; text and comment nodes carry no attributes.
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
}

void SkinChecker::CheckLayout(const QString& layout) {
  QStringList lines;
  {
    LogCapture capture(lines);
    CPaintManagerUI manager;
    SkinBuildCallback callback(manager);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layout, &callback, &manager);
    // The builder lists each unknown class once, so each is reported once per layout.
    for (const QString& cls : builder.UnknownClasses()) Add(layout, "class", QString("unknown class \"%1\"").arg(cls));
    if (root) {
      manager.AttachDialog(root);
      QHash<QString, int> names;
      // Counts every named control the walk passes to the lambda; unnamed controls are not
      // counted.
      root->Walk([&names](CControlUI* c) {
        if (!c->GetName().isEmpty()) ++names[c->GetName()];
        return false;
      });
      for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        // A name used 3 times gives "is used 3 times". Names in RepeatableNames are never
        // reported.
        if (it.value() > 1 && !RepeatableNames().contains(it.key())) Add(layout, "duplicate", QString("name \"%1\" is used %2 times").arg(it.key()).arg(it.value()));
      }
    }
  }
  for (const QString& line : lines) {
    // These lines are skipped because the class loop above already covers them.
    if (line.contains("unknown control class")) continue;  // reported once per class above
    Add(layout, "layout", line);
  }
  // Runs after the capture has ended, so its own problems go straight into issues rather than into
  // LINES.
  CheckXmlAttributes(layout);
}

void SkinChecker::CheckRequiredNames() {
  for (const RequiredLayoutNames& entry : RequiredNames()) {
    // Going through the resource manager lets an entry be either a file or an index name such as
    // XML_MAIN.
    const QString file = CResourceManager::GetInstance().GetXmlPath(entry.layout);
    if (!QFileInfo(CPaintManagerUI::ResolvePath(file)).isFile()) {
      Add(entry.layout, "required", "the layout the code needs is missing");
      continue;
    }
    QStringList ignored;
    // The capture is created once per loop pass, so the previous sink is restored at the end of
    // each pass, including after continue.
    LogCapture capture(ignored);
    CPaintManagerUI manager;
    SkinBuildCallback callback(manager);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(entry.layout, &callback, &manager);
    if (!root) continue;  // the layout check reports why
    manager.AttachDialog(root);
    for (const QString& name : entry.names) {
      // A missing name gives its own issue for each layout that requires it.
      if (!manager.FindControl(name)) Add(entry.layout, "required", QString("no control named \"%1\"").arg(name));
    }
  }
}

}  // namespace zodez
