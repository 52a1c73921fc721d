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

// The lines of this run's list file of the program folder; empty when it is missing.
// Empty too, and `refused` (when given) says why, when the list is not as this run wrote it.
QStringList ReadList(const QString& listName, QString* refused = nullptr);

}  // namespace pellExportFiles_Ops
