/*
 * Seals and opens byte strings through the Windows data protection API. Both functions point a
 * DATA_BLOB at the caller's bytes without copying them, let Windows allocate the output, copy that
 * into a std::string and leave its release to LocalBlob.
 */
#include "platform/dpapi_bytes.h"

#include <windows.h>
#include <dpapi.h>

namespace ledravine::platform {

namespace {

// Owns a buffer allocated by Windows, which must go back through LocalFree. Copying is deleted
// because two owners would free it twice; a null pointer, after a failed call, is harmless to
// LocalFree.
struct LocalBlob
{
    DATA_BLOB blob{0, nullptr};
    LocalBlob() = default;
    LocalBlob(const LocalBlob&) = delete;
    LocalBlob& operator=(const LocalBlob&) = delete;
    ~LocalBlob() { LocalFree(blob.pbData); }

    std::string bytes() const
    {
        return blob.pbData ? std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData) : std::string();
    }
};

// The API takes its input through a non-const pointer but does not write to it.
DATA_BLOB inputBlob(std::string_view bytes)
{
    return {DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

}  // namespace

std::optional<std::string> dpapiProtect(std::string_view plain)
{
    DATA_BLOB input = inputBlob(plain);
    LocalBlob output;
    // The flag makes the call fail rather than show a prompt.
    if (!CryptProtectData(&input, L"LEDRAVINE", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob))
        return std::nullopt;
    return output.bytes();
}

std::optional<std::string> dpapiUnprotect(std::string_view sealed)
{
    if (sealed.empty())
        return std::nullopt;
    DATA_BLOB input = inputBlob(sealed);
    LocalBlob output;
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output.blob))
        return std::nullopt;
    return output.bytes();
}

}  // namespace ledravine::platform
