#include "zolDBRK_SalesCodes.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/rk_Encryption_Ops.h"
#include "zolDBRK_Common.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_SalesCodes {

SalesCodesRecord gSalesCodesRec;

namespace {

constexpr int kPermissions = 7;
constexpr int kOldLayoutColumns = 16;  // the layout before the reset questions

// A permission character the letters stand for: 2 and 13 grant, 3 and 10 refuse.
constexpr bool isPermissionCode(char16_t u) { return u <= 13 && (u == 2 || u == 13 || u == 3 || u == 10); }

// PermissionsToYN on the text itself, copied only when a character changes (a text read
// back from the record's own letters, or a section's, has none to change).
void permissionsToYNInPlace(QString& text) {
    const char16_t* const in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !isPermissionCode(in[first])) ++first;
    if (first == size) return;
    char16_t* out = reinterpret_cast<char16_t*>(text.data());  // a shared text is copied here
    for (qsizetype i = first; i < size; ++i) {
        if (out[i] == 2 || out[i] == 13) out[i] = u'Y';
        else if (out[i] == 3 || out[i] == 10) out[i] = u'N';
    }
}

// The record holds "Y"/"N"; the engine, the packed record and callers by name see the
// column's characters 2 and 3. Converting at this edge leaves the record as it was when a
// statement is built from it. Every other field is the frame's own: it loads, packs and is
// inserted straight between its member and the engine, as a plain table's does (a chain's
// users are read and written a hundred thousand at a time by the exchange).
class SalesCodesTable : public Table<SalesCodesRecord> {
public:
    using Table::Table;
    QVariant get(int i) const override {
        if (i == kPermissions) return YNToPermissions(Table::get(i).toString());
        return Table::get(i);
    }
    void set(int i, const QVariant& v) override {
        if (i != kPermissions || v.isNull()) return Table::set(i, v);
        QString letters = v.toString();
        permissionsToYNInPlace(letters);
        Table::set(i, letters);
    }
    void setFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo* info) override {
        if (!info) return TableModule::setFromColumn(i, row, col, info);
        loadMemberFromColumn(i, row, col, *info);
        // The conversion commutes with fitting the text to its width, and a text that came
        // through set is converted already.
        if (i == kPermissions) permissionsToYNInPlace(gSalesCodesRec.Permissions);
    }
    void packField(int i, rk_Packed::Writer& w) const override {
        if (i == kPermissions) return TableModule::packField(i, w);
        packMember(i, w);
    }
    void unpackField(int i, rk_Packed::Reader& r) override {
        if (i == kPermissions) return TableModule::unpackField(i, r);
        unpackMember(i, r);
    }

protected:
    bool memberValue(int i, zolInsertValue& v) const override {
        if (i != kPermissions) return recordMember(i, v);
        v.kind = zolInsertValue::Kind::Text;
        v.text = YNToPermissions(gSalesCodesRec.Permissions);
        return true;
    }
};

// Tables made before the reset questions have 16 columns: add the six, then give the rows
// their values (the second statement only when the first found rows).
void addResetQuestions(int t) {
    if (!M::OpenTable(t) || M::FieldCount(t) != kOldLayoutColumns) return;
    const QString fill = QStringLiteral("CHAR(20) DEFAULT  ' '");
    bool last = false;
    for (const auto& [column, type] : {std::pair{"ResetQ1", "SMALLINT "}, std::pair{"QA1", ""},
                                       std::pair{"ResetQ2", "SMALLINT "}, std::pair{"QA2", ""},
                                       std::pair{"ResetQ3", "SMALLINT "}, std::pair{"QA3", ""}})
        last = M::AddColumn(t, QLatin1String(column), *type ? QString::fromLatin1(type) : fill);
    if (last) {
        const QString name = M::gTableDefs().at(t).TableName;
        const qint32 rows = M::ExecuteSQL(QStringLiteral("UPDATE ") + name +
                                          QStringLiteral(" SET resetQ1= 0 ,resetQ2= 0,resetQ3= 0  "));
        if (rows >= 1)
            M::ExecuteSQL(QStringLiteral("UPDATE ") + name + QStringLiteral(" SET QA1= ' ' ,QA2= ' ',QA3= ' '  "));
    }
    M::ReopenTable(t);
}

// One user line of "DefaultSalesCodes.txt" ("|"-separated: sales code, -, short code,
// full name, -, commission, permission letters).
struct SeedLine {
    QString salesCode, shortCut, fullName, commission, permissions;
};

