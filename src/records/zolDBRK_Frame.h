#pragma once
// The frame every table module (zolDBRK_*) fills with data: its record's fields with their
// column definitions, its keys, its index texts, its upgrade steps and its particulars.
// The frame does the rest of the table-module contract: InitTable (create when missing,
// else upgrade), BuildCreateSQL, LoadRecord, StoreRecord, SetKey, InsertValues,
// ClearRecord and the packed record.
//
// A simple module is its record, its layout and one registration line. Example (the
// definitions are written as SQL Server takes them; the engine renders them for the
// engine in use; a text field without a definition is "CHAR (width)"):
//
//   // zolDBRK_Dept.h
//   struct DeptRecord { QString DeptID; QString Descript; qint16 Flags{}; qint64 Margin{}; double Changed{}; };
//   namespace zolDBRK_Dept {
//   extern DeptRecord gDeptRec;
//   zolDBRK_Frame::TableModule& module();
//   }
//
//   // zolDBRK_Dept.cpp
//   namespace zolDBRK_Dept {
//   DeptRecord gDeptRec;
//   zolDBRK_Frame::TableModule& module() {
//       using namespace zolDBRK_Frame;
//       using R = DeptRecord;
//       static Table<R> t(gDeptRec, {
//           .baseName = "DEPT", .sqlName = "Departments", .displayName = "Departments", .legacyFile = "DEPT",
//           .columns = {{text(&R::DeptID, "DeptID", 10), "CHAR (10) NOT NULL"},   // lone quote -> blank
//                       {text(&R::Descript, "Descript", 30, Quote::Keep)},
//                       {integer(&R::Flags, "Flags"), "SMALLINT"},
//                       {currency(&R::Margin, "Margin"), "MONEY"},
//                       {date(&R::Changed, "Changed"), "DATETIME"}},
//           .keys = {{0, {"DeptID"}}, {1, {"Descript", "DeptID"}}},
//           .indexes = {"Create UNIQUE  CLUSTERED Index idx_1 On %T (DeptID)",
//                       "Create Index idx_2 On %T (Descript,DeptID)"},
//           .upgrades = {addColumn("Changed", "DATETIME").whenFewerColumnsThan(5)},
//           .afterLoad = [](int) { if (gDeptRec.Flags < 0) gDeptRec.Flags = 0; },
//       });
//       return t;
//   }
//   }
//
//   // the program's registration list
//   Register(tblDept, zolDBRK_Dept::module());
//
// Callers use the module: zolDBRK_Dept::module().InitTable(13, {dataPath}),
// module().ClearRecord(), module().reset() (tests, a new run).
//
// Rules the frame keeps:
// - Fields are listed in column order: field i is column ordinal i. `packedOrder` lists
//   field indices in packed-record order when the exchange record differs.
// - A text field always holds exactly its width (cut, blank-padded). A pair of quotes
//   stands for one quote everywhere. Its quote rule is applied when the value is inserted:
//   a lone quote is kept (Quote::Keep), becomes a blank (Quote::Blank), or is kept while
//   the text has a blank at either end (Quote::KeepWhenShort). An update (StoreRecord)
//   keeps a lone quote whatever the rule, in every field, a key's columns too; a key
//   (SetKey) finds a row in either form, so a row inserted and later updated with the same
//   text is one row to every keyed read and import. The module's record is never changed
//   by building a statement.
// - Values are bound; a DATETIME takes the OLE date of a Date field, a MONEY/DECIMAL the
//   Currency's value. A text field nothing assigned (a record made afresh whose caller
//   filled other fields only) is written as blanks of its width by every insert and update,
//   never as NULL.
// - "%T" in index texts, upgrade statements and the seed is the table's SQL name.
// - Registration checks the layout (layoutFaults): a key naming no field, a column out of
//   the fields' order or a text field whose CHAR column has another width is refused then,
//   before any table is touched.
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
enum class Quote { Blank, Keep, KeepWhenShort };

