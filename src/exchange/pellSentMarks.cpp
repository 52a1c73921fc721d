#include "exchange/pellSentMarks.h"

#include "common/rk_Conv.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <functional>

namespace M = ZolDBRK_MSDE;

namespace pellSentMarks {

namespace {

// Keys per statement when rows are read again or marked by list; on PostgreSQL the keys of
// a list go as one bound array (= ANY), so far more fit in one statement.
constexpr int kKeysPerStatement = 500;
constexpr int kKeysPerArray = 20000;
// A run of at least this many consecutive whole keys goes as one range.
constexpr size_t kFewestInRange = 3;

// The form a key is kept in, as Add keeps it.
enum class Form { None, Whole, Tuple, Text };
Form formOf(const QVariant& key, qint64& number, QString& text) {
    if (!key.isValid() || key.isNull()) return Form::None;
    if (M::IsWholeNumber(key)) {
        number = key.toLongLong();
        return Form::Whole;
    }
    // A text key is bound as the database compares it: without its trailing blanks.
    text = key.metaType().id() == QMetaType::QString ? rk_Conv::RTrim(key.toString()) : key.toString();
    // A row identity is kept as its number only where the number gives back the same text,
    // so that the key bound later is the very text that came.
    number = pellSendFiles::TupleNumber(text);
    if (number >= 0 && pellSendFiles::TupleText(number) == text) return Form::Tuple;
    return Form::Text;
}

// 64-bit words folded one at a time (FNV's prime, then a final mix): the print of a row
// of a few hundred bytes costs well under a microsecond.
struct Folder {
    quint64 h = 0xcbf29ce484222325ULL;
    void word(quint64 w) {
        h ^= w;
        h *= 0x100000001b3ULL;
        h ^= h >> 29;
    }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        word(n);
        for (; n >= 8; n -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            word(w);
        }
        quint64 last = 0;
        std::memcpy(&last, p, n);
        word(last);
    }
    quint64 done() const {
        quint64 x = h;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return x;
    }
};

// The kept keys of one form, with their prints, sorted by key: what every store received.
template <typename Kept>
void sentKeepBoth(std::vector<Kept>& all, std::vector<Kept>& store, bool first) {
    if (!std::is_sorted(store.begin(), store.end())) std::sort(store.begin(), store.end());
    if (first) {
        all = std::move(store);
    } else {
        std::vector<Kept> both;
        auto a = all.begin();
        for (const Kept& s : store) {
            while (a != all.end() && a->key < s.key) ++a;
            if (a != all.end() && a->key == s.key && a->print == s.print) both.push_back(s);
        }
        all = std::move(both);
    }
    store = {};
}

}  // namespace

Print RowPrint(const zolDBRK_Frame::TableModule& record) {
    Folder f;
    const int n = record.fieldCount();
    for (int i = 0; i < n; ++i) {
        const QVariant v = record.get(i);
        const int type = v.typeId();
        f.word(quint64(type));
        switch (type) {
        case QMetaType::QString: {
            const QString s = v.toString();
            f.bytes(s.constData(), size_t(s.size()) * sizeof(QChar));
            break;
        }
        case QMetaType::Double: {
            const double d = v.toDouble();
            quint64 w;
            std::memcpy(&w, &d, 8);
            f.word(w);
            break;
        }
        case QMetaType::Float: {
            const float d = v.toFloat();
            quint32 w;
            std::memcpy(&w, &d, 4);
            f.word(w);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            f.bytes(b.constData(), size_t(b.size()));
            break;
        }
        default: f.word(quint64(v.toLongLong())); break;
        }
    }
    return f.done();
}

Print Joined(Print soFar, Print row) {
    Folder f;
    f.word(soFar);
    f.word(row);
    return f.done();
}

bool BeginMarks() { return M::BeginWriteTrans(); }

bool EndMarks(bool ok) {
    if (ok) return M::EndTrans();
    M::AbortTrans();
    return false;
}

void SentRows::Clear() {
    have_ = false;
    ints_.clear();
    tuples_.clear();
    texts_.clear();
    textPrints_.clear();
    BeginStore();
}

void SentRows::BeginStore() {
    storeInts_.clear();
    storeTuples_.clear();
    storeTexts_.clear();
    storeTextPrints_.clear();
}

