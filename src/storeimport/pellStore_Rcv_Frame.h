#pragma once
// The frame every store import follows: read the task's parameters, list the packages of
// the kind addressed to this store (<code>*<store>.ZIP, or exactly <code><store>.ZIP),
// and for each in turn expand its payload into a private work folder, read it into the
// kind's table and dispose of the files. A kind is data (a Kind); a kind whose steps
// differ overrides a step in a class derived from StoreImport.
//
// One package at a time, each inside one transaction with a savepoint per record:
// - a record that cannot be saved is rolled back alone, reported and counted; the
//   others stay;
// - a package counts as imported only when at least one record was saved, or was found
//   held already (the package brought again), and none failed (a refused save, a
//   trailing partial record, a section cut short by the end of the file): then the
//   package is deleted. A package that does not expand cleanly
//   (a damaged zip, an entry refused) is not read at all. Otherwise the payload (or,
//   when none was read, the package itself) is kept in the import folder as
//   <code><store>.ERROR, or <code><store>.<n>.ERROR when that name is taken, so an
//   earlier .ERROR is never written over and never stops the run;
// - the package stays as it arrived until its records are committed: a run that dies
//   half-way leaves the table as it was before that package and the package to the
//   next run;
// - a Stop ends the package being read (its saved records stay, it is kept as .ERROR)
//   and leaves every package not yet reached exactly as it arrived.
//
// The crash safety (one transaction per package, a savepoint per record, the .ERROR
// names, the work folders) is pellImportPackage's, which the hub's imports share.
//
// A packed kind is its data (see pellStore_Rcv_Departments): task code, header, result
// word, file code, table (its module is the registry's), the prepare step and the key of
// its upsert. A section kind lists its sections instead, each a layout of the kinds
// table that both the writer and this reader follow, for example
//   k.sections = {{.layout = *pellExchangeKinds::Get("HBAV").section("ALT VENDOR"),
//                  .skip = [](auto& m) { return /* pass over: */ blank(vendor code); }, .save = save}};
#include "exchange/pellImportPackage.h"
#include "records/pellItemsAhead.h"
#include "records/pellPackedReadAhead.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zolDBRK_Frame {
class TableModule;
}