// The user lines of the program folder's "DefaultSalesCodes.txt", in file order; *found
// is False when the file is missing or cannot be read.
std::vector<SeedLine> seedLines(bool* found) {
    *found = false;
    const QString path = rk_Files::gfs_ProgramFolder() + QStringLiteral("/DefaultSalesCodes.txt");
    if (!rk_Files::gfb_FileExistsFso(path)) return {};
    QFile file(rk_Files::gfs_RealPath(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    *found = true;
    const QString text = rk_Ansi::decode(file.readAll());
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    std::vector<SeedLine> lines;
    for (const QString& line : text.split(lineEnd)) {
        const QString trimmed = rk_Conv::Trim(line);
        if (trimmed.isEmpty() || trimmed.at(0) < QChar(u' ')) continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 7) continue;  // not a user line: numbers are kept for users
        lines.push_back({f[0], f[2], f[3], f[5], f[6]});
    }
    return lines;
}

// A user of store 0 as the password ladder sees it, for carrying a stored password over to
// another store's key. Nothing is written back through it.
class StoreZeroUser : public rk_Encryption_Ops::PasswordRow {
public:
    explicit StoreZeroUser(const SalesCodesRecord& u) : u_(u) {}
    QString PasswordKeyHash() const override {
        return rk_Encryption_Ops::BuildPasswordKeyHash(u_.SalesCode, 0, u_.ShortCut);
    }
    QString PasswordKey() const override { return rk_Encryption_Ops::BuildPasswordKey(u_.SalesCode, 0, u_.ShortCut); }
    QString SalesCode() const override { return u_.SalesCode; }
    QString Password() const override { return u_.Password; }
    bool MovePassword(const QString&) override { return false; }

private:
    const SalesCodesRecord& u_;
};

// `stored` (a stored password of the store-0 user u) under the current key of u at store
// `store`; a value no key of store 0 reads is kept as it is.
QString rekeyed(const QString& stored, const SalesCodesRecord& u, int store) {
    if (rk_Conv::Trim(stored).isEmpty()) return stored;
    StoreZeroUser old(u);
    const QString plain = rk_Encryption_Ops::gfs_DecryptPassword(stored, old);
    if (plain.isEmpty()) return stored;
    return rk_Encryption_Ops::gfv_EncryptToHex(plain, rk_Encryption_Ops::BuildPasswordKeyHash(u.SalesCode, store, u.ShortCut))
        .left(rk_Encryption_Ops::kStoredPasswordWidth);
}

// A site's tables are made at its first start, often before its company record holds the
// site's store number: the users seeded then belong to store 0, where neither this site's
// login (a user of this store) nor the hub's import of the store's users (its own store's
// only) will ever find them. So at every start of a site whose store is not 0, each seeded
// user (a line of DefaultSalesCodes.txt, same sales code and short code) still under store
// 0 moves to the site's store, its passwords carried over to its key there, unless that
// store has a user of the same sales code or short code already. Other users of store 0
// are never touched.
void moveSeededUsersToTheSiteStore(int t) {
    const qint16 site = zolDBRK_Common::gCommonRec.StoreNumber;
    if (site == 0) return;
    bool found = false;
    const std::vector<SeedLine> lines = seedLines(&found);
    if (lines.empty()) return;
    const QString name = M::gTableDefs().at(t).TableName;
    TableModule& table = module();
    const SalesCodesRecord keep = gSalesCodesRec;
    auto find = [&](const QString& field, const QString& value, qint16 store, int key) {
        table.setFieldValue(field, value);
        gSalesCodesRec.StoreNumber = store;
        return M::DBOperation(t, opGetEqual, key);
    };
    for (const SeedLine& line : lines) {
        if (!find(QStringLiteral("SalesCode"), line.salesCode, 0, 1)) continue;
        const SalesCodesRecord u = gSalesCodesRec;
        if (rk_Conv::Trim(u.ShortCut) != rk_Conv::Trim(line.shortCut.left(8))) continue;
        if (find(QStringLiteral("SalesCode"), u.SalesCode, site, 1)) continue;
        if (find(QStringLiteral("ShortCut"), u.ShortCut, site, 2)) continue;
        M::ExecuteSQL(QStringLiteral("UPDATE ") + name +
                          QStringLiteral(" SET StoreNumber = ?, Password = ?, LastPwd = ?, Last2ndPwd = ?, Last3rdPwd = ?"
                                         " WHERE UserID = ? AND StoreNumber = 0"),
                      {site, rekeyed(u.Password, u, site), rekeyed(u.LastPwd, u, site), rekeyed(u.Last2ndPwd, u, site),
                       rekeyed(u.Last3rdPwd, u, site), u.UserID});
    }
    gSalesCodesRec = keep;
    M::ReopenTable(t);
}

Layout<SalesCodesRecord> layout() {
    using R = SalesCodesRecord;
    Layout<SalesCodesRecord> s;
    s.baseName = QStringLiteral("SalesCode");
    s.sqlName = QStringLiteral("SalesCode");
    s.displayName = QStringLiteral("SALES CODES");
    s.columns = {
        {longInt(&R::UserID, "UserID"), "INTEGER NOT NULL"},
        {text(&R::SalesCode, "SalesCode", 8), "CHAR (8) NOT NULL"},
        {integer(&R::StoreNumber, "StoreNumber"), "SMALLINT NOT NULL"},
        {text(&R::ShortCut, "ShortCut", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::FullName, "FullName", 30), "CHAR (30) DEFAULT ' '"},
        {text(&R::Password, "Password", 65), "CHAR (65) DEFAULT ' '"},
        {text(&R::Commission, "Commission", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::Permissions, "Permissions", 250), "CHAR (250) DEFAULT ' '"},
        {text(&R::ARCode, "ARCode", 15), "CHAR (15) DEFAULT ' '"},
        {text(&R::StaffDept, "StaffDept", 25), "CHAR (25) DEFAULT ' '"},
        {text(&R::LastPwd, "LastPwd", 65), "CHAR (65) DEFAULT ' '"},
        {text(&R::Last2ndPwd, "Last2ndPwd", 65), "CHAR (65) DEFAULT ' '"},
        {text(&R::Last3rdPwd, "Last3rdPwd", 65), "CHAR (65) DEFAULT ' '"},
        {text(&R::Last4thPwd, "Last4thPwd", 65), "CHAR (65) DEFAULT ' '"},
        // A time alone is day zero of SQL Server's DATE, 1 January 1900; written as that
        // day, every engine takes the default.
        {date(&R::ResetPwdDate, "ResetPwdDate"), "DATE DEFAULT '1900-01-01'"},
        {text(&R::Status, "Status", 1), "CHAR (1) DEFAULT ' '"},
        {integer(&R::ResetQ1, "ResetQ1"), "SMALLINT NOT NULL"},
        {text(&R::QA1, "QA1", 20), "CHAR (20) DEFAULT ' '"},
        {integer(&R::ResetQ2, "ResetQ2"), "SMALLINT NOT NULL"},
        {text(&R::QA2, "QA2", 20), "CHAR (20) DEFAULT ' '"},
        {integer(&R::ResetQ3, "ResetQ3"), "SMALLINT NOT NULL"},
        {text(&R::QA3, "QA3", 20), "CHAR (20) DEFAULT ' '"},
    };
    s.separator = QStringLiteral(", ");
    s.end = QStringLiteral(" ");
    s.keys = {
        {0, {QStringLiteral("UserID")}},
        {1, {QStringLiteral("SalesCode"), QStringLiteral("StoreNumber")}},
        {2, {QStringLiteral("ShortCut"), QStringLiteral("StoreNumber")}},
    };
    s.indexes = {
        QStringLiteral("Create UNIQUE Index idx_0 On %T (UserID)"),
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On %T (Salescode, storenumber)"),
        QStringLiteral("Create UNIQUE Index idx_2 On %T (Shortcut,storenumber)"),
    };
    s.upgrades = {custom(addResetQuestions), custom(moveSeededUsersToTheSiteStore)};
    s.seed = [](int n) { SeedDefaultSalesCodes(n); };
    return s;
}

// The loaded user as the password ladder sees it.
class LoadedUser : public rk_Encryption_Ops::PasswordRow {
public:
    explicit LoadedUser(int t) : t_(t) {}
    QString PasswordKeyHash() const override { return zolDBRK_SalesCodes::PasswordKeyHash(); }
    QString PasswordKey() const override { return zolDBRK_SalesCodes::PasswordKey(); }
    QString SalesCode() const override { return gSalesCodesRec.SalesCode; }
    QString Password() const override { return gSalesCodesRec.Password; }
    bool MovePassword(const QString& newPassword) override {
        const auto& defs = M::gTableDefs();
        if (t_ < 0 || t_ >= static_cast<int>(defs.size())) return false;
        if (!rk_Encryption_Ops::UpdateStoredPassword(M::goConnection(), defs[t_].TableName, gSalesCodesRec.SalesCode,
                                                     gSalesCodesRec.StoreNumber, newPassword))
            return false;
        module().setFieldValue(QStringLiteral("Password"), newPassword);
        return true;
    }

private:
    int t_;
};

QString seedPassword() {
    return rk_Secret::GetSecretSetting(rk_Registry::kZolSettings, rk_Encryption_Ops::kKeyPiecesSection,
                                       kSeedPasswordValue);
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static SalesCodesTable table(gSalesCodesRec, layout());
    return table;
}

void ClearRecord() {
    module().ClearRecord();
    gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(QDate(100, 1, 1));
}

qint32 NextUserID() {
    const int t = pellDBRK_Interface::tblSalesCodes;
    const QString name = M::gTableDefs().at(t).TableName;
    if (!M::OpenBySQL(QStringLiteral("SELECT top 1 * from ") + name + QStringLiteral(" ORDER BY Userid DESC"), t))
        return 1;
    module().LoadRecord(t);
    return gSalesCodesRec.UserID + 1;
}

bool FindByLast4thPwd() {
    const int t = pellDBRK_Interface::tblSalesCodes;
    const QString name = M::gTableDefs().at(t).TableName;
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE Last4thPwd = ?"), t, false,
                      {rk_Conv::Trim(gSalesCodesRec.Last4thPwd)}))
        return false;
    module().LoadRecord(t);
    return gSalesCodesRec.StoreNumber == zolDBRK_Common::gCommonRec.StoreNumber;
}

