// The saving of what the frame reads: a record alone or a page of records at a time, a page sent
// while the next is read, and the frame's own page that looks a page's keys up in one statement.
#include "storeimport/pellStore_Rcv_Pages.h"
#include "storeimport/pellStore_Rcv_Frame.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/pellRecordCodec.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;

namespace pellStore_Rcv_Frame {

namespace {

std::function<void()>& pageWrittenHook() {
    static std::function<void()> hook;
    return hook;
}

// A key value loosened (a text as LooseText; a number by its value): rows that a keyed
// read would find always match loosely.
QString looseValue(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QString: return LooseText(v.toString());
    case QMetaType::Bool: return QString::number(v.toBool() ? 1 : 0);
    default: break;
    }
    // A whole number as its digits (the shortest form of a double is far dearer to make):
    // the same text whichever type the engine or the record holds it in.
    if (M::IsWholeNumber(v)) return QString::number(v.toLongLong());
    const double d = v.toDouble();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 17);
}

// An insert's value as the engine binds it from a value list: a text, a whole number or a
// real that came as a variant typed, which the engine binds the same way without converting it.
void pageTypedInsertValue(const zolInsertValue& v, zolInsertValue& out) {
    using V = zolInsertValue::Kind;
    if (v.kind != V::Variant || v.variant.isNull()) {
        out = v;
        return;
    }
    out.kind = V::Variant;
    switch (v.variant.metaType().id()) {
    case QMetaType::QString: out.kind = V::Text; out.text = *static_cast<const QString*>(v.variant.constData()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: out.kind = V::Whole; out.whole = v.variant.toLongLong(); break;
    case QMetaType::Double: out.kind = V::Real; out.real = v.variant.toDouble(); break;
    default: break;
    }
    out.variant = out.kind == V::Variant ? v.variant : QVariant();
}

}  // namespace

void TypedInsertValues(const zolDBRK_Frame::TableModule& m, const QStringList& columns,
                       std::vector<zolInsertValue>& values, size_t base) {
    values.resize(base + size_t(columns.size()));
    m.InsertFields([&](int column, const zolInsertValue& v) {
        if (column >= 0 && column < columns.size()) pageTypedInsertValue(v, values[base + size_t(column)]);
    });
}

