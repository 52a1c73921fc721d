#pragma once
// The frame every hub import follows: the stores' packages of a kind wait in the hub's
// import folder (<code><MMDDhhmm><store>.ZIP, or <code><store>.ZIP); the hub takes them
// store by store, each store's oldest name first, into its own tables. It is the store
// import frame run once per store: each package is expanded into a private work folder,
// read in one transaction with a savepoint per record, and deleted only when every
// record was saved; otherwise it is kept as <code><store>.ERROR (<code><store>.<n>.ERROR
// when taken) with the failed count in the store's result line and the log, and the
// store's next package is still imported. A package without its payload is failed and
// kept.
//
// - FROMSTORE= names one store (as typed, in the messages); blank: every store whose
//   package is found, the store taken from the name (its last four characters, or all its
//   digits for the kinds that say so). A name whose store part is not a store number is
//   left alone.
// - Files and a store's own tables are named with the store as four digits (2 and 0002
//   both fill invt0002).
// - A kind may take the names found through a work list in the program folder (written
//   afresh, removed at the end).
// - The header is the kind's, each store shows "Importing Store #<store> <what>" and its
//   result line "Store #<store> <what> Imported" (with "No " in front when a package
//   failed, and the count of failed records).
// - A kind marked paged saves a page of records at once (its keys read in one statement,
//   its new rows inserted in batches) with the outcome of the record-by-record save: the
//   same rows, activity lines, counts and failures (a page that fails is saved again
//   record by record, so a refused record is rolled back alone).
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pellHub_Rcv_Frame {

class HubImport;
class KeptRecords;

// Where a package's name carries its store.
enum class StoreInName { LastFour, Digits };

// What a hub import adds to a store import kind (whose header, what, code, table and
// record steps it takes as they are; the site is "HUB").
struct HubKind {
    pellStore_Rcv_Frame::Kind kind;
    StoreInName storeInName = StoreInName::LastFour;
    // The work list the names found go through ("HSALERCV.LST"); blank: none.
    QString workList{};
    // The failure line of a save, "<failedItem> [<failedKey()>] Insert Failed" (or
    // Update); unset: the kind's saveFailedText.
    QString failedItem{};
    std::function<QString()> failedKey{};
    // The result line when no package of the kind waits: "No " + noneFound + " Imported",
    // also logged; blank: the word "Imported" alone, not logged.
    QString noneFound{};
    // The run's own result line after every store's, "<runResult> Imported" (or "No ...
    // Imported"), also logged; blank: none.
    QString runResult{};
    // The activity line of each record, shown just before the record is saved (so a
    // refusal's line follows its record's); unset: none.
    std::function<QString()> recordLine{};
    // True: the records are saved a page at a time (HubPage). The kind's save must then be
    // an upsert by kind.key and nothing else that a page's write would miss: whatever else
    // it does (a reject report) is for a refused record, which the record-by-record pass
    // after a failed page saves by the kind's save.
    bool paged = false;
    // Raises zolRuntimeError for a record the kind refuses before anything is written (a
    // punch of another store); unset: none is. It reads the record, never changes it: a page
    // inserts a record of a kind without rewrite and newRow as it was read. The save of a
    // kind without a save of its own is the rewrite, this check, then UpsertTelling(kind.key).
    std::function<void(HubImport&)> vet{};
    // Makes the record as the hub stores it (a status of its own, a flag cleared) just before
    // its vet, in a page as record by record; unset: the record is stored as read. The key
    // stays as read.
    std::function<void(HubImport&)> rewrite{};
    // The kind's upsert of a record some row already holds, or may hold (a merge with the
    // hub's own values); unset: UpsertTelling(kind.key). The save of a kind without a save
    // of its own is the vet, then this.
    std::function<bool(HubImport&)> upsert{};
    // Fills in what the hub gives a record no row holds (its own number) before the record
    // is inserted with a page; `nth` counts the new records since the table last changed
    // (0: ask the table afresh); `held` tells whether a row holds the record's value of
    // heldKey (the page's values of it read in one statement, and those the page wrote
    // since). The kind's upsert does the same for a new row.
    std::function<void(HubImport&, int nth, const std::function<bool()>& held)> newRow{};
    // The other key newRow asks `held` about; -1: none.
    int heldKey = -1;
    // The page's copies of its records (KeepByCopy: the kind's record structs copied whole);
    // unset: the module's fields one by one.
    std::function<std::unique_ptr<KeptRecords>()> keepRecord{};
    // True: the kind's prepare passes over every record whose key a row holds, the rows an
    // earlier record of the package wrote too, so a page inserts its records without reading
    // their keys (a record named twice in a page is still saved by the upsert).
    bool onlyNew = false;
};

// Copies of a page's records, in the order kept, each put back into the record at hand
// when asked.
class KeptRecords {
public:
    virtual ~KeptRecords() = default;
    // Keeps the record at hand as the next.
    virtual void Keep() = 0;
    // Puts the ith record kept back into the record at hand.
    virtual void Restore(size_t i) = 0;
    virtual size_t Size() const = 0;
    virtual void Clear() = 0;
};

// The records of a kind whose module reads into `current`, as its structs.
template <typename Record>
class KeptStructs final : public KeptRecords {
public:
    explicit KeptStructs(Record& current) : current_(current) {}
    void Keep() override { kept_.push_back(current_); }
    void Restore(size_t i) override { current_ = kept_[i]; }
    size_t Size() const override { return kept_.size(); }
    void Clear() override { kept_.clear(); }

private:
    Record& current_;
    std::vector<Record> kept_;
};

// The keepRecord of a kind whose module reads into `current`.
template <typename Record>
std::function<std::unique_ptr<KeptRecords>()> KeepByCopy(Record& current) {
    return [&current]() -> std::unique_ptr<KeptRecords> { return std::make_unique<KeptStructs<Record>>(current); };
}

// What `read` returns, the record at hand kept aside while it runs (a read of the table's
// last number loads that row into the kind's record): a newRow's one read a page, without
// a copy of every new record.
template <typename Record, typename Read>
auto KeptAside(Record& current, Read read) {
    const Record kept = current;
    auto value = read();
    current = kept;
    return value;
}

// Puts an empty reject report at `path` in place of any older one: the report of a
// package none of whose records was rejected. Shows and logs why when it cannot.
void WriteEmptyReport(const QString& path);

// A kind without a save of its own saves by its vet, then its upsert.
class HubImport : public pellStore_Rcv_Frame::StoreImport {
public:
    explicit HubImport(HubKind kind);
    HubImport(const HubImport&) = delete;
    HubImport& operator=(const HubImport&) = delete;

    // Header, every store's import with its own result line, and the log. True when
    // every package found was imported, or none was found; False when one was kept as
    // .ERROR, a store failed, or the run was stopped.
    bool RunTask() override;
    // FROMSTORE=, DATAPATH=, IMPORTPATH= (TOSTORE= names nothing at the hub).
    void ReadParameters() override;
    // The store of FROMSTORE=, or every store found; True when every store's packages
    // were imported.
    bool ImportFile() override;
    // One store's packages (the store as typed or found): its header, the import, its
    // result line. True when they were imported; False also when none was found.
    virtual bool ImportStoreFiles(const QString& store);
    // The stores of the packages waiting (names in ascending order), each once. A name
    // that holds no store number is logged as not imported and counted (LeftAlone()).
    QStringList StoresFound();
    int LeftAlone() const { return leftAlone_; }

    const HubKind& hubKind() const { return hub_; }
    // The store being imported, as typed or found.
    const QString& store() const { return store_; }
    // The store being imported as a number (0 when none), worked out once per store: a
    // kind's vet asks it of every record.
    int storeNumber() const { return storeNumber_; }
    int PeerStore() const override { return storeNumber_; }
    // The store import frame's upsert by `key`, remembering whether it updated or
    // inserted (Operation(): "Update" or "Insert") for the kind's failure line.
    bool UpsertTelling(int key);
    // The frame's upsert of a record by `key` goes through UpsertTelling.
    bool Upsert(int key) override { return UpsertTelling(key); }
    const QString& Operation() const { return operation_; }

protected:
    HubKind hub_;
    QString fromStore_;  // FROMSTORE= as typed
    QString store_;
    int storeNumber_ = 0;
    QString operation_;
    int leftAlone_ = 0;
};

}  // namespace pellHub_Rcv_Frame
