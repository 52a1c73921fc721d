/*
 * Fills the global set-up state for one of three lookups (items, vendors or names) and acts on
 * what the user accepts there. One layout is in force at a time, because each set-up overwrites
 * the same column list, table number and sort settings. A set-up has to run before its order
 * function, which reads the columns it left; the item set-up calls its own order function, the
 * other two do not. An accept puts a vendor or AR code in gsLookupResult, while item picks gather
 * in rk_DataGrid::gLookupSelections as quantities are committed. The rule for which rows may show
 * exists twice, as an SQL condition and as a test on a row in memory, and the two have to agree.
 */
#include "lookup/GridSetUpBackOffice.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/zolFormats.h"
#include "common/zolTermDefinitions.h"
#include "lookup/rk_DataGrid.h"
#include "lookup/rk_LookupGrid.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Names.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrMain.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <exception>

namespace GridSetUpBackOffice {

std::vector<LookupColumn> gLookupColumns;
int giLookupTable = 0;
int giLookupSortKey = 0;
int giLookupColCount = 0;
int giLookupPageRows = 0;
int giLookupGridRows = 0;
int giLookupFirstCol = 0;
int giLookupSortFieldNo = 0;
int giLookupScanField = -1;
QString gsLookupSortField;
bool gbLookupUpcSort = false;
int giLookupItemFilter = 0;
int giLookupItemSort = 0;
QString gsLookupSearch;
std::vector<qint32> gLookupColEdges;
bool gbLookupUnloading = false;
bool gbLookupSelectMode = false;
QString gsLookupResult;
QString gsLookupVendor;
QString gsLookupDept, gsLookupSLFrom, gsLookupSLTo;
bool gbLookupSortBySL = false;

// A set-up writes just the positions of its own layout, so the others keep what an earlier lookup
// left. After a vendor lookup, for instance, giLookupVendorCodeCol is still 1 while the names
// layout is in force. Read a position only under the layout that sets it.
int giLookupDescriptionCol = 0, giLookupSubDescCol = 0, giLookupSLCol = 0, giLookupItemIDCol = 0, giLookupUPCCol = 0,
    giLookupDeptCodeCol = 0, giLookupDeptNameCol = 0, giLookupOnOrderCol = 0, giLookupThisStoreQtyCol = 0,
    giLookupOtherStoreQtyCol = 0, giLookupVendorCol = 0, giLookupPriceCol = 0, giLookupUIDCol = 0;
int giLookupVendorCodeCol = 0, giLookupBusinessCol = 0, giLookupLastNameCol = 0, giLookupZipCol = 0;
int giLookupARCodeCol = 0, giLookupFirstNameCol = 0, giLookupStreetCol = 0, giLookupCityCol = 0, giLookupStateCol = 0,
    giLookupMailCodeCol = 0, giLookupPhoneCol = 0;
int giLookupVendorSort = 0, giLookupNamesSort = 0;
QString gsLookupCaption, gsLookupPadCaption, gsLookupExitCaption;
bool gbLookupAltButtons = false;
QString gsLookupActionCaption[kLookupActions];
// The initialiser lists spell out kLookupActions values. If that constant grows, the extra
// elements start as false here until defaultWindowState sets them to true.
bool gbLookupActionVisible[kLookupActions] = {true, true, true, true, true};
bool gbLookupActionEnabled[kLookupActions] = {true, true, true, true, true};
bool gbLookupAddVisible = false, gbLookupAddEnabled = true;
QString gsPickSL, gsPickQty;

namespace {
const QString kDeleted = QStringLiteral("D");

QString trimmed(const QVariant& v) { return v.toString().trimmed(); }
constexpr qint32 kWhite = 0xFFFFFF;
LookupOpener gOpener;
// Runs whatever events are pending, so other handlers can run and change the state of this
// namespace before the call returns.
void yield() { QCoreApplication::processEvents(); }

// The store number of a store text; a text that is not a number gives 0.
int storeNumber(const QString& store) { return static_cast<int>(rk_Conv::ValOrZero(store.trimmed())); }

// The accept handlers' close of the window, with gbLookupUnloading held meanwhile.
std::function<void()>& customerWindow() {
    // A function-local static exists from the first call on, whatever the start-up order of other
    // globals. The reference returned lets gp_SetCustomerWindow assign the very object that the
    // names accept calls.
    static std::function<void()> show;
    return show;
}

// The window as it is loaded: its own captions, every action shown and pressable, cmdAdd
// hidden. A set-up starts from here, as each opening starts from a freshly loaded window.
void defaultWindowState() {
    gsLookupCaption.clear();
    gsLookupPadCaption.clear();
    gsLookupExitCaption.clear();
    gbLookupAltButtons = false;
    for (int i = 0; i < kLookupActions; ++i) {
        gsLookupActionCaption[i].clear();
        gbLookupActionVisible[i] = true;
        gbLookupActionEnabled[i] = true;
    }
    gbLookupAddVisible = false;
    gbLookupAddEnabled = true;
}

// The flag is up only while Unload runs, so code reached from the unloading can tell that the
// window is closing. A throw from Unload skips the last line, which is why the item accept lowers
// the flag in its own catch.
void unloadWindow(LookupWindow& window) {
    gbLookupUnloading = true;
    window.Unload();
    gbLookupUnloading = false;
}

// The vendor and names set-ups' common column: plain text on white.
LookupColumn plain(const QString& caption, qint16 field, qint32 width, qint16 alignment) {
    return {caption, field, lkPlain, width, alignment, kWhite};
}
// The shortcut key goes on the first header line and the column's name on the second.
QString twoLines(const QString& key, const QString& name) { return key + QStringLiteral("\r\n") + name; }
// Blanks and case are ignored, so "d " counts as deleted. A null flag reads as empty text and
// counts as not deleted, as the IS NULL branch of the SQL condition has it.
bool isDeleted(const QVariant& flag) { return trimmed(flag).compare(kDeleted, Qt::CaseInsensitive) == 0; }
}  // namespace

// The position numbers, the order of the column list and the rows of the order table in
// gp_SetInventoryOrder all describe the same columns. Moving or inserting a column means changing
// all three, and the count as well.
void gp_ItemLayout(int thisStore, int otherStore) {
    constexpr qint32 white = 0xFFFFFF;
    giLookupFirstCol = 1;
    giLookupDescriptionCol = 1;
    giLookupSubDescCol = 2;
    giLookupSLCol = 3;
    giLookupItemIDCol = 4;
    giLookupUPCCol = 5;
    giLookupDeptCodeCol = 6;
    giLookupDeptNameCol = 7;
    giLookupOnOrderCol = 8;
    giLookupThisStoreQtyCol = 9;
    giLookupOtherStoreQtyCol = 10;
    giLookupColCount = 11;
    // One edge for each of the eleven columns, all starting at 0.
    gLookupColEdges.assign(11, 0);
    const auto store = [](int n) { return QStringLiteral("Store %1 Qty").arg(n); };
    // Columns 0, 9 and 10 carry kNoField, which is what makes gp_SetInventoryOrder turn them down
    // as sort columns. Column 7 has width 0 and so is hidden, yet it keeps its place so that the
    // positions after it hold.
    gLookupColumns = {
        {QStringLiteral("Qty"), kNoField, lkPlain, 800, 1, white},
        {QStringLiteral("Description"), kItemDescription, lkPlain, 2400, 1, white},
        {QStringLiteral("SubDesc."), 3, lkPlain, 1500, 1, white},
        {QStringLiteral(" S/L"), kItemSL, lkSL, 800, 1, white},
        {QStringLiteral("Item ID"), kItemItemID, lkPlain, 1500, 1, white},
        {QStringLiteral("UPC Code"), kUpcUPC, lkUPC, 1200, 1, white},
        {QStringLiteral("Dept Code"), kItemDeptCode, lkPlain, 1000, 1, white},
        {QString(), 0, lkPlain, 0, 0, 0},
        {QStringLiteral("On Order"), 17, lkPlain, 1000, 4, white},
        {store(thisStore), kNoField, lkQuantity, 1000, 4, white},
        {store(otherStore), kNoField, lkQuantity, 1100, 4, white},
    };
}

// The vendor text is not looked at: with filter 0 and a blank vendor, only items with a blank
// vendor code qualify.
bool gfb_VendorFiltered() { return giLookupItemFilter == 0; }

// ---- The item lookup ----

bool gfb_SetUpInventoryLookup() {
    // The filter follows this Add's vendor criterion, so a blank criterion after a
    // vendor's lookup lists every item and a vendor after a blank one lists only its own.
    giLookupItemFilter = gsLookupVendor.trimmed().isEmpty() ? 1 : 0;
    gsLookupSearch.clear();
    // Has to come before gp_SetInventoryOrder, which sets the captions and hides an action; the
    // other way round these defaults would wipe them out.
    defaultWindowState();
    // The store of this site is named first.
    const int source = storeNumber(fwrGlobal::gsSourceStore);
    const int destination = storeNumber(fwrGlobal::gsDestinationStore);
    // With source 1, destination 2 and this site being store 2, the captions read "Store 2 Qty"
    // and then "Store 1 Qty". When the site is not the destination, the source comes first.
    const bool atDestination = destination == zolDBRK_Common::gCommonRec.StoreNumber;
    gp_ItemLayout(atDestination ? destination : source, atDestination ? source : destination);
    giLookupPageRows = giLookupGridRows;
    fwrGlobal::gbAlphaItemCodes = true;
    giLookupTable = fwrDBRK_Interface::fwrInventory;
    giLookupSortFieldNo = kItemDescription;
    // giLookupItemSort counts from the first sortable column, so the first-column offset is added
    // back: 0 + 1 gives column 1, the description. The column goes into a variable because
    // gp_SetInventoryOrder takes it by reference and may change it.
    int col = giLookupItemSort + giLookupFirstCol;
    gp_SetInventoryOrder(col);
    return true;
}

// Turns a grid column into a key number, an SQL sort field and a pad caption by looking up its row
// in a fixed table. The item layout has to be in force, since the table follows that layout's
// column order.
void gp_SetInventoryOrder(int& col) {
    giLookupScanField = -1;
    // Out-of-range columns and those without a table field fall back to the description: 0, 9, 10
    // and 11 all become 1. The caller sees the corrected number through the reference.
    if (col < 0 || col >= static_cast<int>(gLookupColumns.size()) || gLookupColumns[col].FieldNo == kNoField) col = 1;
    // Position counted from the first column after the quantity, used as the index into the order
    // table: the UPC column 5 gives 4.
    const int p = col - giLookupFirstCol;
    const bool vendorOnly = giLookupItemFilter == 0;
    gsLookupCaption = QStringLiteral("Find Inventory Item");
    gsLookupExitCaption = QStringLiteral("Esc Cancel");
    gbLookupActionVisible[3] = false;
    gbLookupAltButtons = vendorOnly;
    if (p == 1 && vendorOnly) {
        // Refused before anything changes, so the order in force stays whole.
        rk_Prompt::show(QStringLiteral("Sort vendors by sub-description is not available"));
        return;
    }
    giLookupSortFieldNo = gLookupColumns[col].FieldNo;
    gbLookupUpcSort = false;
    giLookupItemSort = p;
    // The same sort runs on a different key number when one vendor's items are shown. Sorting by
    // description uses key 5 under the vendor filter and key 3 for all items.
    struct Order {
        int vendorKey, allKey;
        const char* field;
        const char* pad;
    };
    // Indexed by p, so the rows stay in column order. The row of nulls at index 6 holds the place
    // of the hidden department name column, which is handled before the table is read.
    static const Order orders[] = {
        {5, 3, "Description", "--Description"}, {4, 4, "SubDescription", "--SubDescription"},
        {6, 1, "SL", "--SL"},                   {7, 2, "ItemID", "--Item ID"},
        {2, 2, "UPC", "--UPC"},                 {8, 8, "DeptCode", "--Dept Code"},
        {0, 0, nullptr, nullptr},               {6, 6, "VendorCode", "---Vendor"},
    };
    // The item layout gives p from 0 to 7 at this point; the test guards the table index should
    // the layout gain sortable columns.
    if (p < 0 || p >= static_cast<int>(std::size(orders))) return;
    // The department name has no key, so its field is marked for a row-by-row search and the user
    // is told that it cannot be sorted. Returning here keeps the null texts of its table row from
    // being used.
    if (p == 6) {
        giLookupSortKey = 0;
        giLookupScanField = gLookupColumns[col].FieldNo;
        rk_Prompt::show(QStringLiteral("Display Only - No Sorting Available"), QStringLiteral("Department Name"));
        return;
    }
    const Order& o = orders[p];
    giLookupSortKey = vendorOnly ? o.vendorKey : o.allKey;
    gbLookupUpcSort = p == 4;
    gsLookupSortField = QLatin1String(o.field);
    gsLookupPadCaption = QLatin1String(o.pad);
}

// Only action 0 does anything here, and it leaves gsLookupResult alone, because the item picks
// were already recorded by gfb_CommitQuantity.
void gp_InventoryLookupEvent(int action, rk_LookupGrid&, LookupWindow& window) {
    if (action != 0) return;
    try {
        // Pending events are dealt with while the window still exists, before it is unloaded.
        yield();
        unloadWindow(window);
    } catch (const std::exception& e) {
        // The throw may have come out of Unload with the flag still up, so it is lowered before
        // the message box and the shutdown.
        gbLookupUnloading = false;
        rk_Prompt::show(QStringLiteral("Error 0 ") + QString::fromLocal8Bit(e.what()) +
                        QStringLiteral(" has occurred Program will shutdown"));
        fwrMain::ShutDown(1);
    }
}

// ---- The vendor lookup ----

QString gfs_SelectVendor() {
    gbLookupSelectMode = true;
    // Emptied before the window opens, so a cancel, or having no opener installed, answers an
    // empty code and not the one from an earlier lookup.
    gsLookupResult.clear();
    if (gfb_SetUpVendorLookup()) gp_OpenLookup();
    // Pick mode lasts only for this call; the names lookup reads the same flag to tell picking
    // from browsing.
    gbLookupSelectMode = false;
    return gsLookupResult;
}

// Lays out the columns without choosing an order. gp_SetVendorOrder still has to run to set the
// key, the SQL sort field, the scan field and the captions.
bool gfb_SetUpVendorLookup() {
    defaultWindowState();
    giLookupFirstCol = 0;
    giLookupBusinessCol = 0;
    giLookupVendorCodeCol = 1;
    giLookupLastNameCol = 2;
    giLookupFirstNameCol = 3;
    giLookupStreetCol = 4;
    giLookupCityCol = 5;
    giLookupStateCol = 6;
    giLookupZipCol = 7;
    gLookupColEdges.assign(8, 0);
    giLookupColCount = 8;
    giLookupPageRows = giLookupGridRows;
    gsLookupSearch.clear();
    // The list order has to match the positions assigned above and the two text tables in
    // gp_SetVendorOrder.
    gLookupColumns = {
        plain(QStringLiteral("F4 Vendor"), 2, 4000, 1),      plain(QStringLiteral("F5 Vendor Code"), 1, 1300, 1),
        plain(QStringLiteral("F6 Last Name"), 3, 2200, 1),   plain(QStringLiteral(" First Name"), 6, 1500, 1),
        plain(QStringLiteral("Street Address"), 7, 2800, 1), plain(QStringLiteral("City"), 8, 1400, 1),
        plain(QStringLiteral("State"), 9, 600, 4),           plain(QStringLiteral("F8 Zip"), 4, 1000, 1),
    };
    giLookupTable = fwrDBRK_Interface::fwrVendors;
    giLookupSortKey = 0;
    giLookupSortFieldNo = gLookupColumns[0].FieldNo;
    gbLookupUpcSort = false;
    return true;
}

// Vendor, code, last name and zip have keys of their own; the other columns keep the vendor order
// and are searched by scanning. Choosing City (column 5) gives key 2, sort field 2 and scan field
// 8, with "--City" under the pad.
void gp_SetVendorOrder(int col) {
    // The bound is the size of the layout in force, while the text tables below have eight
    // entries, so the vendor layout has to be set up first. With no layout at all, every column is
    // refused.
    if (col < 0 || col >= static_cast<int>(gLookupColumns.size())) return;
    giLookupScanField = -1;
    giLookupSortFieldNo = gLookupColumns[col].FieldNo;
    giLookupVendorSort = col;
    gbLookupUpcSort = false;
    static const char* const fields[] = {"BUSINESS", "VENDCODE", "LASTNAME", "FIRSTNAME",
                                         "ADDRESS",  "CITY",     "STATE",    "ZIP"};
    static const char* const pads[] = {"--Vendor", "--AP Code", "--Last Name", "--First Name",
                                       "--Street", "--City",    "--State",     "--Zip Code"};
    switch (col) {
    case 0: giLookupSortKey = 2; break;
    case 1: giLookupSortKey = 1; break;
    case 2: giLookupSortKey = 3; break;
    case 7: giLookupSortKey = 4; break;
    default:
        // No key of its own: the business order, the column searched row by row.
        giLookupSortKey = 2;
        giLookupSortFieldNo = gLookupColumns[0].FieldNo;
        giLookupScanField = gLookupColumns[col].FieldNo;
        break;
    }
    // While scanning, the rows come in business order, so that is the SQL field named, not the
    // column being searched.
    gsLookupSortField = QLatin1String(giLookupScanField >= 0 ? fields[0] : fields[col]);
    gsLookupPadCaption = QLatin1String(pads[col]);
    gsLookupCaption = QStringLiteral("Find Vendor");
    gsLookupExitCaption = QStringLiteral("Esc Cancel");
    gbLookupAltButtons = false;
}

void gp_VendorLookupEvent(int action, rk_LookupGrid& grid, LookupWindow& window) {
    if (action != 0) return;
    // Data rows start at 1, so a grid with no current row, or one on the header, answers from the
    // first data row.
    const int row = grid.Row < 1 ? 1 : grid.Row;
    // Read from the grid before the window that shows it is unloaded.
    gsLookupResult = grid.TextMatrix(row, giLookupVendorCodeCol).trimmed();
    unloadWindow(window);
}

// ---- The names lookup ----

bool gfb_SetUpNamesLookup() {
    using zolTermDefinitions::gfs_TermText;
    // Goes first because the button captions and states set further down would otherwise be reset.
    defaultWindowState();
    giLookupTable = kNamesLookupTable;
    giLookupBusinessCol = 0;
    giLookupARCodeCol = 1;
    giLookupPhoneCol = 2;
    giLookupLastNameCol = 3;
    giLookupFirstNameCol = 4;
    giLookupStreetCol = 5;
    giLookupCityCol = 6;
    giLookupStateCol = 7;
    giLookupZipCol = 8;
    giLookupMailCodeCol = 9;
    gLookupColEdges.assign(10, 0);
    giLookupColCount = 10;
    giLookupPageRows = giLookupGridRows;
    // The list order has to match the positions above and the rows of the order table in
    // gp_SetNamesOrder. The phone column has width 0, so it is hidden but still holds column 2.
    gLookupColumns = {
        plain(twoLines(QStringLiteral(" F7"), gfs_TermText(QStringLiteral("50"))), 2, 3900, 1),
        plain(twoLines(QStringLiteral(" F6"), QStringLiteral(" AR Code")), 1, 1300, 1),
        plain(QStringLiteral(" Phone"), 51, 0, 1),
        plain(twoLines(QStringLiteral(" F4"), gfs_TermText(QStringLiteral("94"))), 3, 2200, 1),
        plain(twoLines(QStringLiteral(" F5"), gfs_TermText(QStringLiteral("93"))), 6, 1500, 1),
        plain(QStringLiteral("Street Address"), 7, 2800, 1),
        plain(QStringLiteral("City"), 8, 1400, 1),
        plain(QStringLiteral("State"), 9, 600, 4),
        plain(twoLines(QStringLiteral(" F8"), QStringLiteral("Zip")), 4, 700, 1),
        plain(twoLines(QStringLiteral(" F9"), QStringLiteral("MC")), 5, 450, 4),
    };
    giLookupSortKey = 1;
    giLookupSortFieldNo = gLookupColumns[giLookupLastNameCol].FieldNo;
    // Browsing starts again on last name at each opening, while pick mode keeps the sort column
    // used before.
    if (!gbLookupSelectMode) giLookupNamesSort = giLookupLastNameCol;
    giLookupFirstCol = 0;
    gbLookupUpcSort = false;
    // A null entry leaves the caption empty, which lets the window keep its own text for that
    // button.
    const char* captions[kLookupActions] = {"View &Detail   F2", "Custom Lists", nullptr, "Verify Balances", nullptr};
    for (int i = 0; i < kLookupActions; ++i)
        if (captions[i]) gsLookupActionCaption[i] = QLatin1String(captions[i]);
    gbLookupActionVisible[3] = true;
    gbLookupActionVisible[4] = false;
    // Offered, as the customers' lookup always offers it, but nothing to press: this program
    // has no sales to compute a customer's balance from, and a balance not computed from
    // the customer's records is none to store over the one kept.
    gbLookupActionEnabled[3] = false;
    // Nor does this program add customers: the Add that browsing shows stays unpressable.
    gbLookupAddEnabled = false;
    return true;
}

// Reads key, field name and pad caption from the row for the column, then corrects the columns
// that are searched by scanning. The names layout has to be in force, because the bound is its
// column count and the table has ten rows to match.
void gp_SetNamesOrder(int col) {
    if (col < 0 || col >= static_cast<int>(gLookupColumns.size())) return;
    giLookupScanField = -1;
    giLookupSortFieldNo = gLookupColumns[col].FieldNo;
    giLookupNamesSort = col;
    struct Order {
        int key;
        const char* field;
        const char* pad;
    };
    // By grid column of the names layout.
    static const Order orders[] = {
        {5, "Business", "--Business"}, {1, "ARCode", "--A/R Code"},     {9, "PhoneIndex", "--Phone"},
        {2, "LastName", "--Last Name"}, {7, "FirstName", "--First Name"}, {2, "Address", "--Street"},
        {2, "City", "--City"},          {2, "STATE", "--State"},          {3, "Zip", "--Zip Code"},
        {4, "Mail", "--Mail Code"},
    };
    const Order& o = orders[col];
    giLookupSortKey = o.key;
    // Street, city and state are searched row by row. For City (column 6) the scan field becomes 8
    // and the sort field number goes back to 2, that of the business column.
    if (col == giLookupStreetCol || col == giLookupCityCol || col == giLookupStateCol) {
        giLookupSortFieldNo = gLookupColumns[0].FieldNo;
        giLookupScanField = gLookupColumns[col].FieldNo;
    }
    gsLookupSortField = QLatin1String(o.field);
    gsLookupPadCaption = QLatin1String(o.pad);
    gsLookupCaption = gbLookupSelectMode ? QStringLiteral("Find Customer Name") : QStringLiteral("Name Lookup");
    if (gbLookupSelectMode) gsLookupExitCaption = QStringLiteral("Esc Cancel");
    else {
        // Browsing swaps the third action for the Add button; in pick mode both stay as
        // defaultWindowState left them.
        gbLookupActionVisible[2] = false;
        gbLookupAddVisible = true;
    }
    gbLookupAltButtons = false;
}

void gp_NamesLookupEvent(int action, rk_LookupGrid& grid, LookupWindow& window) {
    const int row = grid.Row < 1 ? 1 : grid.Row;
    switch (action) {
    case 0:
        gsLookupResult = grid.TextMatrix(row, giLookupARCodeCol).trimmed();
        if (!gbLookupSelectMode) {
            // Browsing, not picking: the customer is opened in its own window, and this
            // one takes no more input while it closes.
            window.setWindowEnabled(false);
            rk_DataGrid::gbLookupWildcard = false;
            // Lets the disabling take effect, and anything already queued run, before the customer
            // window is shown.
            QCoreApplication::processEvents();
            window.setFormReady(false);
            // Calling an empty std::function throws, so with nothing installed the step is passed
            // over and the lookup simply closes.
            if (customerWindow()) customerWindow()();
        }
        unloadWindow(window);
        break;
    // Answers the AR code as an accept does but leaves the window open.
    case 1:
        gsLookupResult = grid.TextMatrix(row, giLookupARCodeCol).trimmed();
        fwrGlobal::SetPollTimes();
        break;
    default: break;  // no balance is computed in this program, so none is verified
    }
}

// Looks the code up by key 1 in giLookupTable, so the names set-up has to be the one still in
// force. The shared names record is overwritten and stays so: on success it holds the customer
// found. The name is cut to 40 characters.
QString gfs_NamesCodeText() {
    zolDBRK_Names::gNamesRec.ARCode = gsLookupResult;
    if (!ZolDBRK_MSDE::DBOperation(giLookupTable, opGetEqual, 1)) return {};
    // Key 5 is the business order in gp_SetNamesOrder. It is set only when the customer was found.
    giLookupSortKey = 5;
    return zolDBRK_Names::gNamesRec.BUSINESS.left(40);
}

// Replaces the handler installed before; an empty function takes it away again.
void gp_SetCustomerWindow(std::function<void()> show) { customerWindow() = std::move(show); }

void gp_SetLookupOpener(LookupOpener opener) { gOpener = std::move(opener); }

void gp_OpenLookup() {
    if (gOpener) gOpener();
}

// ---- Quantities ----

bool gfb_ValidQuantity(const QString& text, double* value) {
    // The value is zeroed before any test, so a caller also gets 0 for a refused text. "5", "5."
    // and ".5" pass; "-1", "1,000", "1e3" and a lone "." do not.
    const QString t = text.trimmed();
    if (value) *value = 0;
    if (t.isEmpty()) return true;
    // The anchors make the whole text count, and being static the pattern is built once.
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(t).hasMatch()) return false;
    if (value) *value = t.toDouble();
    return true;
}

