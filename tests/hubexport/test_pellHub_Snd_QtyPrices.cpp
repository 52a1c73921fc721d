// HQPRCSND: the whole quantity-price table to every store as packed 25-byte records in
// one stamped zip, the rows of an item and price type by quantity, whatever SENDALL= says.
#include "hubExportFixture.h"
#include "exchange/pellTables.h"
#include "tables/zolDBRK_QPrice.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace hubExportTest;
namespace QPrice = zolDBRK_QPrice;

namespace {

// A packed quantity-price row, laid down from the record's offsets.
QByteArray packedQPrice(const QByteArray& sl, float qty, qint64 price, const QByteArray& type, qint32 item) {
    // The last argument cuts a code longer than 8 characters, so a record stays 8 + 4 + 8 + 1 + 4
    // = 25 bytes whatever is passed in.
    QByteArray b = sl.leftJustified(8, ' ', true);
    // One buffer serves all three numbers. The length given to append decides what goes out, so
    // bytes left from an earlier, wider value never do.
    char buf[8];
    qToLittleEndian<float>(qty, buf);
    b.append(buf, 4);
    qToLittleEndian<qint64>(price, buf);
    b.append(buf, 8);
    b += type.leftJustified(1, ' ', true);
    qToLittleEndian<qint32>(item, buf);
    b.append(buf, 4);
    return b;
}

}  // namespace

// Each test fills the quantity-price table, dispatches HQPRCSND and compares the zip's entry with
// records built by packedQPrice, which does not use the table module, so a wrong field offset in
// the module cannot hide itself.
class QtyPrices : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        QPrice::module().reset();
        QPrice::module().InitTable(R::tblQPrice, {dataPath});
    }
    // All five fields are set on every call, so nothing of the row before remains in the shared
    // record. PRICE is in ten-thousandths: 20000 is 2.
    void row(const char* sl, float qty, qint64 price, const char* type, qint32 item) {
        QPrice::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        QPrice::gQPriceRec.QTY = qty;
        QPrice::gQPriceRec.PRICE = price;
        QPrice::module().setFieldValue(QStringLiteral("QPTYPE"), QLatin1String(type));
        QPrice::gQPriceRec.InvUID = item;
        ASSERT_TRUE(M::DBOperation(R::tblQPrice, opInsert, 0));
    }
    QByteArray entry(const QString& store) const { return stampedEntry(QStringLiteral("HBQP"), store); }
};

TEST_P(QtyPrices, RowsGoOutByItemThenTypeWhateverSendAllSays) {
    // The rows go in against the expected order, so neither the order of entry nor the type alone
    // would give item 2 A, item 5 A, item 5 B.
    row("ITEM5", 10, 30000, "B", 5);
    row("ITEM2", 10, 20000, "A", 2);
    row("ITEM5", 10, 40000, "A", 5);
    const QByteArray want = packedQPrice("ITEM2", 10, 20000, "A", 2) + packedQPrice("ITEM5", 10, 40000, "A", 5) +
                            packedQPrice("ITEM5", 10, 30000, "B", 5);
    ASSERT_EQ(want.size(), 75);
    // A longer file an earlier run's failed zip left is replaced, never added to.
    zolTest::writeAll(outPath + QStringLiteral("/HBQP0012.EXP"), QByteArray(100, 'x'));
    for (const char* sendAll : {"", " SENDALL=Y"}) {
        SCOPED_TRACE(sendAll);
        EXPECT_TRUE(dispatch(QStringLiteral("HQPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath +
                                                            QLatin1String(sendAll)));
        EXPECT_EQ(files(outPath), QStringList{"HBQP" + stamp() + "0012.ZIP"});
        // Compared as hex so that a failure shows the binary fields byte by byte.
        EXPECT_EQ(entry(QStringLiteral("0012")).toHex(' '), want.toHex(' '));
        EXPECT_TRUE(display.processLines.contains(QStringLiteral("Quantity Pricing Exported")));
        // The code is padded to 8 characters, then come a blank, the quantity and the price, 20000
        // / 10000 = 2.
        EXPECT_TRUE(display.allActivity.contains(QStringLiteral("ITEM2    10 2")));
        // Removed so that the second pass can only find a zip of its own.
        QFile::remove(outPath + "/HBQP" + stamp() + "0012.ZIP");
    }
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Send Quantity Pricing"));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Quantity Pricing..."));
}

