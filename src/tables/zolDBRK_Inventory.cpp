#include "zolDBRK_Inventory.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Inventory {

::InventoryRecord gInventoryRec;

namespace {

constexpr int kItemID = 1;
constexpr int kDescription = 2;
constexpr int kSubDescription = 3;
constexpr int kPriceFactorOrdinal = 50;

// The thirteen indexes of the table, in index order.
const QStringList& indexStatements() {
    static const QStringList s = {
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_0 On %T (RecordNum);"),
        QStringLiteral("Create UNIQUE  Index idx_1 On %T (SL);"),
        QStringLiteral("Create UNIQUE  Index idx_2 On %T (ItemID);"),
        QStringLiteral("Create UNIQUE  Index idx_3 On %T (Description, SL);"),
        QStringLiteral("Create UNIQUE  Index idx_4 On %T (SubDescription, SL);"),
        QStringLiteral("Create UNIQUE Index idx_5 On %T (VendorCode, SL);"),
        QStringLiteral("Create UNIQUE Index idx_6 On %T (VendorCode, ItemID);"),
        QStringLiteral("Create Index idx_7 On %T (VendorCode, Description);"),
        QStringLiteral("Create UNIQUE Index idx_8 On %T (DeptCode, ItemID);"),
        QStringLiteral("Create Index idx_9 On %T (PriceFactor, Description);"),
        QStringLiteral("Create UNIQUE Index idx_10 on %T (LocFront, RecordNum);"),
        QStringLiteral("Create UNIQUE Index idx_11 on %T (LocBack, RecordNum);"),
        QStringLiteral("Create UNIQUE Index idx_12 on %T (Poll, RecordNum);"),
    };
    return s;
}

QString forTable(QString statement, const QString& table) { return statement.replace(QLatin1String("%T"), table); }

// Keyed reads compare ItemID without its leading blanks (ltrim(ItemID) in the engine's
// WHERE and ORDER BY). A plain index on ItemID cannot answer that, so each key that
// holds ItemID gets an index on the same expression; without it every such read scans
// the table (SQL Server takes none: nothing is made there).
void ensureTrimmedItemIndexes(const QString& table) {
    const QStringList names = TrimmedItemIndexes();
    const QStringList lead[] = {{}, {QStringLiteral("VendorCode")}, {QStringLiteral("DeptCode")}};
    for (int i = 0; i < names.size(); ++i) {
        const QString sql = M::dialect().trimmedColumnIndex(names[i], table, lead[i], QStringLiteral("ItemID"));
        // Already there: nothing to run (a repeated CREATE would only be refused).
        if (!sql.isEmpty()) M::ExecuteSQL(sql, {}, M::ExecMode::Upgrade);
    }
}

bool hasColumn(const QString& table, const char* column) { return zolTableRules::HasColumn(table, QLatin1String(column)); }

// Brings a table with rows to the present layout. Each step is guarded by the layout it
// changes, so a table already up to date runs nothing and one stopped halfway is
// completed at a later start.
void upgradeOldLayout(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    ensureTrimmedItemIndexes(table);
    if (M::CountRows(t) == 0) return;  // an empty table is left as it is

    for (const zolColumnInfo& c : M::Columns(table)) {
        if (c.name.compare(QLatin1String("QtyOnHand"), Qt::CaseInsensitive) != 0) continue;
        if (c.kind != zolColumnInfo::Kind::Decimal || c.scale != 4)
            M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN QtyOnHand Decimal(18,4)"), {},
                          M::ExecMode::Upgrade);
        break;
    }
    // Added columns have no default: the rows present before hold Null there (loaded as 0).
    if (!hasColumn(table, "PenLiqorUnit")) M::AddColumn(t, QStringLiteral("PenLiqorUnit"), QStringLiteral("SMALLINT "));
    if (!hasColumn(table, "BPL3")) M::AddColumn(t, QStringLiteral("BPL3"), QStringLiteral("INTEGER "));
    if (hasColumn(table, "Flg2")) {
        // The rename and the blanks land together or not at all.
        const bool tx = M::BeginTrans();
        bool ok = M::RenameColumn(table, QStringLiteral("Flg2"), QStringLiteral("NeverOrder"));
        if (ok) M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET NeverOrder = ' '"), {}, M::ExecMode::Data, &ok);
        if (tx) ok ? M::EndTrans() : M::AbortTrans();
    }
    if (!M::OpenTable(t)) return;
    if (M::GetFieldName(t, kPriceFactorOrdinal).compare(QLatin1String("Spare1"), Qt::CaseInsensitive) == 0) {
        // The price factor moves from column 16 to column 50: copy, then swap the names,
        // all or nothing.
        const bool tx = M::BeginTrans();
        bool ok = true;
        M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Spare1 = PriceFactor where PriceFactor > ' '"), {},
                      M::ExecMode::Data, &ok);
        ok = ok && M::RenameColumn(table, QStringLiteral("PriceFactor"), QStringLiteral("NotUsed"));
        ok = ok && M::RenameColumn(table, QStringLiteral("Spare1"), QStringLiteral("PriceFactor"));
        if (tx) ok ? M::EndTrans() : M::AbortTrans();
        if (!M::OpenTable(t)) return;
    }
    // The old ItemID was 15 wide: its first row reads back 15 characters long.
    if (M::GetFieldValue(t, kItemID).toString().size() == 15) {
        for (int n = 0; n <= 12; ++n)
            M::ExecuteSQL(QStringLiteral("Drop index ") + table + QStringLiteral(".idx_") + QString::number(n), {},
                          M::ExecMode::Upgrade);
        M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN itemID CHAR(25)"), {},
                      M::ExecMode::Upgrade);
        QString all;
        for (const QString& s : indexStatements()) {
            const QString one = forTable(s, table);
            all += one;
            M::ExecuteSQL(one, {}, M::ExecMode::Upgrade);
        }
        M::gTableDefs().at(t).IndexSQL = all;
        ensureTrimmedItemIndexes(table);
        M::OpenTable(t);
    }
}

