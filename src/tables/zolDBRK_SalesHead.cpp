#include "zolDBRK_SalesHead.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

#include <climits>

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_SalesHead {

SalesHeadRecord gSalesHeadRec;

namespace {

constexpr int kHubTable = 8;
constexpr int kStoreTable = 10;
constexpr int kScode = 3, kARCode = 7, kTaxes = 13, kTenders = 14;
constexpr int kFirstTaxLine = 15, kFirstTender = 30, kTaxed = 50, kHubUID = 55, kFirstTaxCode = 56, kTaxLine6 = 61;
constexpr int kFirstTendExtra = kColumnCount;
constexpr int kFieldCount = kColumnCount + 5;

int tendRefField(int line) { return kFirstTender + 4 * (line - 1) + 2; }

// One field of the header: its definition, its CREATE column text and where it lives in
// gSalesHeadRec (the tax and tender lines are arrays of small records, which no member
// pointer of the record reaches).
struct Slot {
    FieldDef def;
    QString column;  // "" for TendExtra, which no column holds
    std::variant<QString*, qint16*, qint32*, float*, qint64*> at;
};

std::vector<Slot> headFields() {
    SalesHeadRecord& r = gSalesHeadRec;
    std::vector<Slot> s;
    auto txt = [&](QString* p, const QString& name, int width, const QString& column, Quote q = Quote::Blank) {
        s.push_back({{.name = name, .kind = Kind::Text, .width = width, .quote = q}, column, p});
    };
    auto i16 = [&](qint16* p, const QString& name, const QString& column) {
        s.push_back({{.name = name, .kind = Kind::Integer, .width = 2}, column, p});
    };
    auto i32 = [&](qint32* p, const QString& name, const QString& column) {
        s.push_back({{.name = name, .kind = Kind::Long, .width = 4}, column, p});
    };
    auto sng = [&](float* p, const QString& name, const QString& column) {
        s.push_back({{.name = name, .kind = Kind::Single, .width = 4}, column, p});
    };
    auto cur = [&](qint64* p, const QString& name, const QString& column) {
        s.push_back({{.name = name, .kind = Kind::Currency, .width = 8}, column, p});
    };
    const QString money = QStringLiteral("DECIMAL (18,2) NOT NULL");
    i32(&r.SALEID, "SALEID", "INTEGER");
    txt(&r.SaleDate, "SaleDate", 8, "CHAR(8) NOT NULL");
    i16(&r.time, "time", "smallint NOT NULL");
    txt(&r.Scode, "Scode", 8, "CHAR(8) NOT NULL");
    txt(&r.Invoice, "Invoice", 7, "CHAR(7)");
    i16(&r.Store, "Store", "smallint NOT NULL");
    i16(&r.Station, "Station", "smallint NOT NULL");
    // The customer code keeps its quotes, as the customer's own row does: a sale must find
    // its customer by it.
    txt(&r.ARCode, "ARCode", 15, "CHAR(15) NOT NULL", Quote::Keep);
    cur(&r.TotalSale, "TotalSale", "DECIMAL(18,2) NOT NULL");
    cur(&r.Discount, "Discount", money);
    txt(&r.Poll, "Poll", 1, "CHAR(1) NOT NULL");
    txt(&r.Status, "Status", 1, "CHAR(1) NOT NULL");
    cur(&r.SubTotal, "SubTotal", money);
    i16(&r.Taxes, "Taxes", "smallint NOT NULL");
    i16(&r.Tenders, "Tenders", "smallint NOT NULL");
    // Two column names of the table carry other letter cases.
    for (int i = 1; i <= 5; ++i) {
        SalesTaxLine& l = r.TaxLines[i - 1];
        const QString n = QString::number(i);
        sng(&l.TaxRate, (i == 5 ? QStringLiteral("Taxrate") : QStringLiteral("TaxRate")) + n, "REAL NOT NULL");
        cur(&l.TaxAmount, (i == 3 ? QStringLiteral("Taxamount") : QStringLiteral("TaxAmount")) + n, money);
        cur(&l.TaxTax, QStringLiteral("TaxTax") + n, money);
    }
    for (int i = 1; i <= 5; ++i) {
        SalesTenderLine& l = r.TenderLines[i - 1];
        const QString n = QString::number(i);
        i16(&l.TendType, QStringLiteral("TendType") + n, "smallint NOT NULL");
        cur(&l.TendAmount, QStringLiteral("TendAmount") + n, money);
        txt(&l.TendRef, QStringLiteral("TendRef") + n, 25, "CHAR(25) NOT NULL", Quote::Keep);
        txt(&l.TendAuth, QStringLiteral("TendAuth") + n, 15, "CHAR(15) NOT NULL");
    }
    txt(&r.Taxed, "Taxed", 1, "CHAR(1) NOT NULL");
    cur(&r.Spare, "Spare", money);
    txt(&r.Reference, "Reference", 15, "CHAR(15) NOT NULL");
    txt(&r.Description, "Description", 15, "CHAR(15) NOT NULL");
    txt(&r.Spare2, "Spare2", 10, "CHAR(10) NOT NULL");
    i32(&r.HubUID, "HubUID", "INTEGER");
    for (int i = 1; i <= 5; ++i)
        txt(&r.TaxLines[i - 1].TaxCode, QStringLiteral("TaxCode") + QString::number(i), 1, "CHAR(1) NOT NULL");
    for (int i = 6; i <= 7; ++i) {
        SalesTaxLine& l = r.TaxLines[i - 1];
        const QString n = QString::number(i);
        sng(&l.TaxRate, QStringLiteral("TaxRate") + n, "REAL NOT NULL");
        cur(&l.TaxAmount, QStringLiteral("TaxAmount") + n, money);
        cur(&l.TaxTax, QStringLiteral("TaxTax") + n, money);
        txt(&l.TaxCode, QStringLiteral("TaxCode") + n, 1, "CHAR(1) NOT NULL");
    }
    // Fields past the columns: marked like an identity so that no statement names them.
    for (int i = 1; i <= 5; ++i)
        s.push_back({{.name = QStringLiteral("TendExtra") + QString::number(i), .kind = Kind::VarText, .identity = true},
                     QString(), &r.TenderLines[i - 1].TendExtra});
    return s;
}

// The record's order: Tenders before Taxes; each tax line with its code; each tender line
// with its TendExtra.
std::vector<int> recordOrder() {
    std::vector<int> o;
    for (int i = 0; i < kTaxes; ++i) o.push_back(i);
    o.push_back(kTenders);
    o.push_back(kTaxes);
    for (int line = 1; line <= 7; ++line) {
        const int first = line <= 5 ? kFirstTaxLine + 3 * (line - 1) : kTaxLine6 + 4 * (line - 6);
        for (int k = 0; k < 3; ++k) o.push_back(first + k);
        o.push_back(line <= 5 ? kFirstTaxCode + line - 1 : first + 3);
    }
    for (int line = 1; line <= 5; ++line) {
        for (int k = 0; k < 4; ++k) o.push_back(kFirstTender + 4 * (line - 1) + k);
        o.push_back(kFirstTendExtra + line - 1);
    }
    for (int i = kTaxed; i <= kHubUID; ++i) o.push_back(i);
    return o;
}

class SalesHeadTable final : public TableModule {
public:
    explicit SalesHeadTable(bool hub) : slots_(headFields()) {
        baseName = sqlName = displayName = hub ? QStringLiteral("SALESHUBHEAD") : QStringLiteral("SALESHEAD");
        std::vector<std::pair<QString, QString>> definitions;
        for (const Slot& s : slots_)
            if (!s.column.isEmpty()) definitions.emplace_back(s.def.name, s.column);
        columns = columnsText(definitions, QStringLiteral(", "), QString());
        packedOrder = recordOrder();
        if (hub) {
            keys = {{0, {"Store", "SALEID"}},
                    {1, {"SaleDate", "Store", "SALEID"}},
                    {2, {"ARCode", "Store", "SALEID"}},
                    {3, {"Store", "Invoice"}},
                    {4, {"ARCode", "SaleDate", "Store", "SALEID"}},
                    {5, {"HubUID"}}};
            indexes = {QStringLiteral("Create UNIQUE  Index idx_0 On %T (STORE, SALEID);"),
                       QStringLiteral("Create UNIQUE index idx_1 On %T (SaleDATE, STORE, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_2 On %T (ARCODE, STORE, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_3 On %T (STORE, INVOICE);"),
                       QStringLiteral("Create UNIQUE Index idx_4 On %T (ARCODE, SaleDate, STORE, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_5 On %T (HUBUID);"),
                       // The sales that wait for their customer to reach the hub (a Spare the
                       // hub's sales import sets), found without a walk of every sale.
                       QStringLiteral("Create Index idx_6 On %T (SPARE, HUBUID);")};
        } else {
            keys = {{0, {"SALEID"}},
                    {1, {"SaleDate", "SALEID"}},
                    {2, {"ARCode", "SALEID"}},
                    {3, {"Poll", "SALEID"}},
                    {4, {"Invoice"}},
                    {5, {"ARCode", "Invoice"}}};
            indexes = {QStringLiteral("Create UNIQUE Index idx_0 On %T (SALEID);"),
                       QStringLiteral("Create UNIQUE index idx_1 On %T (SaleDATE, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_2 On %T (ARCODE, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_3 On %T (POLL, SALEID);"),
                       QStringLiteral("Create UNIQUE Index idx_4 On %T (INVOICE);"),
                       QStringLiteral("Create UNIQUE Index idx_5 On %T (ARCODE,INVOICE);")};
        }
        tableNameFor = [hub](int, const InitArgs& a) {
            return zolTableRules::CheckedTableName(a.name, hub ? QStringLiteral("SALESHUBHEAD") : QStringLiteral("SALESHEAD"),
                                                   a.store, !hub, QStringLiteral("zolDBRK_SalesHead.InitTable"));
        };
        upgrades = {custom(addTaxLines6And7)};
        afterLoad = [this](int t) {
            zolTableRules::ClearMissingColumns(*this, t, kColumnCount);
            // No column holds the tender texts: a read that brings more columns than the
            // table's (a row identity, a page key) must not leave one of them there.
            for (SalesTenderLine& l : gSalesHeadRec.TenderLines) l.TendExtra.clear();
        };
        insertValue = [this](int i) { return insertedText(i); };
    }

    int fieldCount() const override { return kFieldCount; }
    const FieldDef& field(int i) const override { return slots_[i].def; }
    QVariant get(int i) const override {
        return std::visit([](auto* p) { return QVariant::fromValue(*p); }, slots_[i].at);
    }
    void set(int i, const QVariant& v) override {
        const FieldDef& d = slots_[i].def;
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                if constexpr (std::is_same_v<T, QString>) *p = fitTextValue(v, d);
                else if constexpr (std::is_same_v<T, float>) *p = static_cast<float>(v.toDouble());
                else if constexpr (std::is_same_v<T, qint64>) *p = currencyValue(v, d);
                else if constexpr (std::is_same_v<T, qint16>) *p = zolTableRules::BeyondInt16(v) ? 0 : static_cast<qint16>(wholeValue(v));
                else *p = static_cast<T>(wholeValue(v));
            },
            slots_[i].at);
    }
    void renewRecord() override { gSalesHeadRec = SalesHeadRecord{}; }

protected:
    bool memberValue(int i, zolInsertValue& v) const override {
        return std::visit([&](auto* p) { return memberInsertValue(*p, slots_[i].def, v); }, slots_[i].at);
    }

private:
    // A table from before tax lines 6 and 7 (64 columns or fewer) gets their eight columns,
    // Null allowed, so that its rows stay as they are. A column already there is refused
    // quietly.
    static void addTaxLines6And7(int t) {
        if (!M::ReopenTable(t) || M::FieldCount(t) >= 65) return;
        for (int i = 6; i <= 7; ++i) {
            const QString n = QString::number(i);
            M::AddColumn(t, QStringLiteral("TaxRate") + n, QStringLiteral("REAL  NULL "));
            M::AddColumn(t, QStringLiteral("TaxAmount") + n, QStringLiteral("DECIMAL (18,2)  NULL "));
            M::AddColumn(t, QStringLiteral("TaxTax") + n, QStringLiteral("DECIMAL (18,2)  NULL "));
            M::AddColumn(t, QStringLiteral("TaxCode") + n, QStringLiteral("CHAR(1)  NULL "));
        }
        M::ReopenTable(t);
    }

    // The text an insert stores for field i: Scode, ARCode and the tender references
    // without their blanks around them (the references 2 to 5 at full width), every text
    // without its control characters. Invalid for a number: the field itself.
    QVariant insertedText(int i) const {
        if (slots_[i].def.kind != Kind::Text) return {};
        const QString* const* member = std::get_if<QString*>(&slots_[i].at);
        QString v = member ? ruledTextOf(i, **member) : boundValue(i).toString();
        if (i == kScode || i == kARCode || i == tendRefField(1)) {
            v = rk_Conv::Trim(v);
        } else {
            for (int line = 2; line <= 5; ++line)
                if (i == tendRefField(line)) v = fitTextValue(rk_Conv::Trim(v), slots_[i].def);
        }
        v = rk_Text::gfs_StripControlChars(v);
        // A blank text is an empty one, never a Null the NOT NULL column refuses.
        return v.isNull() ? QStringLiteral("") : v;
    }

    std::vector<Slot> slots_;
};

}  // namespace