void SentRows::Add(const QVariant& key, Print print) {
    qint64 number = 0;
    QString text;
    switch (formOf(key, number, text)) {
    case Form::None: return;
    case Form::Whole: storeInts_.push_back({number, print}); return;
    case Form::Tuple: storeTuples_.push_back({number, print}); return;
    case Form::Text:
        storeTexts_.append(text);
        storeTextPrints_.push_back(print);
        return;
    }
}

void SentRows::EndStore() {
    const bool first = !have_;
    sentKeepBoth(ints_, storeInts_, first);
    sentKeepBoth(tuples_, storeTuples_, first);
    if (first) {
        texts_ = std::move(storeTexts_);
        textPrints_ = std::move(storeTextPrints_);
    } else if (!texts_.empty()) {
        // The store's texts in order, by place, then each text kept looked up among them.
        std::vector<quint32> order(storeTexts_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = quint32(i);
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return storeTexts_.bytes(a) < storeTexts_.bytes(b); });
        pellSendFiles::PackedTexts both;
        std::vector<Print> bothPrints;
        for (size_t i = 0; i < texts_.size(); ++i) {
            const std::string_view t = texts_.bytes(i);
            const auto found = std::lower_bound(order.begin(), order.end(), t,
                                                [&](quint32 a, std::string_view k) { return storeTexts_.bytes(a) < k; });
            if (found != order.end() && storeTexts_.bytes(*found) == t && storeTextPrints_[*found] == textPrints_[i]) {
                both.appendBytes(t);
                bothPrints.push_back(textPrints_[i]);
            }
        }
        texts_ = std::move(both);
        textPrints_ = std::move(bothPrints);
    }
    have_ = true;
    storeTexts_ = {};
    storeTextPrints_ = {};
}

bool SentRows::Holds(qint64 key) const {
    const auto found = std::lower_bound(ints_.begin(), ints_.end(), Kept{key, 0});
    return found != ints_.end() && found->key == key;
}

namespace {

// Hands `each` the kept keys a statement at a time: the condition on `keyColumn` (a range
// for a run of consecutive whole keys, else a list), its bound values, and the keys of a
// list one by one (none for a range).
template <typename Kept>
bool sentEachStatement(const std::vector<Kept>& ints, const std::vector<Kept>& tuples,
                       const pellSendFiles::PackedTexts& texts, const QString& keyColumn,
                       const std::function<bool(const QString& condition, const QVariantList& bound,
                                                const QVariantList& listed)>& each) {
    const bool array = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
    const int perStatement = array ? kKeysPerArray : kKeysPerStatement;
    QVariantList listed;
    bool ok = true;
    auto flush = [&] {
        if (listed.isEmpty() || !ok) return;
        if (array) {
            ok = each(keyColumn + QStringLiteral(" = ANY(?)"), {M::ArrayLiteral(listed)}, listed);
        } else {
            QString marks = QStringLiteral("?,").repeated(listed.size());
            marks.chop(1);
            ok = each(keyColumn + QStringLiteral(" IN (") + marks + QLatin1Char(')'), listed, listed);
        }
        listed.clear();
    };
    // A run of consecutive whole keys that were all kept names exactly those rows (the key
    // is unique), so one range stands for the run; short runs go by list.
    for (size_t at = 0; ok && at < ints.size();) {
        size_t end = at + 1;
        while (end < ints.size() && ints[end].key == ints[end - 1].key + 1) ++end;
        if (end - at >= kFewestInRange) {
            ok = each(keyColumn + QStringLiteral(" BETWEEN ? AND ?"), {ints[at].key, ints[end - 1].key}, {});
        } else {
            for (size_t i = at; i < end; ++i) listed << ints[i].key;
            if (listed.size() >= perStatement) flush();
        }
        at = end;
    }
    flush();
    for (size_t i = 0; ok && i < tuples.size(); ++i) {
        listed << pellSendFiles::TupleText(tuples[i].key);
        if (listed.size() >= perStatement) flush();
    }
    flush();
    for (size_t i = 0; ok && i < texts.size(); ++i) {
        listed << texts.at(i);
        if (listed.size() >= perStatement) flush();
    }
    flush();
    return ok;
}

}  // namespace

