// The sales tables: the packed header (538 bytes, Tenders before Taxes, the tax codes and
// lines 6 and 7 inside the tax lines, the five variable-length TendExtra) and line (231
// bytes) that the sales upload and the hub's sales import exchange; the tables, their
// upgrade, their unique keys, the insert's texts, the hub-wide sale number and the reading
// of a sale's lines.
#include "packedLayout.h"
#include "tablesFixture.h"

#include "common/rk_Conv.h"
#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"

#include <QFile>
#include <functional>
#include <limits>
#include <tuple>

using namespace tablesTest;
using packedLayout::K;
using packedLayout::Slot;
using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;
namespace SH = zolDBRK_SalesHead;
namespace SI = zolDBRK_SalesItem;

namespace {

// The header's packed layout, one slot per field in field (column) order.
std::vector<Slot> headerLayout() {
    // A slot keeps only the c_str() pointer of its name, so the strings must outlive this
    // function. The next call clears them, which leaves the pointers of an earlier result
    // dangling: use one result before asking for another.
    static std::vector<std::string> names;  // the slots keep pointers to these
    names.clear();
    // The names must not move while slots are being added, because a short string keeps its
    // characters inside the object and a reallocation would invalidate the pointers. There are 74
    // slots, so 80 is enough; raise it if more than six fields are added.
    names.reserve(80);
    std::vector<Slot> s;
    // Appends one slot; the calls must follow the module's field order, while the offset says
    // where the field lies in the packed bytes. The two orders differ in several places.
    auto add = [&](std::string name, int offset, K kind, int width = 0) {
        names.push_back(std::move(name));
        s.push_back({names.back().c_str(), offset, kind, width});
    };
    add("SALEID", 0, K::Int32);
    add("SaleDate", 4, K::Text, 8);
    add("time", 12, K::Int16);
    add("Scode", 14, K::Text, 8);
    add("Invoice", 22, K::Text, 7);
    add("Store", 29, K::Int16);
    add("Station", 31, K::Int16);
    add("ARCode", 33, K::Text, 15);
    add("TotalSale", 48, K::Cur);
    add("Discount", 56, K::Cur);
    add("Poll", 64, K::Text, 1);
    add("Status", 65, K::Text, 1);
    add("SubTotal", 66, K::Cur);
    // Taxes comes before Tenders as a column but after it in the bytes, at 76 against 74.
    add("Taxes", 76, K::Int16);
    add("Tenders", 74, K::Int16);
    auto taxLine = [](int i) { return 78 + 21 * (i - 1); };
    auto tender = [](int i) { return 225 + 52 * (i - 1); };
    for (int i = 1; i <= 5; ++i) {
        add("TaxRate" + std::to_string(i), taxLine(i), K::Single);
        add("TaxAmount" + std::to_string(i), taxLine(i) + 4, K::Cur);
        add("TaxTax" + std::to_string(i), taxLine(i) + 12, K::Cur);
    }
    for (int i = 1; i <= 5; ++i) {
        add("TendType" + std::to_string(i), tender(i), K::Int16);
        add("TendAmount" + std::to_string(i), tender(i) + 2, K::Cur);
        add("TendRef" + std::to_string(i), tender(i) + 10, K::Text, 25);
        add("TendAuth" + std::to_string(i), tender(i) + 35, K::Text, 15);
    }
    add("Taxed", 485, K::Text, 1);
    add("Spare", 486, K::Cur);
    add("Reference", 494, K::Text, 15);
    add("Description", 509, K::Text, 15);
    add("Spare2", 524, K::Text, 10);
    add("HubUID", 534, K::Int32);
    for (int i = 1; i <= 5; ++i) add("TaxCode" + std::to_string(i), taxLine(i) + 20, K::Text, 1);
    for (int i = 6; i <= 7; ++i) {
        add("TaxRate" + std::to_string(i), taxLine(i), K::Single);
        add("TaxAmount" + std::to_string(i), taxLine(i) + 4, K::Cur);
        add("TaxTax" + std::to_string(i), taxLine(i) + 12, K::Cur);
        add("TaxCode" + std::to_string(i), taxLine(i) + 20, K::Text, 1);
    }
    // The five TendExtra fields come last in field order and are not columns of the table, which
    // has 69 columns against 74 slots. Each starts 50 bytes into its tender line, and the offsets
    // given hold only while the earlier ones are empty.
    for (int i = 1; i <= 5; ++i) add("TendExtra" + std::to_string(i), tender(i) + 50, K::VarText);
    return s;
}

std::vector<Slot> lineLayout() {
    // Here field order and byte order agree, so each offset is the one before plus that field's
    // size. The last field, HubUID, starts at 227 and takes 4 bytes, which gives 231.
    return {{"SaleID", 0, K::Int32},         {"StoreNum", 4, K::Int16},      {"Invoice", 6, K::Text, 7},
            {"LineNum", 13, K::Int16},       {"SCode", 15, K::Text, 8},      {"InvUID", 23, K::Int32},
            {"Dept", 27, K::Text, 11},       {"Vendor", 38, K::Text, 15},    {"Ordered", 53, K::Single},
            {"Shipped", 57, K::Single},      {"Cost", 61, K::Cur},           {"ListPrice", 69, K::Cur},
            {"ItemPrice", 77, K::Cur},       {"LineTotal", 85, K::Cur},      {"Taxed", 93, K::Text, 1},
            {"DiscountPC", 94, K::Single},   {"DiscountAmt", 98, K::Cur},    {"DiscountType", 106, K::Int16},
            {"Description", 108, K::Text, 30}, {"Kit", 138, K::Text, 1},     {"KitPrice", 139, K::Cur},
            {"ListCost", 147, K::Cur},       {"TaxRate", 155, K::Single},    {"Linetax", 159, K::Cur},
            {"Poll", 167, K::Text, 1},       {"Status", 168, K::Text, 1},    {"SaleDate", 169, K::Text, 8},
            {"Spare1", 177, K::Cur},         {"Exception", 185, K::Text, 2}, {"Reference", 187, K::Text, 20},
            {"SL", 207, K::Text, 8},         {"Spare2", 215, K::Text, 12},   {"HubUID", 227, K::Int32}};
}

}  // namespace

