/*
 * Merges two sets of pointer values field by field; any later field that tests true replaces the
 * earlier one.
 */
#include "editors/pointer_apply_worker.h"

namespace zodez {

PointerValues MergePointerValues(PointerValues earlier, PointerValues later) {
  if (later.speed) earlier.speed = later.speed;
  if (later.precision) earlier.precision = later.precision;
  if (later.wheelLines) earlier.wheelLines = later.wheelLines;
  if (later.doubleClickMs) earlier.doubleClickMs = later.doubleClickMs;
  return earlier;
}

}  // namespace zodez
