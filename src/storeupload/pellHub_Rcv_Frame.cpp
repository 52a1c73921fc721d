#include "storeupload/pellHub_Rcv_Frame.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPackageOrder.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "station/clsDataPath.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace G = pellGlobal;
namespace M = ZolDBRK_MSDE;
using pellStore_Rcv_Frame::StoreDigits;

namespace pellHub_Rcv_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

pellStore_Rcv_Frame::Kind atTheHub(pellStore_Rcv_Frame::Kind k) {
    k.site = QStringLiteral("HUB");
    return k;
}

// A key value loosened as a keyed read may match it (texts by LooseText, numbers by value):
// a row the read would find always matches loosely.
QString hubLooseValue(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QString: return pellStore_Rcv_Frame::LooseText(v.toString());
    case QMetaType::Bool: return QString::number(v.toBool() ? 1 : 0);
    // The wall-clock time alone (day and milliseconds): the engines hand dates over in their
    // own time specs.
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return QString::number(dt.date().toJulianDay()) + QLatin1Char(':') + QString::number(dt.time().msecsSinceStartOfDay());
    }
    case QMetaType::QDate: return QString::number(v.toDate().toJulianDay()) + QStringLiteral(":0");
    default: break;
    }
    // A whole number as its digits, as the general form below gives it, without the cost of
    // formatting a double for every key of a page.
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (M::IsWholeNumber(v)) {
        const qlonglong n = v.toLongLong();
        if (double(n) < kExact && double(n) > -kExact) return QString::number(n);
    }
    const double d = v.toDouble();
    if (d < kExact && d > -kExact && d == double(qlonglong(d)) && !(d == 0 && std::signbit(d)))
        return QString::number(qlonglong(d));
    return QString::number(d, 'g', 17);
}

// hubLooseValue(v) appended to `out`, and the same for a record's field: a text of plain
// ASCII (the common key) and a whole number are written straight into the key being built,
// without the three copies LooseText makes of every key text of every record; anything
// else goes through hubLooseValue.
void appendHubLoose(QString& out, const QVariant& v) {
    const int type = v.metaType().id();
    if (type == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(v.constData());
        // LooseText: quotes as blanks, the blanks at either end dropped, case folded.
        const auto blank = [](char16_t c) { return c == u' ' || c == u'\''; };
        qsizetype a = 0, b = s.size();
        const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
        while (a < b && blank(d[a])) ++a;
        while (b > a && blank(d[b - 1])) --b;
        bool ascii = true;
        for (qsizetype i = a; i < b && ascii; ++i) ascii = d[i] < 0x80;
        if (!ascii) {
            out += hubLooseValue(v);
            return;
        }
        const qsizetype at = out.size();
        out.resize(at + (b - a));
        char16_t* o = reinterpret_cast<char16_t*>(out.data()) + at;
        for (qsizetype i = a; i < b; ++i) {
            const char16_t c = d[i];
            *o++ = c == u'\'' ? u' ' : (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        }
        return;
    }
    if (type == QMetaType::Int || type == QMetaType::Short || type == QMetaType::UInt) {
        out += QString::number(v.toLongLong());
        return;
    }
    out += hubLooseValue(v);
}

// The loose form of a date field's key value (hubLooseValue of the module's keyValue, the
// local wall-clock day and time of its OLE date) worked out from the date's number: making
// a local date-time of every punch asked the C library for the zone each time. Only on a
// day whose clock is not changed (the same offset from UTC at its start, noon and end; a
// wall time in a skipped hour is moved by the module); any other day, or a date out of
// range, goes the long way.
bool appendLooseOleDate(QString& out, double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!rk_Conv::SplitOleDate(ole, day, secs)) return false;
    static QHash<qint64, bool> plainDays;
    auto plain = plainDays.constFind(day);
    if (plain == plainDays.cend()) {
        if (plainDays.size() > 4096) plainDays.clear();
        const QDate date = QDate(1899, 12, 30).addDays(day);
        const QDateTime start(date, QTime(0, 0)), noon(date, QTime(12, 0)), end(date.addDays(1), QTime(0, 0));
        const bool same = start.isValid() && noon.isValid() && end.isValid() &&
                          start.offsetFromUtc() == noon.offsetFromUtc() && noon.offsetFromUtc() == end.offsetFromUtc() &&
                          start.date() == date && start.time() == QTime(0, 0);
        plain = plainDays.insert(day, same);
    }
    if (!*plain) return false;
    out += QString::number(QDate(1899, 12, 30).toJulianDay() + day);
    out += QLatin1Char(':');
    out += QString::number(qint64(secs) * 1000);
    return true;
}

