// The hub's stock consolidation (HCONIRCV): every store item table's stocked items into
// the quantity table, the tables that are no store's passed over, one store by
// FROMSTORE= or MANUAL=, the hub's own flags kept, and the road through the hub's
// receive-all run.
#include "storeUploadFixture.h"

#include "exchange/pellExchangeTasks.h"
#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtQuantity.h"

using namespace storeUploadTest;

namespace {

using zolDBRK_Inventory::gInventoryRec;

// The status lines of the run: the headers among them.
class HeaderDisplay : public RecordingDisplay {
public:
    // The base class still gets each call. Index 0 is the header, and keeping its texts in order
    // lets a test see which stores were begun and in what sequence.
    void setStatus(int index, const QString& text) override {
        RecordingDisplay::setStatus(index, text);
        if (index == 0) headers << text;
    }
    QStringList headers;
};

// The defaults describe an ordinary item that is counted and still flagged for polling, so a test
// names only the field that makes an item different.
struct StockItem {
    qint32 recordNum;
    float qty;
    QString status = QStringLiteral(" ");
    QString nonDecrement = QStringLiteral("N");
    QString matrix = QStringLiteral("N");
    QString poll = QStringLiteral("Y");
};

class Consolidation : public ExchangeTest {
protected:
    Consolidation() : ExchangeTest(true) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // InvtQuantity is not among uploadTables(), so it is registered here and must be
        // unregistered in this class's TearDown; the base class would not do it.
        R::Register(R::tblInvtQuantity, zolDBRK_InvtQuantity::module());
        R::registry().install();
        // Takes the place of the fixture's own display. shown() and activity() still read the old
        // one, so the tests here have to ask headerDisplay directly.
        pellDisplay::install(&headerDisplay);
        zolDBRK_Common::gCommonRec.StoreNumber = 3;  // the hub is store 3
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
    }
    void TearDown() override {
        if (IsSkipped()) return;
        // The store number is global and would otherwise stay 3 for tests that run later in the
        // same process.
        zolDBRK_Common::gCommonRec.StoreNumber = 0;
        R::registry().Unregister(R::tblInvtQuantity);
        ExchangeTest::TearDown();
    }
    // A store's item table at the hub, with its items.
    void storeTable(const QString& store, const std::vector<StockItem>& items) {
        // Points the one inventory table number at this store's table, invt0002 for store 0002. It
        // stays there until the next InitTable, so the inserts below go to the store named last.
        zolDBRK_Inventory::InitTable(kInv, dataPath, store);
        ASSERT_TRUE(M::OpenTable(kInv));
        for (const StockItem& i : items) {
            // The record is a shared global; clearing it keeps values of the item before from
            // slipping into this one.
            zolDBRK_Inventory::ClearRecord();
            gInventoryRec.SL = QString::number(1000000 + i.recordNum);
            gInventoryRec.ItemID = gInventoryRec.SL;
            gInventoryRec.RecordNum = i.recordNum;
            gInventoryRec.QtyOnHand = i.qty;
            gInventoryRec.Status = i.status;
            gInventoryRec.NonDecrement = i.nonDecrement;
            gInventoryRec.FlgMatrix = i.matrix;
            gInventoryRec.Poll = i.poll;
            ASSERT_TRUE(M::InsertRecord(kInv)) << i.recordNum;
        }
    }
    // Written by plain SQL, past the table module. Rows seeded with Poll N show later whether the
    // consolidation touched them, since it sets Y.
    void quantityRow(int invUid, int store, double quantity, const QString& poll, const QString& spare = {}) {
        exec(QStringLiteral("INSERT INTO InvtQuantity (InvUID, Store, Quantity, Poll, Spare) VALUES (?, ?, ?, ?, ?)"),
             {invUid, store, quantity, poll, spare});
    }
    // Item, store, the quantity in hundredths, poll, spare.
    QStringList quantities() {
        // Whole hundredths read the same on both engines: 12.5 gives 1250 and 2.345 gives 235.
        // Ordering by store first puts item 8 of store 2 ahead of item 57 of store 3.
        return rows(QStringLiteral("SELECT InvUID, Store, CAST(ROUND(Quantity * 100, 0) AS INTEGER), Poll, Spare "
                                   "FROM InvtQuantity ORDER BY Store, InvUID"));
    }
    QStringList flagged(const QString& table) {
        return rows(QStringLiteral("SELECT RecordNum FROM ") + table + QStringLiteral(" WHERE Poll = 'Y' ORDER BY RecordNum"));
    }
    bool consolidate(const QString& parameters = {}) {
        return dispatch(QStringLiteral("HCONIRCV"), parameters + QStringLiteral(" DATAPATH=") + dataPath);
    }
    // The chain of the tests: stores 0002 and 0003 (the hub's own) and tables that are no
    // store item table.
    void seedChain() {
        // Items 57, 61 and 8 are expected to give rows. Status D (58), NonDecrement (59) and
        // FlgMatrix (60) keep an item out, item 7 gives no row either, and the quantity of 70 is
        // only reported in the log.
        storeTable(QStringLiteral("0002"), {{57, 12.5f},
                                            {58, 5, QStringLiteral("D")},
                                            {59, 5, QStringLiteral(" "), QStringLiteral("Y")},
                                            {60, 5, QStringLiteral(" "), QStringLiteral("N"), QStringLiteral("Y")},
                                            {61, 2.345f, QStringLiteral("A")},
                                            {7, 3},
                                            {8, 4},
                                            {70, 1234567.0f}});
        storeTable(QStringLiteral("0003"), {{57, 1}, {62, 2, QStringLiteral("D")}});
        // An existing row for an item in the chain: its quantity must be replaced and its Spare
        // text kept.
        quantityRow(8, 2, 1, QStringLiteral("N"), QStringLiteral("keep"));
        // Store 4 has no item table here, so this row must come through unchanged.
        quantityRow(57, 4, 9, QStringLiteral("N"));
        // All three names begin like a store's table. INVT12345 comes closest, with digits only
        // but too many of them.
        for (const char* other : {"INVTXFER", "InvtVendors0002", "INVT12345"})
            execDirect(QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(QLatin1String(other)));
    }

