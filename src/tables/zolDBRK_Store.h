#pragma once
// Table 23, Stores: the store list, one row per store of the chain with the hub among
// them: address, polling window, days, interval, tries, transport, TCP address and port,
// and the state of the last poll. The store editor and the polling code read and write
// the rows through gStoreRec.
#include "records/zolDBRK_Frame.h"

// One Stores row in record order (Port follows IPAddress; in the table it is the last
// column). Packed: 259 bytes.
struct StoreRecord {
    QString StoreNumber;  // text 4, right-aligned by the store editor
    QString Name;         // text 40
    QString Address;      // text 30
    QString City;         // text 20
    QString State;        // text 3
    QString Zip;          // text 10
    QString Phone;        // text 14
    QString Fax;          // text 14
    QString IPAddress;    // text 30: the store's address for TCP polling
    qint16 Port{};        // TCP port for TCP polling
    QString PollAfter;    // text 4: start of the polling window, hmm or hhmm
    QString PollBefore;   // text 4: end of the polling window
    QString PollDays;     // text 20: "Su Mo Tu We Th Fr Sa"
    qint16 MaxTrys{};     // connection tries per poll
    QString success;      // text 1: "Y" or "N", outcome of the last poll
    QString LastDate;     // text 8: last successful poll
    QString LastTime;     // text 8
    QString Duration;     // text 8: automatic polling interval; blank = none
    QString AttemptDate;  // text 8: last poll attempt
    qint16 Attempts{};    // tries used by the last poll
    QString Comment;      // text 20: message of the last poll
    qint16 Hub{};         // 1 = this row is the hub
    QString Optimized;    // text 1 each: per-store flags "Y" or "N"
    QString Inventory;
    QString Names;
    QString Consolidate;
    QString PollMethod;   // "I" FTP site, "S" shared folder, "T" TCP, "F" SFTP site
};

namespace zolDBRK_Store {

// The module record: the working copy of one store's row.
extern ::StoreRecord gStoreRec;

// The module as the record engine's registry holds it.
zolDBRK_Frame::TableModule& module();

// Opens table t (the Stores table's number, 23 in zolPell); True whatever the open gave.
bool OpenStoreTable(int t = 23);
// The Hub value of the hub's own row; every other row holds 0. Every reader of the flag
// asks IsHubRow (or, in SQL, "hub = 1"), so a row is the hub for all of them or for none.
inline constexpr qint16 kHubFlag = 1;
inline bool IsHubRow(const ::StoreRecord& rec) { return rec.Hub == kHubFlag; }

// The hub's store number, trimmed: the first row the database gives with Hub = 1, which
// is then in gStoreRec. Empty when there is none (gStoreRec is then unchanged).
QString HubStoreNumber(int t = 23);

}  // namespace zolDBRK_Store
