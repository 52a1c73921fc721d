// The store's purchase-order import through the dispatcher: HBPO packages built from the
// "[PO Head]" (23 value lines) and "[PO Line]" (17) layouts; heads and lines only added.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

using namespace storeImportTest;

namespace {

constexpr int kHeads = R::tblPOHeader, kLines = R::tblPOLine;

// Builds one "[PO Head]" section as text, with the 23 values in the layout's order and those not
// set here left blank. Codes are padded to a fixed width ("P1" becomes eight characters) and
// numbers carry a leading blank, so a test also covers how the import reads padded values.
QByteArray head(const QString& po, const char* store, const QString& vendor, const char* total = " 0") {
    QStringList v(23, QString());
    v[0] = po.leftJustified(8);
    v[1] = (QStringLiteral("V") + po).leftJustified(12);  // the vendor's numbers are unique too
    v[2] = QStringLiteral("Y");
    v[3] = vendor.leftJustified(15);
    v[9] = QLatin1String(total);
    v[13] = QLatin1String(store);
    v[20] = QStringLiteral(" 0 ");
    v[21] = QStringLiteral("Y");  // the hub's poll flag
    return section("HBPO", QStringLiteral("PO Head"), v);
}

// Builds one "[PO Line]" section of 17 values in the same way. Callers vary only the PO, line
// number, item and quantity.
QByteArray line(const QString& po, int lineNum, const char* item, const char* qty) {
    QStringList v(17, QString());
    v[0] = po.leftJustified(8);
    v[1] = QStringLiteral(" %1 ").arg(lineNum);
    v[2] = QString(QLatin1String(item)).leftJustified(15);
    v[5] = QLatin1String(qty);
    v[11] = QStringLiteral(" 12 ");
    // Comes back as InvUID in each imported line, which tells it from the line seeded in SetUp,
    // whose InvUID stays 0.
    v[12] = QStringLiteral(" 471");
    return section("HBPO", QStringLiteral("PO Line"), v);
}

}  // namespace

class PurchaseOrders : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before any table is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_POHeader::module().InitTable(kHeads, {dataPath});
        zolDBRK_POLine::module().InitTable(kLines, {dataPath});
        ASSERT_TRUE(M::OpenTable(kHeads));
        ASSERT_TRUE(M::OpenTable(kLines));
        // P1 of this store with its line 1; P3 held under store 7.
        for (auto [po, store] : {std::pair{"P1", 12}, std::pair{"P3", 7}}) {
            // The record is a global shared by every insert, so it is cleared first or the values
            // of the previous row would carry over.
            zolDBRK_POHeader::module().ClearRecord();
            zolDBRK_POHeader::gPOHeaderRec.PO = QLatin1String(po);
            zolDBRK_POHeader::gPOHeaderRec.VendorPONum = QStringLiteral("V") + QLatin1String(po);
            zolDBRK_POHeader::gPOHeaderRec.Store = qint16(store);
            zolDBRK_POHeader::gPOHeaderRec.VENDORCODE = QStringLiteral("ACME");
            ASSERT_TRUE(M::DBOperation(kHeads, opInsert, 0));
        }
        zolDBRK_POLine::module().ClearRecord();
        zolDBRK_POLine::gPOLineRec.PO = QStringLiteral("P1");
        zolDBRK_POLine::gPOLineRec.LineNum = 1;
        zolDBRK_POLine::gPOLineRec.ARCode = QStringLiteral("OLD");
        zolDBRK_POLine::gPOLineRec.Quantity2Order = 3;
        ASSERT_TRUE(M::DBOperation(kLines, opInsert, 0));
    }
    // One string a row, columns joined by '|'. The total is cast to REAL so that both engines give
    // the same text, such as 1250.5.
    QStringList heads() {
        return select(QStringLiteral("SELECT PO, Store, VENDORCODE, POLL, CAST(TOTAL AS REAL) FROM POHeader ORDER BY PO"));
    }
    QStringList lines() {
        return select(QStringLiteral("SELECT PO, LineNum, ARCode, CAST(Quantity2Order AS REAL), InvUID FROM POLine "
                                     "ORDER BY PO, LineNum"));
    }
};

TEST_P(PurchaseOrders, HeadsAndLinesTheStoreLacksAreAddedNoneChanged) {
    const QByteArray orders = head("P1", " 12", "CHANGED") + line("P1", 1, "CHANGED", " 99") + line("P1", 2, "B2", " 2.5") +
                              head("P2", " 12", QStringLiteral("O'Brien Caf\u00e9"), " 1250.5") + line("P2", 1, "C1", " 5") +
                              head("", " 12", "BLANK") + line("", 4, "BLANK", " 1");
    // The empty column before the total is POLL: the package sends Y, yet P2 is stored without it.
    const QStringList wantHeads{"P1|12|ACME||0", QStringLiteral("P2|12|O'Brien Caf\u00e9||1250.5"), "P3|7|ACME||0"};
    const QStringList wantLines{"P1|1|OLD|3|0", "P1|2|B2|2.5|471", "P2|1|C1|5|471"};
    for (const char* run : {"first delivery", "the same orders again: all present"}) {
        SCOPED_TRACE(run);
        // The package is built anew for each run, because a successful import leaves the inbound
        // folder empty.
        makeZip(in(QStringLiteral("HBPO121714300012.ZIP")), {{QStringLiteral("HBPO0012.EXP"), orders}});
        EXPECT_TRUE(import12("SPORCV"));
        EXPECT_EQ(heads(), wantHeads) << "a present head unchanged; the hub's poll flag not taken";
        EXPECT_EQ(lines(), wantLines);
        EXPECT_EQ(entries(inPath), QStringList());
        EXPECT_EQ(display.processLines.last(), QStringLiteral("Purchase Orders Imported"));
    }
    // The activity line shows the values still padded: the PO to 8 characters, a blank, then the
    // vendor to 15.
    EXPECT_FALSE(shown(QStringLiteral("P2       O'Brien Caf\u00e9   ")).isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("Save Failed")).isEmpty());
}

TEST_P(PurchaseOrders, APOHeldUnderAnotherStoreFailsThePackageItsLinesStillTaken) {
    makeZip(in(QStringLiteral("HBPO121714300012.ZIP")),
            {{QStringLiteral("HBPO0012.EXP"), head("P3", " 12", "HUB") + line("P3", 1, "D1", " 1")}});
    EXPECT_FALSE(import12("SPORCV"));
    EXPECT_EQ(heads(), (QStringList{"P1|12|ACME||0", "P3|7|ACME||0"}));
    EXPECT_EQ(lines(), (QStringList{"P1|1|OLD|3|0", "P3|1|D1|1|471"}));
    EXPECT_EQ(shown(QStringLiteral("Save Failed")), QStringList{QStringLiteral("PO [P3      ] Save Failed")});
    EXPECT_TRUE(log().contains("PO [P3      ] Save Failed"));
    // A package with a failed record leaves its payload behind under the .ERROR name, where a
    // complete import leaves nothing.
    EXPECT_EQ(entries(inPath), QStringList{"HBPO0012.ERROR"});
    // Only the head counts as failed. The summary reads "No ... Imported" even though the line was
    // stored.
    EXPECT_EQ(display.processLines.last(), QStringLiteral("No Purchase Orders Imported (1 record failed)"));
}

// Runs every test above once on each engine, so the expected rows must hold for both.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrders, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
