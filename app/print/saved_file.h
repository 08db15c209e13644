#pragma once

#include <QByteArray>
#include <QString>

namespace ledravine {

// Writes `bytes` to `path` through a temporary file in the same folder,
// flushed and renamed over any existing file, so that a failure never leaves
// a half-written file. Fails with a CashError in French naming the file.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace ledravine
