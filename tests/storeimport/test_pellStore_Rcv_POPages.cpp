// The store's purchase-order import a page at a time: a package of several pages of heads
// and lines ends as its sections saved one by one would have ended it. Heads and lines the
// store holds are passed over, a head or line sent twice (within a page or pages apart)
// keeps its first, a head of a PO held under another store and a line refused by an index
// fail alone in the middle of a page, and each line's activity line names the vendor of
// the head read last, also across a page written in between.
#include "storeSectionsFixture.h"
#include "tableFillFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <QMap>
#include <QRegularExpression>

using namespace storeImportTest;

namespace {

constexpr int kPOHeads = R::tblPOHeader, kPOLines = R::tblPOLine;

struct OrderSection {
    bool head = true;
    QString po;
    int store = 12;       // a head's
    QString vendor;       // a head's
    int lineNum = 0;      // a line's
    QString item;         // a line's
    int invUid = 0;       // a line's
};

QByteArray orderSection(const OrderSection& s) {
    if (s.head) {
        QStringList v(23, QString());
        v[0] = s.po.leftJustified(8);
        v[1] = (QStringLiteral("V") + s.po).leftJustified(12);
        v[2] = QStringLiteral("Y");
        v[3] = s.vendor.leftJustified(15);
        v[9] = QStringLiteral(" 0");
        v[13] = QStringLiteral(" ") + QString::number(s.store);
        v[20] = QStringLiteral(" 0 ");
        v[21] = QStringLiteral("Y");
        return section("HBPO", QStringLiteral("PO Head"), v);
    }
    QStringList v(17, QString());
    v[0] = s.po.leftJustified(8);
    v[1] = QStringLiteral(" %1 ").arg(s.lineNum);
    v[2] = s.item.leftJustified(15);
    v[5] = QStringLiteral(" 1");
    v[11] = QStringLiteral(" 12 ");
    v[12] = QStringLiteral(" ") + QString::number(s.invUid);
    return section("HBPO", QStringLiteral("PO Line"), v);
}

struct PagesWritten {
    int pages = 0;
    PagesWritten() { pellStore_Rcv_Frame::setPageWrittenHook([this] { ++pages; }); }
    ~PagesWritten() { pellStore_Rcv_Frame::setPageWrittenHook({}); }
};

}  // namespace

class PurchaseOrderPages : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_POHeader::module().InitTable(kPOHeads, {dataPath});
        zolDBRK_POLine::module().InitTable(kPOLines, {dataPath});
        ASSERT_TRUE(M::OpenTable(kPOHeads));
        ASSERT_TRUE(M::OpenTable(kPOLines));
    }
};