// The loose keys a package's pages wrote into a table that held none (1 MB, three probes): a
// page none of whose keys it may hold has no row to read.
using HubKeysWritten = pellStore_Rcv_Frame::KeysWritten<23, 3>;

// The keys of a key of the table that a page's records name, taken as the records are read,
// and the rows that hold them read in one statement: by the key's first column, and by a
// second of its columns where the page holds few values of the first (a customer's note
// lines, a clerk's punches). Keys compare loosely, so a row a keyed read would find always
// matches.
class HubPageKey {
public:
    // The key's columns; False when the key cannot be read a page at a time (its first
    // column has no array type).
    bool Define(const zolDBRK_Frame::TableModule& m, const QString& table, int key) {
        if (looked_) return !columns_.empty();
        looked_ = true;
        for (const zolDBRK_Frame::KeyDef& k : m.keys) {
            if (k.number != key && k.number != zolDBRK_Frame::KeyDef::kEveryNumber) continue;
            for (const QString& name : k.columns) {
                Column c;
                c.field = m.fieldIndex(name);
                if (c.field < 0) return columns_.clear(), false;
                const QString column = m.columnName(c.field);
                for (const zolColumnInfo& info : M::Columns(table))
                    if (info.name.compare(column, Qt::CaseInsensitive) == 0) c.info = info;
                c.arrayType = M::KeyArrayType(table, column);
                c.itemId = column.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0;
                c.date = m.field(c.field).kind == zolDBRK_Frame::Kind::Date;
                c.expr = c.itemId ? M::dialect().ltrimColumn(column) : column;
                columns_.push_back(std::move(c));
            }
            break;
        }
        if (columns_.empty() || columns_.front().arrayType.isEmpty()) columns_.clear();
        bound_.resize(columns_.size());
        distinct_.resize(columns_.size());
        return !columns_.empty();
    }
    // The module's record's key, loosened.
    QString Loose(const zolDBRK_Frame::TableModule& m) const {
        QString k;
        for (const Column& c : columns_) {
            if (!c.date || !appendLooseOleDate(k, m.get(c.field).toDouble())) appendHubLoose(k, m.keyValue(c.field));
            k += QChar(0x1f);
        }
        return k;
    }
    // Keeps the module's record's key as the page's next. While the package's pages write into
    // a table that held no row, the values a read binds are made only for a page that reads.
    void Take(const zolDBRK_Frame::TableModule& m) {
        const bool bind = !written_;
        keys_.push_back(keyOf(m, bind));
        if (!bind) unbound_ = true;
        read_ = false;
    }
    const QString& Key(int i) const { return keys_[size_t(i)]; }
    int Size() const { return int(keys_.size()); }
    void Clear() {
        keys_.clear();
        for (QVariantList& b : bound_) b.clear();
        for (std::vector<size_t>& d : distinct_) d.clear();
        held_.clear();
        read_ = false;
        twoForms_ = false;
        unbound_ = false;
    }
    // From the package's first page on, the keys its pages write are kept (see
    // HubKeysWritten), so that a page none of whose keys the package wrote into table t while
    // it held no row reads nothing. Only for the key whose values the pages write as read.
    void WatchWrites(int t) {
        watch_ = true;
        table_ = t;
    }
    // A page went back to its savepoint and is saved record by record: every later page reads
    // its keys.
    void Unwatch() { written_.reset(); }
    // The loose keys of the rows of `table` that hold one of the page's keys (read once);
    // `restore` puts the page's record i back into the module, for a page whose values were
    // not bound as it was taken.
    const QSet<QString>& Held(const zolDBRK_Frame::TableModule& m, const QString& table, int width,
                              const std::function<void(int)>& restore = {}) {
        if (read_) return held_;
        if (watch_) {
            watch_ = false;
            // Where no unique index tells of another session's rows, no other session may
            // write the table until the package is committed (TableEmptyAndOurs reads its
            // emptiness itself).
            const bool told = writesTellAll(m);
            const bool empty = told ? pellStore_Rcv_Frame::TableHoldsNoRow(table)
                                    : (alone_ = pellStore_Rcv_Frame::TableEmptyAndOurs(table_));
            if (told && empty) alone_ = M::dialect().engine() == SqlDialect::Engine::SQLite;
            if (empty) written_ = std::make_unique<HubKeysWritten>();
        }
        if (written_) {
            // Every key the page may write is kept before any is written: a refusal half-way
            // leaves none of its rows unaccounted for.
            bool mayBeHeld = twoForms_ && !alone_;
            for (const QString& k : keys_) {
                const HubKeysWritten::Hashes h = HubKeysWritten::HashesOf(k);
                if (!mayBeHeld && written_->mayHold(h)) mayBeHeld = true;
                written_->add(h);
            }
            if (!mayBeHeld) {
                held_.clear();
                read_ = true;
                return held_;
            }
        }
        if (unbound_) {
            if (!restore)
                throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("No page key for ") + table);
            for (QVariantList& b : bound_) b.clear();
            for (std::vector<size_t>& d : distinct_) d.clear();
            for (int i = 0; i < Size(); ++i) {
                restore(i);
                keyOf(m, true);
            }
            unbound_ = false;
        }
        return read(m, table, width);
    }

