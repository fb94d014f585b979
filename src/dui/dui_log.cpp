/*
 * Routes skin warnings to a replaceable function, or to qWarning with a "dui: " prefix while none
 * is installed.
 */
#include "dui/dui_log.h"

#include <QtGlobal>

namespace zodez {
namespace {
DuiLogSink& Sink() {
  static DuiLogSink sink;
  return sink;
}
}  // namespace

DuiLogSink SetDuiLogSink(DuiLogSink sink) {
  DuiLogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

void DuiWarn(const QString& text) {
  if (Sink()) {
    Sink()(text);
  } else {
    qWarning("dui: %s", qUtf8Printable(text));
  }
}

}  // namespace zodez
