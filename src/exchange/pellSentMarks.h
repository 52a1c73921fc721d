#pragma once
// Sent marks: a row is marked sent only if it still holds what its package carried.
//
// A till, a second station or zolFwr writes the tables while a package is made, and knows
// nothing of the exchange: it sets Poll = 'Y', which a row selected for the package already
// holds. A mark found by key and Poll alone cannot tell that change from no change, and
// marks it sent while the package carries the old values. So every row written is kept
// with its print (a hash of every value the row loaded with for the package), and the mark
// is made in one write transaction that holds those rows: it reads them again, keeps only
// the rows that still give their print, and marks those. A row changed since, deleted, or
// whose identity another row took keeps its mark and goes with the next run; a run that
// dies before the mark's transaction commits has marked nothing.
//
// Every kind that marks what it sent marks through SentRows: the frames keep it for the
// rows they write (pellHub_Snd_Frame, pellStore_Snd_Frame); a kind whose marks take more
// than one statement (the sales heads and lines, the transfer lines) opens the marks with
// BeginMarks, calls KeepUnchanged and Update, and closes them with EndMarks.
#include "exchange/pellSendFiles.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace zolDBRK_Frame {
class TableModule;
}

namespace pellSentMarks {

using Print = quint64;

// The print of the row loaded in `record`: every field's value as the record holds it
// (the same row gives the same record on every read path, and so the same print).
Print RowPrint(const zolDBRK_Frame::TableModule& record);
// The print of several rows taken in order (a sale's lines): `soFar`, then `row`. The
// rows of a key are taken from NoRows on; a key that had none keeps NoRows.
Print Joined(Print soFar, Print row);
inline constexpr Print NoRows = 0;

// Opens the marks' write transaction (ZolDBRK_MSDE::BeginWriteTrans: on SQLite the
// database's write lock, waited for; on a server the rows are held as they are read again).
// False when it could not be opened: mark nothing.
bool BeginMarks();
// Commits the marks when `ok`, else rolls them back; True when they were committed.
bool EndMarks(bool ok);

class SentRows;

// Rows of another table that went with the kept rows, under their keys, and carry no
// mark of their own (a customer's notes): a kept row is marked only when they too
// still hold what went. `rows` holds each kept key with the print of its rows taken
// together (NoRows: none); they are read again as KeepUnchanged(table, keyColumn,
// orderBy, rowCondition, rowParams) reads them.
struct Children {
    SentRows* rows = nullptr;
    int table = -1;
    QString keyColumn, orderBy, rowCondition;
    QVariantList rowParams;
};

// The rows a run sent: those written to every store of the run with the same values (a
// row marked or changed while the run went on reached only some stores as it stands, and
// keeps its mark). The keys are held compactly: whole numbers and row identities as
// numbers, texts packed, so that a chain's 100,000 rows are a few megabytes at most.
class SentRows {
public:
    void Clear();
    // A store's rows begin; Add each row written; EndStore keeps what every store so far
    // received with one print.
    void BeginStore();
    // A row written, by its key (the kind's unique key or the engine's row identity; an
    // invalid or NULL key is not kept) and the print of its values as written.
    void Add(const QVariant& key, Print print);
    void EndStore();
    bool Empty() const { return ints_.empty() && tuples_.empty() && texts_.empty(); }
    size_t Size() const { return ints_.size() + tuples_.size() + texts_.size(); }
    // True when the whole-number key is kept.
    bool Holds(qint64 key) const;
    // Keeps only the keys `other` keeps as well (a parent and its children kept apart: a
    // parent goes whole, or neither it nor its children are marked).
    void KeepKeysOf(const SentRows& other);

    // Inside the marks' transaction (BeginMarks): holds the kept
    // rows of table t (found by `keyColumn`) until it ends, reads them again and keeps only
    // the keys whose rows still give their print. With `orderBy` (a non-unique key column:
    // the rows of a key are those of a parent) the rows of each key are taken together in
    // that order (Joined), so a row added, changed or removed under the key changes it; a
    // key kept with NoRows that has none still is unchanged. `rowCondition` (when given)
    // names the rows of a key that went (those a package leaves out cannot change it), its
    // values `rowParams`. False after an error (the kept rows are then as unknown: mark none).
    bool KeepUnchanged(int t, const QString& keyColumn, const QString& orderBy = {}, const QString& rowCondition = {},
                       const QVariantList& rowParams = {});
    // Runs "UPDATE <t> " + `set` (its values `params`) + " WHERE " + `condition` (when given)
    // on the kept rows, found by `keyColumn`; inside the caller's transaction. False after
    // an error.
    bool Update(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                const QString& condition) const;
    // The marks of a frame: BeginMarks, KeepUnchanged (of the rows and of their
    // `children`, when given), then `column` set to `sent` on the rows still holding
    // `marked` (and `alsoColumn` to `alsoValue` when given). True when every statement ran
    // (nothing is marked otherwise).
    bool Reset(int t, const QString& keyColumn, const QString& column, const QString& marked, const QString& sent,
               const QString& alsoColumn = {}, const QString& alsoValue = {}, const Children& children = {});

private:
    struct Kept {
        qint64 key;
        Print print;
        bool operator<(const Kept& o) const { return key < o.key; }
    };
    bool have_ = false;
    std::vector<Kept> ints_, storeInts_;
    std::vector<Kept> tuples_, storeTuples_;  // row identities, as pellSendFiles::TupleNumber makes them
    pellSendFiles::PackedTexts texts_, storeTexts_;
    std::vector<Print> textPrints_, storeTextPrints_;
};

}  // namespace pellSentMarks
