// SCODERCV: sixteen-line "[SALES CODE]" sections built from their layout into a store
// that holds users of its own: a known user keeps the store's password and questions, one
// known under another id is replaced, a new one added; a user of another store or a cut
// section is refused; no password reaches the log.
#include "storeKindsFixture.h"
#include "common/rk_Conv.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QDate>

using namespace storeImportTest;
namespace S = zolDBRK_SalesCodes;

namespace {

// The section of a user, as the hub writes it: the values in the layout's order.
QByteArray user(const QString& id, const QString& code, const QString& store, const QString& fullName,
                const QString& password, const QString& permissions, const QString& lastPwd, const QString& resetDate,
                const QString& status, int cut = 0) {
    return section("HBSC", QStringLiteral("SALES CODE"),
                   {id, code, store, code.left(2), fullName, password, permissions, QStringLiteral("5"),
                    QStringLiteral("C1"), QStringLiteral("Floor"), lastPwd, QStringLiteral("HUBOLD2"),
                    QStringLiteral("HUBOLD3"), QStringLiteral("HUBOLD4"), resetDate, status},
                   cut);
}

}  // namespace

class SalesCodes : public StoreKindsTest {
protected:
    void SetUp() override {
        StoreKindsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        S::module().InitTable(R::tblSalesCodes, {dataPath});
    }
    void storeUser(qint32 id, const char* code, const char* shortcut, const char* password, const char* answer) {
        S::ClearRecord();
        SalesCodesRecord& u = S::gSalesCodesRec;
        u.UserID = id;
        u.SalesCode = QLatin1String(code);
        u.StoreNumber = 12;
        u.ShortCut = QLatin1String(shortcut);
        u.FullName = QStringLiteral("At the store");
        u.Password = QLatin1String(password);
        u.Permissions = QStringLiteral("NNNN");
        u.ResetPwdDate = rk_Conv::DateTimeToOle(QDate(2026, 2, 1));
        u.ResetQ1 = 2;
        u.QA1 = QLatin1String(answer);
        u.Status = QStringLiteral("A");
        ASSERT_TRUE(M::DBOperation(R::tblSalesCodes, opInsert, 1));
    }
    // The store's user of a code, read through the table module.
    SalesCodesRecord read(const char* code) {
        S::ClearRecord();
        S::gSalesCodesRec.SalesCode = QLatin1String(code);
        S::gSalesCodesRec.StoreNumber = 12;
        EXPECT_TRUE(M::DBOperation(R::tblSalesCodes, opGetEqual, 1)) << code;
        return S::gSalesCodesRec;
    }
};

