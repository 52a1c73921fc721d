#include "zolDBRK_PromoPricing.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_PromoPricing {

::PromoPricingRecord gPromoPricingRec;

namespace {

Layout<::PromoPricingRecord> layout() {
    using R = ::PromoPricingRecord;
    Layout<::PromoPricingRecord> s;
    s.baseName = QStringLiteral("PromoPrices");
    s.sqlName = QStringLiteral("PromoPrices");
    s.displayName = QStringLiteral("PROMO PRICING");
    s.columns = {
        {integer(&R::Store, "Store"), "SMALLINT"},
        {text(&R::SL, "SL", 8)},
        {text(&R::Dept, "Dept", 11)},
        {date(&R::StartDate, "StartDate"), "DATETIME"},
        {date(&R::EndDate, "EndDate"), "DATETIME"},
        {date(&R::ChangeDate, "ChangeDate"), "DATETIME"},
        {currency(&R::PriceChange, "PriceChange"), "DECIMAL (18,2)"},
        {integer(&R::ChangeType, "ChangeType"), "SMALLINT"},
        {text(&R::Poll, "Poll", 1)},
        {longInt(&R::GroupID, "GroupID"), "SMALLINT"},
        {longInt(&R::Invuid, "Invuid"), "INTEGER not null"},
        {longInt(&R::UniqueID, "UniqueID"), "INTEGER"},
    };
    const QString sl = QStringLiteral("SL"), dept = QStringLiteral("Dept"), group = QStringLiteral("GroupID"),
                  inv = QStringLiteral("Invuid"), start = QStringLiteral("StartDate"), end = QStringLiteral("EndDate");
    // Key 5 ends with the end date where its index ends with the start date.
    s.keys = {{0, {sl, end}},    {1, {dept, end}},       {2, {sl, start}},
              {3, {dept, start}}, {4, {group, end}},     {5, {group, sl, end}},
              {6, {group, start}}, {7, {inv, end}},      {8, {inv, start}}};
    s.indexes = {
        QStringLiteral("Create Index idx_0 On %T (SL, EndDate)"),
        QStringLiteral("Create Index idx_1 On %T (Dept, EndDate)"),
        QStringLiteral("Create Index idx_2 On %T (SL, StartDate)"),
        QStringLiteral("Create Index idx_3 On %T (Dept, StartDate)"),
        QStringLiteral("Create Index idx_4 On %T (GroupID, EndDate)"),
        QStringLiteral("Create Index idx_5 On %T (GroupID, SL, StartDate)"),
        QStringLiteral("Create Index idx_6 On %T (GroupID, StartDate)"),
        QStringLiteral("Create Index idx_7 On %T (Invuid, EndDate)"),
        QStringLiteral("Create Index idx_8 On %T (Invuid, StartDate)"),
        QStringLiteral("Create UNIQUE Index UniqueID On %T (UniqueID)"),
    };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::PromoPricingRecord> table(gPromoPricingRec, layout());
    return table;
}

void InitTable(int t, const QString& dataPath) { module().InitTable(t, {dataPath}); }

}  // namespace zolDBRK_PromoPricing