bool SentRows::KeepUnchanged(int t, const QString& keyColumn, const QString& orderBy, const QString& rowCondition,
                              const QVariantList& rowParams) {
    if (Empty()) return true;
    zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
    if (!m || keyColumn.isEmpty()) return false;
    const QString table = M::gTableDefs().at(t).TableName;
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    QHash<QString, qsizetype> textAt;
    textAt.reserve(qsizetype(texts_.size()));
    for (size_t i = 0; i < texts_.size(); ++i) textAt.insert(texts_.at(i), qsizetype(i));
    // Per kept key: 0 not read again, 1 read and its print so far, 2 gone or changed.
    std::vector<char> intState(ints_.size(), 0), tupleState(tuples_.size(), 0), textState(texts_.size(), 0);
    std::vector<Print> intSoFar(ints_.size()), tupleSoFar(tuples_.size()), textSoFar(texts_.size());
    const bool grouped = !orderBy.isEmpty();
    const QString head = QStringLiteral("SELECT *, ") + keyColumn + QStringLiteral(" AS zol_sentkey FROM ") + table +
                         QStringLiteral(" WHERE (");
    const QString rows = QLatin1Char(')') + (rowCondition.isEmpty() ? QString() : QStringLiteral(" AND (") + rowCondition + QLatin1Char(')'));
    const QString tail = grouped ? QStringLiteral(" ORDER BY ") + keyColumn + QStringLiteral(", ") + orderBy : QString();
    struct Slot {
        char* state = nullptr;
        Print* soFar = nullptr;
    };
    auto slotOf = [&](const QVariant& key) {
        qint64 number = 0;
        QString text;
        const Form form = formOf(key, number, text);
        if (form == Form::Whole || form == Form::Tuple) {
            std::vector<Kept>& kept = form == Form::Whole ? ints_ : tuples_;
            const auto found = std::lower_bound(kept.begin(), kept.end(), Kept{number, 0});
            if (found == kept.end() || found->key != number) return Slot{};
            const size_t i = size_t(found - kept.begin());
            return form == Form::Whole ? Slot{&intState[i], &intSoFar[i]} : Slot{&tupleState[i], &tupleSoFar[i]};
        }
        if (form != Form::Text) return Slot{};
        const auto found = textAt.constFind(text);
        if (found == textAt.cend()) return Slot{};
        return Slot{&textState[size_t(*found)], &textSoFar[size_t(*found)]};
    };
    auto fold = [&](const Slot& slot, const zolSqlStatement& row) {
        m->LoadFromStatement(row, t, columns);
        const Print print = RowPrint(*m);
        if (*slot.state == 0) {
            *slot.state = 1;
            *slot.soFar = grouped ? Joined(NoRows, print) : print;
        } else if (grouped) {
            *slot.soFar = Joined(*slot.soFar, print);
        } else {
            *slot.state = 2;  // a unique key read twice names no one row
        }
    };
    // A row whose key is none of the kept ones as written: a text the engine's comparison
    // alone finds equal to one of them (its letters' case or width).
    bool stray = false;
    auto take = [&](const zolSqlStatement& row) {
        const Slot slot = slotOf(row.value(row.columnCount() - 1));
        if (slot.state) fold(slot, row);
        else stray = true;
        return true;
    };
    const bool read = sentEachStatement(ints_, tuples_, texts_, keyColumn,
                                        [&](const QString& condition, const QVariantList& bound, const QVariantList& listed) {
        // Held first: a station that would change them now waits for the marks, and one that
        // changed them has committed before they are read.
        stray = false;
        const QVariantList all = bound + rowParams;
        if (!M::LockRows(t, QLatin1Char('(') + condition + rows, all) || !M::ReadRows(head + condition + rows + tail, all, take))
            return false;
        // A unique key's stray row is another row; under a key of several rows it is one of
        // them, so the statement's keys are read again one at a time, each taking every row
        // its own statement gives, as the package's read took them.
        if (!stray || !grouped) return true;
        for (const QVariant& key : listed) {
            const Slot slot = slotOf(key);
            if (!slot.state) continue;
            *slot.state = 0;
            *slot.soFar = NoRows;
            if (!M::ReadRows(head + keyColumn + QStringLiteral(" = ?") + rows + tail, QVariantList{key} + rowParams,
                             [&](const zolSqlStatement& row) {
                    fold(slot, row);
                    return true;
                }))
                return false;
        }
        return true;
    });
    if (!read) return false;
    // Unchanged: read again with the print it went with, or (a key of several rows) none
    // then and none now.
    auto unchanged = [&](char state, Print soFar, Print kept) {
        return state == 1 ? soFar == kept : grouped && state == 0 && kept == NoRows;
    };
    auto keep = [&](auto& kept, const std::vector<char>& state, const std::vector<Print>& soFar) {
        size_t to = 0;
        for (size_t i = 0; i < kept.size(); ++i)
            if (unchanged(state[i], soFar[i], kept[i].print)) kept[to++] = kept[i];
        kept.resize(to);
    };
    keep(ints_, intState, intSoFar);
    keep(tuples_, tupleState, tupleSoFar);
    pellSendFiles::PackedTexts texts;
    std::vector<Print> prints;
    for (size_t i = 0; i < texts_.size(); ++i)
        if (unchanged(textState[i], textSoFar[i], textPrints_[i])) {
            texts.appendBytes(texts_.bytes(i));
            prints.push_back(textPrints_[i]);
        }
    texts_ = std::move(texts);
    textPrints_ = std::move(prints);
    return true;
}

