/*
 * Stores the "redioimage" layout attribute on the button and passes every other attribute on to
 * the plain button unchanged.
 */
#include "widgets/redio_macro_button.h"

namespace zodez {

void CRedioMacroButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == "redioimage") {
    m_sRedioImage = value;
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

}  // namespace zodez
