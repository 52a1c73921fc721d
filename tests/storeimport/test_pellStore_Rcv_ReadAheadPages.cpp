// Packed payloads of several pages (vendors read a page ahead of the page being written,
// quantity prices a page at a time) end exactly as record by record would leave them: a
// refused record in the middle of a page alone rolled back and shown in its turn, a record
// passed over, a short last record reported, a Stop that keeps the pages taken before it, and
// an item whose prices span two pages replaced once.
#include "hubRecordsFixture.h"
#include "exchange/pellGlobal.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "storeimport/pellStore_Rcv_QtyPricing.h"
#include "tables/zolDBRK_QPrice.h"
#include "tables/zolDBRK_Vendors.h"

using namespace storeImportTest;
namespace V = zolDBRK_Vendors;

namespace {

QByteArray vendorCode(int n) { return QByteArray("V") + QByteArray::number(n).rightJustified(4, '0'); }

}  // namespace

class ReadAheadPages : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        V::module().InitTable(R::tblVendors, {dataPath});
        zolDBRK_QPrice::module().InitTable(R::tblQPrice, {dataPath});
    }
    // Vendors V0001 .. V<count>, vendor n numbered n; record `blank` (1-based) has no code.
    static QByteArray vendors(int count, int blank = 0) {
        QByteArray payload;
        for (int n = 1; n <= count; ++n)
            payload += packedVendor(n, n == blank ? QByteArray() : vendorCode(n), "Vendor " + QByteArray::number(n));
        return payload;
    }
    void storeVendor(qint32 id, const char* code) {
        V::ClearRecord();
        V::gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), QLatin1String(code));
        V::module().setFieldValue(QStringLiteral("BUSINESS"), QStringLiteral("At the store"));
        ASSERT_TRUE(M::DBOperation(R::tblVendors, opInsert, 0));
    }
    qint64 count(const QString& sql) {
        const QStringList rows = rowsOf(sql);
        return rows.isEmpty() ? -1 : rows.first().toLongLong();
    }
    // The activity lines that begin with `prefix`, in the order shown.
    QStringList linesFrom(const QString& prefix) const {
        QStringList out;
        for (const QString& l : display.allActivity)
            if (l.startsWith(prefix)) out << l;
        return out;
    }
};

// 2,500 vendors (three pages) and 100 bytes more: V1700's number belongs to a store vendor of
// another code, so its insert is refused in the middle of the second page; record 1200 has no
// code. Every other vendor is stored; the lines come in the records' order, the failure right
// after its own record's line; the short end is reported and the payload kept.
TEST_P(ReadAheadPages, AVendorRefusedMidPageAndAShortEndEndAsRecordByRecord) {
    storeVendor(1700, "ZETA");
    package("HBVN", vendors(2500, 1200) + QByteArray(100, 'x'));

    EXPECT_FALSE(import(QStringLiteral("SVENDRCV")));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VENDOR WHERE VendorID <> 1700")), 2498);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VendorID, VENDCODE, BUSINESS FROM VENDOR WHERE VendorID IN (1, 1199, 1200, "
                                    "1201, 1700, 2500) ORDER BY VendorID")),
              (QStringList{"1|V0001|Vendor 1", "1199|V1199|Vendor 1199", "1201|V1201|Vendor 1201", "1700|ZETA|At the store",
                           "2500|V2500|Vendor 2500"}));
    QStringList expected;
    for (int n = 1; n <= 2500; ++n)
        expected << QStringLiteral("Importing: Vendors") +
                        QString::fromLatin1(n == 1200 ? QByteArray() : vendorCode(n)).leftJustified(15, QLatin1Char(' '));
    EXPECT_EQ(linesFrom(QStringLiteral("Importing: Vendors")).mid(1), expected);
    const qsizetype own = display.allActivity.indexOf(QStringLiteral("Importing: VendorsV1700          "));
    ASSERT_GE(own, 0);
    EXPECT_EQ(display.allActivity.value(own + 1), QStringLiteral("Vendor [V1700          ] Save Failed"));
    EXPECT_TRUE(log().contains("Vendors: the last 100 bytes of HBVN0012.EXP are not a whole record of 383 bytes - not "
                               "imported"))
        << log().toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBVN0012.ERROR"});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Vendors Imported (2 records failed)")))
        << display.processLines.join(QLatin1Char('\n')).toStdString();
}

// Stop pressed while the first page is written: the package is taken in whole or not at
// all, so none of its vendors stays, nothing is read beyond the page, and the package waits
// as it came for the next run.
TEST_P(ReadAheadPages, AStopLeavesNothingOfThePackageAndThePackageWaiting) {
    pellStore_Rcv_Frame::setPageWrittenHook([] { pellGlobal::gbCancel = true; });
    package("HBVN", vendors(3000));
    const QStringList arrived = entries(inPath);

    EXPECT_FALSE(import(QStringLiteral("SVENDRCV")));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VENDOR")), 0);
    EXPECT_EQ(linesFrom(QStringLiteral("Importing: VendorsV")).size(), 1000);
    EXPECT_EQ(entries(inPath), arrived);
}

// Three prices an item for two pages and some: item `span`'s rows are the last of the first
// page and the first of the second. The store's old rows of item `span` and of item 90000
// (not in the payload): `span`'s are replaced once, all three new ones kept; 90000's go, for
// the package is the hub's whole table.
TEST_P(ReadAheadPages, AnItemWhosePricesSpanTwoPagesIsReplacedOnce) {
    const int page = pellStore_Rcv_QtyPricing::kind().pageSize, span = page / 3 + 1, items = page * 2 / 3 + 34;
    ASSERT_NE(page % 3, 0) << "an item's three prices must span two pages";
    for (qint32 item : {span, 90000}) {
        zolDBRK_QPrice::gQPriceRec = QPriceRecord{};
        zolDBRK_QPrice::gQPriceRec.InvUID = item;
        zolDBRK_QPrice::gQPriceRec.SL = QStringLiteral("OLD");
        zolDBRK_QPrice::gQPriceRec.QTY = 99;
        ASSERT_TRUE(M::InsertRecord(R::tblQPrice));
    }
    QByteArray payload;
    for (qint32 item = 1; item <= items; ++item)
        for (int q = 1; q <= 3; ++q) payload += packedQtyPrice("SL" + QByteArray::number(item), float(q * 10), q * 10000, item);
    package("HBQP", payload);

    EXPECT_TRUE(import(QStringLiteral("SQPRCRCV")));

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM qprice")), 3 * items);
    const QString s = QString::number(span);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT SL, QTY, PRICE FROM qprice WHERE InvUID IN (%1, 90000) ORDER BY InvUID, QTY").arg(s)),
              (QStringList{"SL" + s + "|10|1", "SL" + s + "|20|2", "SL" + s + "|30|3"}));
    EXPECT_EQ(entries(inPath), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadAheadPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
