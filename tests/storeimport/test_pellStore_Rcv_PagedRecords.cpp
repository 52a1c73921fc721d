// Packed kinds of their own save, written a page at a time: every page ends as the records
// saved one by one would have ended it. A refused record in the middle of a page is rolled
// back alone, counted and shown after its own activity line; two records of one key in a
// page are saved in their order; rows already there are kept, updated or re-keyed as each
// kind's save would.
#include "hubRecordsFixture.h"
#include "common/rk_Packed.h"
#include "exchange/pellGlobal.h"
#include "storeimport/pellStore_Rcv_ConsolidatedSales.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "storeimport/pellStore_Rcv_QtyOnHand.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"
#include "tables/zolDBRK_QPrice.h"
#include "tables/zolDBRK_Upc.h"
#include "tables/zolDBRK_Vendors.h"

using namespace storeImportTest;

class PagedRecords : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_Upc::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("12")});
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
        zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
        zolDBRK_Vendors::module().InitTable(R::tblVendors, {dataPath});
        zolDBRK_MixGroups::module().InitTable(R::tblMixGroups, {dataPath});
        zolDBRK_MIXGroupLevels::module().InitTable(R::tblMixGroupLevels, {dataPath});
        zolDBRK_MixItem::module().InitTable(R::tblMixItem, {dataPath});
        zolDBRK_QPrice::module().InitTable(R::tblQPrice, {dataPath});
    }
    // The activity lines that start with one of `prefixes`, in their order.
    QStringList linesOf(const QStringList& prefixes) const {
        QStringList out;
        for (const QString& l : display.allActivity)
            for (const QString& p : prefixes)
                if (l.startsWith(p)) {
                    out << l.trimmed();
                    break;
                }
        return out;
    }
};

TEST_P(PagedRecords, QuantitiesEndAsSavedOneByOne) {
    namespace Q = zolDBRK_InvtQuantity;
    const auto store = [](qint32 item, qint16 st, qint64 qty, const char* poll) {
        Q::module().ClearRecord();
        Q::gInvtQuantityRec.InvUID = item;
        Q::gInvtQuantityRec.Store = st;
        Q::gInvtQuantityRec.Quantity = qty;
        Q::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        return M::DBOperation(R::tblInvtQuantity, opInsert, 0);
    };
    ASSERT_TRUE(store(1, 12, 10000, "Y"));
    ASSERT_TRUE(store(2, 12, 20000, "Y"));
    ASSERT_TRUE(store(5, 12, 50000, "Y"));
    const struct {
        QByteArray record;
        const char* rule;
    } cases[] = {
        {packedQuantity(1, 12, 10000), "the same quantity: the row untouched"},
        {packedQuantity(2, 12, 25000), "another: written over"},
        {packedQuantity(3, 12, 30000), "new: inserted"},
        {packedQuantity(4, 12, 100000000000LL), "too big for the column: refused alone"},
        {packedQuantity(3, 12, 35000), "the new one again in the same page: the later wins"},
        {packedQuantity(2, 12, 20000), "written over again: back to the row's first quantity"},
        {packedQuantity(5, 12, 50000), "the same after the refusal: still untouched"},
        {packedQuantity(6, 12, 60000), "new after the refusal"},
    };
    QByteArray payload;
    for (const auto& c : cases) payload += c.record;
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT InvUID, Store, Quantity, Poll FROM InvtQuantity ORDER BY InvUID")),
              (QStringList{"1|12|1|Y", "2|12|2|N", "3|12|3.5|N", "5|12|5|Y", "6|12|6|N"}));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
    EXPECT_EQ(log().count("Save Failed"), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("SQTYRCV  Inventory Qty [4 Store 12] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (1 record failed)")));
}