namespace {

// The records as each field's value, for a kind that gives no copies of its own.
class PageFieldCopies : public RecordCopies {
public:
    void Take(const zolDBRK_Frame::TableModule& m) override {
        QVariantList v;
        v.reserve(m.fieldCount());
        for (int i = 0; i < m.fieldCount(); ++i) v << m.get(i);
        records_.push_back(std::move(v));
    }
    void Restore(size_t i, zolDBRK_Frame::TableModule& m) override {
        const QVariantList& v = records_[i];
        for (int f = 0; f < m.fieldCount(); ++f) m.set(f, v.at(f));
    }
    size_t Size() const override { return records_.size(); }
    void Clear() override { records_.clear(); }

private:
    std::vector<QVariantList> records_;
};

// The frame's page for kinds saved by Upsert, and for kinds of their own save that give
// its rules (Kind::Paged): the rows that hold the keys the page's records name are looked
// for in one statement (the key's columns as a keyed read compares them, one tuple of the
// key's values a record); a record whose key no row matches, even loosely, and that no earlier record of the
// page shared, is inserted in a batch; one whose key exactly one row matches may be kept or
// updated in a batch by the kind's rule. Any other record goes through the kind's save (or
// Upsert) as always, after the batches written so far. The batches are written in the
// order of their records: a batch of the other sort is written first.
// Written alone on SQLite: a batch writes a statement a record, so a refusal leaves the
// records written before it, which touch no key that a record of the page touches before
// them: they end as they would have ended saved one by one.
class UpsertPage : public WrittenAlonePage<PageSave> {
public:
    UpsertPage(int key, const Kind::Paged* rules, std::function<bool(StoreImport&)> save,
               std::unique_ptr<RecordCopies> copies)
        : key_(rules ? rules->key : key), rules_(rules), save_(std::move(save)),
          records_(copies ? std::move(copies) : std::make_unique<PageFieldCopies>()) {}
    void Take(zolDBRK_Frame::TableModule& m) override { records_->Take(m); }
    int Size() const override { return int(records_->Size()); }
    void Restore(int i, zolDBRK_Frame::TableModule& m) override {
        // Only the frame restores a record (Save takes its own from the copies): the page is
        // saved again record by record by the kind's save, whose rows the page does not see;
        // from now on every page looks its keys up.
        written_by_.End();
        records_->Restore(size_t(i), m);
    }
    void Clear() override { records_->Clear(); }
    bool Save(StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        module_ = &m;
        t_ = imp.kind().table;
        const QString table = M::gTableDefs().at(t_).TableName;
        if (!findKey(m, table)) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("No page key"));
        // A page that does not end stored goes back to its savepoint, and with it the lock
        // that held the table's plans: the next page written holds them again.
        auto sentBack = qScopeGuard([this] { plans_.SentBack(); });
        written_by_.PageBegins(t_);
        pending_ = Pending::None;
        insertValues_.clear();
        updates_.clear();
        std::vector<QString> keys;
        keys.reserve(size_t(Size()));
        for (int i = 0; i < Size(); ++i) {
            records_->Restore(size_t(i), m);
            keys.push_back(looseKey(m));
        }
        const bool lookUp = written_by_.PageMayFindRows(keys);
        std::vector<QVariantList> wanted;
        QSet<QString> asked;
        for (int i = 0; lookUp && i < Size(); ++i) {
            records_->Restore(size_t(i), m);
            // The row may hold a key text as an update stored it or as an insert did: every
            // combination of the forms is asked for, each once.
            std::vector<QVariantList> forms{{}};
            for (size_t c = 0; c < fields_.size(); ++c) {
                if (columns_[c].pgType.isEmpty()) continue;
                std::vector<QVariantList> longer;
                for (const QVariant& v : m.keyForms(fields_[c]))
                    for (QVariantList f : forms) longer.push_back(f << columns_[c].bound(v));
                forms = std::move(longer);
            }
            for (QVariantList& f : forms) {
                QString seen;
                for (const QVariant& v : f) seen += v.toString() + QChar(0x1f);
                if (!asked.contains(seen)) {
                    asked.insert(seen);
                    wanted.push_back(std::move(f));
                }
            }
        }
        if (insertColumns_.isEmpty()) insertColumns_ = m.InsertColumns();
        const std::vector<int> compared = rules_ ? rules_->compared : std::vector<int>{};
        QStringList names;
        for (int f : fields_) names << m.columnName(f);
        for (int f : compared) names << m.columnName(f);
        QVariantList params;
        QStringList exprs, types;
        for (const Column& c : columns_)
            if (!c.pgType.isEmpty()) exprs << c.expr, types << c.pgType;
        // PostgreSQL plans a key of several columns matched against the page's tuples as one
        // scan of the whole table hashed against them while its statistics lag behind an
        // import that fills it: every page then reads every row written so far. Each tuple is
        // looked up by the key's index instead.
        const bool eachByIndex = exprs.size() > 1 && M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
        const QString sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                            QStringLiteral(" WHERE ") +
                            (eachByIndex ? M::RowsOfKeysLookedUp(table, exprs, wanted, types, params)
                                         : M::AnyRowOf(exprs, wanted, types, imp.kind().pageSize, params));
        struct Held {
            int rows = 0;
            QVariantList values;  // the first row's key columns, then its compared ones
        };
        QHash<QString, Held> found;
        const std::vector<zolColumnInfo>& catalog = M::Columns(table);
        // Rows no key of the page can name are not asked for (see PayloadKeysWritten).
        const bool read = !lookUp || M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            QString k;
            for (size_t c = 0; c < fields_.size(); ++c) k += looseValue(row.value(int(c))) + QChar(0x1f);
            Held& h = found[k];
            if (h.rows++ > 0) return true;
            for (int c = 0; c < row.columnCount(); ++c) h.values << row.value(c);
            return true;
        });
        if (!read) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The page's keys could not be read"));
        QSet<QString> touched;
        touched.reserve(Size());
        written_.assign(size_t(Size()), false);
        owners_.clear();
        for (int i = 0; i < Size(); ++i) {
            records_->Restore(size_t(i), m);
            const QString& k = keys[size_t(i)];
            const auto h = found.constFind(k);
            const qsizetype before = touched.size();
            touched.insert(k);
            const bool first = touched.size() != before;
            const bool remade = rules_ && rules_->asNew;
            if (first && h == found.cend() && (!remade || rules_->asNew(m))) {
                if (pending_ != Pending::Inserts) flush();
                pending_ = Pending::Inserts;
                owners_.push_back(i);
                // A record as it was taken is asked for its values while the rows before it
                // are sent, so that making them overlaps the server's storing of those.
                if (!remade) continue;
                // One asNew changed: its values as it left it. The key too (the record's own
                // key is in already).
                written_by_.Add(looseKey(m));
                TypedInsertValues(m, insertColumns_, insertValues_, insertValues_.size());
                continue;
            }
            // Only a row of exactly the record's key is the row its keyed read finds.
            if (first && h != found.cend() && h->rows == 1 && rules_ && rules_->asFound && sameKey(m, h->values)) {
                const Kind::Paged::Found what = rules_->asFound(m, loaded(m, compared, *h, catalog));
                if (what == Kind::Paged::Found::Keep) {
                    written_[size_t(i)] = true;  // nothing to write
                    continue;
                }
                if (what == Kind::Paged::Found::Update) {
                    add(Pending::Updates, updates_, UpdateByKey(m, fields_, updateColumns_), i);
                    continue;
                }
            }
            flush();
            records_->Restore(size_t(i), m);  // the batch's records went through the module
            const auto save = [&] {
                const bool stored = save_ ? save_(imp) : imp.Upsert(key_);
                // The key the save left in the record, should it have written the row under it.
                written_by_.Add(looseKey(m));
                return stored;
            };
            if (!SaveInTurn(save, written_, i)) return false;
        }
        flush();
        sentBack.dismiss();
        return true;
    }

