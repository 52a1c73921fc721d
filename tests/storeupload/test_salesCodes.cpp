// SCODESND and HCODERCV: a store's users as "[SALES CODE]" sections of seventeen lines
// (rights as letters, the status only "A" or "I", SCCTRL.SET written on every run) under
// the plain zip name, and their import at the hub: the hub's UserID, password, reset
// questions and (with a blank date line) reset date kept, the earlier passwords
// following the store, new users numbered by the hub, each section read into a cleared
// record, and a section of another store refused.
#include "accountsFixture.h"

#include "common/rk_Conv.h"
#include "storeupload/pellHub_Rcv_SalesCodes.h"

using namespace storeUploadTest;
namespace S = zolDBRK_SalesCodes;

namespace {

double oleDay(QDate d) { return static_cast<double>(QDate(1899, 12, 30).daysTo(d)); }

struct User {
    qint32 id;
    QByteArray code;
    qint16 store;
    QByteArray password, rights, lastPwd, status;
    double resetDate = 0;
    QByteArray answer{};
};

// The section as the layout fixes it, line by line.
QByteArray section(const User& u, const QByteArray& dateLine) {
    QByteArray s = "[SALES CODE]\r\n" + QByteArray::number(u.id) + "\r\n" + fixedBytes(u.code, 8) + "\r\n" +
                   QByteArray::number(u.store) + "\r\n" + fixedBytes(u.code.left(2), 8) + "\r\n" +
                   fixedBytes("Name of " + u.code, 30) + "\r\n" + fixedBytes(u.password, 65) + "\r\n" +
                   fixedBytes(u.rights, 250) + "\r\n" + fixedBytes("5", 8) + "\r\n" + fixedBytes("AR-" + u.code, 15) +
                   "\r\n" + fixedBytes("Floor", 25) + "\r\n" + fixedBytes(u.lastPwd, 65) + "\r\n";
    for (int i = 0; i < 3; ++i) s += fixedBytes("", 65) + "\r\n";
    return s + dateLine + "\r\n" + u.status + "\r\n";
}

class SalesCodes : public AccountsTest {
protected:
    SalesCodes() : AccountsTest(false) {}
    void user(const User& u) {
        S::ClearRecord();
        auto& m = S::module();
        S::gSalesCodesRec.UserID = u.id;
        m.setFieldValue(QStringLiteral("SalesCode"), QString::fromLatin1(u.code));
        S::gSalesCodesRec.StoreNumber = u.store;
        m.setFieldValue(QStringLiteral("ShortCut"), QString::fromLatin1(u.code.left(2)));
        m.setFieldValue(QStringLiteral("FullName"), QStringLiteral("Name of ") + QString::fromLatin1(u.code));
        m.setFieldValue(QStringLiteral("Password"), QString::fromLatin1(u.password));
        m.setFieldValue(QStringLiteral("Permissions"), QString::fromLatin1(u.rights));
        m.setFieldValue(QStringLiteral("Commission"), QStringLiteral("5"));
        m.setFieldValue(QStringLiteral("ARCode"), QStringLiteral("AR-") + QString::fromLatin1(u.code));
        m.setFieldValue(QStringLiteral("StaffDept"), QStringLiteral("Floor"));
        m.setFieldValue(QStringLiteral("LastPwd"), QString::fromLatin1(u.lastPwd));
        m.setFieldValue(QStringLiteral("Status"), QString::fromLatin1(u.status));
        S::gSalesCodesRec.ResetPwdDate = u.resetDate;
        m.setFieldValue(QStringLiteral("QA1"), QString::fromLatin1(u.answer));
        S::gSalesCodesRec.ResetQ1 = u.answer.isEmpty() ? 0 : 4;
        ASSERT_TRUE(M::DBOperation(R::tblSalesCodes, opInsert, 0));
    }
    QStringList users() {
        return rows(QStringLiteral("SELECT UserID, SalesCode, StoreNumber, Password, LastPwd, Status, ResetQ1, QA1 "
                                   "FROM SalesCode ORDER BY SalesCode, StoreNumber"));
    }
    QString permissions(const QString& code) {
        return rows(QStringLiteral("SELECT Permissions FROM SalesCode WHERE SalesCode = '") + code + QLatin1Char('\''))
            .value(0);
    }
    double resetDate(const QString& code) {
        S::module().setFieldValue(QStringLiteral("SalesCode"), code);
        S::gSalesCodesRec.StoreNumber = 3;
        EXPECT_TRUE(M::DBOperation(R::tblSalesCodes, opGetEqual, 1));
        return S::gSalesCodesRec.ResetPwdDate;
    }
};

class HubSalesCodes : public SalesCodes {
protected:
    void SetUp() override {
        SalesCodes::SetUp();
        gbHubSite = true;
    }
    bool import(const QString& parameters) {
        return dispatch(QStringLiteral("HCODERCV"), parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
};

TEST_P(SalesCodes, EveryUserGoesAsSeventeenLinesUnderThePlainName) {
    // Rights granted, granted, refused; a status of "X" goes blank, "I" as it is.
    user({7, "ZED", 3, "c0ffee", "YYN", "ab12", "X", oleDay(QDate(2026, 3, 1))});
    user({2, "AMY", 3, "beef", "NYY", "", "I"});
    EXPECT_EQ(S::PermissionsToYN(permissions(QStringLiteral("ZED"))), QStringLiteral("YYN"))
        << "the column holds the characters 2 and 3";
    EXPECT_TRUE(dispatch(QStringLiteral("SCODESND"), QStringLiteral("STORE=3 EXPORTPATH=") + xPath));
    EXPECT_EQ(files(xPath), QStringList{"STSC0003.ZIP"});
    const auto entries = unzipEntries(x(QStringLiteral("STSC0003.ZIP")));
    // The payload, and what this site last took in of each user from the hub (none yet).
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(QStringLiteral("STSC0003.AGR")),
              QByteArray("ZOL AGREED 1 users\r\nFIELDS ShortCut,FullName,Commission,ARCode,StaffDept,Status\r\n"
                         "amy\x1f" "3\t-\r\nzed\x1f" "3\t-\r\n"));
    // Day 0 prints as its time alone, as a date printed alone does.
    const QByteArray golden = section({2, "AMY", 3, "beef", "NYY", "", "I"}, "12:00:00 AM") +
                              section({7, "ZED", 3, "c0ffee", "YYN", "ab12", " "}, "3/1/2026");
    EXPECT_EQ(entries.at(QStringLiteral("STSC0003.EXP")), golden);
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/SCCTRL.SET")), QByteArray("20261214\r\n"));
    EXPECT_TRUE(shown(QStringLiteral("Sales Codes Exported")));
    EXPECT_FALSE(log().contains("c0ffee")) << "a password never reaches the log";

    // A table without users: nothing to zip, the negative line, the date file all the same.
    QFile::remove(dataPath + QStringLiteral("/SCCTRL.SET"));
    M::Execute(QStringLiteral("DELETE FROM SalesCode"));
    QFile::remove(x(QStringLiteral("STSC0003.ZIP")));
    EXPECT_TRUE(dispatch(QStringLiteral("SCODESND"), QStringLiteral("STORE=3 EXPORTPATH=") + xPath));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("No Sales Codes Exported")));
    EXPECT_TRUE(QFileInfo::exists(dataPath + QStringLiteral("/SCCTRL.SET")));
}

