// The hub's transfer lines a page at a time into a transfer table that holds no row when the
// package arrives, where the pages look up only the keys an earlier page of the package may
// have written: every row ends exactly as the lines saved one by one (each by its keyed read)
// leave it, for a line sent twice in one page or pages apart (in another letter case, with
// trailing blanks), a second package over the first, and a table that held rows before the
// package. On PostgreSQL the import holds other sessions' writes off while it fills the
// table; where another session's write is under way it cannot, and its pages look every key
// up, storing the same rows.
#include "exchange/pellGlobal.h"
#include "storeSectionsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "storeimport/pellStore_Rcv_Transfers.h"
#include "tableFillFixture.h"
#include "tables/zolDBRK_InvtXfer.h"

using namespace storeImportTest;

namespace {

constexpr int kPage = 20;

// A hub line of transfer `xferId` (as the file carries it, blanks and all) for item `invUid`.
QByteArray hubLine(const QString& xferId, int invUid, int qty, const QString& po = QStringLiteral("PO1"),
                   const QString& clerk = QStringLiteral("CLERK")) {
    return section("HBXF", QStringLiteral("TRANSFER"),
                   {xferId, QStringLiteral("   1"), QStringLiteral(" %1 ").arg(invUid),
                    QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"),
                    QStringLiteral(" %1").arg(qty), QStringLiteral("  12"), po.leftJustified(8),
                    QStringLiteral("20261215"), QStringLiteral("20261216"), clerk.leftJustified(8), QStringLiteral("S"),
                    QStringLiteral(" 1"), QStringLiteral(" 0"), QStringLiteral("Desc").leftJustified(30),
                    QStringLiteral("Sub").leftJustified(20), QStringLiteral("001").leftJustified(11),
                    QStringLiteral("ACME").leftJustified(15), QStringLiteral("Y")});
}

// Three pages and a half of lines of two transfers (71 lines), a line sent again in its own
// page and in later ones: of another quantity (written over, the later clerk and PO), of the
// same (left as it was), in lower case, with its transfer's trailing blanks left off or more
// added. `refusedAt`: a line of a third transfer, which the test's table refuses, before that line.
QByteArray repeatingPayload(const QString& clerk, int refusedAt = 0) {
    QByteArray p;
    for (int n = 1; n <= 3 * kPage + kPage / 2; ++n) {
        if (n == refusedAt) p += hubLine(QStringLiteral("00004X0001"), 1, 1, QStringLiteral("PO1"), QStringLiteral("REFUSED"));
        p += hubLine(QStringLiteral("00001X0001"), n, 5, QStringLiteral("PO1"), clerk);
        if (n == 6) p += hubLine(QStringLiteral("00001x0001"), 3, 7, QStringLiteral("PO2"), QStringLiteral("AGAIN"));
        if (n == 8) p += hubLine(QStringLiteral("00001X0001"), 4, 5, QStringLiteral("PO3"), QStringLiteral("SAME"));
        if (n == kPage + 3) p += hubLine(QStringLiteral("00001x0001  "), 2, 9, QStringLiteral("PO4"), QStringLiteral("LATER"));
        if (n == 2 * kPage + 1) p += hubLine(QStringLiteral("00001X0001"), 2, 9, QStringLiteral("PO5"), QStringLiteral("SAME"));
        if (n == 2 * kPage + 9) p += hubLine(QStringLiteral("00002X"), 77, 3, QStringLiteral("PO6"), QStringLiteral("SHORT"));
        if (n == 3 * kPage + 2) p += hubLine(QStringLiteral("00002x    "), 77, 4);
    }
    return p;
}

}  // namespace

class TransfersIntoEmpty : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
        ASSERT_TRUE(M::OpenTable(R::tblInvtXfer));
    }
    void TearDown() override {
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        SectionImportTest::TearDown();
    }
    bool pg() const { return GetParam() == QLatin1String("PSQL"); }
    // Imports one package of `payload` in pages of kPage, or (`paged` False) line by line;
    // True when every line was stored. `held` receives, per page written, whether the import
    // held other writers off the table (PostgreSQL).
    bool importPackage(const QByteArray& payload, bool paged, std::vector<bool>* held = nullptr) {
        makeZip(in(QStringLiteral("HBXF121714300012.ZIP")), {{QStringLiteral("HBXF0012.EXP"), payload}});
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        pellStore_Rcv_Frame::Kind kind = pellStore_Rcv_Transfers::kind();
        kind.pageSize = kPage;
        if (!paged) kind.pages = {};
        if (held && pg())
            pellStore_Rcv_Frame::setPageWrittenHook([held] { held->push_back(HeldAgainstOtherWriters(QStringLiteral("INVTXFER"))); });
        pellStore_Rcv_Frame::StoreImport imp(kind);
        imp.ReadParameters();
        const bool ok = imp.ImportFile() && imp.FailedRecords() == 0;
        pellStore_Rcv_Frame::setPageWrittenHook(nullptr);
        return ok;
    }
    QStringList stored() {
        QStringList rows = select(QStringLiteral(
            "SELECT XferID, FromStore, InvUID, Spare1, ItemID, CAST(QtyReceived AS INTEGER), CAST(QtyOnXfer AS INTEGER), "
            "ToStore, PO, Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3 FROM INVTXFER"));
        rows.sort();
        return rows;
    }
};