private:
    enum class Pending { None, Inserts, Updates };
    struct Column {
        QString expr, pgType;  // as a keyed read compares the column; its array type
        bool itemId = false;
        // A key value as a keyed read binds it: a text without its trailing blanks (an item
        // code without its leading ones too).
        QVariant bound(const QVariant& v) const {
            if (v.metaType().id() != QMetaType::QString) return v;
            QString s = v.toString();
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            if (itemId) while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
            return s;
        }
    };

    // The key's fields and how each column is compared; False when the key cannot be read
    // in a page (no column of it of a type the page can look for).
    bool findKey(const zolDBRK_Frame::TableModule& m, const QString& table) {
        if (!fields_.empty()) return true;
        std::vector<int> named;
        if (rules_)
            for (const QString& c : rules_->columns) {
                if (m.fieldIndex(c) < 0) return false;
                named.push_back(m.fieldIndex(c));
            }
        const std::vector<int>* fields = named.empty() ? m.KeyFields(key_) : &named;
        if (!fields) return false;
        bool any = false;
        for (int f : *fields) {
            Column c;
            const QString name = m.columnName(f);
            c.pgType = M::KeyArrayType(table, name);
            c.itemId = name.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0;
            c.expr = c.itemId ? M::dialect().ltrimColumn(name) : name;
            any = any || !c.pgType.isEmpty();
            fields_.push_back(f);
            columns_.push_back(std::move(c));
        }
        if (!any) fields_.clear(), columns_.clear();
        return any;
    }
    QString looseKey(const zolDBRK_Frame::TableModule& m) const {
        QString k;
        for (int f : fields_) k += looseValue(m.keyValue(f)) + QChar(0x1f);
        return k;
    }
    // The row's compared fields as a load gives them (the record's own fields kept).
    template <typename HeldT>
    QVariantList loaded(zolDBRK_Frame::TableModule& m, const std::vector<int>& compared, const HeldT& h,
                        const std::vector<zolColumnInfo>& catalog) const {
        QVariantList out;
        for (size_t c = 0; c < compared.size(); ++c) {
            const int f = compared[c];
            const QVariant kept = m.get(f);
            const QVariant raw = h.values.value(int(fields_.size() + c));
            const QString name = m.columnName(f);
            const zolColumnInfo* info = nullptr;
            for (const zolColumnInfo& i : catalog)
                if (i.name.compare(name, Qt::CaseInsensitive) == 0) info = &i;
            m.loadValue(f, info ? M::ColumnValue(raw, *info) : raw);
            out << m.get(f);
            m.set(f, kept);
        }
        return out;
    }
    // True when the row holds the record's key exactly as an update would write it: the row
    // the record's keyed read finds, and the one an update by the key's columns writes.
    bool sameKey(const zolDBRK_Frame::TableModule& m, const QVariantList& row) const {
        for (size_t c = 0; c < fields_.size(); ++c) {
            const QVariant mine = m.updatedValue(fields_[c]);
            const QVariant& theirs = row.at(int(c));
            if (theirs.isNull()) return false;
            if (mine.metaType().id() == QMetaType::QString) {
                if (rk_Conv::RTrim(mine.toString()) != rk_Conv::RTrim(theirs.toString())) return false;
            } else if (theirs.metaType().id() == QMetaType::QString || mine.toDouble() != theirs.toDouble()) {
                return false;
            }
        }
        return true;
    }
    void add(Pending kind, std::vector<QVariantList>& batch, QVariantList&& values, int owner) {
        if (pending_ != kind) flush();
        pending_ = kind;
        batch.push_back(std::move(values));
        owners_.push_back(owner);
    }
    void flush() {
        size_t done = 0;
        // The records of the rows stored, also when a row is refused.
        const auto mark = qScopeGuard([&] {
            for (size_t k = 0; k < done && k < owners_.size(); ++k) written_[size_t(owners_[k])] = true;
            insertValues_.clear();
            updates_.clear();
            owners_.clear();
            pending_ = Pending::None;
        });
        if (pending_ == Pending::Inserts && !owners_.empty()) {
            const size_t n = size_t(insertColumns_.size());
            // Either every row's values were made beforehand, or none (see Save).
            const bool made = !insertValues_.empty();
            M::WriteInserts(t_, insertColumns_, owners_.size(),
                            [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                size_t at = r * n;
                                if (!made) {
                                    records_->Restore(size_t(owners_[r]), *module_);
                                    TypedInsertValues(*module_, insertColumns_, insertValues_, 0);
                                    at = 0;
                                }
                                for (size_t c = 0; c < n; ++c) each(int(c), insertValues_[at + c]);
                                if (!made) insertValues_.clear();
                            },
                            &done);
            // The page's lookups by key stay on the keys' own indexes as the table fills.
            plans_.Added(t_, done);
        }
        if (pending_ == Pending::Updates) M::UpdateRows(t_, updateColumns_, int(fields_.size()), updates_, &done);
    }

    int key_;
    const Kind::Paged* rules_;
    std::function<bool(StoreImport&)> save_;
    int t_ = -1;
    zolDBRK_Frame::TableModule* module_ = nullptr;  // the one Save writes from
    std::unique_ptr<RecordCopies> records_;
    std::vector<int> fields_;
    std::vector<Column> columns_;
    Pending pending_ = Pending::None;
    QStringList insertColumns_, updateColumns_;
    std::vector<zolInsertValue> insertValues_;  // the pending inserts' values, row after row
    std::vector<QVariantList> updates_;
    std::vector<int> owners_;   // the records of the pending batch's rows
    M::FillPlans plans_;  // see M::HoldPlansWhileFilling
    PayloadKeysWritten written_by_;
};

}  // namespace

