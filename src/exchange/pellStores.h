#pragma once
// The hub's list of the stores due today (STORES.LST in the program folder), written
// before each hub list run and walked by the send tasks, and the entries of the
// polling-store choice of the task-list chooser.
//
// STORES.LST, one line a store, CR LF, no header:
//   columns 1-4 the store number as stored (right-justified with blanks), 5-8 PollAfter
//   (trailing blanks removed, left-justified), then MaxTrys in plain digits, then the
//   30-character IPAddress field. Readers use only the first four characters.
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellStores {

inline const QString kStoreListFile = QStringLiteral("STORES.LST");

// The fields of a Stores row that the list and the choice use.
struct StoreRow {
    QString StoreNumber;  // CHAR 4, right-justified with blanks
    QString Name;         // CHAR 40
    QString City;         // CHAR 20
    QString State;        // CHAR 3
    QString IPAddress;    // CHAR 30
    QString PollAfter;    // CHAR 4
    QString PollDays;     // CHAR 20, "Su Mo Tu ..."
    int MaxTrys = 0;
};

// The STORES.LST line of one store (without CR LF).
QString StoreListLine(const StoreRow& row);

// The Stores table's rows in store-number order; empty when it cannot be read.
QList<StoreRow> ReadStoreRows();

// Header "Preparing Store List" (site "HUB"), then STORES.LST rewritten with a line for
// every other store (LoadOtherStoreNumbers) whose PollDays hold today's day code, each
// also shown as an activity line. True with "Store List Ready" when a line was written;
// else False with the logged line "Terminating - Store List Prep Failed".
// The run works from its own copy (rk_WorkFiles::OwnListPath), so that a station of the
// same program folder preparing its list meanwhile never changes this run's stores;
// STORES.LST itself is written too, for a person and a task run on its own.
bool PrepareStoreList();
bool PrepareStoreList(const QDate& today);
// The store list a task walks: the copy this run prepared, read back only as written
// (nullopt, with why, when it is not), else STORES.LST as it stands (nullopt when it
// cannot be read).
std::optional<QByteArray> ReadStoreList(QString* why = nullptr);

// One entry of the polling-store choice.
struct ComboEntry {
    QString text;
    int data = 0;
    bool operator==(const ComboEntry&) const = default;
};
struct ComboFill {
    QList<ComboEntry> entries;
    int selected = -1;  // index into entries, -1 for none
};
// The choice's entries: with `withAll`, " All Stores" (0) first and "Task List Defined
// Store" (-1) last; between them every store but this site's, in store-number order,
// as "0012 Name City, ST" with the number's value. Selected: the entry whose value is
// storeToSelect's, or the first entry when that value is 0.
ComboFill PollingStoreEntries(const QString& storeToSelect, bool withAll);

}  // namespace pellStores
