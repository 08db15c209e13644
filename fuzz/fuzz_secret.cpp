// A stored session token read back: any stored text, in the clear or
// protected, with a key present. A secret protected here reads back as itself.
#include "platform/secret_protection.h"

#include <QByteArray>
#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ledravine::platform;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A key of the fuzzer's own, never the user's.
    char folder[] = "/tmp/ledravine-fuzz-secret-XXXXXX";
    if (!::mkdtemp(folder) || ::setenv("XDG_DATA_HOME", folder, 1) != 0 || !protectSecret(QStringLiteral("key")))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString prefix = QString::fromLatin1(kProtectedPrefix);
    const QString text = QString::fromUtf8(bytes);
    (void)unprotectSecret(text);
    (void)unprotectSecret(prefix + text);
    // Any sealed bytes behind the marker, which text rarely reaches.
    (void)unprotectSecret(prefix + QString::fromLatin1(bytes.toBase64()));
    const auto stored = protectSecret(text);
    if (!stored || unprotectSecret(*stored) != text)
        std::abort();
    return 0;
}
