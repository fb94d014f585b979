// zodez-skin: the skin author's tool.
//   zodez-skin render LAYOUT --out FILE.png [--lang CODE] [--size WxH] [--skin DIR] [--click NAME,...]
//                     [--text NAME=KEY,...]   (control NAME shows the language text KEY)
//   zodez-skin check [--skin DIR]
// Runs headless (the offscreen platform unless one is chosen).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "dui/font_folder.h"
#include "dui/paint_manager.h"
#include "dui/resource_manager.h"
#include "dui/skin_check.h"
#include "widgets/register_widgets.h"

namespace {

using zodez::CResourceManager;

int Usage() {
  std::fprintf(stderr,
               "usage: zodez-skin render LAYOUT --out FILE.png [--lang CODE] [--size WxH] [--skin DIR] [--click NAME,...]\n"
               "                         [--text NAME=KEY,...]\n"
               "       zodez-skin check [--skin DIR]\n");
  return 2;
}

QString DefaultSkinDir() {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("skin");
  if (QFileInfo(beside).isDir()) return beside;
  return QDir::current().filePath("skin");
}

// The skin folder of --skin (absolute, so layouts and their includes resolve
// the same whatever the current folder), or the default one.
QString SkinDirOf(const QHash<QString, QString>& options) {
  return QFileInfo(options.value("skin", DefaultSkinDir())).absoluteFilePath();
}

// Reads "--name value" options after the command; false on junk.
bool ReadOptions(const QStringList& args, int from, QHash<QString, QString>& options, QStringList& positional) {
  for (int i = from; i < args.size(); ++i) {
    if (args[i].startsWith("--")) {
      if (i + 1 >= args.size()) return false;
      options.insert(args[i].mid(2), args[i + 1]);
      ++i;
    } else {
      positional.append(args[i]);
    }
  }
  return true;
}

// "NAME=KEY,NAME=KEY": controls and the language keys they show.
bool ReadKeyTexts(const QString& text, QList<QPair<QString, QString>>& keyTexts) {
  for (const QString& pair : text.split(',', Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf('=');
    if (equals <= 0 || equals + 1 == pair.size()) return false;
    keyTexts.append({pair.left(equals), pair.mid(equals + 1)});
  }
  return !keyTexts.isEmpty();
}

int Render(const QHash<QString, QString>& options, const QStringList& positional) {
  if (positional.size() != 1 || !options.contains("out")) return Usage();
  QSize size;
  if (options.contains("size")) {
    const QStringList wh = options.value("size").split('x');
    bool okW = false, okH = false;
    if (wh.size() == 2) size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
    if (!okW || !okH || size.width() <= 0 || size.height() <= 0 || size.width() > 8192 || size.height() > 8192) {
      std::fprintf(stderr, "zodez-skin: --size wants WIDTHxHEIGHT, e.g. 900x640\n");
      return 2;
    }
  }
  zodez::UseSkinFolder(SkinDirOf(options));
  if (options.contains("lang") && !CResourceManager::GetInstance().SetLanguage(options.value("lang"))) {
    std::fprintf(stderr, "zodez-skin: language \"%s\" cannot be loaded\n", qUtf8Printable(options.value("lang")));
    return 1;
  }
  QString layout = positional[0];
  // A path given from the shell may be relative to the current folder.
  if (QFileInfo(layout).isFile() && !QFileInfo(QDir(zodez::CPaintManagerUI::GetResourcePath()).filePath(layout)).isFile()) {
    layout = QFileInfo(layout).absoluteFilePath();
  }
  QStringList problems;
  zodez::RenderActions actions;
  if (options.contains("click")) actions.clicks = options.value("click").split(',', Qt::SkipEmptyParts);
  if (options.contains("text") && !ReadKeyTexts(options.value("text"), actions.keyTexts)) {
    std::fprintf(stderr, "zodez-skin: --text wants NAME=KEY[,NAME=KEY...], e.g. MessageText=message_text_4\n");
    return 2;
  }
  const QImage image = zodez::RenderLayout(layout, size, &problems, actions);
  for (const QString& line : problems) std::fprintf(stderr, "%s\n", qUtf8Printable(line));
  if (image.isNull()) {
    std::fprintf(stderr, "zodez-skin: nothing could be built from %s\n", qUtf8Printable(layout));
    return 1;
  }
  if (!image.save(options.value("out"), "PNG")) {
    std::fprintf(stderr, "zodez-skin: cannot write %s\n", qUtf8Printable(options.value("out")));
    return 1;
  }
  std::printf("%s: %dx%d\n", qUtf8Printable(options.value("out")), image.width(), image.height());
  return 0;
}

int Check(const QHash<QString, QString>& options, const QStringList& positional) {
  if (!positional.isEmpty()) return Usage();
  const QString dir = SkinDirOf(options);
  if (!QFileInfo(dir).isDir()) {
    std::fprintf(stderr, "zodez-skin: no skin folder at %s\n", qUtf8Printable(dir));
    return 2;
  }
  zodez::SkinChecker checker(dir);
  const auto issues = checker.CheckAll();
  for (const zodez::SkinIssue& issue : issues) {
    std::printf("%s: %s: %s\n", qUtf8Printable(issue.file), qUtf8Printable(issue.kind), qUtf8Printable(issue.text));
  }
  std::printf("%lld layouts checked, %zu problems\n", static_cast<long long>(checker.Layouts().size()), issues.size());
  return issues.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Layouts are built with the program's own control classes, not stand-ins,
  // and drawn with the faces the program ships.
  zodez::RegisterCustomWidgets();
  zodez::LoadFontFolder(QDir(QCoreApplication::applicationDirPath()).filePath("Font"));
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) return Usage();
  QHash<QString, QString> options;
  QStringList positional;
  if (!ReadOptions(args, 2, options, positional)) return Usage();
  if (args[1] == "render") return Render(options, positional);
  if (args[1] == "check") return Check(options, positional);
  return Usage();
}
