#pragma once
// Helpers for the UI layer's tests: one QApplication for the process,
// layouts built from text, input by control, and a record of notifications.

#include <QApplication>
#include <QStringList>
#include <memory>
#include <ostream>
#include <vector>

#include "dui/dialog_builder.h"
#include "dui/dui_log.h"
#include "dui/paint_manager.h"

namespace zodez {
// Readable rectangles in test messages.
inline std::ostream& operator<<(std::ostream& os, const RECT& rc) {
  return os << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
}
}  // namespace zodez

namespace zodez::test {

QApplication& App();

// Every notification a manager sends, in order.
class NotifyLog : public INotifyUI {
 public:
  struct Entry {
    QString type;
    QString sender;
    WPARAM wParam;
    LPARAM lParam;
  };
  void Notify(TNotifyUI& msg) override;
  QStringList Types() const;
  // "type:sender" for each entry, for compact expectations.
  QStringList Lines() const;
  int Count(const QString& type) const;
  void Clear() { entries.clear(); }
  std::vector<Entry> entries;
};

// Collects the layer's log lines while alive.
class LogLines {
 public:
  LogLines();
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  bool Contains(const QString& part) const;
  QStringList lines;

 private:
  DuiLogSink m_old;
};

// A paint manager holding the tree of XML, laid out at SIZE, with a log.
struct BuiltTree {
  explicit BuiltTree(const QString& xml, SIZE size = {400, 300}, IDialogBuilderCallback* callback = nullptr);
  CControlUI* Find(const QString& name) const { return manager.FindControl(name); }
  template <class T>
  T* Get(const QString& name) const {
    return dynamic_cast<T*>(manager.FindControl(name));
  }
  void Relayout() { manager.Layout(size); }
  CPaintManagerUI manager;
  NotifyLog log;
  CControlUI* root = nullptr;
  SIZE size;
};

POINT Center(const CControlUI* control);
// Input through the control's paint manager, at the control's centre.
void Click(CControlUI* control);
void DoubleClick(CControlUI* control);
void PressAt(CPaintManagerUI& manager, POINT pt);
void MoveTo(CPaintManagerUI& manager, POINT pt);
void ReleaseAt(CPaintManagerUI& manager, POINT pt);

// Runs the event loop until PREDICATE holds or TIMEOUT_MS passes.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs = 2000);
// A temporary folder path with FILES (relative name → content) written.
QString WriteFiles(const std::vector<std::pair<QString, QByteArray>>& files);

}  // namespace zodez::test