    HeaderDisplay headerDisplay;
};

TEST_P(Consolidation, EachStoresStockedItemsBecomeQuantityRows) {
    seedChain();
    EXPECT_TRUE(consolidate());
    // Item 8 of store 2 went from 1 to 4.00 and from N to Y in the same row, still with its Spare
    // text. Store 4 keeps 900 and N.
    EXPECT_EQ(quantities(), (QStringList{"8|2|400|Y|keep", "57|2|1250|Y|", "61|2|235|Y|", "57|3|100|Y|", "57|4|900|N|"}));
    // The tables passed over get no header of their own.
    EXPECT_EQ(headerDisplay.headers, (QStringList{"Consolidating Store Inventory...", "Consolidating Store #0002 Inventory...",
                                                  "Consolidating Store #0003 Inventory..."}));
    EXPECT_TRUE(headerDisplay.processLines.contains(QStringLiteral("Store Inventory Consolidated")));
    EXPECT_TRUE(log().contains("HCONIRCV Store Inventory Consolidated\r\n")) << log().toStdString();
    // Compared in capitals because PostgreSQL folds an unquoted table name to lower case.
    EXPECT_TRUE(log().toUpper().contains("HCONIRCV TABLE INVT12345 PASSED OVER: 12345 IS NO STORE NUMBER\r\n"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("Item #70 of Store #0002: Quantity 1234567")) << log().toStdString();
    // The stores' tables lose their flags, the hub's own keeps them.
    EXPECT_EQ(flagged(QStringLiteral("invt0002")), QStringList{});
    // Item 62 gave no row, yet its flag stays like that of 57: the hub's own table is read and not
    // changed.
    EXPECT_EQ(flagged(QStringLiteral("invt0003")), (QStringList{"57", "62"}));

    // A second run updates the rows it made; none is doubled.
    exec(QStringLiteral("UPDATE invt0002 SET QtyOnHand = 20 WHERE RecordNum = 57"));
    // With each flag set back to N, a Y afterwards proves that the second run wrote the row, even
    // for item 8, whose quantity stays 4.00. Store 4's row remains N.
    exec(QStringLiteral("UPDATE InvtQuantity SET Poll = 'N'"));
    EXPECT_TRUE(consolidate());
    EXPECT_EQ(quantities(), (QStringList{"8|2|400|Y|keep", "57|2|2000|Y|", "61|2|235|Y|", "57|3|100|Y|", "57|4|900|N|"}));
}

// One store named: the quantity rows it gives, the line, the task's result.
struct StoreCase {
    const char* name;
    QString parameters;
    QStringList quantities;
    QString resultLine;
    bool returns = true;
};

TEST_P(Consolidation, OneStoreByFromStoreOrManual) {
    seedChain();
    exec(QStringLiteral("DELETE FROM InvtQuantity"));
    // An unknown store and an invalid one show the same line but differ in the result: store 5 has
    // nothing to consolidate and returns true, ../1 is refused and returns false.
    const std::vector<StoreCase> cases{
        {"MANUAL= before FROMSTORE=", "FROMSTORE=0002 MANUAL=0003", {"57|3|100|Y|"}, "Store Inventory Consolidated"},
        {"2 takes invt0002", "FROMSTORE=2", {"57|2|1250|Y|", "61|2|235|Y|"}, "Store Inventory Consolidated"},
        {"a store without a table", "FROMSTORE=5", {}, "No Store Inventory Consolidated"},
        {"no store number", "FROMSTORE=../1", {}, "No Store Inventory Consolidated", false},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM InvtQuantity"));
        // Two cases expect the same line, so one left from the round before would satisfy the
        // next.
        headerDisplay.processLines.clear();
        EXPECT_EQ(consolidate(c.parameters), c.returns);
        QStringList got = quantities();
        // Compared as sets because the order of the rows does not matter here.
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), QSet<QString>(c.quantities.begin(), c.quantities.end()));
        EXPECT_TRUE(headerDisplay.processLines.contains(c.resultLine)) << headerDisplay.processLines.join(" | ").toStdString();
    }
    EXPECT_TRUE(headerDisplay.allActivity.contains(QStringLiteral("Invalid Store [../1]")));
    bool looked = false;
    EXPECT_FALSE(M::TableExists(QStringLiteral("invt2"), &looked)) << "no table is made for a store";
    EXPECT_FALSE(M::TableExists(QStringLiteral("invt5"), &looked));
    // The flag handed to TableExists must come back true, so that a false answer means no table
    // and not a lookup that never took place.
    EXPECT_TRUE(looked);
}

