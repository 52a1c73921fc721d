// The record engine's numbered operations: the row set's fields, the operation codes
// and their dispatch, and the keys (their columns and values as the reads bind them).
#include "ZolDBRK_MSDE.h"
#include "ZolDBRK_MSDE_Internal.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"

#include <algorithm>
#include <atomic>

// ---- zolRowSet ---------------------------------------------------------------------------

QString zolRowSet::FieldName(int ordinal) const {
    if (!columns_ || ordinal < 0 || ordinal >= FieldCount()) return {};
    return (*columns_)[ordinal].name;
}

int zolRowSet::FieldIndex(const QString& name) const {
    if (!columns_) return -1;
    for (int i = 0; i < FieldCount(); ++i)
        if ((*columns_)[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant zolRowSet::Value(int ordinal) const {
    if (!hasCurrentRow() || ordinal < 0 || ordinal >= FieldCount()) return {};
    return rows_[pos_].values.value(ordinal);
}

bool zolRowSet::setValue(int ordinal, const QVariant& v) {
    if (!hasCurrentRow() || ordinal < 0 || ordinal >= FieldCount()) return false;
    Row& r = rows_[pos_];
    if (r.original.isEmpty()) r.original = r.values;
    r.values[ordinal] = v;
    if (std::find(r.changed.begin(), r.changed.end(), ordinal) == r.changed.end()) r.changed.push_back(ordinal);
    return true;
}

namespace ZolDBRK_MSDE {
namespace detail {

bool callSetKey(int t, int key) {
    S().keyDefinedFor = -1;
    if (S().registry) S().registry->SetKey(t, key);
    return S().keyDefinedFor == t;
}

// Defines t's key of `count` segments with no column and no value yet; the caller fills
// them in, then the key is t's.
void clearKey(int t, int count) {
    S().defs.at(t).KeySegments = static_cast<qint16>(count);
    giKeyField.fill(0);
    for (QVariant& v : gvKeyValue)
        if (v.isValid()) v = QVariant();
    for (QVariant& v : S().keyInserted)
        if (v.isValid()) v = QVariant();
}

// The key of a page read: its columns as SetKey defines them, and no values (a page starts
// from the values its caller passes, never from the record's). A module that defines its
// keys by SetKey alone is asked by SetKey.
bool pageKey(int t, int key) {
    std::vector<int>& fields = S().pageKeyFields;
    if (!S().registry || !S().registry->KeyFields(t, key, fields)) return callSetKey(t, key);
    clearKey(t, static_cast<int>(fields.size()));
    for (size_t i = 0; i < 9 && i < fields.size(); ++i) giKeyField[i + 1] = static_cast<qint16>(fields[i]);
    S().keyDefinedFor = S().keyTable = t;
    return true;
}

QStringList keyColumns(int t, int n, bool* ok) {
    QStringList out;
    const Columns_t cols = columnsOf(tableName(t));
    *ok = n >= 1 && n <= 9;
    for (int i = 1; *ok && i <= n; ++i) {
        const int ord = giKeyField[i];
        if (ord < 0 || ord >= static_cast<int>(cols->size())) *ok = false;
        else out << (*cols)[ord].name;
    }
    return out;
}

// True when the n segments of the current key name columns of a table `width` wide.
bool keyFits(int n, int width) {
    if (n < 1 || n > 9) return false;
    for (int i = 1; i <= n; ++i)
        if (giKeyField[i] < 0 || giKeyField[i] >= width) return false;
    return true;
}
// True when the n segments of the current key name columns of t.
bool keyValid(int t, int n) { return keyFits(n, static_cast<int>(columnsOf(tableName(t))->size())); }

const zolColumnInfo* columnAt(int t, int ordinal) {
    const Columns_t cols = columnsOf(tableName(t));
    if (ordinal < 0 || ordinal >= static_cast<int>(cols->size())) return nullptr;
    return &(*cols)[ordinal];
}

// Item codes compare and sort without their leading blanks, in every keyed read and walk.
bool isItemId(const QString& column) { return column.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0; }
QString keyColumnExpr(const QString& column) { return isItemId(column) ? S().dialect.ltrimColumn(column) : column; }

// A key value bound for comparison, for column `c` (nullptr: not known): texts without
// trailing blanks (CHAR semantics), an item code without its leading blanks too.
QVariant keyParamFor(const zolColumnInfo* c, const QVariant& value) {
    QVariant v = toDb(value, c);
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString();
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        if (c && isItemId(c->name)) while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
        return s;
    }
    return v;
}
QVariant keyParamOf(int t, int ordinal, const QVariant& value) { return keyParamFor(columnAt(t, ordinal), value); }
QVariant keyParam(int t, int seg) { return keyParamOf(t, giKeyField[seg], gvKeyValue[seg]); }
QVariant keyInsertedParam(int t, int seg) {
    const QVariant& inserted = S().keyInserted[seg];
    if (!inserted.isValid()) return {};
    QVariant v = keyParamOf(t, giKeyField[seg], inserted);
    return v == keyParam(t, seg) ? QVariant() : v;
}

bool sameKeyValue(const QVariant& a, const QVariant& b, bool itemId) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const int ta = a.metaType().id(), tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString) {
        QString x = a.toString(), y = b.toString();
        while (x.endsWith(QLatin1Char(' '))) x.chop(1);
        while (y.endsWith(QLatin1Char(' '))) y.chop(1);
        if (itemId) {
            while (x.startsWith(QLatin1Char(' '))) x.remove(0, 1);
            while (y.startsWith(QLatin1Char(' '))) y.remove(0, 1);
        }
        return x.compare(y, Qt::CaseInsensitive) == 0;
    }
    if (ta == QMetaType::QDateTime || tb == QMetaType::QDateTime) return a.toDateTime() == b.toDateTime();
    return a.toDouble() == b.toDouble();
}

}  // namespace detail

using namespace detail;

// ---- Record operations ---------------------------------------------------------------

QString OperationName(int op) {
    switch (op) {
    case opOpen: return QStringLiteral("Open");
    case opClose: return QStringLiteral("Close");
    case opInsert: return QStringLiteral("Insert");
    case opUpdate: return QStringLiteral("Update");
    case opDelete: return QStringLiteral("Delete");
    case opGetEqual: return QStringLiteral("=");
    case opGetNext: case opStepNext: return QStringLiteral("Get Next");
    case opGetPrevious: case opStepPrevious: return QStringLiteral("Get Previous");
    case opGetGreater: return QStringLiteral(">");
    case opGetGreaterOrEqual: return QStringLiteral(">=");
    case opGetLess: return QStringLiteral("<");
    case opGetLessOrEqual: return QStringLiteral("<=");
    case opGetFirst: case opStepFirst: return QStringLiteral("Get First");
    case opGetLast: case opStepLast: return QStringLiteral("Get Last");
    case opBeginTrans: return QStringLiteral("Begin Trans");
    case opEndTrans: return QStringLiteral("End Trans");
    case opAbortTrans: return QStringLiteral("21");
    case opBySQL: return QStringLiteral("BySQL");
    default: return {};
    }
}

bool DBOperation(int t, int op, int key, bool raw, int post, QString* sql, const QVariantList& params) {
    const QString name = OperationName(op);
    static const QStringList keyed = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
                                      QStringLiteral("<=")};
    const bool isKeyed = keyed.contains(name);
    const bool firstLast = name == QLatin1String("Get First") || name == QLatin1String("Get Last");
    const bool nav = name == QLatin1String("Get Next") || name == QLatin1String("Get Previous");
    if (!validSlot(t)) throw zolRuntimeError(9, QStringLiteral("Subscript out of range"));
    QString localSql;
    QString& s = sql ? *sql : localSql;
    bool keyOk = true;
    const bool needKeyFirst = ((isKeyed || firstLast) && !raw) || (isKeyed && raw && gbDBForceSetKey);
    if (needKeyFirst && !(name == QLatin1String("Get First") && key == -1) &&
        !(name == QLatin1String("Get Last") && key == -1) && !(isKeyed && !s.isEmpty()))
        keyOk = callSetKey(t, key);
    bool result = true;
    if (name == QLatin1String("21")) {
        S().defs[t].Status = 0;
        AbortTrans();
    } else if (name == QLatin1String("Begin Trans")) {
        result = BeginTrans();
    } else if (name == QLatin1String("End Trans")) {
        result = EndTrans();
    } else if (name == QLatin1String("Insert")) {
        result = InsertRecord(t);
    } else if (name == QLatin1String("Update")) {
        if (!goTableRS(t).hasCurrentRow()) return false;
        if (!raw && S().registry) S().registry->StoreRecord(t);
        result = UpdateCurrentRow(t);
    } else if (name == QLatin1String("Delete")) {
        if (!goTableRS(t).hasCurrentRow()) return false;
        result = DeleteCurrentRow(t);
    } else if (isKeyed) {
        if (!keyOk) return false;
        if (!raw || gbDBForceSetKey) result = ReadByKey(t, name, s, params);
        else result = ReadByField(t, name, key);
        if (result && post != 0) result = PostRead(t, post);
    } else if (nav) {
        result = name == QLatin1String("Get Next") ? ReadNext(t, key) : ReadPrevious(t, key);
    } else if (firstLast) {
        if (!keyOk) return false;
        result = name == QLatin1String("Get First") ? ReadFirst(t, key) : ReadLast(t, key);
    } else if (name == QLatin1String("BySQL")) {
        result = ReadBySQL(t, s, params);
    }
    if (result && !raw && (isKeyed || nav || firstLast) && S().registry) S().registry->LoadRecord(t);
    return result;
}

