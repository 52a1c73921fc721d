// The tender list: the ten tenders of a new database, the look-up by number, a table that
// already exists, and tender numbers beyond 16 bits.
#include "packedLayout.h"
#include "tablesFixture.h"

#include "tables/ZolDBRK_TenderTypes.h"

using namespace tablesTest;
using ZolDBRK_TenderTypes::gTenderTypesRec;
namespace TT = ZolDBRK_TenderTypes;

namespace {

// One expected row. The columns it leaves out (EDC, PrintReceipt, ExchangeRate) are alike for all
// ten tenders, so seededRows() writes them as constants.
struct Tender {
    int id;
    const char* description;
    int type;
    const char* drawer;
};
// Kept in TenderID order, because tenderRows() sorts by it and the two lists are compared position
// by position.
const Tender kSeeded[] = {
    {0, "On Account", 0, "N"},  {1, "Cash", 1, "Y"},  {2, "Check", 2, "N"},    {3, "Master Card", 3, "N"},
    {4, "Visa", 3, "N"},        {5, "Discover", 3, "N"}, {6, "AMEX", 3, "N"},  {7, "Debit", 4, "N"},
    {8, "Layaway Account", 14, "N"}, {9, "Other Credit Card", 3, "N"},
};

}  // namespace

class TenderTypes : public TablesTest {
protected:
    static constexpr int kT = R::tblTenderTypes;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp returns from that function only, so it has to be checked again
        // here before the module is touched.
        if (IsSkipped()) return;
        TT::module().reset();
    }
    // Every row as "id|description|type|EDC|Drawer|PrintReceipt|rate", in tender order.
    QStringList tenderRows() {
        // rtrim drops the CHAR padding. coalesce keeps a NULL PrintReceipt from turning the whole
        // joined row into NULL, and shows it apart from a blank. The rate is reduced to '0' or
        // 'rate' because the engines write a REAL as text differently.
        return column(QStringLiteral(
            "SELECT TenderID || '|' || rtrim(Description) || '|' || TenderType || '|' || rtrim(EDC) || '|' || "
            "rtrim(Drawer) || '|' || coalesce(rtrim(PrintReceipt), 'NULL') || '|' || "
            "CASE WHEN ExchangeRate = 0 THEN '0' ELSE 'rate' END FROM TenderTypes ORDER BY TenderID"));
    }
    QStringList seededRows() {
        QStringList out;
        // Cash gives "1|Cash|1|N|Y||0": EDC is N, PrintReceipt is blank but not NULL, and the rate
        // is zero.
        for (const Tender& t : kSeeded)
            out << QStringLiteral("%1|%2|%3|N|%4||0").arg(t.id).arg(QLatin1String(t.description)).arg(t.type).arg(
                       QLatin1String(t.drawer));
        return out;
    }
};

TEST_P(TenderTypes, NewDatabaseGetsTheTenTendersAndEachIsFound) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(tenderRows(), seededRows());
    EXPECT_EQ(indexesOf(QStringLiteral("TenderTypes")).size(), 1);
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.DisplayName, QStringLiteral("Tender Types"));
    EXPECT_EQ(d.FilePath, QDir::toNativeSeparators(dataPath + QStringLiteral("/TenderTypes.ZOL")));
    for (const Tender& t : kSeeded) {
        // Cleared before each look-up, so the fields checked below can't be left over from the
        // tender before.
        TT::module().reset();
        EXPECT_EQ(TT::GetTenderType(t.id), t.type) << t.description;
        EXPECT_EQ(gTenderTypesRec.TenderID, t.id);
        // The record keeps the full CHAR(20) width: "Cash" is followed by 16 blanks.
        EXPECT_EQ(gTenderTypesRec.Description, QLatin1String(t.description) + QString(20 - qstrlen(t.description), QLatin1Char(' ')));
        EXPECT_EQ(gTenderTypesRec.Drawer, QLatin1String(t.drawer));
    }
}

TEST_P(TenderTypes, AnUnknownTenderIsZeroAndLeavesTheRecord) {
    ASSERT_TRUE(R::OpenAllTables());
    // Loads a known row first, so there is something for the failed look-up to leave in place.
    ASSERT_EQ(TT::GetTenderType(8), 14);
    // Zero is also the type of tender 0, On Account, so the result alone doesn't tell a missing
    // tender from that one.
    EXPECT_EQ(TT::GetTenderType(42), 0);
    EXPECT_EQ(gTenderTypesRec.TenderID, 8);
    EXPECT_EQ(gTenderTypesRec.Description.trimmed(), QStringLiteral("Layaway Account"));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << "no tender is no error";
}

