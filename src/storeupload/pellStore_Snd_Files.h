#pragma once
// Tasks SFILESND, SVRBOSND and SVRBDSND: a store sends the hub ordinary files as one
// bundle per kind, <export folder><code><store>.ZIP without a stamp (STUF "User Files",
// STUO "VRB Orders Files", STUD "VRB DayEnd Files"); a bundle still waiting is put aside
// first. The files are those the list file (FILE=, default UFILES.UFL in the task-list
// folder) names, one name or wildcard pattern a line; LIST= (names separated by ";"; the
// VRB kinds: a folder, every file of it when it holds no "*") rewrites the list first,
// each name on its own line and, unless absolute, under the export folder. With
// USEDATE=Y only the files dated on or after the last send (<code>SND.SET in the
// task-list folder, "[PRIORDATE]" and the date) go. The date is written only after a
// good zip, so files a failed run did not send go with the next one.
//
// Whatever the list names, the site's own files stay behind (the rule of every bundle,
// in pellCompression::ZipListedFiles): its database, settings, logs, lists, exchange
// files, the program and settings folders' files, a link out of its folder, a file of
// the system or of another store's data folder; each is named in the log. A run left
// with nothing to send makes no bundle and fails.
//
// The upload frame serves the header, the parameters and the store check; there is no
// table, payload or mark. A run whose names find no file shows "No There's no files to
// export Exported [<list>]" and is no failure.
#include "storeupload/pellStore_Snd_Frame.h"

#include <QStringList>

namespace pellStore_Snd_Files {

class FilesUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    // `folderList`: LIST= names a folder (the VRB kinds).
    FilesUpload(pellStore_Snd_Frame::UploadKind kind, bool folderList);
    // The frame's keys, then LIST=, FILE= (blank: "UFILES.UFL") and USEDATE=.
    void ReadParameters() override;
    // The store check, then ExportFiles.
    bool SendToStores() override;
    // The bundle of the kind's code; True when it was zipped.
    bool ExportFiles();
    // The names of LIST=, each trimmed and, unless absolute, under the export folder.
    QStringList ListedNames() const;
    // The date text of <code>SND.SET (blank when there is none); WriteLastSentDate
    // rewrites it with today's date.
    QString ReadLastSentDate() const;
    bool WriteLastSentDate() const;
    // <task-list folder><code>SND.SET.
    QString DateFilePath() const;

protected:
    void OpenTables() override {}

private:
    bool folderList_;
    QString list_, file_, useDate_;
};

// True when a name is absolute for a list: a path from the root, with a drive ("C:\..."),
// or its third character a backslash.
bool IsAbsoluteName(const QString& name);

FilesUpload& userFiles();
FilesUpload& orderFiles();
FilesUpload& dayEndFiles();
bool RunTask();
bool RunOrdersFilesTask();
bool RunDayEndFilesTask();

}  // namespace pellStore_Snd_Files