std::unique_ptr<PageSave> MakeUpsertPage(int key, const Kind::Paged* rules, std::function<bool(StoreImport&)> save,
                                         std::unique_ptr<RecordCopies> copies) {
    return std::make_unique<UpsertPage>(key, rules, std::move(save), std::move(copies));
}

void setPageWrittenHook(std::function<void()> hook) { pageWrittenHook() = std::move(hook); }

QVariantList UpdateByKey(const zolDBRK_Frame::TableModule& m, const std::vector<int>& key, QStringList& columns) {
    QVariantList values;
    values.reserve(m.fieldCount());
    const bool named = columns.isEmpty();
    for (int i = 0; i < m.fieldCount(); ++i) {
        if (m.field(i).identity || std::find(key.begin(), key.end(), i) != key.end()) continue;
        if (named) columns << m.columnName(i);
        values << m.updatedValue(i);
    }
    for (int f : key) {
        if (named) columns << m.columnName(f);
        values << m.boundValue(f);
    }
    return values;
}

void KeepTextsTheFilesReplaced(const zolDBRK_Frame::TableModule& m, QVariantList& incoming) {
    for (int i = 0; i < m.fieldCount() && i < incoming.size(); ++i) {
        const QVariant held = m.get(i);
        if (held.typeId() != QMetaType::QString || incoming.at(i).typeId() != QMetaType::QString) continue;
        const QString row = held.toString();
        if (rk_Ansi::carries(row)) continue;
        QString sent = rk_Ansi::carried(row);
        if (m.field(i).width > 0) sent.truncate(m.field(i).width);
        if (rk_Conv::RTrim(incoming.at(i).toString()) == rk_Conv::RTrim(sent)) incoming[i] = row;
    }
}

