#pragma once
// The login's tables served by the table modules: the sales codes (key 1 sales code and
// store, key 2 short cut and store, the login code) and the login-security rows.
//
// It lives with the table modules, above the station library whose login it serves (the
// station library sits below the record engine and never links the table modules); the
// program calls gp_Install once at start-up.
#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsUserLogin.h"
#include "station/rk_Encryption_Ops.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_LoginSec.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <exception>
#include <memory>

namespace zolUserLogin_Tables {

class Tables final : public UserLoginTables {
public:
    // The programs' table numbers: zolPell 26 and 35, zolFwr 4 and 12.
    Tables(int salesCodes, int loginSec) : m_SalesCodes(salesCodes), m_LoginSec(loginSec) {}

    bool FindBySalesCode(const QString& salesCode, int storeNumber) override {
        auto& r = zolDBRK_SalesCodes::gSalesCodesRec;
        r.SalesCode = salesCode.left(8);
        r.StoreNumber = static_cast<qint16>(storeNumber);
        return read(1);
    }
    bool FindByShortCut(const QString& shortCut, int storeNumber) override {
        auto& r = zolDBRK_SalesCodes::gSalesCodesRec;
        r.ShortCut = shortCut.left(8);
        r.StoreNumber = static_cast<qint16>(storeNumber);
        return read(2);
    }
    bool FindByLoginCode(const QString& code) override {
        zolDBRK_SalesCodes::gSalesCodesRec.Last4thPwd = code;
        try {
            return zolDBRK_SalesCodes::FindByLast4thPwd();
        } catch (const std::exception&) {
            return false;
        }
    }
    UserLoginRow Loaded() const override {
        const auto& r = zolDBRK_SalesCodes::gSalesCodesRec;
        return {r.SalesCode, r.StoreNumber, r.ShortCut, r.Password, r.LastPwd, r.Last2ndPwd,
                r.Last3rdPwd, r.Last4thPwd, r.Status};
    }
    int SiteStoreNumber() override { return zolDBRK_Common::gCommonRec.StoreNumber; }
    QString DecryptPassword(const QString& stored) override {
        return zolDBRK_SalesCodes::DecryptPassword(stored, m_SalesCodes);
    }
    QString EncryptPassword(const QString& password) override {
        return rk_Encryption_Ops::gfv_EncryptToHex(password, zolDBRK_SalesCodes::PasswordKeyHash())
            .left(rk_Encryption_Ops::kStoredPasswordWidth);
    }
    bool SavePasswords(const UserLoginRow& row, QString* error) override {
        auto& r = zolDBRK_SalesCodes::gSalesCodesRec;
        r.SalesCode = row.SalesCode;
        r.StoreNumber = row.StoreNumber;
        // Read the row again so that it is the current row the update writes.
        if (!read(1)) {
            if (error) *error = QStringLiteral("The user's row could not be read again.");
            return false;
        }
        r.Password = row.Password;
        r.LastPwd = row.LastPwd;
        r.Last2ndPwd = row.Last2ndPwd;
        r.Last3rdPwd = row.Last3rdPwd;
        r.Last4thPwd = row.Last4thPwd;
        try {
            if (ZolDBRK_MSDE::DBOperation(m_SalesCodes, opUpdate, 1)) return true;
            if (error) *error = QStringLiteral("The user's row could not be updated.");
        } catch (const std::exception& e) {
            if (error) *error = QString::fromStdString(e.what());
        }
        return false;
    }
    bool Lock(const QString& salesCode, int storeNumber) override {
        const QString table = ZolDBRK_MSDE::gTableDefs().at(m_SalesCodes).TableName;
        bool ok = false;
        const qint32 n = ZolDBRK_MSDE::ExecuteSQL(
            QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Status = ? WHERE SalesCode = ? AND StoreNumber = ?"),
            {QStringLiteral("I"), salesCode, storeNumber}, ZolDBRK_MSDE::ExecMode::Data, &ok);
        return ok && n > 0;
    }
    bool AuditEmpty() override {
        try {
            return zolDBRK_LoginSec::HighestID(m_LoginSec) == 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    bool InsertAudit(const QString& salesCode, const QDateTime& when, const QString& detail, const QString& result,
                     int station) override {
        auto& r = zolDBRK_LoginSec::gLoginSecRec;
        zolDBRK_LoginSec::ClearRecord();
        // A blank code (an unknown login code) is a blank, never NULL: the column takes none.
        r.SalesCode = salesCode.isEmpty() ? QStringLiteral(" ") : salesCode;
        // Both columns hold the whole moment of the event.
        r.aDate = rk_Conv::DateTimeToOle(when);
        r.aTime = r.aDate;
        r.Detail = detail;
        r.Result = result;
        r.Station = static_cast<qint16>(station);
        try {
            return zolDBRK_LoginSec::InsertNumbered(m_LoginSec);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    bool read(int key) {
        try {
            return ZolDBRK_MSDE::DBOperation(m_SalesCodes, opGetEqual, key);
        } catch (const std::exception&) {
            return false;
        }
    }
    int m_SalesCodes;
    int m_LoginSec;
};

// Makes the table modules the login's tables, for zolPell (26, 35) or zolFwr (4, 12).
inline void gp_Install(clsUserLogin::Program program) {
    const bool fwr = program == clsUserLogin::Program::Fwr;
    goUserLogin().setProgram(program);
    goUserLogin().setTables(std::make_shared<Tables>(fwr ? 4 : 26, fwr ? 12 : 35));
}

}  // namespace zolUserLogin_Tables