// Description and SubDescription keep a quote while the text has a blank at either end
// (any text shorter than the field); a full-width text without one gets a blank instead.
bool keepsQuotes(const QString& s, int width) {
    return s.size() < width || s.front() == QLatin1Char(' ') || s.back() == QLatin1Char(' ');
}

// Each lone quote doubled (or turned into a blank), a pair kept as it is.
QString escaped(const QString& s, bool doubling) {
    QString out;
    out.reserve(s.size() + 4);
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\'')) {
            out += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
            out += QStringLiteral("''");
            ++i;
        } else {
            out += doubling ? QStringLiteral("''") : QStringLiteral(" ");
        }
    }
    return out;
}

Layout<::InventoryRecord> layout() {
    using R = ::InventoryRecord;
    Layout<::InventoryRecord> s;
    s.baseName = QStringLiteral("INVENTRY");
    s.sqlName = QStringLiteral("invt");
    s.displayName = QStringLiteral("Inventory");
    s.legacyFile = QStringLiteral("invt");
    s.perStore = true;
    const QString t1 = QStringLiteral("CHAR (1) DEFAULT ' '");
    const QString c1 = QStringLiteral("CHAR(1) DEFAULT ' '");
    const QString c8 = QStringLiteral("CHAR(8) DEFAULT ' '");
    s.columns = {
        {text(&R::SL, "SL", 8), "CHAR (8) NOT NULL DEFAULT ' '"},
        {text(&R::ItemID, "ItemID", 25), "CHAR (25) NOT NULL DEFAULT ' '"},
        {text(&R::Description, "Description", 30, Quote::Keep), "CHAR (30) DEFAULT ' '"},
        {text(&R::SubDescription, "SubDescription", 20, Quote::Keep), "CHAR (20) DEFAULT ' '"},
        {text(&R::ReorderFlag, "ReorderFlag", 1), t1},
        {text(&R::Serialized, "Serialized", 1), t1},
        {text(&R::HasSold, "HasSold", 1), t1},
        {text(&R::VendorCode, "VendorCode", 15), "CHAR (15) DEFAULT ' '"},
        {currency(&R::Price, "Price"), "DECIMAL (18,4)"},
        {currency(&R::Cost, "Cost"), "DECIMAL (18,4)"},
        {single(&R::QtyOnHand, "QtyOnHand"), "DECIMAL (18,4)"},
        {integer(&R::MinQ, "MinQ"), "SMALLINT"},
        {longInt(&R::MaxQ, "MaxQ"), "INT"},
        {integer(&R::QTYINPACK, "QTYINPACK"), "SMALLINT"},
        {text(&R::TaxCode, "TaxCode", 1), t1},
        {text(&R::DeptCode, "DeptCode", 11), "CHAR (11) DEFAULT ' '"},
        {text(&R::NotUsed, "NotUsed", 1).notLoaded(), t1},
        {integer(&R::OnOrder, "OnOrder"), "SMALLINT"},
        {currency(&R::AvgCost, "AvgCost"), "DECIMAL (18,4)"},
        {text(&R::Notes, "Notes", 1), t1},
        {text(&R::Kit, "Kit", 1), t1},
        {text(&R::Poll, "Poll", 1), t1},
        {text(&R::Scalable, "Scalable", 1), c1},
        {text(&R::FoodStamp, "FoodStamp", 1), c1},
        {text(&R::LinkBreakPack, "LinkBreakPack", 8), c8},
        {text(&R::LinkItem, "LinkItem", 8), c8},
        {text(&R::LinkStock, "LinkStock", 8), c8},
        {text(&R::FlgMatrix, "FlgMatrix", 1), c1},
        {text(&R::FlgMatrixItem, "FlgMatrixItem", 1), c1},
        {text(&R::AllowDiscounts, "AllowDiscounts", 1), c1},
        {text(&R::FLAGS, "FLAGS", 20), "CHAR(20) DEFAULT ' '"},
        // RegionID goes into a value list between quotes, like a text.
        {integer(&R::RegionID, "RegionID").quotedNumber(), "SMALLINT"},
        {currency(&R::PriceIncTax, "PriceIncTax"), "DECIMAL(18,2)"},
        {text(&R::LastSold, "LastSold", 8), c8},
        {text(&R::Status, "Status", 1), c1},
        {text(&R::VolumetrcUnit, "VolumetrcUnit", 6), "CHAR(6) DEFAULT ' '"},
        {text(&R::UOM, "UOM", 5), "CHAR(5) DEFAULT ' '"},
        {text(&R::StoreRef, "StoreRef", 30), "CHAR(30) DEFAULT ' '"},
        {text(&R::LocFront, "LocFront", 8), c8},
        {text(&R::LocBack, "LocBack", 8), c8},
        {longInt(&R::RecordNum, "RecordNum"), "INTEGER"},
        {text(&R::NonDecrement, "NonDecrement", 1), c1},
        {text(&R::FlgPromoPrice, "FlgPromoPrice", 1), c1},
        {text(&R::FlgQtyPrice, "FlgQtyPrice", 1), c1},
        {text(&R::FlgWebEnable, "FlgWebEnable", 1), c1},
        {text(&R::FlgPriceLevel, "FlgPriceLevel", 1), c1},
        {text(&R::FlgBPL, "FlgBPL", 1), c1},
        {text(&R::NeverOrder, "NeverOrder", 1), c1},
        {text(&R::SaleCommission, "SaleCommission", 5), "CHAR(5) DEFAULT ' '"},
        {text(&R::Class, "Class", 2), "CHAR(2) DEFAULT ' '"},
        {text(&R::PriceFactor, "PriceFactor", 6), "CHAR(6) DEFAULT ' '"},
        {currency(&R::Price2, "Price2"), "DECIMAL (18,4)"},
        {integer(&R::UnitsPerUOM, "UnitsPerUOM"), "SMALLINT"},
        {longInt(&R::BPL1, "BPL1"), "INTEGER"},
        {longInt(&R::BPL2, "BPL2"), "INTEGER"},
        {integer(&R::PenLiqorUnit, "PenLiqorUnit"), "SMALLINT DEFAULT 0"},
        {longInt(&R::BPL3, "BPL3"), "INTEGER DEFAULT 0"},
    };
    s.indexes = indexStatements();
    // Keys are numbered on their own: 5, 6, 7, 10 and 11 are not the index of that number.
    s.keys = {
        {0, {"RecordNum"}},           {1, {"SL"}},
        {2, {"ItemID"}},              {3, {"Description", "SL"}},
        {4, {"SubDescription", "SL"}}, {5, {"VendorCode", "Description"}},
        {6, {"VendorCode", "SL"}},    {7, {"VendorCode", "ItemID"}},
        {8, {"DeptCode", "ItemID"}},  {9, {"PriceFactor", "Description"}},
        {10, {"LocBack", "RecordNum"}}, {11, {"LocFront", "RecordNum"}},
        {12, {"Poll", "RecordNum"}},
    };
    s.upgrades = {custom(upgradeOldLayout)};
    s.afterLoad = [](int) {
        if (gInventoryRec.QTYINPACK == 0) gInventoryRec.QTYINPACK = 1;
    };
    s.seed = [](int t) { ensureTrimmedItemIndexes(M::gTableDefs().at(t).TableName); };
    s.insertValue = [](int field) -> QVariant {
        if (field != kDescription && field != kSubDescription) return {};
        const QString& v = field == kDescription ? gInventoryRec.Description : gInventoryRec.SubDescription;
        return M::EscapeQuotes(v, keepsQuotes(v, field == kDescription ? 30 : 20));
    };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::InventoryRecord> table(gInventoryRec, layout());
    return table;
}