private:
    // The module's record's key, loosened; with `bind`, its values are also kept for the
    // page's read (bound_, distinct_).
    QString keyOf(const zolDBRK_Frame::TableModule& m, bool bind) {
        QString k;
        k.reserve(64);
        for (size_t c = 0; c < columns_.size(); ++c) {
            const Column& col = columns_[c];
            const qsizetype at = k.size();
            // A column no page's read binds (a date) counts only in the record's key.
            if (col.arrayType.isEmpty()) {
                if (!col.date || !appendLooseOleDate(k, m.get(col.field).toDouble())) appendHubLoose(k, m.keyValue(col.field));
                k += QChar(0x1f);
                continue;
            }
            QVariant inserted;
            const QVariant value = keyForms(m, col.field, inserted);
            if (inserted.isValid() && inserted != value) twoForms_ = true;
            appendHubLoose(k, value);
            if (bind) {
                distinct_[c].push_back(qHash(QStringView(k).mid(at)));
                // The row may hold a key text as an update stored it or as an insert did.
                bound_[c] << col.asRead(value);
                if (inserted.isValid()) bound_[c] << col.asRead(inserted);
            }
            k += QChar(0x1f);
        }
        return k;
    }
    // The rows that hold one of the page's bound keys, read.
    const QSet<QString>& read(const zolDBRK_Frame::TableModule& m, const QString& table, int width) {
        QStringList names;
        for (const Column& c : columns_) names << m.columnName(c.field);
        QVariantList params;
        // A second column where the first hardly narrows the rows read, so long as the pairs
        // of values an index walks stay few.
        std::vector<qsizetype> counts(columns_.size(), 0);
        for (size_t c = 0; c < columns_.size(); ++c) {
            std::vector<size_t>& d = distinct_[c];
            std::sort(d.begin(), d.end());
            d.erase(std::unique(d.begin(), d.end()), d.end());
            counts[c] = qsizetype(d.size());
        }
        size_t second = 0;
        for (size_t c = 1; c < columns_.size(); ++c)
            if (!columns_[c].arrayType.isEmpty() && (second == 0 || counts[c] > counts[second])) second = c;
        const qsizetype firsts = counts[0], n = Size();
        const bool narrowed = second > 0 && firsts * 4 <= n && counts[second] > firsts && firsts * counts[second] <= 4 * n;
        QString sql;
        if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL && !narrowed) {
            // Each value of the first column looked up by itself: a table an import fills in
            // its own transaction has no statistics yet, and the planner, taking a page's
            // array for a large share of it, would read the whole table for every page. Not
            // where the first column hardly narrows (the notes' file code): looked up by
            // itself, each of its few values reads most of the table's rows.
            params << M::ArrayLiteral(distinctValues(bound_[0]));
            const QString where = columns_[0].expr + QStringLiteral(" = zol_k.v");
            sql = QStringLiteral("SELECT zol_x.* FROM unnest(CAST(? AS ") + columns_[0].arrayType +
                  QStringLiteral("[])) AS zol_k(v), LATERAL (SELECT ") + names.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + where + QStringLiteral(" OFFSET 0) AS zol_x");
        } else {
            QString where = M::AnyOf(columns_[0].expr, bound_[0], columns_[0].arrayType, width, params);
            if (narrowed)
                where += QStringLiteral(" AND ") +
                         M::AnyOf(columns_[second].expr, bound_[second], columns_[second].arrayType, width, params);
            sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                  QStringLiteral(" WHERE ") + where;
        }
        held_.clear();
        const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            QString k;
            // Each value as a keyed read takes it (a date as a date, whatever the engine hands over).
            for (int c = 0; c < row.columnCount(); ++c)
                k += hubLooseValue(M::ColumnValue(row.value(c), columns_[size_t(c)].info)) + QChar(0x1f);
            held_.insert(k);
            return true;
        });
        if (!read)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The page's keys could not be read"));
        read_ = true;
        return held_;
    }

    // True when, in a table that held no row, a row a keyed read of a page's record could
    // find is one the package's own pages wrote, or one whose insert by the page is refused.
    // SQLite: a payload's transaction sees no other connection's rows once it has read. A
    // server's other sessions may add rows meanwhile: a unique index over some of the key's
    // columns then refuses the page's insert of such a key (and the page is saved record by
    // record), so long as a keyed read compares the columns as they stand (no trimmed item
    // code) and the record's key texts are in the one form an insert writes (twoForms_).
    bool writesTellAll(const zolDBRK_Frame::TableModule& m) const {
        const SqlDialect::Engine engine = M::dialect().engine();
        if (engine == SqlDialect::Engine::SQLite) return true;
        if (engine != SqlDialect::Engine::PostgreSQL) return false;
        QStringList key;
        for (const Column& c : columns_) {
            if (c.itemId) return false;
            key << m.columnName(c.field);
        }
        for (const QString& index : m.indexes) {
            if (!index.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) continue;
            const qsizetype open = index.indexOf(QLatin1Char('(')), close = index.lastIndexOf(QLatin1Char(')'));
            if (open < 0 || close <= open) continue;
            bool within = true;
            for (const QString& part : index.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
                QString column = part.trimmed().section(QLatin1Char(' '), 0, 0);
                column.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                if (!key.contains(column, Qt::CaseInsensitive)) within = false;
            }
            if (within) return true;
        }
        return false;
    }
    // The module's keyValue of field i, and its insertedKeyValue in `inserted`. A text
    // without a quote or a NUL is its own key value in both forms (only those characters
    // have a rule) unless the module inserts values of its own: it is taken as it stands,
    // without ruling it three times for every key column of every record.
    static QVariant keyForms(const zolDBRK_Frame::TableModule& m, int i, QVariant& inserted) {
        const zolDBRK_Frame::Kind kind = m.field(i).kind;
        if ((kind == zolDBRK_Frame::Kind::Text || kind == zolDBRK_Frame::Kind::VarText) && !m.insertValue) {
            QString text = m.get(i).toString();
            if (!text.contains(QLatin1Char('\'')) && !text.contains(QChar(0))) return text;
        }
        inserted = m.insertedKeyValue(i);
        return m.keyValue(i);
    }
    // The values, each once (a transfer's lines share its number).
    static QVariantList distinctValues(const QVariantList& values) {
        QVariantList out;
        QSet<QString> seen;
        for (const QVariant& v : values) {
            const QString k = QString::number(v.metaType().id()) + QLatin1Char(':') + v.toString();
            if (seen.contains(k)) continue;
            seen.insert(k);
            out << v;
        }
        return out;
    }
    struct Column {
        int field = -1;
        QString expr;       // as a keyed read compares the column
        QString arrayType;  // blank: the column cannot be read a page at a time
        zolColumnInfo info;
        bool itemId = false;
        bool date = false;  // a date field (an OLE date's number)
        // A value as a keyed read binds it: a text without its trailing blanks (an item
        // code without its leading ones too).
        QVariant asRead(const QVariant& v) const {
            if (v.metaType().id() != QMetaType::QString) return v;
            QString s = v.toString();
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            if (itemId)
                while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
            return s;
        }
    };
    std::vector<Column> columns_;
    std::vector<QString> keys_;            // each record's key, loosened
    std::vector<QVariantList> bound_;      // per column: the page's values as read
    // Per column: the page's loose values, counted by their hashes (a rare clash counts two
    // values as one, which only weighs on how the rows are read).
    std::vector<std::vector<size_t>> distinct_;
    QSet<QString> held_;
    bool looked_ = false, read_ = false;
    bool twoForms_ = false;  // a record of the page whose key an insert writes in another form
    bool watch_ = false;     // until the package's first page is read
    int table_ = -1;         // the table watched
    bool alone_ = false;     // no other session writes it until the package is committed
    bool unbound_ = false;   // the page's values were not bound as its records were taken
    std::unique_ptr<HubKeysWritten> written_;
};

