// A language file (skin/lang/*.xml) as the resource manager loads it, and
// the texts it then gives. Nothing may crash, hang or leak.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "dui/dui_log.h"
#include "dui/paint_manager.h"
#include "dui/resource_manager.h"

namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  zodez::SetDuiLogSink([](const QString&) {});
  QDir(Folder().path()).mkdir("lang");
  zodez::CPaintManagerUI::SetResourcePath(Folder().path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  QFile file(QDir(Folder().path()).filePath("lang/fuzz.xml"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  zodez::CResourceManager& resources = zodez::CResourceManager::GetInstance();
  if (resources.SetLanguage("fuzz")) {
    (void)resources.GetText("message_text_4");
    (void)resources.GetText(QString());
  }
  return 0;
}
