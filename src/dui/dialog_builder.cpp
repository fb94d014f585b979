/*
 * Turns layout XML into a control tree. CControlFactory maps tag names to create functions.
 * CDialogBuilder::Create resets its problem lists and counters, then calls Build. Build loads the
 * XML, hands the <Window> attributes, fonts, defaults and styles to the paint manager, and walks
 * the remaining elements with an explicit stack. Each element becomes a control from the factory
 * or the callback, receives the manager, its per-class defaults and its own attributes, and is
 * added to its parent container. <Include> runs Build again with the same Context and counters,
 * and each rejected piece is logged through Problem and left out.
 */
#include "dui/dialog_builder.h"

#include <QFile>
#include <pugixml.hpp>

#include "dui/combo.h"
#include "dui/dui_log.h"
#include "dui/edit.h"
#include "dui/list.h"
#include "dui/menu.h"
#include "dui/paint_manager.h"
#include "dui/palette.h"
#include "dui/progress.h"
#include "dui/resource_manager.h"
#include "dui/rich_edit.h"

namespace zodez {
namespace {

// Create function for type T; each builtin entry below stores one instantiation of it as a plain
// CreateClass function pointer.
template <class T>
CControlUI* Make() {
  return new T();
}

// pugixml hands out char strings; this wraps them for the QString-based attribute and factory
// code.
QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

// ------------------------------------------------------------- factory

CControlFactory::CControlFactory() {
  // Tag names of the library's own classes. RegistControl can add more, or replace one of these,
  // because QHash::insert overwrites an existing key.
  const std::pair<const char*, CreateClass> builtins[] = {
      {"Control", &Make<CControlUI>},
      {"Container", &Make<CContainerUI>},
      {"VerticalLayout", &Make<CVerticalLayoutUI>},
      {"HorizontalLayout", &Make<CHorizontalLayoutUI>},
      {"TabLayout", &Make<CTabLayoutUI>},
      {"Label", &Make<CLabelUI>},
      {"Text", &Make<CTextUI>},
      {"Button", &Make<CButtonUI>},
      {"Option", &Make<COptionUI>},
      {"CheckBox", &Make<CCheckBoxUI>},
      {"Progress", &Make<CProgressUI>},
      {"Slider", &Make<CSliderUI>},
      {"Edit", &Make<CEditUI>},
      {"RichEdit", &Make<CRichEditUI>},
      {"Combo", &Make<CComboUI>},
      {"List", &Make<CListUI>},
      {"ListLabelElement", &Make<CListLabelElementUI>},
      {"ListContainerElement", &Make<CListContainerElementUI>},
      {"ListHeader", &Make<CListHeaderUI>},
      {"ListHeaderItem", &Make<CListHeaderItemUI>},
      {"ColorPalette", &Make<CColorPaletteUI>},
      {"Busy", &Make<CBusyUI>},
      {"Menu", &Make<CMenuUI>},
      {"MenuElement", &Make<CMenuElementUI>},
  };
  for (const auto& [name, create] : builtins) m_classes.insert(name, create);
}

CControlFactory& CControlFactory::GetInstance() {
  // Function-local static: it is built on the first call, and the builtins are registered by the
  // constructor before any lookup.
  static CControlFactory factory;
  return factory;
}

void CControlFactory::RegistControl(const CDuiString& className, CreateClass create) {
  // Empty names and null create functions are ignored; registering a name again replaces the
  // earlier function.
  if (!className.isEmpty() && create) m_classes.insert(className, create);
}

bool CControlFactory::IsKnown(const CDuiString& className) const {
  // Same two-step lookup as CreateControl, so for "SelectPanel" either "SelectPanel" or
  // "CSelectPanelUI" being registered counts as known.
  return m_classes.contains(className) || m_classes.contains("C" + className + "UI");
}

CControlUI* CControlFactory::CreateControl(const CDuiString& className) const {
  // Classes may be registered under their C++ name ("CSelectPanelUI") and
  // used in layouts by their tag ("SelectPanel").
  CreateClass create = m_classes.value(className, nullptr);
  if (!create) create = m_classes.value("C" + className + "UI", nullptr);
  // Null when neither spelling is registered; Build then asks its callback.
  return create ? create() : nullptr;
}

// ------------------------------------------------------------- builder

struct CDialogBuilder::Context {
  // callback and manager are passed unchanged into every included layout of one Create call.
  IDialogBuilderCallback* callback = nullptr;
  CPaintManagerUI* manager = nullptr;
  CControlUI* first = nullptr;
};

// Keeps the message for Problems() and also sends it to the log sink.
void CDialogBuilder::Problem(const QString& text) {
  m_problems.append(text);
  DuiWarn(text);
}

CControlUI* CDialogBuilder::Create(const CDuiString& xml, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  // These lists and counters describe only the latest Create. m_included is shared by all nested
  // Build calls, so kMaxIncludes bounds the total across the whole include tree.
  m_problems.clear();
  m_unknown.clear();
  m_created = 0;
  m_included = 0;
  Context context{callback, manager, nullptr};
  return Build(xml, context, parent, 0);
}

namespace {

// Reads XML (text or a skin file) into DOC; the source name for messages.
bool LoadLayout(const QString& xml, pugi::xml_document& doc, QString& source, QString& error) {
  pugi::xml_parse_result result;
  // Text whose first non-blank character is '<' is parsed as XML itself; anything else is a name
  // resolved through the resource index and the skin path.
  if (xml.trimmed().startsWith('<')) {
    source = "<inline layout>";
    const QByteArray bytes = xml.toUtf8();
    result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  } else {
    const QString path = CPaintManagerUI::ResolvePath(CResourceManager::GetInstance().GetXmlPath(xml));
    source = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      error = QString("layout \"%1\" cannot be opened").arg(path);
      return false;
    }
    const QByteArray bytes = file.readAll();
    result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  if (!result) {
    // result.offset is the byte position in the buffer where pugixml stopped.
    error = QString("layout %1 is malformed at byte %2: %3").arg(source).arg(result.offset).arg(result.description());
    return false;
  }
  return true;
}

// Parses "w,h": ok only for exactly two integers, both non-negative. "800,600" gives {800, 600};
// "800" or "-1,5" sets ok to false.
SIZE ParsePair(const QString& text, bool& ok) {
  const QStringList parts = text.split(',');
  ok = parts.size() == 2;
  if (!ok) return {};
  bool a = false, b = false;
  const SIZE size{parts[0].trimmed().toInt(&a), parts[1].trimmed().toInt(&b)};
  ok = a && b && size.cx >= 0 && size.cy >= 0;
  return size;
}

}  // namespace

// Returns the first control this layout placed, counting controls that came from includes, or
// null. Every control this function rejects is deleted here.
CControlUI* CDialogBuilder::Build(const QString& xml, Context& context, CControlUI* parent, int includeDepth) {
  pugi::xml_document doc;
  QString source, error;
  if (!LoadLayout(xml, doc, source, error)) {
    Problem(error);
    return nullptr;
  }
  pugi::xml_node top = doc.document_element();
  if (!top) {
    Problem(QString("layout %1 is empty").arg(source));
    return nullptr;
  }
  // The manager may be null: window settings, fonts, defaults and styles are then skipped, while
  // controls are still built.
  CPaintManagerUI* manager = context.manager;

  // Window settings and shared resources live in <Window>; a layout meant
  // for inclusion has its control as the root element instead.
  std::vector<pugi::xml_node> controls;
  if (std::string_view(top.name()) == "Window") {
    for (pugi::xml_attribute a : top.attributes()) {
      const QString name = Utf8(a.name());
      const QString value = Utf8(a.value());
      // ok starts false, so any window attribute not handled below is also reported as bad.
      bool ok = false;
      RECT rc;
      if (name == "size") {
        const SIZE s = ParsePair(value, ok);
        if (ok && manager) manager->SetInitSize(s.cx, s.cy);
      } else if (name == "mininfo") {
        const SIZE s = ParsePair(value, ok);
        if (ok && manager) manager->SetMinInfo(s.cx, s.cy);
      } else if (name == "maxinfo") {
        const SIZE s = ParsePair(value, ok);
        if (ok && manager) manager->SetMaxInfo(s.cx, s.cy);
      } else if (name == "caption") {
        ok = ParseRect(value, rc);
        if (ok && manager) manager->SetCaptionRect(rc);
      } else if (name == "sizebox") {
        ok = ParseRect(value, rc);
        if (ok && manager) manager->SetSizeBox(rc);
      } else if (name == "roundcorner" || name == "title") {
        ok = true;  // frameless windows here are square; titles come from code
      }
      if (!ok) Problem(QString("%1: bad window attribute %2=\"%3\"").arg(source, name, value));
    }
    for (pugi::xml_node node : top.children()) {
      // Text, comments and other non-element nodes are skipped.
      if (node.type() != pugi::node_element) continue;
      const std::string_view tag = node.name();
      if (tag == "Font") {
        if (!manager) continue;
        const QString family = Utf8(node.attribute("name").value());
        // Size defaults to 12. A <Font> with neither an id nor default="true" registers nothing.
        const int size = node.attribute("size").as_int(12);
        const bool bold = node.attribute("bold").as_bool();
        const bool underline = node.attribute("underline").as_bool();
        const bool italic = node.attribute("italic").as_bool();
        if (node.attribute("id")) manager->AddFont(node.attribute("id").as_int(), family, size, bold, underline, italic);
        if (node.attribute("default").as_bool()) manager->SetDefaultFont(family, size, bold, underline, italic);
      } else if (tag == "Default") {
        if (manager) manager->AddDefaultAttributeList(Utf8(node.attribute("name").value()), Utf8(node.attribute("value").value()));
      } else if (tag == "Style") {
        if (manager) manager->AddStyle(Utf8(node.attribute("name").value()), Utf8(node.attribute("value").value()));
      } else {
        // Every other element under <Window> is a control, built by the walk below.
        controls.push_back(node);
      }
    }
  } else {
    // A layout meant for inclusion has its control as the root element.
    controls.push_back(top);
  }

  CControlUI* first = nullptr;
  // Iterative walk: (element, parent control, depth).
  struct Pending {
    pugi::xml_node node;
    CControlUI* parent;
    int depth;
  };
  std::vector<Pending> stack;
  // Pushed in reverse so that the first element pops first; top-level items start at depth 0 under
  // PARENT.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) stack.push_back({*it, parent, 0});
  while (!stack.empty()) {
    const Pending item = stack.back();
    stack.pop_back();
    const QString tag = Utf8(item.node.name());
    // Depth counts nesting within this file only. An included file restarts at 0, and
    // kMaxIncludeDepth bounds include nesting instead.
    if (item.depth > kMaxDepth) {
      Problem(QString("%1: <%2> is nested too deeply; left out").arg(source, tag));
      continue;
    }
    if (tag == "Include") {
      const QString file = Utf8(item.node.attribute("source").value());
      // Repeats the include; a missing attribute gives 1, and the value is clamped to 1..100, so
      // count="0" gives 1 and count="500" gives 100.
      const int count = std::clamp(item.node.attribute("count").as_int(1), 1, 100);
      if (includeDepth >= kMaxIncludeDepth) {
        Problem(QString("%1: includes nest too deeply at \"%2\"; left out").arg(source, file));
        continue;
      }
      for (int i = 0; i < count; ++i) {
        // Includes of includes repeated many times would multiply.
        if (++m_included > kMaxIncludes) {
          Problem(QString("%1: more than %2 includes; \"%3\" left out").arg(source).arg(kMaxIncludes).arg(file));
          break;
        }
        // The included layout attaches its own top-level controls to item.parent; only when there
        // is no parent must the result be kept or deleted here.
        CControlUI* included = Build(file, context, item.parent, includeDepth + 1);
        if (!first) {
          first = included;
        } else if (included && !item.parent) {
          Problem(QString("%1: a layout has one top-level control; \"%2\" left out").arg(source, file));
          delete included;
        }
      }
      continue;
    }
    if (tag == "Font" || tag == "Default" || tag == "Style") {
      Problem(QString("%1: <%2> belongs directly under <Window>; ignored").arg(source, tag));
      continue;
    }
    // m_created spans the whole Create, includes too. The break drops every element still on the
    // stack.
    if (m_created >= kMaxControls) {
      Problem(QString("%1: more than %2 controls; the rest is left out").arg(source).arg(kMaxControls));
      break;
    }
    CControlUI* control = CControlFactory::GetInstance().CreateControl(tag);
    // The factory is asked first, so the callback only sees tags that nothing has registered.
    if (!control && context.callback) control = context.callback->CreateControl(tag);
    if (!control) {
      // Each unknown tag is recorded once however often it appears, while every occurrence still
      // logs a problem.
      if (!m_unknown.contains(tag)) m_unknown.append(tag);
      Problem(QString("%1: unknown control class \"%2\"; left out").arg(source, tag));
      continue;
    }
    ++m_created;
    if (manager) {
      // Styles and option groups need the window before the attributes.
      control->SetManager(manager, nullptr, false);
      // Per-class defaults go first, so the element's own attributes, applied next, override them.
      const CDuiString defaults = manager->GetDefaultAttributeList(tag);
      if (!defaults.isEmpty()) control->ApplyAttributeList(defaults);
    }
    for (pugi::xml_attribute a : item.node.attributes()) control->SetAttribute(Utf8(a.name()), Utf8(a.value()));

    if (!item.parent && first) {
      // Nothing would own a second top-level control.
      Problem(QString("%1: a layout has one top-level control; <%2> left out").arg(source, tag));
      delete control;
      continue;
    }
    if (item.parent) {
      // Only containers take children, and Add may also refuse. In either case the control is
      // deleted rather than left unowned.
      auto* container = dynamic_cast<CContainerUI*>(item.parent);
      if (!container || !container->Add(control)) {
        Problem(QString("%1: <%2> cannot hold <%3>; left out").arg(source, item.parent->GetClass(), tag));
        delete control;
        continue;
      }
    }
    // The first control that is placed becomes the result; later top-level ones are rejected
    // above.
    if (!first) first = control;
    // Children go on the stack in reverse so they are added in order.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : item.node.children()) {
      if (child.type() == pugi::node_element) children.push_back(child);
    }
    // The control itself stays in the tree; only its element children are dropped.
    if (!children.empty() && !dynamic_cast<CContainerUI*>(control)) {
      Problem(QString("%1: <%2> is not a container; its children are left out").arg(source, tag));
      continue;
    }
    // Children get depth + 1 and this control as their parent; the reverse push keeps document
    // order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, control, item.depth + 1});
  }
  return first;
}

}  // namespace zodez
