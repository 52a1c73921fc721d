/*
 * Prepares the tables and the global state from which the transfer editor's tests start: order
 * 00001X0012 from store 12 to store 3, opened in mode 1 with no lines yet. The editor keeps its
 * lines, totals and picks in module globals, so the state is set up in full for each test and the
 * lines and the display are cleared again afterwards. Tests add lines through pick, which takes
 * the same road as the lookup, and compare them through shownLines.
 */
#pragma once
// A store-12 site with items, stores and a vendor for the transfer editor's rules and
// windows: items 101 (cost 2.00), 102 (cost 1.50) and 103 (cost 3.00), stores 3, 12 and
// the hub 1, vendor "ACME".
#include "../transfer/xferFixture.h"

#include "common/rk_Conv.h"
#include "lookup/rk_DataGrid.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Vendors.h"
#include "transfer/fwrTransferLines.h"
#include "transferedit/fwrTransferItems.h"

namespace fwrTest {

class EditSite : public XferSite {
protected:
    void SetUp() override {
        XferSite::SetUp();
        if (IsSkipped()) return;
        addItem(101, "    101 ", 8, 20000);
        addItem(102, "    102 ", 8, 15000);
        addItem(103, "    103 ", 8, 30000);
        addStore("   3", "North Quay", 0);
        addStore("  12", "Harbour Street", 0);
        addStore("   1", "Head Office", 1);
        addVendor("ACME", "Acme Supplies");
        // Typed codes are tried as stock numbers first.
        zolDBRK_Common::gCommonRec.OrderOfLookup = QStringLiteral("S");
        // Lines picked later take their FromStore and ToStore from these two, so they are set
        // before a test adds anything.
        fwrGlobal::gsSourceStore = QStringLiteral("12");
        fwrGlobal::gsDestinationStore = QStringLiteral("3");
        fwrGlobal::gsXferID = QStringLiteral("00001X0012");
        fwrTransferItems::gbDefaultQtyOne = false;
        fwrTransferItems::gp_SetDisplay({});
        fwrTransferItems::gp_Open(1);
        // Element 0 is a placeholder and picks count from 1, so a list of one element means no
        // picks.
        rk_DataGrid::gLookupSelections.assign(1, LookupSelection{});
    }
    void TearDown() override {
        fwrTransferItems::gp_SetDisplay({});
        fwrTransferLines::reset();
        XferSite::TearDown();
    }
    void addVendor(const char* code, const char* business) {
        zolDBRK_Vendors::module().reset();
        zolDBRK_Vendors::gVendorsRec.VENDCODE = QLatin1String(code);
        zolDBRK_Vendors::gVendorsRec.BUSINESS = QLatin1String(business);
        ASSERT_TRUE(M::DBOperation(F::fwrVendors, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void addQty(qint32 invUID, qint16 store, double qty) {
        zolDBRK_InvtQuantity::module().reset();
        auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
        q.InvUID = invUID;
        q.Store = store;
        // CCur gives the ten-thousandths the costs use too: 2.25 becomes 22500.
        q.Quantity = rk_Conv::CCur(qty);
        ASSERT_TRUE(M::DBOperation(F::fwrInvtQuantity, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // Picks taken into the transfer as the lookup hands them over.
    static void pick(std::initializer_list<std::pair<const char*, double>> picks) {
        rk_DataGrid::gLookupSelections.assign(1, LookupSelection{});
        for (const auto& [code, q] : picks) {
            LookupSelection s;
            // The size is read before the pick is appended, so Index equals its position: the
            // first pick gets 1.
            s.Index = static_cast<qint16>(rk_DataGrid::gLookupSelections.size());
            s.ItemCode = QLatin1String(code);
            s.Quantity = q;
            rk_DataGrid::gLookupSelections.push_back(s);
        }
        fwrTransferItems::gpXferItem_wNewItems_populate();
    }
    // The lines 1..UBound with a stock number: "uid qty" each.
    static QStringList shownLines() {
        QStringList out;
        for (int i = 1; i <= fwrTransferLines::UBound(); ++i) {
            const TransferLine& l = fwrTransferLines::gTransferLines[i];
            if (!l.SL.isEmpty()) out << QStringLiteral("%1 %2").arg(l.InvUID).arg(double(l.QtyOnXfer));
        }
        return out;
    }
};

}  // namespace fwrTest
