#include "platform/secret_protection.h"

#include "platform/loaded_library.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>

namespace ledravine::platform {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&::EVP_CIPHER_CTX_free)>;

// OpenSSL's libcrypto, opened when a token is first sealed or opened rather
// than with the program (the login screen has none to read).
struct CryptoLibrary final : LoadedLibrary
{
    CryptoLibrary()
        : LoadedLibrary(QStringLiteral("crypto"), 3)
    {
    }

    LEDRAVINE_LOADED_FUNCTION(RAND_bytes);
    LEDRAVINE_LOADED_FUNCTION(EVP_CIPHER_CTX_new);
    LEDRAVINE_LOADED_FUNCTION(EVP_CIPHER_CTX_free);
    LEDRAVINE_LOADED_FUNCTION(EVP_CIPHER_CTX_ctrl);
    LEDRAVINE_LOADED_FUNCTION(EVP_aes_256_gcm);
    LEDRAVINE_LOADED_FUNCTION(EVP_EncryptInit_ex);
    LEDRAVINE_LOADED_FUNCTION(EVP_EncryptUpdate);
    LEDRAVINE_LOADED_FUNCTION(EVP_EncryptFinal_ex);
    LEDRAVINE_LOADED_FUNCTION(EVP_DecryptInit_ex);
    LEDRAVINE_LOADED_FUNCTION(EVP_DecryptUpdate);
    LEDRAVINE_LOADED_FUNCTION(EVP_DecryptFinal_ex);
};

// Null when libcrypto cannot be opened: nothing can then be sealed or opened.
const CryptoLibrary* crypto()
{
    static const CryptoLibrary library;
    return library.usable() ? &library : nullptr;
}

QString keyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/LEDRAVINE/session.key");
}

bool readKey(const QString& path, Key& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(reinterpret_cast<char*>(key.data()), kKeySize) == kKeySize;
}

// Created once per user with O_EXCL and mode 0600, so two processes starting
// together cannot both write a key and nobody else can read it.
bool createKey(const QString& path, Key& key)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const CryptoLibrary* lib = crypto();
    if (!lib || lib->RAND_bytes(key.data(), kKeySize) != 1)
        return false;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return readKey(path, key);
    const bool written = ::write(descriptor, key.data(), kKeySize) == kKeySize;
    ::close(descriptor);
    if (!written)
        ::unlink(QFile::encodeName(path).constData());
    return written;
}

bool loadKey(Key& key, bool createWhenMissing)
{
    const QString path = keyFilePath();
    if (readKey(path, key))
        return true;
    return createWhenMissing && createKey(path, key);
}

}  // namespace

std::optional<QString> protectSecret(const QString& secret)
{
    const CryptoLibrary* lib = crypto();
    Key key{};
    if (!lib || !loadKey(key, true))
        return std::nullopt;
    const QByteArray plain = secret.toUtf8();
    QByteArray sealed(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    if (lib->RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;
    CipherContext context(lib->EVP_CIPHER_CTX_new(), lib->EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    auto* out = nonce + kNonceSize;
    if (!context
        || lib->EVP_EncryptInit_ex(context.get(), lib->EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1
        || lib->EVP_EncryptUpdate(context.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1
        || lib->EVP_EncryptFinal_ex(context.get(), out + length, &finalLength) != 1
        || lib->EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + plain.size()) != 1)
        return std::nullopt;
    return QString::fromLatin1(kProtectedPrefix) + QString::fromLatin1(sealed.toBase64());
}

QString unprotectSecret(const QString& stored)
{
    const QString prefix = QString::fromLatin1(kProtectedPrefix);
    if (!stored.startsWith(prefix))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const CryptoLibrary* lib = crypto();
    Key key{};
    if (!lib || sealed.size() < kNonceSize + kTagSize || !loadKey(key, false))
        return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const int cipherSize = int(sealed.size()) - kNonceSize - kTagSize;
    const auto* cipher = nonce + kNonceSize;
    QByteArray plain(cipherSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(lib->EVP_CIPHER_CTX_new(), lib->EVP_CIPHER_CTX_free);
    int length = 0;
    int finalLength = 0;
    const bool opened = context
        && lib->EVP_DecryptInit_ex(context.get(), lib->EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1
        && lib->EVP_DecryptUpdate(context.get(), out, &length, cipher, cipherSize) == 1
        && lib->EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char*>(cipher + cipherSize)) == 1
        && lib->EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    return opened ? QString::fromUtf8(plain) : QString();
}

}  // namespace ledravine::platform
