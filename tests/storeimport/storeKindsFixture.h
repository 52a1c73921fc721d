#pragma once
// The store imports of the hub's notes, users, customers and files in a test: every
// zolPell table registered, packages of plain and stamped names, rows read back as text.
#include "hubRecordsFixture.h"
#include "storeSectionsFixture.h"

namespace storeImportTest {

class StoreKindsTest : public HubRecordsTest {
protected:
    // <code>0012.ZIP (no stamp) holding <code>0012.EXP.
    void plainPackage(const char* code, const QByteArray& payload) {
        makeZip(in(QLatin1String(code) + QStringLiteral("0012.ZIP")),
                {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
};

}  // namespace storeImportTest