// The records of a kind without copies of its own: the module's fields one by one.
class KeptFields final : public KeptRecords {
public:
    explicit KeptFields(zolDBRK_Frame::TableModule& m) : m_(m) {}
    void Keep() override {
        QVariantList v;
        v.reserve(m_.fieldCount());
        for (int i = 0; i < m_.fieldCount(); ++i) v << m_.get(i);
        kept_.push_back(std::move(v));
    }
    void Restore(size_t i) override {
        for (int f = 0; f < m_.fieldCount(); ++f) m_.set(f, kept_[i].at(f));
    }
    size_t Size() const override { return kept_.size(); }
    void Clear() override { kept_.clear(); }

private:
    zolDBRK_Frame::TableModule& m_;
    std::vector<QVariantList> kept_;
};

// A page of a hub kind's records: the rows their keys name are looked for in one statement;
// a record whose key no row matches, even loosely, and that no earlier record of the page
// named, is inserted in a batch; any other record is upserted alone (after the batch so
// far), as record by record. The activity lines of the page are shown once it is written;
// a page that fails shows none (the record-by-record pass that follows shows each record's
// line before its save).
class HubPage : public pellStore_Rcv_Frame::WrittenAlonePage<pellStore_Rcv_Frame::PageSave> {
public:
    explicit HubPage(HubImport& imp)
        : imp_(imp), table_(M::gTableDefs().at(imp.kind().table).TableName), kept_(records()), made_(records()),
          hand_(records()) {
        key_.WatchWrites(imp.kind().table);
    }
    void Take(zolDBRK_Frame::TableModule& m) override {
        const HubKind& hub = imp_.hubKind();
        kept_->Keep();
        // A line only a display shows is made only where there is one.
        lines_ << (hub.recordLine && pellLog::ShowsActivity() ? hub.recordLine() : QString());
        // The keys while the record is at hand.
        if (key_.Define(m, table_, imp_.kind().key)) key_.Take(m);
        if (hub.heldKey >= 0 && held_.Define(m, table_, hub.heldKey)) held_.Take(m);
    }
    int Size() const override { return int(lines_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override { kept_->Restore(size_t(i)); }
    void Clear() override {
        kept_->Clear();
        made_->Clear();
        lines_.clear();
        key_.Clear();
        held_.Clear();
    }
    bool Save(pellStore_Rcv_Frame::StoreImport&) override {
        zolDBRK_Frame::TableModule& m = imp_.Module();
        const int t = imp_.kind().table;
        const HubKind& hub = imp_.hubKind();
        // A page sent back to its savepoint takes the lock that held the plans with it.
        auto sentBack = qScopeGuard([this] {
            plans_.SentBack();
            key_.Unwatch();
        });
        const bool heldOk = hub.heldKey < 0 || (held_.Define(m, table_, hub.heldKey) && held_.Size() == Size());
        if (!key_.Define(m, table_, imp_.kind().key) || key_.Size() != Size() || !heldOk)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("No page key for ") + table_);
        const int width = imp_.kind().pageSize;
        // Then also the keys of the page's records.
        QSet<QString> named =
            hub.onlyNew ? QSet<QString>() : key_.Held(m, table_, width, [&](int i) { Restore(i, m); });
        // Whether a row holds the record's value of the kind's other key: a row there when the
        // page began, or one the page wrote since.
        QSet<QString> written;
        const std::function<bool()> held = [&] {
            const QString k = held_.Loose(m);
            return written.contains(k) || held_.Held(m, table_, width).contains(k);
        };
        const auto wrote = [&] {
            if (hub.heldKey >= 0) written.insert(held_.Loose(m));
        };
        // The records to insert as they stand once made, written from the record itself when
        // the batch goes: no value list per row. A kind that neither rewrites a record nor
        // gives it values of its own inserts it as read: no second copy.
        const bool asRead = !hub.rewrite && !hub.newRow;
        std::vector<int> owners;  // the records of the batch's rows
        made_->Clear();
        written_.assign(size_t(Size()), false);
        const auto writeBatch = [&] {
            if (owners.empty()) return;
            size_t done = 0;
            // The batch passes through the module's record: the record at hand is given back.
            hand_->Clear();
            hand_->Keep();
            const auto mark = [&] {
                for (size_t r = 0; r < done; ++r) written_[size_t(owners[r])] = true;
                hand_->Restore(0);
            };
            try {
                writeInserts(m, t, owners.size(), [&](size_t r) {
                    if (asRead) kept_->Restore(size_t(owners[r]));
                    else made_->Restore(r);
                }, &done);
            } catch (...) {
                mark();
                throw;
            }
            mark();
            made_->Clear();
            owners.clear();
            // The page's lookups by key stay on the keys' own indexes as the table fills.
            plans_.Added(t, done);
        };
        int added = 0;
        for (int i = 0; i < Size(); ++i) {
            Restore(i, m);
            if (hub.rewrite) hub.rewrite(imp_);
            if (hub.vet) hub.vet(imp_);
            const QString& k = key_.Key(i);
            if (!named.contains(k)) {
                named.insert(k);
                if (hub.newRow) hub.newRow(imp_, added++, held);
                if (!asRead) made_->Keep();
                owners.push_back(i);
                wrote();
                continue;
            }
            writeBatch();
            added = 0;  // the upsert may give a number too: the next new record asks afresh
            if (!(hub.upsert ? hub.upsert(imp_) : imp_.UpsertTelling(imp_.kind().key))) return false;
            written_[size_t(i)] = true;
            wrote();  // the module holds the row as written
        }
        writeBatch();
        for (const QString& line : lines_)
            if (!line.isNull()) pellLog::ShowActivity(line, false);
        sentBack.dismiss();
        return true;
    }
    // On SQLite a refused statement is taken back alone, and each record of a page is
    // written by one statement (a batch's row, or the one write of its upsert) in the
    // page's order: a refusal leaves the records before it written as they would be one by
    // one, and the frame saves the others record by record.
    bool KeepWritten(int i) override {
        if (!WrittenAlonePage::KeepWritten(i)) return false;
        if (!lines_.at(i).isNull()) pellLog::ShowActivity(lines_.at(i), false);
        return true;
    }

private:
    // The kind's copies of its records (keepRecord), else the module's fields one by one.
    std::unique_ptr<KeptRecords> records() const {
        if (imp_.hubKind().keepRecord) return imp_.hubKind().keepRecord();
        return std::make_unique<KeptFields>(imp_.Module());
    }
    // Inserts `count` records, each put back into the module by `restore` and bound as an
    // insert of it binds it; `done` counts the rows stored as WriteRows counts them.
    static void writeInserts(zolDBRK_Frame::TableModule& m, int t, size_t count, const std::function<void(size_t)>& restore,
                             size_t* done) {
        const SqlDialect::Engine engine = M::dialect().engine();
        if (engine == SqlDialect::Engine::SQLite || engine == SqlDialect::Engine::PostgreSQL) {
            // `restore` puts a record back as often as asked: a refused statement's rows are
            // asked for again, not copied against the refusal.
            M::WriteInsertsAskingAgain(t, m.InsertColumns(), count,
                                       [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                           restore(r);
                                           m.InsertFields(each);
                                       }, done);
            return;
        }
        QStringList columns;
        std::vector<QVariantList> rows(count);
        for (size_t r = 0; r < count; ++r) {
            restore(r);
            m.InsertRow(columns, rows[r]);
        }
        M::WriteRows(t, M::RowsWrite::Insert, columns, rows, done);
    }

    HubImport& imp_;
    const QString table_;
    std::unique_ptr<KeptRecords> kept_;  // the page's records as read
    std::unique_ptr<KeptRecords> made_;  // the batch's records as made, when they differ
    std::unique_ptr<KeptRecords> hand_;  // the record at hand while a batch goes
    QStringList lines_;
    HubPageKey key_, held_;
    M::FillPlans plans_;  // see M::HoldPlansWhileFilling
};

}  // namespace

