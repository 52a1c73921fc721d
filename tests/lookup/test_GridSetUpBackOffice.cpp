// The lookup set-ups on real SQLite and PostgreSQL: the item layout and its store
// captions, the orders by column and filter (refused ones included) and the order kept
// for the next opening, each order paging the items as its key says; the vendor and
// names set-ups with their accepts; and the quantity commit of the item lookup's picks.
#include "lookupFixture.h"

#include "common/zolTermDefinitions.h"
#include "lookup/rk_DataGrid.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Vendors.h"

namespace {

using namespace lookupTest;

// The window as the accept handlers see it: records that it was closed.
struct RecordingWindow : G::LookupWindow {
    int unloads = 0;
    // Taken inside Unload, because the handler has cleared the global flag again by the time a
    // test can look: the accept tests expect true here and false afterwards.
    bool unloadingSeen = false;
    // One list for every kind of call, so a test can compare their order; the names accept test
    // also adds "customer" to it from its own callback.
    QStringList calls;
    void Unload() override {
        ++unloads;
        unloadingSeen = G::gbLookupUnloading;
        calls << "unload";
    }
    void setWindowEnabled(bool on) override { calls << (on ? "enabled" : "disabled"); }
    void setFormReady(bool ready) override { calls << (ready ? "ready" : "not ready"); }
};

// A names lookup page of three rows whose row `row` (the current one) has the AR code.
void namesRow(rk_LookupGrid& g, int row, const QString& arCode) {
    g.setRows(3);
    // Ten columns, as many as the names set-up lays out.
    g.setCols(10);
    g.setTextMatrix(row, G::giLookupARCodeCol, arCode);
    // The handlers get no row argument, so the code they answer with is the one in the grid's
    // current row.
    g.Row = row;
}

// Fixture for the set-up functions. It adds to the items of LookupSite the vendors and stock items
// a single test needs, and reads the page and the picks back from the engine's own globals. A test
// runs a G set-up, chooses an order if it needs one, and only then calls fill().
class LookupSetUp : public LookupSite {
protected:
    void SetUp() override {
        LookupSite::SetUp();
        // A skip in the base set-up only returns from that function, so without this check the
        // code below would run on a site that was not prepared.
        if (IsSkipped()) return;
        // The lookup keeps its state, the remembered order included, in globals that outlive a
        // test; a test that expects the first opening of a run depends on this reset.
        G::reset();
        // Five gives pages of four items, which is why the paging test compares four rows.
        G::giLookupGridRows = 5;
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on without the vendor.
    void addVendor(int id, const QString& code, const QString& business, const QString& last, const QString& city) {
        // The insert takes its values from the global record, so a field not assigned below would
        // otherwise carry over from the record before.
        zolDBRK_Vendors::ClearRecord();
        auto& v = zolDBRK_Vendors::gVendorsRec;
        v.VendorID = id;
        v.VENDCODE = code;
        v.BUSINESS = business;
        v.LASTNAME = last;
        v.CITY = city;
        ASSERT_TRUE(M::DBOperation(F::fwrVendors, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // An item with the figures of a quantity proposal.
    void addStockItem(int rn, const QString& sl, qint32 maxQ, qint16 onOrder, float onHand) {
        zolDBRK_Inventory::ClearRecord();
        auto& r = zolDBRK_Inventory::gInventoryRec;
        r.RecordNum = rn;
        // Stored without its point and right-aligned in eight characters: "   90001" is the item
        // the lookup addresses as "9000.1".
        r.SL = sl;
        r.ItemID = QString("STK%1").arg(rn);
        r.Description = "ZZ STOCK";
        r.VendorCode = "ACME";
        // A blank status keeps the item among the shown ones; "D" would mark it deleted.
        r.Status = " ";
        r.MaxQ = maxQ;
        r.OnOrder = onOrder;
        r.QtyOnHand = onHand;
        ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // The grid is laid out from the columns of the last set-up and the page is read in the order
    // chosen last, so both must be settled before this call.
    bool fill() {
        D::gp_SetUpGrid(grid);
        return D::gfb_FillFirstPage(grid);
    }
    // The S/L shown on page row `row`.
    QString slAt(int row) const { return D::gLookupPage.value(row).value(G::giLookupSLCol); }
    // Finds the live pick of an item, or null. A withdrawn pick has an empty code and is not
    // found. Use the pointer at once: the next commit may add an entry and move the list.
    const LookupSelection* pickOf(const QString& sl) const {
        // Entry 0 is a placeholder that is there even when nothing is picked, so the picks begin
        // at 1.
        for (size_t i = 1; i < D::gLookupSelections.size(); ++i)
            if (D::gLookupSelections[i].ItemCode == sl) return &D::gLookupSelections[i];
        return nullptr;
    }
};

TEST_P(LookupSetUp, ItemLayoutNamesThisSitesStoreFirst) {
    struct Case {
        QString source, destination;
        int site;
        QString col9, col10;
    };
    // Column 9 is the store the program runs at, column 10 the other end of the transfer: at 12
    // the pair 3 and 12 reads 12, 3, and at 3 it reads 3, 12. Store texts are taken as numbers, so
    // "0003" shows as 3 and "X" as 0.
    const Case cases[] = {
        {"3", "12", 12, "Store 12 Qty", "Store 3 Qty"},
        {"3", "12", 3, "Store 3 Qty", "Store 12 Qty"},
        {"0003", "012", 12, "Store 12 Qty", "Store 3 Qty"},
        {"X", "12", 12, "Store 12 Qty", "Store 0 Qty"},
    };
    for (const Case& c : cases) {
        fwrGlobal::gsSourceStore = c.source;
        fwrGlobal::gsDestinationStore = c.destination;
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(c.site);
        // Cleared for each case, so that the check at the end of the loop shows the set-up itself
        // raising it.
        fwrGlobal::gbAlphaItemCodes = false;
        ASSERT_TRUE(G::gfb_SetUpInventoryLookup());
        // An ASSERT, because the next lines index columns 9 and 10.
        ASSERT_EQ(G::gLookupColumns.size(), 11u);
        EXPECT_EQ(G::gLookupColumns[9].Caption, c.col9) << c.source.toStdString() << " at " << c.site;
        EXPECT_EQ(G::gLookupColumns[10].Caption, c.col10);
        EXPECT_TRUE(fwrGlobal::gbAlphaItemCodes);
    }
    QStringList captions;
    for (const LookupColumn& col : G::gLookupColumns) captions << col.Caption;
    // Only the first nine captions: the last two depend on the stores of the last case.
    EXPECT_EQ(captions.mid(0, 9), (QStringList{"Qty", "Description", "SubDesc.", " S/L", "Item ID", "UPC Code",
                                               "Dept Code", "", "On Order"}));
    EXPECT_EQ(G::gLookupColumns[7].Width, 0) << "the department name column is hidden";
    EXPECT_EQ(G::giLookupTable, F::fwrInventory);
    EXPECT_EQ(G::giLookupFirstCol, 1);
    EXPECT_EQ(G::giLookupColCount, 11);
    EXPECT_EQ(G::giLookupPageRows, 5);
    EXPECT_EQ(G::gsLookupCaption, "Find Inventory Item");
    EXPECT_EQ(G::gsLookupExitCaption, "Esc Cancel");
}

TEST_P(LookupSetUp, OrdersByColumnAndFilter) {
    struct Case {
        int col;
        // The same column uses a different key with a vendor criterion than without: the
        // description, for example, is key 5 within a vendor and key 3 over all items.
        int keyVendor, keyAll;
        QString field, pad;
    };
    const Case cases[] = {
        {1, 5, 3, "Description", "--Description"}, {3, 6, 1, "SL", "--SL"},
        {4, 7, 2, "ItemID", "--Item ID"},          {5, 2, 2, "UPC", "--UPC"},
        {6, 8, 8, "DeptCode", "--Dept Code"},      {8, 6, 6, "VendorCode", "---Vendor"},
    };
    for (const QString vendor : {QString(), QString("ACME")}) {
        G::gsLookupVendor = vendor;
        ASSERT_TRUE(G::gfb_SetUpInventoryLookup());
        EXPECT_EQ(G::giLookupItemFilter, vendor.isEmpty() ? 1 : 0) << "the filter follows the vendor criterion";
        EXPECT_EQ(G::gbLookupAltButtons, !vendor.isEmpty());
        for (const Case& c : cases) {
            // The order function takes the column by reference and may change it, so it gets a
            // copy and the case stays as written.
            int col = c.col;
            G::gp_SetInventoryOrder(col);
            EXPECT_EQ(col, c.col);
            EXPECT_EQ(G::giLookupSortKey, vendor.isEmpty() ? c.keyAll : c.keyVendor) << c.field.toStdString();
            EXPECT_EQ(G::gsLookupSortField, c.field);
            EXPECT_EQ(G::gsLookupPadCaption, c.pad);
            // The remembered sort counts from 0 while the sortable columns start at 1: column 3 is
            // kept as 2.
            EXPECT_EQ(G::giLookupItemSort, c.col - 1);
            EXPECT_EQ(G::gbLookupUpcSort, c.col == 5);
            EXPECT_EQ(G::giLookupSortFieldNo, G::gLookupColumns[c.col].FieldNo);
        }
        // Column 2 is left out of the table because it is refused under the vendor filter, with a
        // box; the next test covers it.
        EXPECT_TRUE(boxes().isEmpty());
    }
    // The quantity columns cannot be sorted: the description order is chosen.
    for (int qtyCol : {0, 9, 10}) {
        int col = qtyCol;
        G::gp_SetInventoryOrder(col);
        // The replacement is written back through the reference, so the caller learns which column
        // is really sorted.
        EXPECT_EQ(col, 1);
        EXPECT_EQ(G::gsLookupSortField, "Description");
    }
}

TEST_P(LookupSetUp, SubDescriptionUnderTheVendorFilterIsRefusedAndChangesNothing) {
    G::gsLookupVendor = "ACME";
    G::gfb_SetUpInventoryLookup();
    // S/L is chosen first to have a known order, key 6 under the vendor; the checks after the
    // refusal compare against exactly this state.
    int col = 3;
    G::gp_SetInventoryOrder(col);
    col = 2;
    G::gp_SetInventoryOrder(col);
    // Reading the boxes also empties them, so the later check for none sees only what came after
    // this point.
    EXPECT_EQ(boxes(), QStringList{"Sort vendors by sub-description is not available|"});
    EXPECT_EQ(G::giLookupSortKey, 6);
    EXPECT_EQ(G::gsLookupSortField, "SL");
    EXPECT_EQ(G::gsLookupPadCaption, "--SL");
    EXPECT_EQ(G::giLookupSortFieldNo, G::kItemSL);
    EXPECT_EQ(G::giLookupItemSort, 2);
    // All items: the sub-description has its key.
    G::gsLookupVendor.clear();
    // The filter is taken from the vendor criterion during the set-up, so clearing the criterion
    // needs a new set-up before the column is tried again.
    G::gfb_SetUpInventoryLookup();
    col = 2;
    G::gp_SetInventoryOrder(col);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(G::giLookupSortKey, 4);
    EXPECT_EQ(G::gsLookupSortField, "SubDescription");
}

TEST_P(LookupSetUp, TheOrderChosenIsKeptForTheNextOpening) {
    G::gfb_SetUpInventoryLookup();
    EXPECT_EQ(G::gsLookupSortField, "Description") << "the first opening of a run";
    int col = 3;
    G::gp_SetInventoryOrder(col);
    // The vendor changes between the openings to show that the column is remembered and not its
    // key: S/L comes back as key 6 for the vendor and as key 1 for all items.
    G::gsLookupVendor = "BOLT";
    G::gfb_SetUpInventoryLookup();
    EXPECT_EQ(G::gsLookupSortField, "SL");
    EXPECT_EQ(G::giLookupSortKey, 6);
    G::gsLookupVendor.clear();
    G::gfb_SetUpInventoryLookup();
    EXPECT_EQ(G::giLookupSortKey, 1);
}

TEST_P(LookupSetUp, EachOrderPagesTheItemsOfItsKey) {
    struct Case {
        int col;
        QString vendor;
        // Builds a text whose plain sorting gives the expected order; the part after the bar
        // decides between items that are equal in the first part.
        std::function<QString(const Item&)> key;
    };
    const Case cases[] = {
        {1, "", [](const Item& i) { return i.desc + "|" + i.sl; }},
        {1, "BOLT", [](const Item& i) { return i.desc + "|" + i.sl; }},
        {2, "", [](const Item& i) { return i.sub + "|" + i.sl; }},
        {3, "", [](const Item& i) { return i.sl; }},
        {3, "ACME", [](const Item& i) { return i.sl; }},
        {4, "ACME", [](const Item& i) { return i.itemId; }},
        {6, "", [](const Item& i) { return i.dept + "|" + i.itemId; }},
    };
    for (const Case& c : cases) {
        // Set before the set-up, which derives the filter from it. The expected items are asked
        // for without naming a vendor, so the criterion must still stand then.
        G::gsLookupVendor = c.vendor;
        G::gfb_SetUpInventoryLookup();
        int col = c.col;
        G::gp_SetInventoryOrder(col);
        ASSERT_TRUE(fill());
        const QStringList want = ids(expectedItems(c.key)).mid(0, 4);
        EXPECT_EQ(page(), want) << "column " << c.col << " vendor " << c.vendor.toStdString();
    }
}

TEST_P(LookupSetUp, VendorOrdersAndTheAcceptAnswersTheRowsCode) {
    // The values are chosen to tell the orders apart: by last name the codes run V300, V200, V100.
    // A true city order would begin with V200 (AMMAN), but the city case expects V100 first.
    addVendor(1, "V300", "ZETA SUPPLY", "ADAMS", "OSLO");
    addVendor(2, "V100", "ALPHA TRADING", "CRUZ", "BERN");
    addVendor(3, "V200", "MIDWAY GOODS", "BAKER", "AMMAN");
    ASSERT_TRUE(G::gfb_SetUpVendorLookup());
    EXPECT_EQ(G::giLookupTable, F::fwrVendors);
    EXPECT_EQ(G::giLookupFirstCol, 0);
    EXPECT_EQ(G::giLookupColCount, 8);
    EXPECT_EQ(G::gLookupColumns[1].Caption, "F5 Vendor Code");
    struct Case {
        int col, key, scan;
        QString pad;
        QStringList codes;
    };
    const Case cases[] = {
        {0, 2, -1, "--Vendor", {"V100", "V200", "V300"}},
        {1, 1, -1, "--AP Code", {"V100", "V200", "V300"}},
        {2, 3, -1, "--Last Name", {"V300", "V200", "V100"}},
        {5, 2, 8, "--City", {"V100", "V200", "V300"}},
    };
    for (const Case& c : cases) {
        G::gp_SetVendorOrder(c.col);
        EXPECT_EQ(G::giLookupSortKey, c.key);
        // Field 8 is set for the city alone, which has no key of its own: the rows stay in
        // business order under key 2, and a typed search tests them one by one on that field. For
        // the other columns, -1 means the search uses the key.
        EXPECT_EQ(G::giLookupScanField, c.scan);
        EXPECT_EQ(G::gsLookupPadCaption, c.pad);
        EXPECT_EQ(G::giLookupVendorSort, c.col);
        EXPECT_EQ(G::gsLookupCaption, "Find Vendor");
        ASSERT_TRUE(fill());
        QStringList codes;
        for (int r = 1; r <= 3; ++r) codes << grid.TextMatrix(r, G::giLookupVendorCodeCol).trimmed();
        EXPECT_EQ(codes, c.codes) << c.pad.toStdString();
    }
    G::gp_SetVendorOrder(2);
    ASSERT_TRUE(fill());
    // By last name, row 2 is BAKER, so the accept must answer V200.
    grid.Row = 2;
    RecordingWindow w;
    G::gp_VendorLookupEvent(0, grid, w);
    EXPECT_EQ(G::gsLookupResult, "V200");
    EXPECT_EQ(w.unloads, 1);
    EXPECT_TRUE(w.unloadingSeen);
    EXPECT_FALSE(G::gbLookupUnloading);
    // The window still counts one unload from the accept, so another action must leave the count
    // at 1.
    G::gp_VendorLookupEvent(1, grid, w);
    EXPECT_EQ(w.unloads, 1) << "only the accept acts";
}

TEST_P(LookupSetUp, SelectVendorAnswersTheAcceptedCodeOrNothing) {
    addVendor(1, "V100", "ALPHA", "A", "X");
    addVendor(2, "V200", "BETA", "B", "Y");
    bool selectModeInside = false;
    RecordingWindow w;
    // Stands in for the window: gfs_SelectVendor calls this opener, which picks a row and accepts
    // as a user would, and then returns the result the accept left.
    G::gp_SetLookupOpener([&] {
        // Noted here because the mode is switched off again before gfs_SelectVendor returns.
        selectModeInside = G::gbLookupSelectMode;
        G::gp_SetVendorOrder(1);
        ASSERT_TRUE(fill());
        grid.Row = 2;
        G::gp_VendorLookupEvent(0, grid, w);
    });
    // A leftover result, to show that the answer comes from this selection. The second call below
    // starts from a leftover V200 in the same way and must answer nothing.
    G::gsLookupResult = "OLD";
    EXPECT_EQ(G::gfs_SelectVendor(), "V200");
    EXPECT_TRUE(selectModeInside);
    EXPECT_FALSE(G::gbLookupSelectMode);
    G::gp_SetLookupOpener([] {});  // closed without an accept
    EXPECT_EQ(G::gfs_SelectVendor(), "");
    // The opener is a global hook, so the test's own is taken out again.
    G::gp_SetLookupOpener({});
}

TEST_P(LookupSetUp, NamesLayoutOrdersAndAccept) {
    zolTermDefinitions::gp_SetTerms({});
    std::vector<zolTermDefinitions::TermEntry> terms(100);
    terms[49] = {"Business", ""};
    terms[92] = {"First Name", ""};
    // An entry pairs the standard term with the site's own word. The own word wins where there is
    // one, giving "Surname" in the heading; "Business" has none and stays.
    terms[93] = {"Last Name", "Surname"};
    zolTermDefinitions::gp_SetTerms(terms);
    G::gbLookupSelectMode = true;
    ASSERT_TRUE(G::gfb_SetUpNamesLookup());
    EXPECT_EQ(G::giLookupTable, kNamesLookupTable);
    EXPECT_EQ(G::giLookupColCount, 10);
    EXPECT_EQ(G::gLookupColumns[0].Caption, " F7\r\nBusiness");
    EXPECT_EQ(G::gLookupColumns[3].Caption, " F4\r\nSurname");
    EXPECT_EQ(G::gLookupColumns[2].Width, 0);
    EXPECT_EQ(G::giLookupSortKey, 1);
    struct Case {
        int col, key, scan;
        QString field, pad;
    };
    const Case cases[] = {
        {1, 1, -1, "ARCode", "--A/R Code"},   {2, 9, -1, "PhoneIndex", "--Phone"},
        {3, 2, -1, "LastName", "--Last Name"}, {8, 3, -1, "Zip", "--Zip Code"},
        {0, 5, -1, "Business", "--Business"},  {9, 4, -1, "Mail", "--Mail Code"},
        {4, 7, -1, "FirstName", "--First Name"}, {6, 2, 8, "City", "--City"},
    };
    // The pad captions do not follow the site's terms: column 3 still gives "--Last Name" although
    // its heading reads "Surname". The city again borrows a key, 2 for the last name, and is
    // scanned on field 8.
    for (const Case& c : cases) {
        G::gp_SetNamesOrder(c.col);
        EXPECT_EQ(G::giLookupSortKey, c.key) << c.pad.toStdString();
        EXPECT_EQ(G::giLookupScanField, c.scan);
        EXPECT_EQ(G::gsLookupSortField, c.field);
        EXPECT_EQ(G::gsLookupPadCaption, c.pad);
        EXPECT_EQ(G::gsLookupCaption, "Find Customer Name");
    }
    rk_LookupGrid g;
    // The trailing blank checks that the answered code is trimmed.
    namesRow(g, 2, "C0042 ");
    RecordingWindow w;
    G::gp_NamesLookupEvent(3, g, w);
    EXPECT_EQ(G::gsLookupResult, "") << "no balances are verified";
    // Action 1 answers the code as the accept does, but leaves the window open.
    G::gp_NamesLookupEvent(1, g, w);
    EXPECT_EQ(G::gsLookupResult, "C0042");
    EXPECT_EQ(w.unloads, 0);
    // Emptied so that the accept has to write the code itself instead of passing on what action 1
    // left.
    G::gsLookupResult.clear();
    G::gp_NamesLookupEvent(0, g, w);
    EXPECT_EQ(G::gsLookupResult, "C0042");
    EXPECT_EQ(w.unloads, 1);
    EXPECT_TRUE(boxes().isEmpty());
    // The terms are global too; the empty list keeps this test's words out of the tests that
    // follow.
    zolTermDefinitions::gp_SetTerms({});
}

// Outside pick mode (browsing customers): the sort column is the last name, the buttons
// carry their captions with Add shown and action 2 hidden, and accept disables the window,
// ends a wildcard search and hands over to the customer window before it closes.
TEST_P(LookupSetUp, NamesLookupOutsidePickModeButtonsAndAccept) {
    struct Case {
        bool pick;
        int sortCol;
        bool action2, add;
        QString caption;
        QStringList calls;
    };
    const Case cases[] = {
        {true, 0, true, false, "Find Customer Name", {"unload"}},
        {false, 3, false, true, "Name Lookup", {"disabled", "not ready", "customer", "unload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Also empties the result, so the second case cannot pass on the code answered in the
        // first.
        G::reset();
        G::gbLookupSelectMode = c.pick;
        ASSERT_TRUE(G::gfb_SetUpNamesLookup());
        EXPECT_EQ(G::giLookupNamesSort, c.sortCol);
        EXPECT_EQ(G::gsLookupActionCaption[0], "View &Detail   F2");
        EXPECT_EQ(G::gsLookupActionCaption[1], "Custom Lists");
        EXPECT_EQ(G::gsLookupActionCaption[3], "Verify Balances");
        EXPECT_TRUE(G::gbLookupActionVisible[3]);
        EXPECT_FALSE(G::gbLookupActionVisible[4]);
        EXPECT_FALSE(G::gbLookupActionEnabled[3]) << "no balance to verify against";
        EXPECT_FALSE(G::gbLookupAddEnabled) << "nothing here adds a customer";
        EXPECT_TRUE(G::gbLookupActionEnabled[0]);
        EXPECT_TRUE(G::gbLookupActionEnabled[1]);
        G::gp_SetNamesOrder(G::giLookupLastNameCol);
        EXPECT_EQ(G::gsLookupCaption, c.caption);
        EXPECT_EQ(G::gbLookupActionVisible[2], c.action2);
        EXPECT_EQ(G::gbLookupAddVisible, c.add);
        rk_LookupGrid g;
        namesRow(g, 1, "C0007");
        RecordingWindow w;
        // Switched on beforehand, so that it shows whether the accept ends it: it stays on when
        // picking and goes off when browsing.
        rk_DataGrid::gbLookupWildcard = true;
        // Writes into the window's own call list, which fixes the place of the hand-over: after
        // the window is disabled and before it is unloaded.
        G::gp_SetCustomerWindow([&] { w.calls << "customer"; });
        G::gp_NamesLookupEvent(0, g, w);
        // The callback refers to w, which ends with this pass of the loop, so it must not stay
        // registered.
        G::gp_SetCustomerWindow({});
        EXPECT_EQ(G::gsLookupResult, "C0007");
        EXPECT_EQ(w.calls, c.calls);
        EXPECT_EQ(rk_DataGrid::gbLookupWildcard, c.pick) << "a browsing accept ends the wildcard search";
        // The pick case leaves the wildcard search on, and as a global it would reach later
        // searches.
        rk_DataGrid::gbLookupWildcard = false;
    }
}

// No window of this program opens the names lookup, so its table gets a slot here.
TEST_P(LookupSetUp, NamesCodeTextIsTheBusinessOfTheAnsweredCode) {
    constexpr int t = kNamesLookupTable;
    openNames();
    addName(1, "C0042", "O'Brien Hardware");
    addName(2, "C0007", QString::fromUtf8("Café Nord"));
    G::giLookupTable = t;
    G::giLookupSortKey = 1;
    G::gsLookupResult = "C0042";
    EXPECT_EQ(G::gfs_NamesCodeText().trimmed(), "O'Brien Hardware");
    // A code that is found moves the order on to key 5, the business.
    EXPECT_EQ(G::giLookupSortKey, 5);
    G::gsLookupResult = "C0007";
    EXPECT_EQ(G::gfs_NamesCodeText().trimmed(), QString::fromUtf8("Café Nord"));
    // Put back to 1, because the code found before left 5 and the last check would otherwise prove
    // nothing.
    G::giLookupSortKey = 1;
    G::gsLookupResult = "C9999";
    EXPECT_EQ(G::gfs_NamesCodeText(), "");
    EXPECT_EQ(G::giLookupSortKey, 1) << "an unknown code leaves the order";
}

// Each opening starts from a freshly loaded window: what the customers' set-up gave the
// buttons and the exit caption is not carried into the next lookup's set-up.
TEST_P(LookupSetUp, EverySetUpStartsFromTheWindowsOwnButtons) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool action3;
        QString exit;
    };
    const Case cases[] = {
        {"vendors", [] { G::gfb_SetUpVendorLookup(); }, true, ""},
        {"items", [] { G::gfb_SetUpInventoryLookup(); }, false, "Esc Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Browsing changes the buttons most: it gives them captions, disables action 3 and Add,
        // hides action 2 and shows Add. Each of these must be undone by the next set-up.
        G::gbLookupSelectMode = false;
        ASSERT_TRUE(G::gfb_SetUpNamesLookup());
        G::gp_SetNamesOrder(G::giLookupLastNameCol);
        ASSERT_EQ(G::gsLookupExitCaption, "");
        // Set by hand, because the names set-up leaves the caption empty and the vendors' set-up
        // could not be seen to clear it. The items' set-up gives this same text itself.
        G::gsLookupExitCaption = "Esc Cancel";
        G::gbLookupSelectMode = true;
        c.setUp();
        for (int i = 0; i < G::kLookupActions; ++i) {
            EXPECT_EQ(G::gsLookupActionCaption[i], "") << i;
            EXPECT_TRUE(G::gbLookupActionEnabled[i]) << i;
            // Action 3 is visible only where the case says so: for the items the condition is
            // false at 3 and true for the rest, for the vendors it is true throughout.
            EXPECT_EQ(G::gbLookupActionVisible[i], i != 3 || c.action3) << i;
        }
        EXPECT_FALSE(G::gbLookupAddVisible);
        EXPECT_TRUE(G::gbLookupAddEnabled);
        EXPECT_EQ(G::gsLookupExitCaption, c.exit);
    }
}

TEST_P(LookupSetUp, InventoryAcceptClosesTheWindowAndKeepsThePicks) {
    G::gfb_SetUpInventoryLookup();
    ASSERT_TRUE(fill());
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "4", grid));
    RecordingWindow w;
    G::gp_InventoryLookupEvent(0, grid, w);
    EXPECT_EQ(w.unloads, 1);
    EXPECT_TRUE(w.unloadingSeen);
    EXPECT_FALSE(G::gbLookupUnloading);
    // The placeholder and the one pick: closing the window leaves the list for the caller to read.
    ASSERT_EQ(D::gLookupSelections.size(), 2u);
    EXPECT_EQ(D::gLookupSelections[1].Quantity, 4);
}

TEST_P(LookupSetUp, QuantityCommitTable) {
    // Under the vendor filter the item on row 1 is one of ACME's, so the vendor noted in the pick
    // is known in advance.
    G::gsLookupVendor = "ACME";
    G::gfb_SetUpInventoryLookup();
    ASSERT_TRUE(fill());
    struct Case {
        QString text;
        bool accepted;
        QString cell;
        double quantity;
    };
    // Accepted are digits with at most one point, blanks around them, zero and nothing at all; the
    // cell shows the number tidied, ".5" as "0.5", and zero as blank. A sign, a comma, a second
    // point or an exponent is refused.
    const Case cases[] = {
        {"5", true, "5", 5},       {"2.5", true, "2.5", 2.5}, {".5", true, "0.5", 0.5}, {" 7 ", true, "7", 7},
        {"0", true, "", 0},        {"", true, "", 0},         {"-2", false, "", 0},     {"abc", false, "", 0},
        {"1,000", false, "", 0},   {"1.2.3", false, "", 0},   {"+3", false, "", 0},     {"1e3", false, "", 0},
    };
    for (const Case& c : cases) {
        // Back to the placeholder alone, so that each text is a first commit for its item.
        D::gLookupSelections.assign(1, LookupSelection{});
        grid.setTextMatrix(1, 0, "");
        // The quantity is held in the grid and in the page copy; both are blanked, so neither can
        // show the case before.
        D::gLookupPage[1][0] = "";
        const bool ok = G::gfb_CommitQuantity(1, c.text, grid);
        EXPECT_EQ(ok, c.accepted) << c.text.toStdString();
        EXPECT_EQ(grid.TextMatrix(1, 0), c.cell) << c.text.toStdString();
        EXPECT_EQ(D::gLookupPage[1][0], c.cell);
        if (c.accepted) {
            EXPECT_TRUE(boxes().isEmpty());
            ASSERT_EQ(D::gLookupSelections.size(), 2u) << c.text.toStdString() << ": a first commit adds an entry";
            // This holds for "0" and for an empty text too: as a first commit they add an entry
            // with the item's code and quantity 0, while on an existing pick they withdraw it.
            EXPECT_EQ(D::gLookupSelections[1].ItemCode, slAt(1));
            EXPECT_EQ(D::gLookupSelections[1].VendorCode, "ACME");
            EXPECT_EQ(D::gLookupSelections[1].Quantity, c.quantity);
            // An entry carries its own position in the list.
            EXPECT_EQ(D::gLookupSelections[1].Index, 1);
        } else {
            EXPECT_EQ(boxes(), QStringList{G::kQtyRefusedText + "|"}) << c.text.toStdString();
            EXPECT_EQ(D::gLookupSelections.size(), 1u) << "a refused quantity picks nothing";
        }
    }
}

TEST_P(LookupSetUp, WithdrawAndPickAgain) {
    G::gfb_SetUpInventoryLookup();
    ASSERT_TRUE(fill());
    const QString a = slAt(1), b = slAt(2);
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "5", grid));
    ASSERT_TRUE(G::gfb_CommitQuantity(2, "3", grid));
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "6", grid));
    // The placeholder, a and b: the 6 replaced the 5 in entry 1.
    ASSERT_EQ(D::gLookupSelections.size(), 3u) << "a second commit rewrites the entry";
    EXPECT_EQ(pickOf(a)->Quantity, 6);
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "0", grid));
    EXPECT_EQ(pickOf(a), nullptr) << "withdrawn";
    // The withdrawn entry is blanked but stays in the list, so b keeps its place at 2 and the next
    // pick of a goes to 3.
    EXPECT_EQ(D::gLookupSelections[1].ItemCode, "");
    EXPECT_EQ(D::gLookupSelections[1].Quantity, 0);
    ASSERT_TRUE(G::gfb_CommitQuantity(1, "2", grid));
    ASSERT_EQ(D::gLookupSelections.size(), 4u) << "picked again: a new entry";
    EXPECT_EQ(D::gLookupSelections[3].ItemCode, a);
    EXPECT_EQ(D::gLookupSelections[3].Index, 3);
    EXPECT_EQ(D::gLookupSelections[3].Quantity, 2);
    EXPECT_EQ(pickOf(b)->Quantity, 3);
    // A page read again shows each live pick, and nothing for the withdrawn one.
    ASSERT_TRUE(G::gfb_CommitQuantity(2, "", grid));
    ASSERT_TRUE(D::gfb_ReloadFirstPage(grid));
    // Trimmed, because a row without a pick is formatted with a single blank in this cell.
    EXPECT_EQ(grid.TextMatrix(1, 0).trimmed(), "2");
    EXPECT_EQ(grid.TextMatrix(2, 0).trimmed(), "");
    // A row without an item: nothing picked.
    const size_t before = D::gLookupSelections.size();
    // Only the page copy loses its S/L. The commit reads the code from there, so it accepts the 9
    // but blanks the cell and adds no entry.
    D::gLookupPage[4][G::giLookupSLCol] = "";
    ASSERT_TRUE(G::gfb_CommitQuantity(4, "9", grid));
    EXPECT_EQ(grid.TextMatrix(4, 0), "");
    EXPECT_EQ(D::gLookupSelections.size(), before);
}

