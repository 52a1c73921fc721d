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

QByteArray hubTransferLine(const QString& xferId, int invUid, int qty) {
    return section("HBXF", QStringLiteral("TRANSFER"),
                   {xferId.leftJustified(10), QStringLiteral("   1"), QStringLiteral(" %1 ").arg(invUid),
                    QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                    QStringLiteral(" %1").arg(qty), QStringLiteral("  12"), QStringLiteral("PO'1").leftJustified(8),
                    QStringLiteral("20261215"), QStringLiteral("20261216"), QStringLiteral("CLERK").leftJustified(8),
                    QStringLiteral("S"), QStringLiteral(" 1"), QStringLiteral(" 0"),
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

INSTANTIATE_TEST_SUITE_P(Engines, TransferPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