// Three pages: the second holds a refused record, so it is saved again one by one, and the
// third changes rows the first wrote and rows the second's records brought, after them.
TEST_P(PagedRecords, QuantitiesOfSeveralPagesEndAsSavedOneByOneInTheirTurn) {
    namespace Q = zolDBRK_InvtQuantity;
    for (int n = 1; n <= 1200; ++n) {
        Q::module().ClearRecord();
        Q::gInvtQuantityRec.InvUID = n;
        Q::gInvtQuantityRec.Store = 12;
        Q::gInvtQuantityRec.Quantity = 10000;
        ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opInsert, 0));
    }
    ASSERT_EQ(pellStore_Rcv_QtyOnHand::kind().pageSize, 1000);
    QByteArray payload;
    for (int n = 1; n <= 1000; ++n) payload += packedQuantity(n, 12, 20000);  // rows there
    for (int n = 1001; n <= 2000; ++n)  // 200 rows there, 800 new, one refused
        payload += n == 1500 ? packedQuantity(9999, 12, 100000000000LL) : packedQuantity(n, 12, 30000);
    for (int n = 1; n <= 250; ++n) payload += packedQuantity(n, 12, 50000);      // the first page's again
    for (int n = 1201; n <= 1450; ++n) payload += packedQuantity(n, 12, 60000);  // the second page's new rows
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Quantity, COUNT(*), MIN(InvUID), MAX(InvUID) FROM InvtQuantity "
                                    "GROUP BY Quantity ORDER BY Quantity")),
              (QStringList{"2|750|251|1000", "3|749|1001|2000", "5|250|1|250", "6|250|1201|1450"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM InvtQuantity WHERE InvUID IN (1500, 9999)")), QStringList{"0"});
    EXPECT_EQ(log().count("Save Failed"), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("SQTYRCV  Inventory Qty [9999 Store 12] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (1 record failed)")));
}

// Stop pressed while the first page is written. Every record a page took before it stays:
// on a server the page after it was taken while the first was on the server, and is saved
// with it; nothing read after that.
TEST_P(PagedRecords, AStopWhileAPageIsWrittenKeepsThePagesTakenAndNothingBeyond) {
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] {
        if (++pages == 1) pellGlobal::gbCancel = true;
    });
    QByteArray payload;
    for (int n = 1; n <= 3500; ++n) payload += packedQuantity(n, 12, 20000);
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    const int taken = GetParam() == QLatin1String("PSQL") ? 2000 : 1000;
    EXPECT_EQ(pages, taken / 1000);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*), MIN(InvUID), MAX(InvUID) FROM InvtQuantity")),
              QStringList{QStringLiteral("%1|1|%1").arg(taken)});
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
}

TEST_P(PagedRecords, BarCodesEndAsSavedOneByOneAndEachLineComesInItsTurn) {
    namespace U = zolDBRK_Upc;
    const auto store = [](const char* sl, const char* upc, const char* label) {
        U::module().ClearRecord();
        U::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        U::module().setFieldValue(QStringLiteral("UPC"), QLatin1String(upc));
        U::module().setFieldValue(QStringLiteral("LABEL"), QLatin1String(label));
        U::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("N"));
        U::gUpcRec.InvUID = 1;
        return M::DBOperation(R::tblUpc, opInsert, 0);
    };
    ASSERT_TRUE(store("1001", "0001000", "Held"));
    ASSERT_TRUE(store("1001", "0002000", "To delete"));
    ASSERT_TRUE(store("2000", "0009000", "Another item's"));
    ASSERT_TRUE(store("2000", "0009500", "Refused"));
    refuseCode(QStringLiteral("UPC12"), QStringLiteral("0009500"));
    const QByteArray payload = packedUpc("1001", "0001000", "Held, relabelled", 1) +  // found: updated
                               packedUpc("1001", "0003000", "New one", 1) +           // new: inserted
                               packedUpc("1001", "D0002000", "", 1) +                 // a delete request
                               packedUpc("1001", "0002000", "Back again", 1) +        // inserted after it
                               packedUpc("1001", "0009000", "Moved", 1) +             // another item's code: moved here
                               packedUpc("1001", "0009500", "Clash", 1) +             // refused by the table
                               packedUpc("1001", "0003000", "New one, relabelled", 1) +  // again: updated
                               packedUpc("1001", "0004000", "Last", 1);
    package("HBUP", payload);

    EXPECT_FALSE(import(QStringLiteral("SUPCRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, UPC, LABEL, POLL FROM UPC12 ORDER BY UPC")),
              (QStringList{"1001|0001000|Held, relabelled|Y", "1001|0002000|Back again|", "1001|0003000|New one, relabelled|Y",
                           "1001|0004000|Last|", "1001|0009000|Moved|Y", "2000|0009500|Refused|N"}));
    EXPECT_EQ(linesOf({QStringLiteral("0"), QStringLiteral("D0"), QStringLiteral("UPC [")}),
              (QStringList{"0001000         Held, relabelled", "0003000         New one", "D0002000", "0002000         Back again",
                           "0009000         Moved", "0009500         Clash", "UPC [0009500        ] Save Failed (0)",
                           "0003000         New one, relabelled",
                           "0004000         Last"}))
        << activity().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No UPC'S Imported (1 record failed)")));
}

