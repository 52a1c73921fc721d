/*
 * Describes the quantity-price table to the record engine and ties its five columns to the one
 * shared record, gQPriceRec.
 */
#include "zolDBRK_QPrice.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_QPrice {

::QPriceRecord gQPriceRec;

// The table is built on the first call and kept, so later callers share it.
zolDBRK_Frame::TableModule& module() {
    using R = ::QPriceRecord;
    // Column order is also packed order: 8 + 4 + 8 + 1 + 4 bytes make kPackedSize, 25, so a
    // changed width or order changes the exchange record too.
    static Table<R> table(gQPriceRec, {
        .baseName = QStringLiteral("QTYPRICE"), .sqlName = QStringLiteral("qprice"),
        .displayName = QStringLiteral("Qty Pricing"), .legacyFile = QStringLiteral("qprice"),
        .columns = {{text(&R::SL, "SL", 8), "CHAR (8)"},
                    {single(&R::QTY, "QTY"), "REAL"},
                    {currency(&R::PRICE, "PRICE"), "Decimal (10,4)"},
                    {text(&R::QPTYPE, "QPTYPE", 1), "CHAR (1)"},
                    {longInt(&R::InvUID, "InvUID"), "Integer not null"}},
        // The keys are not the indexes: the index on SL alone serves key 0.
        .keys = {{0, {"SL", "QTY"}}, {1, {"InvUID", "QTY"}}},
        .indexes = {QStringLiteral("Create Index idx_0 On %T (SL)"), QStringLiteral("Create Index idx_1 On %T (InvUID)")},
    });
    return table;
}

}  // namespace zolDBRK_QPrice