// What a field is, without its record type.
struct FieldDef {
    QString name{};            // the column's name as the CREATE text spells it
    Kind kind = Kind::Text;
    int width = 0;             // text n: n characters
    Quote quote = Quote::Blank;
    bool identity = false;     // an IDENTITY column: never inserted or updated
    bool quotedNumber = false; // a number written between quotes in the literal value list
    bool notLoaded = false;    // a load leaves the field as it is (it is still written)
    bool trimmedOnUpdate = false;  // StoreRecord writes the text without its outer blanks
    // The column's name on SQLite and PostgreSQL, which reserve `name` as a word ("" : name).
    QString portableName{};
    // The column is not the field's width (a CHAR (9) holding 8 characters, a number column
    // holding one digit): the registration check passes it by.
    bool ownColumn = false;
};

// Key `number`: its segments as column names, in order.
struct KeyDef {
    int number = 0;
    QStringList columns{};
    static constexpr int kEveryNumber = INT_MIN;  // a key that answers every key number
};

// One step that brings an older table up to date; safe to repeat at every start.
struct UpgradeStep {
    enum class Op { AddColumn, RenameColumn, Execute, Custom };
    Op op = Op::Execute;
    QString a{}, b{};              // column and type / old and new name / statement
    int fewerColumnsThan = 0;      // run only while the table has fewer columns (0: always)
    std::function<void(int t)> custom{};
    UpgradeStep& whenFewerColumnsThan(int n) { fewerColumnsThan = n; return *this; }
};
UpgradeStep addColumn(const QString& column, const QString& type);
UpgradeStep renameColumn(const QString& oldName, const QString& newName);
// A statement run through ExecuteSQL in upgrade mode (a step already applied is ignored).
UpgradeStep execute(const QString& statement);
UpgradeStep custom(std::function<void(int t)> step);

// The arguments of InitTable beyond the table number.
struct InitArgs {
    QString dataPath{};
    QString store{};   // per-store and numbered tables: the store number as text ("12"), 1-4 digits
    QString name{};    // an alternative SQL table name (blank: the module's own)
    QString station{};
};

// The SQL name of a numbered copy of a table: `base` followed by `number` when that is 1 to
// 4 digits, `base` alone when it is blank, "" (refused) otherwise.
QString NumberedName(const QString& base, const QString& number);

// The contract every table module fulfils; the registry holds these by number.
class TableModule {
public:
    virtual ~TableModule() = default;