TEST_P(PagedRecords, SalesOfAnInvoiceAlreadyThereOrTwiceInAPageEndAsSavedOneByOne) {
    namespace C = zolDBRK_ConsolidatedHistory;
    const QByteArray first = packedConsolidated(3, "0000101", 250000, "CUST1", "Sale", "20261201");
    rk_Packed::Reader reader(first);
    ASSERT_TRUE(C::module().Unpack(reader));
    ASSERT_TRUE(M::InsertRecord(R::tblConsolidatedHistory));
    const QByteArray payload = packedConsolidated(3, "0000101", 300000, "CUST1", "Other amount", "20261201") +  // the first row
                               packedConsolidated(3, "0000102", 100000, "cust1", "New") +
                               packedConsolidated(3, "0000102", 100000, "CUST1", "New, again") +  // the same row
                               packedConsolidated(3, "0000101", 250000, "CUST1", "Same amount");  // another day's
    package("HBCS", payload);

    EXPECT_TRUE(import(QStringLiteral("SCOSRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT Store, Invoice, Amount, PaymentDesc FROM ConsolidatedSales ORDER BY Invoice, Amount")),
              (QStringList{"3|0000101|25|Same amount", "3|0000101|30|Other amount", "3|0000102|10|New, again"}));
}

TEST_P(PagedRecords, VendorsOfACodeAlreadyThereAreReKeyedAsSavedOneByOne) {
    namespace V = zolDBRK_Vendors;
    V::ClearRecord();
    V::gVendorsRec.VendorID = 40;
    V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("ACME"));
    V::module().setFieldValue(QStringLiteral("BUSINESS"), QStringLiteral("At the store"));
    ASSERT_TRUE(M::DBOperation(R::tblVendors, opInsert, 0));
    const QByteArray payload = packedVendor(41, "NEWCO", "New") + packedVendor(12, "ACME", "The hub's number") +
                               packedVendor(40, "OTHER", "Takes the store's old number") + packedVendor(55, "", "Blank") +
                               packedVendor(41, "NEWCO", "New, again");
    package("HBVN", payload);

    EXPECT_TRUE(import(QStringLiteral("SVENDRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VendorID, VENDCODE, BUSINESS FROM VENDOR ORDER BY VendorID")),
              (QStringList{"12|ACME|The hub's number", "40|OTHER|Takes the store's old number", "41|NEWCO|New, again"}));
    // After the frame's own "Importing: Vendors" line.
    EXPECT_EQ(linesOf({QStringLiteral("Importing: Vendors")}).mid(1),
              (QStringList{"Importing: VendorsNEWCO", "Importing: VendorsACME", "Importing: VendorsOTHER",
                           "Importing: Vendors", "Importing: VendorsNEWCO"}))
        << activity().toStdString();
}

