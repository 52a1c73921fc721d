#include "ZolDBRK_TenderTypes.h"

#include "records/ZolDBRK_MSDE.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace ZolDBRK_TenderTypes {

TenderTypesRecord gTenderTypesRec;

namespace {

struct DefaultTender {
    qint32 id;
    const char* description;
    qint16 type;
    const char* drawer;
};

// The tenders every new database starts with; EDC is "N" on each.
constexpr DefaultTender kDefaultTenders[] = {
    {0, "On Account", 0, "N"},   {1, "Cash", 1, "Y"},     {2, "Check", 2, "N"},
    {3, "Master Card", 3, "N"},  {4, "Visa", 3, "N"},     {5, "Discover", 3, "N"},
    {6, "AMEX", 3, "N"},         {7, "Debit", 4, "N"},    {8, "Layaway Account", 14, "N"},
    {9, "Other Credit Card", 3, "N"},
};

Layout<TenderTypesRecord> layout() {
    using R = TenderTypesRecord;
    Layout<TenderTypesRecord> s;
    s.baseName = QStringLiteral("TenderTypes");
    s.sqlName = QStringLiteral("TenderTypes");
    s.displayName = QStringLiteral("Tender Types");
    s.legacyFile = QStringLiteral("TenderTypes");
    // The blanks inside the definitions are those of the table's own CREATE text.
    s.columns = {
        {longInt(&R::TenderID, "TenderID"), "    BIGINT"},
        {text(&R::Description, "Description", 20), "  CHAR( 20)"},
        {integer(&R::TenderType, "TenderType"), "   SMALLINT"},
        {text(&R::EDC, "EDC", 1), "         CHAR( 1)"},
        {text(&R::Drawer, "Drawer", 1), "       CHAR( 1)"},
        {text(&R::PrintReceipt, "PrintReceipt", 1), " CHAR( 1)"},
        {single(&R::ExchangeRate, "ExchangeRate"), " REAL"},
    };
    s.keys = {{0, {QStringLiteral("TenderID")}}};
    s.indexes = {QStringLiteral("Create UNIQUE  CLUSTERED  Index idx_0 On %T (TenderID)")};
    s.seed = [](int t) { SeedDefaultTenders(t); };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<TenderTypesRecord> table(gTenderTypesRec, layout());
    return table;
}

qint16 GetTenderType(qint32 tender, int t) {
    const auto& defs = M::gTableDefs();
    if (t < 0 || t >= static_cast<int>(defs.size())) return 0;
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + defs[t].TableName + QStringLiteral(" WHERE TenderID = ?"), t,
                      false, {QVariant::fromValue(static_cast<qint64>(tender))}))
        return 0;
    module().LoadRecord(t);
    return gTenderTypesRec.TenderType;
}

void SeedDefaultTenders(int t) {
    // A blank start, so that a table created later in the run (another data folder) gets
    // the same rows as one created at the first start.
    module().ClearRecord();
    for (const DefaultTender& d : kDefaultTenders) {
        TableModule& table = module();
        gTenderTypesRec.TenderID = d.id;
        table.setFieldValue(QStringLiteral("Description"), QLatin1String(d.description));
        gTenderTypesRec.TenderType = d.type;
        table.setFieldValue(QStringLiteral("EDC"), QStringLiteral("N"));
        table.setFieldValue(QStringLiteral("Drawer"), QLatin1String(d.drawer));
        // A refused row is the engine's to report; the remaining tenders still go in.
        M::DBOperation(t, opInsert, 0);
    }
}

}  // namespace ZolDBRK_TenderTypes
