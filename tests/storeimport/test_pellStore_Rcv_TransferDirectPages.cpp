// A store's transfer lines over several pages, read ahead of the pages being written, for
// both kinds (the direct lines of another store, HBXD, and the hub's, HBXF): a package whose
// last line is cut short by the end of its file keeps every whole line before it and reports
// the cut line; a Stop while a page is written keeps the lines taken before it and none that
// the reading had read beyond them.
#include "exchange/pellGlobal.h"
#include "storeSectionsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QFile>

using namespace storeImportTest;

namespace {

// A direct line of transfer `xferId` for item `invUid`, received by store 12; `cut` value
// lines left off its end.
QByteArray directPageLine(const QString& xferId, int invUid, int cut = 0) {
    const QStringList v{xferId.leftJustified(10), QStringLiteral("   7"), QStringLiteral(" %1").arg(invUid),
                        QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                        QStringLiteral(" %1").arg(invUid % 9 + 1), QStringLiteral("12").leftJustified(4),
                        QStringLiteral("PO1").leftJustified(8), QStringLiteral("20261215"), QStringLiteral("20261216"),
                        QStringLiteral("CLERK").leftJustified(8), QStringLiteral("D"), QStringLiteral(" 1"),
                        QStringLiteral("Y"), QStringLiteral("DIRECT").leftJustified(23)};
    return section("HBXD", QStringLiteral("TRANSFER"), v, cut);
}

// The hub's line of the same transfer and item, its item's lines after the direct line's.
QByteArray hubPageLine(const QString& xferId, int invUid, int cut = 0) {
    const QStringList v{xferId.leftJustified(10), QStringLiteral("   1"), QStringLiteral(" %1").arg(invUid),
                        QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                        QStringLiteral(" %1").arg(invUid % 9 + 1), QStringLiteral("  12"),
                        QStringLiteral("PO1").leftJustified(8), QStringLiteral("20261215"), QStringLiteral("20261216"),
                        QStringLiteral("CLERK").leftJustified(8), QStringLiteral("S"), QStringLiteral(" 1"),
                        QStringLiteral(" 0"), QStringLiteral("Desc").leftJustified(30), QStringLiteral("Sub").leftJustified(20),
                        QStringLiteral("001").leftJustified(11), QStringLiteral("ACME").leftJustified(15),
                        QStringLiteral("D")};
    return section("HBXF", QStringLiteral("TRANSFER"), v, cut);
}

// A kind of transfer lines: its code, task, result word, a line of it, whether each stored
// line shows "Saved", and the mark (Spare2) its lines are stored with.
struct PagesKind {
    const char* code;
    const char* task;
    const char* what;
    QByteArray (*line)(const QString& xferId, int invUid, int cut);
    bool showsSaved;
    const char* mark;
};

const PagesKind kPagesKinds[] = {
    {"HBXD", "SXFDRCV", "Transfers Direct", directPageLine, true, "DIRECT"},
    {"HBXF", "SXFRRCV", "Transfers", hubPageLine, false, "D"},
};

}  // namespace

class TransferDirectPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
    }
    void package(const PagesKind& k, const QByteArray& payload) {
        makeZip(in(QLatin1String(k.code) + QStringLiteral("121714300012.ZIP")),
                {{QLatin1String(k.code) + QStringLiteral("0012.EXP"), payload}});
    }
};

TEST_P(TransferDirectPages, ALastLineCutShortKeepsEveryWholeLineBeforeItAndIsReported) {
    for (const PagesKind& k : kPagesKinds) {
        SCOPED_TRACE(k.task);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM INVTXFER")));
        display.allActivity.clear();
        QByteArray payload;
        for (int n = 1; n <= 2500; ++n) payload += k.line(QStringLiteral("00006X0007"), n, 0);
        payload += k.line(QStringLiteral("00006X0007"), 2501, 6);
        package(k, payload);

        EXPECT_FALSE(import12(k.task));

        EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*), MIN(InvUID), MAX(InvUID), SUM(CAST(QtyOnXfer AS INTEGER)) FROM "
                                        "INVTXFER WHERE Status = 'R' AND Spare2 = '") +
                         QLatin1String(k.mark) + QLatin1Char('\'')),
                  QStringList{"2500|1|2500|" + QString::number([] {
                                  int sum = 0;
                                  for (int n = 1; n <= 2500; ++n) sum += n % 9 + 1;
                                  return sum;
                              }())});
        // Each whole line's "Saved" where the kind shows it, and the cut line's report.
        const qsizetype linesOfSection = pellExchangeKinds::Get(k.code).sections.front().values() + 1;
        const QString cut = QLatin1String(k.what) + QStringLiteral(": the [TRANSFER] section at line ") +
                            QString::number(2500 * linesOfSection + 1) + QStringLiteral(" of ") + QLatin1String(k.code) +
                            QStringLiteral("0012.EXP is cut short by the end of the file - not imported");
        EXPECT_TRUE(display.allActivity.contains(cut))
            << display.allActivity.mid(display.allActivity.size() - 4).join(QLatin1Char('\n')).toStdString();
        // Line by line, every whole line is saved (and shown) before the cut one is read: the
        // report comes after the last page's lines, not before them.
        QStringList order;
        for (const QString& l : display.allActivity)
            if (l.startsWith(QLatin1String("Transfer InvtXfer[")) || l == cut) order << l.trimmed();
        const int saved = k.showsSaved ? 2500 : 0;
        ASSERT_EQ(order.size(), saved + 1);
        EXPECT_EQ(order.filter(QStringLiteral("] Saved")).size(), saved);
        EXPECT_EQ(order.indexOf(cut), saved) << order.mid(order.indexOf(cut) - 1, 3).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(entries(inPath), QStringList{QLatin1String(k.code) + QStringLiteral("0012.ERROR")});
        QFile::remove(in(QLatin1String(k.code) + QStringLiteral("0012.ERROR")));
    }
}

TEST_P(TransferDirectPages, AStopWhileAPageIsWrittenLeavesNothingOfThePackageAndItWaiting) {
    for (const PagesKind& k : kPagesKinds) {
        SCOPED_TRACE(k.task);
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM INVTXFER")));
        pellStore_Rcv_Frame::setPageWrittenHook([] { pellGlobal::gbCancel = true; });
        QByteArray payload;
        for (int n = 1; n <= 2600; ++n) payload += k.line(QStringLiteral("00007X0007"), n, 0);
        package(k, payload);
        const QStringList arrived = entries(inPath);

        EXPECT_FALSE(import12(k.task));

        EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM INVTXFER")), QStringList{"0"})
            << "whole or not at all";
        EXPECT_EQ(entries(inPath), arrived) << "the package waits as it came";
        for (const QString& z : arrived) QFile::remove(in(z));
        pellStore_Rcv_Frame::setPageWrittenHook({});
        pellGlobal::gbCancel = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferDirectPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