TEST_P(HubSalesCodes, AKnownUserKeepsTheHubsNumberPasswordAndAnswersANewOneIsNumberedByTheHub) {
    const double hubDate = oleDay(QDate(2025, 6, 1));
    user({7, "BOB", 3, "hubpass", "NNN", "old1", "A", hubDate, "hub answer"});
    user({40, "EVE", 9, "evepass", "N", "", "A"});
    // BOB's password changed at the store, his earlier one follows; his date line is blank.
    // CAROL is new: the hub numbers her whatever the store did. The first section's reset
    // question must not reach the second (each is read into a cleared record).
    const QByteArray payload = section({99, "BOB", 3, "storepass", "YYN", "storeold", "I"}, "") +
                               section({1, "CAROL", 3, "carolpass", "Y", "", "A"}, "4/2/2026") +
                               section({2, "DAN", 3, "danpass", "N", "", "A"}, "");
    makeZip(x(QStringLiteral("STSC0003.ZIP")), {{QStringLiteral("STSC0003.EXP"), payload}});
    EXPECT_TRUE(import(QStringLiteral("FROMSTORE=3")));
    EXPECT_EQ(users(), (QStringList{"7|BOB|3|hubpass|storeold|I|4|hub answer", "41|CAROL|3|carolpass||A|0|",
                                    "42|DAN|3|danpass||A|0|", "40|EVE|9|evepass||A|0|"}));
    EXPECT_EQ(permissions(QStringLiteral("BOB")), QStringLiteral("\x02\x02\x03"));
    EXPECT_EQ(resetDate(QStringLiteral("BOB")), hubDate);
    EXPECT_EQ(resetDate(QStringLiteral("CAROL")), oleDay(QDate(2026, 4, 2)));
    // DAN's blank date line is no leftover of CAROL's section.
    EXPECT_EQ(resetDate(QStringLiteral("DAN")), rk_Conv::DateTimeToOle(QDate(100, 1, 1)));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #3 Sales Codes Imported")));
    EXPECT_TRUE(activity(QStringLiteral("BOB      Name of BOB                   ")));
    for (const char* secret : {"storepass", "carolpass", "storeold"}) {
        EXPECT_FALSE(log().contains(secret)) << secret;
        EXPECT_FALSE(display.allActivity.join(QLatin1Char('|')).contains(QLatin1String(secret))) << secret;
    }
}

