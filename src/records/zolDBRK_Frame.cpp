#include "zolDBRK_Frame.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "records/zolRecentByBits.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace M = ZolDBRK_MSDE;

namespace zolDBRK_Frame {

UpgradeStep addColumn(const QString& column, const QString& type) {
    UpgradeStep s;
    s.op = UpgradeStep::Op::AddColumn;
    s.a = column;
    s.b = type;
    return s;
}

UpgradeStep renameColumn(const QString& oldName, const QString& newName) {
    UpgradeStep s;
    s.op = UpgradeStep::Op::RenameColumn;
    s.a = oldName;
    s.b = newName;
    return s;
}

UpgradeStep execute(const QString& statement) {
    UpgradeStep s;
    s.op = UpgradeStep::Op::Execute;
    s.a = statement;
    return s;
}

UpgradeStep custom(std::function<void(int t)> step) {
    UpgradeStep s;
    s.op = UpgradeStep::Op::Custom;
    s.custom = std::move(step);
    return s;
}

QString NumberedName(const QString& base, const QString& number) {
    const QString n = number.trimmed();
    if (n.isEmpty()) return base;
    return SqlDialect::isStoreSuffix(n) ? base + n : QString();
}

QString columnsText(const std::vector<std::pair<QString, QString>>& definitions, const QString& separator,
                    const QString& end) {
    QString text;
    for (size_t i = 0; i < definitions.size(); ++i)
        text += definitions[i].first + QLatin1Char(' ') + definitions[i].second +
                (i + 1 < definitions.size() ? separator : end);
    return text;
}

// ---- Value conversions -------------------------------------------------------------------

QString fitTextValue(const QVariant& v, const FieldDef& d) { return fitTextValue(v.isNull() ? QString() : v.toString(), d); }

QString fitTextValue(QString s, const FieldDef& d) {
    if (d.kind != Kind::Text) return s;
    if (s.size() > d.width) s.truncate(d.width);
    else if (s.size() < d.width) s += QString(d.width - s.size(), QLatin1Char(' '));
    return s;
}

qint64 wholeValue(const QVariant& v) {
    if (v.isNull()) return 0;
    const int t = v.metaType().id();
    if (t == QMetaType::Bool) return v.toBool() ? -1 : 0;
    if (t == QMetaType::QString) return static_cast<qint64>(std::nearbyint(rk_Conv::Val(v.toString())));
    if (t == QMetaType::Double || t == QMetaType::Float) return static_cast<qint64>(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double doubleValue(const QVariant& v, const FieldDef& d) {
    if (v.isNull()) return 0;
    const int t = v.metaType().id();
    if (d.kind == Kind::Date) {
        if (t == QMetaType::QDateTime) return rk_Conv::DateTimeToOle(v.toDateTime());
        if (t == QMetaType::QDate) return rk_Conv::DateTimeToOle(v.toDate());
        if (t == QMetaType::QString) {
            if (auto ole = rk_Conv::DateFromText(v.toString())) return *ole;
            return 0;
        }
    }
    if (t == QMetaType::QString) return rk_Conv::Val(v.toString());
    return v.toDouble();
}

qint64 currencyValue(const QVariant& v, const FieldDef&) {
    if (v.isNull()) return 0;
    const int t = v.metaType().id();
    if (t == QMetaType::LongLong) return v.toLongLong();  // already a count of ten-thousandths
    return currencyOfAmount(t == QMetaType::QString ? rk_Conv::Val(v.toString()) : v.toDouble());
}

qint64 currencyOfAmount(double amount) { return rk_Conv::CCur(amount); }

bool fitAsciiText(QString& dst, const char* utf8, int bytes, int width) {
    const int take = std::min(bytes, width);
    for (int i = 0; i < bytes; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) return false;
    if (dst.size() != width) dst = QString(width, QLatin1Char(' '));
    QChar* out = dst.data();  // detaches a shared string
    for (int i = 0; i < take; ++i) out[i] = QLatin1Char(utf8[i]);
    for (int i = take; i < width; ++i) out[i] = QLatin1Char(' ');
    return true;
}

namespace {

// The field's text as a quoted literal would have stored it (pairs to one quote; a lone
// quote kept or turned into a blank).
QString ruledText(const QString& s, Quote q) { return M::EscapeQuotes(s, q == Quote::Keep); }

// A text as a row is written with it: one nothing ever assigned (a record made afresh whose
// caller filled other fields only) goes in as blanks, its field's width of them, never as
// NULL: the row then reads back as any row the frame wrote does, to SQL as to a load.
QString assignedText(const QString& s, const FieldDef& f) { return s.isNull() ? fitTextValue(QStringLiteral(""), f) : s; }
bool isText(Kind k) { return k == Kind::Text || k == Kind::VarText; }

QString sqlLiteral(const QString& s) {
    QString out = s;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString numberLiteral(const QString& digits, const FieldDef& f) {
    return f.quotedNumber ? QLatin1Char('\'') + digits + QLatin1Char('\'') : digits;
}

// A text as a quoted literal carries it: a pair of quotes stays, a lone one becomes a blank
// (or a pair, when the field keeps its quotes).
QString escapedText(const QString& s, Quote q) {
    if (s.contains(QChar(0))) return QString(s.size(), QLatin1Char(' '));
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\'')) {
            out += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
            out += QStringLiteral("''");
            ++i;
        } else {
            out += q == Quote::Keep ? QStringLiteral("''") : QStringLiteral(" ");
        }
    }
    return out;
}

}  // namespace

// ---- The contract --------------------------------------------------------------------------

QString TableModule::tableNameOf(int t, const InitArgs& args) const {
    if (tableNameFor) return tableNameFor(t, args);
    if (numbered) return NumberedName(sqlName, args.store);
    if (!args.name.trimmed().isEmpty())
        return SqlDialect::isIdentifier(args.name.trimmed()) ? args.name.trimmed() : QString();
    if (!perStore) return sqlName;
    const QString store = args.store.trimmed();
    return SqlDialect::isStoreSuffix(store) ? sqlName + store : QString();
}

void TableModule::InitTable(int t, const InitArgs& args) {
    TableDef& d = M::gTableDefs().at(t);
    const QString name = tableNameOf(t, args);
    d.BaseName = baseName;
    d.TableName = name;
    d.DisplayName = displayName;
    if (!legacyFile.isEmpty()) {
        const QString suffix = perStore ? args.store.trimmed() : QString();
        d.FilePath = QDir::toNativeSeparators(args.dataPath + QLatin1Char('/') + legacyFile + suffix + QStringLiteral(".ZOL"));
    }
    d.IsOpen = 0;
    d.Reserved = 0;
    if (name.isEmpty()) return;  // a name that is no identifier or store number is refused
    bool looked = false;
    const bool exists = M::TableExists(name, &looked);
    if (!looked) return;  // the catalog could not be read: neither create nor upgrade now
    if (!exists) {
        BuildCreateSQL(t);
        if (!seed) {
            M::CreateTableAndIndexes(t);
            return;
        }
        // The table stands with its default rows (and the keys its seeding adds) or not at
        // all: an existing table only goes through upgrades, so a start stopped between the
        // two would leave it without them for good. Nothing made stays when the seeding fails.
        const bool held = M::BeginWriteTrans();
        try {
            M::CreateTableAndIndexes(t);
            seed(t);
        } catch (...) {
            if (held) M::AbortTrans();
            throw;
        }
        if (held && !M::EndTrans()) {
            M::AbortTrans();
            throw zolRuntimeError(-1, QStringLiteral("The table ") + name +
                                          QStringLiteral(" and its default rows could not be committed."));
        }
        return;
    }
    if (!upgrade(t, name)) return;  // the table cannot be opened: skip this start
    // A table made before its indexes were all made with it (or one that lost one) gets
    // them now; the upgrades may have dropped and made some again.
    d.IndexSQL = indexText(name);
    M::MakeMissingIndexes(t, ownIndexes);
    M::KeepTextsTrimmed(t);
}

bool TableModule::upgrade(int t, const QString& name) {
    bool opened = false;
    for (const UpgradeStep& s : upgrades) {
        if (s.fewerColumnsThan > 0) {
            if (!opened) {
                if (!M::ReopenTable(t)) return false;  // the test cannot be made: skip this start
                opened = true;
            }
            if (M::FieldCount(t) >= s.fewerColumnsThan) continue;
        }
        QString text = s.a;
        text.replace(QLatin1String("%T"), name);
        switch (s.op) {
        case UpgradeStep::Op::AddColumn: M::AddColumn(t, s.a, s.b); break;
        case UpgradeStep::Op::RenameColumn: M::RenameColumn(name, s.a, s.b); break;
        case UpgradeStep::Op::Execute: M::ExecuteSQL(text, {}, M::ExecMode::Upgrade); break;
        case UpgradeStep::Op::Custom: if (s.custom) s.custom(t); break;
        }
        if (s.op != UpgradeStep::Op::Custom || opened) {
            if (opened && !M::ReopenTable(t)) return false;
        }
    }
    return true;
}

void TableModule::BuildCreateSQL(int t) const {
    TableDef& d = M::gTableDefs().at(t);
    d.CreateSQL = QStringLiteral("Create Table ") + d.TableName + QStringLiteral(" (") + createColumns() + QStringLiteral(");");
    d.IndexSQL = indexText(d.TableName);
}

QString TableModule::indexText(const QString& table) const {
    QString idx;
    for (QString s : indexes) {
        s.replace(QLatin1String("%T"), table);
        s = s.trimmed();
        if (!s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
        idx += s;
    }
    return idx;
}

template <class IsNull, class Load>
void TableModule::loadRow(int t, int n, IsNull&& isNull, Load&& load) {
    loadedNull_.assign(static_cast<size_t>(std::max(n, 0)), 0);
    for (int i = 0; i < n; ++i) {
        loadedNull_[i] = isNull(i) ? 1 : 0;  // always asked before load(i)
        if (!field(i).notLoaded) load(i);
    }
    if (afterLoad) afterLoad(t);
}

template <class ValueAt>
void TableModule::loadRowValues(int t, int n, ValueAt&& valueAt) {
    QVariant v;  // column i's value, fetched once for the NULL test and the load
    loadRow(t, n, [&](int i) { v = valueAt(i); return v.isNull(); }, [&](int i) { loadValue(i, v); });
}

void TableModule::LoadRecord(int t) {
    const zolRowSet& rs = M::goTableRS(t);
    if (!rs.hasCurrentRow()) return;
    loadRowValues(t, std::min(fieldCount(), rs.FieldCount()), [&rs](int i) { return rs.Value(i); });
}

void TableModule::LoadFromValues(const zolRowValues& row, int t, int columnCount) {
    loadRowValues(t, std::min(fieldCount(), columnCount), [&row](int i) { return row.value(i); });
}

void TableModule::loadValue(int i, const QVariant& v) {
    if (field(i).notLoaded) return;
    if (v.isNull()) set(i, QVariant());  // never the previous row's value: blanks or 0
    else if (field(i).kind == Kind::Currency && v.metaType().id() != QMetaType::QString) set(i, v.toDouble());
    else set(i, v);
}

namespace {
// A fixed-width column's ASCII text as its value reads (padded to the column's width), made
// in one go from the statement's bytes where reading it and then padding it made it twice.
// False, and `s` untouched, when the column holds anything else.
bool frameLoadedCharText(const zolSqlStatement& row, int col, const zolColumnInfo& info, QString& s) {
    if (info.kind != zolColumnInfo::Kind::Char || row.storage(col) != zolSqlStatement::Storage::Text) return false;
    int bytes = 0;
    const char* utf8 = row.utf8Text(col, bytes);
    if (!utf8) return false;
    for (int k = 0; k < bytes; ++k)
        if (static_cast<unsigned char>(utf8[k]) >= 0x80) return false;
    s = QString(std::max(bytes, info.width), Qt::Uninitialized);
    QChar* out = s.data();
    for (int k = 0; k < bytes; ++k) out[k] = QLatin1Char(utf8[k]);
    for (int k = bytes; k < s.size(); ++k) out[k] = QLatin1Char(' ');
    return true;
}
}  // namespace

void TableModule::setFromColumn(int i, const zolSqlStatement& row, int col, const zolColumnInfo* info) {
    if (!info) return loadValue(i, row.value(col));
    if (QString s; frameLoadedCharText(row, col, *info, s)) return loadValue(i, QVariant(std::move(s)));
    loadValue(i, M::ColumnValue(row.value(col), *info));
}

void TableModule::LoadFromStatement(const zolSqlStatement& row, int t, const std::vector<zolColumnInfo>& columns) {
    int n = std::min(fieldCount(), row.columnCount());
    // A statement may bring columns after the table's (a row identity, a walk's tie-break):
    // they are no field's.
    if (!columns.empty()) n = std::min(n, static_cast<int>(columns.size()));
    const int described = static_cast<int>(columns.size());
    loadRow(t, n, [&](int i) { return row.isNull(i); },
            [&](int i) { setFromColumn(i, row, i, i < described ? &columns[i] : nullptr); });
}

namespace {
bool reservesWords() { return M::dialect().engine() != SqlDialect::Engine::SQLServer; }
}  // namespace

Quote TableModule::quoteOf(int i) const {
    const Quote q = field(i).quote;
    if (q != Quote::KeepWhenShort) return q;
    const QString v = get(i).toString();
    return rk_Conv::Trim(v).size() != v.size() ? Quote::Keep : Quote::Blank;
}

QString TableModule::columnName(int i) const {
    const FieldDef& f = field(i);
    return !f.portableName.isEmpty() && reservesWords() ? f.portableName : f.name;
}

QString TableModule::createColumns() const {
    if (!reservesWords()) return columns;
    QString text = columns;
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& f = field(i);
        if (f.portableName.isEmpty()) continue;
        // Each definition starts the text or follows a comma (and blanks).
        const QRegularExpression rx(QStringLiteral("(^|,\\s*)") + QRegularExpression::escape(f.name) +
                                    QStringLiteral("(?=\\s)"));
        text.replace(rx, QStringLiteral("\\1") + f.portableName);
    }
    return text;
}

QStringList TableModule::layoutFaults() const {
    QStringList faults;
    const QString table = sqlName.isEmpty() ? baseName : sqlName;
    for (const KeyDef& k : keys)
        for (const QString& c : k.columns)
            if (fieldIndex(c) < 0) faults << QStringLiteral("%1: key %2 names no field %3").arg(table).arg(k.number).arg(c);
    QStringList defs = SqlDialect::splitTopLevel(columns);
    while (!defs.isEmpty() && defs.last().trimmed().isEmpty()) defs.removeLast();
    if (defs.isEmpty()) return faults;
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& f = field(i);
        if (i >= defs.size()) {
            // Fields past the columns are no column's: no statement may name them.
            if (!f.identity) faults << QStringLiteral("%1: field %2 has no column").arg(table, f.name);
            continue;
        }
        SqlDialect::ColumnDef c;
        if (!SqlDialect::splitColumnDef(defs[i].trimmed(), c) || c.name.compare(f.name, Qt::CaseInsensitive) != 0) {
            faults << QStringLiteral("%1: column %2 is \"%3\" where field %4 stands").arg(table).arg(i).arg(defs[i].trimmed(), f.name);
            continue;
        }
        if (f.kind != Kind::Text || f.ownColumn) continue;
        static const QRegularExpression charType(QStringLiteral("^CHAR\\((\\d+)\\)$"));
        const auto m = charType.match(c.type);
        if (!m.hasMatch() || m.captured(1).toInt() != f.width)
            faults << QStringLiteral("%1: field %2 is text %3 where its column is %4").arg(table, f.name).arg(f.width).arg(c.type);
    }
    if (defs.size() > fieldCount()) faults << QStringLiteral("%1: %2 columns for %3 fields").arg(table).arg(defs.size()).arg(fieldCount());
    return faults;
}