// An item's quantity prices replace the store's once a package, also when they cross from
// one page into the next; a refused price sends its page one by one, from the items the
// pages before it replaced.
TEST_P(PagedRecords, QuantityPricesReplaceAnItemsRowsOnceAcrossPages) {
    namespace QP = zolDBRK_QPrice;
    for (const qint32 item : {1, 2, 3}) {
        QP::module().ClearRecord();
        QP::module().setFieldValue(QStringLiteral("SL"), QStringLiteral("OLD"));
        QP::gQPriceRec.InvUID = item;
        QP::gQPriceRec.QTY = 99;
        ASSERT_TRUE(M::InsertRecord(R::tblQPrice));
    }
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize;
    QByteArray payload;
    for (int n = 1; n < page; ++n) payload += packedQtyPrice("F", float(n), 10000, 1000 + n);  // the first page but one
    payload += packedQtyPrice("A", 2, 20000, 1);                                        // the first page's last
    payload += packedQtyPrice("A", 5, 15000, 1);                                        // item 1 again, next page
    payload += packedQtyPrice("B", 2, 100000000000LL, 2);                               // refused: its page one by one
    payload += packedQtyPrice("B", 3, 30000, 2);
    payload += packedQtyPrice("A", 9, 12000, 1);                                        // item 1 once more
    package("HBQP", payload);

    EXPECT_FALSE(import(QStringLiteral("SQPRCRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT InvUID, SL, QTY FROM qprice WHERE InvUID < 1000 ORDER BY InvUID, QTY")),
              (QStringList{"1|A|2", "1|A|5", "1|A|9", "2|B|3"}));  // item 3, not in the hub's table, goes
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM qprice WHERE InvUID > 1000")), QStringList{QString::number(page - 1)});
    EXPECT_EQ(log().count("Save Failed"), 1) << log().toStdString();
}

// Records of new keys, and of keys a row holds where the kind can write them in a batch,
// go a page at a time: two pages and a half of them as three pages written whole.
TEST_P(PagedRecords, EachKindWritesWholePages) {
    namespace Q = zolDBRK_InvtQuantity;
    for (int n = 1; n <= 1200; ++n) {  // quantities the package changes
        Q::module().ClearRecord();
        Q::gInvtQuantityRec.InvUID = n;
        Q::gInvtQuantityRec.Store = 12;
        Q::gInvtQuantityRec.Quantity = 10000;
        ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opInsert, 0));
    }
    const struct {
        const char* code;
        const char* task;
        QByteArray (*record)(int n);
        const char* count;
        int pageSize = 1000;
    } kinds[] = {
        {"HBUP", "SUPCRCV", [](int n) { return packedUpc("1001", QByteArray::number(n).rightJustified(7, '0'), "L", n); },
         "SELECT COUNT(*) FROM UPC12"},
        {"HBIQ", "SQTYRCV", [](int n) { return packedQuantity(n, 12, 20000 + 100 * n); },
         "SELECT COUNT(*) FROM InvtQuantity WHERE Quantity > 2"},
        {"HBCS", "SCOSRCV", [](int n) { return packedConsolidated(3, QByteArray::number(n).rightJustified(7, '0'), 10000, "C"); },
         "SELECT COUNT(*) FROM ConsolidatedSales", pellStore_Rcv_ConsolidatedSales::kind().pageSize},
        {"HBVN", "SVENDRCV", [](int n) { return packedVendor(n, "V" + QByteArray::number(n), "B"); },
         "SELECT COUNT(*) FROM VENDOR"},
        {"HBXG", "SXGRCV",
         [](int n) {
             const QByteArray code = QByteArray::number(n, 36).rightJustified(3, '0').toUpper();
             return packedMixGroup(n, "Group " + QByteArray::number(n), code);
         },
         "SELECT COUNT(*) FROM MIXGROUPS"},
        {"HBXL", "SXLRCV", [](int n) { return packedMixLevel(n, n, 2.0f, 0.5f); }, "SELECT COUNT(*) FROM MIXGRPLV"},
        {"HBXI", "SXIRCV", [](int n) { return packedMixItem(n, "Item", 1, n); }, "SELECT COUNT(*) FROM MIXItems"},
    };
    for (const auto& k : kinds) {
        // Two pages and a half.
        const int records = k.pageSize * 5 / 2;
        QByteArray payload;
        for (int n = 1; n <= records; ++n) payload += k.record(n);
        package(k.code, payload);
        int pages = 0;
        pellStore_Rcv_Frame::setPageWrittenHook([&] { ++pages; });
        struct Unhook {
            ~Unhook() { pellStore_Rcv_Frame::setPageWrittenHook({}); }
        } unhook;
        EXPECT_TRUE(import(QLatin1String(k.task))) << k.code;
        EXPECT_EQ(pages, 3) << k.code;
        EXPECT_EQ(rowsOf(QLatin1String(k.count)), QStringList{QString::number(records)}) << k.code;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PagedRecords, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
