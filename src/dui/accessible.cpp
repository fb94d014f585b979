/*
 * Exposes the windowless control tree to Qt's accessibility layer. Factory gives each
 * DuiHostWidget a HostAccessible whose single child is the root control, and every control below
 * it is wrapped by a ControlAccessible. InterfaceFor creates these lazily and caches their ids in
 * Registry by control pointer, so repeated queries return the same registered interface. A
 * ControlAccessible reads the live control on every call and keeps none of its state, which is why
 * ForgetAccessible must run when a control is destroyed. AccessibleRole maps a control to a role
 * by its class name, then by the base class it derives from.
 */
#include "dui/accessible.h"

#include <QAccessibleWidget>
#include <QHash>

#include "dui/container.h"
#include "dui/edit.h"
#include "dui/host_widget.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/progress.h"

namespace zodez {
namespace {

class ControlAccessible;

// Interfaces handed out per control, so Qt gets the same one each time.
QHash<CControlUI*, QAccessible::Id>& Registry() {
  // A function-local static, built on first use; entries leave it only through ForgetAccessible,
  // and each value is an id that Qt maps back to the interface it owns.
  static QHash<CControlUI*, QAccessible::Id> ids;
  return ids;
}

// Declared ahead because ControlAccessible's navigation methods call it, while its body needs the
// complete class.
QAccessibleInterface* InterfaceFor(CControlUI* control, QWidget* host);

// A list's header row is not one of its elements, but it is one of the
// controls a screen reader must reach, ahead of the rows.
QList<CControlUI*> ChildrenOf(CControlUI* control) {
  QList<CControlUI*> children;
  // The header goes first, so it is child 0 and the rows start at 1; a list with a hidden header
  // reports only its rows, and a control that is neither list nor container has no children.
  if (auto* list = dynamic_cast<CListUI*>(control); list && list->HeaderShown()) {
    children.append(list->GetHeader());
  }
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (int i = 0; i < container->GetCount(); ++i) children.append(container->GetItemAt(i));
  }
  return children;
}

class ControlAccessible : public QAccessibleInterface,
                          public QAccessibleValueInterface,
                          public QAccessibleActionInterface {
 public:
  // The host is held through QPointer, so it turns null if the widget is destroyed and isValid
  // fails; the control pointer is cleared only by Forget.
  ControlAccessible(CControlUI* control, QWidget* host) : m_control(control), m_host(host) {}

  bool isValid() const override { return m_control != nullptr && m_host != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_host ? m_host->window()->windowHandle() : nullptr; }

  QAccessibleInterface* parent() const override {
    if (!isValid()) return nullptr;
    // The root control has no parent control, so navigation climbs to the host widget's interface,
    // which Factory makes a HostAccessible.
    if (CControlUI* p = m_control->GetParent()) return InterfaceFor(p, m_host);
    return QAccessible::queryAccessibleInterface(m_host.data());
  }
  // Children are recomputed from the tree on every call, so counts and indices follow additions
  // and removals with no cache to refresh.
  int childCount() const override { return isValid() ? static_cast<int>(ChildrenOf(m_control).size()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (!isValid()) return nullptr;
    const QList<CControlUI*> children = ChildrenOf(m_control);
    return index >= 0 && index < children.size() ? InterfaceFor(children[index], m_host) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!isValid() || !child) return -1;
    const QList<CControlUI*> children = ChildrenOf(m_control);
    for (int i = 0; i < children.size(); ++i) {
      // InterfaceFor hands back the cached interface, so pointer equality identifies the child; a
      // child never asked for before gets its interface created here.
      if (InterfaceFor(children[i], m_host) == child) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!isValid()) return nullptr;
    for (CControlUI* c : ChildrenOf(m_control)) {
      QAccessibleInterface* iface = InterfaceFor(c, m_host);
      // The first visible child, in child order, whose screen rect holds the point wins; the point
      // is compared in the screen coordinates that rect() returns.
      if (c->IsVisible() && iface->rect().contains(x, y)) return iface;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!isValid() || !m_control->GetManager()) return nullptr;
    CControlUI* focus = m_control->GetManager()->GetFocus();
    // Climbs from the focused control; once some ancestor's parent is this control, the focused
    // control itself is returned, not the direct child that contains it. Focus on this control
    // itself, or no focus, gives null.
    for (CControlUI* c = focus; c; c = c->GetParent()) {
      if (c->GetParent() == m_control) return InterfaceFor(focus, m_host);
    }
    return nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name: {
        // An edit's text is its value; its tool tip says what it holds.
        const QString tip = m_control->GetToolTip();
        if (dynamic_cast<CEditUI*>(m_control) && !tip.isEmpty()) return tip;
        // Controls other than edits fall back to the tool tip only when their text is empty.
        const QString text = m_control->GetText();
        return text.isEmpty() ? tip : text;
      }
      case QAccessible::Description:
        return m_control->GetToolTip();
      case QAccessible::Value:
        if (auto* p = dynamic_cast<CProgressUI*>(m_control)) return QString::number(p->GetValue());
        if (dynamic_cast<CEditUI*>(m_control)) return m_control->GetText();
        return {};
      default:
        return {};
    }
  }
  void setText(QAccessible::Text t, const QString& text) override {
    // Only an edit takes a new value from an assistive tool; every other control and text kind
    // ignores the call.
    if (isValid() && t == QAccessible::Value && dynamic_cast<CEditUI*>(m_control)) m_control->SetText(text);
  }