namespace {
void storeKey(int t, int count, const std::vector<std::pair<int, QVariant>>& segments, bool prepared,
              const std::vector<QVariant>* inserted) {
    clearKey(t, count);
    for (int i = 0; i < 9 && i < static_cast<int>(segments.size()); ++i) {
        giKeyField[i + 1] = static_cast<qint16>(segments[i].first);
        const QVariant& v = segments[i].second;
        if (!prepared && v.metaType().id() == QMetaType::QString) gvKeyValue[i + 1] = EscapeQuotes(v, i < 3);
        else gvKeyValue[i + 1] = v;
        if (inserted && i < static_cast<int>(inserted->size())) S().keyInserted[i + 1] = (*inserted)[i];
    }
    S().keyDefinedFor = S().keyTable = t;
}
}  // namespace

void DefineKey(int t, int count, const std::vector<std::pair<int, QVariant>>& segments) {
    storeKey(t, count, segments, false, nullptr);
}

void DefineKeyPrepared(int t, int count, const std::vector<std::pair<int, QVariant>>& segments,
                       const std::vector<QVariant>& inserted) {
    storeKey(t, count, segments, true, &inserted);
}

QString EscapeQuotes(const QVariant& value, bool doubling) { return EscapeQuotes(value.toString(), doubling); }