QString gfs_QuantityCell(double value) { return value > 0 ? rk_Conv::NumText(value) : QString(); }

// Reads the item through the shared inventory record and works out the shortfall. With MaxQ 12,
// OnOrder 3 and QtyOnHand 4 the proposal is 5; with OnOrder 10 and QtyOnHand 5 the result is -3,
// so it stays 1. A shown "1234" gets five leading blanks, making nine characters, before it is
// turned into the stored form for the key.
double gfd_ProposedQuantity(const QString& shownSL) {
    auto& rec = zolDBRK_Inventory::gInventoryRec;
    // The read goes into the global record that other code may be using, so a full copy is kept
    // and put back whether or not the item is found.
    const InventoryRecord image = rec;
    // A shown S/L that lost its leading blanks is a number's: put them back.
    rec.SL = zolFormats::gfs_UnformatSL(shownSL.size() < 9 ? shownSL.rightJustified(9, QLatin1Char(' ')) : shownSL);
    double proposal = 1;
    if (ZolDBRK_MSDE::DBOperation(fwrDBRK_Interface::fwrInventory, opGetEqual, 1)) {
        const float p = static_cast<float>(rec.MaxQ) - (static_cast<float>(rec.OnOrder) + rec.QtyOnHand);
        if (p > 0) proposal = p;
    }
    rec = image;
    return proposal;
}

