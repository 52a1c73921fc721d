#pragma once
// The store imports of the hub's notes, users, customers and files in a test: every
// zolPell table registered, packages of plain and stamped names, rows read back as text.
#include "hubRecordsFixture.h"
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

namespace storeImportTest {

class StoreKindsTest : public HubRecordsTest {
protected:
    // The notes, the additional-info definitions and the customers' and vendors' values.
    void initNotesAndInfo() {
        zolDBRK_Notes::module().InitTable(R::tblNotes, {dataPath});
        zolDBRK_AdditionalInfo_Defintions::module().InitTable(R::tblAdditionalInfoDefinitions, {dataPath});
        zolDBRK_Name_AdditionallInfo::module().InitTable(R::tblNameAdditionalInfo, {dataPath});
        zolDBRK_Vendor_AdditionallInfo::module().InitTable(R::tblVendorAdditionalInfo, {dataPath});
    }
    // <code>0012.ZIP (no stamp) holding <code>0012.EXP.
    void plainPackage(const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(code) + QStringLiteral("0012.ZIP")),
                {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
};

}  // namespace storeImportTest