    // The table's description (from the module's layout).
    QString baseName, sqlName, displayName, legacyFile;
    bool perStore = false;          // the SQL name is sqlName followed by the store
    bool numbered = false;          // sqlName followed by the store when one is given
    QString columns;                // column definitions of the CREATE text, as SQL Server takes them
    QStringList indexes;            // index statements ("%T" = the SQL name)
    QStringList ownIndexes;         // names of indexes an upgrade step makes by the module's own rule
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
    // A rule on the value every writer sees (update, insert, key, packed record) while the
    // record keeps what its caller put there (unset: the field as it stands).
    std::function<QVariant(int field, const QVariant& v)> writtenValue;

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
    // else runs the upgrade steps and makes the indexes it lacks (MakeMissingIndexes).
    // Creation errors are raised (zolRuntimeError).
    void InitTable(int t, const InitArgs& args);
    void BuildCreateSQL(int t) const;
    // A row loads into the record by one rule, whatever path read it: each field from its
    // column in turn (a field marked not-loaded stays as it is), then the module's
    // after-load rule, which sees the NULLs of the row being loaded (LoadedNull), never the
    // engine's current row; the same row gives the same record on every path.
    //
    // Copies the current row of t into the record; a NULL column loads as blanks or 0. No
    // current row: the record stays as it was.
    void LoadRecord(int t);
    // As LoadRecord, from the row a statement of `SELECT *` on the table stands on
    // (column i is field i; columns past the table's, such as a row identity, are not
    // loaded), without building the engine's row set. `columns` is the table's catalog
    // (ZolDBRK_MSDE::Columns), looked up once by the caller.
    void LoadFromStatement(const zolSqlStatement& row, int t, const std::vector<zolColumnInfo>& columns);
    // As LoadRecord, from a row a page read holds (values by ordinal), columns 0 to
    // `columnCount` - 1 (the table's columns; a column the row does not hold loads as NULL).
    void LoadFromValues(const zolRowValues& row, int t, int columnCount);
    // For the after-load rule: True when column i of the row being loaded held NULL (or
    // the row has no column i).
    bool LoadedNull(int i) const { return i < 0 || i >= static_cast<int>(loadedNull_.size()) || loadedNull_[i] != 0; }
    // Sets field i from a value as the engine reads it, by the rules of a load (NULL:
    // blanks or 0; a currency takes the value's amount).
    void loadValue(int i, const QVariant& v);
    virtual void StoreRecord(int t) const;
    // Defines key k; a key number the module does not know defines nothing.
    virtual void SetKey(int t, int k) const;
    // The fields of key k, as SetKey defines it; nullptr when it defines nothing.
    const std::vector<int>* KeyFields(int k) const;
    // The value list of an INSERT as literal SQL text (for the deleted-rows log).
    QString InsertValues() const;
    // Columns and bound values of an INSERT of the record (identity columns left out).
    void InsertRow(QStringList& columns, QVariantList& values) const;
    // The same insert value by value: its columns, then each column's value (what
    // InsertRow lists) handed to `each` in that order, typed where the field allows.
    const QStringList& InsertColumns() const;
    void InsertFields(const std::function<void(int column, const zolInsertValue& v)>& each) const;
    void ClearRecord();
    // Field i as ClearRecord leaves it.
    void ClearField(int i);
    // The record back to a new one, as the program starts with it: a text field holds no
    // text at all, a number 0.
    virtual void renewRecord() = 0;
    // The record back to a new one, then cleared (texts at their widths): tests, a new run.
    void reset() {
        renewRecord();
        ClearRecord();
    }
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
    // A field's value as an update (StoreRecord) writes it: as boundValue, but a text keeps
    // a lone quote (a pair still stands for one), and a trimmed-on-update text loses its
    // outer blanks.
    QVariant updatedValue(int i) const;
    // The fields a batched update of the record over a stored row writes, so that the row
    // ends as the update of that one row would leave it: a field whose value differs from
    // `before` (the row's values as updatedValue gives them), one the row holds as NULL
    // (`wasNull`), a date, and a blank text over a text that is not blank. Identities and
    // the fields `skip` names are left out. `set` names the fields written, a character
    // each, so that the updates that write the same fields go in one batch.
    void ChangedFields(const QVariantList& before, const std::function<bool(int)>& wasNull,
                       const std::function<bool(int)>& skip, QString& set, QStringList& columns,
                       QVariantList& values) const;
    // A field's value as a key compares it (SetKey): a text as an update stores it (its
    // outer blanks kept), any other value as bound.
    QVariant keyValue(int i) const;
    // A text field's value in the form an insert stores it, where that differs from
    // keyValue (a lone quote the field's rule blanks); invalid otherwise. A row inserted
    // and a row updated with the same text hold these two forms.
    QVariant insertedKeyValue(int i) const;
    // The forms in which a row may hold field i's value: keyValue, then insertedKeyValue
    // when there is one.
    QVariantList keyForms(int i) const;
    // The quote rule field i follows for its present value (Keep or Blank).
    Quote quoteOf(int i) const;
    // Field i's column name on the engine in use.
    QString columnName(int i) const;
    // The column definitions of the CREATE text for the engine in use.
    QString createColumns() const;

