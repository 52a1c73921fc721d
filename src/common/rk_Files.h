#pragma once
// Path and file routines, and the platform layer's file helpers.
//
// A path "ends with a backslash" when it ends with a separator: the native one, or "\"
// (as in paths written on Windows). gfs_AddBackslash appends the native separator.
// Files are found as on Windows: when no entry has the exact name, an entry whose name
// matches without regard to case is taken (gfs_FindNoCase); the existence, deletion and
// date routines all work that way.
#include "common/FileDateRecord.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace rk_Files {

// The bytes a system call is given for `path` (UTF-8 on Linux): every call below Qt's own
// file API takes its names from here, whatever letters they hold; nothing converts a path
// through the C++ locale, which a program that sets none has as "C" (ASCII only).
QByteArray gfs_NativeName(const QString& path);

// The path with one separator appended unless it already ends with one; a path that is
// empty or all blanks comes back unchanged.
QString gfs_AddBackslash(const QString& path);
// The path less one trailing separator; a path that is empty or all blanks comes back
// unchanged.
QString gfs_RemoveBackslash(const QString& path);
// `name` + `ext` (".TSK") when its last four characters hold no "."; "" for an empty or
// all-blank name; otherwise the name unchanged.
QString gfs_AddDefaultExt(const QString& name, const QString& ext);
// The part after the last separator or ":"; the whole path when there is none or it is
// the first character.
QString gfs_FileNameOnly(const QString& path);

// True when a file (not a folder) of that path exists, its name matched without regard
// to case. Never throws.
bool gfb_FileExistsFso(const QString& path);
// Deletes the file when it exists and is not read-only. True only when the file existed
// and is gone; a read-only file, or one that could not be removed, stays and gives False.
bool gfb_DeleteFileFso(const QString& path);
// Deletes the file when the path is not empty and the file exists; reports nothing.
void gp_KillIfExists(const QString& path);
// Writes the file's last-write time (local time, to the second) into rec.LastWrite and
// returns True; a missing or unreadable file gives False and leaves rec untouched.
bool gfb_GetFileDate(const QString& path, FileDateRecord& rec);
// True when trimming the blanks off both ends changes the text's length.
bool gfv_HasOuterBlanks(const QString& text);
// The share name ("\\server\share") of a mapped drive ("X:"), or "Drive Letter Not
// Found". Paths on systems without drive letters come back as they are.
QString gfs_DriveToUNC(const QString& drive);

// The data folder of the running program: what the source installed by the station's
// data-path object gives ("" while none is installed). Lets the common windows (the print
// preview) start in the data folder in every program.
void gp_SetDataFolderSource(std::function<QString()> source);
QString gfs_DataFolder();

// ---- Platform layer ----

// The real path of an existing file or folder whose every part matches `path` without
// regard to case (the exact name wins when both exist); "" when there is none.
QString gfs_FindNoCase(const QString& path);
// The real name of an entry of `folder` whose name matches `name` without regard to
// case (the exact name first); "" when there is none.
QString gfs_FindNameInFolder(const QString& folder, const QString& name);
// gfs_FindNoCase(path), or `path` itself when nothing matches: the name to open.
QString gfs_RealPath(const QString& path);
// "" when `folder` is a folder this program can reach; otherwise why not, in the
// system's words ("No such file or directory", "Not a directory", "Permission denied").
QString gfs_FolderUnreachable(const QString& folder);
// "" when this program can write into the existing `folder` (a file of a few hundred
// bytes is made, written and removed); otherwise why not, in the system's words ("Read-
// only file system", "No space left on device", "Permission denied", "Not a directory").
QString gfs_FolderWriteFailure(const QString& folder);

// Appends `bytes` to the file `path` (created when missing) whole or not at all: what a
// write the system cuts short (a full disk) left is taken back, so a log never keeps half
// a line. On failure `error` (when given) says why, in the system's words.
bool gfb_AppendWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A text file that is only ever appended to, kept bounded: when it holds `atBytes` or more,
// it is rewritten (gfb_SaveFileAtomic) as `head` followed by the whole lines within its last
// `keepBytes` bytes. True when it was cut back; a file below the size, missing or unreadable
// is left as it is.
bool gfb_CutBackToTail(const QString& path, qint64 atBytes, qint64 keepBytes, const QByteArray& head = {});