TEST(SalesRecordLayout, TheHeaderPacksTo538BytesInItsRecordOrder) {
    const std::vector<Slot> layout = headerLayout();
    // The names are compared before the offsets, so a column added or moved in the module is
    // reported by name instead of as a puzzling difference in bytes.
    for (size_t i = 0; i < layout.size(); ++i)
        ASSERT_EQ(SH::module(10).field(static_cast<int>(i)).name.toLower().toStdString(),
                  QString::fromLatin1(layout[i].name).toLower().toStdString());
    // The hub's table 8 and the store's table 10 must pack alike, since one side reads what the
    // other has written.
    for (int t : {8, 10}) packedLayout::expectRoundTrip(SH::module(t), layout, SH::kPackedSize);

    // Cleared: the five TendExtra lengths are zero, at their offsets.
    SH::ClearRecord();
    const QByteArray cleared = SH::module(10).Pack();
    ASSERT_EQ(cleared.size(), 538);
    // The lengths lie at 225 + 50 = 275 and then every 52 bytes, up to 483 for the fifth tender
    // line.
    for (int at : {275, 327, 379, 431, 483}) EXPECT_EQ(cleared.mid(at, 2), QByteArray(2, '\0')) << at;
    EXPECT_EQ(cleared.mid(225, 2), QByteArray(2, '\0'));
}

TEST(SalesRecordLayout, AFilledTendExtraGrowsTheHeaderAndReadsBackEqual) {
    SH::module(10).reset();
    gSalesHeadRec.SALEID = 7;
    // Only the second tender line gets an extra text, and the third has a type, so the shift of
    // the bytes that follow can be seen: 538 + 3 = 541 bytes.
    gSalesHeadRec.TenderLines[1].TendType = 3;
    gSalesHeadRec.TenderLines[1].TendExtra = QStringLiteral("ABC");
    gSalesHeadRec.TenderLines[2].TendType = 4;
    gSalesHeadRec.HubUID = 99;
    const QByteArray packed = SH::module(10).Pack();
    ASSERT_EQ(packed.size(), 541);
    // Line 2's TendExtra at 327: its length, then its bytes; line 3 starts 3 bytes later.
    EXPECT_EQ(packed.mid(327, 5), QByteArray("\x03\x00" "ABC", 5));
    // The third tender line would start at 225 + 104 = 329; the three bytes of ABC move it to 332.
    // Its type 4 is stored low byte first.
    EXPECT_EQ(packed.mid(225 + 52 * 2 + 3, 2), QByteArray("\x04\x00", 2));
    // HubUID is the last field whatever the extra texts hold, so it is found from the end: 99 is
    // 63 hex.
    EXPECT_EQ(packed.right(4), QByteArray("\x63\x00\x00\x00", 4));

    SH::module(10).reset();
    rk_Packed::Reader r(packed.constData(), packed.size());
    ASSERT_TRUE(SH::module(10).Unpack(r));
    EXPECT_EQ(gSalesHeadRec.TenderLines[1].TendExtra, QStringLiteral("ABC"));
    EXPECT_EQ(gSalesHeadRec.TenderLines[2].TendType, 4);
    EXPECT_EQ(gSalesHeadRec.HubUID, 99);
    // Packing the record again compares every field at once, also those not checked by name above.
    EXPECT_EQ(SH::module(10).Pack(), packed);
}

TEST(SalesRecordLayout, TheLinePacksTo231Bytes) {
    // As with the header, the hub's table 9 and the store's table 11 must give the same bytes.
    for (int t : {9, 11}) packedLayout::expectRoundTrip(SI::module(t), lineLayout(), SI::kPackedSize);
    SI::ClearRecord();
    EXPECT_EQ(SI::module(11).Pack().size(), 231);
}

TEST(SalesRecordLayout, TheExceptionPacksTo114BytesExceptIDFirstPollLast) {
    // Slots in field (column) order: ExceptID is column 15 but first in the record.
    const std::vector<Slot> layout = {
        {"SaleDate", 4, K::Text, 8},   {"SaleTime", 12, K::Int16},      {"sCode", 14, K::Text, 8},
        {"Invoice", 22, K::Text, 7},   {"Store", 29, K::Int16},         {"Station", 31, K::Int16},
        {"ExCode", 33, K::Text, 2},    {"item", 35, K::Text, 8},        {"Qty", 43, K::Single},
        {"NetPrice", 47, K::Cur},      {"SoldPrice", 55, K::Cur},       {"DiscAmount", 63, K::Cur},
        {"DiscPC", 71, K::Single},     {"PriceChange", 75, K::Cur},     {"Description", 83, K::Text, 30},
        {"ExceptID", 0, K::Int32},     {"Poll", 113, K::Text, 1}};
    packedLayout::expectRoundTrip(zolDBRK_Exception::module(), layout, zolDBRK_Exception::kPackedSize);
}

