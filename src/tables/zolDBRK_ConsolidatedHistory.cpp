#include "zolDBRK_ConsolidatedHistory.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_ConsolidatedHistory {

::ConsolidatedHistoryRecord gConsolidatedHistoryRec;

namespace {

Layout<::ConsolidatedHistoryRecord> layout() {
    using R = ::ConsolidatedHistoryRecord;
    Layout<::ConsolidatedHistoryRecord> s;
    s.baseName = QStringLiteral("ConsolidatedSales");
    s.sqlName = QStringLiteral("ConsolidatedSales");
    s.displayName = QStringLiteral("ConsolidatedSales");
    s.legacyFile = QStringLiteral("ConsolidatedHistory");
    s.columns = {
        {integer(&R::Store, "Store"), "SMALLINT"},
        {text(&R::Invoice, "Invoice", 7), "CHAR (7)"},
        {text(&R::InvDate, "InvDate", 8), "CHAR (8)"},
        {currency(&R::Amount, "Amount"), "DECIMAL (15,4)"},
        {text(&R::PaymentDesc, "PaymentDesc", 15), "CHAR (15)"},
        // The customer code as the customer's row holds it, its quotes kept.
        {text(&R::ARCode, "ARCode", 15, Quote::Keep), "CHAR (15)"},
        {text(&R::Poll, "Poll", 1), "CHAR (1)"},
        // The record carries twelve characters; the column holds ten, so only a value
        // that fits in ten without its trailing blanks can be stored. A NULL loads as
        // blanks, never as the previous row's value. An update writes it without its
        // leading and trailing blanks.
        {text(&R::Spare, "Spare", 12).ownColumn().trimmedOnUpdate(), "CHAR (10)"},
    };
    s.indexes = {QStringLiteral("Create Index idx_0 On %T (ARCode,invDate,Store,Invoice);"),
                 QStringLiteral("Create Index idx_1 On %T (ARCode,Store,Invoice);"),
                 QStringLiteral("Create Index idx_2 On %T (Store,Invoice);"),
                 QStringLiteral("Create Index idx_3 On %T (Poll);")};
    s.keys = {{0, {QStringLiteral("ARCode"), QStringLiteral("InvDate"), QStringLiteral("Store"), QStringLiteral("Invoice")}},
              {1, {QStringLiteral("ARCode"), QStringLiteral("Store"), QStringLiteral("Invoice")}},
              {2, {QStringLiteral("Store"), QStringLiteral("Invoice")}},
              {3, {QStringLiteral("Poll")}}};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::ConsolidatedHistoryRecord> table(gConsolidatedHistoryRec, layout());
    return table;
}

}  // namespace zolDBRK_ConsolidatedHistory
