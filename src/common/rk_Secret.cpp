/*
 * Encrypts settings values with AES-256-GCM and keeps them through rk_Registry. SaveSecretSetting
 * seals before it stores; GetSecretSetting opens what it reads and reseals a clear value on the
 * way. Seal and Open both call key(), which reads the key file each time and makes it when it is
 * missing. The sealed layout is the prefix, then base64 of nonce, cipher text and tag, and both
 * directions must agree on it.
 */
#include "common/rk_Secret.h"

#include "common/rk_Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace rk_Secret {
namespace {

const QLatin1String kPrefix("gcm:");
// 32 bytes is the AES-256 key length. 12 is the nonce length OpenSSL assumes for GCM, so no call
// sets it. Changing a size makes values already stored unreadable.
constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key, created on first use. Empty when it can neither be read nor made.
QByteArray key() {
    const QString path = KeyFilePath();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == kKeyBytes) return k;
        return {};  // a damaged key is never replaced: what it sealed would be lost
    }
    // Reached whenever the open failed, so also when a key file exists but cannot be read. The
    // rename below then refuses to replace it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray k(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1) return {};
    // Created with owner-only rights before the key is written into it.
    const QString temp = path + QStringLiteral(".new");
    // The key is written under a temporary name and renamed when complete, so another process does
    // not find a half-written key at the final path and reject it for its size.
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile buffers its writes, so a full disk may show only at the flush.
    if (out.write(k) != kKeyBytes || !out.flush()) {
        out.close();
        QFile::remove(temp);
        return {};
    }
    out.close();
    // Another process may have made the key meanwhile: theirs wins.
    if (!QFile::rename(temp, path)) {
        // QFile::rename does not overwrite an existing file, so failure here usually means that a
        // key is already in place; it is used if it has the right size.
        QFile::remove(temp);
        QFile again(path);
        if (again.open(QIODevice::ReadOnly)) {
            const QByteArray other = again.readAll();
            if (other.size() == kKeyBytes) return other;
        }
        return {};
    }
    return k;
}

}  // namespace

QString KeyFilePath() {
    QString folder;
#ifdef Q_OS_WIN
    folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#else
    // Beside the settings file itself, so a test's private settings folder holds its key too.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, rk_Registry::kZolSettings);
    folder = QFileInfo(s.fileName()).absolutePath();
#endif
    // The name does not depend on the app passed to the setting functions, so all of them share
    // one key.
    return folder + QStringLiteral("/") + rk_Registry::kZolSettings + QStringLiteral(".key");
}

bool IsSealed(const QString& stored) { return stored.startsWith(kPrefix); }

QString Seal(const QString& plain) {
    // An empty result stands for empty input as well as for failure; SaveSecretSetting tells them
    // apart by looking at plain.
    if (plain.isEmpty()) return {};
    const QByteArray k = key();
    if (k.isEmpty()) return {};
    const QByteArray text = plain.toUtf8();
    // A fresh nonce for each call: GCM loses its protection when a nonce repeats under one key.
    // The same text therefore seals differently each time.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1) return {};
    QByteArray cipher(text.size(), Qt::Uninitialized), tag(kTagBytes, Qt::Uninitialized);
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(k.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
    // GCM adds no padding, so the cipher text is as long as the text. The tag can be fetched only
    // after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(text.constData()), static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    // A 5-byte text gives 12 + 5 + 16 = 33 bytes, 44 base64 characters, 48 with the prefix.
    return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString Open(const QString& stored, bool* ok) {
    if (ok) *ok = true;
    if (!IsSealed(stored)) return stored;
    auto fail = [ok]() {
        if (ok) *ok = false;
        return QString();
    };
    const QByteArray all = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Below 28 bytes there is no room for nonce and tag, and the slices below would overlap.
    if (all.size() < kNonceBytes + kTagBytes) return fail();
    const QByteArray k = key();
    if (k.isEmpty()) return fail();
    const QByteArray nonce = all.left(kNonceBytes);
    const QByteArray tag = all.right(kTagBytes);
    const QByteArray cipher = all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, fin = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(k.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
    QByteArray tagCopy = tag;
    // The tag must be set before the final step, which compares it. What the update wrote into
    // plain is unverified until then, so nothing of it is returned on failure.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) != 1)
        return fail();
    return QString::fromUtf8(plain.left(len + fin));
}

QString GetSecretSetting(const QString& app, const QString& section, const QString& key) {
    const QString stored = rk_Registry::GetSetting(app, section, key);
    // No ok pointer is passed, so a sealed value that cannot be opened reads as "", like a missing
    // one.
    if (stored.isEmpty() || IsSealed(stored)) return Open(stored);
    // An older, clear value: kept from now on in the sealed form.
    const QString sealed = Seal(stored);
    // When sealing or saving fails, the clear value stays stored and is still returned; the next
    // read tries again.
    if (!sealed.isEmpty()) rk_Registry::SaveSetting(app, section, key, sealed);
    return stored;
}

bool SaveSecretSetting(const QString& app, const QString& section, const QString& key, const QString& plain) {
    const QString sealed = Seal(plain);
    // A failed seal stops here, so the stored secret is not overwritten with "". An empty plain
    // does go through and clears it.
    if (!plain.isEmpty() && sealed.isEmpty()) return false;
    return rk_Registry::SaveSetting(app, section, key, sealed);
}

}  // namespace rk_Secret