void SentRows::KeepKeysOf(const SentRows& other) {
    auto common = [](std::vector<Kept>& kept, const std::vector<Kept>& theirs) {
        size_t to = 0;
        for (const Kept& k : kept)
            if (std::binary_search(theirs.begin(), theirs.end(), k)) kept[to++] = k;
        kept.resize(to);
    };
    common(ints_, other.ints_);
    common(tuples_, other.tuples_);
    if (texts_.empty()) return;
    QSet<QString> theirs;
    theirs.reserve(qsizetype(other.texts_.size()));
    for (size_t i = 0; i < other.texts_.size(); ++i) theirs.insert(other.texts_.at(i));
    pellSendFiles::PackedTexts texts;
    std::vector<Print> prints;
    for (size_t i = 0; i < texts_.size(); ++i)
        if (theirs.contains(texts_.at(i))) {
            texts.appendBytes(texts_.bytes(i));
            prints.push_back(textPrints_[i]);
        }
    texts_ = std::move(texts);
    textPrints_ = std::move(prints);
}

bool SentRows::Update(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                      const QString& condition) const {
    if (Empty()) return true;
    const QString head = QStringLiteral("UPDATE ") + M::gTableDefs().at(t).TableName + QLatin1Char(' ') + set +
                         QStringLiteral(" WHERE ") +
                         (condition.isEmpty() ? QString() : QLatin1Char('(') + condition + QStringLiteral(") AND "));
    return sentEachStatement(ints_, tuples_, texts_, keyColumn, [&](const QString& keys, const QVariantList& bound, const QVariantList&) {
        bool ok = true;
        M::ExecuteSQL(head + keys, params + bound, M::ExecMode::Data, &ok);
        return ok;
    });
}

bool SentRows::Reset(int t, const QString& keyColumn, const QString& column, const QString& marked, const QString& sent,
                     const QString& alsoColumn, const QString& alsoValue, const Children& children) {
    if (Empty()) return true;
    const bool also = !alsoColumn.isEmpty();
    const QString set = QStringLiteral("SET ") + column + QStringLiteral(" = ?") +
                        (also ? QStringLiteral(", ") + alsoColumn + QStringLiteral(" = ?") : QString());
    // The values ahead of the keys: the sent value, the other column's, the marked value.
    const QVariantList lead = also ? QVariantList{sent, alsoValue, marked} : QVariantList{sent, marked};
    if (!BeginMarks()) return false;
    bool ok = KeepUnchanged(t, keyColumn);
    if (ok && children.rows) {
        ok = children.rows->KeepUnchanged(children.table, children.keyColumn, children.orderBy, children.rowCondition,
                                          children.rowParams);
        KeepKeysOf(*children.rows);
    }
    ok = ok && Update(t, set, lead, keyColumn, M::dialect().unindexed(column) + QStringLiteral(" = ?"));
    return EndMarks(ok);
}

}  // namespace pellSentMarks
