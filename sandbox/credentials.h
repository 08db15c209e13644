#pragma once

#include <string>
#include <string_view>

namespace ledravine::sandbox {

// Password hashing and bearer tokens. Passwords are kept only as salted Argon2id
// hashes (libsodium, interactive cost); tokens are 256 random bits handed to the
// client once and kept only as their SHA-256 digest. At most two hashes or
// checks run at once; the others wait.
class Credentials final
{
public:
    // Must be called once before any other function; false when libsodium
    // cannot start.
    static bool initialise();

    // A self-describing hash string (algorithm, cost, salt, digest); throws
    // std::runtime_error when memory for the hash cannot be had.
    static std::string hashPassword(std::string_view password);
    // Constant-time check of a password against a hash made by hashPassword.
    static bool verifyPassword(std::string_view password, const std::string& hash);
    // Spends the same time as a real check, for names that match no account, so
    // that the answer's delay does not reveal which names exist.
    static void verifyAgainstNothing(std::string_view password);

    // A new random token: 64 lower-case hexadecimal characters.
    static std::string newToken();
    // The stored form of a token: SHA-256, in hexadecimal.
    static std::string tokenDigest(std::string_view token);
};

}  // namespace ledravine::sandbox
