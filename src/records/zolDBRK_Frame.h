#pragma once
// The frame every table module (zolDBRK_*) fills with data: its record's fields, its
// keys, its CREATE and index texts, its upgrade steps. The frame does the rest of the
// table-module contract: InitTable (create when missing, else upgrade), BuildCreateSQL,
// LoadRecord, StoreRecord, SetKey, InsertValues, ClearRecord and the packed record.
//
// A module is mostly data. Example (a department table; the CREATE and index texts are
// written as SQL Server takes them, the engine renders them for the engine in use):
//
//   struct DeptRecord { QString DeptID; QString Descript; qint16 Flags; qint64 Margin; double Changed; };
//
//   namespace zolDBRK_Dept {
//   DeptRecord gDeptRec;
//   zolDBRK_Frame::Table<DeptRecord>& frame() {
//       using namespace zolDBRK_Frame;
//       static Table<DeptRecord> t(gDeptRec, {
//           .baseName = "DEPT", .sqlName = "Departments", .displayName = "Departments",
//           .legacyFile = "DEPT",
//           .fields = {text(&DeptRecord::DeptID, "DeptID", 10),            // lone quote -> blank
//                      text(&DeptRecord::Descript, "Descript", 30, Quote::Keep),
//                      integer(&DeptRecord::Flags, "Flags"),
//                      currency(&DeptRecord::Margin, "Margin"),
//                      date(&DeptRecord::Changed, "Changed")},
//           .keys = {{0, {"DeptID"}}, {1, {"Descript", "DeptID"}}},
//           .columns = "DeptID CHAR (10) NOT NULL, Descript CHAR (30), Flags SMALLINT, "
//                      "Margin MONEY, Changed DATETIME, ",
//           .indexes = {"Create UNIQUE  CLUSTERED Index idx_1 On %T (DeptID)",
//                       "Create Index idx_2 On %T (Descript,DeptID)"},
//           .upgrades = {addColumn("Changed", "DATETIME").whenFewerColumnsThan(5)},
//       });
//       return t;
//   }
//   ZOL_FRAME_FORWARD(InitTable)   // the contract as forwarders: see the end of this header
//   ZOL_FRAME_CONTRACT
//   ZOL_FRAME_RESET(gDeptRec)
//   void Register() { pellDBRK_Interface::Register(pellDBRK_Interface::tblDept, frame()); }
//   }
//
// Particulars beyond the data are hooks set on the table after it is made, for example
//   t.seed = [](int t) { /* insert the default rows of a new table */ };
//   t.afterLoad = [](int) { if (gDeptRec.Descript.trimmed().isEmpty()) ... };
//   t.tableNameFor = [](int t, const InitArgs& a) { return t == 10 ? "SALESHEAD" + a.store : ...; };
//   t.insertValue = [](int field) -> QVariant { ... };  // invalid QVariant: the field itself
//
// Rules the frame keeps:
// - Fields are listed in column order: field i is column ordinal i. `packedOrder` lists
//   field indices in packed-record order when the exchange record differs.
// - A text field always holds exactly its width (cut, blank-padded). Its quote rule is
//   applied alike when the value is inserted, updated or used as a key value: a pair of
//   quotes stands for one quote; a lone quote is kept (Quote::Keep) or becomes a blank
//   (Quote::Blank). The module's record is never changed by building a statement.
// - Values are bound; a DATETIME takes the OLE date of a Date field, a MONEY/DECIMAL the
//   Currency's value.
// - "%T" in index texts, upgrade statements and the seed is the table's SQL name.
#include "common/rk_Packed.h"
#include "records/ZolDBRK_MSDE.h"

#include <climits>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace zolDBRK_Frame {

using Kind = rk_Packed::Kind;
enum class Quote { Blank, Keep };

// What a field is, without its record type.
struct FieldDef {
    QString name;          // the column's name as the CREATE text spells it
    Kind kind = Kind::Text;
    int width = 0;         // text n: n characters
    Quote quote = Quote::Blank;
    bool identity = false; // an IDENTITY column: never inserted or updated
    bool quotedNumber = false; // a number written between quotes in the literal value list
    bool notLoaded = false;    // a load leaves the field as it is (it is still written)
};

