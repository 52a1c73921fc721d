// The customers table: the 502-byte packed record, inserts and keys under the quote rules
// of each field, balances of any size, the placeholder country, NULL columns, the blank
// record, and the upgrade of older layouts, on SQLite and PostgreSQL.
#include "packedLayout.h"
#include "tablesFixture.h"
#include "tables/zolDBRK_Names.h"

using namespace tablesTest;
using namespace packedLayout;
using zolDBRK_Names::gNamesRec;
namespace N = zolDBRK_Names;

namespace {

// Name, offset, kind and, for text, width. An Int16 takes 2 bytes, an Int32 4 and a Cur 8, and
// each slot starts where the one before it ends: ARCode at 4 is 15 wide, so BUSINESS is at 19. The
// last slot ends at 490 + 12 = 502. The dates here are 8-character text, not K::Date. A change to
// one width moves every offset after it.
const std::vector<Slot> kNamesLayout = {
    {"NameID", 0, K::Int32},          {"ARCode", 4, K::Text, 15},        {"BUSINESS", 19, K::Text, 40},
    {"LASTNAME", 59, K::Text, 15},    {"ZIP", 74, K::Text, 10},          {"MAIL", 84, K::Text, 2},
    {"FIRSTNAME", 86, K::Text, 15},   {"ADDRESS", 101, K::Text, 40},     {"CITY", 141, K::Text, 20},
    {"STATE", 161, K::Text, 3},       {"PHONE", 164, K::Text, 14},       {"FAX", 178, K::Text, 14},
    {"DISCOUNT", 192, K::Int16},      {"TOTALSALES", 194, K::Cur},       {"LASTDATE", 202, K::Text, 8},
    {"BALANCE", 210, K::Cur},         {"TAXCODE", 218, K::Text, 1},      {"LIMIT", 219, K::Cur},
    {"NOTES", 227, K::Text, 1},       {"PREVSTDATE", 228, K::Text, 8},   {"STMNTDATE", 236, K::Text, 8},
    {"MINPAYMENT", 244, K::Text, 6},  {"PriceLevelExpDate", 250, K::Text, 8}, {"PRICELEVEL", 258, K::Text, 3},
    {"MODIFIED", 261, K::Text, 1},    {"STORENUM", 262, K::Int16},       {"BalLastStmnt", 264, K::Cur},
    {"Country", 272, K::Text, 12},    {"DELETEFLAG", 284, K::Text, 1},   {"PAYMENTTERM", 285, K::Int16},
    {"RECURAMOUNT", 287, K::Cur},     {"RECURAMOUNTDESC", 295, K::Text, 12}, {"NEXTINVDATE", 307, K::Text, 8},
    {"POLL", 315, K::Text, 1},        {"FreqBuyer", 316, K::Text, 1},    {"ConsolidatedBalance", 317, K::Cur},
    {"BalanceFwd", 325, K::Cur},      {"ADDRESS2", 333, K::Text, 30},    {"EMAIL", 363, K::Text, 40},
    {"TITLE", 403, K::Text, 5},       {"COSTPLUS", 408, K::Int16},       {"FLAGS", 410, K::Text, 6},
    {"PHONEEXTN", 416, K::Text, 6},   {"ADDEDDATE", 422, K::Text, 8},    {"CELLPHONE", 430, K::Text, 14},
    {"TAXID", 444, K::Text, 20},      {"LayawayBalance", 464, K::Cur},   {"MEMBERSHIP", 472, K::Text, 1},
    {"MEMBTYPE", 473, K::Text, 1},    {"MSTARTDATE", 474, K::Text, 8},   {"MEXPIRYDATE", 482, K::Text, 8},
    {"PHONEINDEX", 490, K::Text, 12},
};

}  // namespace

TEST(NamesRecordLayout, PacksToThe502ByteCustomerRecordAndBack) {
    N::module().reset();
    expectRoundTrip(N::module(), kNamesLayout, 502);
}