    // What is wrong with the module's description, one text per fault: a key that names no
    // field, a column definition out of the fields' order, a text field whose CHAR column is
    // of another width. Empty when the module may be registered.
    QStringList layoutFaults() const;

protected:
    // Field i's member as it stands (no written-value rule, no quote rule): a text, a whole
    // number (Integer, Long, Currency's ten-thousandths, Boolean) or a real (Single, Double,
    // Date). False where the module cannot give it so: then boundValue serves.
    virtual bool memberValue(int, zolInsertValue&) const { return false; }
    // A text of field i under the field's quote rule, as boundValue gives it (a text nothing
    // assigned: the field's width of blanks).
    QString ruledTextOf(int i, const QString& s) const;
    // The module's own insert value of field i (invalid: none), a text of it as ruledTextOf
    // gives one nothing assigned.
    QVariant moduleInsertValue(int i) const;

private:
    // The upgrade steps of an existing table; False when it could not be opened for them.
    bool upgrade(int t, const QString& name);
    // The module's index statements for a table of that name, each ended by ";".
    QString indexText(const QString& table) const;
    // The one load of a row: `isNull(i)` and `load(i)` for each of its first n columns.
    template <class IsNull, class Load>
    void loadRow(int t, int n, IsNull&& isNull, Load&& load);
    // loadRow over values by ordinal (`valueAt(i)`).
    template <class ValueAt>
    void loadRowValues(int t, int n, ValueAt&& valueAt);
    std::vector<char> loadedNull_;  // by column: the row being loaded held NULL there
    // The value an insert binds for field i: insertValue's, else boundValue's, typed.
    void insertValueOf(int i, zolInsertValue& v) const;
    mutable std::vector<std::vector<int>> keyFields_;  // per key: its fields' indices
    // The insert's column names, built once per engine kind: an import inserts row after
    // row, and the engine knows a list it has seen by its shared data.
    mutable QStringList insertColumns_;
    mutable int insertColumnsFor_ = -1;  // fieldCount() * 2 + reservesWords(); -1: not built
};

template <class Rec>
struct Field {
    FieldDef def;
    std::variant<QString Rec::*, qint16 Rec::*, qint32 Rec::*, float Rec::*, double Rec::*, qint64 Rec::*, bool Rec::*> member;
    // Options of the field, set where the layout lists it.
    Field& portableName(const QString& name) { def.portableName = name; return *this; }
    Field& ownColumn() { def.ownColumn = true; return *this; }
    Field& quotedNumber() { def.quotedNumber = true; return *this; }
    // A load leaves the field as it is (an upgraded table's column that older rows lack).
    Field& notLoaded() { def.notLoaded = true; return *this; }
    // StoreRecord writes the text without its leading and trailing blanks (an insert
    // writes it at its width).
    Field& trimmedOnUpdate() { def.trimmedOnUpdate = true; return *this; }
};

template <class Rec>
Field<Rec> text(QString Rec::*m, const QString& name, int width, Quote q = Quote::Blank) {
    return {{.name = name, .kind = Kind::Text, .width = width, .quote = q}, m};
}
template <class Rec>
Field<Rec> varText(QString Rec::*m, const QString& name, Quote q = Quote::Blank) {
    return {{.name = name, .kind = Kind::VarText, .quote = q}, m};
}
template <class Rec>
Field<Rec> integer(qint16 Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Integer, .width = 2}, m}; }
template <class Rec>
Field<Rec> longInt(qint32 Rec::*m, const QString& name, bool identity = false) {
    return {{.name = name, .kind = Kind::Long, .width = 4, .identity = identity}, m};
}
template <class Rec>
Field<Rec> single(float Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Single, .width = 4}, m}; }
template <class Rec>
Field<Rec> dbl(double Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Double, .width = 8}, m}; }
template <class Rec>
Field<Rec> currency(qint64 Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Currency, .width = 8}, m}; }
template <class Rec>
Field<Rec> date(double Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Date, .width = 8}, m}; }
template <class Rec>
Field<Rec> boolean(bool Rec::*m, const QString& name) { return {{.name = name, .kind = Kind::Boolean, .width = 2}, m}; }

// One column of a table: the field that holds it and the rest of its definition in the
// CREATE text as SQL Server takes it ("CHAR (10) NOT NULL", "SmallInt not null"); blank
// for a text field: "CHAR (width)". A definition that starts with a blank keeps two blanks
// after the name.
template <class Rec>
struct Column {
    Field<Rec> field;
    QString definition{};
};

