// Layout text → control tree → layout → paint into a small image, plus the
// attribute-list and image-description readers on the same bytes. Nothing
// may crash, hang or leak, whatever the layout says.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "dui/dialog_builder.h"
#include "dui/dui_log.h"
#include "dui/paint_manager.h"
#include "dui/render_engine.h"

// fontconfig's process-long allocations are not ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  zodez::SetDuiLogSink([](const QString&) {});
  // Image names resolve into an empty folder: no files are read.
  zodez::CPaintManagerUI::SetResourcePath("/nonexistent-zodez-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  zodez::CRenderEngine::ParseImageString(text);
  zodez::ForEachAttribute(text, [](const QString&, const QString&) {});
  // Text that does not look like XML would be taken for a file name.
  if (!text.trimmed().startsWith('<')) text.prepend('<');

  zodez::CPaintManagerUI manager;
  zodez::CDialogBuilder builder;
  zodez::CControlUI* root = builder.Create(text, nullptr, &manager);
  if (!root) return 0;
  manager.AttachDialog(root);
  manager.Layout({160, 120});
  QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  manager.Paint(painter, {0, 0, 160, 120});
  return 0;
}
