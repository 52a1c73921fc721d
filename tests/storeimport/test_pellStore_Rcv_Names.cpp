// SNAMERCV: 502-byte customer records at their layout's offsets into a store whose rows
// stand in the way of the hub's numbers, under each switch; a payload of the wrong length
// is not read at all.
#include "storeKindsFixture.h"
#include "tables/zolDBRK_Names.h"
#include "zolProcess.h"

using namespace storeImportTest;

namespace {

// HBNA: a customer (502 bytes) with its figures.
QByteArray packedName(qint32 id, const QByteArray& code, const QByteArray& business, qint16 discount, qint64 sales,
                      qint64 balance, qint16 store, qint64 consolidated) {
    return Bytes(502)
        .i32(0, id)
        .text(4, 15, code)
        .text(19, 40, business)
        .i16(192, discount)
        .cur(194, sales * 10000)
        .cur(210, balance * 10000)
        .cur(219, 0)
        .i16(262, store)
        .cur(264, 0)
        .i16(285, 0)
        .cur(287, 0)
        .text(315, 1, "Y")
        .cur(317, consolidated * 10000)
        .cur(325, 0)
        .i16(408, 0)
        .cur(464, 0);
}

struct Case {
    const char* name;
    const char* switches;
    QStringList rows;  // NameID|ARCode|BUSINESS|DISCOUNT|TOTALSALES|BALANCE|ConsolidatedBalance|STORENUM|POLL
};

const Case kCases[] = {
    {"SwitchesOff", "",
     {"500|C1|O'Brien Caf\u00e9 \u20ac|5|10|20|30|12|", "100500|C2|Second|0|0|0|0|3|Y",
      "700|C3|New|9|0|0|0|12|", "50700|C9|Ninth|0|0|0|0|3|Y"}},
    {"HubSalesAndBalances", "HUBSALES=Y HUBCONBAL=Y",
     {"500|C1|O'Brien Caf\u00e9 \u20ac|5|111|222|333|12|", "100500|C2|Second|0|0|0|0|3|Y",
      "700|C3|New|9|111|222|333|12|", "50700|C9|Ninth|0|0|0|0|3|Y"}},
    {"HubBalancesAlone", "HUBCONBAL=Y",
     {"500|C1|O'Brien Caf\u00e9 \u20ac|5|10|222|333|12|", "100500|C2|Second|0|0|0|0|3|Y",
      "700|C3|New|9|0|0|333|12|", "50700|C9|Ninth|0|0|0|0|3|Y"}},
    {"OriginalStore", "ORGSTORE=Y",
     {"500|C1|O'Brien Caf\u00e9 \u20ac|5|10|20|30|1|", "100500|C2|Second|0|0|0|0|3|Y",
      "700|C3|New|9|0|0|0|1|", "50700|C9|Ninth|0|0|0|0|3|Y"}},
};

}  // namespace

class Names : public StoreKindsTest {
protected:
    void SetUp() override {
        StoreKindsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
        storeName(480, "C1", "Store's C1", 5, 10, 20, 30, "N");
        storeName(500, "C2", "Second", 0, 0, 0, 0);
        storeName(700, "C9", "Ninth", 0, 0, 0, 0);
    }
    // A store row; its send mark "Y" (changed here since the last upload) unless told.
    void storeName(qint32 id, const char* code, const char* business, qint16 discount, qint64 sales, qint64 balance,
                   qint64 consolidated, const char* poll = "Y") {
        zolDBRK_Names::ClearRecord();
        NamesRecord& r = zolDBRK_Names::gNamesRec;
        r.NameID = id;
        r.ARCode = QLatin1String(code);
        r.BUSINESS = QLatin1String(business);
        r.DISCOUNT = discount;
        r.TOTALSALES = sales * 10000;
        r.BALANCE = balance * 10000;
        r.ConsolidatedBalance = consolidated * 10000;
        r.STORENUM = 3;
        r.POLL = QLatin1String(poll);
        ASSERT_TRUE(M::DBOperation(R::tblNames, opInsert, 1));
    }
    QStringList names() {
        return rowsOf(QStringLiteral("SELECT NameID, ARCode, BUSINESS, DISCOUNT, TOTALSALES, BALANCE, ConsolidatedBalance, "
                                     "STORENUM, POLL FROM Names ORDER BY ARCode"));
    }
    static QByteArray hubCustomers() {
        return packedName(500, "C1", "O'Brien Caf\xe9 \x80", 9, 111, 222, 1, 333) +
               packedName(0, "   ", "blank code: passed over", 0, 0, 0, 1, 0) +
               packedName(700, "C3", "New", 9, 111, 222, 1, 333);
    }
};

class NamesSwitches : public Names {};

