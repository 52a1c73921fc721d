// HQTYSND: the marked quantity rows go once into a work list copied to every store of the
// Stores table but the hub's own, whatever its polling days, never to a blank store; the
// marks are reset after every store's zip, never with a manual store, SENDALL=Y or a
// failed store, and the result line tells a failed store.
#include "qtyOnHandFixture.h"
#include "zolPutAside.h"

#include <QSqlQuery>
#include <QtEndian>

using namespace hubExportTest;
namespace Q = zolDBRK_InvtQuantity;

// Seeds three quantity rows, two of them marked, and a Stores table of four entries, then has each
// test dispatch HQTYSND and compare three things: the zips made, the packed bytes in them and the
// Poll marks left in the table.
class QtyOnHandExport : public QtyOnHandTest {
protected:
    void SetUp() override {
        QtyOnHandTest::SetUp();
        // A skip raised in the base SetUp only returns from that method, so it is asked for again
        // here before the tables are touched.
        if (IsSkipped()) return;
        // Store 0 is the hub's own and the last entry is the blank store. Neither may get a zip,
        // which leaves 0001 and 0002.
        MakeHub({"   0", "   1", "   2", "    "});
        quantity(77, 1, 50000, "Y");
        quantity(77, 2, 125000, "Y");
        quantity(78, 1, 10000, "N");
    }
    void quantity(qint32 item, qint16 store, qint64 qty, const char* poll) {
        // The record is shared by every insert, so it is cleared first or a field not set below
        // would carry over from the row before. Quantities are in ten-thousandths: 125000 is 12.5.
        Q::module().ClearRecord();
        Q::gInvtQuantityRec.InvUID = item;
        Q::gInvtQuantityRec.Store = store;
        Q::gInvtQuantityRec.Quantity = qty;
        Q::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        ASSERT_TRUE(M::DBOperation(R::tblInvtQuantity, opInsert, 0));
    }
    QStringList polls() {
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT InvUID, Store, Poll FROM InvtQuantity ORDER BY InvUID, Store")));
        while (q.next())
            out << QStringLiteral("%1/%2=%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString().trimmed());
        return out;
    }
    // This one-argument form hides the inherited one, so the base class must be named in the call.
    QByteArray payload(const QString& store) { return MarkedExportTest::payload(QStringLiteral("HBIQ"), store); }
};

TEST_P(QtyOnHandExport, EveryOtherStoreOfTheStoresTableGetsTheMarkedRowsThenTheyLoseTheirMarks) {
    writeStoreList("   9\r\n");  // not read
    EXPECT_TRUE(dispatch(QStringLiteral("HQTYSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(zips(), (QStringList{"HBIQ" + stamp() + "0001.ZIP", "HBIQ" + stamp() + "0002.ZIP"}));
    const QByteArray p = payload(QStringLiteral("0001"));
    // Asserted, not expected, because the reads below go by fixed offsets into the second record.
    ASSERT_EQ(p.size(), 2 * Q::kPackedSize);
    EXPECT_EQ(payload(QStringLiteral("0002")), p);
    // InvUID, Store, Quantity (ten-thousandths), Poll, Spare.
    const char* r = p.constData() + Q::kPackedSize;
    EXPECT_EQ(qFromLittleEndian<qint32>(r), 77);
    EXPECT_EQ(qFromLittleEndian<qint16>(r + 4), 2);
    EXPECT_EQ(qFromLittleEndian<qint64>(r + 6), 125000);
    // The payload still says "Y" although the table's mark falls to "N": the row goes as it was
    // selected, before the reset.
    EXPECT_EQ(QByteArray(r + 14, 21), "Y" + QByteArray(20, ' '));
    EXPECT_EQ(polls(), (QStringList{"77/1=N", "77/2=N", "78/1=N"}));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Inventory Qty Exported")));
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBIQ.EXP"))) << "no work list is left behind";
}

TEST_P(QtyOnHandExport, AManualStoreSendAllOrAFailedStoreLeavesEveryMark) {
    // The cases share the rows of SetUp and nothing marks them again in between, so each one
    // relies on the marks the case before it left. SENDALL=Y counts three rows because the
    // unmarked 78/1 goes too, and MANUAL=3 gets its zip though store 3 is not in the Stores table.
    const struct {
        const char* what;
        const char* parameters;
        QStringList zips;
        int rows;
        const char* result;
    } cases[] = {
        {"manual", "MANUAL=3", {"HBIQ" + stamp() + "0003.ZIP"}, 2, "Inventory Qty Exported"},
        {"send all", "SENDALL=Y", {"HBIQ" + stamp() + "0001.ZIP", "HBIQ" + stamp() + "0002.ZIP"}, 3,
         "Inventory Qty Exported"},
        {"first store's zip fails", "", {"HBIQ" + stamp() + "0002.ZIP"}, 2, "No Inventory Qty Exported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display.processLines.clear();
        if (QLatin1String(c.what).startsWith(QLatin1String("first"))) {
            // Only store 1 is blocked. Store 2 still gets its zip, yet one failed store is enough
            // to keep every mark.
            ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBIQ0001.ZIP"), clock));
        }
        dispatch(QStringLiteral("HQTYSND"), QLatin1String(c.parameters) + QStringLiteral(" EXPORTPATH=") + outPath);
        // The blocked name HBIQ0001.ZIP has no stamp in it, so the filter leaves only the zips
        // this run made.
        EXPECT_EQ(zips().filter(stamp()), c.zips);
        // The store's four digits follow "HBIQ" and an eight-character stamp, so they start at 4 +
        // 8 = 12.
        EXPECT_EQ(payload(c.zips.front().mid(12, 4)).size(), c.rows * Q::kPackedSize);
        EXPECT_EQ(polls(), (QStringList{"77/1=Y", "77/2=Y", "78/1=N"}));
        EXPECT_TRUE(display.processLines.contains(QLatin1String(c.result))) << display.processLines.join('|').toStdString();
        clearOut();
    }
}

TEST_P(QtyOnHandExport, NothingMarkedSendsNothing) {
    // A NULL mark counts as unmarked, just as "N" does.
    M::Execute(QStringLiteral("UPDATE InvtQuantity SET Poll = NULL"));
    EXPECT_TRUE(dispatch(QStringLiteral("HQTYSND"), QStringLiteral("EXPORTPATH=") + outPath)) << "a quiet night";
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Exported")));
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyOnHandExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