// Checks the text, shows it in the grid and in the page behind it, then updates the pick list by
// S/L code. The page row has to belong to the item layout, since the code is taken from
// giLookupSLCol.
bool gfb_CommitQuantity(int row, const QString& text, rk_LookupGrid& grid) {
    double value = 0;
    if (!gfb_ValidQuantity(text, &value)) {
        rk_Prompt::show(kQtyRefusedText);
        return false;
    }
    auto& page = rk_DataGrid::gLookupPage;
    const QString shown = gfs_QuantityCell(value);
    grid.setTextMatrix(row, 0, shown);
    // The page holds its own copy of the row, so it is kept equal to the cell. The tests cover a
    // row outside the page and a row without data.
    if (row >= 0 && row < page.size() && !page[row].isEmpty()) page[row][0] = shown;
    // value() answers an empty default when the row or column does not exist, so a row past the
    // page's end comes out as an empty code.
    const QString code = page.value(row).value(giLookupSLCol);
    // A row without an item cannot be picked, so the number just written to its cell is blanked
    // again. This is not a refusal, hence True.
    if (code.isEmpty()) {
        grid.setTextMatrix(row, 0, QString());
        return true;
    }
    auto& picks = rk_DataGrid::gLookupSelections;
    // Entry 0 is a filler and real picks start at 1, which lets at == 0 mean "not found" below.
    if (picks.empty()) picks.resize(1);
    size_t at = 0;
    for (size_t i = 1; i < picks.size(); ++i)
        if (picks[i].ItemCode == code) {
            at = i;
            break;
        }
    if (at) {
        // A withdrawn pick is emptied, not erased, so later entries keep their position and Index:
        // emptying entry 2 of 3 leaves the third at 3. Picking that item again adds a new entry,
        // because the emptied one no longer matches its code.
        picks[at].Quantity = value;
        if (value == 0) picks[at].ItemCode.clear();
    } else if (!code.trimmed().isEmpty()) {
        picks.push_back(LookupSelection{code, value, 0, gsLookupVendor});
        at = picks.size() - 1;
    }
    // Index repeats the entry's own position in the list, for new and rewritten picks alike.
    if (at) picks[at].Index = static_cast<qint16>(at);
    return true;
}

