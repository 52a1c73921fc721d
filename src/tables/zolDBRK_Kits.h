#pragma once
// Table 6, the kits: the component items of each kit item, one row per component with
// its quantity. The hub sends the rows as "[INVENTORY KIT]" and "[CONTINUED]" text
// sections (HBKT); the record is never packed for an exchange file.
#include "records/zolDBRK_Frame.h"

// One kit row, in column order.
struct KitsRecord {
    QString KitSL;  // text 8: the kit item's code
    QString SL;     // text 8: a component's code
    qint16 Qty{};   // the component's quantity in one kit
};

namespace zolDBRK_Kits {

extern ::KitsRecord gKitsRec;

// The module as the registry holds it: "kit", created when missing, never upgraded; key 0
// is (KitSL, SL), whose index is not unique (a component may stand twice in a kit).
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_Kits