// About 2,600 sections (three pages of 1,000 records): orders of a head and four lines; the
// store already holds P5 (with its line 1) and P900 under store 7. P10 and a line of P11 are
// sent again within their page, a line of P5 two pages on, Q1 (held) in lower case, a PO
// with a quote; a head without a PO ends the
// first page's reading just before its last record. In the second case P900 comes in the
// middle of the second page and a line of P300 reuses an item of its order: both fail alone.
TEST_P(PurchaseOrderPages, OrdersEndAsSavedOneByOne) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refused head and line" : "every section stored");
        exec(QStringLiteral("DELETE FROM POHeader"));
        exec(QStringLiteral("DELETE FROM POLine"));
        exec(QStringLiteral("INSERT INTO POHeader (PO, VendorPONum, VENDORCODE, TOTAL, Store, ShipUID, POLL) VALUES "
                            "('P5', 'VP5', 'ACME', 0, 12, 0, 'N'), ('P900', 'VP900', 'ACME', 0, 7, 0, 'N'), "
                            "('Q1', 'VQ1', 'ACME', 0, 12, 0, 'N')"));
        exec(QStringLiteral("INSERT INTO POLine (PO, LineNum, ARCode, Quantity2Order, Cost, LineTotal, Tags, Store, InvUID, "
                            "Spare, OnOrder, Received) VALUES ('P5', 1, 'OLD', 3, 0, 0, 0, 12, 1001, 0, 0, 0)"));
        std::vector<OrderSection> file;
        int taken = 0;  // sections with a PO, as the pages count them
        const auto add = [&](OrderSection s) {
            if (!s.po.isEmpty()) ++taken;
            file.push_back(std::move(s));
        };
        for (int o = 0; o < 520; ++o) {
            const QString po = QStringLiteral("P") + QString::number(o);
            add({.po = po, .vendor = QStringLiteral("VEN") + QString::number(o)});
            for (int l = 1; l <= 4; ++l) {
                if (taken == 999) {
                    add({.po = QString(), .vendor = QStringLiteral("NOBODY")});
                    add({.head = false, .po = QString(), .lineNum = 1, .item = QStringLiteral("NONE")});
                }
                add({.head = false, .po = po, .lineNum = l, .item = QStringLiteral("I") + QString::number(l),
                     .invUid = 1000 + l});
            }
            if (o == 12) add({.po = QStringLiteral("P10"), .vendor = QStringLiteral("AGAIN")});
            // Held as Q1: a keyed read finds it whatever the letter case.
            if (o == 13) add({.po = QStringLiteral("q1"), .vendor = QStringLiteral("LOWER")});
            // An insert keeps the quote, as an update does.
            if (o == 16) add({.po = QStringLiteral("P'Q"), .vendor = QStringLiteral("QUOTE")});
            if (o == 14) add({.head = false, .po = QStringLiteral("P11"), .lineNum = 2, .item = QStringLiteral("AGAIN"),
                              .invUid = 1009});
            if (o == 420) add({.head = false, .po = QStringLiteral("P5"), .lineNum = 1, .item = QStringLiteral("AGAIN"),
                               .invUid = 1009});
            if (o == 300 && refused) {
                add({.po = QStringLiteral("P900"), .vendor = QStringLiteral("HUB")});
                add({.head = false, .po = QStringLiteral("P300"), .lineNum = 9, .item = QStringLiteral("I9"),
                     .invUid = 1002});
            }
        }
        ASSERT_GT(taken, 2000);
        // One by one: a head or line held already (or written earlier) is passed over.
        QMap<QString, QString> heads{{QStringLiteral("P5"), QStringLiteral("P5|12|ACME|N")},
                                     {QStringLiteral("P900"), QStringLiteral("P900|7|ACME|N")},
                                     {QStringLiteral("Q1"), QStringLiteral("Q1|12|ACME|N")}};
        QMap<QString, QString> lines{{QStringLiteral("P5|1"), QStringLiteral("P5|1|OLD|1001")}};
        QByteArray payload;
        QStringList wantShown;
        QString vendor;
        for (const OrderSection& s : file) {
            payload += orderSection(s);
            if (s.head) vendor = s.vendor;
            wantShown << (s.po + QLatin1Char(' ') + vendor).simplified();
            if (s.po.isEmpty()) continue;
            if (s.head) {
                const QString held = QString(s.po).replace(QLatin1Char('\''), QLatin1Char(' ')).toUpper();
                if (heads.contains(held)) {
                    if (!heads[held].contains(QStringLiteral("|12|"))) wantShown << QStringLiteral("PO [") + s.po + " ] Save Failed";
                    continue;
                }
                heads[held] = s.po.toUpper() + QStringLiteral("|12|") + s.vendor + QLatin1Char('|');
                continue;
            }
            const QString key = s.po + QLatin1Char('|') + QString::number(s.lineNum);
            if (lines.contains(key)) continue;
            if (s.lineNum == 9) {
                wantShown << QStringLiteral("POLine [") + s.po + " ] Save Failed";
                continue;
            }
            lines[key] = key + QLatin1Char('|') + s.item + QLatin1Char('|') + QString::number(s.invUid);
        }
        makeZip(in(QStringLiteral("HBPO121714300012.ZIP")), {{QStringLiteral("HBPO0012.EXP"), payload}});
        display.allActivity.clear();
        PagesWritten written;
        const bool ok = import12("SPORCV");
        QFile::remove(in(QStringLiteral("HBPO0012.ERROR")));
        EXPECT_EQ(ok, !refused);
        QStringList wantHeads = heads.values(), wantLines = lines.values();
        wantHeads.sort();
        wantLines.sort();
        QStringList gotHeads = select(QStringLiteral("SELECT PO, Store, VENDORCODE, POLL FROM POHeader"));
        QStringList gotLines = select(QStringLiteral("SELECT PO, LineNum, ARCode, InvUID FROM POLine"));
        gotHeads.sort();
        gotLines.sort();
        EXPECT_EQ(gotHeads, wantHeads) << "heads held kept; the hub's poll flag not taken";
        EXPECT_EQ(gotLines, wantLines);
        static const QRegularExpression kept(QStringLiteral("^(P\\d+ \\S+|q1 LOWER|P'Q QUOTE|NOBODY|PO \\[.*|POLine \\[.*)$"));
        QStringList gotShown;
        for (const QString& a : display.allActivity)
            if (kept.match(a.simplified()).hasMatch()) gotShown << a.simplified();
        EXPECT_EQ(gotShown, wantShown);
        EXPECT_EQ(written.pages, refused ? 2 : 3) << "whole pages written, the refused one saved record by record";
        EXPECT_EQ(display.processLines.last(), refused ? QStringLiteral("No Purchase Orders Imported (2 records failed)")
                                                       : QStringLiteral("Purchase Orders Imported"));
    }
}

// Three pages of new orders (a head and a line each) into empty tables while, after the first
// page written, another session analyses the heads' table (see tableFillFixture.h): the pages
// hold the table's plans, so that each page's lookup of its heads stays on the PO index.
TEST_P(PurchaseOrderPages, AnotherSessionsAnalysisMidImportLeavesTheLookupsOnThePOIndex) {
    if (GetParam() != QLatin1String("PSQL")) GTEST_SKIP() << "the analysis is PostgreSQL's";
    exec(QStringLiteral("DELETE FROM POHeader"));
    exec(QStringLiteral("DELETE FROM POLine"));
    constexpr int kOrders = 1250;  // 2,500 sections: three pages
    QByteArray payload;
    for (int o = 1; o <= kOrders; ++o) {
        const QString po = QStringLiteral("N") + QString::number(o);
        payload += orderSection({.po = po, .vendor = QStringLiteral("VEN")});
        payload += orderSection({.head = false, .po = po, .lineNum = 1, .item = QStringLiteral("I1"), .invUid = 1001});
    }
    makeZip(in(QStringLiteral("HBPO121714300012.ZIP")), {{QStringLiteral("HBPO0012.EXP"), payload}});
    FillWatch watch(dbName, QStringLiteral("POHeader"),
                    {{"head", QStringLiteral("SELECT ctid FROM POHeader WHERE PO = 'N7'"), QStringLiteral("poheader_index0")}});
    EXPECT_TRUE(import12("SPORCV"));
    ASSERT_EQ(watch.pages(), 3);
    EXPECT_GT(watch.rowsPlanned(), 0) << "the planner holds the table for empty while it holds the first page";
    watch.expectOwnIndexes();
    EXPECT_EQ(select(QStringLiteral("SELECT count(*) FROM POHeader")), QStringList{QString::number(kOrders)});
    EXPECT_EQ(select(QStringLiteral("SELECT count(*) FROM POLine")), QStringList{QString::number(kOrders)});
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrderPages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
