#include "platform/secret_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace ledravine::platform {

namespace {

struct LocalBlob
{
    DATA_BLOB blob{0, nullptr};
    ~LocalBlob() { LocalFree(blob.pbData); }
};

}  // namespace

std::optional<QString> protectSecret(const QString& secret)
{
    QByteArray plain = secret.toUtf8();
    DATA_BLOB input{DWORD(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    LocalBlob output;
    if (!CryptProtectData(&input, L"LEDRAVINE", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob))
        return std::nullopt;
    const QByteArray sealed(reinterpret_cast<const char*>(output.blob.pbData), int(output.blob.cbData));
    return QString::fromLatin1(kProtectedPrefix) + QString::fromLatin1(sealed.toBase64());
}

QString unprotectSecret(const QString& stored)
{
    const QString prefix = QString::fromLatin1(kProtectedPrefix);
    if (!stored.startsWith(prefix))
        return stored;
    QByteArray sealed = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    DATA_BLOB input{DWORD(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
    LocalBlob output;
    if (sealed.isEmpty() || !CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(output.blob.pbData), int(output.blob.cbData));
}

}  // namespace ledravine::platform
