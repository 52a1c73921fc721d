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

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_SalesCodes {

SalesCodesRecord gSalesCodesRec;

namespace {

constexpr int kPermissions = 7;
constexpr int kOldLayoutColumns = 16;  // the layout before the reset questions

// The record holds "Y"/"N"; the engine, the packed record and callers by name see the
// column's characters 2 and 3. Converting at this edge leaves the record as it was when a
// statement is built from it.
class SalesCodesTable : public Table<SalesCodesRecord> {
public:
    using Table::Table;
    QVariant get(int i) const override {
        if (i == kPermissions) return YNToPermissions(Table::get(i).toString());
        return Table::get(i);
    }
    void set(int i, const QVariant& v) override {
        if (i == kPermissions && !v.isNull()) Table::set(i, PermissionsToYN(v.toString()));
        else Table::set(i, v);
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
    s.upgrades = {custom(addResetQuestions)};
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
    for (QChar& c : out) {
        if (c == QChar(2) || c == QChar(13)) c = u'Y';
        else if (c == QChar(3) || c == QChar(10)) c = u'N';
    }
    return out;
}

QString YNToPermissions(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == u'Y') c = QChar(2);
        else if (c == u'N') c = QChar(3);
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
    const QString path = rk_Files::gfs_ProgramFolder() + QStringLiteral("/DefaultSalesCodes.txt");
    if (!rk_Files::gfb_FileExistsFso(path)) return false;
    QFile file(rk_Files::gfs_RealPath(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = rk_Ansi::decode(file.readAll());
    file.close();

    // A seed password too long to be read back would lock the seeded users out for good:
    // such a setting seeds no password, as an empty one does.
    QString seed = seedPassword();
    if (!rk_Encryption_Ops::gfb_PasswordFits(seed)) seed.clear();

    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    TableModule& table = module();
    bool result = false;
    qint32 counter = 0;
    for (const QString& line : text.split(lineEnd)) {
        const QString trimmed = rk_Conv::Trim(line);
        if (trimmed.isEmpty() || trimmed.at(0) < QChar(u' ')) continue;
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 7) continue;  // not a user line: numbers are kept for users
        ++counter;
        gSalesCodesRec.UserID = counter;
        table.setFieldValue(QStringLiteral("SalesCode"), f[0]);
        table.setFieldValue(QStringLiteral("ShortCut"), f[2]);
        table.setFieldValue(QStringLiteral("FullName"), f[3]);
        gSalesCodesRec.StoreNumber = zolDBRK_Common::gCommonRec.StoreNumber;
        if (rk_Conv::Trim(gSalesCodesRec.ShortCut) != QLatin1String("H")) {
            // Seeded under the older key; the first login moves it to the current one.
            table.setFieldValue(QStringLiteral("Password"), rk_Encryption_Ops::gfv_EncryptToHex(seed, PasswordKey()));
            gSalesCodesRec.ResetPwdDate = rk_Conv::DateTimeToOle(QDate(2000, 1, 1));
        } else {
            table.setFieldValue(QStringLiteral("Password"), QString());
        }
        table.setFieldValue(QStringLiteral("Commission"), f[5]);
        table.setFieldValue(QStringLiteral("Permissions"), f[6]);
        result = M::DBOperation(t, opInsert, 1, false, 0, nullptr);
    }
    return result;
}

}  // namespace zolDBRK_SalesCodes
