#include "platform/secret_protection.h"

#include "platform/loaded_library.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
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

enum class KeyFile {
    Read,
    Missing,
    // There, but not a whole key: what it sealed is lost, a new key may replace it.
    Unreadable,
    // There, but it could be someone else's or cannot be made private again:
    // neither read nor replaced.
    NotPrivate,
};

struct OpenFile final
{
    explicit OpenFile(int opened)
        : descriptor(opened)
    {
    }
    const int descriptor;
    ~OpenFile() { ::close(descriptor); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// Takes away what group and others were given on `path`.
bool makePrivate(const QByteArray& path, mode_t mode)
{
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0)
        return false;
    return (status.st_mode & 0077) == 0 || ::chmod(path.constData(), mode) == 0;
}

bool readWhole(int descriptor, unsigned char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

// Reads the key once its folder is 0700 and the key itself a plain file of
// this user in mode 0600: modes loosened by hand or by a copy are put back
// before the key is used.
KeyFile readKey(const QString& path, Key& key)
{
    const QByteArray file = QFile::encodeName(path);
    const int descriptor = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return KeyFile::Missing;
        return errno == EACCES ? KeyFile::Unreadable : KeyFile::NotPrivate;
    }
    const OpenFile closer(descriptor);
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return KeyFile::NotPrivate;
    if ((status.st_mode & 0077) != 0 && ::fchmod(descriptor, 0600) != 0)
        return KeyFile::NotPrivate;
    if (!makePrivate(QFile::encodeName(QFileInfo(path).absolutePath()), 0700))
        return KeyFile::NotPrivate;
    return readWhole(descriptor, key.data(), key.size()) ? KeyFile::Read : KeyFile::Unreadable;
}

// Writes a new key beside `path` and then puts it in place in one step, so
// that no other process ever reads a key half written. A missing key is
// linked in (if another process got there first, its key is read instead);
// an unreadable one is replaced.
bool writeNewKey(const QString& path, Key& key, KeyFile found)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !makePrivate(QFile::encodeName(folder), 0700))
        return false;
    const CryptoLibrary* lib = crypto();
    if (!lib || lib->RAND_bytes(key.data(), kKeySize) != 1)
        return false;
    QByteArray draft = QFile::encodeName(path) + ".XXXXXX";
    const int descriptor = ::mkostemp(draft.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::fchmod(descriptor, 0600) == 0 && ::write(descriptor, key.data(), kKeySize) == kKeySize
        && ::fsync(descriptor) == 0;
    ::close(descriptor);
    const QByteArray file = QFile::encodeName(path);
    bool placed = false;
    if (written && found == KeyFile::Missing) {
        placed = ::link(draft.constData(), file.constData()) == 0;
        if (!placed && errno == EEXIST)
            placed = readKey(path, key) == KeyFile::Read;
    } else if (written) {
        placed = ::rename(draft.constData(), file.constData()) == 0;
    }
    ::unlink(draft.constData());
    return placed;
}

bool loadKey(Key& key, bool createWhenUnusable)
{
    const QString path = keyFilePath();
    const KeyFile found = readKey(path, key);
    switch (found) {
    case KeyFile::Read:
        return true;
    case KeyFile::Missing:
    case KeyFile::Unreadable:
        return createWhenUnusable && writeNewKey(path, key, found);
    case KeyFile::NotPrivate:
        return false;
    }
    return false;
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
    if (!context || lib->EVP_EncryptInit_ex(context.get(), lib->EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1
        || lib->EVP_EncryptUpdate(context.get(), out, &length,
                                  reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()))
            != 1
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
    const QByteArray sealed =
        QByteArray::fromBase64(stored.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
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
        && lib->EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                    const_cast<unsigned char*>(cipher + cipherSize))
            == 1
        && lib->EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    return opened ? QString::fromUtf8(plain) : QString();
}

}  // namespace ledravine::platform