// Key `number`: its segments as column names, in order.
struct KeyDef {
    int number = 0;
    QStringList columns;
    static constexpr int kEveryNumber = INT_MIN;  // a key that answers every key number
};

// One step that brings an older table up to date; safe to repeat at every start.
struct UpgradeStep {
    enum class Op { AddColumn, RenameColumn, Execute, Custom };
    Op op = Op::Execute;
    QString a, b;                  // column and type / old and new name / statement
    int fewerColumnsThan = 0;      // run only while the table has fewer columns (0: always)
    std::function<void(int t)> custom;
    UpgradeStep& whenFewerColumnsThan(int n) { fewerColumnsThan = n; return *this; }
};
UpgradeStep addColumn(const QString& column, const QString& type);
UpgradeStep renameColumn(const QString& oldName, const QString& newName);
// A statement run through ExecuteSQL in upgrade mode (a step already applied is ignored).
UpgradeStep execute(const QString& statement);
UpgradeStep custom(std::function<void(int t)> step);

// The arguments of InitTable beyond the table number.
struct InitArgs {
    QString dataPath;
    QString store;     // per-store tables: the store number as text ("12"), 1-4 digits
    QString name;      // an alternative SQL table name (blank: the module's own)
    QString station;
};

// The contract every table module fulfils; the registry holds these by number.
class TableModule {
public:
    virtual ~TableModule() = default;

    // Descriptor data (filled by the module's spec).
    QString baseName, sqlName, displayName, legacyFile;
    bool perStore = false;          // the SQL name is sqlName followed by the store
    QString columns;                // column definitions of the CREATE text
    QStringList indexes;            // index statements ("%T" = the SQL name)
    std::vector<KeyDef> keys;
    std::vector<UpgradeStep> upgrades;
    std::vector<int> packedOrder;   // field indices in packed order; empty: column order
    bool hasStoreRecord = true;
    bool hasSetKey = true;
    // Module particulars.
    std::function<QString(int t, const InitArgs&)> tableNameFor;  // a name rule of its own
    std::function<void(int t)> seed;                              // rows of a new table
    std::function<void(int t)> afterLoad;                         // defaults for blank columns
    // The value an insert writes for field i instead of the field (invalid: the field).
    std::function<QVariant(int field)> insertValue;

    virtual int fieldCount() const = 0;
    virtual const FieldDef& field(int i) const = 0;
    // The field's value: QString, qint16, qint32, float, double (Date: OLE day), qint64
    // (Currency: ten-thousandths), bool.
    virtual QVariant get(int i) const = 0;
    // Sets the field from a value of any kind (a text is cut and padded to its width; a
    // Currency takes a qint64 as its count of ten-thousandths, any other number as the
    // amount; a Date takes a number as the OLE day, a QDateTime as the day and time).
    virtual void set(int i, const QVariant& v) = 0;
    // Sets field i from column `col` of a statement's current row by the rules of a load
    // (the value read as for its column `info`, when given; NULL: blanks or 0; a currency
    // takes the column's amount).
    virtual void setFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo* info);
    // Field i into / out of its packed form (Unpack: the field stays when the reader is short).
    virtual void packField(int i, rk_Packed::Writer& w) const;
    virtual void unpackField(int i, rk_Packed::Reader& r);

    // ---- The contract ----
    // Fills slot t, creates the table when it is known to be missing (then seeds it),
    // else runs the upgrade steps. Creation errors are raised (zolRuntimeError).
    void InitTable(int t, const InitArgs& args);
    void BuildCreateSQL(int t) const;
    // Copies the current row of t into the record; a NULL column loads as blanks or 0. No
    // current row: the record stays as it was.
    void LoadRecord(int t);
    // As LoadRecord, from the row a statement of `SELECT *` on the table stands on
    // (column i is field i), without building the engine's row set. `columns` is the
    // table's catalog (ZolDBRK_MSDE::Columns), looked up once by the caller.
    void LoadFromStatement(const zolSqlStatement& row, int t, const std::vector<zolColumnInfo>& columns);
    // Sets field i from a value as the engine reads it, by the rules of a load (NULL:
    // blanks or 0; a currency takes the value's amount).
    void loadValue(int i, const QVariant& v);
    void StoreRecord(int t) const;
    // Defines key k; a key number the module does not know defines nothing.
    void SetKey(int t, int k) const;
    // The value list of an INSERT as literal SQL text (for the deleted-rows log).
    QString InsertValues() const;
    // Columns and bound values of an INSERT of the record (identity columns left out).
    void InsertRow(QStringList& columns, QVariantList& values) const;
    void ClearRecord();
    // Makes the record's text fields safe for a quoted literal, in place: a text holding a
    // NUL becomes blanks of its width; else each lone quote becomes a blank (Quote::Keep:
    // two quotes), while a pair of quotes stays.
    void EscapeRecord();

    // ---- Packed record ----
    int PackedSize() const;
    QByteArray Pack() const;
    void Pack(rk_Packed::Writer& w) const;
    // Fills the record from one packed record; False (record partly filled) when short.
    bool Unpack(rk_Packed::Reader& r);

    // ---- By name ----
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when none
    QVariant fieldValue(const QString& name) const;
    bool setFieldValue(const QString& name, const QVariant& v);

    // The SQL table name InitTable gives for these arguments ("" when refused).
    QString tableNameOf(int t, const InitArgs& args) const;
    // A field's value as bound to SQL (quote rule, dates, currency).
    QVariant boundValue(int i) const;

