#pragma once
// What keeps an import crash-safe, for every module that reads received packages into
// the database (the stores' imports of the hub's files, the hub's imports of the stores'
// files):
// - a package is read inside one transaction: a run that dies half-way leaves the
//   tables as they were before that package, and the package to the next run;
// - each row is saved inside its own savepoint: a row that cannot be saved is rolled
//   back alone, the others stay;
// - a package that was not imported is kept beside it as <base>.ERROR, or
//   <base>.<n>.ERROR when that name is taken, so an earlier .ERROR is never written over
//   and never stops the run;
// - a package is expanded into a private work folder that the next run clears when a
//   run died with it.
#include "common/zolError.h"
#include "exchange/pellPackageOrder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace pellImportPackage {

// The error numbers of an import's error line.
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kDatabaseCallFailed = 3146;

// Raises "Path/File access error [what]" (error 75).
[[noreturn]] void FileError(const QString& what);

// A package refused whole for a fault of its own (a value its rows carry that no table here
// can hold): raised inside ReadInTransaction's `read`, it rolls the package back, and the
// import keeps the package aside with the reason.
class PackageFault : public zolRuntimeError {
public:
    explicit PackageFault(const QString& reason) : zolRuntimeError(kDatabaseCallFailed, reason) {}
};

// Runs `read` inside one transaction and commits what it saved. An exception from `read`
// rolls the whole package back and goes on to the caller; a transaction that cannot be
// begun or committed, and a statement of `read` refused for a reason of this site
// (ZolDBRK_MSDE::SiteRefusal: the disk full, the database gone, a lock), raise error 3146
// (nothing of the package stays; the caller leaves the package as it arrived). When `keep`
// is given and says False after the read (a read that was stopped), the whole package is
// rolled back instead.
void ReadInTransaction(const std::function<void()>& read, const std::function<bool()>& keep = {});

// Saves one row inside its own savepoint: True when `save` gave True and the savepoint
// was released; otherwise the row is rolled back alone and `error` holds the text of an
// error `save` raised (blank when it returned False).
bool SaveRow(const std::function<bool()>& save, QString& error);
// SaveRow's end, for a row whose savepoint was begun (BeginTrans) and its writes made
// apart: the savepoint released when `saved`, else the row rolled back. True when released.
bool EndRow(bool saved);
// Runs `save` without a savepoint: its result, False with `error` holding the text of an
// error it raised.
bool TrySave(const std::function<bool()>& save, QString& error);

// Moves `path` to the first free name of <base>.ERROR, <base>.2.ERROR, ...; returns that
// name without its folder. Raises error 75 when the file cannot be moved.
QString KeepAsError(const QString& base, const QString& path);
// A package the site refused (a bundle that was not placed), kept as KeepAsError keeps it,
// and said once in the activity list and the log: "<zip> Not Imported - Kept as <name>".
// Raises error 75 when it cannot be moved.
void KeepRefusedPackage(const QString& base, const QString& zipPath);

// What became of a stamped package the site took in before: a package is applied once, and
// never over the rows a newer package of its kind and store already set, whatever brings
// it again or late (a sender that died before it saw the receipt, a server that kept it).
// The book is the data folder's ZIPTAKEN<store>.ZOL: the newest packages taken in of each
// kind, by stamp and digest.
// A package that carries its maker's identity is judged by its maker's order instead
// (pellPackageOrder), and noted in that book too.
enum class Arrival {
    New,          // newer than every package of its kind taken in: to be imported
    TakenBefore,  // this very package was taken in before
    Late,         // made before the newest package of its kind taken in
    Waiting,      // an earlier package of its maker is missing: left where it is
    Overdue,      // Waiting beyond the nights a gap is waited for
    KeptAside,    // does not fit its maker's order: kept for a person
};
struct ArrivalCheck {
    Arrival arrival = Arrival::New;
    QString newest;  // Late: the name of the newest package of its kind taken in
    QString reason;  // Waiting, Overdue, KeptAside: why, for the log
    // For NoteTaken: the book's key (blank: nothing to note), the stamp and the digest.
    QString key;
    QDateTime made;
    QString digest;
    std::optional<pellPackageOrder::Identity> identity;
};
// Blank-named zips and zips without a stamp or an identity are always New (nothing orders
// them).
ArrivalCheck CheckArrival(const QString& dataFolder, const QString& zipPath);
// Notes the New package `arrival` was judged of as taken in; a note that cannot be saved is
// said in the log.
void NoteTaken(const QString& dataFolder, const ArrivalCheck& arrival);
// For a package found taken before by its maker's order: its note in the stamps' book, when
// a run died between the two notes (a program that knows no identities goes by that book).
void NoteTakenInStampBook(const QString& dataFolder, const ArrivalCheck& arrival);

// The site's files that no received bundle may replace, beyond the settings and task
// lists the zip helper knows by name: the database file (an embedded one) and the log.
QStringList SiteFiles();

// The private work folders of one kind and store in an import folder: "." + prefix + a
// unique tail.
class WorkFolders {
public:
    WorkFolders(QString importFolder, QString prefix);
    // Removes the folders a run that died left behind.
    void RemoveStale() const;
    // A fresh folder (removed with the returned object); raises error 75 when none can
    // be made.
    std::unique_ptr<QTemporaryDir> Make() const;

private:
    QString folder_, prefix_;
};

// The work folders of a store's package of kind `code` (four letters) in `importFolder`:
// ".zolimport-<code><store digits>-<tail>".
WorkFolders ImportWorkFolders(const QString& importFolder, const QString& code, const QString& digits);
// Removes the work folders of every kind of the store (`digits`: its four digits; blank:
// every store) that a killed run left in `importFolder`, so that none stays behind once
// its package is gone. Anything but 1-4 digits or blank removes nothing.
void RemoveStaleImportWork(const QString& importFolder, const QString& digits);

}  // namespace pellImportPackage
