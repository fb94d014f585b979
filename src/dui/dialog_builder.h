#pragma once
// Building control trees from layout files.
//
// CControlFactory maps class names (layout tags) to create functions; the
// library's own classes are there from the start and the program adds its
// custom ones with RegistControl. CDialogBuilder::Create reads a layout
// (a file of the skin, a name of the resource index, or XML text starting
// with '<'), creates a control per element, asks the callback for tags the
// factory does not know, applies per-class defaults, named styles and the
// element's attributes, and follows <Include source="..."/>. Bad input
// gives log lines and a tree without the bad pieces; never a crash.

#include <QHash>
#include <QStringList>
#include <functional>

#include "dui/control.h"

namespace zodez {

class CPaintManagerUI;

using CreateClass = CControlUI* (*)();

class CControlFactory {
 public:
  static CControlFactory& GetInstance();
  // Creates the control for CLASS_NAME ("Button" or "CButtonUI"), or null.
  CControlUI* CreateControl(const CDuiString& className) const;
  void RegistControl(const CDuiString& className, CreateClass create);
  bool IsKnown(const CDuiString& className) const;
  QStringList ClassNames() const { return m_classes.keys(); }

 private:
  CControlFactory();
  QHash<QString, CreateClass> m_classes;
};

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // The control for a tag the factory does not know, or null.
  virtual CControlUI* CreateControl(const CDuiString& className) = 0;
};

class CDialogBuilder {
 public:
  // Builds the tree of XML. With MANAGER, the layout's window settings
  // (size, caption, fonts, defaults, styles) go to it. With PARENT (a
  // container) the top-level controls are added to it. Returns the first
  // top-level control, or null when nothing could be built.
  CControlUI* Create(const CDuiString& xml, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // The old spelling with a resource type, which is always "file" here.
  CControlUI* Create(const CDuiString& xml, const char* /*type*/, IDialogBuilderCallback* callback,
                     CPaintManagerUI* manager, CControlUI* parent = nullptr) {
    return Create(xml, callback, manager, parent);
  }

  // What the last Create met that a skin author should fix.
  const QStringList& Problems() const { return m_problems; }
  // Class names the last Create could not create (unknown to everyone).
  const QStringList& UnknownClasses() const { return m_unknown; }
  // Controls created by the last Create (for the skin checker).
  int ControlCount() const { return m_created; }

  // Limits that keep hostile layouts bounded.
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxIncludeDepth = 8;
  static constexpr int kMaxControls = 100000;
  static constexpr int kMaxIncludes = 1000;  // per Create, counting repeats

 private:
  struct Context;
  CControlUI* Build(const QString& xml, Context& context, CControlUI* parent, int includeDepth);
  void Problem(const QString& text);

  QStringList m_problems;
  QStringList m_unknown;
  int m_created = 0;
  int m_included = 0;
};

}  // namespace zodez