namespace pellStore_Rcv_Frame {

// How a kind's packages are named: stamped or not (<code>*<store>.ZIP), or exactly
// <code><store>.ZIP.
enum class PackageNames { Wildcard, Exact };

// The loose keys of the rows a payload's pages may have written into a table that held none
// when the payload's first page was saved, in a filter of a fixed size (2^Log2Bits bits; a
// key added is always found again, a key never added mostly not): a page none of whose keys
// it may hold has no row to look for. Its size is fixed, so a payload of many rows fills it
// and then looks every page up again. A key is given as its two hashes (HashesOf).
template <unsigned Log2Bits, unsigned Probes>
class KeysWritten {
public:
    using Hashes = std::pair<quint64, quint64>;
    KeysWritten() : bits_(kWords, 0) {}
    static Hashes HashesOf(const QString& key, size_t seed = 0) {
        return {quint64(qHash(key, seed ^ 0x9e3779b9u)), quint64(qHash(key, seed ^ 0x85ebca6bu)) | 1};
    }
    void add(Hashes h) {
        for (quint64 k = 0; k < Probes; ++k) {
            const quint64 bit = (h.first + k * h.second) & (kBits - 1);
            bits_[bit >> 6] |= quint64(1) << (bit & 63);
        }
    }
    void add(const QString& key) { add(HashesOf(key)); }
    bool mayHold(const QString& key) const { return mayHold(HashesOf(key)); }
    bool mayHold(Hashes h) const {
        for (quint64 k = 0; k < Probes; ++k) {
            const quint64 bit = (h.first + k * h.second) & (kBits - 1);
            if (!(bits_[bit >> 6] & (quint64(1) << (bit & 63)))) return false;
        }
        return true;
    }

private:
    static constexpr quint64 kBits = quint64(1) << Log2Bits;
    static constexpr size_t kWords = size_t(kBits / 64);
    std::vector<quint64> bits_;
};

// True when `table` holds no row; False when it holds one or cannot be read.
bool TableHoldsNoRow(const QString& table);

// True when table t holds no row and no other session can write one into it before the
// payload's transaction ends, so that every row a keyed read of the payload could find is
// one the payload wrote. SQLite: so once the transaction has read (no other connection
// commits into a database whose reader then writes). PostgreSQL: once the transaction holds
// other writers off (ZolDBRK_MSDE::HoldOffOtherWriters, not had where another session's
// write is under way) and the table is still empty under that lock. Elsewhere False.
bool TableEmptyAndOurs(int t);

// The loose keys a payload's pages may have written, kept while its table held no row at the
// payload's first page and no other session can write it (TableEmptyAndOurs): a page none of
// whose keys an earlier page may have written has no row to look for. 1 MB, three probes.
class PayloadKeysWritten {
public:
    // At the start of each page's save: on the payload's first page, whether the table is
    // empty and ours.
    void PageBegins(int t) {
        if (!first_) return;
        first_ = false;
        if (TableEmptyAndOurs(t)) filter_ = std::make_unique<Filter>();
    }
    // Takes every key of the page before any is written (a refusal half-way leaves none of
    // its rows unaccounted for). True when the page must look its keys up: the table is not
    // held, or an earlier page may have written one of them (a key repeated within the page
    // is the page's own affair).
    bool PageMayFindRows(const std::vector<QString>& keys) {
        if (!filter_) return true;
        std::vector<Filter::Hashes> hashes;
        hashes.reserve(keys.size());
        bool lookUp = false;
        for (const QString& k : keys) {
            hashes.push_back(Filter::HashesOf(k));
            if (!lookUp && filter_->mayHold(hashes.back())) lookUp = true;
        }
        for (const Filter::Hashes& h : hashes) filter_->add(h);
        return lookUp;
    }
    // A key a save wrote beside the page's own.
    void Add(const QString& key) {
        if (filter_) filter_->add(key);
    }
    // The page is saved again record by record by a save the filter does not see: every
    // later page of the payload looks its keys up.
    void End() { filter_.reset(); }

private:
    using Filter = KeysWritten<23, 3>;
    bool first_ = true;
    std::unique_ptr<Filter> filter_;
};

// A CHAR column's text without the blanks the reader padded it with to the column's width.
// Trailing blanks are no part of a CHAR value on either engine (SQLite's binding drops them,
// PostgreSQL pads a CHAR(n) again), so the stored row is the same; the insert's binding and
// COPY then handle the words alone. Never for a VARCHAR or TEXT column: there they are kept.
// An all-blank text becomes an empty one, never a Null.
void TrimCharPadding(QString& text);

// True when a row's send mark (POLL "Y", in any case) says the store changed it since its
// last upload: the hub's copy of the row in a package is then older than the row, and an
// import that wrote it over the row would undo the change and keep it from the hub.
bool CarriesUnsentChange(const QString& poll);

// Where a received record updates a row: `incoming` (the record's field values) against the
// row the module's record holds. A text that is only what the files made of the row's own
// text (its characters outside the code page gone as '?') is the row's text come back: it
// keeps the row's, so that no echo writes the replaced form over the row that was sent.
void KeepTextsTheFilesReplaced(const zolDBRK_Frame::TableModule& m, QVariantList& incoming);
// The same for a kind that keeps its records as structs: `incoming` updates `row`, the
// module reading and writing `shared`, which is left holding `incoming`.
template <class Rec>
void KeepTextsTheFilesReplaced(zolDBRK_Frame::TableModule& m, Rec& shared, Rec& incoming, const Rec& row) {
    shared = incoming;
    QVariantList values;
    for (int i = 0; i < m.fieldCount(); ++i) values << m.get(i);
    shared = row;
    KeepTextsTheFilesReplaced(m, values);
    shared = incoming;
    for (int i = 0; i < m.fieldCount(); ++i)
        if (values.at(i) != m.get(i)) m.set(i, values.at(i));
    incoming = shared;
}

// A record's update of its row by the key fields `key`: every other field as an update
// writes it, then the key's fields. The columns, in that order, go into `columns` when it
// is still empty (a page names them once).
QVariantList UpdateByKey(const zolDBRK_Frame::TableModule& m, const std::vector<int>& key, QStringList& columns);

// The module's record's insert values, typed as the engine binds them from a value list, into
// values[base] on, a value a column of `columns` (the module's InsertColumns).
void TypedInsertValues(const zolDBRK_Frame::TableModule& m, const QStringList& columns,
                       std::vector<zolInsertValue>& values, size_t base);

// The records `rows` inserted into table t by M::WriteInserts, each handed to the module
// through `current` (the global it reads) as its values are asked for; `current` is left
// holding the last.
template <typename Record>
void WriteRecordInserts(int t, const zolDBRK_Frame::TableModule& m, Record& current,
                        const std::vector<const Record*>& rows) {
    if (rows.empty()) return;
    ZolDBRK_MSDE::WriteInserts(t, m.InsertColumns(), rows.size(),
                               [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                   current = *rows[r];
                                   m.InsertFields(each);
                               });
}

// The options of one run, from the task's parameter line.
struct Parameters {
    QString store;         // STORE=: this store's number as given
    QString targetStore;   // TOSTORE=, blank: STORE=; its four digits end every file name
    QString dataFolder;    // DATAPATH= without a trailing separator; blank: this station's
    QString importFolder;  // IMPORTPATH= with a trailing separator; blank: the data folder
};

// What one package's payload came to.
struct PackageTally {
    int stored = 0;        // records saved
    int failed = 0;        // records read and not saved
    int skipped = 0;       // records the kind passes over (an empty key)
    bool stopped = false;  // Stop was pressed while it was read
};

class StoreImport;

// A page of a packed kind's records saved at once: the records are taken as they are read,
// then written together inside one savepoint (reads of the keys the page needs in one
// statement, its inserts and updates batched). A page that cannot be written is rolled
// back and saved again record by record, each record restored into the module and saved
// by the kind's save under its own savepoint, so a refused record is rolled back alone,
// counted and shown, and the rest of its page is stored.
// A page may instead be written without a savepoint where the database takes a refused
// statement back alone (SQLite) and each record it writes is one statement (or is saved
// under a savepoint of its own): a refusal then leaves the records written before it, and
// only the others are saved record by record. SQLite copies every page of the database
// that a savepoint's writes change into its journal, once per savepoint; for a page of
// items that is a leaf of nearly every index, so this is most of an import's cost.
class PageSave {
public:
    virtual ~PageSave() = default;
    // Keeps the module's record (just read and prepared) as the page's next.
    virtual void Take(zolDBRK_Frame::TableModule& m) = 0;
    virtual int Size() const = 0;
    // Record i of the page back into the module.
    virtual void Restore(int i, zolDBRK_Frame::TableModule& m) = 0;
    // Writes every record of the page; True when all were stored. Shows no failure (the
    // record-by-record pass does); may raise zolRuntimeError.
    virtual bool Save(StoreImport& imp) = 0;
    virtual void Clear() = 0;
    // After a Save that stored the whole page: a line record i's save found to tell (what it
    // did with a row already there or not), shown after record i's own lines; blank: none.
    virtual QString SavedLine(int i) const {
        (void)i;
        return {};
    }
    // True when Save writes without a savepoint of the page (see above).
    virtual bool WritesAlone() const { return false; }
    // After such a Save that failed: True when record i is stored, its activity line shown
    // now (in its turn among the records saved again).
    virtual bool KeepWritten(int i) {
        (void)i;
        return false;
    }