// Each case: rows already in the table, then packages imported in turn; on PostgreSQL, for
// each package, whether its pages held the table (none does into a table with rows).
TEST_P(TransfersIntoEmpty, PagedIntoAnEmptyTableTheRowsAreThoseOfTheLinesSavedOneByOne) {
    const QString before = QStringLiteral(
        "INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, PO, Issued, "
        "Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) VALUES "
        "('00001X0001', '   1', 3, 0, 'ITEM-3', 0, 5, '  12', 'LOCALPO-10', '20261201', '20261201', 'LOCAL', 'R', 1, "
        "'N', '', ''), ('00001x0001', '   1', 9, 0, 'ITEM-9', 0, 1, '  12', 'PO9', '20261201', '20261201', 'LOCAL', 'R', "
        "1, 'N', '', '')");
    struct Case {
        const char* name;
        bool rowsBefore;
        std::vector<QByteArray> packages;
        std::vector<bool> heldEach;  // per package: its pages held the table
        int rows;                    // stored at the end; 0: not counted
    };
    const QByteArray again = hubLine(QStringLiteral("00001x0001"), 5, 6, QStringLiteral("PO7"), QStringLiteral("SECOND")) +
                             hubLine(QStringLiteral("00001X0001"), 6, 5, QStringLiteral("PO8"), QStringLiteral("SECOND")) +
                             hubLine(QStringLiteral("00003X0001"), 1, 2);
    const Case cases[] = {
        {"lines sent again within the package", false, {repeatingPayload(QStringLiteral("CLERK"))}, {true}, 71},
        {"a second package over the first",
         false,
         {repeatingPayload(QStringLiteral("CLERK")), again + repeatingPayload(QStringLiteral("NEXT"))},
         {true, false},
         72},
        // One row of a line's key in another letter case, one of its exact key and a longer PO.
        {"a table that held rows before", true, {repeatingPayload(QStringLiteral("CLERK"))}, {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QStringList> rows;
        for (const bool paged : {false, true}) {
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM INVTXFER")));
            forgetTakenPackages();
            if (c.rowsBefore) ASSERT_TRUE(exec(before));
            for (size_t p = 0; p < c.packages.size(); ++p) {
                std::vector<bool> held;
                EXPECT_TRUE(importPackage(c.packages[p], paged, &held));
                if (paged && pg()) {
                    ASSERT_FALSE(held.empty());
                    EXPECT_EQ(held, std::vector<bool>(held.size(), c.heldEach[p])) << "package " << p;
                }
            }
            rows.push_back(stored());
        }
        EXPECT_EQ(rows[1], rows[0]);
        if (c.rows) EXPECT_EQ(rows[0].size(), c.rows) << rows[0].join(QLatin1Char('\n')).toStdString();
    }
}

// A line refused in the second page: the page is saved again line by line, and the later
// pages still find the rows every earlier page wrote.
TEST_P(TransfersIntoEmpty, APageSavedAgainLineByLineLeavesTheLaterPagesLookingUp) {
    refuseInserts(QStringLiteral("INVTXFER"), QStringLiteral("SCode"), QStringLiteral("REFUSED"));
    const QByteArray p = repeatingPayload(QStringLiteral("CLERK"), kPage + 5);
    std::vector<QStringList> rows;
    for (const bool paged : {false, true}) {
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM INVTXFER")));
        EXPECT_FALSE(importPackage(p, paged));
        rows.push_back(stored());
    }
    EXPECT_EQ(rows[1], rows[0]);
    EXPECT_EQ(rows[0].size(), 71) << rows[0].join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].filter(QStringLiteral("REFUSED")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfersIntoEmpty, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// Beside another session of the same database (PostgreSQL).
class TransfersIntoEmptyHeldOff : public TransfersIntoEmpty {};

// Held against other writers, the pages look up only the keys an earlier page may have
// written; while another session's write keeps the lock from being had, every page looks
// its keys up. Both store the rows the lines saved one by one store.
TEST_P(TransfersIntoEmptyHeldOff, HeldOrLookingEveryKeyUpTheRowsStoredAreTheSame) {
    OtherSession other(dbName);
    const QByteArray p = repeatingPayload(QStringLiteral("CLERK"));
    ASSERT_TRUE(importPackage(p, false));
    const QStringList oneByOne = stored();
    const std::vector<QStringList> rows = StoredHeldAndLookingUp(
        other, QStringLiteral("INVTXFER"),
        QStringLiteral("INSERT INTO INVTXFER (XferID, InvUID, Spare1, QtyReceived, QtyOnXfer, LineCount) VALUES "
                       "('OTHER', 1, 0, 0, 0, 0)"),
        4, [&] { return importPackage(p, true); }, [&] { return stored(); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], oneByOne);
    EXPECT_EQ(rows[1], oneByOne);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfersIntoEmptyHeldOff, testing::Values(QStringLiteral("PSQL")), engineName);
