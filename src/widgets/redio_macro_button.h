#pragma once
// CRedioMacroButtonUI: the macro record button; a plain button that keeps
// the "redioimage" attribute for the window that owns it.

#include "dui/label.h"

namespace zodez {

class CRedioMacroButtonUI : public CButtonUI {
 public:
  CDuiString GetClass() const override { return "RedioMacroButton"; }
  const CDuiString& GetRedioImage() const { return m_sRedioImage; }
  void SetAttribute(const QString& name, const QString& value) override;

 private:
  CDuiString m_sRedioImage;
};

}  // namespace zodez
