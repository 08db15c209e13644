/*
 * Hashes and checks passwords and makes bearer tokens with libsodium. Password work passes through
 * two shared slots, each held for the length of one call, while tokens need no slot. initialise()
 * starts the library and makes the decoy hash up front, against which checks for unknown names
 * later run.
 */
#include "credentials.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace ledravine::sandbox {

namespace {

std::string toHex(const unsigned char* data, std::size_t size)
{
    // sodium_bin2hex also writes a closing NUL, dropped below: 32 bytes need 65 characters here
    // and return 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

// Each hash or check takes the interactive cost's 64 MiB for its whole run:
// a burst of logins waits its turn here instead of taking the memory all at
// once.
std::counting_semaphore<> hashingSlots(2);

class HashingSlot final
{
public:
    HashingSlot() { hashingSlots.acquire(); }
    ~HashingSlot() { hashingSlots.release(); }
    HashingSlot(const HashingSlot&) = delete;
    HashingSlot& operator=(const HashingSlot&) = delete;
};

const std::string& decoyHash()
{
    static const std::string hash = Credentials::hashPassword("decoy password for unknown names");
    return hash;
}

}  // namespace

bool Credentials::initialise()
{
    if (sodium_init() < 0)
        return false;
    // Made now, or the first unknown name would pay for a hash and a check and answer more slowly.
    decoyHash();
    return true;
}

std::string Credentials::hashPassword(std::string_view password)
{
    char hash[crypto_pwhash_STRBYTES];
    const HashingSlot slot;
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return hash;
}

bool Credentials::verifyPassword(std::string_view password, const std::string& hash)
{
    const HashingSlot slot;
    // Cost and salt are read from the hash itself; a malformed hash gives false, like a wrong
    // password.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void Credentials::verifyAgainstNothing(std::string_view password)
{
    verifyPassword(password, decoyHash());
}

std::string Credentials::newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::string Credentials::tokenDigest(std::string_view token)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return toHex(digest, sizeof digest);
}

}  // namespace ledravine::sandbox