QString PermissionsToYN(const QString& text) {
    QString out = text;
    permissionsToYNInPlace(out);
    return out;
}

QString YNToPermissions(const QString& text) {
    if (text.isEmpty()) return text;
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = in[i];
        to[i] = u == u'Y' ? char16_t(2) : u == u'N' ? char16_t(3) : u;
    }
    return out;
}

QString PasswordKey() {
    return rk_Encryption_Ops::BuildPasswordKey(gSalesCodesRec.SalesCode, gSalesCodesRec.StoreNumber,
                                               gSalesCodesRec.ShortCut);
}

QString PasswordKeyHash() {
    return rk_Encryption_Ops::BuildPasswordKeyHash(gSalesCodesRec.SalesCode, gSalesCodesRec.StoreNumber,
                                                   gSalesCodesRec.ShortCut);
}

QString DecryptPassword(const QString& stored, int t) {
    LoadedUser user(t);
    return rk_Encryption_Ops::gfs_DecryptPassword(stored, user);
}

bool SetSeedPassword(const QString& password, QString* why) {
    if (!rk_Encryption_Ops::gfb_PasswordFits(password, why)) return false;
    if (rk_Secret::SaveSecretSetting(rk_Registry::kZolSettings, rk_Encryption_Ops::kKeyPiecesSection,
                                     kSeedPasswordValue, password))
        return true;
    if (why) *why = QStringLiteral("The seed password could not be saved.");
    return false;
}

