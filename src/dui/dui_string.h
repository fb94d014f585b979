#pragma once
// CDuiString: the UI layer's text type. It is a QString (UTF-16, shared and
// copy-on-write) with the few extra spellings the rest of the program uses;
// it converts from and to std::wstring for code that keeps wide text outside
// the UI.

#include <QString>
#include <string>

namespace zodez {

class CDuiString : public QString {
 public:
  CDuiString() = default;
  CDuiString(const QString& s) : QString(s) {}                      // NOLINT: implicit by design
  CDuiString(QString&& s) : QString(std::move(s)) {}                // NOLINT
  CDuiString(const char* utf8) : QString(QString::fromUtf8(utf8)) {}  // NOLINT
  CDuiString(const wchar_t* s) : QString(QString::fromWCharArray(s)) {}  // NOLINT
  CDuiString(const std::wstring& s) : QString(QString::fromStdWString(s)) {}  // NOLINT
  CDuiString(const std::string& utf8) : QString(QString::fromStdString(utf8)) {}  // NOLINT

  bool IsEmpty() const { return isEmpty(); }
  int GetLength() const { return static_cast<int>(size()); }
  void Empty() { clear(); }
  std::wstring ToWide() const { return toStdWString(); }
  std::string ToUtf8() const { return toStdString(); }
};

}  // namespace zodez
