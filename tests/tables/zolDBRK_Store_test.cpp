// The store list: its record layout, inserts, keys, the hub's store number and the open
// that always succeeds.
#include "tablesFixture.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_Store::gStoreRec;

// Checks the packed store record at fixed offsets. IPAddress takes 30 bytes from 135, so Port
// starts at 165 and PollAfter at 167. Widening a column means moving every offset after it.
TEST(StoreRecordLayout, PortFollowsIPAddress) {
    zolDBRK_Store::module().reset();
    // Store numbers are right-aligned in four characters, and the leading blanks are part of the
    // stored value.
    gStoreRec.StoreNumber = QStringLiteral("  12");
    gStoreRec.IPAddress = QStringLiteral("10.0.0.12");
    gStoreRec.Port = 2001;
    gStoreRec.PollAfter = QStringLiteral("2230");
    gStoreRec.MaxTrys = 3;
    gStoreRec.Hub = 1;
    gStoreRec.PollMethod = QStringLiteral("T");
    const QByteArray b = zolDBRK_Store::module().Pack();
    ASSERT_EQ(b.size(), 259);
    EXPECT_EQ(b.left(4), QByteArray("  12"));
    EXPECT_EQ(b.mid(135, 30), QByteArray("10.0.0.12").leftJustified(30, ' '));
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 165), 2001);
    EXPECT_EQ(b.mid(167, 4), QByteArray("2230"));
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 195), 3) << "MaxTrys after the polling days";
    EXPECT_EQ(b.right(1), QByteArray("T"));
    // Clearing gives zero for numbers and blanks at full column width for text, so a cleared Name
    // is 40 spaces and not an empty string.
    zolDBRK_Store::module().ClearRecord();
    EXPECT_EQ(gStoreRec.Port, 0);
    EXPECT_EQ(gStoreRec.Name, QString(40, QLatin1Char(' ')));
}

class Store : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Inserts one row and leaves it in gStoreRec, which some tests go on to use. A failed
    // assertion here returns only from this helper, so the calling test carries on.
    void insert(const char* number, const char* name, int hub, const char* zip = "", const char* lastDate = "") {
        // Clearing first keeps values of an earlier row out of the fields that are not set below.
        zolDBRK_Store::module().ClearRecord();
        gStoreRec.StoreNumber = QString::fromLatin1(number);
        gStoreRec.Name = QString::fromLatin1(name);
        gStoreRec.Hub = static_cast<qint16>(hub);
        gStoreRec.Zip = QString::fromLatin1(zip);
        gStoreRec.LastDate = QString::fromLatin1(lastDate);
        gStoreRec.MaxTrys = 3;
        gStoreRec.Names = QStringLiteral("N");
        gStoreRec.Port = 2001;
        ASSERT_TRUE(M::DBOperation(R::tblStore, opInsert, 0)) << sqlErrLog().toStdString();
    }
};

// Unlike SCode in the station row, a quote in a store name is replaced by a blank, so "Bob's
// Corner" keeps its length but reads "Bob s Corner".
TEST_P(Store, InsertTurnsALoneQuoteIntoABlankAndKeepsEveryFlag) {
    insert("   5", "Bob's Corner", 0);
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Name) || '|' || Names || '|' || MaxTrys || '|' || Port FROM Stores")),
              QStringList{QStringLiteral("Bob s Corner|N|3|2001")});
    gStoreRec.StoreNumber = QStringLiteral("   5");
    ASSERT_TRUE(M::DBOperation(R::tblStore, opGetEqual, 0));
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("Bob s Corner"));
    EXPECT_EQ(gStoreRec.Port, 2001);
}

