#pragma once
// The transports' batch lists in the program folder, one entry a line (Windows-1252,
// CR LF, no header), each the run's own (rk_WorkFiles::OwnListPath: PELLSEND.<owner>.LST),
// so that the runs of the stations of one program folder never share one, and read back
// only as this run wrote it:
//   PELLSEND.LST  folder + separator + name of each file to send
//   PELLRCV.FIL   name of each received zip found
//   KILLLIST.SET  full path of each local file sent, deleted together at the batch's end
//   PELLRECV.LST  remote file names as the server listed them
// Every list is rewritten through a temporary file and a rename.
#include <QString>
#include <QStringList>

#include <functional>

namespace pellExportFiles_Ops {

inline const QString kSendList = QStringLiteral("PELLSEND.LST");
inline const QString kReceiveList = QStringLiteral("PELLRCV.FIL");
inline const QString kKillList = QStringLiteral("KILLLIST.SET");
inline const QString kRemoteList = QStringLiteral("PELLRECV.LST");

// This run's own list file of that name in the program folder.
QString ListPath(const QString& listName);

// PELLSEND.LST: for each ";"-separated pattern in order (trimmed, blank ones skipped),
// one line per matching file of `folder` (names matched without regard to case, in name
// order; a file matching two patterns is listed twice). No file matched: no list file,
// also when an earlier batch left one.
void BuildSendList(const QString& folder, const QString& patterns);
// PELLRCV.FIL the same way with bare names; returns every name followed by a CR.
QString BuildReceiveList(const QString& folder, const QString& patterns);

// KILLLIST.SET made empty (created when missing). False when it cannot be written.
bool ClearKillList();
// Appends one path to KILLLIST.SET. Throws zolRuntimeError when the list cannot be written,
// or is not as this run wrote it.
void AddToKillList(const QString& path);
// Deletes every file KILLLIST.SET names that still exists; the list itself stays. A list
// that is not as this run wrote it deletes nothing (False).
bool DeleteKillListFiles();

// PELLRECV.LST written from `names` (no names: no file). False when it cannot be written.
bool WriteRemoteFileList(const QStringList& names);

// The store digits of a zip's name: the four characters before its last ".ZIP" (any
// case), as in HBXD121409300013.ZIP or HBXD0013.ZIP12140930OLD ("0013"); empty when the
// name holds no ".ZIP" or fewer than four characters before it. A time stamp before them
// never counts.
QString ZipStoreDigits(const QString& name);
// Whether a zip that store `fourDigits` ("0012") left may be kept as its own: its store
// digits are the store's. A direct transfer (HBXD...), which a store writes for the store
// that receives it and which names that store, counts as the sender's.
bool IsFileOfStore(const QString& name, const QString& fourDigits);

// The name a zip takes where `name` is taken already (a copy waits there that its receiver
// has not imported, or another sender's of the same minute): the next stamp minute of
// <code><MMDDhhmm><store>.ZIP that `taken` does not hold (a plain <code><store>.ZIP takes
// the stamps from the clock's minute on), so nothing ever goes over a package not yet
// taken in and the name still shows its kind and store;
// `step` -1 counts back instead (for a copy older than the one of its name). A name
// already free comes back as it is; "" when no name of the kind is free in a day's
// minutes or `name` is no zip's name.
QString FreeZipName(const QString& name, const std::function<bool(const QString& name)>& taken, int step = 1);
// A zip that an older peer put aside on a server, <zip name><MMddhhmm>OLD: the zip's name;
// "" for any other name.
QString SetAsideZipOf(const QString& name);
// Gives every put-aside zip (<prefix>*<store>.ZIP<MMddhhmm>OLD) waiting in `folder` a zip's
// name again, so that the receive tasks take it: the free names before the one it was put
// aside from, the first put aside the earliest, as they were made. Returns the names given.
QStringList RestoreSetAsideZips(const QString& folder, const QString& prefix, const QString& store);
// The zip of `folder` of the kind and store of `name` (its first four characters and its
// store digits) under `name` or a free name a road may have given it (a later stamp; any
// stamp for a plain name) that holds the very bytes of the file `file`: its name, "" when
// none does.
QString FindSameZip(const QString& folder, const QString& name, const QString& file);
// Places the received file `temp` as `target` without ever going over a file of its name:
// one of the same bytes waiting there already is the very package (a sender that was
// stopped before it heard it had arrived sent it again), and `temp` goes; one that differs
// keeps its place and `temp` takes the next free name (FreeZipName); a put-aside
// ...ZIP<MMddhhmm>OLD keeps its own name, or when another holds it takes the free name
// before its zip's; a file that is no zip replaces one of its name, as before. True when the file is in place;
// `placedAs` (when given) is the full path it is found at, `error` says why not.
bool PlaceReceivedZip(const QString& temp, const QString& target, QString* placedAs = nullptr, QString* error = nullptr);
// What a log line of a received `name` adds when it was placed as `placedAs` (a path) under
// another name: " As <name>"; "" when the names agree.
QString PlacedAsText(const QString& name, const QString& placedAs);
// The name a file takes on a server while it is sent: ~<name>.<owner>.tmp, the owner this
// process (rk_WorkFiles::OwnerTag); no pattern of a receiver takes it.
QString OwnedRemoteTemp(const QString& name);
// True for such a name whose owner is a process of this machine that no longer runs: what
// a killed send left on the server, which the next send of this machine removes.
bool IsDeadOwnersTemp(const QString& name);

// The lines of this run's list file of the program folder; empty when it is missing.
// Empty too, and `refused` (when given) says why, when the list is not as this run wrote it.
QStringList ReadList(const QString& listName, QString* refused = nullptr);

}  // namespace pellExportFiles_Ops