TEST_P(LookupSetUp, ProposalsBringTheItemUpToItsMaximum) {
    addStockItem(101, "   90001", 10, 2, 3);
    addStockItem(102, "   90002", 0, 0, 0);
    addStockItem(103, "   90003", 10, 2, 7.5f);
    // Marks the shared item record, which still holds the last item inserted; a proposal that read
    // its item into this record and left it there would lose the mark.
    zolDBRK_Inventory::gInventoryRec.Description = "KEPT";
    struct Case {
        QString sl;
        double proposal;
    };
    // The proposal is the maximum less what is on order and on hand: 10 - 2 - 3 = 5 and 10 - 2 -
    // 7.5 = 0.5. With a maximum of 0 nothing is left to order and 1 is proposed, as for a code
    // that is not found.
    const Case cases[] = {{"9000.1", 5}, {"9000.2", 1}, {"9000.3", 0.5}, {"9999.9", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(G::gfd_ProposedQuantity(c.sl), c.proposal) << c.sl.toStdString();
        EXPECT_EQ(zolDBRK_Inventory::gInventoryRec.Description, "KEPT") << "the item record is left as it was";
    }
}

// The engine name is the test parameter, so each test of this fixture runs once on SQLite and once
// on PostgreSQL, unless its set-up skips.
INSTANTIATE_TEST_SUITE_P(Engines, LookupSetUp, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