// A cleared customer is not all zeros and blanks. The store number is copied from the site's
// common record, COSTPLUS is -1, and ADDRESS2 is a "0" followed by 29 blanks. Code that takes a
// cleared record for an empty one must allow for these three.
TEST(NamesRecordLayout, ClearRecordGivesTheSitesStoreCostPlusAndAddressTwo) {
    zolDBRK_Common::gCommonRec.StoreNumber = 7;
    // Two fields are dirtied first, so that the 0 and the blanks checked below are the work of
    // ClearRecord.
    gNamesRec.BALANCE = 99;
    gNamesRec.CITY = QStringLiteral("Leeds");
    N::ClearRecord();
    EXPECT_EQ(gNamesRec.STORENUM, 7);
    EXPECT_EQ(gNamesRec.COSTPLUS, -1);
    EXPECT_EQ(gNamesRec.ADDRESS2, QStringLiteral("0").leftJustified(30));
    EXPECT_EQ(gNamesRec.BALANCE, 0);
    EXPECT_EQ(gNamesRec.CITY, QString(20, QLatin1Char(' ')));
    const QByteArray b = N::module().Pack();
    // The reads below go straight to fixed offsets in the buffer, so a shorter one has to end the
    // test here.
    ASSERT_EQ(b.size(), 502);
    // The same three values once more in the bytes of the file, low byte first: 07 00 at offset
    // 262 and FF FF at 408.
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 262), 7);
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 408), -1);
    EXPECT_EQ(b.mid(333, 30), QByteArray("0").leftJustified(30, ' '));
    // The common record is shared by the whole program. Without this reset, store 7 would show up
    // in the customers that later tests clear and insert.
    zolDBRK_Common::module().reset();
}

class Names : public TablesTest {
protected:
    static constexpr int kT = R::tblNames;
    // Each test starts with a reset record and the tables already made. A failed ASSERT in SetUp
    // keeps the test's body from running.
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        N::module().reset();
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Only fills the record. The insert is a separate step so that a test can set further fields
    // in between. Names left out are set to an empty string.
    void customer(qint32 id, const QString& code, const QString& last = QString(), const QString& first = QString(),
                  const QString& city = QString()) {
        N::ClearRecord();
        gNamesRec.NameID = id;
        N::module().setFieldValue(QStringLiteral("ARCode"), code);
        N::module().setFieldValue(QStringLiteral("LASTNAME"), last);
        N::module().setFieldValue(QStringLiteral("FIRSTNAME"), first);
        N::module().setFieldValue(QStringLiteral("CITY"), city);
    }
    // The ASSERT leaves this helper only; the calling test is marked as failed but goes on.
    void insert() { ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString(); }
    // Key 1 finds a customer by ARCode. The record is cleared first, so when this gives true, the
    // fields a test reads come from the table and not from what it had set before. On false the
    // record holds little more than the code that was looked for.
    bool findCode(const QString& code) {
        N::ClearRecord();
        N::module().setFieldValue(QStringLiteral("ARCode"), code);
        return M::DBOperation(kT, opGetEqual, 1);
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text, while the
    // number is bound. rtrim removes the CHAR padding. A row that does not exist gives the same
    // empty string as a blank field.
    QString stored(const QString& name, qint32 id) {
        return column(QStringLiteral("SELECT rtrim(%1) FROM Names WHERE NameID = ?").arg(name), {id}).value(0);
    }
};

TEST_P(Names, NewTableHasItsTenIndexesAndThreeWidePriceLevel) {
    EXPECT_EQ(columnsOf(QStringLiteral("Names")).size(), 52);
    EXPECT_EQ(indexesOf(QStringLiteral("Names")).size(), 10);
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("Names"));
    EXPECT_EQ(d.BaseName, QStringLiteral("NAMES"));
    EXPECT_EQ(d.FilePath, QDir::toNativeSeparators(dataPath + QStringLiteral("/Names.ZOL")));
    for (const zolColumnInfo& c : M::Columns(QStringLiteral("Names")))
        if (c.name.compare(QLatin1String("PRICELEVEL"), Qt::CaseInsensitive) == 0) EXPECT_EQ(c.width, 3);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// Each field's quote rule holds for the insert and for the key that finds the row again.
TEST_P(Names, QuoteRulesOfEachFieldOnInsertAndKey) {
    // The text is 39 characters long, so one X fills the field. The next line makes sure of it,
    // since the rule under test applies only to a value as wide as its field.
    const QString fullBusiness = QStringLiteral("Smith's Hardware & Garden Supplies Ltd.").leftJustified(40, QLatin1Char('X'));
    ASSERT_EQ(fullBusiness.size(), 40);
    // Two rules side by side: the first four fields keep their quote, while ZIP and EMAIL store a
    // blank in its place.
    struct Case {
        const char* field;
        QString value;
        QString stored;
    } cases[] = {
        {"ARCode", QStringLiteral("O'BRIEN"), QStringLiteral("O'BRIEN")},
        {"BUSINESS", QStringLiteral("Bob's Bikes"), QStringLiteral("Bob's Bikes")},
        {"CITY", QStringLiteral("L'Anse"), QStringLiteral("L'Anse")},
        {"ADDRESS2", QStringLiteral("Rue d'Alger"), QStringLiteral("Rue d'Alger")},
        {"ZIP", QStringLiteral("12'45"), QStringLiteral("12 45")},
        {"EMAIL", QStringLiteral("o'brien@example.com"), QStringLiteral("o brien@example.com")},
    };
    // The code X is only a start; the first case replaces it with O'BRIEN before the row is
    // inserted.
    customer(1, QStringLiteral("X"));
    for (const Case& c : cases) N::module().setFieldValue(QLatin1String(c.field), c.value);
    insert();
    for (const Case& c : cases)
        EXPECT_EQ(stored(QLatin1String(c.field), 1), c.stored) << c.field;
    // The blank is put into the SQL, not into the record. After an insert the record and the row
    // can therefore differ until the row is loaded again.
    EXPECT_EQ(gNamesRec.ZIP.trimmed(), QStringLiteral("12'45")) << "the record is not changed by the insert";

    // A full-width business turns its quote into a blank, and the key finds it by the same rule.
    customer(2, QStringLiteral("FULL"));
    N::module().setFieldValue(QStringLiteral("BUSINESS"), fullBusiness);
    insert();
    QString blanked = fullBusiness;
    blanked.replace(QLatin1Char('\''), QLatin1Char(' '));
    EXPECT_EQ(stored(QStringLiteral("BUSINESS"), 2), blanked.trimmed());
    N::ClearRecord();
    N::module().setFieldValue(QStringLiteral("BUSINESS"), fullBusiness);
    N::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("FULL"));
    // The record still has "Smith's" with its quote while the row has "Smith s". The lookup
    // succeeds only because the key's value goes through the same replacement as the insert's.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 5));
    EXPECT_EQ(gNamesRec.NameID, 2);