private:
    mutable std::vector<std::vector<int>> keyFields_;  // per key: its fields' indices
};

template <class Rec>
struct Field {
    FieldDef def;
    std::variant<QString Rec::*, qint16 Rec::*, qint32 Rec::*, float Rec::*, double Rec::*, qint64 Rec::*, bool Rec::*> member;
};

// The field, never read by a load.
template <class F>
F notLoaded(F f) {
    f.def.notLoaded = true;
    return f;
}
template <class Rec>
Field<Rec> text(QString Rec::*m, const QString& name, int width, Quote q = Quote::Blank) {
    return {{name, Kind::Text, width, q, false}, m};
}
template <class Rec>
Field<Rec> varText(QString Rec::*m, const QString& name, Quote q = Quote::Blank) {
    return {{name, Kind::VarText, 0, q, false}, m};
}
template <class Rec>
Field<Rec> integer(qint16 Rec::*m, const QString& name) { return {{name, Kind::Integer, 2, Quote::Blank, false}, m}; }
template <class Rec>
Field<Rec> longInt(qint32 Rec::*m, const QString& name, bool identity = false) {
    return {{name, Kind::Long, 4, Quote::Blank, identity}, m};
}
template <class Rec>
Field<Rec> single(float Rec::*m, const QString& name) { return {{name, Kind::Single, 4, Quote::Blank, false}, m}; }
template <class Rec>
Field<Rec> dbl(double Rec::*m, const QString& name) { return {{name, Kind::Double, 8, Quote::Blank, false}, m}; }
template <class Rec>
Field<Rec> currency(qint64 Rec::*m, const QString& name) { return {{name, Kind::Currency, 8, Quote::Blank, false}, m}; }
template <class Rec>
Field<Rec> date(double Rec::*m, const QString& name) { return {{name, Kind::Date, 8, Quote::Blank, false}, m}; }
template <class Rec>
Field<Rec> boolean(bool Rec::*m, const QString& name) { return {{name, Kind::Boolean, 2, Quote::Blank, false}, m}; }

// The data of one table module.
template <class Rec>
struct Spec {
    QString baseName, sqlName, displayName, legacyFile;
    bool perStore = false;
    std::vector<Field<Rec>> fields;
    std::vector<KeyDef> keys;
    QString columns;
    QStringList indexes;
    std::vector<UpgradeStep> upgrades;
    std::vector<int> packedOrder;
    bool hasStoreRecord = true;
    bool hasSetKey = true;
};

