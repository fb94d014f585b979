/*
 * Keeps a single skin-change subject, made on first use, and applies a broadcast background to a
 * window's root control.
 */
#include "app/skin_broadcast.h"

namespace zodez {

ObserverImpl<SkinChangedParam>& SkinChangedObserver() {
  static ObserverImpl<SkinChangedParam> observer;
  return observer;
}

void ApplySkinChange(CControlUI& root, const SkinChangedParam& param) {
  if (param.isColor) {
    root.SetBkColor(param.color);
    root.SetBkImage(CDuiString());
  } else {
    root.SetBkColor(0);
    root.SetBkImage(param.picture);
  }
}

}  // namespace zodez
