#pragma once
// A zolFwr site with a few dozen items for the lookup grid: two vendors, deleted items,
// equal descriptions, a quote and a "%" in descriptions, UPC codes (two on one item,
// codes beginning "I" and "D"), quantities at another store; the item layout of the
// transfer program's lookup, pages of 4 rows.
#include "../transfer/fwrFixture.h"

#include "lookup/GridSetUpBackOffice.h"
#include "lookup/rk_DataGrid.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Upc.h"

#include <algorithm>

namespace lookupTest {

using namespace fwrTest;
namespace G = GridSetUpBackOffice;
namespace D = rk_DataGrid;

struct Item {
    int rn;
    QString sl, itemId, desc, sub, vendor, dept;
    bool deleted;
};
struct Upc {
    QString code;
    int rn;
};

inline QStringList names() {
    return {"APPLE", "BANANA", "CHERRY", "DATE", "ELDER", "FIG", "GRAPE", "O'BRIEN NUT", "50% OFF", "500 OFF",
            "XABCX", "LEMON"};
}

class LookupSite : public FwrSite {
protected:
    static constexpr int kItems = 30;
    void SetUp() override {
        FwrSite::SetUp();
        if (IsSkipped()) return;
        seedCommon(1);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        D::reset();
        G::reset();
        fwrGlobal::gsSourceStore = "1";
        fwrGlobal::gsDestinationStore = "2";
        for (int i = 1; i <= kItems; ++i) {
            Item it{i,
                    QString::number(i * 10).rightJustified(8, ' '),
                    QString("IT%1").arg(i, 3, 10, QChar('0')),
                    names()[i % names().size()],
                    QString("S%1").arg(40 - i),
                    i % 2 ? "ACME" : "BOLT",
                    QString("D%1").arg(i % 3),
                    i % 7 == 0};
            items.push_back(it);
            addItem(it);
        }
        for (int i = 1; i <= kItems; ++i)
            if (i % 3 != 0) upcs.push_back({QString("7%1").arg((31 - i) * 3, 5, 10, QChar('0')), i});
        upcs.push_back({"800002", 2});  // a second code on item 2
        upcs.push_back({"I00004", 4});  // an internal code
        upcs.push_back({"D00005", 5});  // a code marked "D"
        for (const Upc& u : upcs) addUpc(u);
        layout();
    }
    void TearDown() override {
        if (namesOpen_) {
            M::CloseTable(kNamesLookupTable);
            F::registry().Unregister(kNamesLookupTable);
        }
        D::reset();
        G::reset();
        FwrSite::TearDown();
    }
    // The customers' table at the names lookup's slot: no window of this program opens that
    // lookup, so the table has no slot of its own. Closed again by TearDown.
    void openNames() {
        constexpr int t = kNamesLookupTable;
        M::giTableCount = t + 1;
        ASSERT_TRUE(M::OpenDatabase());
        F::registry().Register(t, zolDBRK_Names::module());
        zolDBRK_Names::module().InitTable(t, {goDataPath().DataPath(), {}, {}, {}});
        ASSERT_TRUE(M::OpenTable(t));
        namesOpen_ = true;
    }
    void addName(int id, const QString& code, const QString& business, const QString& last = {},
                 const QString& first = {}, bool deleted = false) {
        zolDBRK_Names::ClearRecord();
        zolDBRK_Names::gNamesRec.NameID = id;
        // By name: a lone quote is stored as given (set on the record it would be blanked by
        // the quote rule), so a name with one can be looked up.
        auto& m = zolDBRK_Names::module();
        m.setFieldValue(QStringLiteral("ARCode"), code);
        m.setFieldValue(QStringLiteral("BUSINESS"), business);
        m.setFieldValue(QStringLiteral("LASTNAME"), last);
        m.setFieldValue(QStringLiteral("FIRSTNAME"), first);
        m.setFieldValue(QStringLiteral("DELETEFLAG"), deleted ? QStringLiteral("D") : QStringLiteral(" "));
        ASSERT_TRUE(M::DBOperation(kNamesLookupTable, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void addItem(const Item& it) {
        zolDBRK_Inventory::ClearRecord();
        auto& r = zolDBRK_Inventory::gInventoryRec;
        r.RecordNum = it.rn;
        r.SL = it.sl;
        r.ItemID = it.itemId;
        r.Description = it.desc;
        r.SubDescription = it.sub;
        r.VendorCode = it.vendor;
        r.DeptCode = it.dept;
        r.Status = it.deleted ? "D" : " ";
        r.QtyOnHand = static_cast<float>(it.rn) + 0.5f;
        r.OnOrder = static_cast<qint16>(it.rn % 4);
        ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void addUpc(const Upc& u) {
        zolDBRK_Upc::module().reset();
        zolDBRK_Upc::gUpcRec.UPC = u.code;
        zolDBRK_Upc::gUpcRec.SL = items[u.rn - 1].sl;
        zolDBRK_Upc::gUpcRec.InvUID = u.rn;
        ASSERT_TRUE(M::DBOperation(F::fwrUpc, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void addQty(int rn, int store, qint64 tenThousandths) {
        zolDBRK_InvtQuantity::module().reset();
        auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
        q.InvUID = rn;
        q.Store = static_cast<qint16>(store);
        q.Quantity = tenThousandths;
        ASSERT_TRUE(M::DBOperation(F::fwrInvtQuantity, opInsert, 0)) << M::gsDBMessage.toStdString();
    }

    // The item layout of the transfer program's lookup (pick mode), pages of 4 rows.
    void layout() {
        G::gp_ItemLayout(1, 2);
        G::giLookupTable = F::fwrInventory;
        G::giLookupGridRows = 5;
        G::gbLookupSelectMode = true;
        order(3, "Description", 1);
    }
    void order(int key, const QString& field, int filter, const QString& vendor = {}, bool upc = false) {
        G::giLookupSortKey = key;
        G::gsLookupSortField = field;
        G::giLookupItemFilter = filter;
        G::gsLookupVendor = vendor;
        G::gbLookupUpcSort = upc;
        G::giLookupScanField = -1;
        G::giLookupSortFieldNo = field == "SL" ? 0 : field == "ItemID" ? 1 : field == "SubDescription" ? 3 : 2;
    }

    // Item numbers that qualify, in the order of the key's columns (then as inserted).
    std::vector<int> expectedItems(const std::function<QString(const Item&)>& sortKey,
                                   const std::function<bool(const Item&)>& extra = {}) const {
        std::vector<const Item*> q;
        for (const Item& it : items)
            if (!it.deleted && (G::giLookupItemFilter == 1 || it.vendor == G::gsLookupVendor) && (!extra || extra(it)))
                q.push_back(&it);
        std::stable_sort(q.begin(), q.end(), [&](const Item* a, const Item* b) { return sortKey(*a) < sortKey(*b); });
        std::vector<int> out;
        for (const Item* it : q) out.push_back(it->rn);
        return out;
    }
    // The UPC codes shown in UPC order.
    QStringList expectedUpcs() const {
        QStringList out;
        for (const Upc& u : upcs) {
            const Item& it = items[u.rn - 1];
            if (u.code.startsWith('D') || it.deleted) continue;
            if (G::giLookupItemFilter == 0 && it.vendor != G::gsLookupVendor) continue;
            out << u.code;
        }
        out.sort();
        return out;
    }

    // What a page row shows: the item number (the UPC code in UPC order); "" when empty.
    QString idAt(int row) const {
        if (row >= static_cast<int>(D::gLookupPageRecords.size()) || !D::gLookupPageRecords[row]) return {};
        const LookupRecord& r = *D::gLookupPageRecords[row];
        if (G::gbLookupUpcSort) return r.upc.value(1).toString().trimmed();
        return QString::number(r.values.value(40).toInt());
    }
    QStringList page() const {
        QStringList out;
        for (int r = 1; r <= 4; ++r) out << idAt(r);
        return out;
    }
    void move(qint16 m) { D::gp_GridNavigate(grid, m); }
    // The boxes shown since the last call, as "text|title".
    QStringList boxes() {
        QStringList out;
        for (const auto& b : prompter->shown) out << b.text + "|" + b.title;
        prompter->shown.clear();
        return out;
    }

    std::vector<Item> items;
    std::vector<Upc> upcs;
    rk_LookupGrid grid;
    bool namesOpen_ = false;
};

inline QStringList ids(const std::vector<int>& v) {
    QStringList out;
    for (int i : v) out << QString::number(i);
    return out;
}

}  // namespace lookupTest