// Conversions of values into record fields (defined once in the frame's source).
QString fitTextValue(const QVariant& v, const FieldDef& d);
QString fitTextValue(QString s, const FieldDef& d);
qint64 currencyOfAmount(double amount);
// A text field from UTF-8 bytes that are all ASCII, cut or blank-padded to `width`, written
// into `dst` in place when it holds a string of its own. False (dst untouched) otherwise.
bool fitAsciiText(QString& dst, const char* utf8, int bytes, int width);
qint64 wholeValue(const QVariant& v);
double doubleValue(const QVariant& v, const FieldDef& d);
qint64 currencyValue(const QVariant& v, const FieldDef& d);

// The kinds a record member of type T holds as they are packed.
template <class T>
bool naturalKind(Kind k) {
    if constexpr (std::is_same_v<T, QString>) return k == Kind::Text || k == Kind::VarText;
    else if constexpr (std::is_same_v<T, qint16>) return k == Kind::Integer;
    else if constexpr (std::is_same_v<T, qint32>) return k == Kind::Long;
    else if constexpr (std::is_same_v<T, float>) return k == Kind::Single;
    else if constexpr (std::is_same_v<T, double>) return k == Kind::Double || k == Kind::Date;
    else if constexpr (std::is_same_v<T, qint64>) return k == Kind::Currency;
    else return k == Kind::Boolean;
}
// A member of its natural kind into / out of the packed record.
inline void putPacked(rk_Packed::Writer& w, const QString& v, const FieldDef& d) {
    d.kind == Kind::Text ? w.fixedText(v, d.width) : w.varText(v);
}
inline void putPacked(rk_Packed::Writer& w, qint16 v, const FieldDef&) { w.int16(v); }
inline void putPacked(rk_Packed::Writer& w, qint32 v, const FieldDef&) { w.int32(v); }
inline void putPacked(rk_Packed::Writer& w, float v, const FieldDef&) { w.single(v); }
inline void putPacked(rk_Packed::Writer& w, double v, const FieldDef& d) { d.kind == Kind::Date ? w.date(v) : w.dbl(v); }
inline void putPacked(rk_Packed::Writer& w, qint64 v, const FieldDef&) { w.currency(v); }
inline void putPacked(rk_Packed::Writer& w, bool v, const FieldDef&) { w.boolean(v); }
inline bool takePacked(rk_Packed::Reader& r, QString& v, const FieldDef& d) {
    return d.kind == Kind::Text ? r.fixedText(v, d.width) : r.varText(v);
}
inline bool takePacked(rk_Packed::Reader& r, qint16& v, const FieldDef&) { return r.int16(v); }
inline bool takePacked(rk_Packed::Reader& r, qint32& v, const FieldDef&) { return r.int32(v); }
inline bool takePacked(rk_Packed::Reader& r, float& v, const FieldDef&) { return r.single(v); }
inline bool takePacked(rk_Packed::Reader& r, double& v, const FieldDef& d) { return d.kind == Kind::Date ? r.date(v) : r.dbl(v); }
inline bool takePacked(rk_Packed::Reader& r, qint64& v, const FieldDef&) { return r.currency(v); }
inline bool takePacked(rk_Packed::Reader& r, bool& v, const FieldDef&) { return r.boolean(v); }

