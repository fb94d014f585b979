#include "panels/file_chooser.h"

namespace zodez {

// Qt takes the patterns from the last parentheses; the name before them is
// what the dialog shows.
CDuiString ProfileFileFilter() { return "Profile Files(*.json) (*.[jJ][sS][oO][nN])"; }

}  // namespace zodez