TEST_P(HubSalesCodes, AStoreNeverChangesAnotherStoresUsers) {
    user({7, "BOB", 3, "hubpass", "NNN", "", "A"});
    // Store 4's package carries a user of store 3.
    makeZip(x(QStringLiteral("STSC0004.ZIP")),
            {{QStringLiteral("STSC0004.EXP"), section({7, "BOB", 3, "forged", "YYY", "", "A"}, "")}});
    EXPECT_FALSE(import(QString()));
    EXPECT_EQ(users(), QStringList{"7|BOB|3|hubpass||A|0|"});
    EXPECT_EQ(permissions(QStringLiteral("BOB")), QStringLiteral("\x03\x03\x03"));
    EXPECT_EQ(files(xPath), QStringList{"STSC0004.ERROR"});
    EXPECT_TRUE(activity(QStringLiteral("Sales Code Save Failed [BOB     ]")));
    EXPECT_TRUE(log().contains("The user is of store 3, not of store 4 - refused")) << log().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #4 Sales Codes Imported (1 record failed)")));
}

TEST_P(HubSalesCodes, NewUsersAroundARefusedOneAndAKnownOneAreNumberedInTheirOrder) {
    user({7, "BOB", 3, "hubpass", "NNN", "", "A"});
    user({40, "EVE", 9, "evepass", "N", "", "A"});
    const QByteArray payload = section({1, "AL", 3, "alpass", "Y", "", "A"}, "") +
                               section({2, "ZOE", 4, "forged", "Y", "", "A"}, "") +
                               section({99, "BOB", 3, "storepass", "YYN", "", "A"}, "") +
                               section({3, "CY", 3, "cypass", "Y", "", "A"}, "");
    makeZip(x(QStringLiteral("STSC0003.ZIP")), {{QStringLiteral("STSC0003.EXP"), payload}});
    EXPECT_FALSE(import(QStringLiteral("FROMSTORE=3")));
    EXPECT_EQ(users(), (QStringList{"41|AL|3|alpass||A|0|", "7|BOB|3|hubpass||A|0|", "42|CY|3|cypass||A|0|",
                                    "40|EVE|9|evepass||A|0|"}));
    QStringList seen;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QLatin1String("Sales Code Save Failed")) || l.contains(QLatin1String(" Name of ")))
            seen << l.simplified();
    EXPECT_EQ(seen, (QStringList{"AL Name of AL", "ZOE Name of ZOE", "Sales Code Save Failed [ZOE ]", "BOB Name of BOB",
                                 "CY Name of CY"}));
    EXPECT_TRUE(shown(QStringLiteral("No Store #3 Sales Codes Imported (1 record failed)")));
}

// More users than a page holds, read ahead of the pages: a refused one ends the first page and
// a known one begins the second, and the rights come as letters or in the column's own form.
TEST_P(HubSalesCodes, UsersOfSeveralPagesAreSavedAsOneByOneWhateverFormTheirRightsCome) {
    const QByteArray alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Codes whose first two letters (the short code, unique per store) differ.
    const auto code = [&](int i) { return QByteArray(1, alphabet.at(i / 36)) + alphabet.at(i % 36) + "USR"; };
    constexpr int kUsers = 1201, kRefused = 999, kKnown = 1000;
    user({7, code(kKnown), 3, "hubpass", "NY", "", "A"});
    QByteArray payload;
    for (int i = 0; i < kUsers; ++i)
        payload += section({i + 1, code(i), qint16(i == kRefused ? 4 : 3), "pass" + QByteArray::number(i),
                            i % 2 ? QByteArray("YN") : QByteArray("\x02\x03"), "", "A"},
                           "");
    makeZip(x(QStringLiteral("STSC0003.ZIP")), {{QStringLiteral("STSC0003.EXP"), payload}});
    EXPECT_FALSE(import(QStringLiteral("FROMSTORE=3")));
    QStringList expected;
    for (int i = 0, next = 8; i < kUsers; ++i) {
        if (i == kRefused) continue;
        const int id = i == kKnown ? 7 : next++;
        const QByteArray password = i == kKnown ? "hubpass" : "pass" + QByteArray::number(i);
        expected << QString::number(id) + QLatin1Char('|') + QString::fromLatin1(code(i)) + QLatin1Char('|') +
                        QString::fromLatin1(password);
    }
    expected.sort();
    QStringList stored = rows(QStringLiteral("SELECT UserID, SalesCode, Password FROM SalesCode WHERE StoreNumber = 3"));
    stored.sort();
    EXPECT_EQ(stored, expected);
    const QStringList rights = rows(QStringLiteral("SELECT DISTINCT Permissions FROM SalesCode WHERE StoreNumber = 3"));
    EXPECT_EQ(rights, QStringList{QStringLiteral("\x02\x03")});
    EXPECT_TRUE(activity(QStringLiteral("Sales Code Save Failed [") + QString::fromLatin1(code(kRefused)) +
                         QStringLiteral("   ]")));
    EXPECT_TRUE(shown(QStringLiteral("No Store #3 Sales Codes Imported (1 record failed)")));
}

ZOL_ON_EVERY_ENGINE(SalesCodes);
ZOL_ON_EVERY_ENGINE(HubSalesCodes);

}  // namespace
