/*
 * Holds one process-wide set of lookups: image and layout names from the resource index, and the
 * current language's texts. The load functions build new tables and replace the stored ones only
 * after the file parses, so a failed load leaves the old tables in use. Lookups fall back to the
 * name or key itself.
 */
#include "dui/resource_manager.h"

#include <QDir>
#include <QFile>
#include <pugixml.hpp>

#include "dui/dui_log.h"
#include "dui/paint_manager.h"

namespace zodez {
namespace {

QString Resolve(const QString& file) {
  // Relative names are joined to the paint manager's resource folder.
  if (QDir::isAbsolutePath(file)) return file;
  return QDir(CPaintManagerUI::GetResourcePath()).filePath(file);
}

bool LoadXml(const QString& path, pugi::xml_document& doc, const char* what) {
  const pugi::xml_parse_result result = doc.load_file(QFile::encodeName(path).constData());
  if (!result) {
    // The warning carries pugixml's own description of the parse error.
    DuiWarn(QString("%1 \"%2\" cannot be read: %3").arg(what, path, result.description()));
    return false;
  }
  return true;
}

}  // namespace

CResourceManager& CResourceManager::GetInstance() {
  static CResourceManager instance;
  return instance;
}

bool CResourceManager::LoadResource(const CDuiString& file) {
  pugi::xml_document doc;
  if (!LoadXml(Resolve(file.isEmpty() ? QString("res.xml") : QString(file)), doc, "resource index")) return false;
  QHash<QString, QString> images, xmls;
  // Only <Image> and <Xml> children with both a name and a file are kept; a repeated name keeps
  // its last entry.
  for (pugi::xml_node node : doc.child("Res").children()) {
    const QString name = QString::fromUtf8(node.attribute("name").value());
    const QString path = QString::fromUtf8(node.attribute("file").value());
    if (name.isEmpty() || path.isEmpty()) continue;
    if (std::string_view(node.name()) == "Image") images.insert(name, path);
    if (std::string_view(node.name()) == "Xml") xmls.insert(name, path);
  }
  // Swapped in only after the whole index has been read.
  m_images = std::move(images);
  m_xmls = std::move(xmls);
  return true;
}

CDuiString CResourceManager::GetImagePath(const CDuiString& name) const {
  return m_images.value(name, name);
}

CDuiString CResourceManager::GetXmlPath(const CDuiString& name) const {
  return m_xmls.value(name, name);
}

bool CResourceManager::LoadLanguage(const CDuiString& file) {
  pugi::xml_document doc;
  if (!LoadXml(Resolve(file), doc, "language file")) return false;
  pugi::xml_node root = doc.child("Language");
  if (!root) {
    DuiWarn(QString("language file \"%1\" has no <Language> element").arg(file));
    return false;
  }
  QHash<QString, QString> texts;
  // Only <Text> children count; one without an id is skipped, and one without a value maps to an
  // empty text.
  for (pugi::xml_node node : root.children("Text")) {
    const QString id = QString::fromUtf8(node.attribute("id").value());
    if (!id.isEmpty()) texts.insert(id, QString::fromUtf8(node.attribute("value").value()));
  }
  m_texts = std::move(texts);
  return true;
}

bool CResourceManager::SetLanguage(const CDuiString& code) {
  if (!LoadLanguage(QString("lang/%1.xml").arg(code))) return false;
  // The language code changes only after its file loads.
  m_language = code;
  return true;
}

CDuiString CResourceManager::GetText(const CDuiString& key) const {
  const auto it = m_texts.constFind(key);
  if (it != m_texts.constEnd()) return *it;
  if (m_query) {
    CDuiString text = m_query->QueryControlText(key);
    if (!text.isEmpty()) return text;
  }
  return key;
}

void CResourceManager::ReloadText() {
  CPaintManagerUI::ForEachManager([](CPaintManagerUI& manager) {
    // Marks each window for a new layout as well as a repaint.
    manager.NeedLayout();
    manager.Invalidate();
  });
}

void CResourceManager::Clear() {
  m_images.clear();
  m_xmls.clear();
  m_texts.clear();
  m_language.clear();
  // The query object is only forgotten here, not deleted.
  m_query = nullptr;
}

}  // namespace zodez
