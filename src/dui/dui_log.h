#pragma once
// Warnings about bad skin input (malformed layout, unknown class, missing
// image, font or language file). They go to a replaceable sink so tests can
// see them and the fuzzer can keep quiet; the default writes to qWarning.

#include <functional>
#include <QString>

namespace zodez {

using DuiLogSink = std::function<void(const QString&)>;

// Installs SINK (an empty function restores the default); returns the old one.
DuiLogSink SetDuiLogSink(DuiLogSink sink);
void DuiWarn(const QString& text);

}  // namespace zodez