HubImport::HubImport(HubKind kind) : StoreImport(atTheHub(kind.kind)), hub_(std::move(kind)) {
    // A section kind of one section saves by its section's save.
    std::function<bool(StoreImport&)>& save = kind_.sections.size() == 1 ? kind_.sections.front().save : kind_.save;
    if (!save)
        save = [rewrite = hub_.rewrite, vet = hub_.vet, upsert = hub_.upsert](StoreImport& i) {
            auto& hub = static_cast<HubImport&>(i);
            if (rewrite) rewrite(hub);
            if (vet) vet(hub);
            return upsert ? upsert(hub) : hub.UpsertTelling(i.kind().key);
        };
    if (hub_.recordLine) {
        // Record by record, each record's line comes just before its save.
        save = [save = save, line = hub_.recordLine](StoreImport& i) {
            if (pellLog::ShowsActivity()) pellLog::ShowActivity(line(), false);
            return save(i);
        };
    }
    if (hub_.paged) kind_.pages = [this] { return std::make_unique<HubPage>(*this); };
    if (hub_.failedKey && !kind_.saveFailedText)
        kind_.saveFailedText = [this](const zolDBRK_Frame::TableModule&) {
            return hub_.failedItem + QStringLiteral(" [") + hub_.failedKey() + QStringLiteral("] ") + operation_ +
                   QStringLiteral(" Failed");
        };
    hub_.kind = kind_;
}