class Sales : public TablesTest {
protected:
    // Installs the registry and empties the three records but makes no sales table: each test
    // calls InitTable or initAll for those it needs, since several test the making itself.
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        openEngine();
        R::registry().install();
        SH::module(10).reset();
        SI::module(11).reset();
        zolDBRK_Exception::module().reset();
    }
    // A sale of store `store` with number `id` and the hub-wide number `hub`.
    void header(int store, qint32 id, const QString& invoice, qint32 hub = 0) {
        // The record is cleared first, so a field set by an earlier sale cannot slip into this
        // one; what the test sets for itself must therefore come after this call.
        SH::ClearRecord();
        gSalesHeadRec.SALEID = id;
        SH::module(10).setFieldValue(QStringLiteral("SaleDate"), QStringLiteral("20260314"));
        gSalesHeadRec.Store = static_cast<qint16>(store);
        SH::module(10).setFieldValue(QStringLiteral("Invoice"), invoice);
        SH::module(10).setFieldValue(QStringLiteral("ARCode"), QStringLiteral("CASH"));
        gSalesHeadRec.HubUID = hub;
    }
    void line(int store, qint32 sale, qint16 num, qint32 hub, const QString& sl) {
        SI::ClearRecord();
        gSalesItemRec.SaleID = sale;
        gSalesItemRec.StoreNum = static_cast<qint16>(store);
        gSalesItemRec.LineNum = num;
        gSalesItemRec.HubUID = hub;
        // The same text goes into four fields. Two lines made with different texts thus differ in
        // all of them, and a refusal as a duplicate can only come from the numbers.
        SI::module(11).setFieldValue(QStringLiteral("SL"), sl);
        SI::module(11).setFieldValue(QStringLiteral("Vendor"), sl);
        SI::module(11).setFieldValue(QStringLiteral("Dept"), sl);
        SI::module(11).setFieldValue(QStringLiteral("SCode"), sl);
    }
    bool insert(int t) { return M::DBOperation(t, opInsert, 0); }
    // Creates the hub's and store 12's sales tables.
    void initAll() {
        // Tables 8 and 9 are the hub's headers and lines and are made with store 0; tables 10 and
        // 11 are a single store's and carry its number in their names.
        SH::InitTable(8, dataPath, QStringLiteral("0"));
        SH::InitTable(10, dataPath, QStringLiteral("12"));
        SI::InitTable(9, dataPath, QStringLiteral("0"));
        SI::InitTable(11, dataPath, QStringLiteral("12"));
    }
};

TEST_P(Sales, InitTableMakesTheStoresHeaderTableWithSixUniqueIndexesOnce) {
    SH::InitTable(10, dataPath, QStringLiteral("12"));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    const TableDef& d = M::gTableDefs().at(10);
    // The store's number is part of the table name but not of the display name, which is the same
    // for every store.
    EXPECT_EQ(d.TableName, QStringLiteral("SALESHEAD12"));
    EXPECT_EQ(d.DisplayName, QStringLiteral("SALESHEAD"));
    const QStringList cols = columnsOf(QStringLiteral("SALESHEAD12"));
    // Position 14 proves that tenders follows taxes, position 55 that the hub-wide number closes
    // the older part, and position 68 that the seventh tax line ends the table.
    ASSERT_EQ(cols.size(), 69);
    EXPECT_EQ(cols.value(14), QStringLiteral("tenders"));
    EXPECT_EQ(cols.value(55), QStringLiteral("hubuid"));
    EXPECT_EQ(cols.value(68), QStringLiteral("taxcode7"));
    const QStringList indexes = indexesOf(QStringLiteral("SALESHEAD12"));
    EXPECT_EQ(indexes.size(), 6) << indexes.join(QLatin1Char(' ')).toStdString();
    // Uniqueness is read from each engine's own catalogue. SQLite keeps the text that made the
    // index, while PostgreSQL rebuilds it and stores the unquoted table name in lower case, hence
    // saleshead12.
    if (!isPg())
        EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'SALESHEAD12' AND "
                                        "type = 'index' AND sql LIKE 'CREATE UNIQUE%'")),
                  QStringList{QStringLiteral("6")});
    else
        EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'saleshead12' AND "
                                        "indexdef LIKE 'CREATE UNIQUE%'")),
                  QStringList{QStringLiteral("6")});
    // A repeated call must find everything in place; the schema before and after is compared as a
    // whole.
    const QStringList once = schema();
    SH::InitTable(10, dataPath, QStringLiteral("12"));
    EXPECT_EQ(schema(), once);

    // The lines of store 12 likewise: six unique indexes, a second call leaves them.
    SI::InitTable(11, dataPath, QStringLiteral("12"));
    EXPECT_EQ(M::gTableDefs().at(11).TableName, QStringLiteral("SALESITEM12"));
    EXPECT_EQ(columnsOf(QStringLiteral("SALESITEM12")).size(), 33);
    EXPECT_EQ(indexesOf(QStringLiteral("SALESITEM12")).size(), 6);
    const QStringList twice = schema();
    SI::InitTable(11, dataPath, QStringLiteral("12"));
    EXPECT_EQ(schema(), twice);
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(Sales, ATableNameOrStoreThatBreaksItsRuleNamesNoTableAndIsReported) {
    struct Case { int table; const char* store; const char* name; const char* sqlName; };
    // The store 12345 and those with characters other than digits are refused, and so are table
    // names holding a blank or a dot. A valid given name replaces the one built from the store, so
    // HEAD_CSV2 is used as it stands.
    for (const Case& c : {Case{10, "12", "", "SALESHEAD12"}, Case{10, "12345", "", ""}, Case{10, "1;x", "", ""},
                          Case{8, "0", "", "SALESHUBHEAD"}, Case{8, "0", "HEAD_CSV2", "HEAD_CSV2"},
                          Case{10, "12", "a b", ""}, Case{11, "x", "", ""}, Case{9, "", "dbo.x", ""},
                          Case{11, "7", "", "SALESITEM7"}, Case{9, "0", "", "SALEHUBITEM"}}) {
        SCOPED_TRACE(std::string(c.store) + "/" + c.name);
        const QFile log(dataPath + QStringLiteral("/SQLERR.log"));
        // The log is not emptied between the cases, so its growth is measured and not its content.
        const qint64 before = log.size();
        if (c.table == 8 || c.table == 10) SH::InitTable(c.table, dataPath, QLatin1String(c.store), QLatin1String(c.name));
        else SI::InitTable(c.table, dataPath, QLatin1String(c.store), QLatin1String(c.name));
        // After a refusal the definition holds an empty name, even where an earlier case had named
        // the same table: the second case must wipe out SALESHEAD12, or later statements would
        // still reach it.
        EXPECT_EQ(M::gTableDefs().at(c.table).TableName, QLatin1String(c.sqlName));
        if (*c.sqlName) {
            EXPECT_TRUE(M::TableExists(QLatin1String(c.sqlName)));
            EXPECT_EQ(QFile(dataPath + QStringLiteral("/SQLERR.log")).size(), before) << "nothing reported";
        } else {
            EXPECT_GT(QFile(dataPath + QStringLiteral("/SQLERR.log")).size(), before) << "the refusal is reported";
        }
    }
    // A given name is also the base name; the display name is the store table's.
    EXPECT_EQ(M::gTableDefs().at(8).BaseName, QStringLiteral("HEAD_CSV2"));
    EXPECT_EQ(M::gTableDefs().at(8).DisplayName, QStringLiteral("SALESHEAD"));
}