    // A page whose statement the server can run while the frame reads the next page: in
    // place of Save, Ready makes the statement (running none: another page's may be on the
    // server), Send sends it inside the page's savepoint, and Finish, once the next page is
    // ready, takes its result and writes what follows from it, as Save would have. Between
    // Send and Finish the page's records are put aside (SwapSent) and the page takes the next.
    virtual bool Sends() const { return false; }
    // False: the page is saved by Save (a key met twice, a value that cannot go); may raise.
    virtual bool Ready(StoreImport& imp) {
        (void)imp;
        return false;
    }
    virtual void Send(StoreImport& imp) { (void)imp; }
    // The records sent and the records taken since change places.
    virtual void SwapSent() {}
    // As Save's result; may raise zolRuntimeError.
    virtual bool Finish(StoreImport& imp) {
        (void)imp;
        return false;
    }

protected:
    // Saves record i by the kind's own save, in its turn after what the page wrote before it.
    // Where Save writes without a savepoint of the page, the record's several statements go
    // back together when one is refused, and `written` keeps it as stored for KeepWritten.
    bool SaveInTurn(const std::function<bool()>& save, std::vector<bool>& written, int i) const;
};

// A page that keeps its records as copies of the kind's record struct (`current`, the
// global the module reads into); a kind's page derives from it and writes Save.
template <typename Record>
class RecordsPage : public PageSave {
public:
    explicit RecordsPage(Record& current) : current_(current) {}
    void Take(zolDBRK_Frame::TableModule&) override { records_.push_back(current_); }
    int Size() const override { return int(records_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override { current_ = records_[size_t(i)]; }
    void Clear() override { records_.clear(); }

protected:
    Record& current_;
    std::vector<Record> records_;
};

// True where the database takes a refused statement back alone (SQLite): a page may then
// write without a savepoint of its own (see PageSave).
bool RefusalTakenBackAlone();

// A page that writes without a savepoint where a refused statement is taken back alone,
// each of its records one statement or saved under a savepoint of its own (SaveInTurn):
// `written_` tells, per record of the page, which a failed Save left stored.
template <typename Base>
class WrittenAlonePage : public Base {
public:
    using Base::Base;
    bool WritesAlone() const override { return RefusalTakenBackAlone(); }
    bool KeepWritten(int i) override { return size_t(i) < written_.size() && written_[size_t(i)]; }

protected:
    std::vector<bool> written_;  // per record of the page: stored
};

// The copies of a module's records a page keeps, taken as each is read and put back into
// the module to be written. The frame's own keep each field's value through the module; a
// kind whose record is a plain struct gives copies of the struct (RecordCopiesOf), which
// take and put back a record without a value per field.
class RecordCopies {
public:
    virtual ~RecordCopies() = default;
    virtual void Take(const zolDBRK_Frame::TableModule& m) = 0;
    virtual void Restore(size_t i, zolDBRK_Frame::TableModule& m) = 0;
    virtual size_t Size() const = 0;
    virtual void Clear() = 0;
};

// Copies of the record struct `current` (the global the kind's module reads into).
template <typename Record>
class StructCopies : public RecordCopies {
public:
    explicit StructCopies(Record& current) : current_(current) {}
    void Take(const zolDBRK_Frame::TableModule&) override { records_.push_back(current_); }
    void Restore(size_t i, zolDBRK_Frame::TableModule&) override { current_ = records_[i]; }
    size_t Size() const override { return records_.size(); }
    void Clear() override { records_.clear(); }

private:
    Record& current_;
    std::vector<Record> records_;
};

// What a kind gives as Kind::copies for its record struct `current`.
template <typename Record>
std::function<std::unique_ptr<RecordCopies>()> RecordCopiesOf(Record& current) {
    return [&current] { return std::make_unique<StructCopies<Record>>(current); };
}

// A packed payload read and unpacked on a thread of its own, up to a page ahead of the import
// (pellRecordCodec::PackedReadAhead): the page being written waits on the server, and the
// next page's records are unpacked meanwhile. Each record reaches the module exactly as the
// frame's own reader leaves it, in the file's order.
class RecordsAhead {
public:
    virtual ~RecordsAhead() = default;
    // The next record into the module's record; False after the last whole one.
    virtual bool Next(zolDBRK_Frame::TableModule& m) = 0;
    // After Next said False: as PackedFileReader's.
    virtual bool ReadError() const = 0;
    virtual bool IsShort() const = 0;
    virtual qint64 ShortBytes() const = 0;
};

template <typename Record>
class StructsAhead : public RecordsAhead {
public:
    StructsAhead(QIODevice& in, const zolDBRK_Frame::Table<Record>& like, Record& current, size_t ahead)
        : ahead_(in, like, ahead), current_(current) {}
    bool Next(zolDBRK_Frame::TableModule&) override { return ahead_.next(current_); }
    bool ReadError() const override { return ahead_.readError(); }
    bool IsShort() const override { return ahead_.isShort(); }
    qint64 ShortBytes() const override { return ahead_.shortBytes(); }

private:
    pellRecordCodec::PackedReadAhead<Record> ahead_;
    Record& current_;
};

// What a kind gives as Kind::readAhead for its record struct `current`: nothing (the frame
// then reads the payload itself) unless the module is the one over `current` and its packed
// record sets every field of it, so that no field keeps what the record before it left.
template <typename Record>
std::function<std::unique_ptr<RecordsAhead>(QIODevice&, zolDBRK_Frame::TableModule&, size_t)> ReadAheadOf(
    Record& current) {
    return [&current](QIODevice& in, zolDBRK_Frame::TableModule& m, size_t ahead) -> std::unique_ptr<RecordsAhead> {
        auto* like = dynamic_cast<zolDBRK_Frame::Table<Record>*>(&m);
        if (!like || &like->record() != &current || !pellRecordCodec::PackedReadAhead<Record>::Covers(m)) return nullptr;
        return std::make_unique<StructsAhead<Record>>(in, *like, current, ahead);
    };
}

// A section payload read on a thread of its own up to a page ahead of the import, each
// section's values set into a record of the thread's own (a copy of the kind's module bound
// to it) as the frame's reader sets them into the module's: a field no line sets, or whose
// line does not convert, is cleared, so a record never depends on the one before it.
class SectionsAhead {
public:
    // What Next gives after the last section, for a section the file ends in, and for a
    // section to refuse (not whole, or a value line that is not its field's: Refused()).
    static constexpr int kEnd = -1, kCutShort = -2, kRefused = -3;
    virtual ~SectionsAhead() = default;
    // The next section's record into the module's record and its index among the layouts;
    // kEnd after the last; kCutShort when the file ends in it (the section CutSection(), its
    // marker at line CutLine()).
    virtual int Next(zolDBRK_Frame::TableModule& m) = 0;
    virtual int CutSection() const = 0;
    virtual qint64 CutLine() const = 0;
    // After kRefused: the section's marker line, and the index of the value line that is
    // not its field's (-1: the section is not whole).
    virtual int RefusedLine() const = 0;
    // The values of the section refused, as read.
    virtual const QStringList& RefusedValues() const = 0;
    // After kEnd or kCutShort: the file could not be read to its end.
    virtual bool ReadError() const = 0;
    // After kEnd: reading stopped at a line longer than any kind writes.
    virtual bool TooLong() const = 0;
    virtual qint64 TooLongLine() const = 0;
};

template <typename Record>
class RecordSectionsAhead : public SectionsAhead {
public:
    // `fields`: SectionFields of each layout, found in the module `like`.
    RecordSectionsAhead(QIODevice& in, const zolDBRK_Frame::Table<Record>& like, Record& current,
                        const std::vector<pellRecordCodec::SectionLayout>& layouts, std::vector<std::vector<int>> fields,
                        size_t ahead)
        : current_(current), reader_(in), own_(current), module_(own_, like), fields_(std::move(fields)),
          markers_(markersOf(layouts)), counts_(countsOf(layouts)), anyLines_(anyLinesOf(layouts)),
          ahead_(
              ahead, [this](std::vector<Read>& batch, size_t most) { return fill(batch, most); },
              [this] {
                  readError_ = reader_.readError();
                  tooLong_ = reader_.tooLong();
                  tooLongLine_ = reader_.lineNumber();
              }) {}
    int Next(zolDBRK_Frame::TableModule&) override {
        Read* r = ahead_.next();
        if (!r) return kEnd;
        if (r->cut || r->refused) {
            cutSection_ = r->section;
            cutLine_ = r->line;
            refusedLine_ = r->bad;
            refusedValues_ = std::move(r->values);
            return r->cut ? kCutShort : kRefused;
        }
        current_ = std::move(r->record);
        return r->section;
    }
    int CutSection() const override { return cutSection_; }
    qint64 CutLine() const override { return cutLine_; }
    int RefusedLine() const override { return refusedLine_; }
    const QStringList& RefusedValues() const override { return refusedValues_; }
    bool ReadError() const override { return readError_; }
    bool TooLong() const override { return tooLong_; }
    qint64 TooLongLine() const override { return tooLongLine_; }

private:
    struct Read {
        int section = kEnd;
        bool cut = false;      // the file ends in it
        bool refused = false;  // not whole, or line `bad` is not its field's
        int bad = -1;
        qint64 line = 0;       // of the marker
        QStringList values{};  // of a refused section
        Record record{};
    };
    static QStringList markersOf(const std::vector<pellRecordCodec::SectionLayout>& layouts) {
        QStringList m;
        for (const pellRecordCodec::SectionLayout& l : layouts) m << l.marker();
        return m;
    }
    static std::vector<bool> anyLinesOf(const std::vector<pellRecordCodec::SectionLayout>& layouts) {
        std::vector<bool> a;
        for (const pellRecordCodec::SectionLayout& l : layouts) a.push_back(l.linesMayBeMarkers);
        return a;
    }
    static std::vector<int> countsOf(const std::vector<pellRecordCodec::SectionLayout>& layouts) {
        std::vector<int> c;
        for (const pellRecordCodec::SectionLayout& l : layouts) c.push_back(l.values());
        return c;
    }
    // On the reading thread: the next sections, as the frame's reader reads them.
    bool fill(std::vector<Read>& batch, size_t most) {
        while (batch.size() < most) {
            Read r;
            r.section = reader_.findSection(markers_);
            if (r.section < 0) return false;
            r.line = reader_.lineNumber();
            if (!reader_.readValues(counts_[size_t(r.section)], values_, !anyLines_[size_t(r.section)])) {
                if (reader_.tooLong()) return false;
                r.cut = !reader_.broken();
                r.refused = reader_.broken();
                r.values = values_;
                const bool cut = r.cut;
                batch.push_back(std::move(r));
                if (cut) return false;
                continue;
            }
            r.bad = pellRecordCodec::ReadSection(module_, fields_[size_t(r.section)], values_);
            if (r.bad >= 0) {
                r.refused = true;
                r.values = values_;
            }
            r.record = own_;
            batch.push_back(std::move(r));
        }
        return true;
    }

    Record& current_;
    // The reading thread's.
    pellRecordCodec::SectionReader reader_;
    Record own_;
    zolDBRK_Frame::Table<Record> module_;
    const std::vector<std::vector<int>> fields_;
    const QStringList markers_;
    const std::vector<int> counts_;
    const std::vector<bool> anyLines_;
    QStringList values_;
    bool readError_ = false;  // set before the caller learns of the end
    bool tooLong_ = false;
    qint64 tooLongLine_ = 0;
    int refusedLine_ = -1;
    QStringList refusedValues_;
    // The caller's.
    int cutSection_ = 0;
    qint64 cutLine_ = 0;
    pellRecordCodec::ItemsAhead<Read> ahead_;  // last: its thread starts once the members above are made
};

// What a section kind gives as Kind::sectionsAhead for its record struct `current`: nothing
// (the frame then reads the payload itself) unless the module is the one over `current` and
// every layout's lines name fields of it.
template <typename Record>
std::function<std::unique_ptr<SectionsAhead>(QIODevice&, zolDBRK_Frame::TableModule&,
                                             const std::vector<pellRecordCodec::SectionLayout>&, size_t)>
SectionsAheadOf(Record& current) {
    return [&current](QIODevice& in, zolDBRK_Frame::TableModule& m,
                      const std::vector<pellRecordCodec::SectionLayout>& layouts,
                      size_t ahead) -> std::unique_ptr<SectionsAhead> {
        auto* like = dynamic_cast<zolDBRK_Frame::Table<Record>*>(&m);
        if (!like || &like->record() != &current) return nullptr;
        std::vector<std::vector<int>> fields;
        for (const pellRecordCodec::SectionLayout& l : layouts) {
            std::optional<std::vector<int>> f = pellRecordCodec::SectionFields(m, l);
            if (!f) return nullptr;
            fields.push_back(std::move(*f));
        }
        return std::make_unique<RecordSectionsAhead<Record>>(in, *like, current, layouts, std::move(fields), ahead);
    };
}

// What one store import kind is.
struct Kind {
    QString taskCode{};  // "SDEPTRCV"
    QString header{};    // "Importing Departments"
    QString site = QStringLiteral("STORE");
    QString what{};      // the result word, also the error line's kind word: "Departments"
    QString result{};    // the result word when it is not `what` (unset: `what`)
    QString code{};      // "HBDP"
    PackageNames names = PackageNames::Wildcard;
    // The table the rows go to; its module (the registry's) receives each record read,
    // and its table is pointed at the data folder's database (a store's own table at
    // TOSTORE='s).
    int table = -1;

    // Packed kinds. After each record is read: False passes over the record (an empty
    // key); the step may also change the record (a poll flag cleared). Unset: every
    // record is saved as read.
    std::function<bool(zolDBRK_Frame::TableModule&)> prepare{};
    // Saves the module's record; True when it was stored. Unset: StoreImport::Upsert
    // by `key`.
    std::function<bool(StoreImport&)> save{};
    int key = 0;
    // How a page of records is saved at once (a fresh one for each package); a section
    // kind's page (one section, into the kind's table; or several sections into it that
    // share one save, given a page here) falls back on its first section's save.
    // Unset: the records are saved one by one. SQL Server always saves one by one.
    std::function<std::unique_ptr<PageSave>()> pages{};
    // The records of a page.
    int pageSize = 1000;
    // How the frame's page (see `paged`) keeps its records; unset: each field's value
    // through the module.
    std::function<std::unique_ptr<RecordCopies>()> copies{};
    // Packed kinds: how the payload is read ahead of the pages (ReadAheadOf); unset, or
    // where it gives nothing: the frame reads each record as the page takes it.
    std::function<std::unique_ptr<RecordsAhead>(QIODevice&, zolDBRK_Frame::TableModule&, size_t)> readAhead{};
    // The activity and log line of a failed save of the current record (unset:
    // "Import [" + table name + "] Save Failed (0)").
    std::function<QString(const zolDBRK_Frame::TableModule&)> saveFailedText{};
    // The activity line of a record (or section) just read and prepared (unset: none), also
    // of one passed over, shown in the record's turn: just before its save when records go one by
    // one; in a page, all of them once the page is written, or each before its record is
    // saved again.
    std::function<QString(const zolDBRK_Frame::TableModule&)> activity{};
    // The activity line of a record (or section) once it is stored (unset: none), taken from
    // the record as read and prepared.
    std::function<QString(const zolDBRK_Frame::TableModule&)> saved{};

    // A kind with its own `save` (a kind of one section: that section's) whose records the
    // frame's page may write: the rows
    // that hold the page's keys (`key`, its texts loosely) are read in one statement; a
    // record whose key no row holds, nor an earlier record of the page, is inserted in a
    // batch, one whose key exactly one row holds (none of the page's earlier records) may
    // be kept or updated in a batch; any other record is saved by `save`, after the batch
    // written so far. The rules below tell what `save` would do with a record.
    struct Paged {
        int key = 0;
        // The key's columns where the table module names no such key (unset: `key`'s).
        QStringList columns{};
        // A record no row holds: made as `save` would insert it; False: saved by `save`.
        // Unset: inserted as it stands.
        std::function<bool(zolDBRK_Frame::TableModule&)> asNew{};
        // The fields the rule below compares with the row's.
        std::vector<int> compared{};
        enum class Found { Save, Keep, Update };
        // A record whose key one row holds, given that row's `compared` fields (as a load
        // gives them, in that order): Keep (nothing to write), Update (the record written
        // over the row) or Save. Unset: Save.
        std::function<Found(const zolDBRK_Frame::TableModule&, const QVariantList& row)> asFound{};
    };
    std::optional<Paged> paged{};

    // A kind whose package is the sender's whole set of the table's rows, not its changes:
    // the fields (by name, each also its column) that name a row. Once a payload is read to
    // its end (not stopped, no record cut short), every row of the table that the payload
    // names none of is deleted, inside the payload's transaction, so that the table holds
    // exactly the rows the sender holds; a record that failed still names its row, which
    // keeps what it held. Empty: rows the payload does not name stay as they are.
    QStringList wholeSet{};
    // Of a whole-set kind whose rows may also be keyed in here: the column (also a field)
    // that says a row came from the sender's set. Each row the payload names is saved
    // holding "H" there, and only a row holding "H" goes when a later set no longer names
    // it: what a person keyed in here stays until a set names it. Empty: every row the
    // payload does not name goes.
    QString placedMark{};
    // A kind whose package carries each group of rows it names whole (a reference's note
    // lines): the fields (by name, each also its column) that name a group. Once a payload is
    // read to its end (as above), the store's rows of a group it named that it did not name
    // by `key` go, so a row the sender no longer holds in a group it sends does not stay (a
    // record that failed still names its row). Empty: each row replaces its own row alone.
    QStringList replacedGroups{};
    // Of a whole-set kind: the columns of each unique index of its table besides the fields
    // its rows are named by (a group's label; its code). The sender's set holds each such
    // value once, so a row of another name that holds a record's value is one the set moved
    // away from it, whatever order the payload gives the two: it goes before the record is
    // written (it comes back from its own record further on, or goes as the whole set
    // says), unless the payload named it before this record (the package names the value
    // twice: the record fails). Empty: none.
    std::vector<QStringList> uniques{};
    // Of a kind with replacedGroups: a named group (its values, in replacedGroups' order)
    // whose rows stay as the store has them, a line the sender no longer holds included (a
    // customer changed here since its last upload). Unset: none.
    std::function<bool(const QVariantList& group)> groupStays{};

    // Section-text kinds: each section a marker line and the value lines of its layout
    // ("[NOTE]" and its lines), read into the module's record. A section cut short by the
    // end of the file is reported and never saved.
    struct Section {
        pellRecordCodec::SectionLayout layout{};
        // The table whose record the section fills (one file may carry the rows of two
        // tables: an order's head and its lines). Unset: the kind's table.
        int table = -1;
        // True passes over the section just read (a blank key); unset: none is.
        std::function<bool(const zolDBRK_Frame::TableModule&)> skip{};
        // Saves the record; True when it was stored. Unset: StoreImport::Upsert by `key`.
        std::function<bool(StoreImport&)> save{};
        // A section that is no row of the table but tells what the rows around it mean (a
        // row removed at the sender, the whole set beginning): saved in its turn by itself,
        // once the rows before it are written, and never named as a row of a whole set.
        bool ownTurn = false;
    };
    std::vector<Section> sections{};
    // A section kind whose sections all fill its own table's record, saved a page at a time:
    // how the payload is read ahead of the pages (SectionsAheadOf); unset, or where it gives
    // nothing: the frame reads each section as the page takes it.
    std::function<std::unique_ptr<SectionsAhead>(QIODevice&, zolDBRK_Frame::TableModule&,
                                                 const std::vector<pellRecordCodec::SectionLayout>&, size_t)>
        sectionsAhead{};
    // A section kind whose sections fill several tables (an order's head and its lines)
    // whose `pages` takes the records of every section: the page tells them apart (a
    // section's `skip` is asked of every section read, just before its record is taken),
    // and the first section's save, saving a page again record by record, saves whichever
    // record the page restored.
    bool pagesEverySection = false;

    // Kinds with a reader of their own (plain lines, sections that depend on each
    // other): reads the open payload and stores each row through StoreImport::StoreRow /
    // RejectRow / KeepReading. Unset: `sections` when given, else packed records of the
    // table's module.
    std::function<void(StoreImport&, QIODevice& payload, PackageTally&)> readPayload{};
};

class StoreImport {
public:
    explicit StoreImport(Kind kind) : kind_(std::move(kind)) {}
    virtual ~StoreImport() = default;

    // The task entry: parameters, header, the import run, the result line (with the
    // count of failed records when there were any) and its log line. True when every
    // listed package was imported or none was listed (a quiet night); False when one was
    // kept as .ERROR, could not be read, the run was stopped or ended on an error, so an
    // unattended run's exit status tells that the night's data did not arrive.
    virtual bool RunTask();
    // The result line of the last run: the result word, "Imported" (with the count of
    // failed records when there were any), "No " in front when !ok.
    void ShowResult(bool ok) const;
    // Fills params() from gsTaskParameters.
    virtual void ReadParameters();
    // The import run over every listed package. True when at least one package was
    // handled and every package handled was imported; False when none was listed, one
    // failed, the run was stopped or ended on an error.
    virtual bool ImportFile();
    // Points the kind's table at this run's database (a store's own table at TOSTORE='s)
    // and opens it; a kind that writes other tables prepares them too. False leaves the
    // package untouched for the next run.
    virtual bool OpenTables();
    // Expands the package's payload (only <code><store>.EXP) into `workFolder`; False
    // when the expansion failed (the zip helper has shown why).
    virtual bool UnzipImport(const QString& zipPath, const QString& workFolder);
    // Reads the open payload into the table: the kind's own reader, its sections, or
    // packed records.
    virtual void ReadPayload(QIODevice& payload, PackageTally& tally);
    void ReadPackedPayload(QIODevice& payload, PackageTally& tally);
    // Saves the page inside one savepoint; when it fails, record by record (see PageSave).
    // The page is empty afterwards.
    // The records' activity lines (`activity`) are shown as the page is written or its
    // records saved again. A page that Sends may still be on the server afterwards: the
    // next SavePage, or EndPages, finishes it.
    void SavePage(PageSave& page, PackageTally& tally);
    // A page that Sends: its statement sent inside its savepoint; False when it could not be.
    bool SendPage(PageSave& page);
    // The page whose statement was sent, finished: its result taken, and the page ended as
    // SavePage ends one. Nothing when none is out.
    void FinishSent(PackageTally& tally);
    // The page sent, rolled back unread: the payload's reading ends by an error.
    void AbandonSent();
    // A page's end once its writes are done or refused (`saved`): lines, count, and the
    // records of a refused page saved again one by one.
    void CompletePage(PageSave& page, bool saved, bool alone, PackageTally& tally);
    // True when the page's writes are done (`wrote`), after the test hook has run.
    bool PageWritten(bool wrote);
    // A record (or section) just read: passed over, saved by `save` under its own savepoint
    // or, with a page, taken into it (the page saved once full); its activity lines shown or
    // kept in its turn.
    void SaveRead(PageSave* page, bool skip, const std::function<bool()>& save, PackageTally& tally);
    // The last page saved and the lines still kept shown.
    void EndPages(PageSave* page, PackageTally& tally);
    void ReadSectionPayload(QIODevice& payload, PackageTally& tally);
    // A whole set's payload (Kind::wholeSet, or the fields a kind names once its payload
    // says it is one: `declared`, when even a payload naming no row is the whole set; empty:
    // none): the fields naming a row, and the row the module's record names, as read. The
    // rows named so far are forgotten when the fields are set.
    void TakeAsWholeSet(const QStringList& fields, bool declared = false);
    // The row the module's record names is the whole set's (its placed mark set, when the
    // kind has one).
    void NameRowRead(zolDBRK_Frame::TableModule& m);
    // Deletes every row of the kind's table that the payload named none of (see
    // Kind::wholeSet), or that lies in a group it named and was not named itself (see
    // Kind::replacedGroups); raises zolRuntimeError when a delete is refused. A kind that
    // keeps its own account of the rows a payload named (the kits) removes the others itself.
    virtual void RemoveRowsNotNamed();
    // Of a kind with `uniques`, before the module's record is written: moves out of the way
    // every row of another name holding one of its unique values (see Kind::uniques). True
    // when none stands in the way; False when a row the payload named before this record
    // holds one. Raises zolRuntimeError when the rows cannot be read.
    bool ClearUniqueValues();
    // The default save: the record from the file is kept aside, the row is read by
    // `key` (which loads the table's record), the file's record is put back, then the
    // found row is updated or a new one inserted. True when the row was written.
    virtual bool Upsert(int key);

    // ---- For the kinds' readers ----
    // Saves one row inside its own savepoint: `save` True keeps it (stored), False or an
    // error rolls it back alone (failed; the failure line is `failureText`, or the kind's
    // save-failed line of the module's record when blank).
    bool StoreRow(const std::function<bool()>& save, PackageTally& tally, const QString& failureText = {});
    // Reports a row that was read and cannot be saved (a partial record, a cut section).
    void RejectRow(const QString& text, PackageTally& tally);
    // The rejection line of a section the file ends in, its marker at `line`.
    QString CutShortText(const pellRecordCodec::SectionLayout& layout, qint64 line) const;
    // The rejection line of a section that is not whole (a marker, or a line no writer
    // writes, where a value line belongs), its marker at `line`.
    QString BrokenText(const pellRecordCodec::SectionLayout& layout, qint64 line) const;
    // The rejection line of a payload whose line `line` is longer than any kind writes.
    QString TooLongText(qint64 line) const;
    // Yields to the window system now and then; False (and the tally stopped) once Stop
    // was pressed.
    bool KeepReading(PackageTally& tally);
    // A record passed over because the row already holds it (the package brought again): a
    // package of such records and no failure counts as imported.
    void NoteHeldAlready() { ++heldAlready_; }

    const Kind& kind() const { return kind_; }
    const Parameters& params() const { return p_; }
    Parameters& params() { return p_; }
    // <import folder><code><store as four digits>.
    QString BaseName() const;
    // The package's payload name, without folder: <code><store>.EXP.
    QString PayloadName() const;
    // The entry of the agreed values beside it (pellAgreed): <code><store>.AGR.
    QString CarriedName() const;
    // The store the package is of (the hub's imports: the store sending; a store: its own).
    virtual int PeerStore() const { return p_.targetStore.trimmed().toInt(); }
    // Failed records of the last run (all packages).
    int FailedRecords() const { return failedTotal_; }
    // True when the last run found no package of the kind for this store.
    bool NothingListed() const { return nothingListed_; }

    // The kind's table module (the registry's); raises an error when none is registered.
    zolDBRK_Frame::TableModule& Module() const { return Module(kind_.table); }
    // The module of table `t` (the registry's); raises an error when none is registered.
    static zolDBRK_Frame::TableModule& Module(int t);

protected:
    enum class PackageResult { Imported, Failed, Skipped };
    // One listed package, start to end. Throws zolRuntimeError for the error path.
    virtual PackageResult ImportPackage(const QString& zipPath);
    // A package CheckArrival did not find new: removed when it was taken in before, kept as
    // .ERROR when it came late. True for the first.
    bool TakeBackArrival(const QString& zipPath, const pellImportPackage::ArrivalCheck& arrival);
    // A package taken in whole: noted in the book of packages taken, then removed, in that
    // order (a run killed between the two meets it again as taken).
    void RemoveTaken(const QString& zipPath);

    Kind kind_;
    Parameters p_;
    int failedTotal_ = 0;
    bool nothingListed_ = false;
    pellImportPackage::ArrivalCheck arriving_;  // of the package ImportPackage is given
    int heldAlready_ = 0;                        // of the package being read: NoteHeldAlready
    // The activity lines read with the page: each before the page's record `record`, or
    // (`saved`) after it once it is stored.
    struct PageLine {
        int record;
        bool saved;
        QString text;
    };
    std::vector<PageLine> pageLines_;
    // Where a payload's pages may be sent (packed records): the page whose statement is on
    // the server while the next is read, and its lines.
    bool sendPages_ = false;
    PageSave* sent_ = nullptr;
    std::vector<PageLine> sentLines_;
    QElapsedTimer sinceYield_;
    // The whole set's fields (their indices in the module) and the rows named, each in the
    // form the table compares (see RemoveRowsNotNamed).
    QStringList wholeSetFields_;
    std::vector<int> wholeSetIndices_;
    QSet<QString> rowsNamed_;
    bool wholeSetDeclared_ = false;
    int placedIndex_ = -1;  // Kind::placedMark's field, -1: none
    // Of a kind with uniques: the fields naming a row, and each row's place among the rows
    // the payload named so far (by its fields' values as the table compares them).
    std::vector<int> namedAtIndices_;
    QHash<QString, qint64> namedAt_;
    // The groups the payload named so far and their rows, and whether the table held no row
    // when it began (then no group has a row of the store's to delete).
    std::vector<int> groupIndices_, groupRowIndices_;
    QSet<QString> groupsNamed_, groupRowsNamed_;
    std::optional<bool> groupsTableEmpty_;
    // The module's indices of the fields named; raises zolRuntimeError for a name it lacks.
    std::vector<int> fieldIndices(const QStringList& fields) const;
};

// A kind whose package is a bundle of ordinary files (no payload, no table): the frame's
// names, listing, Stop and error line, with Place in place of the package's reading. A
// bundle placed is deleted; one that is not is kept as <code><store>.ERROR (the reason
// shown and logged by Place or the zip helper).
class BundleImport : public StoreImport {
public:
    using StoreImport::StoreImport;

protected:
    // Takes the bundle's files where they belong; True when every one was placed. May
    // raise zolRuntimeError for the error path (the bundle then stays as it arrived).
    virtual bool Place(const QString& bundlePath) = 0;
    PackageResult ImportPackage(const QString& zipPath) override;
};

// Tests: called after each page is written, before its savepoint is released; unset:
// nothing.
void setPageWrittenHook(std::function<void()> hook);
// The upsert of table t's module record by `key`: the record is kept aside, the row is read
// by the key (which loads the record), the record is put back, then the row found is
// updated or a new one inserted. True when the row was written; `found` tells which.
// `likelyNew`: the caller expects no row under the key (the lines of a sale new to the
// table), so the insert is tried first and the row read only when the insert is refused:
// one statement a new row instead of two, the same row stored either way.
bool UpsertRow(int t, int key, bool* found = nullptr, bool likelyNew = false);

// A key text loosened: without its blanks at both ends, letter case folded, and an
// apostrophe taken as the blank an insert makes of it, so a row holding the text in either
// form (updated or inserted) and every row a keyed read would find match loosely.
QString LooseText(const QString& s);

// A key text as the tables compare it: without its trailing blanks, letter case folded, and an
// apostrophe taken as the blank an insert makes of it.
QString ComparedText(const QString& s);

// The store digits of a file name: pellMessage::StoreNumberOf, the one rule for store
// texts (blank when the text is not a number of up to four digits: such a store's files
// are never looked for).
QString StoreDigits(const QString& store);

// The inserts a kind's page has batched, each row with the page's record it writes.
class PageInserts {
public:
    // The module's record as an insert writes it, for record `record` of the page.
    void Add(const zolDBRK_Frame::TableModule& m, size_t record);
    // Writes the rows into table t in one batch (M::WriteInserts) and marks the records of the
    // rows stored in `written`, also when a row is refused (which raises, as WriteInserts
    // does). Empty afterwards.
    // The rows also hold table t's plans as it fills (ZolDBRK_MSDE::FillPlans).
    void Flush(int t, std::vector<bool>& written);
    void Clear();
    // The page went back to its savepoint, and with it the lock that held the plans.
    void SentBack() { plans_.SentBack(); }

private:
    QStringList columns_;
    std::vector<zolInsertValue> values_;  // each row's, a column after another
    std::vector<size_t> owners_;
    ZolDBRK_MSDE::FillPlans plans_;  // see ZolDBRK_MSDE::HoldPlansWhileFilling
};

}  // namespace pellStore_Rcv_Frame