void StoreImport::SaveRead(PageSave* page, bool skip, const std::function<bool()>& save, PackageTally& tally) {
    zolDBRK_Frame::TableModule& m = Module();
    // A record's lines go only to a display: without one (an unattended run) they are not
    // made, which cost about as much as reading the record.
    const bool shown = pellLog::ShowsActivity();
    if (kind_.activity && shown) {
        // In its turn among the page's records: before the record that follows it.
        if (page) pageLines_.push_back({page->Size(), false, kind_.activity(m)});
        else pellLog::ShowActivity(kind_.activity(m), false);
    }
    if (skip) {
        ++tally.skipped;
        return;
    }
    const bool savedShown = kind_.saved && shown;
    if (!page) {
        const QString stored = savedShown ? kind_.saved(m) : QString();
        if (StoreRow(save, tally) && savedShown) pellLog::ShowActivity(stored, false);
        return;
    }
    if (savedShown) pageLines_.push_back({page->Size(), true, kind_.saved(m)});
    page->Take(m);
    if (page->Size() >= std::max(1, kind_.pageSize)) SavePage(*page, tally);
}

void StoreImport::EndPages(PageSave* page, PackageTally& tally) {
    if (page && page->Size() > 0) SavePage(*page, tally);
    FinishSent(tally);
    // Lines of records passed over after the last page.
    for (const PageLine& l : std::exchange(pageLines_, {})) pellLog::ShowActivity(l.text, false);
}

bool RefusalTakenBackAlone() { return M::dialect().engine() == SqlDialect::Engine::SQLite; }

bool PageSave::SaveInTurn(const std::function<bool()>& save, std::vector<bool>& written, int i) const {
    if (!WritesAlone()) return save();
    QString error;
    if (!P::SaveRow(save, error)) return false;
    written[size_t(i)] = true;
    return true;
}

void StoreImport::SavePage(PageSave& page, PackageTally& tally) {
    QString error;
    const bool alone = page.WritesAlone();
    // A page that sends is made ready while the page before it is still on the server,
    // which is then finished first: the pages' statements still run one after the other.
    const bool ready = sendPages_ && !alone && page.Sends() && P::TrySave([&] { return page.Ready(*this); }, error);
    FinishSent(tally);
    if (ready && SendPage(page)) return;
    const auto write = [&] { return PageWritten(page.Save(*this)); };
    const bool saved = alone ? P::TrySave(write, error) : P::SaveRow(write, error);
    CompletePage(page, saved, alone, tally);
}

bool StoreImport::PageWritten(bool wrote) {
    if (!wrote) return false;
    if (pageWrittenHook()) pageWrittenHook()();
    return true;
}

bool StoreImport::SendPage(PageSave& page) {
    if (!M::BeginTrans()) return false;
    QString error;
    if (!P::TrySave([&] {
            page.Send(*this);
            return true;
        }, error)) {
        P::EndRow(false);
        return false;
    }
    page.SwapSent();
    sent_ = &page;
    sentLines_ = std::exchange(pageLines_, {});
    return true;
}

void StoreImport::FinishSent(PackageTally& tally) {
    PageSave* page = std::exchange(sent_, nullptr);
    if (!page) return;
    page->SwapSent();
    // The lines of the page taken since wait for that page's own end.
    std::vector<PageLine> taking = std::exchange(pageLines_, std::exchange(sentLines_, {}));
    QString error;
    const bool saved = P::EndRow(P::TrySave([&] { return PageWritten(page->Finish(*this)); }, error));
    CompletePage(*page, saved, false, tally);
    page->SwapSent();
    pageLines_ = std::move(taking);
}

