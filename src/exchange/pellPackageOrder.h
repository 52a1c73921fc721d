#pragma once
// Who made a package and where it stands in its maker's order: the one rule every import
// of every kind goes through, never a clock.
//
// A sender gives each package it zips its site, the epoch of its book (random, new with
// every new book), a sequence per kind and receiver (from 1) and a count per receiver
// across kinds (the order it made them in), in the zip's archive comment, which readers
// that do not know it pass over. The sender's book is its stamp book, ZIPSTAMP.ZOL.
//
// A receiver keeps, per sender and kind, the highest sequence applied under the sender's
// current epoch, the epochs it had before, and the digests of the recent packages, in
// ZIPSEQ<store>.ZOL in its data folder. It applies a sender's packages one after the
// other; a missing one is waited for kGapNights nights and then said every night; the same
// package again is removed; a package that does not fit (an older one that differs, one
// made before the sender's book was renewed) is kept aside and said every night until a
// person applies it (renamed <code>APPLY...<store>.ZIP) or removes it.
#include <QString>
#include <QStringList>

#include <optional>

namespace pellPackageOrder {

// The nights a receiver waits for a missing package before it says so as a failure.
inline constexpr int kGapNights = 3;

struct Identity {
    QString site;      // the sender's site: "S" and its store number's four digits
    QString epoch;     // 16 hex digits: the sender's book
    QString key;       // the kind's code and the name's store, upper case ("HBIV0012")
    quint64 seq = 0;   // of the kind and receiver, from 1
    quint64 made = 0;  // of the receiver, across kinds
    bool valid() const { return seq > 0 && !site.isEmpty() && !epoch.isEmpty() && key.size() == 8; }
};

// The book's key of a zip name: its code and the four digits before ".ZIP", upper case,
// for a stamped name (code, MMDDhhmm, store) or a name a person marked to apply
// (code, "APPLY", anything, store); blank otherwise.
QString KeyOf(const QString& zipName);
// True for a name a person marked to apply whatever its place in its sender's order.
bool MarkedToApply(const QString& zipName);

// --- the sender --------------------------------------------------------------------
// The identity the next package of `key` takes, made in `zipFolder`: one past what the
// sender's book gave, and past every package of the key still waiting in that folder (a
// run that died after its zip was placed and before its book was written).
Identity NextIdentity(const QString& key, const QString& zipFolder);
// The archive comment that carries `id`.
QByteArray CommentOf(const Identity& id);
// Notes `id` as given in the sender's book, once its zip is in place; a note that cannot
// be written is said in the log.
void NoteGiven(const Identity& id);

// --- any reader --------------------------------------------------------------------
// The identity the zip `path` carries; nothing for a zip of an older sender.
std::optional<Identity> ReadIdentity(const QString& path);

// --- the receiver ------------------------------------------------------------------
enum class Verdict {
    Apply,        // the next of its sender's order (or marked to apply by a person)
    TakenBefore,  // applied before: to be removed
    Waiting,      // an earlier one of its sender is missing: left where it is
    Overdue,      // Waiting beyond kGapNights nights: said as a failure every night
    KeepAside,    // does not fit its sender's order: kept for a person
};
struct Judgement {
    Verdict verdict = Verdict::Apply;
    QString reason;  // for the log: Waiting, Overdue and KeepAside
};
// Judges the package `zipName` (its identity `id` and digest) against the book of
// `dataFolder`. Waiting and Overdue count the night in the book.
Judgement Judge(const QString& dataFolder, const QString& zipName, const Identity& id, const QString& digest);
// Notes the package applied: the highest of its sender and kind, its digest.
void NoteApplied(const QString& dataFolder, const Identity& id, const QString& digest);
// Notes `keptName` (in the import folder) as kept aside for a person with `reason`.
void NoteKeptAside(const QString& dataFolder, const QString& key, const QString& keptName, const QString& reason);
// Says every package of `key` kept aside in `importFolder` that is still there, with its
// reason (forgetting those a person applied or removed). The number still kept aside.
int SayKeptAside(const QString& dataFolder, const QString& importFolder, const QString& key);
// The names of the packages noted kept aside of the store `digits` (blank: of every store),
// for a receive-all to run their kinds' tasks, which say them (or that they were dealt with).
QStringList KeptAside(const QString& dataFolder, const QString& digits);
// The stores (four digits) of which a package of kind `code` is noted kept aside.
QStringList KeptAsideStores(const QString& dataFolder, const QString& code);

// `names` (zips in `folder`) with each sender's packages of one kind in its order (the
// epochs the book of `dataFolder` knows first): they take, in turn, the places their names
// held; zips without an identity keep theirs.
QStringList OrderBySender(const QStringList& names, const QString& folder, const QString& dataFolder);
// `names` (zips of several kinds in `folder`) in the order a receive-all takes them: zips
// without an identity first, in the given order, then each sender's by the order it made
// them in.
QStringList ReceiveOrder(const QStringList& names, const QString& folder);

// While a receive-all runs one kind for a package of an identity: that kind takes no
// package of the same sender made after it (its later kinds of one night come first).
struct MadeLimit {
    QString site, epoch;
    quint64 made = 0;
};
void SetMadeLimit(std::optional<MadeLimit> limit);
// True when `path` is a package the limit leaves for later.
bool LeftForLater(const QString& path);

// Tests: forgets the module's state (the limit, the night's tag).
void reset();

}  // namespace pellPackageOrder
