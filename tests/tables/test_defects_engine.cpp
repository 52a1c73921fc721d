// Record-engine rules seen through a real table module (vendors), on SQLite and
// PostgreSQL: a walk that updates the rows it visits, amounts rounded to a DECIMAL
// column's scale, and a blank text saved over a NOT NULL column.
#include "tablesFixture.h"
#include "tables/zolDBRK_Vendors.h"

#include <algorithm>

using namespace tablesTest;
using zolDBRK_Vendors::gVendorsRec;
namespace V = zolDBRK_Vendors;

class EngineRules : public TablesTest {
protected:
    static constexpr int kT = R::tblVendors;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        V::module().reset();
        ASSERT_TRUE(R::OpenAllTables());
    }
    void insert(qint32 id, const QString& code, const QString& zip) {
        V::module().reset();
        gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), code);
        V::module().setFieldValue(QStringLiteral("ZIP"), zip);
        V::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("Y"));
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    }
    bool findId(qint32 id) {
        V::module().reset();
        gVendorsRec.VendorID = id;
        return M::DBOperation(kT, opGetEqual, 0);
    }
};

// Seven vendors, five of them sharing a ZIP; every visit of a walk over the ZIP key sets
// the vendor's POLL flag, as every mark reset and merge does. Each vendor is visited once,
// in both directions, whether or not the walk runs inside a transaction.
TEST_P(EngineRules, WalkThatUpdatesTheRowsItVisitsSeesEachRowOnce) {
    struct Case {
        bool forward;
        bool inTransaction;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    const QStringList zips = {QStringLiteral("10001"), QStringLiteral("20002"), QStringLiteral("20002"),
                              QStringLiteral("20002"), QStringLiteral("20002"), QStringLiteral("20002"),
                              QStringLiteral("30003")};
    for (int i = 0; i < zips.size(); ++i) insert(i + 1, QStringLiteral("V%1").arg(i + 1), zips[i]);
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forward ? "forward" : "backward") + (c.inTransaction ? " in a transaction" : ""));
        const QString flag = (++round % 2) ? QStringLiteral("N") : QStringLiteral("Y");
        if (c.inTransaction) ASSERT_TRUE(M::BeginTrans());
        std::vector<int> seen;
        bool ok = M::DBOperation(kT, c.forward ? opGetFirst : opGetLast, 4);
        while (ok && seen.size() < 50) {
            seen.push_back(gVendorsRec.VendorID);
            V::module().setFieldValue(QStringLiteral("POLL"), flag);
            ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0));
            ok = M::DBOperation(kT, c.forward ? opGetNext : opGetPrevious, 4);
        }
        if (c.inTransaction) ASSERT_TRUE(M::EndTrans());
        std::vector<int> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << "every vendor once";
        EXPECT_EQ(c.forward ? seen.front() : seen.back(), 1);
        EXPECT_EQ(c.forward ? seen.back() : seen.front(), 7);
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM VENDOR WHERE POLL = ?"), {flag}).value(0),
                  QStringLiteral("7"));
    }
    EXPECT_EQ(M::Columns(QStringLiteral("VENDOR")).size(), 28u) << "the walk's tie-break is never one of the fields";
}

// A DECIMAL(10,2) column gets the Currency rounded half away from zero on its exact
// ten-thousandths, as SQL Server rounds it, on insert and on update.
TEST_P(EngineRules, AmountsAreRoundedToTheColumnScaleExactly) {
    struct Case {
        qint64 currency;  // ten-thousandths
        const char* stored;
    } cases[] = {{10050, "1.01"}, {10150, "1.02"}, {-10050, "-1.01"}, {10049, "1.00"},
                 {-10049, "-1.00"}, {25, "0.00"}, {50, "0.01"}, {123456785000, "12345678.50"}};
    qint32 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        ++id;
        V::module().reset();
        gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("R%1").arg(id));
        gVendorsRec.BALANCE = c.currency;
        ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
        const QString sql = QStringLiteral("SELECT CAST(BALANCE AS TEXT) FROM VENDOR WHERE VendorID = ?");
        auto asCents = [](const QString& s) { return QString::number(qRound64(s.toDouble() * 100)); };
        const QString want = asCents(QString::fromLatin1(c.stored));
        EXPECT_EQ(asCents(column(sql, {id}).value(0)), want) << "insert";
        // The update writes the same amount after another one.
        ASSERT_TRUE(findId(id));
        gVendorsRec.BALANCE = 0;
        ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0));
        ASSERT_TRUE(findId(id));
        gVendorsRec.BALANCE = c.currency;
        ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0));
        EXPECT_EQ(asCents(column(sql, {id}).value(0)), want) << "update";
        ASSERT_TRUE(findId(id));
        EXPECT_EQ(gVendorsRec.BALANCE, qRound64(QString::fromLatin1(c.stored).toDouble() * 10000)) << "read back";
    }
}

// A text that is blank after trimming is saved blank, never NULL: a NOT NULL column
// (the vendor code) accepts it, and the row stays updatable.
TEST_P(EngineRules, BlankTextIsSavedBlankNotNull) {
    insert(1, QStringLiteral("ACME"), QStringLiteral("10001"));
    ASSERT_TRUE(findId(1));
    V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("   "));
    V::module().setFieldValue(QStringLiteral("CITY"), QString());
    ASSERT_NO_THROW(EXPECT_TRUE(M::DBOperation(kT, opUpdate, 0))) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM VENDOR WHERE VENDCODE IS NULL OR CITY IS NULL")).value(0),
              QStringLiteral("0"));
    ASSERT_TRUE(findId(1));
    EXPECT_EQ(gVendorsRec.VENDCODE, QString(15, QLatin1Char(' ')));
    V::module().setFieldValue(QStringLiteral("PHONE"), QStringLiteral("555-0100"));
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 0)) << "the row with a blank code is updated again";
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(PHONE) FROM VENDOR WHERE VendorID = 1")).value(0),
              QStringLiteral("555-0100"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineRules, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