    ASSERT_TRUE(findCode(QStringLiteral("O'BRIEN")));
    EXPECT_EQ(gNamesRec.NameID, 1);
    EXPECT_EQ(gNamesRec.CITY.trimmed(), QStringLiteral("L'Anse"));
    // Updated, the customer is found again by the same code.
    gNamesRec.BALANCE = 123450000;
    // The update finds its row by the code as well, so the quote in O'BRIEN has to survive in that
    // condition too.
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1)) << sqlErrLog().toStdString();
    ASSERT_TRUE(findCode(QStringLiteral("O'BRIEN")));
    EXPECT_EQ(gNamesRec.BALANCE, 123450000);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// Balances above 999,999 are customers' real money: loaded as they are, and written back so.
TEST_P(Names, LargeBalancesLoadAsTheirValues) {
    // Amounts are whole numbers of ten-thousandths: 9999990000 is 999,999.00, 9999990100 is one
    // cent more, and the last one is minus 5,000,000.00. The first two lie on either side of the
    // step past 999,999.
    const qint64 amounts[] = {9999990000LL, 9999990100LL, 123456789000LL, -50000000000LL};
    qint32 id = 10;
    for (qint64 a : amounts) {
        customer(id, QStringLiteral("C%1").arg(id));
        gNamesRec.ConsolidatedBalance = a;
        // One cent more than the other balance, so that two columns mixed up would be noticed.
        gNamesRec.BalanceFwd = a + 100;
        gNamesRec.LIMIT = 25000000;
        insert();
        ++id;
    }
    // Starts again at 10 so that codes and amounts pair up as they did when inserted: C10 with the
    // first amount, C13 with the last.
    id = 10;
    for (qint64 a : amounts) {
        ASSERT_TRUE(findCode(QStringLiteral("C%1").arg(id)));
        EXPECT_EQ(gNamesRec.ConsolidatedBalance, a) << id;
        EXPECT_EQ(gNamesRec.BalanceFwd, a + 100) << id;
        EXPECT_EQ(gNamesRec.LIMIT, 25000000);
        // A change elsewhere in the row leaves the balances as they are.
        gNamesRec.PHONE = QStringLiteral("555-0100");
        ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1));
        // Looked up again because the record would show the old balance even if the update had
        // spoiled the row. findCode clears it, and the value then comes from the table.
        ASSERT_TRUE(findCode(QStringLiteral("C%1").arg(id)));
        EXPECT_EQ(gNamesRec.ConsolidatedBalance, a) << id;
        ++id;
    }
}

