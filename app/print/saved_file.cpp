/*
 * Puts a byte array on disk whole or not at all, and reports failure as a French CashError.
 * QSaveFile does the writing; only after one of its steps fails does the code look at the target
 * path to word a reason. That reason therefore describes the disk as it stands after the failed
 * attempt.
 */
#include "print/saved_file.h"

#include "cash_api/cash_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ledravine {

namespace {

// Why `path` could not be written. Qt's own error texts are English, so the
// reason is worked out from the place itself.
QString writeFailure(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("c’est un dossier, pas un fichier.");
    const QFileInfo folder(target.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("le dossier %1 n’existe pas.").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("%1 n’est pas un dossier.").arg(folderName);
    if (!folder.isWritable())
        return QStringLiteral("le dossier %1 n’accepte pas l’écriture.").arg(folderName);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("le fichier existant est protégé en écriture.");
    return QStringLiteral("l’écriture du fichier a échoué.");
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The chain stops at the first failing step, so commit() is reached only after a complete
    // write. Without commit(), the existing target stays as it was.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw CashError(QStringLiteral("Impossible d’écrire ") + QDir::toNativeSeparators(path) + QStringLiteral(" : ")
                        + writeFailure(path));
    }
}

}  // namespace ledravine
