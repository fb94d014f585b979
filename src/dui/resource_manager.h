#pragma once
// CResourceManager: the skin folder's resource index ("res.xml": names for
// images and layouts) and the current language's texts. Language files are
// XML: <Language><Text id="key" value="text"/>...</Language>. A control in
// resource-text mode asks GetText with its key each time it paints.

#include <QHash>

#include "dui/dui_string.h"

namespace zodez {

// Answers texts the language file does not have (the program's fallback).
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  // Returns the text for KEY, or an empty string when it has none.
  virtual CDuiString QueryControlText(const CDuiString& key) = 0;
};

class CResourceManager {
 public:
  static CResourceManager& GetInstance();

  // Reads FILE ("res.xml" in the resource folder when empty). False and a
  // log line when it cannot; the previous index is kept then.
  bool LoadResource(const CDuiString& file = CDuiString());
  // The file an image or layout NAME stands for (NAME itself when unindexed).
  CDuiString GetImagePath(const CDuiString& name) const;
  CDuiString GetXmlPath(const CDuiString& name) const;

  // Reads a language file (absolute, or relative to the resource folder);
  // false and a log line when missing or malformed (texts are kept then).
  bool LoadLanguage(const CDuiString& file);
  // Chooses the language CODE: reads "lang/CODE.xml" of the resource folder.
  bool SetLanguage(const CDuiString& code);
  const CDuiString& GetLanguage() const { return m_language; }
  // Text for KEY: the language file's, then the query interface's, then KEY.
  CDuiString GetText(const CDuiString& key) const;
  bool HasText(const CDuiString& key) const { return m_texts.contains(key); }
  void SetTextQueryInterface(IQueryControlText* query) { m_query = query; }
  // Repaints every window so resource texts show the current language.
  void ReloadText();
  void Clear();

 private:
  CResourceManager() = default;
  QHash<QString, QString> m_images;
  QHash<QString, QString> m_xmls;
  QHash<QString, QString> m_texts;
  CDuiString m_language;
  IQueryControlText* m_query = nullptr;
};

}  // namespace zodez