void HubImport::ReadParameters() {
    StoreImport::ReadParameters();
    // TOSTORE= names nothing at the hub.
    fromStore_ = param(QStringLiteral("FROMSTORE="));
    p_.store.clear();
    p_.targetStore.clear();
}

bool HubImport::UpsertTelling(int key) {
    Module();  // raises the error of a table without its module
    // Asked before the save: once a statement failed, a server answers nothing more
    // until the record's savepoint is rolled back.
    bool found = false;
    bool ok = false;
    try {
        ok = pellStore_Rcv_Frame::UpsertRow(kind_.table, key, &found);
    } catch (...) {
        operation_ = found ? QStringLiteral("Update") : QStringLiteral("Insert");
        throw;
    }
    operation_ = found ? QStringLiteral("Update") : QStringLiteral("Insert");
    return ok;
}

bool HubImport::RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(kind_.header, kind_.site);
    const bool ok = ImportFile();
    if (!hub_.runResult.isEmpty()) pellMessage::ShowTaskResult(hub_.runResult, QStringLiteral("Imported"), ok);
    return ok || nothingListed_;
}

bool HubImport::ImportFile() {
    int failed = 0;
    bool quiet = true;
    bool ok = true;
    auto importStore = [&](const QString& store) {
        const bool imported = ImportStoreFiles(store);
        failed += FailedRecords();
        if (!NothingListed()) {
            quiet = false;
            ok = ok && imported;
        }
    };
    if (!fromStore_.trimmed().isEmpty()) {
        importStore(fromStore_.trimmed());
    } else {
        QStringList stores = StoresFound();
        // A store with a package kept aside and none waiting is visited too, to say it.
        for (const QString& kept : pellPackageOrder::KeptAsideStores(p_.dataFolder, kind_.code)) {
            bool found = false;
            for (const QString& s : stores) found = found || StoreDigits(s) == kept;
            if (!found) stores << kept;
        }
        // A package left alone for its name is not imported: the night was not quiet.
        if (leftAlone_ > 0) quiet = ok = false;
        // A quiet night: the word alone, not logged (or the kind's own line).
        if (stores.isEmpty() && hub_.noneFound.isEmpty()) pellLog::ShowActivity(QStringLiteral("Imported"), false);
        if (stores.isEmpty() && !hub_.noneFound.isEmpty())
            pellMessage::ShowTaskResult(hub_.noneFound, QStringLiteral("Imported"), false);
        for (const QString& store : stores) {
            if (G::gbCancel) break;
            importStore(store);
        }
    }
    failedTotal_ = failed;
    nothingListed_ = quiet;
    return ok && !quiet && !G::gbCancel;
}