TEST_P(Store, KeysFindByNumberAndByZip) {
    insert("   2", "North", 0, "90210", "20260101");
    insert("   1", "South", 0, "10001", "20260301");
    // A second row with number 1 is accepted, so the store number alone is not unique.
    insert("   1", "South again", 0, "10002", "20260201");
    zolDBRK_Store::module().ClearRecord();
    gStoreRec.Zip = QStringLiteral("90210");
    // Key 3 looks up by Zip, so the record needs only that field filled.
    ASSERT_TRUE(M::DBOperation(R::tblStore, opGetEqual, 3));
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("North"));
    // Key 2 orders by number, then last date.
    ASSERT_TRUE(M::DBOperation(R::tblStore, opGetFirst, 2));
    // Both rows of store 1 come before store 2, and 20260201 sorts before 20260301. That is the
    // reverse of the order they were inserted in.
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("South again"));
    ASSERT_TRUE(M::DBOperation(R::tblStore, opGetNext, 2));
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("South"));
    ASSERT_TRUE(M::DBOperation(R::tblStore, opGetNext, 2));
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("North"));
    // Stepping past the last row returns false.
    EXPECT_FALSE(M::DBOperation(R::tblStore, opGetNext, 2));
}

TEST_P(Store, HubStoreNumberIsTheFirstHubRowTrimmed) {
    insert("  12", "Harbour", 0);
    // The record is shared, so a copy is needed to show that a search without a hub row changes
    // nothing.
    const StoreRecord before = gStoreRec;
    EXPECT_EQ(zolDBRK_Store::HubStoreNumber(), QString()) << "no hub row";
    EXPECT_EQ(gStoreRec.Name, before.Name) << "the record is left as it was";
    EXPECT_EQ(gStoreRec.StoreNumber, before.StoreNumber);
    insert("   0", "Head office", 1);
    // With the record cleared, the name checked below can only come from the hub row that the call
    // loads.
    zolDBRK_Store::module().ClearRecord();
    // "   0" is trimmed to "0", which stays distinct from the empty string returned when there is
    // no hub.
    EXPECT_EQ(zolDBRK_Store::HubStoreNumber(), QStringLiteral("0"));
    EXPECT_EQ(gStoreRec.Name.trimmed(), QStringLiteral("Head office"));
}

// A site whose own row still holds -1 (True) from before is the hub again at its next start.
TEST_P(Store, AnEarlierHubRowOfMinusOneIsTheHubAfterTheNextStart) {
    insert("   1", "Head office", -1);
    insert("  12", "Harbour", 0);
    // The search does not match -1, so no hub is found yet.
    EXPECT_EQ(zolDBRK_Store::HubStoreNumber(), QString());
    // SetUp opened the tables while they were empty. Opening them again with rows present turns
    // the Hub value -1 into 1 and leaves 0 alone.
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(column(QStringLiteral("SELECT trim(StoreNumber) || ':' || Hub FROM Stores ORDER BY StoreNumber")),
              (QStringList{QStringLiteral("1:1"), QStringLiteral("12:0")}));
    EXPECT_EQ(zolDBRK_Store::HubStoreNumber(), QStringLiteral("1"));
}

TEST_P(Store, OpenStoreTableIsTrueEvenWhenTheOpenFails) {
    EXPECT_TRUE(zolDBRK_Store::OpenStoreTable());
    // The result is true in both cases, so IsOpen is what tells them apart: -1 after a successful
    // open, 0 after a failed one.
    EXPECT_EQ(M::gTableDefs()[R::tblStore].IsOpen, -1);
    // A name that is not a plain table name makes the open fail. COMMON must still exist
    // afterwards, which shows that the text after the semicolon was not run.
    M::gTableDefs()[R::tblStore].TableName = QStringLiteral("Stores; DROP TABLE COMMON");
    EXPECT_TRUE(zolDBRK_Store::OpenStoreTable());
    EXPECT_EQ(M::gTableDefs()[R::tblStore].IsOpen, 0);
    EXPECT_TRUE(M::TableExists(QStringLiteral("COMMON")));
}

// Both engines must give the same results, as no expected value above depends on the parameter.
INSTANTIATE_TEST_SUITE_P(Engines, Store, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