void InitTable(int t, const QString& dataPath, const QString& store) { module().InitTable(t, {dataPath, store}); }

QStringList TrimmedItemIndexes() {
    return {QStringLiteral("idx_trim2"), QStringLiteral("idx_trim7"), QStringLiteral("idx_trim8")};
}

void EscapeRecord() {
    const QString desc = gInventoryRec.Description;
    const QString sub = gInventoryRec.SubDescription;
    module().EscapeRecord();
    auto rule = [](const QString& s, int width) -> QString {
        if (s.contains(QChar(0))) return QString(width, QLatin1Char(' '));
        return escaped(s, keepsQuotes(s, width)).leftJustified(width, QLatin1Char(' '), true);
    };
    gInventoryRec.Description = rule(desc, 30);
    gInventoryRec.SubDescription = rule(sub, 20);
}

void ClearRecord() {
    module().ClearRecord();
    gInventoryRec.QTYINPACK = 1;
    gInventoryRec.AllowDiscounts = QStringLiteral("Y");
    gInventoryRec.StoreRef = QStringLiteral("0").leftJustified(30, QLatin1Char(' '));
}

namespace {

// The special stock numbers a sale line may carry; they have no row.
qint32 specialCode(const QString& sl) {
    static const struct { const char* sl; qint32 code; } codes[] = {
        {"~NONSTK", 1}, {"~ROA", 2},     {"~ROAL", 3},    {"~DISCNT", 4},  {"~PAYROL", 5},  {"~POUT", 6},
        {"~VCOUPN", 7}, {"~SCOUPN", 8}, {"~VDSCNT", 9}, {"~ROALTX", 10}, {"~DPOUT", -1}, {"0", 0},
    };
    const QString trimmed = rk_Conv::Trim(sl);
    for (const auto& c : codes)
        if (trimmed == QLatin1String(c.sl)) return c.code;
    return 999999;
}

// One item row chosen by one column into gInventoryRec.
bool readWhere(int t, const char* column, const QVariant& value) {
    const auto& defs = M::gTableDefs();
    if (t < 0 || t >= static_cast<int>(defs.size()) || defs[t].TableName.isEmpty()) return false;
    try {
        if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + defs[t].TableName + QStringLiteral(" WHERE ") +
                              QLatin1String(column) + QStringLiteral(" = ?"),
                          t, false, {value}))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    module().LoadRecord(t);
    return true;
}

}  // namespace

qint32 ReadBySL(const QString& sl, bool wantCode, int t) {
    // CHAR semantics: the stored value has no trailing blanks on SQLite.
    if (readWhere(t, "SL", rk_Conv::RTrim(sl))) return gInventoryRec.RecordNum;
    return wantCode ? specialCode(sl) : 0;
}

bool ReadByRecordNum(qint32 recordNum, int t) { return readWhere(t, "RecordNum", recordNum); }

QString SLByRecordNum(qint32 recordNum, int t) {
    return ReadByRecordNum(recordNum, t) ? gInventoryRec.SL.leftJustified(8, QLatin1Char(' '), true) : QString();
}

}  // namespace zolDBRK_Inventory
