/*
 * Describes the UPC lookup table to the record engine, with gUpcRec as its working record;
 * module() builds the table object from layout() on the first call.
 */
#include "zolDBRK_Upc.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_Upc {

::UpcRecord gUpcRec;

namespace {

Layout<::UpcRecord> layout() {
    using R = ::UpcRecord;
    Layout<::UpcRecord> s;
    s.baseName = QStringLiteral("UPC");
    s.sqlName = QStringLiteral("UPC");
    s.displayName = QStringLiteral("UPC Lookup");
    s.perStore = true;
    s.columns = {
        {text(&R::SL, "SL", 8), "CHAR (8) NOT NULL"},
        {text(&R::UPC, "UPC", 15), "CHAR (15) NOT NULL"},
        {text(&R::LABEL, "LABEL", 30), "CHAR (30)"},
        {text(&R::POLL, "POLL", 1), "CHAR (1)"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER"},
    };
    // idx_2 lets a UPC occur once in the whole table, while idx_0 lets one SL have several. If a
    // UPC is stored under SL A1, adding it under B2 is refused by idx_2, although the pair would
    // be new to idx_1.
    s.indexes = {QStringLiteral("Create Index idx_0 On %T (SL);"),
                 QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %T (UPC, SL);"),
                 QStringLiteral("Create UNIQUE Index idx_2 On %T (UPC);"),
                 QStringLiteral("Create Index idx_3 On %T (Poll);"),
                 QStringLiteral("Create Index idx_4 On %T (InvUID);")};
    s.keys = {{0, {QStringLiteral("SL")}},
              {1, {QStringLiteral("SL"), QStringLiteral("UPC")}},
              {2, {QStringLiteral("UPC")}},
              {3, {QStringLiteral("POLL")}},
              {4, {QStringLiteral("InvUID")}}};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::UpcRecord> table(gUpcRec, layout());
    return table;
}

}  // namespace zolDBRK_Upc
