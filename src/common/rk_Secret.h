#pragma once
// Secrets kept in the per-user settings (the database password today; FTP and SFTP
// logons later) are sealed with AES-256-GCM under a key of this user's own, held in a
// file only this user may read beside the settings. A sealed value reads "gcm:" and the
// base64 of nonce, cipher text and tag; it is never logged or shown.
#include <QString>

namespace rk_Secret {

// The sealed form of `plain`; "" when `plain` is empty or the key cannot be had.
QString Seal(const QString& plain);
// The secret of a stored value. A value without the "gcm:" prefix is an older, clear
// setting and comes back as written (callers then seal it in place). A sealed value that
// cannot be opened (another user's key, a changed value) gives "" and *ok = false.
QString Open(const QString& stored, bool* ok = nullptr);
// True when `stored` is in the sealed form.
bool IsSealed(const QString& stored);
// The key file: created with 32 random bytes and mode 0600 on first use.
QString KeyFilePath();

// Reads the secret setting app/section/key; a clear value found there is sealed in place.
QString GetSecretSetting(const QString& app, const QString& section, const QString& key);
// Stores the secret setting sealed.
bool SaveSecretSetting(const QString& app, const QString& section, const QString& key, const QString& plain);

}  // namespace rk_Secret
