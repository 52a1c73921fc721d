#pragma once
// Table 26, SalesCode: the users of the suite. One row per sales code of a store: name,
// stored password and the earlier ones, 250 permission flags, commission, customer code,
// staff department, lock status, password reset date and three reset questions. The
// login finds users and builds their password keys here; the sales-code exchange reads
// and writes rows through gSalesCodesRec; a new table is seeded from
// "DefaultSalesCodes.txt" in the program's folder.
#include "records/zolDBRK_Frame.h"

// One SalesCode row, fields in column order. Packed: 750 bytes.
struct SalesCodesRecord {
    qint32 UserID{};
    QString SalesCode;    // text 8: the code the user logs in with
    qint16 StoreNumber{};
    QString ShortCut;     // text 8: second login name; "H" seeds a user without password
    QString FullName;     // text 30
    QString Password;     // text 65: stored password (hex), blank = none
    QString Commission;   // text 8
    QString Permissions;  // text 250: "Y"/"N" per right (the column holds characters 2/3)
    QString ARCode;       // text 15
    QString StaffDept;    // text 25
    QString LastPwd;      // text 65 each: earlier passwords, newest first
    QString Last2ndPwd;
    QString Last3rdPwd;
    QString Last4thPwd;   // also the nine-character entry the login finds a user by
    double ResetPwdDate{};  // OLE date
    QString Status;       // text 1: "I" = locked
    qint16 ResetQ1{};
    QString QA1;          // text 20
    qint16 ResetQ2{};
    QString QA2;
    qint16 ResetQ3{};
    QString QA3;
};

namespace zolDBRK_SalesCodes {

extern SalesCodesRecord gSalesCodesRec;

// The module as the record engine's registry holds it. Its view of the Permissions field
// (get/set, by name, packed) is the column's form: characters 2 and 3 out, either form in.
zolDBRK_Frame::TableModule& module();

// Every text blank; UserID, StoreNumber, ResetQ1..3 zero; ResetPwdDate 1 January 100.
void ClearRecord();

// The highest UserID + 1 (that user is then in gSalesCodesRec); 1 on an empty table.
qint32 NextUserID();
// Loads the first user whose Last4thPwd equals gSalesCodesRec.Last4thPwd (trimmed, bound);
// True when one was found and belongs to this site's store (the settings row's
// StoreNumber). The user found stays loaded either way.
bool FindByLast4thPwd();

// Characters 2 and 13 -> "Y", 3 and 10 -> "N", every other character copied.
QString PermissionsToYN(const QString& text);
// "Y" -> character 2, "N" -> character 3 (upper case only), every other character copied.
QString YNToPermissions(const QString& text);

// The older password key of the loaded user (SalesCode, a piece chosen by StoreNumber,
// ShortCut) and the current one (its SHA-256 digest, 64 lower-case hex digits).
QString PasswordKey();
QString PasswordKeyHash();

// The password held in `stored` (the loaded user's Password or a history value), read
// under the current, older and oldest key; a Password found under an older key is moved
// to the current key in the loaded record and in the row of table t at once. "" when no
// key reads it.
QString DecryptPassword(const QString& stored, int t = 26);

// The seed password of new users: "ZOL Settings", section PASSWORDS, value SeedPassword.
// Empty (the default) seeds users without a password.
inline const QString kSeedPasswordValue = QStringLiteral("SeedPassword");
// Stores the seed password after gfb_PasswordFits; False with *why (when given) when it
// is too long to be read back, or when the setting could not be written.
bool SetSeedPassword(const QString& password, QString* why = nullptr);

// Inserts one user per line of "DefaultSalesCodes.txt" in the program's folder into table t,
// numbered 1, 2, ... ("|"-separated: sales code, -, short code, full name, -, commission,
// permission letters). Lines blank or beginning below a blank are skipped, and so are lines
// of fewer than seven fields. Users other than short code "H" get the seed password under
// their older key and reset date 1 January 2000. The result of the last insert; False when
// the file is missing or holds no user.
bool SeedDefaultSalesCodes(int t);

// ---- zolFwr: the rights of a user (the sales-code slot of zolFwr's registry) ----
// The permission text of the last user LoadUserRights loaded (250 letters, "Y" granted).
extern QString gsUserRights;
// zolFwr's sales-code slot; LoadUserRights always reads it, whatever slot it is given.
inline constexpr int kFwrSalesCodesSlot = 4;
// Loads the permissions of `user` (cut or blank-filled to 8) at store `store` (its
// numeric value, rounded) into gsUserRights; 250 "N" when the user has no row there.
void LoadUserRights(int t, const QString& user, const QString& store);
// True when the user holds right `right` (from 1) at this site's store; the rights are
// read again on every call. An empty `user` is set to gsUserID first.
bool HasRight(int right, QString& user);

}  // namespace zolDBRK_SalesCodes
