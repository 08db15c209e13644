/*
 * Turns a secret into UTF-8, then DPAPI-sealed bytes, then Base64 text behind the marker, and
 * undoes these steps in reverse order. Both directions must keep the same encodings, or values
 * already stored stop being readable.
 */
#include "platform/secret_protection.h"

#include "platform/dpapi_bytes.h"

namespace ledravine::platform {

std::optional<QString> protectSecret(const QString& secret)
{
    const QByteArray plain = secret.toUtf8();
    const std::optional<std::string> sealed =
        dpapiProtect(std::string_view(plain.constData(), std::size_t(plain.size())));
    if (!sealed)
        return std::nullopt;
    const QByteArray bytes(sealed->data(), qsizetype(sealed->size()));
    return QString::fromLatin1(kProtectedPrefix) + QString::fromLatin1(bytes.toBase64());
}

QString unprotectSecret(const QString& stored)
{
    const QString prefix = QString::fromLatin1(kProtectedPrefix);
    if (!stored.startsWith(prefix))
        return stored;
    // With AbortOnBase64DecodingErrors, malformed text decodes to empty bytes instead of having
    // its bad characters skipped, so no partly decoded value reaches dpapiUnprotect.
    const QByteArray sealed =
        QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<std::string> plain =
        dpapiUnprotect(std::string_view(sealed.constData(), std::size_t(sealed.size())));
    if (!plain)
        return {};
    return QString::fromUtf8(plain->data(), qsizetype(plain->size()));
}

}  // namespace ledravine::platform
