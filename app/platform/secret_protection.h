#pragma once

#include <QString>

#include <optional>

namespace ledravine::platform {

// Every protected value starts with this marker, so that a value written in
// the clear (by hand, or by an older version) can still be recognised.
inline constexpr char kProtectedPrefix[] = "ledravine-protected:v1:";

// Encrypts `secret` so that only the current user on this machine can read it
// back (DPAPI on Windows; AES-256-GCM with a per-user key file readable only by
// its owner elsewhere, whose folder and file modes are put back to 0700 and
// 0600 whenever the key is used, and which is replaced when it cannot be read
// whole). Returns the stored form, or nothing when protection is not
// available, in which case the secret must not be stored at all.
std::optional<QString> protectSecret(const QString& secret);

// The secret behind a stored value: a value without the marker is returned
// unchanged; a protected value that cannot be decrypted (damaged, sealed by
// another key, or a key that is not private and cannot be made so) reads as "".
QString unprotectSecret(const QString& stored);

}  // namespace ledravine::platform
