#pragma once
// What a lookup shows and which rows it may show: the grid's column records, the set-up
// state that the set-ups leave for the window and the grid engine, and the row test.
// The set-ups themselves (items, vendors, customers) fill this state; the grid engine
// (rk_DataGrid) only reads it.
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

class rk_LookupGrid;

// One column of the lookup grid.
struct LookupColumn {
    QString Caption;     // header text; may hold a line break
    qint16 FieldNo = 0;  // ordinal of the table column shown; 99: none (cannot be sorted or searched)
    qint16 Kind = 0;     // LookupColumnKind: how the row formatting writes the field
    qint32 Width = 0;    // twips; 0 hides the column
    qint16 Alignment = 0;  // 1 left, 4 centred, 7 right
    qint32 BackColor = 0;  // &H00BBGGRR of the data cells; 0 = none set
};

enum LookupColumnKind : qint16 {
    lkPlain = 0, lkQuantity = 1, lkAmount = 2, lkDate = 3, lkSL = 4, lkUPC = 6, lkPrice = 7, lkDeptName = 12,
};

// The FieldNo of a column with no table column behind it.
inline constexpr qint16 kNoField = 99;
// The table number of the customers' lookup (the names table has no slot of its own).
inline constexpr int kNamesLookupTable = 99;

namespace GridSetUpBackOffice {

// ---- Set-up state (the whole run) ----
extern std::vector<LookupColumn> gLookupColumns;  // by grid column from 0
extern int giLookupTable;          // 5 items, 7 vendors, 99 names
extern int giLookupSortKey;        // key number of the current order
extern int giLookupColCount;
extern int giLookupPageRows;       // P: the grid has P + 1 rows; data rows 1 .. P - 1
extern int giLookupGridRows;       // what fits the window; copied into giLookupPageRows
extern int giLookupFirstCol;       // 1 when column 0 is the quantity (pick) column
extern int giLookupSortFieldNo;    // FieldNo of the sort column
extern int giLookupScanField;      // -1, or the FieldNo searched row by row
extern QString gsLookupSortField;  // SQL column name of the current sort
extern bool gbLookupUpcSort;       // the item lookup is in UPC order
extern int giLookupItemFilter;     // 0: only the items of gsLookupVendor; 1: all items
extern int giLookupItemSort;
extern QString gsLookupSearch;
extern std::vector<qint32> gLookupColEdges;
extern bool gbLookupUnloading;
extern bool gbLookupSelectMode;
extern QString gsLookupResult;
extern QString gsLookupVendor;     // the selection criteria's vendor
// The selection criteria's other filters: department, S/L range (stored form), S/L order.
extern QString gsLookupDept, gsLookupSLFrom, gsLookupSLTo;
extern bool gbLookupSortBySL;

// Column positions (grid columns) of the item layout; 0 where the layout has none.
extern int giLookupDescriptionCol, giLookupSubDescCol, giLookupSLCol, giLookupItemIDCol, giLookupUPCCol,
    giLookupDeptCodeCol, giLookupDeptNameCol, giLookupOnOrderCol, giLookupThisStoreQtyCol,
    giLookupOtherStoreQtyCol, giLookupVendorCol, giLookupPriceCol, giLookupUIDCol;
// Column positions of the vendor lookup.
extern int giLookupVendorCodeCol, giLookupBusinessCol, giLookupLastNameCol, giLookupZipCol;
// Column positions of the vendor and names lookups besides those above.
extern int giLookupARCodeCol, giLookupFirstNameCol, giLookupStreetCol, giLookupCityCol, giLookupStateCol,
    giLookupMailCodeCol, giLookupPhoneCol;
// The last sort column of each lookup, kept for the next opening.
extern int giLookupVendorSort, giLookupNamesSort;

// What the lookup window shows that the set-ups decide: its caption, the name of the
// sort column under the search pad, the exit button's caption, and whether the item
// lookup's alternate buttons show (they carry no action).
extern QString gsLookupCaption, gsLookupPadCaption, gsLookupExitCaption;
extern bool gbLookupAltButtons;
// The action buttons a set-up gives the window (cmdAction(0) to cmdAction(4)) and cmdAdd:
// caption, whether shown and whether it can be pressed; an empty caption leaves the
// window's own (cmdAction(1) to (4) have none, so they show only with a set-up's). The
// window's activation decides what it offers of them (in pick mode only cmdAction(0)).
// Every set-up starts from the window's own state (nothing carried over from the last
// lookup's set-up): no captions, the actions shown and pressable, cmdAdd hidden.
inline constexpr int kLookupActions = 5;
extern QString gsLookupActionCaption[kLookupActions];
extern bool gbLookupActionVisible[kLookupActions];
extern bool gbLookupActionEnabled[kLookupActions];
extern bool gbLookupAddVisible, gbLookupAddEnabled;

// The last pick of the quantity data lookup: its S/L as shown and its quantity text.
extern QString gsPickSL, gsPickQty;

// The window a set-up's accept handler closes.
class LookupWindow {
public:
    virtual ~LookupWindow() = default;
    virtual void Unload() = 0;
    // An accept that hands over to another window first stops this one taking input.
    virtual void setWindowEnabled(bool) {}
    virtual void setFormReady(bool) {}
};

// Item columns the engine and the row test read, by ordinal.
inline constexpr int kItemSL = 0, kItemItemID = 1, kItemDescription = 2, kItemSubDescription = 3, kItemVendorCode = 7,
                     kItemDeptCode = 15, kItemStatus = 34, kItemRecordNum = 40;
// UPC columns, by ordinal.
inline constexpr int kUpcSL = 0, kUpcUPC = 1, kUpcInvUID = 4;
// Customers: DELETEFLAG.
inline constexpr int kNamesDeleteFlag = 28;

// The item layout of the transfer program's lookup (pick mode): the eleven columns, the
// column positions, giLookupFirstCol 1, giLookupColCount 11 and gLookupColEdges sized;
// `thisStore` and `otherStore` are the numbers in the two quantity captions.
void gp_ItemLayout(int thisStore, int otherStore);

// True when the item lookup shows one vendor's items only (the row test's rule: item
// filter 0, whatever the vendor text).
bool gfb_VendorFiltered();

// The row test, as the page statement's condition: which rows of `table` (its SQL name
// `tableName`) a lookup may show. Items: not deleted (Status "D"), and under the vendor
// filter only that vendor's; customers: DELETEFLAG not "D"; vendors: every row.
struct RowFilter {
    QString sql;          // empty: every row
    QVariantList params;  // bound in order
};
// `qualifier`: the table's name before each column (a condition inside another
// table's statement); `withVendor` False leaves the vendor filter out.
RowFilter gfo_RowFilter(int table, const QString& qualifier = {}, bool withVendor = true);
// The same test on a row in memory (values by column ordinal).
bool gfb_RowQualifies(int table, const QVector<QVariant>& row);

// ---- The item lookup ----
// Lays out the item lookup in pick mode and chooses the order last used in this run
// (by description the first time); the item filter follows the vendor criterion: only
// that vendor's items when one is given, every item otherwise. Always True.
bool gfb_SetUpInventoryLookup();
// Chooses the order of grid column `col`; a column that cannot be sorted (the quantity
// columns) becomes the description column (col is set to 1). A refused order leaves the
// previous one in force, every setting of it unchanged.
void gp_SetInventoryOrder(int& col);
// The item lookup's accept: closes the window; the picks stay in gLookupSelections.
void gp_InventoryLookupEvent(int action, rk_LookupGrid& grid, LookupWindow& window);

// ---- The vendor lookup ----
// Opens the vendor lookup (through the installed window) and answers the vendor code
// accepted, empty when the user cancelled.
QString gfs_SelectVendor();
bool gfb_SetUpVendorLookup();
void gp_SetVendorOrder(int col);
// Accept (action 0): gsLookupResult = the current row's vendor code; closes the window.
void gp_VendorLookupEvent(int action, rk_LookupGrid& grid, LookupWindow& window);

// ---- The names (customers) lookup ----
// Lays out the customers' lookup in last-name order (outside pick mode also its sort
// column) and gives it its buttons: "View &Detail   F2", "Custom Lists", "Verify
// Balances" (shown, not pressable: this program keeps no balance to verify against), the
// fifth hidden; cmdAdd, which its order set-up shows outside pick mode, cannot be pressed
// either (nothing here adds a customer). Always True.
bool gfb_SetUpNamesLookup();
void gp_SetNamesOrder(int col);
// Accept (action 0) and action 1 ("Custom Lists") answer the current row's AR code; accept closes the
// window, outside pick mode after disabling it, ending a wildcard search and handing over
// to the customer window (gp_SetCustomerWindow). No balance is verified here: this
// program computes none.
void gp_NamesLookupEvent(int action, rk_LookupGrid& grid, LookupWindow& window);
// The customer window an accept outside pick mode shows (modeless); this program has
// none, so nothing is installed and the lookup just closes.
void gp_SetCustomerWindow(std::function<void()> show);
// The business name of the customer whose AR code is in gsLookupResult; empty when none.
QString gfs_NamesCodeText();

// ---- Quantities picked in the lookups ----
inline const QString kQtyRefusedText =
    QStringLiteral("Please insert a quantity number in this field or leave blank.");
// A quantity as typed: blank, or a plain number of at least 0 with "." for decimals
// (no sign, no thousands separator). False for anything else; `value` gets the number
// (0 for blank).
bool gfb_ValidQuantity(const QString& text, double* value = nullptr);
// What a quantity cell shows: the number when above 0, else nothing.
QString gfs_QuantityCell(double value);
// The quantity proposed for the item whose S/L (display form) is `shownSL`: what brings
// it up to its maximum (MaxQ - (OnOrder + QtyOnHand)), at least 1; 1 when the item
// cannot be read. The item record is left as it was.
double gfd_ProposedQuantity(const QString& shownSL);
// Commits `text` as the quantity of page row `row` of the item lookup. A refused text
// shows the box and changes nothing (False). Otherwise the cell and the page show the
// quantity, and the pick list keeps one live entry per item: a second commit rewrites
// it, 0 or blank withdraws it (its code emptied), an item not yet picked is added (with
// the vendor criterion) even at 0.
bool gfb_CommitQuantity(int row, const QString& text, rk_LookupGrid& grid);

// Shows the lookup window modally for the set-up just made (installed by the window
// library; none installed: nothing is shown).
using LookupOpener = std::function<void()>;
void gp_SetLookupOpener(LookupOpener opener);
void gp_OpenLookup();

// Forgets the set-up state (tests, a new run).
void reset();

}  // namespace GridSetUpBackOffice