// A table module over a record type: the record is the module's one shared instance.
template <class Rec>
class Table : public TableModule {
public:
    Table(Rec& record, Spec<Rec> spec) : rec_(record), fields_(std::move(spec.fields)) {
        baseName = spec.baseName; sqlName = spec.sqlName; displayName = spec.displayName;
        legacyFile = spec.legacyFile; perStore = spec.perStore; keys = std::move(spec.keys);
        columns = spec.columns; indexes = spec.indexes; upgrades = std::move(spec.upgrades);
        packedOrder = std::move(spec.packedOrder);
        hasStoreRecord = spec.hasStoreRecord; hasSetKey = spec.hasSetKey;
        for (const auto& f : fields_) defs_.push_back(f.def);
    }
    Rec& record() { return rec_; }
    int fieldCount() const override { return static_cast<int>(fields_.size()); }
    const FieldDef& field(int i) const override { return defs_[i]; }
    QVariant get(int i) const override {
        return std::visit([&](auto m) { return QVariant::fromValue(rec_.*m); }, fields_[i].member);
    }
    void set(int i, const QVariant& v) override {
        std::visit([&](auto m) { assign(rec_.*m, v, defs_[i]); }, fields_[i].member);
    }
    // A module that derives from the frame may give fields its own get, set or field rules:
    // then every value goes through those.
    bool plain() const { return typeid(*this) == typeid(Table<Rec>); }
    // The common cases straight from the column, without a QVariant; any other through set.
    void setFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo* info) override {
        if (!plain() || !info) return TableModule::setFromColumn(i, row, col, info);
        using St = zolSqlStatement::Storage;
        using CK = zolColumnInfo::Kind;
        const CK ck = info->kind;
        const St st = row.storage(col);
        const bool number = (st == St::Integer || st == St::Real) && (ck == CK::Integer || ck == CK::Real || ck == CK::Decimal);
        const FieldDef& d = defs_[i];
        const bool done = std::visit(
            [&](auto m) {
                auto& dst = rec_.*m;
                using T = std::decay_t<decltype(dst)>;
                if constexpr (std::is_same_v<T, QString>) {
                    if (st != St::Text || (ck != CK::Char && ck != CK::Text)) return false;
                    int bytes = 0;
                    const char* utf8 = d.kind == Kind::Text ? row.utf8Text(col, bytes) : nullptr;
                    if (!utf8 || !fitAsciiText(dst, utf8, bytes, d.width)) dst = fitTextValue(row.textValue(col), d);
                } else if constexpr (std::is_same_v<T, qint16> || std::is_same_v<T, qint32>) {
                    if (st != St::Integer || ck != CK::Integer) return false;
                    dst = static_cast<T>(row.int64Value(col));
                } else if constexpr (std::is_same_v<T, float>) {
                    if (!number) return false;
                    dst = static_cast<float>(row.doubleValue(col));
                } else if constexpr (std::is_same_v<T, qint64>) {  // Currency: the amount
                    if (!number) return false;
                    dst = currencyOfAmount(row.doubleValue(col));
                } else if constexpr (std::is_same_v<T, double>) {
                    if (d.kind != Kind::Double || !number) return false;
                    dst = row.doubleValue(col);
                } else {
                    return false;
                }
                return true;
            },
            fields_[i].member);
        if (!done) TableModule::setFromColumn(i, row, col, info);
    }
    // A field whose member holds its kind without conversion goes straight between the
    // member and the packed record; any other as the base does.
    void packField(int i, rk_Packed::Writer& w) const override {
        if (!plain()) return TableModule::packField(i, w);
        const FieldDef& d = defs_[i];
        const bool done = std::visit(
            [&](auto m) {
                using T = std::decay_t<decltype(rec_.*m)>;
                if (!naturalKind<T>(d.kind)) return false;
                putPacked(w, rec_.*m, d);
                return true;
            },
            fields_[i].member);
        if (!done) TableModule::packField(i, w);
    }
    void unpackField(int i, rk_Packed::Reader& r) override {
        if (!plain()) return TableModule::unpackField(i, r);
        const FieldDef& d = defs_[i];
        const bool done = std::visit(
            [&](auto m) {
                using T = std::decay_t<decltype(rec_.*m)>;
                if (!naturalKind<T>(d.kind)) return false;
                T v{};
                if (takePacked(r, v, d)) {
                    if constexpr (std::is_same_v<T, QString>) rec_.*m = fitTextValue(std::move(v), d);
                    else rec_.*m = v;
                }
                return true;
            },
            fields_[i].member);
        if (!done) TableModule::unpackField(i, r);
    }

private:
    static void assign(QString& dst, const QVariant& v, const FieldDef& d) { dst = fitText(v, d); }
    static void assign(qint16& dst, const QVariant& v, const FieldDef&) { dst = static_cast<qint16>(toWhole(v)); }
    static void assign(qint32& dst, const QVariant& v, const FieldDef&) { dst = static_cast<qint32>(toWhole(v)); }
    static void assign(float& dst, const QVariant& v, const FieldDef&) { dst = static_cast<float>(v.toDouble()); }
    static void assign(double& dst, const QVariant& v, const FieldDef& d) { dst = toDouble(v, d); }
    static void assign(qint64& dst, const QVariant& v, const FieldDef& d) { dst = toCurrency(v, d); }
    static void assign(bool& dst, const QVariant& v, const FieldDef&) { dst = v.toBool(); }

    Rec& rec_;
    std::vector<Field<Rec>> fields_;
    std::vector<FieldDef> defs_;