TEST_P(Names, PlaceholderCountryLoadsAndIsStoredAsBlanks) {
    customer(1, QStringLiteral("A"));
    N::module().setFieldValue(QStringLiteral("Country"), QStringLiteral("S"));
    insert();
    customer(2, QStringLiteral("B"));
    N::module().setFieldValue(QStringLiteral("Country"), QStringLiteral("s"));
    insert();
    // An insert stores the placeholder as blanks, so the "S" has to be put into the row directly.
    // Otherwise the load below would have nothing to turn into blanks.
    exec(QStringLiteral("UPDATE Names SET Country = 'S' WHERE NameID = 1"));
    ASSERT_TRUE(findCode(QStringLiteral("A")));
    EXPECT_EQ(gNamesRec.Country, QString(12, QLatin1Char(' ')));
    ASSERT_TRUE(findCode(QStringLiteral("B")));
    EXPECT_EQ(gNamesRec.Country.trimmed(), QStringLiteral("s")) << "a lower-case s is a country code";
    // Written back: "S" goes to the table as blanks.
    N::module().setFieldValue(QStringLiteral("Country"), QStringLiteral("S   "));
    // The record is still customer B, found just above, so this writes row 2. Blanks after the S
    // do not keep it from counting as the placeholder.
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1));
    EXPECT_EQ(stored(QStringLiteral("Country"), 2), QString());
}

// A row written by another program may hold NULL where this table has no default: the
// field then loads as 0 or blank, never as the previous customer's value.
TEST_P(Names, NullColumnsLoadAsZeroNotAsThePreviousRow) {
    customer(1, QStringLiteral("FULL"), QStringLiteral("Smith"));
    gNamesRec.BALANCE = 5000000;
    gNamesRec.DISCOUNT = 12;
    insert();
    // Only the number and the code are given. The other columns get the table's default, or Null
    // where it has none.
    exec(QStringLiteral("INSERT INTO Names (NameID, ARCode) VALUES (2, 'BARE')"));
    ASSERT_TRUE(findCode(QStringLiteral("FULL")));
    ASSERT_EQ(gNamesRec.BALANCE, 5000000);
    ASSERT_TRUE(findCode(QStringLiteral("BARE")));
    EXPECT_EQ(gNamesRec.BALANCE, 0);
    EXPECT_EQ(gNamesRec.DISCOUNT, 0);
    EXPECT_EQ(gNamesRec.LASTNAME, QString(15, QLatin1Char(' ')));
}

TEST_P(Names, KeysReadInTheirColumnsOrder) {
    customer(1, QStringLiteral("C1"), QStringLiteral("Brown"), QStringLiteral("Ann"), QStringLiteral("York"));
    insert();
    customer(2, QStringLiteral("C2"), QStringLiteral("Adams"), QStringLiteral("Zoe"), QStringLiteral("York"));
    insert();
    customer(3, QStringLiteral("C3"), QStringLiteral("Adams"), QStringLiteral("Bob"), QStringLiteral("Bath"));
    insert();
    // Reads the whole table along one key and gives the customer numbers in that order. Each
    // successful call loads the next row into the shared record, and the first false ends the
    // walk.
    auto walk = [&](int key) {
        QList<qint32> ids;
        N::ClearRecord();
        for (bool ok = M::DBOperation(kT, opGetFirst, key); ok; ok = M::DBOperation(kT, opGetNext, key))
            ids << gNamesRec.NameID;
        return ids;
    };
    // Bath comes before York, which puts 3 first; within York, Adams (2) comes before Brown (1).
    EXPECT_EQ(walk(6), (QList<qint32>{3, 2, 1})) << "CITY, LASTNAME, FIRSTNAME";
    // Ann, Bob, Zoe.
    EXPECT_EQ(walk(7), (QList<qint32>{1, 3, 2})) << "FIRSTNAME, LASTNAME, ARCode";
    // Both Adams rows come first, and the first name puts Bob (3) before Zoe (2).
    EXPECT_EQ(walk(2), (QList<qint32>{3, 2, 1})) << "LASTNAME, FIRSTNAME, ARCode";
    N::ClearRecord();
    N::module().setFieldValue(QStringLiteral("CITY"), QStringLiteral("york"));
    N::module().setFieldValue(QStringLiteral("LASTNAME"), QStringLiteral("ADAMS"));
    N::module().setFieldValue(QStringLiteral("FIRSTNAME"), QStringLiteral("zoe"));
    // The values differ from the stored York, Adams and Zoe only in case, so this key matches
    // without regard to it.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 6));
    EXPECT_EQ(gNamesRec.NameID, 2);
    gNamesRec.NameID = 3;
    // Key 0 looks at NameID alone. The record still has the city and names of customer 2, and they
    // do not stop it from finding 3.
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 0));
    EXPECT_EQ(gNamesRec.ARCode.trimmed(), QStringLiteral("C3"));
}

