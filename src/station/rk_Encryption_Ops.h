#pragma once
// Stored passwords of the sales codes: a text enciphered with clsEncryption and written as
// upper-case hexadecimal, and the three-key ladder under which a stored password is read.
//
// Keys of a user (built from the loaded sales-codes row, never stored):
//   current key  PasswordKeyHash: SHA-256 of the older key, 64 lower-case hex digits
//   older key    PasswordKey: SalesCode + a two-letter piece chosen by the first digit of
//                StoreNumber + ShortCut (each code trimmed)
//   oldest key   the row's SalesCode, trimmed
// New and changed passwords are enciphered under the current key; a row's Password found
// under an older key is moved to the current key when it is read.
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace rk_Encryption_Ops {

// Width of the Password and history columns of the sales-codes row.
inline constexpr int kStoredPasswordWidth = 65;
// The longest password (trimmed) whose stored form fits those columns: 14 characters give
// 64 digits, 15 give 96.
inline constexpr int kMaxPasswordLength = 14;

// The stored form of `text` (trimmed of blanks, as UTF-16LE) under `key` (its UTF-16LE
// bytes): 32 hex digits per 16-byte block. `text` comes back unchanged when it or `key` is
// empty or when `text` holds only blanks.
QString gfv_EncryptToHex(const QString& text, const QString& key);

// The text held in the stored form `text` under `key`. `text` comes back unchanged when it or
// `key` is empty, or when its trimmed digits are not whole hexadecimal pairs (blank, one
// character, an odd count, a non-hex character): such a value is no stored form. "" when the
// digits do not decipher under `key`.
QString gfv_DecryptFromHex(const QString& text, const QString& key);

// The length of the stored form of `password` (trimmed of blanks); 0 for a blank password.
int StoredLength(const QString& password);

// True when the stored form of `password` fits the password columns, so it can be read back.
// Otherwise false and *why (when given) holds the message to show to the user who set it.
// Every place that sets a password (the reset, the seed password) refuses one that does not fit.
bool gfb_PasswordFits(const QString& password, QString* why = nullptr);

// What the ladder needs of the sales-codes row loaded for the user (the table module serves it).
class PasswordRow {
public:
    virtual ~PasswordRow() = default;
    virtual QString PasswordKeyHash() const = 0;  // current key of the loaded row
    virtual QString PasswordKey() const = 0;      // older key of the loaded row
    virtual QString SalesCode() const = 0;        // the loaded SalesCode field
    virtual QString Password() const = 0;         // the loaded Password field
    // Puts `newPassword` (a stored form of at most 65 characters) into the loaded Password
    // field and writes it to the row of the loaded SalesCode and StoreNumber at once.
    // False when the write failed; the loaded field then keeps its old value.
    virtual bool MovePassword(const QString& newPassword) = 0;
};

// The password held in `stored` (the row's Password or one of its history values), tried
// under the current, the older and the oldest key in that order; "" when none deciphers it.
// When `stored` is the row's Password and only an older key deciphers it, the Password is
// moved to the current key through row.MovePassword; a failed move still returns the password
// (the next read tries again). An empty key deciphers nothing. A value that is no stored form
// (see gfv_DecryptFromHex) comes back as it is.
QString gfs_DecryptPassword(const QString& stored, PasswordRow& row);

// The setting that holds the ten two-letter key pieces, one per first digit 0..9 of the store
// number: "ZOL Settings", section PASSWORDS, value KeyPieces, the pieces separated by commas.
inline const QString kKeyPiecesSection = QStringLiteral("PASSWORDS");
inline const QString kKeyPiecesValue = QStringLiteral("KeyPieces");
// This installation's default pieces, used when the setting is missing.
QStringList DefaultKeyPieces();
// The pieces of the setting when it holds exactly ten pieces of two lower-case letters a-z,
// otherwise the defaults. Every site that exchanges sales codes must use the same pieces:
// passwords stored under other pieces cannot be read.
QStringList KeyPieces();

// The older key of a user: salesCode trimmed, the piece of the first character of
// storeNumber in decimal (none for a negative number), shortCut trimmed.
QString BuildPasswordKey(const QString& salesCode, int storeNumber, const QString& shortCut);
// The current key of a user: the SHA-256 digest of the older key, trimmed.
QString BuildPasswordKeyHash(const QString& salesCode, int storeNumber, const QString& shortCut);

// Writes `newPassword` (trimmed) as the Password of the row of `salesCode` and `storeNumber` in
// the sales-codes table `tableName` on `db`, with bound values. True when a row was changed;
// false with *error set when the statement failed, no row matched or `tableName` is not a
// plain SQL name (an owner prefix such as "zol." allowed).
bool UpdateStoredPassword(QSqlDatabase db, const QString& tableName, const QString& salesCode,
                          int storeNumber, const QString& newPassword, QString* error = nullptr);

}  // namespace rk_Encryption_Ops