enum class SaveMode {
    Replace,     // an existing file is replaced in one step
    NoOverwrite  // an existing file is left alone and the save fails
};
// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and
// renames it into place, so readers see the old file or the new one, never half. An
// existing file found without regard to case is the one replaced (a link: the file it
// names); a read-only one is not. On failure nothing of the new file is left and
// `error` (when given) says why.
bool gfb_SaveFileAtomic(const QString& path, const QByteArray& bytes, SaveMode mode = SaveMode::Replace,
                        QString* error = nullptr);
// For writers that stream: a new, unused temporary name in the folder of `path`
// ("~" + its name + "." + random hex + ".tmp").
QString gfs_TempNameBeside(const QString& path);
// Removes the temporaries of gfs_TempNameBeside(path) (or their owned form, made by
// rk_WorkFiles::OwnedTempNameBeside) that a writer of `path` killed before it could rename
// or remove them left behind: only names of exactly that pattern, and none whose owner
// still runs. The one writer of a file calls it before it makes its own temporary. The
// number removed.
int gp_RemoveStaleTempsBeside(const QString& path);
// Flushes the finished file `temp` to disk and renames it to `path` (gfb_SaveFileAtomic's
// last step). On failure `temp` is left for the caller to remove.
bool gfb_MoveIntoPlace(const QString& temp, const QString& path, SaveMode mode = SaveMode::Replace,
                       QString* error = nullptr);
// As gfb_MoveIntoPlace without the flush: for a file that is only a step toward another
// that is flushed itself (an exchange file zipped and deleted at once).
bool gfb_RenameIntoPlace(const QString& temp, const QString& path, SaveMode mode = SaveMode::Replace,
                         QString* error = nullptr);

#ifdef Q_OS_UNIX
// Writes all `n` bytes to the open file `fd`, through short writes and interruptions; False
// when the system refused some (errno says why).
bool gfb_WriteAll(int fd, const char* data, qint64 n);
#endif

// Files moved by name from one folder into another within one file system, each folder
// opened once: a bundle of many files walks neither folder's path again for every file,
// nor asks of each target whether it is there before the move. A name is relative to the
// folders (it may name a subfolder both have). Replace: a file of that name in `to` is
// replaced; NoOverwrite: the move fails instead, in the one step of the move itself.
class FolderMove {
public:
    FolderMove(const QString& from, const QString& to);
    ~FolderMove();
    FolderMove(const FolderMove&) = delete;
    FolderMove& operator=(const FolderMove&) = delete;
    // False when the file could not be moved; `error` (when given) says why (the system's
    // words for it).
    bool Move(const QString& name, SaveMode mode, QString* error = nullptr) const;

private:
    QString from_, to_;
    int fromFd_ = -1, toFd_ = -1;
};

// Copies the bytes of the file `from` into the new file `to` (which must not exist; it
// takes the source's permissions) with the kernel's copy (copy_file_range), or a buffered
// copy where the kernel cannot copy between the two. Not flushed: the caller renames it
// into place with gfb_MoveIntoPlace. On failure nothing of `to` is left and `error`
// (when given) says why.
bool gfb_CopyFileData(const QString& from, const QString& to, QString* error = nullptr);
// True when both files can be read and hold the same bytes.
bool gfb_SameBytes(const QString& a, const QString& b);
// Copies the file `source` over `path` through a temporary file beside it, so `path` is
// the old file or the whole copy, never half. False when the copy could not be made;
// `error` (when given) then says the system's reason.
bool gfb_CopyIntoPlace(const QString& source, const QString& path, QString* error = nullptr);
// Tests: False makes gfb_CopyFileData take the buffered copy at once.
void SetKernelCopyForTests(bool allowed);

// The program-state folder: the folder named by the registry value PATHS/ProgramFolder of
// "ZOL Settings" when it is set, else the executable's folder; no trailing separator.
QString gfs_ProgramFolder();

}  // namespace rk_Files