// The old layout: ConSalesTotal and a two-wide price level.
TEST_P(Names, OldLayoutIsUpgradedOnceKeepingItsRows) {
    // SetUp has already made the table in its current layout.
    exec(QStringLiteral("DROP TABLE Names"));
    // The old layout is made by editing the module's own column list, so the rest of the columns
    // follow any later change to it. A replace whose text is not found does nothing, so the three
    // search texts must match the list to the letter, blanks included. ConSalesTotal takes the
    // very place of LayawayBalance.
    QString cols = N::module().columns;
    cols.replace(QStringLiteral(",LIMIT "), QStringLiteral(",CreditLimit "));
    cols.replace(QStringLiteral("LayawayBalance DECIMAL"), QStringLiteral("ConSalesTotal DECIMAL"));
    cols.replace(QStringLiteral("PRICELEVEL CHAR (3)"), QStringLiteral("PRICELEVEL CHAR (2)"));
    exec(QStringLiteral("Create Table Names (") + cols + QStringLiteral(");"));
    // Both totals are above zero, so a total carried over into the new column could be told from
    // the 0 that is expected.
    exec(QStringLiteral("INSERT INTO Names (NameID, ARCode, PRICELEVEL, ConSalesTotal, BALANCE) VALUES "
                        "(1, 'A', 'P2', 77.5, 10), (2, 'B', 'P1', 12, 20)"));
    // Forgets what was set up for the first opening, so that the next call goes through the tables
    // as a new start would.
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    const QStringList names = columnsOf(QStringLiteral("Names"));
    // Position 46 is the 47th column, the place LayawayBalance has in the packed layout as well.
    EXPECT_EQ(names.value(46), QStringLiteral("layawaybalance"));
    EXPECT_FALSE(names.contains(QStringLiteral("consalestotal")));
    for (const zolColumnInfo& c : M::Columns(QStringLiteral("Names")))
        if (c.name.compare(QLatin1String("PRICELEVEL"), Qt::CaseInsensitive) == 0) EXPECT_EQ(c.width, 3);
    // The casts make the text the same whatever the engine prints for decimals. "1:P2:0:10" reads:
    // customer 1 kept the price level and the balance of 10, and the layaway balance is 0 and not
    // 77.5.
    EXPECT_EQ(column(QStringLiteral("SELECT NameID || ':' || rtrim(PRICELEVEL) || ':' || CAST(LayawayBalance AS "
                                    "INTEGER) || ':' || CAST(BALANCE AS INTEGER) FROM Names ORDER BY NameID")),
              (QStringList{QStringLiteral("1:P2:0:10"), QStringLiteral("2:P1:0:20")}));
    // The next start leaves the balances it set alone.
    exec(QStringLiteral("UPDATE Names SET LayawayBalance = 5"));
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    // With the schema unchanged and the 5s still in place below, neither the columns nor the
    // setting to 0 was done a second time.
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT CAST(LayawayBalance AS INTEGER) FROM Names ORDER BY NameID")),
              (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// Each TEST_P of this class runs once for SQLite and once for PostgreSQL; engineName supplies the
// name of each run.
INSTANTIATE_TEST_SUITE_P(Engines, Names, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
