#pragma once
// The quantity export run in a test: a hub (store 0) whose Stores table holds the given
// stores, and its quantity table, empty.
#include "exchange/pellTables.h"
#include "markedExportFixture.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Store.h"

#include <initializer_list>

namespace hubExportTest {

class QtyOnHandTest : public MarkedExportTest {
protected:
    // `stores`: the Stores table's numbers as it keeps them ("   0" the hub's own).
    void MakeHub(std::initializer_list<const char*> stores) {
        pellTables::gp_RegisterAll();
        zolDBRK_InvtQuantity::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 0);  // the hub is store 0
        zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
        for (const char* store : stores)
            M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port, PollDays) "
                                      "VALUES (?, 0, 0, 0, 0, ' ')"),
                       {QLatin1String(store)});
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
    }
};

}  // namespace hubExportTest