QString TableModule::ruledTextOf(int i, const QString& s) const {
    if (s.isNull()) return assignedText(s, field(i));
    // Nearly every text holds neither a quote nor a NUL: it stands as it is, whatever its
    // quote rule, so one look at its characters spares the rule (a trim of the field's value
    // for KeepWhenShort) and the ruling.
    // A short text is looked at a character at a time; over a longer one (a note's some 500
    // characters, mostly padding) Qt's search for one character, many characters a step, is
    // far quicker even twice over.
    constexpr qsizetype kLookedAtOneByOne = 32;
    if (s.size() < kLookedAtOneByOne) {
        const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* const end = c + s.size();
        while (c != end && *c != u'\'' && *c != 0) ++c;
        if (c == end) return s;
    } else {
        const QStringView view(s);
        if (!view.contains(QChar(u'\'')) && !view.contains(QChar(u'\0'))) return s;
    }
    const Quote q = field(i).quote;
    return ruledText(s, q == Quote::KeepWhenShort ? quoteOf(i) : q);
}

QVariant TableModule::boundValue(int i) const {
    const FieldDef& f = field(i);
    const QVariant v = get(i);
    switch (f.kind) {
    case Kind::Text:
    case Kind::VarText: return ruledTextOf(i, v.toString());
    case Kind::Integer:
    case Kind::Long: return v.toLongLong();
    case Kind::Boolean: return v.toBool() ? -1 : 0;
    case Kind::Single: return static_cast<double>(v.toFloat());
    case Kind::Double: return v.toDouble();
    case Kind::Currency: return rk_Conv::CurToDouble(v.toLongLong());
    case Kind::Date: {
        // The last few dates made are kept: each goes through the local time zone.
        const QDateTime dt = RecentByBits<QDateTime>(v.toDouble(), [](double d) { return rk_Conv::OleToDateTime(d); });
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    }
    return v;
}

QVariant TableModule::updatedValue(int i) const {
    const FieldDef& f = field(i);
    if (f.kind != Kind::Text && f.kind != Kind::VarText) return boundValue(i);
    // The row keeps the apostrophe its caller gave (a name corrected to "O'Brien"), in a
    // key's columns too: blanking lone quotes is the rule of the insert's value list. The
    // keyed reads find a row in either form (SetKey).
    const QString s = assignedText(keyValue(i).toString(), f);
    return f.trimmedOnUpdate ? rk_Conv::Trim(s) : s;
}

void TableModule::ChangedFields(const QVariantList& before, const std::function<bool(int)>& wasNull,
                                const std::function<bool(int)>& skip, QString& set, QStringList& columns,
                                QVariantList& values) const {
    for (int i = 0; i < fieldCount(); ++i) {
        if (field(i).identity || skip(i)) continue;
        const QVariant v = updatedValue(i);
        const QVariant was = before.value(i);
        const bool text = v.metaType().id() == QMetaType::QString;
        const bool wasText = was.metaType().id() == QMetaType::QString;
        bool write = field(i).kind == Kind::Date || wasNull(i);
        // A blank over a blank changes nothing a read gives back.
        if (!write && text && rk_Conv::Trim(v.toString()).isEmpty())
            write = !wasText || !rk_Conv::Trim(was.toString()).isEmpty();
        else if (!write)
            write = text || wasText ? v.toString() != was.toString() : v.toDouble() != was.toDouble();
        if (!write) continue;
        set += QChar(0x20 + i);
        columns << columnName(i);
        values << v;
    }
}

QVariant TableModule::keyValue(int i) const {
    const FieldDef& f = field(i);
    if (f.kind != Kind::Text && f.kind != Kind::VarText) return boundValue(i);
    return ruledText(get(i).toString(), Quote::Keep);
}

QVariant TableModule::insertedKeyValue(int i) const {
    const FieldDef& f = field(i);
    if (f.kind != Kind::Text && f.kind != Kind::VarText) return {};
    // What InsertRow writes outside an import: the module's own insert value where it gives
    // one. A row an insert stored so (before imports kept quotes as data) is still found.
    const M::QuotesByRule byRule;
    const QVariant own = moduleInsertValue(i);
    const QString inserted = own.metaType().id() == QMetaType::QString ? own.toString() : boundValue(i).toString();
    return inserted == keyValue(i).toString() ? QVariant() : QVariant(inserted);
}

QVariantList TableModule::keyForms(int i) const {
    QVariantList forms{keyValue(i)};
    if (QVariant inserted = insertedKeyValue(i); inserted.isValid()) forms << std::move(inserted);
    return forms;
}

void TableModule::StoreRecord(int t) const {
    const zolRowSet& rs = M::goTableRS(t);
    for (int i = 0; i < fieldCount(); ++i) {
        if (field(i).identity) continue;
        // A text holding a quote that the record holds as the row does is the row's data,
        // not a caller's text: the rule that a pair of quotes stands for one is not applied
        // to it again, or every store of a row read back (a send mark cleared) would take a
        // quote from each pair it holds.
        if ((field(i).kind == Kind::Text || field(i).kind == Kind::VarText) && rs.hasCurrentRow() && i < rs.FieldCount()) {
            const QString own = get(i).toString();
            if (own.contains(QLatin1Char('\''))) {
                const QVariant held = rs.Value(i);
                if (!held.isNull() && rk_Conv::RTrim(held.toString()) == rk_Conv::RTrim(own)) continue;
            }
        }
        M::SetFieldIfChanged(t, i, updatedValue(i));
    }
}

const std::vector<int>* TableModule::KeyFields(int k) const {
    for (size_t n = 0; n < keys.size(); ++n) {
        const KeyDef& key = keys[n];
        if (key.number != k && key.number != KeyDef::kEveryNumber) continue;
        // The fields of each key are looked up once.
        if (keyFields_.size() != keys.size()) keyFields_.assign(keys.size(), {});
        std::vector<int>& fields = keyFields_[n];
        if (fields.size() != static_cast<size_t>(key.columns.size())) {
            fields.clear();
            for (const QString& c : key.columns) fields.push_back(fieldIndex(c));
        }
        // A key naming no field defines nothing.
        return std::none_of(fields.begin(), fields.end(), [](int i) { return i < 0; }) ? &fields : nullptr;
    }
    return nullptr;
}

void TableModule::SetKey(int t, int k) const {
    const std::vector<int>* fields = KeyFields(k);
    if (!fields) return;
    // Each text as an update stores it, and as an insert does where that differs: the row
    // is found whichever of the two wrote it.
    std::vector<std::pair<int, QVariant>> segs;
    std::vector<QVariant> inserted;
    segs.reserve(fields->size());
    inserted.reserve(fields->size());
    for (int i : *fields) {
        segs.emplace_back(i, keyValue(i));
        inserted.push_back(insertedKeyValue(i));
    }
    M::DefineKeyPrepared(t, static_cast<int>(segs.size()), segs, inserted);
}

QVariant TableModule::moduleInsertValue(int i) const {
    QVariant v = insertValue ? insertValue(i) : QVariant();
    if (v.metaType().id() == QMetaType::QString && isText(field(i).kind)) v = assignedText(v.toString(), field(i));
    return v;
}

const QStringList& TableModule::InsertColumns() const {
    const int built = fieldCount() * 2 + (reservesWords() ? 1 : 0);
    if (insertColumnsFor_ != built) {
        insertColumns_.clear();
        for (int i = 0; i < fieldCount(); ++i)
            if (!field(i).identity) insertColumns_ << columnName(i);
        insertColumnsFor_ = built;
    }
    return insertColumns_;
}

void TableModule::insertValueOf(int i, zolInsertValue& v) const {
    using V = zolInsertValue::Kind;
    if (insertValue) {
        const QVariant x = moduleInsertValue(i);
        if (x.isValid()) {
            if (x.metaType().id() == QMetaType::QString) {
                v.kind = V::Text;
                v.text = *static_cast<const QString*>(x.constData());
            } else {
                v.kind = V::Variant;
                v.variant = x;
            }
            return;
        }
    }
    const FieldDef& f = field(i);
    if (memberValue(i, v)) {
        switch (f.kind) {
        case Kind::Text:
        case Kind::VarText:
            if (v.kind != V::Text) break;
            v.text = ruledTextOf(i, v.text);
            return;
        case Kind::Integer:
        case Kind::Long:
            if (v.kind == V::Whole) return;
            break;
        case Kind::Single:
        case Kind::Double:
            if (v.kind == V::Real) return;
            break;
        case Kind::Currency:
            if (v.kind != V::Whole) break;
            v.kind = V::Real;
            v.real = rk_Conv::CurToDouble(v.whole);
            return;
        default: break;
        }
    }
    // A module with rules of its own gives its values only through get: a text or a number
    // of the kinds above still goes to the typed binds, which take it as the value list's
    // binds take the same value (no QVariant copied and converted again for every column).
    QVariant b = boundValue(i);
    switch (f.kind) {
    case Kind::Text:
    case Kind::VarText:
        if (b.metaType().id() != QMetaType::QString || static_cast<const QString*>(b.constData())->isNull()) break;
        v.kind = V::Text;
        v.text = std::move(*static_cast<QString*>(b.data()));
        return;
    case Kind::Integer:
    case Kind::Long:
        if (b.metaType().id() != QMetaType::LongLong) break;
        v.kind = V::Whole;
        v.whole = b.toLongLong();
        return;
    case Kind::Single:
    case Kind::Double:
    case Kind::Currency:
        if (b.metaType().id() != QMetaType::Double) break;
        v.kind = V::Real;
        v.real = b.toDouble();
        return;
    default: break;
    }
    v.kind = V::Variant;
    v.variant = std::move(b);
}

void TableModule::InsertFields(const std::function<void(int column, const zolInsertValue& v)>& each) const {
    zolInsertValue v;
    int column = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        if (field(i).identity) continue;
        insertValueOf(i, v);
        each(column++, v);
    }
}