// The description of one table module: its names, its columns in order, its keys and
// indexes, its upgrade steps and its particulars.
template <class Rec>
struct Layout {
    QString baseName{}, sqlName{}, displayName{}, legacyFile{};
    bool perStore = false;  // the SQL name is sqlName followed by the store (1-4 digits); else refused
    bool numbered = false;  // sqlName followed by the store when one is given, sqlName alone when blank
    // Fields of a record no CREATE text is made for (a packed record read or written only).
    std::vector<Field<Rec>> fields{};
    // The table's columns in order: fields with their definitions (after `fields`, if any).
    std::vector<Column<Rec>> columns{};
    // What stands between two column definitions of the CREATE text, and after the last.
    QString separator = QStringLiteral(", ");
    QString end{};
    std::vector<KeyDef> keys{};
    QStringList indexes{};
    // Indexes an upgrade step of the module makes, or leaves unmade, by its own rule: the
    // start's check for missing indexes leaves them to it.
    QStringList ownIndexes{};
    std::vector<UpgradeStep> upgrades{};
    std::vector<int> packedOrder{};
    bool hasStoreRecord = true;
    bool hasSetKey = true;
    // Particulars (see TableModule).
    std::function<QString(int t, const InitArgs&)> tableNameFor{};
    std::function<void(int t)> seed{};
    std::function<void(int t)> afterLoad{};
    std::function<QVariant(int field)> insertValue{};
    std::function<QVariant(int field, const QVariant& v)> writtenValue{};
};

// The column definitions of a CREATE text: each "name definition" followed by
// `separator`, except the last, followed by `end`.
QString columnsText(const std::vector<std::pair<QString, QString>>& definitions, const QString& separator,
                    const QString& end);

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

// A member of its natural kind as an insert's value (memberValue); False otherwise.
template <class T>
bool memberInsertValue(const T& x, const FieldDef& d, zolInsertValue& v) {
    if (!naturalKind<T>(d.kind)) return false;
    if constexpr (std::is_same_v<T, QString>) {
        v.kind = zolInsertValue::Kind::Text;
        v.text = x;
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
        v.kind = zolInsertValue::Kind::Real;
        v.real = static_cast<double>(x);
    } else {
        v.kind = zolInsertValue::Kind::Whole;
        v.whole = static_cast<qint64>(x);
    }
    return true;
}

// A table module over a record type: the record is the module's one shared instance.
template <class Rec>
class Table : public TableModule {
public:
    Table(Rec& record, Layout<Rec> layout) : rec_(record) {
        baseName = layout.baseName; sqlName = layout.sqlName; displayName = layout.displayName;
        legacyFile = layout.legacyFile; perStore = layout.perStore; numbered = layout.numbered;
        for (Field<Rec>& f : layout.fields) {
            defs_.push_back(f.def);
            fields_.push_back(std::move(f));
        }
        std::vector<std::pair<QString, QString>> definitions;
        for (Column<Rec>& c : layout.columns) {
            QString d = c.definition;
            if (d.isEmpty() && c.field.def.kind == Kind::Text) d = QStringLiteral("CHAR (%1)").arg(c.field.def.width);
            definitions.emplace_back(c.field.def.name, d);
            defs_.push_back(c.field.def);
            fields_.push_back(std::move(c.field));
        }
        columns = columnsText(definitions, layout.separator, layout.end);
        keys = std::move(layout.keys); indexes = layout.indexes; ownIndexes = layout.ownIndexes;
        upgrades = std::move(layout.upgrades);
        packedOrder = std::move(layout.packedOrder);
        hasStoreRecord = layout.hasStoreRecord; hasSetKey = layout.hasSetKey;
        tableNameFor = std::move(layout.tableNameFor); seed = std::move(layout.seed);
        afterLoad = std::move(layout.afterLoad); insertValue = std::move(layout.insertValue);
        writtenValue = std::move(layout.writtenValue);
    }
    // The module `like` over another record of its type: a reader on a thread of its own
    // unpacks into its own record by the same fields while the shared record serves the
    // import. Made on the thread that owns `like`, before the other thread starts.
    Table(Rec& record, const Table& like) : TableModule(like), rec_(record), fields_(like.fields_), defs_(like.defs_) {}
    Rec& record() { return rec_; }
    int fieldCount() const override { return static_cast<int>(fields_.size()); }
    const FieldDef& field(int i) const override { return defs_[i]; }
    QVariant get(int i) const override {
        QVariant v = std::visit([&](auto m) { return QVariant::fromValue(rec_.*m); }, fields_[i].member);
        if (writtenValue) return writtenValue(i, v);
        return v;
    }
    void renewRecord() override { rec_ = Rec{}; }
    void set(int i, const QVariant& v) override {
        std::visit([&](auto m) { assign(rec_.*m, v, defs_[i]); }, fields_[i].member);
    }
    // A module that derives from the frame may give fields its own get, set or field rules,
    // and a written-value rule changes what get gives: then every value goes through those.
    bool plain() const { return typeid(*this) == typeid(Table<Rec>) && !writtenValue; }

protected:
    bool memberValue(int i, zolInsertValue& v) const override { return plain() && recordMember(i, v); }
    // Field i's member for memberValue, for a module whose get is this frame's (a module that
    // changes only how values are set may give its members so).
    bool recordMember(int i, zolInsertValue& v) const {
        if (writtenValue) return false;
        return std::visit([&](auto m) { return memberInsertValue(rec_.*m, defs_[i], v); }, fields_[i].member);
    }

public:
    // The common cases straight from the column, without a QVariant; any other through set.
    // A written-value rule changes only what get gives, so a module with one still loads
    // straight into its members; a module that gives its own set does not, but for the
    // fields it hands to loadMemberFromColumn.
    void setFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo* info) override {
        if (typeid(*this) != typeid(Table<Rec>) || !info) return TableModule::setFromColumn(i, row, col, info);
        loadMemberFromColumn(i, row, col, *info);
    }

