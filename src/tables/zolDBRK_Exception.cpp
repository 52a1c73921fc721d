/*
 * Describes the SaleExceptions table to the record engine: its columns, keys, indexes and the
 * order in which a record is packed. layout() builds the description, and module() binds it to the
 * shared gExceptionRec in a single static table through which callers work. Table order and packed
 * order differ, so the packed order is spelled out by column number.
 */
#include "zolDBRK_Exception.h"

#include "zolTableRules.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_Exception {

ExceptionRecord gExceptionRec;

namespace {

Layout<ExceptionRecord> layout() {
    using R = ExceptionRecord;
    Layout<ExceptionRecord> s;
    s.baseName = QStringLiteral("SaleExceptions");
    s.sqlName = QStringLiteral("SaleExceptions");
    s.displayName = QStringLiteral("EXCEPTIONS SALES");
    s.legacyFile = QStringLiteral("SaleExceptions");
    // A column's place in this list, from 0, is the number the packed order below uses; moving a
    // column changes the exchange record as well.
    s.columns = {
        {text(&R::SaleDate, "SaleDate", 8), "CHAR(8) NOT NULL"},
        {integer(&R::SaleTime, "SaleTime"), "INTEGER NOT NULL"},
        {text(&R::sCode, "sCode", 8), "CHAR(8) NOT NULL"},
        {text(&R::Invoice, "Invoice", 7), "CHAR(7) NOT NULL"},
        {integer(&R::Store, "Store"), "SMALLINT"},
        {integer(&R::Station, "Station"), "SMALLINT"},
        {text(&R::ExCode, "ExCode", 2), "CHAR(2) DEFAULT ' '"},
        {text(&R::item, "item", 8), "CHAR(8) DEFAULT ' '"},
        {single(&R::Qty, "Qty"), "MONEY DEFAULT 0.0"},
        {currency(&R::NetPrice, "NetPrice"), "MONEY DEFAULT 0.0"},
        {currency(&R::SoldPrice, "SoldPrice"), "MONEY DEFAULT 0.0"},
        {currency(&R::DiscAmount, "DiscAmount"), "MONEY DEFAULT 0.0"},
        {single(&R::DiscPC, "DiscPC"), "MONEY DEFAULT 0.0"},
        {currency(&R::PriceChange, "PriceChange"), "MONEY DEFAULT 0.0"},
        {text(&R::Description, "Description", 30), "CHAR(30) DEFAULT ' '"},
        {longInt(&R::ExceptID, "ExceptID"), "INTEGER"},
        {text(&R::Poll, "Poll", 1), "CHAR(1) DEFAULT ' '"},
    };
    // Each key names the same columns, in the same order, as the index of its number below; change
    // the two together.
    s.keys = {
        {0, {"Store", "SaleDate", "sCode", "ExCode", "ExceptID"}},
        {1, {"Store", "SaleDate", "sCode", "Invoice"}},
        {2, {"ExceptID", "Store"}},
        {3, {"Poll"}},
    };
    // idx_2 lets two stores use the same ExceptID but refuses a second row with that number in one
    // store.
    s.indexes = {
        QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (Store, SaleDate,sCode,ExCode,exceptID);"),
        QStringLiteral("Create Index idx_1 On %T (Store, SaleDate,sCode,Invoice);"),
        QStringLiteral("Create UNIQUE Index idx_2 On %T (exceptID,Store);"),
        QStringLiteral("Create Index idx_3 On %T (Poll);"),
    };
    // The record: ExceptID first, then the columns in order.
    constexpr int kExceptID = 15;
    s.packedOrder.push_back(kExceptID);
    // The result is 15, 0 to 14, 16. The bound 16 is Poll, the last column; a column added to the
    // table needs it raised to be packed.
    for (int i = 0; i <= 16; ++i)
        if (i != kExceptID) s.packedOrder.push_back(i);
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    // SaleTime is an INTEGER column held in a 16-bit field, hence this table type: a stored 40000
    // does not fit and loads as 0.
    static zolTableRules::NarrowIntTable<ExceptionRecord> table(gExceptionRec, layout());
    return table;
}

}  // namespace zolDBRK_Exception
