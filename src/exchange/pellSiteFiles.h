#pragma once
// The files a site keeps for itself, known by their names, what they are and where they
// lie, and the names Windows would not keep as given. One rule for both roads of a
// bundle of ordinary files: a bundle the site makes never carries them, and a bundle the
// site receives never places a file under such a name (a received journal or WAL file
// beside the database would be replayed into it; a received settings file or task list
// would change what the site does).
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace pellSiteFiles {

// Who owns a file at a site.
enum class Owner {
    None,         // nobody: an ordinary file (a picture, a document)
    Database,     // the embedded database and the engine's companions (-journal, -wal, -shm)
    Settings,     // ZOL.INI and other .INI files, the settings file and its key, STORES.PTH,
                  // known_hosts, the .SET files
    Log,          // PELLLOG.ZOL, SQLERR.log, Login.zol, the trace files, any .LOG
    List,         // task lists and definitions, store and send lists (.TSK .TSD .LST .FIL .SND .UFL)
    Program,      // the programs and what they ship (DefaultSalesCodes.txt, PELL.chm), their
                  // lock files, work folders, and every file of the program folder
    Exchange,     // exchange files: .EXP, .ZIP (and put-aside zips), .ERROR, .ZOL
    HotKeys,      // the hot-key sets HKSET*.SDF (the hot-key bundle's own)
    InternalUse,  // INTUSE.ZOL (the internal-use-code import's own)
    System,       // a file of the system's own folders (/etc, /usr, /proc ...; on Windows the
                  // Windows and program folders), or one that is no regular file
    OtherSite,    // a file of another site's data folder (one STORES.PTH gives another
                  // store) or of its sub-folders
};

// The owner of the bare file name `fileName` (case ignored). The database is known by the
// name the settings give it (DATABASE/DBName) and by the open SQLite connection's file.
Owner OwnerOf(const QString& fileName);
// The owner as a word for log lines: "database", "settings", ...
QString OwnerText(Owner owner);
// True when a bundle whose own files are `own` may carry or place `fileName`: it is
// nobody's or the bundle's own.
bool MayTravel(const QString& fileName, Owner own = Owner::None);

// OwnerOf and MayTravel for many names in a row (a bundle of thousands of files): the
// database's names are read from the settings and the connection once, when it is made,
// not for every name.
class Judge {
public:
    Judge();
    Owner ownerOf(const QString& fileName) const;
    bool mayTravel(const QString& fileName, Owner own = Owner::None) const;
    // The owner of a bundle's entry ("/" between folders): of the first of its parts, folder
    // or file, that is somebody's other than `own` (Owner::None when every part may travel).
    // A folder is known by the same names as a file: a folder zol.db-journal beside the
    // database is read as its journal, one named SQLERR.log keeps the log from being written.
    Owner ownerOfEntry(const QString& entry, Owner own = Owner::None) const;
    // The owner of the file at `path` (an existing regular file, or a link to one) for a
    // bundle the site makes: the owner of its name, else of its real file's name (a link
    // followed), else what the real file is (this site's database, log, settings file, its
    // key, the SFTP key and known hosts the settings name, every file of the program and
// settings folders, and each file of the data and station folders that its name makes
// somebody's), else where it lies: the
    // program folder's files are the programs', the settings folder's the settings'; in
    // this site's data folder (and its sub-folders) a file is judged by name alone; in
    // another site's data folder (STORES.PTH, the nearest holding folder deciding) it is
    // that site's; elsewhere the system's folders are the system's, and any other file
    // nobody's. The site's own files are known by their identity (device and inode) too, so
    // a hard link under another name is theirs; and a file in the SQLite format is a
    // database's, whatever its name.
    Owner ownerOfFile(const QString& path) const { return ownerOfFile(QFileInfo(path)); }
    // The same for a file whose information the caller holds (its look-ups kept).
    Owner ownerOfFile(const QFileInfo& file) const;

private:
    Owner ownerOfName(const QString& fileName) const;
    // Adds the site's own files of its data, station, program and settings folders.
    void collectSiteFolders(std::vector<std::pair<QString, Owner>>& into) const;
    Owner ownerOfFolder(const QString& realFolder) const;

    QStringList databases_;
    QStringList databaseFiles_;  // the database's file names: a name that begins so is its too
    // The last name judged (a bundle's entry is asked about twice, for the site's files and
    // for what the bundle may carry) and its owner.
    mutable QString lastName_;
    mutable Owner lastOwner_ = Owner::None;
    // Made on the first ownerOfFile: the real paths of the site's own files and folders.
    mutable bool placed_ = false;
    mutable std::vector<std::pair<QString, Owner>> files_;
    // The same files by device and inode.
    mutable QHash<QPair<quint64, quint64>, Owner> identities_;
    mutable QString dataFolder_, programFolder_, settingsFolder_;
    mutable QStringList otherSites_;
    mutable QHash<QString, Owner> folders_;  // the verdict of each real folder met
    mutable QString lastFolder_, lastRealFolder_;  // the folder of the file before, and its real path
};

// True when `link`, a symbolic link, names a regular file that lies in `folder` (a real
// folder, links resolved), or with `subfolders` in one of its sub-folders.
bool LinkStaysIn(const QString& link, const QString& folder, bool subfolders);

// True when `part` (one file or folder name) is one Windows keeps as given: not empty,
// not "." or "..", no trailing dot or blank, no device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, COM and LPT with a superscript 1, 2 or 3; alone, or before a dot, blanks between
// or not), none of < > : " / \ | ? * and no control character.
bool IsPortableName(const QString& part);
// True when every part of `entry` ("/" between folders) is a portable name.
bool IsPortableEntry(const QString& entry);

// True when `header`, the first bytes of a file, begin as a SQLite database does (the
// 16-byte "SQLite format 3" and its NUL): a copy of a site's database under any name.
bool IsDatabaseHeader(const QByteArray& header);
inline constexpr qsizetype kDatabaseHeaderSize = 16;

// The log lines of a file a bundle leaves behind, shown and logged where it is left out:
// "Skipped [<path>]: a file of <owner> never leaves the site", "... it leads outside its
// folder", "... not a name every site can keep".
QString KeptBackText(const QString& path, Owner owner);
QString OutsideText(const QString& path);
QString NotPortableText(const QString& path);
// "Not sent [<path>]: [<other>] of the bundle has its name; the bundle is not made" (two
// files of one name from different folders: the receiver would keep one for both).
QString SameNameText(const QString& path, const QString& other);

}  // namespace pellSiteFiles