void TableModule::InsertRow(QStringList& cols, QVariantList& values) const {
    cols = InsertColumns();
    values.clear();
    values.reserve(cols.size());
    for (int i = 0; i < fieldCount(); ++i) {
        if (field(i).identity) continue;
        QVariant v = moduleInsertValue(i);
        values << (v.isValid() ? v : boundValue(i));
    }
}

QString TableModule::InsertValues() const {
    QStringList parts;
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& f = field(i);
        if (f.identity) continue;
        QVariant v = moduleInsertValue(i);
        if (!v.isValid()) v = boundValue(i);
        switch (f.kind) {
        case Kind::Text:
        case Kind::VarText: parts << sqlLiteral(v.toString()); break;
        case Kind::Currency: parts << numberLiteral(rk_Conv::CurText(get(i).toLongLong()), f); break;
        case Kind::Single: parts << numberLiteral(rk_Conv::NumTextSingle(get(i).toFloat()), f); break;
        case Kind::Double: parts << numberLiteral(rk_Conv::NumText(v.toDouble()), f); break;
        case Kind::Date: parts << sqlLiteral(rk_Conv::DateText(get(i).toDouble())); break;
        default:
            parts << (v.metaType().id() == QMetaType::QString ? sqlLiteral(v.toString())
                                                              : numberLiteral(QString::number(v.toLongLong()), f));
        }
    }
    return parts.join(QLatin1Char(','));
}

