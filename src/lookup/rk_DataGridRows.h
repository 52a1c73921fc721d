#pragma once
// What the lookup grid's page and the making of its rows share: the tables it reads, the
// helpers of a row's cells, and the page's cell reads held while its rows are formatted.
#include "lookup/rk_DataGrid.h"
#include "lookup/rk_LookupGrid.h"
#include "transfer/fwrDBRK_Interface.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVector>

#include <vector>

namespace rk_DataGrid {

constexpr int kItems = fwrDBRK_Interface::fwrInventory;
constexpr int kUpc = fwrDBRK_Interface::fwrUpc;
constexpr int kVendors = fwrDBRK_Interface::fwrVendors;
constexpr int kQuantities = fwrDBRK_Interface::fwrInvtQuantity;
constexpr int kQuantityField = 2;  // InvtQuantity's Quantity
constexpr int kUpcKeyByUpc = 2;

bool isItems();
bool upcOrder();
void breathe();
// A field as the grid shows text.
QString fieldText(const QVariant& v);
QStringView rightTrimmedView(QStringView s);
// The ordinal of the item's own quantity (this store's), as the item record holds it.
int itemQtyOnHandField();
// The page row's cells when the page holds the row with every column; else nullptr.
QVector<QString>* pageRow(int row);
void setCell(int row, int col, const QString& text, rk_LookupGrid& grid);
QChar firstUpper(const QString& s);

// The page's cell reads while its rows are formatted.
struct PageCells {
    explicit PageCells(const std::vector<LookupRecord>& recs);
    ~PageCells();
    PageCells(const PageCells&) = delete;
    PageCells& operator=(const PageCells&) = delete;
    bool owner = false;
};

}  // namespace rk_DataGrid
