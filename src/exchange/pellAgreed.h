#pragma once
// What a site last agreed with each peer about the rows that both sites change (customers,
// their note lines, users), and the merge of a received row by it: a field is replaced only by a change made
// to that field, never by the copy of an older value that a package carries beside a change
// of another field, nor by the echo of a value the receiver has changed since.
//
// The book (table ZolAgreed, in each site's database): per kind, peer and row, one digest per
// field of the kind (of the value as the files carry it: Windows-1252, cut at its width,
// without trailing blanks) of
// - Taken: the values in the last package about the row this site took in from the peer;
// - Sent: the values this site last sent the peer.
// A package of such a kind carries, in an entry of its own (<code><store>.AGR, which an older
// receiver passes over), the sender's Taken digests of each row it holds: what the sender
// knew of the receiver's row when it made the package. The receiver then judges each field
// three ways, against that base:
// - the package's value is the base's: the sender did not change it; the receiver's stays;
// - the receiver's value is the base's: only the sender changed it; the package's is taken;
// - both changed it (to different values): the field's owner wins: the store for what it keys
//   in of a customer (what the hub owns, the number, totals and billing, never enters the
//   merge: the kinds keep the hub's). A field with no owner (a user's): where the receiver's
//   value had already gone to the sender before the sender made its package (the receiver's
//   Sent digest), both sites meet the conflict, and both keep the hub's value; otherwise the
//   incoming change (the receiver's was not sent yet, so the sender could not have seen it).
//   Every value given up is logged with the kind, the row and the field.
// A package without the entry (a sender of an earlier build) is saved by the kind's earlier
// rule. A row the package carries no base for (one the sender never took in from this site) is
// judged against what this site last took in of it from the sender, and by the earlier rule
// where there is none.
//
// A kind gets this by being listed here: the export frame notes every row it writes
// (RowWritten), the package's zip takes the carried base along (CarriedFor/PackageSent from
// pellSendFiles::ZipPayload), and the import frame reads the entry (Incoming) and the kinds'
// saves merge through Merge.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace zolDBRK_Frame {
class TableModule;
}

namespace pellAgreed {

// A kind both sites change: its name in the book, its table, its package codes (hub's, store's),
// the fields naming a row and the fields merged.
struct Shared {
    QString name;
    int table = -1;
    QStringList codes;
    QStringList key;
    QStringList fields;
    // The site whose value stands where both changed a field: the store for what it keys in of
    // a customer (it keeps its change and the hub takes it); none for a user.
    enum class Owner { None, Store } owner = Owner::None;
    // The rows of the table that are the kind's: a field and the value it holds (blank: all).
    QString onlyField;
    QString onlyValue;
};
// True when the row in `m` is one of the kind's.
bool RowOf(const Shared& kind, const zolDBRK_Frame::TableModule& m);
// The shared kind of table `t`, or nullptr.
const Shared* KindOfTable(int t);
// The shared kind of a package code ("STNA", "HBSC"), or nullptr.
const Shared* KindOfCode(const QString& code);

// One digest per field of the kind of the row in `m` (4 bytes each).
QByteArray Digests(const Shared& kind, const zolDBRK_Frame::TableModule& m);
QByteArray Digests(const Shared& kind, const zolDBRK_Frame::TableModule& m, const QVariantList& values);
// The row's name in the book, from the module's record (or `values`).
QString RowKey(const Shared& kind, const zolDBRK_Frame::TableModule& m);
QString RowKey(const Shared& kind, const zolDBRK_Frame::TableModule& m, const QVariantList& values);
// The peer a site deals with about a package of a store: at the hub the store, at a store the hub (0).
int PeerOf(int store);

// ---- Sending ----
// Forgets the rows noted (the start of an export run).
void BeginRun();
// Notes the row in `m` as written into the package being made (nothing for a table that is
// no shared kind). The rows noted since the last package was zipped are the next package's.
void RowWritten(const zolDBRK_Frame::TableModule& m);
// The payload `payloadPath` (<folder><code><store>.EXP) about to be zipped: writes its carried
// base beside it (<code><store>.AGR) when its kind is shared and rows were noted. Returns the
// path written, blank when none. False in `ok` when the file could not be written.
QString WriteCarried(const QString& payloadPath, bool& ok);
// The package of `payloadPath` was zipped: the book's Sent digests of its rows set (one
// transaction). False when the book could not be written (said in the log).
bool PackageSent(const QString& payloadPath);

// ---- Receiving ----
// The carried base of the package being read (none for an older sender), and the rows taken.
class Incoming {
public:
    // Reads `agrPath` (may be missing) for a package of kind `kind` from `peer`.
    Incoming(const Shared& kind, int peer, const QString& agrPath);
    ~Incoming();
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;
    // The incoming record `in` (values of the module's fields) about to update the row `own`:
    // each field merged (see the top), losses logged. True when the row was merged (the
    // package carried a base of it); False leaves `in` as it was, for the kind's earlier rule.
    bool Merge(const zolDBRK_Frame::TableModule& m, QVariantList& in, const QVariantList& own);
    // A record of the package saved (merged or new): its values are Taken.
    void Taken(const zolDBRK_Frame::TableModule& m);
    // Writes the Taken digests into the book, inside the package's transaction. Raises on a
    // refused statement.
    void Flush();
    const Shared& kind() const { return kind_; }

private:
    const Shared& kind_;
    int peer_;
    QHash<QString, QByteArray> carried_;
    QHash<QString, QByteArray> sent_;       // this site's Sent digests
    QHash<QString, QByteArray> ownTaken_;   // this site's Taken digests, before the package
    bool bookRead_ = false;
    bool book_ = false;     // the book is there
    bool carries_ = false;  // the package carries its base (a sender of this build)
    QHash<QString, QByteArray> taken_;
};
// The package being read (nullptr: none, or no shared kind).
Incoming* Current();

// The kinds keep their records as structs: `incoming` about to update `row`, the module
// reading and writing `shared`, which is left holding `incoming`. True when merged.
template <class Rec>
bool MergeRecord(zolDBRK_Frame::TableModule& m, Rec& shared, Rec& incoming, const Rec& row);

// A record the kind saves, in `shared`, is Taken (nothing without a package being read).
void TakenRecord(const zolDBRK_Frame::TableModule& m);

// Tests: the book's table name.
QString BookTable();

}  // namespace pellAgreed

#include "records/zolDBRK_Frame.h"

template <class Rec>
bool pellAgreed::MergeRecord(zolDBRK_Frame::TableModule& m, Rec& shared, Rec& incoming, const Rec& row) {
    Incoming* in = Current();
    if (!in) return false;
    shared = row;
    QVariantList own;
    for (int i = 0; i < m.fieldCount(); ++i) own << m.get(i);
    shared = incoming;
    QVariantList values;
    for (int i = 0; i < m.fieldCount(); ++i) values << m.get(i);
    in->Taken(m);
    const bool merged = in->Merge(m, values, own);
    if (merged)
        for (int i = 0; i < m.fieldCount(); ++i)
            if (values.at(i) != m.get(i)) m.set(i, values.at(i));
    incoming = shared;
    return merged;
}