void TableModule::ClearRecord() {
    for (int i = 0; i < fieldCount(); ++i) ClearField(i);
}

void TableModule::ClearField(int i) {
    switch (field(i).kind) {
    case Kind::Text:
    case Kind::VarText: set(i, QString()); break;
    case Kind::Boolean: set(i, false); break;
    default: set(i, 0); break;
    }
}

void TableModule::EscapeRecord() {
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldDef& f = field(i);
        if (f.kind == Kind::Text || f.kind == Kind::VarText) set(i, escapedText(get(i).toString(), quoteOf(i)));
    }
}

// ---- Packed record -------------------------------------------------------------------------

namespace {
template <class F>
void forPacked(const TableModule& m, F&& f) {
    if (m.packedOrder.empty())
        for (int i = 0; i < m.fieldCount(); ++i) f(i);
    else
        for (int i : m.packedOrder) f(i);
}
}  // namespace

int TableModule::PackedSize() const {
    int n = 0;
    forPacked(*this, [&](int i) {
        n += field(i).kind == Kind::VarText ? 2 + static_cast<int>(get(i).toString().size())
                                            : rk_Packed::widthOf(field(i).kind, field(i).width);
    });
    return n;
}

void TableModule::packField(int i, rk_Packed::Writer& w) const {
    const FieldDef& f = field(i);
    const QVariant v = get(i);
    switch (f.kind) {
    case Kind::Text: w.fixedText(v.toString(), f.width); break;
    case Kind::VarText: w.varText(v.toString()); break;
    case Kind::Integer: w.int16(static_cast<qint16>(v.toInt())); break;
    case Kind::Long: w.int32(v.toInt()); break;
    case Kind::Single: w.single(v.toFloat()); break;
    case Kind::Double: w.dbl(v.toDouble()); break;
    case Kind::Currency: w.currency(v.toLongLong()); break;
    case Kind::Date: w.date(v.toDouble()); break;
    case Kind::Boolean: w.boolean(v.toBool()); break;
    }
}

