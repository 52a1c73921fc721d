// The hub's transfer lines a page at a time: a package of several pages into a store that
// holds some of its lines ends as its lines saved one by one would leave it: a known line of
// the same quantities untouched, one of another quantity written over, a line known under
// another letter case found by its keyed read, and a line sent twice (within a page, or two
// pages apart) ending as its last listing.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QMap>

using namespace storeImportTest;

namespace {

// A line of the hub's file: from the hub to store 12 to be received ("S"), unless told.
QByteArray hubTransferLine(const QString& xferId, int invUid, int qty, const char* from = "   1",
                           const char* to = "  12", const char* status = "S") {
    return section("HBXF", QStringLiteral("TRANSFER"),
                   {xferId.leftJustified(10), QLatin1String(from), QStringLiteral(" %1 ").arg(invUid),
                    QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                    QStringLiteral(" %1").arg(qty), QLatin1String(to), QStringLiteral("PO'1").leftJustified(8),
                    QStringLiteral("20261215"), QStringLiteral("20261216"), QStringLiteral("CLERK").leftJustified(8),
                    QLatin1String(status), QStringLiteral(" 1"), QStringLiteral(" 0"),
                    QStringLiteral("Desc").leftJustified(30), QStringLiteral("Sub").leftJustified(20),
                    QStringLiteral("001").leftJustified(11), QStringLiteral("ACME").leftJustified(15),
                    QStringLiteral("Y")});
}

}  // namespace

class TransferPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
    }
    void package(const QByteArray& payload, const char* stamp) {
        makeZip(in(QStringLiteral("HBXF") + QLatin1String(stamp) + QStringLiteral("0012.ZIP")),
                {{QStringLiteral("HBXF0012.EXP"), payload}});
    }
};

TEST_P(TransferPages, APackageOfPagesEndsAsItsLinesSavedOneByOne) {
    struct Line {
        QString xferId;
        int invUid, qty;
    };
    // What the store holds, by line (transfer in upper case, item): quantity and clerk.
    QMap<QString, std::pair<int, QString>> want;
    const auto key = [](const QString& x, int item) { return x.toUpper() + QLatin1Char('|') + QString::number(item); };
    const auto send = [&](const std::vector<Line>& lines, const char* stamp) {
        QByteArray payload;
        for (const Line& l : lines) {
            payload += hubTransferLine(l.xferId, l.invUid, l.qty);
            const QString k = key(l.xferId, l.invUid);
            // A known line is written over only when a quantity differs.
            if (!want.contains(k) || want[k].first != l.qty) want[k] = {l.qty, QStringLiteral("CLERK")};
        }
        package(payload, stamp);
    };

    std::vector<Line> first;
    for (int n = 1; n <= 1200; ++n) first.push_back({QStringLiteral("00001X0001"), n, 5});
    send(first, "12171430");
    ASSERT_TRUE(import12("SXFRRCV"));
    exec(QStringLiteral("UPDATE INVTXFER SET SCode = 'LOCAL'"));
    for (auto& w : want) w.second = QStringLiteral("LOCAL");

    std::vector<Line> second;
    for (int n = 1; n <= 1100; ++n) second.push_back({QStringLiteral("00001X0001"), n, n % 3 ? 5 : 7});
    second.push_back({QStringLiteral("00001x0001"), 1101, 5});  // known in upper case, the same quantity
    for (int n = 1; n <= 900; ++n) {
        second.push_back({QStringLiteral("00002X0001"), n, 4});
        if (n == 5) second.push_back({QStringLiteral("00002X0001"), 5, 8});  // again within its page
    }
    second.push_back({QStringLiteral("00002X0001"), 10, 6});  // again two pages on
    send(second, "12171431");
    ASSERT_TRUE(import12("SXFRRCV"));
    EXPECT_EQ(display.processLines.last(), QStringLiteral("Transfers Imported"));

    QStringList rows = select(QStringLiteral("SELECT UPPER(XferID), InvUID, CAST(QtyOnXfer AS INTEGER), SCode, Status "
                                             "FROM INVTXFER"));
    rows.sort();
    QStringList expected;
    for (auto w = want.cbegin(); w != want.cend(); ++w)
        expected << w.key() + QLatin1Char('|') + QString::number(w->first) + QLatin1Char('|') + w->second +
                        QStringLiteral("|R");
    expected.sort();
    EXPECT_EQ(rows.size(), 2100);
    EXPECT_EQ(rows, expected);
}

// Lines store 12 sends (to the hub), as the hub's file brings them back as requests ("T"):
// one the store holds as a request (Active, or Pending Transfer Out) is written over; one it
// has issued ("S", "D"), carried ("C"), deleted ("X") or removed ("V") is its own and is left
// as it is, and the log says so.
TEST_P(TransferPages, ALineItsSenderIssuedIsNeverWrittenOver) {
    const char* held[] = {"A", "T", "S", "D", "C", "X", "V"};
    QByteArray first, again;
    for (int n = 1; n <= 7; ++n) {
        first += hubTransferLine(QStringLiteral("00001X0012"), n, 5, "  12", "   1", "T");
        again += hubTransferLine(QStringLiteral("00001X0012"), n, 6, "  12", "   1", "T");
    }
    package(first, "12171430");
    ASSERT_TRUE(import12("SXFRRCV"));
    for (int n = 1; n <= 7; ++n)
        exec(QStringLiteral("UPDATE INVTXFER SET Status = '%1' WHERE InvUID = %2").arg(QLatin1String(held[n - 1])).arg(n));
    package(again, "12171431");
    ASSERT_TRUE(import12("SXFRRCV"));
    EXPECT_EQ(select(QStringLiteral("SELECT InvUID, Status, CAST(QtyOnXfer AS INTEGER) FROM INVTXFER ORDER BY InvUID")),
              (QStringList{"1|T|6", "2|T|6", "3|S|5", "4|D|5", "5|C|5", "6|X|5", "7|V|5"}));
    EXPECT_EQ(shown(QStringLiteral("Issued Here: Left As It Is")).size(), 5) << display.allActivity.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
