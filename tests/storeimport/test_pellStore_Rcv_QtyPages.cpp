// The store's quantities taken a page at a time over several pages and stores: every row ends
// as the records saved one by one would have left it (an equal quantity leaves the row and
// its poll flag alone, another is written over with "N", a new item and store is inserted), a
// record of an item and store that an earlier page wrote meets that page's quantity, a row of
// a store the page names but of no item and store it names is left alone, and a record the
// column refuses is rolled back alone, counted and shown, in the middle of a page. A quantity
// the column rounds to the one the row holds still writes the row over, as its save does.
#include "hubRecordsFixture.h"
#include "records/zolBatch.h"
#include "tables/zolDBRK_InvtQuantity.h"

#include <map>
#include <utility>

using namespace storeImportTest;

namespace {

// The quantity (in ten-thousandths) the store holds of an item at a store before the import.
qint64 heldQuantity(qint32 item, qint16 store) { return (qint64(item) * 10 + store) * 10000 + 5000; }

QString quantityText(qint64 q) { return QString::number(double(q) / 10000); }

}  // namespace

class QtyPages : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
    }
};

TEST_P(QtyPages, EveryPageEndsAsTheRecordsSavedOneByOne) {
    namespace Q = zolDBRK_InvtQuantity;
    std::map<std::pair<qint32, qint16>, std::pair<QString, QString>> expected;  // quantity, poll
    std::vector<QVariantList> held;
    for (qint32 item = 1; item <= 1200; ++item)
        for (qint16 store = 1; store <= 3; ++store) {
            held.push_back({item, store, double(heldQuantity(item, store)) / 10000, QStringLiteral("Y"), QString()});
            expected[{item, store}] = {quantityText(heldQuantity(item, store)), QStringLiteral("Y")};
        }
    // Store 4's row of an item no record names at store 4.
    held.push_back({10, qint16(4), 1.25, QStringLiteral("Y"), QString()});
    expected[{10, 4}] = {QStringLiteral("1.25"), QStringLiteral("Y")};
    M::WriteRows(R::tblInvtQuantity, M::RowsWrite::Insert,
                 {QStringLiteral("InvUID"), QStringLiteral("Store"), QStringLiteral("Quantity"), QStringLiteral("Poll"),
                  QStringLiteral("Spare")},
                 held);

    QByteArray payload;
    int records = 0;
    const auto add = [&](qint32 item, qint16 store, qint64 q, bool refused = false) {
        payload += packedQuantity(item, store, q);
        ++records;
        if (refused) return;
        auto& e = expected[{item, store}];
        if (e.first != quantityText(q) || e.second.isEmpty()) e = {quantityText(q), QStringLiteral("N")};
    };
    for (qint32 item = 1; item <= 1200; ++item) {
        for (qint16 store = 1; store <= 3; ++store) {
            if (item == 999 && store == 3) {
                add(item, store, 100000000000LL, true);  // too big for the column: refused alone
                continue;
            }
            if (item == 700 && store == 2) {
                // A ten-thousandth more than the row holds: another quantity, so the row is
                // written over with "N", though the column keeps the two decimals it held.
                payload += packedQuantity(item, store, heldQuantity(item, store) + 1);
                ++records;
                expected[{item, store}] = {quantityText(heldQuantity(item, store)), QStringLiteral("N")};
                continue;
            }
            // Every fourth item keeps its quantity; the rest get another.
            add(item, store, item % 4 == 0 ? heldQuantity(item, store) : heldQuantity(item, store) + 20000);
        }
        // Item 500 at store 1 again two pages on: the earlier page's quantity is the row's.
        if (item == 1100) add(500, 1, heldQuantity(500, 1) + 20000);  // as the first record left it
        if (item == 1150) add(500, 1, 770000);
        if (item == 400) add(11, 4, 30000);  // new at store 4
    }
    for (qint32 item = 1201; item <= 1300; ++item) add(item, 2, 10000 + item * 100);  // new items
    add(1250, 2, 10000 + 1250 * 100);  // the same as the new row: left as inserted
    // The new row of an earlier page written over.
    add(1201, 2, 990000);
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    QStringList want;
    for (const auto& [key, value] : expected)
        want << QStringLiteral("%1|%2|%3|%4").arg(key.first).arg(key.second).arg(value.first, value.second);
    const QStringList got = rowsOf(QStringLiteral("SELECT InvUID, Store, Quantity, Poll FROM InvtQuantity ORDER BY InvUID, Store"));
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "row " << i;
    EXPECT_EQ(log().count("Save Failed"), 1) << log().toStdString();
    EXPECT_TRUE(log().contains("SQTYRCV  Inventory Qty [999 Store 3] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (1 record failed)")));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
    EXPECT_GT(records, 3 * 1000);  // the records span several pages
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