TEST_P(Sales, AnOlderHeaderTableGetsTaxLinesSixAndSevenKeepsItsRowsAndLoadsThemAsZeros) {
    // A table from before the tax codes and lines 6 and 7: 61 columns (tax codes 1-5 last).
    QStringList defs = SH::module(10).columns.split(QStringLiteral(", "));
    // Splitting at comma and blank yields one definition per column; the check of the count would
    // catch a type whose own comma is followed by a blank, which would be cut in two.
    ASSERT_EQ(defs.size(), 69);
    defs = defs.mid(0, 61);
    // NOT NULL is taken out because the rows below fill only a few columns, and one of them leaves
    // its invoice Null.
    for (QString& d : defs) d.replace(QStringLiteral(" NOT NULL"), QString());
    exec(QStringLiteral("Create Table SALESHEAD4 (") + defs.join(QStringLiteral(", ")) + QStringLiteral(")"));
    exec(QStringLiteral("Create UNIQUE Index idx_0 On SALESHEAD4 (SALEID)"));
    for (int id : {1, 2})
        exec(QStringLiteral("INSERT INTO SALESHEAD4 (SALEID, SaleDate, Invoice, Store, TaxRate1, TaxCode5) "
                            "VALUES (?, '20250101', ?, 4, 0.5, 'T')"),
             {id, QStringLiteral("INV%1").arg(id)});
    exec(QStringLiteral("INSERT INTO SALESHEAD4 (SALEID, SaleDate) VALUES (3, '20250102')"));  // Null invoice

    // Loaded before the upgrade: lines 6 and 7, which the table lacks, are zeros.
    M::gTableDefs().at(10).TableName = QStringLiteral("SALESHEAD4");
    auto loadSale = [&](int id) {
        // The record is given values that no row holds before each load, so a field that the load
        // passes over is noticed instead of seeming right by chance.
        gSalesHeadRec.TaxLines[5].TaxRate = 9.5f;
        gSalesHeadRec.TaxLines[6].TaxAmount = 77;
        gSalesHeadRec.TaxLines[6].TaxCode = QStringLiteral("Q");
        SH::module(10).setFieldValue(QStringLiteral("Invoice"), QStringLiteral("BEFORE"));
        ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM SALESHEAD4 WHERE SALEID = ?"), 10, false, {id}));
        R::LoadRecord(10);
    };
    loadSale(1);
    EXPECT_EQ(gSalesHeadRec.TaxLines[5].TaxRate, 0.0f);
    EXPECT_EQ(gSalesHeadRec.TaxLines[6].TaxAmount, 0);
    EXPECT_EQ(gSalesHeadRec.TaxLines[6].TaxCode, QStringLiteral(" "));
    EXPECT_EQ(gSalesHeadRec.TaxLines[4].TaxCode, QStringLiteral("T"));
    EXPECT_EQ(gSalesHeadRec.TaxLines[0].TaxRate, 0.5f);

    // The upgrade runs on a table that already holds three sales. Besides the eight missing
    // columns it has to cope with the Null invoice of sale 3 when the table has only its first
    // index.
    SH::InitTable(10, dataPath, QStringLiteral("4"));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    const QStringList cols = columnsOf(QStringLiteral("SALESHEAD4"));
    ASSERT_EQ(cols.size(), 69);
    // The new columns are appended behind the 61 old ones, which keep their places.
    EXPECT_EQ(cols.mid(61), (QStringList{"taxrate6", "taxamount6", "taxtax6", "taxcode6", "taxrate7", "taxamount7",
                                         "taxtax7", "taxcode7"}));
    EXPECT_EQ(M::CountRows(10), 3);
    loadSale(2);
    EXPECT_EQ(gSalesHeadRec.Invoice, QStringLiteral("INV2   "));
    EXPECT_EQ(gSalesHeadRec.TaxLines[5].TaxRate, 0.0f);
    EXPECT_EQ(gSalesHeadRec.TaxLines[6].TaxAmount, 0);
    EXPECT_EQ(gSalesHeadRec.TaxLines[6].TaxCode, QStringLiteral(" "));
    // A Null invoice is blanks, never the previous row's.
    loadSale(3);
    EXPECT_EQ(gSalesHeadRec.Invoice, QStringLiteral("       "));
    // The number shows that the blanks above belong to sale 3 and not to a load that found no row.
    EXPECT_EQ(gSalesHeadRec.SALEID, 3);

    // The upgraded table takes a full sale, lines 6 and 7 included.
    header(4, 9, QStringLiteral("INV9"));
    // The amount is in ten-thousandths, so 12500 is 1.25 and survives a column that stores cents.
    gSalesHeadRec.TaxLines[6].TaxTax = 12500;
    ASSERT_TRUE(insert(10)) << sqlErrLog().toStdString();
    loadSale(9);
    EXPECT_EQ(gSalesHeadRec.TaxLines[6].TaxTax, 12500);

    const QStringList once = schema();
    SH::InitTable(10, dataPath, QStringLiteral("4"));
    EXPECT_EQ(schema(), once);
    // Four rows are the three old sales and sale 9: a second call neither copies nor drops any.
    EXPECT_EQ(M::CountRows(10), 4);
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(Sales, TheUniqueIndexesRefuseASecondRowAsDuplicateKey) {
    initAll();
    zolDBRK_Exception::module().InitTable(38, {dataPath});
    using zolDBRK_Exception::gExceptionRec;
    auto exception = [](qint32 id, int store, const char* date) {
        zolDBRK_Exception::module().ClearRecord();
        gExceptionRec.ExceptID = id;
        gExceptionRec.Store = static_cast<qint16>(store);
        zolDBRK_Exception::module().setFieldValue(QStringLiteral("SaleDate"), QLatin1String(date));
    };
    struct Case {
        const char* what;
        int table;
        std::function<void()> first, second;
    };
    // The two rows of a case agree in the fields of one unique key and differ in the others, so
    // the refusal can be laid to that key. For "hub store and sale" both are sale 1 of store 6,
    // with invoices D1 and D2 and hub numbers 3 and 4. The cases also keep clear of each other's
    // rows, as nothing is deleted between them.
    const std::vector<Case> cases = {
        {"store sale number", 10, [&] { header(12, 1, "A1"); }, [&] { header(12, 1, "A2"); }},
        {"store invoice", 10, [&] { header(12, 2, "B1"); }, [&] { header(12, 3, "B1"); }},
        {"hub store and invoice", 8, [&] { header(5, 1, "C1", 1); }, [&] { header(5, 2, "C1", 2); }},
        {"hub store and sale", 8, [&] { header(6, 1, "D1", 3); }, [&] { header(6, 1, "D2", 4); }},
        {"hub-wide number", 8, [&] { header(7, 1, "E1", 5); }, [&] { header(8, 2, "E2", 5); }},
        {"store sale and line", 11, [&] { line(12, 1, 1, 0, "S1"); }, [&] { line(12, 1, 1, 0, "S2"); }},
        {"hub store, sale and line", 9, [&] { line(5, 1, 1, 1, "S1"); }, [&] { line(5, 1, 1, 2, "S2"); }},
        {"hub-wide number and line", 9, [&] { line(6, 1, 1, 9, "S3"); }, [&] { line(7, 2, 1, 9, "S4"); }},
        {"exception number and store", 38, [&] { exception(1, 3, "20260101"); }, [&] { exception(1, 3, "20260102"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.first();
        ASSERT_TRUE(insert(c.table)) << sqlErrLog().toStdString();
        // The message is emptied after the first insert, so the text compared below must come from
        // the second.
        M::gsDBMessage.clear();
        c.second();
        EXPECT_FALSE(insert(c.table));
        EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    }
    // A duplicate is told to the caller through the result and the message text; no prompt is
    // shown.
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    // The same exception number at another store is another exception.
    exception(1, 4, "20260101");
    EXPECT_TRUE(insert(38));
}

TEST_P(Sales, NextHubUIDIsOneAboveTheHighestNumberAndLeavesTheRecord) {
    SH::InitTable(8, dataPath, QStringLiteral("0"));
    header(3, 500, QStringLiteral("KEEP"), 17);
    // A filled extra text makes the packed record cover its variable part too, so that comparing
    // the bytes before and after shows any field that NextHubUID disturbs.
    gSalesHeadRec.TenderLines[0].TendExtra = QStringLiteral("x");
    const QByteArray before = SH::module(8).Pack();
    // Counting starts at 1, which leaves 0 free to mean failure.
    EXPECT_EQ(SH::NextHubUID(), 1) << "an empty table";
    EXPECT_EQ(SH::module(8).Pack(), before);

    // The higher number is inserted first, so an answer taken from the last row would be 8 instead
    // of 42.
    header(3, 1, QStringLiteral("I1"), 41);
    ASSERT_TRUE(insert(8));
    header(3, 2, QStringLiteral("I2"), 7);
    ASSERT_TRUE(insert(8));
    // The inserts went through the same record, so it is filled again with the values that were
    // packed into the bytes kept from the start.
    header(3, 500, QStringLiteral("KEEP"), 17);
    gSalesHeadRec.TenderLines[0].TendExtra = QStringLiteral("x");
    EXPECT_EQ(SH::NextHubUID(), 42);
    EXPECT_EQ(SH::module(8).Pack(), before);
    // A sale without a hub-wide number sorts first on PostgreSQL when descending.
    header(3, 3, QStringLiteral("I3"), 99);
    ASSERT_TRUE(insert(8));
    // The number 99 is replaced by Null after the insert, so the highest is 41 again. A descending
    // search that took the Null row first would give 1, and one that still saw 99 would give 100.
    exec(QStringLiteral("UPDATE SALESHUBHEAD SET HubUID = NULL WHERE SALEID = 3"));
    header(3, 500, QStringLiteral("KEEP"), 17);
    gSalesHeadRec.TenderLines[0].TendExtra = QStringLiteral("x");
    // Makes sure that the Null was really stored; without it the call below would prove nothing
    // about Nulls.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM SALESHUBHEAD WHERE HubUID IS NULL")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(SH::NextHubUID(), 42);
    EXPECT_EQ(SH::module(8).Pack(), before);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(Sales, NextHubUIDGivesNoNumberInUseWhenTheTableCannotBeRead) {
    SH::InitTable(8, dataPath, QStringLiteral("0"));
    // The number 1 is now taken, so treating the unreadable table as an empty one and answering 1
    // would give out a number in use.
    header(3, 1, QStringLiteral("I1"), 1);
    ASSERT_TRUE(insert(8));
    exec(QStringLiteral("DROP TABLE SALESHUBHEAD"));
    // A result of 0 is the sign of failure and must be tested by the caller before the number is
    // used.
    EXPECT_EQ(SH::NextHubUID(), 0);
    EXPECT_FALSE(sqlErrLog().isEmpty()) << "the failure is logged";
}

TEST_P(Sales, ReadSaleLineFindsALineByTheKeyItsTableGives) {
    initAll();
    // Store 12's sale 100 (two lines) and the hub's copy of it from store 7 (hub number 55),
    // beside sale 100 of store 8 (hub number 56).
    for (qint16 n : {1, 2}) {
        // Sale 100 exists three times with different texts: ST in the store's table, HB and OT in
        // the hub's. The text found therefore tells which table and which store the search went
        // to.
        line(12, 100, n, 0, QStringLiteral("ST%1").arg(n));
        ASSERT_TRUE(insert(11)) << sqlErrLog().toStdString();
        line(7, 100, n, 55, QStringLiteral("HB%1").arg(n));
        ASSERT_TRUE(insert(9)) << sqlErrLog().toStdString();
        line(8, 100, n, 56, QStringLiteral("OT%1").arg(n));
        ASSERT_TRUE(insert(9)) << sqlErrLog().toStdString();
    }
    struct Case {
        qint16 line, table;
        qint32 hub;
        qint16 headerStore;
        bool found;
        const char* sl;
        qint16 lineAfter, tableAfter;
    };
    for (const Case& c : {Case{0, 0, 0, 0, true, "ST1", 1, 11}, Case{2, 11, 0, 0, true, "ST2", 2, 11},
                          Case{3, 11, 0, 0, false, "", 3, 11}, Case{2, 9, 0, 7, true, "HB2", 2, 9},
                          Case{2, 9, 0, 8, true, "OT2", 2, 9}, Case{1, 9, 55, 8, true, "HB1", 1, 9},
                          Case{2, 9, 56, 7, true, "OT2", 2, 9}, Case{3, 9, 55, 7, false, "", 3, 9},
                          Case{2, 9, 0, 9, false, "", 2, 9}}) {
        SCOPED_TRACE(testing::Message() << c.line << "/" << c.table << "/" << c.hub << "/" << c.headerStore);
        SI::ClearRecord();
        gSalesItemRec.SaleID = 999;  // whatever the record held
        gSalesItemRec.StoreNum = 99;
        // ReadSaleLine takes the store from the header record, a global that the caller has to
        // have right whenever table 9 is read without a hub number.
        gSalesHeadRec.Store = c.headerStore;
        // Line and table are passed by reference and may be changed by the call, so copies are
        // used and the case keeps its own values.
        qint16 ln = c.line, tb = c.table;
        EXPECT_EQ(SI::ReadSaleLine(100, ln, tb, c.hub), c.found);
        EXPECT_EQ(ln, c.lineAfter);
        EXPECT_EQ(tb, c.tableAfter);
        if (c.found) {
            EXPECT_EQ(gSalesItemRec.SL.trimmed(), QLatin1String(c.sl));
            EXPECT_EQ(gSalesItemRec.LineNum, c.lineAfter);
        }
    }
    // Walking a two-line sale: the third read is False.
    qint16 n = 0, tb = 0;
    int lines = 0;
    for (; SI::ReadSaleLine(100, n, tb, 0) && lines < 10; n = static_cast<qint16>(n + 1)) ++lines;
    EXPECT_EQ(lines, 2);
}

TEST_P(Sales, TheInsertStoresTrimmedTextsWithoutControlCharactersAndTheQuoteRules) {
    initAll();
    // The texts set here differ in what the insert must do with them: quotes in codes, quotes in
    // tender references, leading blanks, a tab and a quote that is already doubled.
    header(12, 1, QStringLiteral("IN'V"));
    SH::module(10).setFieldValue(QStringLiteral("Scode"), QStringLiteral(" JO'E"));
    SH::module(10).setFieldValue(QStringLiteral("ARCode"), QStringLiteral("  ACME"));
    gSalesHeadRec.TenderLines[0].TendRef = QStringLiteral(" O'BRIEN").leftJustified(25);
    gSalesHeadRec.TenderLines[1].TendRef = QStringLiteral("   CHK'7").leftJustified(25);
    SH::module(10).setFieldValue(QStringLiteral("Description"), QStringLiteral("LAY\tAWAY"));
    SH::module(10).setFieldValue(QStringLiteral("Reference"), QStringLiteral("R''1"));
    // A copy of the whole record, taken before the insert, to show that the texts are adapted on
    // their way to the table and not in the record.
    const SalesHeadRecord kept = gSalesHeadRec;
    ASSERT_TRUE(insert(10)) << sqlErrLog().toStdString();
    EXPECT_EQ(gSalesHeadRec.Scode, kept.Scode) << "building the insert leaves the record";
    EXPECT_EQ(gSalesHeadRec.Description, kept.Description);

    // The columns are joined by a bar that none of the texts contains, so one query gives all
    // seven. A Null in any of them would make the whole result Null.
    const QStringList row = column(QStringLiteral(
        "SELECT Scode || '|' || ARCode || '|' || Invoice || '|' || TendRef1 || '|' || TendRef2 || '|' || "
        "Description || '|' || Reference FROM SALESHEAD12 WHERE SALEID = 1"));
    ASSERT_EQ(row.size(), 1);
    const QStringList v = row[0].split(QLatin1Char('|'));
    ASSERT_EQ(v.size(), 7);
    // Codes, invoice and customer lose their outer blanks, and a lone quote becomes a blank. The
    // tender references keep their quote, the tab in the description is dropped without leaving a
    // gap, and the doubled quote in the reference is stored as one.
    EXPECT_EQ(rk_Conv::RTrim(v[0]), QStringLiteral("JO E"));
    EXPECT_EQ(rk_Conv::RTrim(v[1]), QStringLiteral("ACME"));
    EXPECT_EQ(rk_Conv::RTrim(v[2]), QStringLiteral("IN V"));
    EXPECT_EQ(rk_Conv::RTrim(v[3]), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(rk_Conv::RTrim(v[4]), QStringLiteral("CHK'7"));
    EXPECT_EQ(rk_Conv::RTrim(v[5]), QStringLiteral("LAYAWAY"));
    EXPECT_EQ(rk_Conv::RTrim(v[6]), QStringLiteral("R'1"));

    // The literal list says the same.
    const QString values = SH::module(10).InsertValues();
    EXPECT_TRUE(values.contains(QStringLiteral(",'JO E',"))) << values.toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral(",'O''BRIEN',"))) << values.toStdString();
    // The first reference is trimmed at both ends, but the second only on the left and filled up
    // to 25 again: CHK'7 has 5 characters, so 20 blanks follow. In the literal the quote is
    // doubled, which does not count towards the width.
    EXPECT_TRUE(values.contains(QStringLiteral(",'CHK''7") + QString(20, QLatin1Char(' ')) + QStringLiteral("',")))
        << values.toStdString();
    EXPECT_FALSE(values.contains(QLatin1Char('\t')));
    // Counting commas works because no text here contains one: 69 values are parted by 68.
    EXPECT_EQ(values.count(QLatin1Char(',')), 68) << "69 values";

    // EscapeRecord changes the record itself: references doubled, the others blanked.
    SH::EscapeRecord();
    // Unlike the insert, EscapeRecord leaves the leading blank of the code and of the first
    // reference in place and keeps the full widths; only the second reference is moved to the
    // left.
    EXPECT_EQ(gSalesHeadRec.Scode, QStringLiteral(" JO E   "));
    EXPECT_EQ(gSalesHeadRec.TenderLines[0].TendRef, QStringLiteral(" O''BRIEN").leftJustified(25));
    EXPECT_EQ(gSalesHeadRec.TenderLines[1].TendRef, QStringLiteral("CHK''7").leftJustified(25));
    // A quote already doubled must be left alone, or each further call would double it again and
    // the text would outgrow its 25 characters.
    SH::EscapeRecord();
    EXPECT_EQ(gSalesHeadRec.TenderLines[0].TendRef, QStringLiteral(" O''BRIEN").leftJustified(25)) << "once is enough";

    // A line's description keeps no lone quote either.
    line(12, 1, 1, 0, QStringLiteral("SL1"));
    SI::module(11).setFieldValue(QStringLiteral("Description"), QStringLiteral("KID'S"));
    ASSERT_TRUE(insert(11));
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Description) FROM SALESITEM12")), QStringList{QStringLiteral("KID S")});
}

TEST_P(Sales, AnInsertBoundFieldByFieldStoresWhatTheValueListStores) {
    struct Restore {
        // The setting is global. The destructor puts it back on every way out, a failed ASSERT
        // included, so the tests that follow do not run in the other mode.
        ~Restore() { M::SetInsertByField(true); }
    } restore;
    // These letters exist in Windows-1252, but the low quotation mark, the euro sign and the S
    // with caron have other values in Unicode, so a wrong conversion would alter them.
    const QString win1252 = QStringLiteral("Caf\u00e9\u201a\u20ac\u0160");
    // Each sale as the import fills it: texts with blanks around them, quotes, control
    // characters and Windows-1252 letters; amounts to round to cents; the numbers' limits.
    const std::vector<std::function<void()>> heads = {
        [&] {
            header(12, 1, QStringLiteral("IN'V"));
            SH::module(10).setFieldValue(QStringLiteral("Scode"), QStringLiteral(" JO'E\t"));
            SH::module(10).setFieldValue(QStringLiteral("ARCode"), QStringLiteral("  ") + win1252 + QStringLiteral("  "));
            gSalesHeadRec.TenderLines[0].TendRef = QStringLiteral(" O'BRIEN").leftJustified(25);
            gSalesHeadRec.TenderLines[1].TendRef = QStringLiteral("   CHK'7\x02").leftJustified(25);
            SH::module(10).setFieldValue(QStringLiteral("Description"), QStringLiteral("LAY\x01AWAY"));
            SH::module(10).setFieldValue(QStringLiteral("Reference"), QStringLiteral("R''1"));
            gSalesHeadRec.TotalSale = 12345;   // 1.2345
            gSalesHeadRec.Discount = 12350;    // 1.2350: half a cent up
            gSalesHeadRec.SubTotal = -12350;   // and down
            gSalesHeadRec.TaxLines[0] = {0.0825f, 999999999999, 5, QStringLiteral("T")};
            // In ten-thousandths, -49 lies just short of half a cent and 50 is exactly half a
            // cent, so the two fall on different sides of the rounding. The rate is tiny and
            // negative, which a text form may write with an exponent.
            gSalesHeadRec.TaxLines[6] = {-1e-7f, -49, 50, QStringLiteral("'")};
            gSalesHeadRec.TenderLines[0].TendType = 1;
            gSalesHeadRec.TenderLines[0].TendAmount = 9000000000000000;
        },
        [&] {
            // The second sale goes to the limits: the largest sale number, an invoice of blanks
            // only and an empty customer code.
            header(12, std::numeric_limits<qint32>::max(), QStringLiteral("  "));
            SH::module(10).setFieldValue(QStringLiteral("ARCode"), QString());
            gSalesHeadRec.time = 32767;
            gSalesHeadRec.Station = -32768;
            gSalesHeadRec.TotalSale = -9000000000000000;
            gSalesHeadRec.TaxLines[2].TaxRate = std::numeric_limits<float>::max();
            gSalesHeadRec.TenderLines[4].TendAuth = win1252 + QStringLiteral("\x7f'");
            // The smallest 64-bit number has no positive counterpart, so rounding or printing it
            // by turning the sign first would overflow.
            gSalesHeadRec.Spare = std::numeric_limits<qint64>::min();
            gSalesHeadRec.HubUID = std::numeric_limits<qint32>::max();
        },
    };
    const std::vector<std::function<void()>> lines = {
        [&] {
            line(12, 1, 1, 1, QStringLiteral(" SL'1 "));
            SI::module(11).setFieldValue(QStringLiteral("Description"), QStringLiteral("KID'S\t") + win1252);
            gSalesItemRec.Cost = 12345;
            gSalesItemRec.ItemPrice = -12350;
            // Adding half a cent to the largest 64-bit amount before cutting would overflow, so
            // both ways must round it without that.
            gSalesItemRec.LineTotal = std::numeric_limits<qint64>::max();
        },
        [&] {
            line(12, std::numeric_limits<qint32>::max(), 32767, 2, QString());
            gSalesItemRec.DiscountType = -32768;
            gSalesItemRec.Linetax = std::numeric_limits<qint64>::min();
        },
    };
    // Field by field into store 12's tables and hub tables HEADA and LINEA; as a value list
    // into store 13's and HEADB, LINEB.
    std::vector<bool> done[2];
    // The flag also serves as index: done[1] collects the results of the inserts by field and
    // done[0] those of the value lists.
    for (bool byField : {true, false}) {
        const QString store = byField ? QStringLiteral("12") : QStringLiteral("13");
        SH::InitTable(10, dataPath, store);
        SI::InitTable(11, dataPath, store);
        SH::InitTable(8, dataPath, QStringLiteral("0"), byField ? QStringLiteral("HEADA") : QStringLiteral("HEADB"));
        SI::InitTable(9, dataPath, QStringLiteral("0"), byField ? QStringLiteral("LINEA") : QStringLiteral("LINEB"));
        M::SetInsertByField(byField);
        for (const auto& fill : heads) {
            // One filling serves two inserts, the store's and the hub's, which works because an
            // insert leaves the record as it was.
            fill();
            done[byField].push_back(insert(10));
            done[byField].push_back(insert(8));
        }
        for (const auto& fill : lines) {
            fill();
            done[byField].push_back(insert(11));
            done[byField].push_back(insert(9));
        }
    }
    // The results are compared first, so a sale that only one way accepts is reported as that. The
    // next check then demands all eight: two headers and two lines, each into two tables.
    EXPECT_EQ(done[1], done[0]);
    EXPECT_EQ(done[1], std::vector<bool>(8, true)) << sqlErrLog().toStdString();
    for (const auto& [a, b, key] : {std::tuple{"SALESHEAD12", "SALESHEAD13", "SALEID"}, {"HEADA", "HEADB", "SALEID"},
                                    {"SALESITEM12", "SALESITEM13", "SaleID"}, {"LINEA", "LINEB", "SaleID"}}) {
        // Rows are asked for by sale number, so that row r on both sides is the same sale.
        const auto byField = storedRows(QLatin1String(a), QStringLiteral("1 = 1"), QLatin1String(key));
        const auto byList = storedRows(QLatin1String(b), QStringLiteral("1 = 1"), QLatin1String(key));
        // The sizes are asserted because the loops below index both lists, and a missing row would
        // be read beyond the end.
        ASSERT_EQ(byField.size(), 2u) << a;
        ASSERT_EQ(byList.size(), 2u) << b;
        for (size_t r = 0; r < 2; ++r) {
            ASSERT_EQ(byField[r].size(), byList[r].size());
            for (qsizetype i = 0; i < byList[r].size(); ++i)
                EXPECT_EQ(byField[r][i].toStdString(), byList[r][i].toStdString()) << a << " row " << r;
        }
    }
}

TEST_P(Sales, ALineLoadsFromAClearedRecordAndNarrowsNothingByWrapping) {
    initAll();
    line(12, 1, 1, 0, QStringLiteral("A"));
    gSalesItemRec.DiscountType = 3;
    ASSERT_TRUE(insert(11));
    line(12, 2, 1, 0, QStringLiteral("B"));
    ASSERT_TRUE(insert(11));
    // Nulls and numbers beyond 16 bits cannot be produced through the record, whose fields are
    // narrower, so they are put into the rows by direct statements.
    exec(QStringLiteral("UPDATE SALESITEM12 SET StoreNum = NULL, DiscountType = 70000, Dept = NULL WHERE SaleID = 1"));
    exec(QStringLiteral("UPDATE SALESITEM12 SET LineNum = 70000 WHERE SaleID = 2"));
    // The record is filled with another line's values, so a field that the load leaves alone shows
    // as PREVIOUS, 77 or 4 instead of passing as empty.
    line(12, 5, 9, 77, QStringLiteral("PREVIOUS"));
    gSalesItemRec.DiscountType = 4;
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM SALESITEM12 WHERE SaleID = 1"), 11));
    R::LoadRecord(11);
    EXPECT_EQ(gSalesItemRec.SaleID, 1);
    EXPECT_EQ(gSalesItemRec.StoreNum, 0);
    // Cutting 70000 to 16 bits would give 70000 - 65536 = 4464, a number that looks valid; 0 is
    // stored in the record instead.
    EXPECT_EQ(gSalesItemRec.DiscountType, 0) << "beyond 16 bits: 0, not 4464 nor the previous 4";
    EXPECT_EQ(gSalesItemRec.Dept, QString(11, QLatin1Char(' ')));
    EXPECT_EQ(gSalesItemRec.HubUID, 0);
    // The NUMERIC line number likewise.
    gSalesItemRec.LineNum = 5;
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM SALESITEM12 WHERE SaleID = 2"), 11));
    R::LoadRecord(11);
    EXPECT_EQ(gSalesItemRec.SaleID, 2);
    // The sale number beside it was loaded as 2, so only the line number that does not fit becomes
    // 0 and the rest of the row is kept.
    EXPECT_EQ(gSalesItemRec.LineNum, 0);
}

TEST_P(Sales, KeysByTableNumber) {
    initAll();
    header(3, 10, QStringLiteral("X1"), 55);
    ASSERT_TRUE(insert(8));
    header(4, 11, QStringLiteral("X2"), 56);
    ASSERT_TRUE(insert(8));
    // Key 5 of the hub's table finds a sale by its hub-wide number alone.
    SH::ClearRecord();
    // In a cleared record only the hub-wide number is set, so finding sale 11 of store 4 shows
    // that key 5 uses no other field.
    gSalesHeadRec.HubUID = 56;
    ASSERT_TRUE(M::DBOperation(8, opGetEqual, 5));
    EXPECT_EQ(gSalesHeadRec.SALEID, 11);
    EXPECT_EQ(gSalesHeadRec.Store, 4);
    // Key 3 of a store's table runs by Poll and SALEID.
    EXPECT_EQ(keyOrdinals(SH::module(10), 10, 3), (std::vector<int>{10, 0}));
    // The same key number means different columns by table: key 3 is Poll and SALEID in a store's
    // header table, but Store and Invoice (5, 4) in the hub's. A caller must therefore choose the
    // key together with the table.
    EXPECT_EQ(keyOrdinals(SH::module(8), 8, 3), (std::vector<int>{5, 4}));
    // For the lines, key 4 is the hub-wide number and line (32, 3) in the hub's table, and
    // department, sale and line (6, 0, 3) in a store's.
    EXPECT_EQ(keyOrdinals(SI::module(9), 9, 4), (std::vector<int>{32, 3}));
    EXPECT_EQ(keyOrdinals(SI::module(11), 11, 4), (std::vector<int>{6, 0, 3}));
    // The keys run from 0 to 5, one for each of the six indexes; the next number gives -1.
    EXPECT_EQ(keyOrdinals(SI::module(11), 11, 6), std::vector<int>{-1});
    EXPECT_EQ(keyOrdinals(SH::module(8), 8, 6), std::vector<int>{-1});
}

ZOL_ON_EVERY_ENGINE(Sales);