void StoreImport::AbandonSent() {
    PageSave* page = std::exchange(sent_, nullptr);
    if (!page) return;
    page->SwapSent();
    page->Clear();
    page->SwapSent();
    sentLines_.clear();
    P::EndRow(false);
}

void StoreImport::CompletePage(PageSave& page, bool saved, bool alone, PackageTally& tally) {
    // The kind's activity lines, each in its record's turn.
    const std::vector<PageLine> lines = std::exchange(pageLines_, {});
    size_t shown = 0;
    const auto showBefore = [&](int record) {
        for (; shown < lines.size() && !lines[shown].saved && lines[shown].record <= record; ++shown)
            pellLog::ShowActivity(lines[shown].text, false);
    };
    const auto showSaved = [&](int record, bool stored) {
        if (shown >= lines.size() || !lines[shown].saved || lines[shown].record != record) return;
        if (stored) pellLog::ShowActivity(lines[shown].text, false);
        ++shown;
    };
    if (saved) {
        for (int i = 0; i < page.Size(); ++i) {
            showBefore(i);
            showSaved(i, true);
            const QString found = page.SavedLine(i);
            if (!found.isEmpty()) pellLog::ShowActivity(found, false);
        }
        showBefore(INT_MAX);
        tally.stored += page.Size();
        page.Clear();
        return;
    }
    zolDBRK_Frame::TableModule& m = Module();
    // A section kind's page holds records of its one section.
    const std::function<bool(StoreImport&)>& save = kind_.sections.empty() ? kind_.save : kind_.sections.front().save;
    for (int i = 0; i < page.Size(); ++i) {
        showBefore(i);
        if (alone && page.KeepWritten(i)) {
            ++tally.stored;
            showSaved(i, true);
            continue;
        }
        page.Restore(i, m);
        showSaved(i, StoreRow([&] { return save ? save(*this) : Upsert(kind_.key); }, tally));
    }
    showBefore(INT_MAX);
    page.Clear();
}

bool StoreImport::Upsert(int key) {
    Module();  // raises the error of a table without its module
    return ClearUniqueValues() && UpsertRow(kind_.table, key);
}

bool UpsertRow(int t, int key, bool* found, bool likelyNew) {
    zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
    if (!m) return false;
    QString refusal;
    if (likelyNew) {
        // A refused insert leaves the transaction usable on every engine (the engine layer
        // guards it on a server), so the row can still be read and updated after it.
        if (M::DBOperation(t, opInsert, key)) {
            if (found) *found = false;
            return true;
        }
        refusal = M::gsDBMessage;
    }
    QVariantList fromFile;
    fromFile.reserve(m->fieldCount());
    for (int i = 0; i < m->fieldCount(); ++i) fromFile << m->get(i);
    // Asked before the save: once a statement failed, a server answers nothing more
    // until the record's savepoint is rolled back.
    const bool there = M::DBOperation(t, opGetEqual, key);  // loads the row found
    if (there) KeepTextsTheFilesReplaced(*m, fromFile);
    for (int i = 0; i < m->fieldCount(); ++i) m->set(i, fromFile.at(i));
    if (found) *found = there;
    // The insert already tried and refused is not tried again; its reason stands.
    if (!there && likelyNew) {
        M::gsDBMessage = refusal;
        return false;
    }
    return M::DBOperation(t, there ? opUpdate : opInsert, key);
}

void PageInserts::Add(const zolDBRK_Frame::TableModule& m, size_t record) {
    if (columns_.isEmpty()) columns_ = m.InsertColumns();
    TypedInsertValues(m, columns_, values_, values_.size());
    owners_.push_back(record);
}

void PageInserts::Flush(int t, std::vector<bool>& written) {
    size_t done = 0;
    const auto mark = qScopeGuard([&] {
        for (size_t k = 0; k < done && k < owners_.size(); ++k) written[owners_[k]] = true;
        Clear();
    });
    if (owners_.empty()) return;
    const size_t width = size_t(columns_.size());
    M::WriteInserts(
        t, columns_, owners_.size(),
        [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
            for (size_t c = 0; c < width; ++c) each(int(c), values_[r * width + c]);
        },
        &done);
    // The page's lookups by key stay on the keys' own indexes as the table fills.
    plans_.Added(t, done);
}

void PageInserts::Clear() {
    values_.clear();
    owners_.clear();
}

}  // namespace pellStore_Rcv_Frame