// Its columns stay as they are; only the unique index it lacks is made.
TEST_P(TenderTypes, AnExistingTableEvenEmptyIsNeitherSeededNorChanged) {
    // Opens the connection without initialising tables, so the test can make its own TenderTypes
    // before OpenAllTables() sees it.
    openEngine();
    exec(QStringLiteral("Create Table TenderTypes (TenderID BIGINT, Description CHAR (20), TenderType SMALLINT, "
                        "EDC CHAR (1), Drawer CHAR (1), PrintReceipt CHAR (1), ExchangeRate REAL)"));
    const QStringList columns = columnsOf(QStringLiteral("TenderTypes"));
    ASSERT_TRUE(indexesOf(QStringLiteral("TenderTypes")).isEmpty());
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM TenderTypes")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(columnsOf(QStringLiteral("TenderTypes")), columns);
    EXPECT_EQ(indexesOf(QStringLiteral("TenderTypes")), QStringList{QStringLiteral("tendertypes_idx_0")});
}

// The record may hold another row when a table is created later in the run (a data
// folder changed): the new table still gets the same ten rows.
TEST_P(TenderTypes, ATableCreatedLaterGetsTheSameRows) {
    ASSERT_TRUE(R::OpenAllTables());
    exec(QStringLiteral("DROP TABLE TenderTypes"));
    // Neither value belongs to a seeded row: if seeding carried them over, tenderRows() would show
    // Y and 'rate' instead of a blank and 0.
    gTenderTypesRec.PrintReceipt = QStringLiteral("Y");
    gTenderTypesRec.ExchangeRate = 1.25f;
    TT::module().InitTable(kT, {dataPath});
    EXPECT_EQ(tenderRows(), seededRows());
}

TEST_P(TenderTypes, ATenderNumberBeyondSixteenBitsLoadsWhole) {
    ASSERT_TRUE(R::OpenAllTables());
    exec(QStringLiteral("INSERT INTO TenderTypes (TenderID, Description, TenderType, EDC, Drawer, PrintReceipt, "
                        "ExchangeRate) VALUES (?, 'Gift Card', 5, 'N', 'N', 'Y', 1.5)"),
         {qint64(70000)});
    EXPECT_EQ(TT::GetTenderType(70000), 5);
    EXPECT_EQ(gTenderTypesRec.TenderID, 70000);
    EXPECT_EQ(gTenderTypesRec.ExchangeRate, 1.5f);
    // 70000 - 65536 is 4464, which no row holds. Were numbers cut to 16 bits, both would be the
    // same key and this would return 5.
    EXPECT_EQ(TT::GetTenderType(70000 - 65536), 0) << "the gift card's number, not its 16-bit remainder";
}

TEST_P(TenderTypes, AQuoteInADescriptionIsStoredAsABlank) {
    ASSERT_TRUE(R::OpenAllTables());
    TT::module().reset();
    gTenderTypesRec.TenderID = 20;
    TT::module().setFieldValue(QStringLiteral("Description"), QStringLiteral("Macy's"));
    gTenderTypesRec.TenderType = 3;
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    // "Macy s" is 6 characters, padded with 14 blanks to the column's 20.
    EXPECT_TRUE(TT::module().InsertValues().startsWith(QStringLiteral("20,'Macy s              ',3,")));
    // Clears the record, so the description checked next has to come from the stored row.
    TT::module().reset();
    EXPECT_EQ(TT::GetTenderType(20), 3);
    EXPECT_EQ(gTenderTypesRec.Description.trimmed(), QStringLiteral("Macy s"));
    // Key 0 finds by number; key 1 is no key of this table and finds nothing new.
    gTenderTypesRec.TenderID = 2;
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gTenderTypesRec.Description.trimmed(), QStringLiteral("Check"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TenderTypes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// The tender record as it travels: the exchange rate is a 4-byte Single after the three
// one-character flags.
TEST(TenderTypesPacked, RecordAtItsOffsets) {
    using namespace packedLayout;
    // Each offset is the one before plus its width: 4 + 20 = 24, 24 + 2 = 26, and the rate at 29
    // ends the record at 33, with no alignment padding. The one-character flags get the first
    // letters of their names (E, D, P), so a swap between them shows.
    expectRoundTrip(TT::module(),
                    {{"TenderID", 0, K::Int32}, {"Description", 4, K::Text, 20}, {"TenderType", 24, K::Int16},
                     {"EDC", 26, K::Text, 1}, {"Drawer", 27, K::Text, 1}, {"PrintReceipt", 28, K::Text, 1},
                     {"ExchangeRate", 29, K::Single}},
                    33);
}