bool HubImport::ImportStoreFiles(const QString& store) {
    store_ = store;
    storeNumber_ = StoreDigits(store).toInt();
    pellMessage::ShowTaskHeader(QStringLiteral("Importing Store #") + store + QLatin1Char(' ') + kind_.what, kind_.site);
    // The four digits name the files and the store's tables, however the store was typed.
    const QString digits = StoreDigits(store);
    p_.targetStore = digits.isEmpty() ? store : digits;
    const bool ok = StoreImport::ImportFile();
    if (NothingListed()) return false;
    QString verb = QStringLiteral("Imported");
    if (FailedRecords() > 0)
        verb += QStringLiteral(" (") + QString::number(FailedRecords()) +
                QLatin1String(FailedRecords() == 1 ? " record failed)" : " records failed)");
    pellMessage::ShowTaskResult(QStringLiteral("Store #") + store + QLatin1Char(' ') + kind_.what, verb, ok);
    return ok;
}

QStringList HubImport::StoresFound() {
    leftAlone_ = 0;
    QStringList names;
    if (pellMain::ListImportZipFiles(p_.importFolder + kind_.code + QLatin1Char('*'))) {
        names = pellMain::gaZipFiles;
        names.removeLast();  // the slot that repeats the first
    }
    if (!hub_.workList.isEmpty()) {
        // The names go through the work list, as the later steps of these kinds read it.
        // The run's own, read back only as written: the stations of one program folder
        // take in side by side.
        const QString list =
            rk_WorkFiles::OwnListPath(rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + hub_.workList);
        QByteArray bytes;
        for (const QString& n : names) bytes += n.toLatin1() + "\r\n";
        if (!rk_WorkFiles::SaveOwnList(list, bytes)) {
            pellLog::ShowActivity(QStringLiteral("Unable to write ") + list, true);
            return {};
        }
        QString why;
        const std::optional<QByteArray> back = rk_WorkFiles::ReadOwnList(list, &why);
        rk_WorkFiles::RemoveOwnList(list);
        if (!back) {
            pellLog::ShowActivity(QStringLiteral("Unable to read ") + list + QStringLiteral(": ") + why, true);
            ++leftAlone_;  // every package found is left where it is: the night was not quiet
            return {};
        }
        names = pellRecordCodec::SplitLines(*back);
    }
    QStringList stores;
    QSet<QString> seen;
    for (const QString& found : names) {
        QString name = found.trimmed();
        if (name.isEmpty()) continue;
        if (name.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) name.chop(4);
        QString store;
        // Twelve digits are a stamp and a store: the name a road gave a package that found
        // one of its name waiting.
        const QString digits = name.mid(kind_.code.size());
        if (name.size() > kind_.code.size())
            store = hub_.storeInName != StoreInName::Digits ? name.right(4)
                    : digits.size() == 12 && allDigits(digits) ? digits.right(4)
                                                               : pellMessage::DigitsValue(digits);
        // A name whose store part is no store number names no store's table: the package
        // is left where it is, and said so. (A stamped name read for all its digits runs
        // them together with the stamp.)
        if ((hub_.storeInName == StoreInName::LastFour && !allDigits(store)) || StoreDigits(store).isEmpty()) {
            pellLog::ShowActivity(found.trimmed() + QStringLiteral(" Not Imported - Its Name Holds No Store Number"), true);
            ++leftAlone_;
            continue;
        }
        if (seen.contains(StoreDigits(store))) continue;
        seen.insert(StoreDigits(store));
        stores << store;
    }
    return stores;
}

void WriteEmptyReport(const QString& path) {
    QString why;
    if (!rk_Files::gfb_SaveFileAtomic(path, {}, rk_Files::SaveMode::Replace, &why))
        pellLog::ShowActivity(QStringLiteral("Unable to write ") + path + QStringLiteral(": ") + why, true);
}

}  // namespace pellHub_Rcv_Frame
