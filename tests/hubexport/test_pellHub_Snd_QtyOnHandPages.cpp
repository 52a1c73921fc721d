// HQTYSND over a selection of several pages: every marked row goes once, in the order the
// table holds them, to every store; only the rows sent lose their marks; a row rewritten
// while the selection is read goes once, as it stood or as it now stands, and keeps its
// mark unless what went is what it now holds; a Stop between two pages zips nothing and
// leaves every mark.
#include "qtyOnHandFixture.h"
#include "exchange/pellGlobal.h"
#include "hubexport/pellHub_Snd_QtyOnHand.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <functional>
#include <map>

using namespace hubExportTest;
namespace Q = zolDBRK_InvtQuantity;

namespace {

// More than two pages of 35-byte rows.
constexpr int kQtyPageRows = 12001;

// The export with a hook on each row it takes and on each store it exports.
class WatchedQtyExport : public pellHub_Snd_QtyOnHand::QtyOnHandExport {
public:
    std::function<void(int row)> onRow;
    std::function<void(const QString& store)> onStore;

protected:
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override {
        if (onRow) onRow(++rows_);
        return QtyOnHandExport::TakeRow(files, record);
    }
    bool ExportStore(const QString& store) override {
        if (onStore) onStore(store);
        return QtyOnHandExport::ExportStore(store);
    }

private:
    int rows_ = 0;
};

// A row of the payload: item, store, quantity (ten-thousandths), mark.
struct QtyRow {
    qint32 item;
    qint16 store;
    qint64 quantity;
    char poll;
};

}  // namespace

class QtyOnHandPages : public QtyOnHandTest {
protected:
    void SetUp() override {
        QtyOnHandTest::SetUp();
        if (IsSkipped()) return;
        MakeHub({"   0", "   1", "   2"});
        // Items 1..N at store 5, inserted in that order; every third one not marked.
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) "
                                            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                            "SELECT x, 5, x, CASE WHEN x % 3 = 0 THEN 'N' ELSE 'Y' END, ' ' FROM n")
                                 .arg(kQtyPageRows)),
                  kQtyPageRows);
    }
    void TearDown() override {
        pellGlobal::gbCancel = false;
        QtyOnHandTest::TearDown();
    }
    bool run(WatchedQtyExport& e) {
        forgetGivenStamps();  // a run of its own minute
        pellGlobal::gsTaskCode = QStringLiteral("HQTYSND");
        pellGlobal::gsTaskParameters = QStringLiteral("EXPORTPATH=") + outPath;
        return e.RunTask();
    }
    std::vector<QtyRow> rows(const QString& store) {
        const QByteArray p = payload(QStringLiteral("HBIQ"), store);
        std::vector<QtyRow> out;
        EXPECT_EQ(p.size() % Q::kPackedSize, 0) << p.left(20).toStdString();
        for (qsizetype at = 0; at + Q::kPackedSize <= p.size(); at += Q::kPackedSize) {
            const char* r = p.constData() + at;
            out.push_back({qFromLittleEndian<qint32>(r), qFromLittleEndian<qint16>(r + 4), qFromLittleEndian<qint64>(r + 6),
                           r[14]});
        }
        return out;
    }
    // Item -> (quantity in ten-thousandths, mark) as the table now holds them.
    std::map<qint32, std::pair<qint64, QString>> table() {
        std::map<qint32, std::pair<qint64, QString>> out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT InvUID, Quantity, Poll FROM InvtQuantity")));
        while (q.next())
            out[q.value(0).toInt()] = {qRound64(q.value(1).toDouble() * 10000), q.value(2).toString().trimmed()};
        return out;
    }
};

TEST_P(QtyOnHandPages, EveryMarkedRowGoesOnceInTheTablesOrderAndOnlyTheRowsSentLoseTheirMarks) {
    WatchedQtyExport e;
    // Item 3 is marked once the list is made: no store gets it, so it keeps its mark.
    e.onStore = [](const QString&) { M::Execute(QStringLiteral("UPDATE InvtQuantity SET Poll = 'Y' WHERE InvUID = 3")); };
    EXPECT_TRUE(run(e));
    EXPECT_EQ(zips(), (QStringList{"HBIQ" + stamp() + "0001.ZIP", "HBIQ" + stamp() + "0002.ZIP"}));
    const std::vector<QtyRow> sent = rows(QStringLiteral("0001"));
    std::vector<qint32> items, want;
    for (const QtyRow& r : sent) {
        items.push_back(r.item);
        EXPECT_EQ(r.store, 5);
        EXPECT_EQ(r.quantity, qint64(r.item) * 10000);
        EXPECT_EQ(r.poll, 'Y');
    }
    for (qint32 x = 1; x <= kQtyPageRows; ++x)
        if (x % 3 != 0) want.push_back(x);
    EXPECT_EQ(items, want);
    EXPECT_EQ(payload(QStringLiteral("HBIQ"), QStringLiteral("0002")), payload(QStringLiteral("HBIQ"), QStringLiteral("0001")));
    int marked = 0;
    for (const auto& [item, row] : table())
        if (row.second == QLatin1String("Y")) {
            ++marked;
            EXPECT_EQ(item, 3);
        }
    EXPECT_EQ(marked, 1);
}

TEST_P(QtyOnHandPages, ARowRewrittenWhileTheSelectionIsReadGoesOnceAndKeepsItsMarkUnlessItWentAsItNowStands) {
    if (GetParam() != QLatin1String("PSQL")) GTEST_SKIP() << "another connection writes while the selection is read: a server's case";
    WatchedQtyExport e;
    // In the second page, the last item gets a new quantity (a new version of its row).
    e.onRow = [this](int row) {
        if (row == 5001)
            elsewhere(QStringLiteral("UPDATE InvtQuantity SET Quantity = 7, Poll = 'Y' WHERE InvUID = %1").arg(kQtyPageRows));
    };
    EXPECT_TRUE(run(e));
    int seen = 0;
    qint64 went = -1;
    for (const QtyRow& r : rows(QStringLiteral("0001")))
        if (r.item == kQtyPageRows) {
            ++seen;
            went = r.quantity;
        }
    EXPECT_EQ(seen, 1);
    const auto now = table().at(kQtyPageRows);
    EXPECT_EQ(now.first, 70000);
    if (went == now.first) EXPECT_EQ(now.second, QStringLiteral("N"));
    else EXPECT_EQ(now.second, QStringLiteral("Y")) << "the new quantity is still to go";
}

TEST_P(QtyOnHandPages, AStopBetweenTwoPagesZipsNothingAndLeavesEveryMark) {
    WatchedQtyExport e;
    e.onRow = [](int row) {
        if (row == 4000) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(run(e));
    EXPECT_EQ(zips(), QStringList{});
    int marked = 0;
    for (const auto& [item, row] : table()) marked += row.second == QLatin1String("Y");
    EXPECT_EQ(marked, kQtyPageRows - kQtyPageRows / 3);
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBIQ.EXP"))) << "no work list is left behind";
}

INSTANTIATE_TEST_SUITE_P(Engines, QtyOnHandPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