namespace {
std::atomic<int> quotesAsData{0};  // QuotesAsData alive (read by any thread)

thread_local int quotesByRule = 0;  // QuotesByRule alive on this thread
}  // namespace

QuotesAsData::QuotesAsData() { ++quotesAsData; }
QuotesAsData::~QuotesAsData() { --quotesAsData; }
bool QuotesAsData::InForce() { return quotesAsData > 0 && quotesByRule == 0; }
QuotesByRule::QuotesByRule() { ++quotesByRule; }
QuotesByRule::~QuotesByRule() { --quotesByRule; }

QString EscapeQuotes(const QString& value, bool doubling) {
    QString s = value;
    if (!s.contains(QLatin1Char('\'')) && !s.contains(QChar(0))) return s;
    if (QuotesAsData::InForce()) {
        // The text as it came, but for a NUL: what a stored text never holds.
        const int nul = s.indexOf(QChar(0));
        if (nul < 0) return s;
        if (std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c == QChar(0); })) return QString(s.size(), QLatin1Char(' '));
        s.truncate(nul);
        return s;
    }
    const int nul = s.indexOf(QChar(0));
    if (nul >= 0) {
        bool onlyNul = true;
        for (QChar c : s)
            if (c != QChar(0)) { onlyNul = false; break; }
        if (onlyNul) return QString(s.size(), QLatin1Char(' '));
        s.truncate(nul);
    }
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\'')) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
            out += QLatin1Char('\'');  // a pair stands for one quote
            ++i;
            continue;
        }
        out += doubling ? QLatin1Char('\'') : QLatin1Char(' ');
    }
    return out;
}

QVariant GetFieldValue(int t, int ordinal) { return goTableRS(t).Value(ordinal); }
QVariant GetFieldValue(int t, const QString& name) { return goTableRS(t).Value(name); }
QString GetFieldName(int t, int ordinal) { return goTableRS(t).FieldName(ordinal); }
QString GetFieldName(int t, const QString& name) { return goTableRS(t).FieldName(goTableRS(t).FieldIndex(name)); }

void SetFieldIfChanged(int t, int ordinal, const QVariant& value) {
    zolRowSet& r = goTableRS(t);
    const int type = value.metaType().id();
    const bool isDate = type == QMetaType::QDateTime || type == QMetaType::QDate ||
                        (type == QMetaType::QString && rk_Conv::IsDate(value.toString()));
    if (isDate) {
        r.setValue(ordinal, value);
        return;
    }
    if (!r.hasCurrentRow()) return;
    const QVariant cur = r.Value(ordinal);
    // Blanks only: a text of line breaks or tabs is a value (Trim takes off blanks alone).
    if (type == QMetaType::QString && rk_Conv::Trim(value.toString()).isEmpty()) {
        // A text column blank already is left as it is: marking it would write the row (and
        // every index on the column) again for nothing when a whole record is stored back.
        const auto& cols = RSA::columns(r);
        if (!cur.isNull() && cur.metaType().id() == QMetaType::QString && cols && ordinal >= 0 &&
            ordinal < static_cast<int>(cols->size())) {
            const zolColumnInfo::Kind k = (*cols)[size_t(ordinal)].kind;
            // CHAR: trailing blanks are no part of the value on any engine.
            const QString held = cur.toString();
            if ((k == zolColumnInfo::Kind::Char && std::all_of(held.begin(), held.end(), [](QChar c) { return c == u' '; })) ||
                (k == zolColumnInfo::Kind::Text && held.isEmpty()))
                return;
        }
        // An empty text, never a null one: the drivers bind a null QString as NULL, and a
        // NOT NULL column (an item's ItemID) would refuse the row for good.
        r.setValue(ordinal, QStringLiteral(""));
        return;
    }
    bool differs;
    if (cur.isNull() || value.isNull()) differs = cur.isNull() != value.isNull();
    else if (type == QMetaType::QString || cur.metaType().id() == QMetaType::QString) differs = cur.toString() != value.toString();
    else differs = cur.toDouble() != value.toDouble();
    if (differs) r.setValue(ordinal, value);
}

void SetFieldIfChanged(int t, const QString& name, const QVariant& value) {
    SetFieldIfChanged(t, goTableRS(t).FieldIndex(name), value);
}

bool PostRead(int, int) { return true; }

}  // namespace ZolDBRK_MSDE
