#include "print/saved_file.h"

#include "cash_api/cash_error.h"

#include <QDir>
#include <QSaveFile>

namespace ledravine {

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw CashError(QStringLiteral("Impossible d’écrire ") + QDir::toNativeSeparators(path)
                        + QStringLiteral(" : ") + file.errorString());
    }
}

}  // namespace ledravine
