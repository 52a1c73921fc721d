/*
 * Turns passwords into upper-case hexadecimal cipher text and back, derives the keys for that, and
 * writes the result to a table row. Text and key both pass through utf16le before clsEncryption
 * sees them, so encryption and decryption must keep using the same conversion. Reading a stored
 * password tries the row's keys from newest to oldest and may write the row again under the
 * newest. Nothing is kept between calls except one compiled name pattern; the key pieces are read
 * from the settings each time a key is built.
 */
#include "station/rk_Encryption_Ops.h"
#include "common/rk_Conv.h"

#include "common/rk_Registry.h"
#include "station/clsEncryption.h"
#include "station/clsSHA256.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>

namespace rk_Encryption_Ops {
namespace {

// Fixes the byte order by hand, so the same text gives the same bytes on every machine: "A"
// becomes 41 00.
QByteArray utf16le(const QString& s) {
    QByteArray bytes(s.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Whole code units only: an odd last byte holds no character.
QString fromUtf16le(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        s.append(QChar(qFromLittleEndian<quint16>(bytes.constData() + i)));
    return s;
}

// Gives 0 to 15, or -1 for a character that is no hex digit. Both letter cases count, so B and b
// give 11.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

bool isKeyPiece(const QString& piece) {
    return piece.size() == 2 && piece.at(0) >= u'a' && piece.at(0) <= u'z' && piece.at(1) >= u'a'
        && piece.at(1) <= u'z';
}

}  // namespace

QString gfv_EncryptToHex(const QString& text, const QString& key) {
    const QString message = rk_Conv::Trim(text);
    if (text.isEmpty() || key.isEmpty() || message.isEmpty()) return text;
    const QByteArray cipher = clsEncryption().EncryptData(utf16le(message), utf16le(key));
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString gfv_DecryptFromHex(const QString& text, const QString& key) {
    if (text.isEmpty() || key.isEmpty()) return text;
    const QString h = rk_Conv::Trim(text);
    if (h.size() < 2 || h.size() % 2 != 0) return text;
    QByteArray bytes(h.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexDigit(h.at(2 * i));
        const int low = hexDigit(h.at(2 * i + 1));
        if (high < 0 || low < 0) return text;
        // The pair 4F gives 4 * 16 + 15 = 79.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return fromUtf16le(clsEncryption().DecryptData(bytes, utf16le(key)));
}

int StoredLength(const QString& password) {
    const qsizetype characters = rk_Conv::Trim(password).size();
    if (characters == 0) return 0;
    // Rounds the byte count up to whole cipher blocks, with two digits per byte: 6 characters need
    // 4 + 12 = 16 bytes, one block and 32 digits; 7 need 18 bytes, two blocks and 64 digits. The
    // sum has to stay in step with what EncryptData produces.
    const qsizetype buffer = (4 + 2 * characters + clsEncryption::kBlockSize - 1)
        / clsEncryption::kBlockSize * clsEncryption::kBlockSize;
    return static_cast<int>(2 * buffer);
}

bool gfb_PasswordFits(const QString& password, QString* why) {
    // Cut to the column, a longer stored form could never be deciphered again.
    if (StoredLength(password) <= kStoredPasswordWidth) return true;
    if (why)
        *why = QStringLiteral("The password is too long. A password may have at most %1 characters.")
                   .arg(kMaxPasswordLength);
    return false;
}

QString gfs_DecryptPassword(const QString& stored, PasswordRow& row) {
    const QString value = rk_Conv::Trim(stored);
    // An empty key would hand the stored digits back as if they were the password.
    auto decipher = [&value](const QString& key) {
        return key.isEmpty() ? QString() : gfv_DecryptFromHex(value, key);
    };

    QString r = decipher(row.PasswordKeyHash());
    // The current key worked, so there is nothing to move and the row stays untouched.
    if (!r.isEmpty()) return r;
    r = decipher(row.PasswordKey());
    if (r.isEmpty()) {
        r = decipher(rk_Conv::Trim(row.SalesCode()));
        if (r.isEmpty()) return {};
    }
    // Only the row's own Password moves; history values are read where they are.
    if (!value.isEmpty() && value == rk_Conv::Trim(row.Password())) {
        const QString moved = gfv_EncryptToHex(r, row.PasswordKeyHash()).left(kStoredPasswordWidth);
        row.MovePassword(moved);
    }
    return r;
}

QStringList DefaultKeyPieces() {
    // A piece's position is the digit it stands for, so reordering the list changes the keys of
    // existing passwords.
    return {QStringLiteral("qe"), QStringLiteral("vo"), QStringLiteral("lu"), QStringLiteral("ta"),
            QStringLiteral("ki"), QStringLiteral("zr"), QStringLiteral("ob"), QStringLiteral("wy"),
            QStringLiteral("ne"), QStringLiteral("fa")};
}

QStringList KeyPieces() {
    const QString setting =
        rk_Registry::GetSetting(rk_Registry::kZolSettings, kKeyPiecesSection, kKeyPiecesValue);
    QStringList pieces = setting.split(u',');
    for (auto& piece : pieces) piece = piece.trimmed();
    // One bad piece discards the whole setting. The result has ten entries either way, which the
    // indexing in BuildPasswordKey relies on.
    if (pieces.size() == 10 && std::all_of(pieces.cbegin(), pieces.cend(), isKeyPiece)) return pieces;
    return DefaultKeyPieces();
}

QString BuildPasswordKey(const QString& salesCode, int storeNumber, const QString& shortCut) {
    QString key = rk_Conv::Trim(salesCode);
    // Only the leading digit counts: stores 3 and 305 both take the piece at index 3, while -5
    // starts with a minus sign and takes none.
    const QChar first = QString::number(storeNumber).at(0);
    if (first >= u'0' && first <= u'9') key += KeyPieces().at(first.unicode() - u'0');
    key += rk_Conv::Trim(shortCut);
    return key;
}

QString BuildPasswordKeyHash(const QString& salesCode, int storeNumber, const QString& shortCut) {
    return clsSHA256().SHA256(rk_Conv::Trim(BuildPasswordKey(salesCode, storeNumber, shortCut)));
}

bool UpdateStoredPassword(QSqlDatabase db, const QString& tableName, const QString& salesCode,
                          int storeNumber, const QString& newPassword, QString* error) {
    static const QRegularExpression plainName(QStringLiteral("^([A-Za-z_][A-Za-z0-9_#$]*\\.)?[A-Za-z_][A-Za-z0-9_#$]*$"));
    // A table name cannot be bound as a value and goes into the statement text, so it must first
    // match the form of an identifier with at most one owner prefix.
    if (!plainName.match(tableName).hasMatch()) {
        if (error) *error = QStringLiteral("Not a table name: %1").arg(tableName);
        return false;
    }
    QSqlQuery query(db);
    // Fixed-width codes are compared without their padding, as every engine stores them.
    if (!query.prepare(QStringLiteral("UPDATE %1 SET Password = ? WHERE SalesCode = ? AND StoreNumber = ?")
                           .arg(tableName))) {
        if (error) *error = query.lastError().text();
        return false;
    }
    // Binding is by position, so this order must follow the question marks in the statement.
    query.addBindValue(rk_Conv::Trim(newPassword));
    query.addBindValue(rk_Conv::Trim(salesCode));
    query.addBindValue(storeNumber);
    if (!query.exec()) {
        if (error) *error = query.lastError().text();
        return false;
    }
    // Also catches -1, which Qt returns when the driver cannot tell the count.
    if (query.numRowsAffected() < 1) {
        if (error) *error = QStringLiteral("No sales-code row %1 in store %2").arg(rk_Conv::Trim(salesCode)).arg(storeNumber);
        return false;
    }
    return true;
}

}  // namespace rk_Encryption_Ops