// Builds the condition and its values side by side, and each value has to be added in the order of
// its question mark. Deleted marks and vendor codes are bound, but the qualifier becomes part of
// the SQL text, so it has to be a table name or alias. A table with no rule gets an empty
// condition.
RowFilter gfo_RowFilter(int table, const QString& qualifier, bool withVendor) {
    RowFilter f;
    // Every page asks for its filter: the unqualified texts are made once.
    const QString q = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    // arg() replaces every %1 in the form, so the qualifier "I" gives "(I.Status IS NULL OR
    // I.Status <> ?)".
    const auto text = [&](const QString& unqualified, const char* form) {
        return q.isEmpty() ? unqualified : QString::fromLatin1(form).arg(q);
    };
    if (table == fwrDBRK_Interface::fwrInventory) {
        // In SQL a null compared with "D" is neither equal nor unequal, so without the IS NULL
        // part items with no status would drop out of the lookup.
        static const QString status = QStringLiteral("(Status IS NULL OR Status <> ?)");
        static const QString vendor = QStringLiteral(" AND VendorCode = ?");
        f.sql = text(status, "(%1Status IS NULL OR %1Status <> ?)");
        f.params << kDeleted;
        if (withVendor && gfb_VendorFiltered()) {
            // Texts are compared without their trailing blanks; a blank vendor is stored
            // empty (SQLite) or as blanks (CHAR elsewhere), which equal the empty text.
            f.sql += text(vendor, " AND %1VendorCode = ?");
            f.params << gsLookupVendor.trimmed();
        }
    } else if (table == kNamesLookupTable) {
        static const QString flag = QStringLiteral("(DELETEFLAG IS NULL OR DELETEFLAG <> ?)");
        f.sql = text(flag, "(%1DELETEFLAG IS NULL OR %1DELETEFLAG <> ?)");
        f.params << kDeleted;
    }
    return f;
}