public:
    // Conversions shared by every record type.
    static QString fitText(const QVariant& v, const FieldDef& d);
    static qint64 toWhole(const QVariant& v);
    static double toDouble(const QVariant& v, const FieldDef& d);
    static qint64 toCurrency(const QVariant& v, const FieldDef& d);
};


template <class Rec> QString Table<Rec>::fitText(const QVariant& v, const FieldDef& d) { return fitTextValue(v, d); }
template <class Rec> qint64 Table<Rec>::toWhole(const QVariant& v) { return wholeValue(v); }
template <class Rec> double Table<Rec>::toDouble(const QVariant& v, const FieldDef& d) { return doubleValue(v, d); }
template <class Rec> qint64 Table<Rec>::toCurrency(const QVariant& v, const FieldDef& d) { return currencyValue(v, d); }

}  // namespace zolDBRK_Frame

// The module's contract functions, each a one-line forwarder to the module's `frame()`
// (declared before the macro is used, in the module's namespace). A module writes
// ZOL_FRAME_CONTRACT for module(), BuildCreateSQL, LoadRecord, StoreRecord, SetKey and
// InsertValues, then ZOL_FRAME_FORWARD(name) for each further one its header declares
// (InitTable of a slot and a data path, InitNumberedTable of a numbered copy, EscapeRecord,
// ClearRecord), and writes any routine
// of its own by hand instead.
#define ZOL_FRAME_FORWARD(name) ZOL_FRAME_FORWARD_##name
#define ZOL_FRAME_FORWARD_InitTable \
    void InitTable(int t, const QString& dataPath) { frame().InitTable(t, {.dataPath = dataPath}); }
#define ZOL_FRAME_FORWARD_InitTableForStore \
    void InitTable(int t, const QString& dataPath, const QString& store) { \
        frame().InitTable(t, {.dataPath = dataPath, .store = store}); \
    }
#define ZOL_FRAME_FORWARD_InitNumberedTable \
    void InitNumberedTable(int t, const QString& dataPath, int number) { \
        frame().InitTable(t, {.dataPath = dataPath, .store = QString::number(number)}); \
    }
#define ZOL_FRAME_FORWARD_module \
    zolDBRK_Frame::TableModule& module() { return frame(); }
#define ZOL_FRAME_FORWARD_BuildCreateSQL \
    void BuildCreateSQL(int t) { frame().BuildCreateSQL(t); }
#define ZOL_FRAME_FORWARD_LoadRecord \
    void LoadRecord(int t) { frame().LoadRecord(t); }
#define ZOL_FRAME_FORWARD_StoreRecord \
    void StoreRecord(int t) { frame().StoreRecord(t); }
#define ZOL_FRAME_FORWARD_SetKey \
    void SetKey(int t, int key) { frame().SetKey(t, key); }
#define ZOL_FRAME_FORWARD_InsertValues \
    QString InsertValues() { return frame().InsertValues(); }
#define ZOL_FRAME_FORWARD_EscapeRecord \
    void EscapeRecord() { frame().EscapeRecord(); }
#define ZOL_FRAME_FORWARD_ClearRecord \
    void ClearRecord() { frame().ClearRecord(); }
#define ZOL_FRAME_CONTRACT \
    ZOL_FRAME_FORWARD_module \
    ZOL_FRAME_FORWARD_BuildCreateSQL \
    ZOL_FRAME_FORWARD_LoadRecord \
    ZOL_FRAME_FORWARD_StoreRecord \
    ZOL_FRAME_FORWARD_SetKey \
    ZOL_FRAME_FORWARD_InsertValues
// The module's reset(): its record back to a new one, then cleared by the frame (texts at
// their widths), for tests and a new run.
#define ZOL_FRAME_RESET(record) \
    void reset() { \
        record = {}; \
        frame().ClearRecord(); \
    }