protected:
    // The straight load of field i from its column, for a module whose set differs from the
    // frame's only for some fields: it calls this for the others (and anything this cannot
    // take straight still goes through the module's set).
    void loadMemberFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo& column) {
        const zolColumnInfo* const info = &column;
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
                    if (!utf8 || !fitAsciiText(dst, utf8, bytes, d.width)) {
                        // As the column's value reads: a fixed-width column's text at its width.
                        QString s = row.textValue(col);
                        if (ck == CK::Char && s.size() < info->width) s.resize(info->width, QLatin1Char(' '));
                        dst = fitTextValue(std::move(s), d);
                    }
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
public:
    // A field whose member holds its kind without conversion goes straight between the
    // member and the packed record; any other as the base does.
    void packField(int i, rk_Packed::Writer& w) const override {
        if (!plain()) return TableModule::packField(i, w);
        packMember(i, w);
    }
    void unpackField(int i, rk_Packed::Reader& r) override {
        if (!plain()) return TableModule::unpackField(i, r);
        unpackMember(i, r);
    }

protected:
    // Field i straight between its member and the packed record, for a module whose get and
    // set differ from the frame's only for some fields (it calls these for the others).
    void packMember(int i, rk_Packed::Writer& w) const {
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
    void unpackMember(int i, rk_Packed::Reader& r) {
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
    static void assign(QString& dst, const QVariant& v, const FieldDef& d) { dst = fitTextValue(v, d); }
    static void assign(qint16& dst, const QVariant& v, const FieldDef&) { dst = static_cast<qint16>(wholeValue(v)); }
    static void assign(qint32& dst, const QVariant& v, const FieldDef&) { dst = static_cast<qint32>(wholeValue(v)); }
    static void assign(float& dst, const QVariant& v, const FieldDef&) { dst = static_cast<float>(v.toDouble()); }
    static void assign(double& dst, const QVariant& v, const FieldDef& d) { dst = doubleValue(v, d); }
    static void assign(qint64& dst, const QVariant& v, const FieldDef& d) { dst = currencyValue(v, d); }
    static void assign(bool& dst, const QVariant& v, const FieldDef&) { dst = v.toBool(); }

    Rec& rec_;
    std::vector<Field<Rec>> fields_;
    std::vector<FieldDef> defs_;
};

}  // namespace zolDBRK_Frame