// Item 57 has a row for store 4 and is updated; item 80 has none and needs an insert, which the
// trigger refuses. The update must be undone with it, so a store's rows change together or not at
// all.
TEST_P(Consolidation, AStoreThatFailsIsLeftWholeAndTheNextFollows) {
    storeTable(QStringLiteral("0002"), {{57, 12.5f}});
    storeTable(QStringLiteral("0004"), {{57, 6}, {80, 7}});
    quantityRow(57, 4, 9, QStringLiteral("N"));
    // The database refuses store 4's new row after its existing one was updated.
    if (GetParam() == QLatin1String("PSQL")) {
        execDirect(QStringLiteral("CREATE FUNCTION refuse_four() RETURNS trigger AS $$ BEGIN IF NEW.store = 4 THEN "
                                  "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        execDirect(QStringLiteral("CREATE TRIGGER refuse_four BEFORE INSERT ON invtquantity FOR EACH ROW EXECUTE FUNCTION refuse_four()"));
    } else {
        execDirect(QStringLiteral("CREATE TRIGGER refuse_four BEFORE INSERT ON InvtQuantity WHEN NEW.Store = 4 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // One failed store makes the whole task return false, although store 2 was consolidated and
    // the closing line is still logged.
    EXPECT_FALSE(consolidate());
    EXPECT_EQ(quantities(), (QStringList{"57|2|1250|Y|", "57|4|900|N|"}));
    // The flags stay on, so the items still count as unsent for a later run.
    EXPECT_EQ(flagged(QStringLiteral("invt0004")), (QStringList{"57", "80"}));
    EXPECT_TRUE(log().contains("HCONIRCV Error: Store #0004 Inventory Not Consolidated: ")) << log().toStdString();
    EXPECT_TRUE(log().contains("HCONIRCV Store Inventory Consolidated\r\n")) << log().toStdString();
}

TEST_P(Consolidation, NoStoreTableIsNothingConsolidated) {
    EXPECT_TRUE(consolidate());
    EXPECT_TRUE(headerDisplay.processLines.contains(QStringLiteral("No Store Inventory Consolidated")));
    EXPECT_EQ(quantities(), QStringList{});
}

// The hub's receive-all run starts it after the imports when CONSINVT=Y.
TEST_P(Consolidation, TheReceiveAllRunConsolidatesWithConsInvt) {
    // The fixture registers the upload and hub import tasks only; HALLRCV has to be added before
    // it can be dispatched.
    pellExchangeTasks::gp_RegisterTasks();
    storeTable(QStringLiteral("0002"), {{57, 12.5f}});
    EXPECT_TRUE(dispatch(QStringLiteral("HALLRCV"), QStringLiteral("IMPORTPATH=") + xPath));
    // Without CONSINVT=Y the receive-all run succeeds and leaves the quantity table empty, so the
    // row found after the second run comes from that switch.
    EXPECT_EQ(quantities(), QStringList{});
    EXPECT_TRUE(dispatch(QStringLiteral("HALLRCV"), QStringLiteral("CONSINVT=Y IMPORTPATH=") + xPath));
    EXPECT_EQ(quantities(), QStringList{"57|2|1250|Y|"});
    // The consolidation logs under its own code even when HALLRCV starts it.
    EXPECT_TRUE(log().contains("HCONIRCV Store Inventory Consolidated\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(Consolidation);

}  // namespace
