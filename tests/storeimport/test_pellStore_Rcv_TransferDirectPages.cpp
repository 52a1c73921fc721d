// A store's direct transfer lines (HBXD) over several pages, read ahead of the pages being
// written: a package whose last line is cut short by the end of its file keeps every whole
// line before it and reports the cut line; a Stop while a page is written keeps
// the lines taken before it and none that the reading had read beyond them.
#include "exchange/pellGlobal.h"
#include "storeSectionsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_InvtXfer.h"

using namespace storeImportTest;

namespace {

// A direct line of transfer `xferId` for item `invUid`, received by store `toStore`; `cut`
// value lines left off its end.
QByteArray directPageLine(const QString& xferId, int invUid, const QString& toStore, int cut = 0) {
    const QStringList v{xferId.leftJustified(10), QStringLiteral("   7"), QStringLiteral(" %1").arg(invUid),
                        QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                        QStringLiteral(" %1").arg(invUid % 9 + 1), toStore.leftJustified(4),
                        QStringLiteral("PO1").leftJustified(8), QStringLiteral("20261215"), QStringLiteral("20261216"),
                        QStringLiteral("CLERK").leftJustified(8), QStringLiteral("D"), QStringLiteral(" 1"),
                        QStringLiteral("Y"), QStringLiteral("DIRECT").leftJustified(23)};
    return section("HBXD", QStringLiteral("TRANSFER"), v, cut);
}

}  // namespace

class TransferDirectPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook({});
        pellGlobal::gbCancel = false;
        SectionImportTest::TearDown();
    }
    void package(const QByteArray& payload) {
        makeZip(in(QStringLiteral("HBXD121714300012.ZIP")), {{QStringLiteral("HBXD0012.EXP"), payload}});
    }
};

TEST_P(TransferDirectPages, ALastLineCutShortKeepsEveryWholeLineBeforeItAndIsReported) {
    QByteArray payload;
    for (int n = 1; n <= 2500; ++n) payload += directPageLine(QStringLiteral("00006X0007"), n, QStringLiteral("12"));
    payload += directPageLine(QStringLiteral("00006X0007"), 2501, QStringLiteral("12"), 6);
    package(payload);

    EXPECT_FALSE(import12("SXFDRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*), MIN(InvUID), MAX(InvUID), SUM(CAST(QtyOnXfer AS INTEGER)) FROM INVTXFER "
                                    "WHERE Status = 'R' AND Spare2 = 'DIRECT'")),
              QStringList{"2500|1|2500|" + QString::number([] {
                              int sum = 0;
                              for (int n = 1; n <= 2500; ++n) sum += n % 9 + 1;
                              return sum;
                          }())});
    // Each whole line's "Saved", and the cut line's report.
    QStringList saved;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QLatin1String("Transfer InvtXfer["))) saved << l.trimmed();
    EXPECT_EQ(saved.size(), 2500);
    EXPECT_EQ(saved.filter(QStringLiteral("] Saved")).size(), 2500);
    const QString cut = QStringLiteral(
        "Transfers Direct: the [TRANSFER] section at line 40001 of HBXD0012.EXP is cut short by the end of the file - not "
        "imported");
    EXPECT_TRUE(display.allActivity.contains(cut))
        << display.allActivity.mid(display.allActivity.size() - 4).join(QLatin1Char('\n')).toStdString();
    // Line by line, every whole line is saved (and shown) before the cut one is read: the
    // report comes after the last page's lines, not before them.
    QStringList order;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QLatin1String("Transfer InvtXfer[")) || l == cut) order << l.trimmed();
    ASSERT_EQ(order.size(), 2501);
    EXPECT_EQ(order.indexOf(cut), 2500) << order.mid(order.indexOf(cut) - 1, 3).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBXD0012.ERROR"});
}

TEST_P(TransferDirectPages, AStopWhileAPageIsWrittenKeepsThatPageAndNothingReadBeyondIt) {
    pellStore_Rcv_Frame::setPageWrittenHook([] { pellGlobal::gbCancel = true; });
    QByteArray payload;
    for (int n = 1; n <= 2600; ++n) payload += directPageLine(QStringLiteral("00007X0007"), n, QStringLiteral("12"));
    package(payload);

    EXPECT_FALSE(import12("SXFDRCV"));

    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*), MIN(InvUID), MAX(InvUID) FROM INVTXFER")), QStringList{"1000|1|1000"})
        << "the first page, and none of the lines read ahead of it";
    EXPECT_EQ(entries(inPath), QStringList{"HBXD0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferDirectPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
