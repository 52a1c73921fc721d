#pragma once
// The files a site keeps for itself, known by their names, and the names Windows would
// not keep as given. One rule for both roads of a bundle of ordinary files: a bundle the
// site makes never carries them, and a bundle the site receives never places a file
// under such a name (a received journal or WAL file beside the database would be
// replayed into it; a received settings file or task list would change what the site
// does).
#include <QString>
#include <QStringList>

namespace pellSiteFiles {

// Who owns a file name at a site.
enum class Owner {
    None,         // nobody: an ordinary file (a picture, a document)
    Database,     // the embedded database and the engine's companions (-journal, -wal, -shm)
    Settings,     // ZOL.INI and other .INI files, STORES.PTH, the .SET files
    Log,          // PELLLOG.ZOL, SQLERR.log, Login.zol, the trace files, any .LOG
    List,         // task lists and definitions, store and send lists (.TSK .TSD .LST .FIL .SND .UFL)
    Program,      // the programs and what they ship (DefaultSalesCodes.txt, PELL.chm), work folders
    Exchange,     // exchange files: .EXP, .ZIP (and put-aside zips), .ERROR, .ZOL
    HotKeys,      // the hot-key sets HKSET*.SDF (the hot-key bundle's own)
    InternalUse,  // INTUSE.ZOL (the internal-use-code import's own)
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

private:
    QStringList databases_;
};

// True when `part` (one file or folder name) is one Windows keeps as given: not empty,
// not "." or "..", no trailing dot or blank, no device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, also with an extension), none of < > : " / \ | ? * and no control character.
bool IsPortableName(const QString& part);

}  // namespace pellSiteFiles