TEST_P(SalesCodes, KnownUsersKeepTheStoresPasswordAndNewOnesComeWhole) {
    storeUser(5, "ANNE", "AN", "STOREPWANNE", "dog");
    storeUser(6, "BOB", "BO", "STOREPWBOB", "cat");
    plainPackage("HBSC",
                 user("5", "ANNE", "12", QStringLiteral("Anne O'Brien \u00e9"), "HUBPWANNE", "YNNY", "HUBOLD1", "", "A") +
                     user("9", "BOB", "12", QStringLiteral("Bob \u20ac"), "HUBPWBOB", "YYYY", "HUBOLDB", "3/4/2026", "X") +
                     user("20", "CAROL", "12", "Carol", "HUBPWCAROL", "N", "", "", "I"));

    EXPECT_TRUE(import(QStringLiteral("SCODERCV")));

    struct Case {
        const char* code;
        qint32 id;
        QString fullName;
        const char* password, *lastPwd, *answer;
        qint16 question;
        QDate reset;
        const char* status;
        QString permissions;
    };
    const QChar y(2), n(3);
    const Case cases[] = {
        // Same id (an update keeps the name's apostrophe): updated, the store's password, questions and (blank date line) date.
        {"ANNE", 5, QStringLiteral("Anne O'Brien \u00e9"), "STOREPWANNE", "HUBOLD1", "dog", 2, QDate(2026, 2, 1), "A",
         QString(y) + n + n + y},
        // Another id: replaced, still with the store's password; status X is blank.
        {"BOB", 9, QStringLiteral("Bob \u20ac"), "STOREPWBOB", "HUBOLDB", "cat", 2, QDate(2026, 3, 4), "",
         QString(4, y)},
        // New: the hub's password, no questions, 1 January 100.
        {"CAROL", 20, QStringLiteral("Carol"), "HUBPWCAROL", "", "", 0, QDate(100, 1, 1), "I", QString(n)},
    };
    for (const Case& c : cases) {
        const SalesCodesRecord u = read(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(u.UserID, c.id);
        EXPECT_EQ(rk_Conv::RTrim(u.FullName), c.fullName);
        EXPECT_EQ(rk_Conv::RTrim(u.Password), QLatin1String(c.password));
        EXPECT_EQ(rk_Conv::RTrim(u.LastPwd), QLatin1String(c.lastPwd));
        EXPECT_EQ(rk_Conv::RTrim(u.Last4thPwd), QStringLiteral("HUBOLD4"));
        EXPECT_EQ(u.ResetQ1, c.question);
        EXPECT_EQ(rk_Conv::RTrim(u.QA1), QLatin1String(c.answer));
        EXPECT_EQ(rk_Conv::OleToDateTime(u.ResetPwdDate).date(), c.reset);
        EXPECT_EQ(rk_Conv::RTrim(u.Status), QLatin1String(c.status));
        EXPECT_EQ(S::YNToPermissions(u.Permissions), c.permissions.leftJustified(250));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM SalesCode")), QStringList{"3"});
    EXPECT_EQ(entries(inPath), QStringList());
    // The second header stands last.
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Store #12 Sales Codes..."));
    EXPECT_TRUE(hasActivity(QStringLiteral("BOB      ") + QStringLiteral("Bob \u20ac").leftJustified(30)));
    for (const char* secret : {"HUBPW", "STOREPW", "HUBOLD"}) EXPECT_FALSE(log().contains(secret)) << secret;
    for (const QString& line : display.allActivity) EXPECT_FALSE(line.contains(QLatin1String("PW"))) << line.toStdString();
}

TEST_P(SalesCodes, AUserOfAnotherStoreOrACutSectionIsRefusedAndTheStoresRowStays) {
    storeUser(5, "ANNE", "AN", "STOREPWANNE", "dog");
    plainPackage("HBSC", user("5", "ANNE", "7", "Anne of store 7", "HUBPW7", "YYYY", "", "", "A") +
                             user("5", "ANNE", "12", "Anne cut short", "HUBPWCUT", "YYYY", "", "", "A", 3));

    EXPECT_FALSE(import(QStringLiteral("SCODERCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SalesCode, StoreNumber, FullName FROM SalesCode")),
              QStringList{"ANNE|12|At the store"});
    EXPECT_EQ(entries(inPath), QStringList{"HBSC0012.ERROR"});
    EXPECT_TRUE(log().contains("Sales Code Save Failed [ANNE    ]")) << log().toStdString();
    EXPECT_TRUE(log().contains("cut short by the end of the file")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Sales Codes Imported (2 records failed)")));
    for (const char* secret : {"HUBPW", "STOREPW"}) EXPECT_FALSE(log().contains(secret)) << secret;
}

TEST_P(SalesCodes, ANewUserWhoseShortCutIsTakenIsRefused) {
    storeUser(5, "ANNE", "AN", "STOREPWANNE", "dog");
    plainPackage("HBSC", user("30", "ANDY", "12", "Andy", "HUBPWANDY", "Y", "", "", "A"));  // short cut "AN"
    EXPECT_FALSE(import(QStringLiteral("SCODERCV")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SalesCode FROM SalesCode")), QStringList{"ANNE"});
    EXPECT_TRUE(log().contains("Sales Code Save Failed [ANDY    ]")) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesCodes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
