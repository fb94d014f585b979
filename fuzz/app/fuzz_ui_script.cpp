// A "--ui-script" file's text → steps or an error with its line. Nothing may
// crash, hang or throw out, whatever the file says; an error names a line
// the text has.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ui_script_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const zodez::UiScript script = zodez::ParseUiScript(text);
  const qsizetype lines = text.count('\n') + 1;
  if (!script.Ok() && (script.errorLine < 1 || script.errorLine > lines || !script.steps.empty())) std::abort();
  for (const zodez::UiStep& step : script.steps) {
    if (step.line < 1 || step.line > lines) std::abort();
  }
  return 0;
}
