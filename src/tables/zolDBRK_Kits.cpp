/*
 * Describes the kit table to the record engine and binds it to gKitsRec, with no behaviour beyond
 * the generic Table.
 */
#include "zolDBRK_Kits.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_Kits {

::KitsRecord gKitsRec;

zolDBRK_Frame::TableModule& module() {
    using R = ::KitsRecord;
    // Designated initialisers must keep the order in which Layout declares its members, so a new
    // entry goes in its declared place.
    static Table<R> table(gKitsRec, {
        .baseName = QStringLiteral("KITS"), .sqlName = QStringLiteral("kit"), .displayName = QStringLiteral("Kits"),
        .columns = {{text(&R::KitSL, "KitSL", 8), "CHAR(8) NOT NULL"},
                    {text(&R::SL, "SL", 8), "CHAR(8) NOT NULL"},
                    {integer(&R::Qty, "Qty"), "SMALLINT NOT NULL"}},
        .keys = {{0, {"KitSL", "SL"}}},
        .indexes = {QStringLiteral("Create Index idx_0 On %T (KitSL,sl)")},
    });
    return table;
}

}  // namespace zolDBRK_Kits
