// zolFwr's lookup search starts a raw keyed read from a row in which only the search
// column is set: these blank the current row of the item, vendor and customer tables
// column by column, and clear the vendor and department records.
#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_Dept.h"
#include "zolDBRK_Inventory.h"
#include "zolDBRK_Names.h"
#include "zolDBRK_Vendors.h"

namespace M = ZolDBRK_MSDE;

namespace {

bool isNumber(const zolDBRK_Frame::FieldDef& f) {
    return f.kind != zolDBRK_Frame::Kind::Text && f.kind != zolDBRK_Frame::Kind::VarText;
}

// Numbers 0, texts `text(ordinal)`, over the module's columns.
template <class TextOf>
void blank(int t, const zolDBRK_Frame::TableModule& m, TextOf text) {
    for (int i = 0; i < m.fieldCount(); ++i) {
        if (isNumber(m.field(i))) M::SetFieldIfChanged(t, i, 0);
        else M::SetFieldIfChanged(t, i, text(i));
    }
}

}  // namespace

namespace zolDBRK_Inventory {
void BlankRow(int t) {
    // The item columns from ordinal 24 on (but 31, 32 and 40) hold a blank when empty.
    blank(t, module(), [](int i) {
        const bool blankText = (i >= 24 && i <= 30) || (i >= 33 && i <= 39) || (i >= 41 && i <= 50);
        return blankText ? QStringLiteral(" ") : QString();
    });
}
}  // namespace zolDBRK_Inventory

namespace zolDBRK_Vendors {
void BlankRow(int t) {
    blank(t, module(), [](int) { return QString(); });
}
void ClearRecord() { module().ClearRecord(); }
}  // namespace zolDBRK_Vendors

namespace zolDBRK_Names {
void BlankRow(int t) {
    constexpr int kMinusOne = 40;
    const auto& m = module();
    for (int i = 0; i < m.fieldCount(); ++i) {
        if (i == kMinusOne) M::SetFieldIfChanged(t, i, -1);
        else if (isNumber(m.field(i))) M::SetFieldIfChanged(t, i, 0);
        else M::SetFieldIfChanged(t, i, QString());
    }
}
}  // namespace zolDBRK_Names

namespace zolDBRK_Dept {
void ClearRecord() {
    const qint16 printer = gDeptRec.Printer;
    module().ClearRecord();
    gDeptRec.Printer = printer;
}
}  // namespace zolDBRK_Dept