  QRect rect() const override {
    if (!isValid() || !m_control->GetManager()) return {};
    const double s = m_control->GetManager()->GetScale();
    const RECT& rc = m_control->GetPos();
    // Positions are in unscaled layout units, so each side is multiplied by the manager's scale,
    // then mapped from host-local to screen coordinates. Example: a position of (10, 20)–(110, 40)
    // at scale 1.5 gives a local rect at (15, 30) of size 150×30.
    const QRect local(static_cast<int>(rc.left * s), static_cast<int>(rc.top * s), static_cast<int>(rc.Width() * s),
                      static_cast<int>(rc.Height() * s));
    return QRect(m_host->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return isValid() ? AccessibleRole(*m_control) : QAccessible::NoRole; }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    st.disabled = !m_control->IsEnabled();
    // Uses IsShownInTree, so a control hidden through an ancestor also reports invisible.
    st.invisible = !m_control->IsShownInTree();
    st.focusable = m_control->IsKeyboardEnabled() && m_control->IsEnabled();
    st.focused = m_control->IsFocused();
    if (auto* option = dynamic_cast<COptionUI*>(m_control)) {
      st.checkable = true;
      st.checked = option->IsSelected();
    }
    // These checks are independent, so a control matching more than one cast reports every
    // matching set of flags.
    if (auto* item = dynamic_cast<IListItemUI*>(m_control)) {
      st.selectable = true;
      st.selected = item->IsSelected();
    }
    if (auto* edit = dynamic_cast<CEditUI*>(m_control)) {
      st.editable = !edit->IsReadOnly();
      st.passwordEdit = edit->IsPasswordMode();
    }
    return st;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Only progress-derived controls expose the value interface; every control gets the action
    // interface, and actionNames decides what it offers.
    if (type == QAccessible::ValueInterface && dynamic_cast<CProgressUI*>(m_control)) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // Value interface (sliders and progress bars).
  QVariant currentValue() const override {
    auto* p = isValid() ? dynamic_cast<CProgressUI*>(m_control) : nullptr;
    return p ? QVariant(p->GetValue()) : QVariant();
  }
  void setCurrentValue(const QVariant& value) override {
    // Only a slider is the user's to move; it reports as a release would.
    auto* s = isValid() ? dynamic_cast<CSliderUI*>(m_control) : nullptr;
    if (!s) return;
    s->SetValue(value.toInt());
    // The notification carries the value read back from the slider after SetValue, not the
    // requested number.
    if (s->GetManager()) s->GetManager()->SendNotify(s, "valuechanged", static_cast<WPARAM>(s->GetValue()));
  }
  QVariant maximumValue() const override {
    auto* p = isValid() ? dynamic_cast<CProgressUI*>(m_control) : nullptr;
    return p ? QVariant(p->GetMaxValue()) : QVariant();
  }
  QVariant minimumValue() const override {
    auto* p = isValid() ? dynamic_cast<CProgressUI*>(m_control) : nullptr;
    return p ? QVariant(p->GetMinValue()) : QVariant();
  }
  QVariant minimumStepSize() const override {
    auto* s = isValid() ? dynamic_cast<CSliderUI*>(m_control) : nullptr;
    return s ? QVariant(s->GetChangeStep()) : QVariant();
  }

  // Action interface: "press" activates (click, toggle, open); "setFocus".
  QStringList actionNames() const override {
    if (!isValid() || !m_control->IsEnabled()) return {};
    // A disabled control offers no action at all; an enabled one always offers focus.
    QStringList names{setFocusAction()};
    const QAccessible::Role r = role();
    if (r == QAccessible::PushButton || r == QAccessible::RadioButton || r == QAccessible::CheckBox ||
        r == QAccessible::ComboBox || r == QAccessible::ListItem || r == QAccessible::ColumnHeader) {
      // Prepended, so press comes first in the list for these roles.
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& name) override {
    if (!isValid() || !m_control->IsEnabled()) return;
    if (name == setFocusAction()) {
      m_control->SetFocus();
    } else if (name == pressAction()) {
      // A list item is selected instead of activated.
      if (auto* item = dynamic_cast<IListItemUI*>(m_control)) {
        item->Select(true);
      } else {
        m_control->Activate();
      }
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Called by ForgetAccessible just before deletion; with a null control every method answers as
  // an invalid interface.
  void Forget() { m_control = nullptr; }

 private:
  CControlUI* m_control;
  QPointer<QWidget> m_host;
};

QAccessibleInterface* InterfaceFor(CControlUI* control, QWidget* host) {
  auto& ids = Registry();
  const auto it = ids.constFind(control);
  // A known control gets back the interface Qt already holds for its id.
  if (it != ids.constEnd()) return QAccessible::accessibleInterface(*it);
  auto* iface = new ControlAccessible(control, host);
  // Registration hands iface to Qt; the stored id lets ForgetAccessible delete it later.
  ids.insert(control, QAccessible::registerAccessibleInterface(iface));
  return iface;
}

// The host widget: its children are the root control's.
class HostAccessible : public QAccessibleWidget {
 public:
  explicit HostAccessible(DuiHostWidget* host) : QAccessibleWidget(host, QAccessible::Window) {}
  CControlUI* Root() const {
    auto* host = static_cast<DuiHostWidget*>(widget());
    return host->Manager() ? host->Manager()->GetRoot() : nullptr;
  }
  int childCount() const override { return Root() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    // Root() is read afresh on each call, so a manager attached or replaced later appears without
    // rebuilding this interface.
    return index == 0 && Root() ? InterfaceFor(Root(), widget()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return Root() && child == InterfaceFor(Root(), widget()) ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* root = child(0);
    return root && root->rect().contains(x, y) ? root : nullptr;
  }
};

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
  // Only host widgets get an interface here; null leaves every other object to Qt's other
  // factories.
  if (auto* host = dynamic_cast<DuiHostWidget*>(object)) return new HostAccessible(host);
  return nullptr;
}

}  // namespace

QAccessible::Role AccessibleRole(const CControlUI& control) {
  // List items are matched before the class table, whatever their class name.
  if (dynamic_cast<const IListItemUI*>(&control)) return QAccessible::ListItem;
  const QString cls = control.GetClass();
  static const QHash<QString, QAccessible::Role> roles = {
      {"Button", QAccessible::PushButton},     {"Option", QAccessible::RadioButton},
      {"CheckBox", QAccessible::CheckBox},     {"Label", QAccessible::StaticText},
      {"Text", QAccessible::StaticText},       {"Edit", QAccessible::EditableText},
      {"RichEdit", QAccessible::EditableText},
      {"Slider", QAccessible::Slider},         {"Progress", QAccessible::ProgressBar},
      {"Combo", QAccessible::ComboBox},        {"List", QAccessible::List},
      {"Menu", QAccessible::PopupMenu},        {"ColorPalette", QAccessible::ColorChooser},
      {"Busy", QAccessible::Animation},        {"TabLayout", QAccessible::PageTabList},
      {"VerticalLayout", QAccessible::Grouping}, {"HorizontalLayout", QAccessible::Grouping},
      {"Container", QAccessible::Grouping},
      {"ListHeader", QAccessible::Row},        {"ListHeaderItem", QAccessible::ColumnHeader},
  };
  const auto it = roles.constFind(cls);
  if (it != roles.constEnd()) {
    // An option outside a group behaves as a check box.
    if (*it == QAccessible::RadioButton) {
      // Reached only when the class name is "Option", which the cast takes to be a COptionUI; an
      // empty group name turns the role into CheckBox.
      const auto& option = static_cast<const COptionUI&>(control);
      if (option.GetGroup().isEmpty()) return QAccessible::CheckBox;
    }
    return *it;
  }
  // Classes of the program: by what they derive from.
  if (dynamic_cast<const CButtonUI*>(&control)) return QAccessible::PushButton;
  if (dynamic_cast<const CContainerUI*>(&control)) return QAccessible::Grouping;
  return QAccessible::Client;
}

void ForgetAccessible(CControlUI* control) {
  auto& ids = Registry();
  const auto it = ids.find(control);
  if (it == ids.end()) return;
  const QAccessible::Id id = *it;
  ids.erase(it);
  // Every id in the registry comes from InterfaceFor, so the cast finds a ControlAccessible;
  // clearing its control first means nothing reached through it touches the dead control.
  if (auto* iface = static_cast<ControlAccessible*>(QAccessible::accessibleInterface(id))) iface->Forget();
  QAccessible::deleteAccessibleInterface(id);
}

void InstallDuiAccessibility() {
  // The flag makes the factory install once per process however many host widgets call this.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&Factory);
}

}  // namespace zodez