TEST_P(QtyPrices, TheBreaksOfOneItemAndTypeFollowByQuantity) {
    // As text 12 would sort before 2 and 6, so the expected 2, 6, 12 shows that the quantities
    // compare as numbers. The prices fall as the quantities rise, so an order by price would show
    // as well.
    row("ITEM5", 12, 30000, "A", 5);
    row("ITEM5", 2, 45000, "A", 5);
    row("ITEM5", 6, 40000, "A", 5);
    writeStoreList("   5\r\n  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HQPRCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QByteArray want = packedQPrice("ITEM5", 2, 45000, "A", 5) + packedQPrice("ITEM5", 6, 40000, "A", 5) +
                            packedQPrice("ITEM5", 12, 30000, "A", 5);
    EXPECT_EQ(entry(QStringLiteral("0005")), want);
    EXPECT_EQ(entry(QStringLiteral("0012")), want) << "every store the same payload";
}

TEST_P(QtyPrices, ATableOfManyPagesComesOutWholeInItsOrder) {
    // More rows than one page holds, inserted against their order: pages and a part page,
    // and pages that end exactly at the last row.
    for (const int kRows : {12001, 10000}) {
        SCOPED_TRACE(kRows);
        // Items count down as i counts up: with 12001 rows, i = 1 gets item 12001 and i = 12001
        // gets item 1. Each item occurs once, so the item alone settles the order.
        const QString rows = QStringLiteral("SELECT 'S' || i, i % 7, 1.5, 'A', %1 - i FROM ").arg(kRows + 1);
        QSqlQuery q(M::goConnection());
        // The second pass has fewer rows than the first, so the first pass's rows must go before
        // it starts.
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM qprice"))) << q.lastError().text().toStdString();
        // Both forms name their counter i, which lets them share the SELECT in rows. Each arg call
        // fills only the literal it is attached to; rows already has its number.
        ASSERT_TRUE(q.exec(
            GetParam() == QLatin1String("PSQL")
                ? QStringLiteral("INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) ") + rows +
                      QStringLiteral("generate_series(1, %1) AS i").arg(kRows)
                : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "INSERT INTO qprice (SL, QTY, PRICE, QPTYPE, InvUID) ")
                          .arg(kRows) +
                      rows + QStringLiteral("n")))
            << q.lastError().text().toStdString();
        EXPECT_TRUE(dispatch(QStringLiteral("HQPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
        const QByteArray exp = entry(QStringLiteral("0012"));
        // The size must hold before the loop reads by offset: 12001 rows make 300025 bytes.
        ASSERT_EQ(exp.size(), kRows * 25);
        for (int n = 0; n < kRows; ++n) {
            // The item number starts at byte 8 + 4 + 8 + 1 = 21 of its record. Finding n + 1 in
            // record n rules out a lost, doubled or misplaced row at a page's edge.
            const qint32 item = qFromLittleEndian<qint32>(exp.constData() + n * 25 + 21);
            ASSERT_EQ(item, n + 1) << "record " << n;
        }
        // Item 1 was the last row inserted, so the first record must carry the code S12001, or
        // S10000 in the second pass.
        EXPECT_EQ(exp.left(8), (QStringLiteral("S%1").arg(kRows).toLatin1().leftJustified(8, ' ')));
        QFile::remove(outPath + "/HBQP" + stamp() + "0012.ZIP");
    }
}

TEST_P(QtyPrices, AnEmptyTableSendsNothingAndSaysSo) {
    // The leftover is exactly one record long, so its size alone would not give it away. The run
    // must remove it and not zip it.
    zolTest::writeAll(outPath + QStringLiteral("/HBQP0012.EXP"), QByteArray(25, 'x'));
    EXPECT_TRUE(dispatch(QStringLiteral("HQPRCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath))
        << "nothing to send is no failure";
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(log().endsWith("HQPRCSND No Quantity Pricing Exported\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(QtyPrices);