bool SeedDefaultSalesCodes(int t) {
    bool found = false;
    const std::vector<SeedLine> lines = seedLines(&found);
    if (!found) return false;

    // A seed password too long to be read back would lock the seeded users out for good:
    // such a setting seeds no password, as an empty one does.
    QString seed = seedPassword();
    if (!rk_Encryption_Ops::gfb_PasswordFits(seed)) seed.clear();

    TableModule& table = module();
    bool result = false;
    qint32 counter = 0;
    for (const SeedLine& line : lines) {
        ++counter;
        gSalesCodesRec.UserID = counter;
        table.setFieldValue(QStringLiteral("SalesCode"), line.salesCode);
        table.setFieldValue(QStringLiteral("ShortCut"), line.shortCut);
        table.setFieldValue(QStringLiteral("FullName"), line.fullName);
        gSalesCodesRec.StoreNumber = zolDBRK_Common::gCommonRec.StoreNumber;
        if (rk_Conv::Trim(gSalesCodesRec.ShortCut) != QLatin1String("H")) {
            // Seeded under the older key; the first login moves it to the current one.
            table.setFieldValue(QStringLiteral("Password"), rk_Encryption_Ops::gfv_EncryptToHex(seed, PasswordKey()));
            gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(QDate(2000, 1, 1));
        } else {
            table.setFieldValue(QStringLiteral("Password"), QString());
        }
        table.setFieldValue(QStringLiteral("Commission"), line.commission);
        table.setFieldValue(QStringLiteral("Permissions"), line.permissions);
        result = M::DBOperation(t, opInsert, 1, false, 0, nullptr);
    }
    return result;
}

}  // namespace zolDBRK_SalesCodes