// Has to follow the same rules as gfo_RowFilter; a change to one belongs in the other. value()
// gives an empty variant for a column the row lacks, so a short row counts as not deleted and as
// having a blank vendor.
bool gfb_RowQualifies(int table, const QVector<QVariant>& row) {
    if (table == fwrDBRK_Interface::fwrInventory) {
        if (isDeleted(row.value(kItemStatus))) return false;
        if (gfb_VendorFiltered() &&
            trimmed(row.value(kItemVendorCode)).compare(gsLookupVendor.trimmed(), Qt::CaseInsensitive) != 0)
            return false;
        return true;
    }
    if (table == kNamesLookupTable) return !isDeleted(row.value(kNamesDeleteFlag));
    return true;
}

// Puts the set-up state back to its starting values. The installed lookup opener and customer
// window are not touched, nor are the picks held by rk_DataGrid.
void reset() {
    gLookupColumns.clear();
    giLookupTable = giLookupSortKey = giLookupColCount = giLookupPageRows = giLookupGridRows = 0;
    giLookupFirstCol = giLookupSortFieldNo = 0;
    // The resting value is -1 and not 0, because 0 is a real column ordinal.
    giLookupScanField = -1;
    gsLookupSortField.clear();
    gbLookupUpcSort = false;
    giLookupItemFilter = giLookupItemSort = 0;
    gsLookupSearch.clear();
    gLookupColEdges.clear();
    gbLookupUnloading = gbLookupSelectMode = false;
    gsLookupResult.clear();
    gsLookupVendor.clear();
    gsLookupDept.clear();
    gsLookupSLFrom.clear();
    gsLookupSLTo.clear();
    gbLookupSortBySL = false;
    giLookupDescriptionCol = giLookupSubDescCol = giLookupSLCol = giLookupItemIDCol = giLookupUPCCol = 0;
    giLookupDeptCodeCol = giLookupDeptNameCol = giLookupOnOrderCol = giLookupThisStoreQtyCol = 0;
    giLookupOtherStoreQtyCol = giLookupVendorCol = giLookupPriceCol = giLookupUIDCol = 0;
    giLookupVendorCodeCol = giLookupBusinessCol = giLookupLastNameCol = giLookupZipCol = 0;
    giLookupARCodeCol = giLookupFirstNameCol = giLookupStreetCol = giLookupCityCol = giLookupStateCol = 0;
    giLookupMailCodeCol = giLookupPhoneCol = 0;
    giLookupVendorSort = giLookupNamesSort = 0;
    defaultWindowState();
    gsPickSL.clear();
    gsPickQty.clear();
}

}  // namespace GridSetUpBackOffice