zolDBRK_Frame::TableModule& module(int t) {
    static SalesHeadTable hub(true);
    static SalesHeadTable store(false);
    if (t == kHubTable) return hub;
    return store;
}

void InitTable(int t, const QString& dataPath, const QString& store, const QString& name) {
    module(t).InitTable(t, {.dataPath = dataPath, .store = store, .name = name});
    if (name.trimmed().isEmpty()) return;
    TableDef& d = M::gTableDefs().at(t);
    d.BaseName = d.TableName;
    d.DisplayName = QStringLiteral("SALESHEAD");
}

void ClearRecord() { module(kStoreTable).ClearRecord(); }

void EscapeRecord() {
    TableModule& m = module(kStoreTable);
    for (int line = 2; line <= 5; ++line) {
        const int i = tendRefField(line);
        m.set(i, rk_Conv::Trim(m.get(i).toString()));
    }
    m.EscapeRecord();
}

qint32 NextHubUID() {
    const QString table = M::gTableDefs().at(kHubTable).TableName;
    if (!SqlDialect::isIdentifier(table)) {
        M::LogSqlError(QStringLiteral("-1"), QStringLiteral("Invalid table name: ") + table,
                       QStringLiteral("zolDBRK_SalesHead.NextHubUID"), QString());
        return 0;
    }
    // Every engine: the highest number there is, whatever order it gives the Nulls.
    qint64 highest = 0;
    const bool read = M::ReadRows(QStringLiteral("SELECT TOP 1 HubUID FROM ") + table +
                                      QStringLiteral(" WHERE HubUID IS NOT NULL ORDER BY HubUID DESC"),
                                  {}, [&](const zolSqlStatement& row) {
                                      highest = row.int64Value(0);
                                      return false;
                                  });
    if (!read) return 0;  // logged by the engine; a number already in use would double a sale
    if (highest >= INT_MAX) {
        M::LogSqlError(QStringLiteral("6"), QStringLiteral("Overflow: no hub-wide sale number is left"),
                       QStringLiteral("zolDBRK_SalesHead.NextHubUID"), table);
        return 0;
    }
    return static_cast<qint32>(std::max<qint64>(highest, 0) + 1);
}

}  // namespace zolDBRK_SalesHead