void TableModule::Pack(rk_Packed::Writer& w) const {
    forPacked(*this, [&](int i) { packField(i, w); });
}

QByteArray TableModule::Pack() const {
    rk_Packed::Writer w(PackedSize());
    Pack(w);
    return w.bytes();
}

void TableModule::unpackField(int i, rk_Packed::Reader& r) {
    const FieldDef& f = field(i);
    switch (f.kind) {
    case Kind::Text: { QString s; if (r.fixedText(s, f.width)) set(i, s); break; }
    case Kind::VarText: { QString s; if (r.varText(s)) set(i, s); break; }
    case Kind::Integer: { qint16 v; if (r.int16(v)) set(i, v); break; }
    case Kind::Long: { qint32 v; if (r.int32(v)) set(i, v); break; }
    case Kind::Single: { float v; if (r.single(v)) set(i, v); break; }
    case Kind::Double: { double v; if (r.dbl(v)) set(i, v); break; }
    case Kind::Currency: { qint64 v; if (r.currency(v)) set(i, QVariant::fromValue(v)); break; }
    case Kind::Date: { double v; if (r.date(v)) set(i, v); break; }
    case Kind::Boolean: { bool v; if (r.boolean(v)) set(i, v); break; }
    }
}

bool TableModule::Unpack(rk_Packed::Reader& r) {
    forPacked(*this, [&](int i) { unpackField(i, r); });
    return !r.isShort();
}

// ---- By name -------------------------------------------------------------------------------

int TableModule::fieldIndex(const QString& name) const {
    // Names equal without regard to case are as long as each other: a field of another
    // length is passed over without comparing (writers ask for every line of every row).
    for (int i = 0; i < fieldCount(); ++i) {
        const QString& n = field(i).name;
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QVariant TableModule::fieldValue(const QString& name) const {
    const int i = fieldIndex(name);
    return i < 0 ? QVariant() : get(i);
}

bool TableModule::setFieldValue(const QString& name, const QVariant& v) {
    const int i = fieldIndex(name);
    if (i < 0) return false;
    set(i, v);
    return true;
}

}  // namespace zolDBRK_Frame