TEST_P(NamesSwitches, BlockingRowsMoveAsideAndTheSwitchesChooseTheFigures) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Names"));
        forgetTakenPackages();
        storeName(480, "C1", "Store's C1", 5, 10, 20, 30, "N");
        storeName(500, "C2", "Second", 0, 0, 0, 0);
        storeName(700, "C9", "Ninth", 0, 0, 0, 0);
        package("HBNA", hubCustomers());

        EXPECT_TRUE(import(QStringLiteral("SNAMERCV"), QLatin1String(c.switches)));

        EXPECT_EQ(names(), c.rows) << activity().toStdString();
        EXPECT_EQ(entries(inPath), QStringList());
    }
    EXPECT_TRUE(hasActivity(QStringLiteral("Importing: Names700")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Names Imported")));
}

TEST_P(NamesSwitches, ACustomerTheHubRenumberedTakesTheFreeNumber) {
    // No store row holds the hub's number: the look for a blocking row finds nothing, and the
    // customer's own row is still the one its update writes.
    exec(QStringLiteral("DELETE FROM Names"));
    storeName(480, "C1", "Store's C1", 5, 10, 20, 30, "N");
    package("HBNA", packedName(500, "C1", "Renumbered", 9, 111, 222, 1, 333));

    EXPECT_TRUE(import(QStringLiteral("SNAMERCV")));

    EXPECT_EQ(names(), QStringList{"500|C1|Renumbered|5|10|20|30|12|"}) << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(NamesSwitches, ACustomerChangedHereSinceItsLastUploadKeepsTheChangeAndItsMark) {
    // The hub's copy is older than the store's change: what the store keyed in stays, with
    // its mark in whatever case, for the upload to take up; the number is the hub's all the
    // same (the totals and balances as the switches say). A customer already sent takes the
    // hub's copy.
    exec(QStringLiteral("DELETE FROM Names"));
    storeName(480, "C1", "Changed here", 5, 10, 20, 30, "y");
    storeName(700, "C3", "Sent already", 1, 2, 3, 4, "N");
    package("HBNA", hubCustomers());

    EXPECT_TRUE(import(QStringLiteral("SNAMERCV")));

    EXPECT_EQ(names(), (QStringList{"500|C1|Changed here|5|10|20|30|3|y", "700|C3|New|1|2|3|4|12|"}))
        << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(NamesSwitches, AWrongLengthPayloadIsNotRead) {
    package("HBNA", hubCustomers() + "12345");
    EXPECT_FALSE(import(QStringLiteral("SNAMERCV")));
    EXPECT_EQ(names(), (QStringList{"480|C1|Store s C1|5|10|20|30|3|N", "500|C2|Second|0|0|0|0|3|Y",
                                    "700|C9|Ninth|0|0|0|0|3|Y"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBNA0012.ERROR"});
    EXPECT_TRUE(log().contains("not a whole number of 502-byte customers")) << log().toStdString();
}

TEST_P(NamesSwitches, ACustomerRefusedTakesItsRenumberingBack) {
    refuseInserts(QStringLiteral("Names"), QStringLiteral("ARCode"), QStringLiteral("C3"));
    package("HBNA", hubCustomers());
    EXPECT_FALSE(import(QStringLiteral("SNAMERCV")));
    EXPECT_EQ(names(), (QStringList{"500|C1|O'Brien Caf\u00e9 \u20ac|5|10|20|30|12|", "100500|C2|Second|0|0|0|0|3|Y",
                                    "700|C9|Ninth|0|0|0|0|3|Y"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBNA0012.ERROR"});
}

TEST_P(NamesSwitches, ARunKilledHalfWayLeavesTheCustomersAsTheyWere) {
    // Every new customer of the package takes the number of a store row, which moves aside.
    const int kCustomers = 600;
    QByteArray payload;
    for (int i = 1; i <= kCustomers; ++i) {
        storeName(1000 + i, QByteArray("S" + QByteArray::number(i)).constData(), "Store's own", 0, 0, 0, 0);
        payload += packedName(1000 + i, "H" + QByteArray::number(i), "Hub's", 0, 1, 2, 1, 3);
    }
    const QStringList before = names();
    const QString zip = QStringLiteral("HBNA121714300012.ZIP");
    package("HBNA", payload);
    const QByteArray bytes = zolTest::readAll(in(zip));

    M::reset();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZOL_NAMEIMP_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_NAMEIMP_ENGINE"), GetParam());
    env.insert(QStringLiteral("ZOL_NAMEIMP_DB"), dbName);
    QByteArray out;
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("NamesChild.Imports"), env, "ZOL-CHILD-HALFWAY", 0, out));

    configure(GetParam(), dbName);
    connect();
    pellTables::gp_RegisterAll();
    EXPECT_EQ(names(), before) << "no customer written, no row moved aside";
    EXPECT_EQ(zolTest::readAll(in(zip)), bytes) << "the package for the next run";

    zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
    EXPECT_TRUE(import(QStringLiteral("SNAMERCV")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM Names WHERE NameID > 51000")),
              QStringList{QString::number(kCustomers)});
}

INSTANTIATE_TEST_SUITE_P(Engines, NamesSwitches, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// The child of the kill test: runs the customer import and stops dead half way through.
TEST(NamesChild, Imports) {
    QString base;
    if (!openChildRun("ZOL_NAMEIMP", base)) GTEST_SKIP() << "run by the kill test only";
    pellTables::gp_RegisterAll();
    R::registry().install();
    runChildImportToHalfway(base, "SNAMERCV", 300);
}
