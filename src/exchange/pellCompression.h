#pragma once
// Zipping and unzipping of exchange files. Every zip of zolPell goes through here.
//
// Names of zipped exchange files, in the folder of their .EXP:
//   stamped  <code><MMDDhhmm><store>.ZIP   HBDP121714300012.ZIP
//   plain    <code><store>.ZIP             HBDP0012.ZIP
//   put aside <plain name><MMDDhhmm>OLD    HBDP0012.ZIP12171430OLD
//             (<plain name><MMDDhhmm>-<n>OLD, n from 2, when a copy of that minute is there)
//
// A zip is written under a temporary name in its folder and renamed into place; an
// existing zip is never written over. The archive is written entry by entry (its central
// directory spooled), so that a bundle of many files holds no more memory than a small
// one; the bytes are those libzip writes for the same files, and libzip writes an archive
// that could pass 4 GiB. A file of 1 MiB or more is deflated on all cores (pellDeflate)
// and that stream stored as it is; smaller files are deflated in one piece. Both give the
// same entry headers, and either way the caller's event loop keeps running. A received zip is expanded into a private work
// folder first, and only bare-named (or, when folders are kept, contained) entries that
// the caller expects are moved on; nothing received replaces the site's own settings
// files or task lists.
#include "exchange/pellDeflate.h"
#include "exchange/pellSiteFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

// What the zip component reports while it works. The default writes the activity lines
// of the main window's list (not logged) and yields to the event loop; a window may
// derive from it to drive a progress bar. Everything runs on the caller's thread.
class pellZipEvents {
public:
    virtual ~pellZipEvents();
    virtual void fileZipping(const QString& name, const QString& detail);    // "Zipping: "
    virtual void fileUnzipping(const QString& name, const QString& detail);  // "Unzipping: "
    virtual void fileSkipping(const QString& name, const QString& reason);   // "Skipping: "
    virtual void fileError(const QString& name);                             // "Zip Error with File: "
    // Often during a job, fraction 0..1 of the whole; the default yields to the event loop.
    virtual void progress(double fraction);
    // At the end of every zip or unzip that ran (also a failed one), with the file count.
    virtual void completed(int fileCount);
};

namespace pellCompression {

// Number of files the last zip or unzip reported at its end (never reset here).
extern long glZipFileCount;
// True once a job completed; ZipListedFiles sets it False before it zips.
extern bool gbZipStatusSeen;

// Installs the receiver of the component's events (nullptr: the default lines).
// The caller keeps ownership; it must outlive its installation.
void setEvents(pellZipEvents* events);

// "MMDDhhmm" of a moment.
QString StampText(const QDateTime& when);
// code + "MMDDhhmm" + store as four digits (at least) + ".ZIP".
QString StampedZipName(const QString& code, int store, const QDateTime& when);
// code + store as four digits (at least) + ".ZIP".
QString PlainZipName(const QString& code, int store);
// plain name + "MMDDhhmm" + "OLD"; a copy after the first of a minute: plain name +
// "MMDDhhmm" + "-" + copy + "OLD".
QString PutAsideName(const QString& plainName, const QDateTime& when, int copy = 1);
// The put-aside copies of one plain name a folder keeps (the most recent ones), and the
// copy numbers a put-aside of one minute may take.
inline constexpr int kPutAsideKept = 3;
inline constexpr int kPutAsideTries = 100;

// Expands a zip. `zipName` gets ".ZIP" when it does not end so; a bare name is looked
// for in `targetFolder`. With keepFolders False the bare-named entries go into the data
// folder; with it True the entries keep their folders under `targetFolder` (the data
// folder when that folder does not exist). `expected` lists the names or patterns the
// caller takes (empty: every entry). Unsafe entries (a folder part without keepFolders,
// "..", an absolute path, a drive, a colon) and entries that would replace the site's
// settings files are refused and reported. Both reference arguments come back as they
// went in. True when every entry taken was expanded and none was refused.
// Every unzip (this one, UnzipBundle, every kind of package) refuses a zip, expanding
// nothing, that would expand beyond 16 MiB and beyond 200 times its own size, or beyond
// 16 GiB: by its directory's sizes, and by the bytes inflated.
// Each file is placed by a rename from a work folder on the destination's file system,
// after every destination was checked (no file where a folder of its path goes, no folder
// where it goes, every folder writable); a rename that still fails puts back what the
// files placed before it replaced, so a zip is placed whole or not at all.
bool UnzipFile(const QString& zipName, QString& targetFolder, bool& keepFolders,
               const QStringList& expected = {});

// Expands a bundle of ordinary files (a zip other than an exchange package) into
// `folder`, every entry by its bare name (with keepFolders, by its relative name, its
// folders made under `folder`), replacing files of the same names. All or nothing: an
// entry with a folder part (unless keepFolders), "..", an absolute name, a drive or a
// colon, one named like the site's own settings files or task lists, or one that would
// land on a file of `protectedPaths` (the database) is refused, and then nothing is
// placed. Entries whose names match none of `expected` (empty: every entry) are passed
// over. True when every entry taken was placed; the reason is shown and logged otherwise.
// Also refused: an entry whose path has a part Windows would not keep as given (a
// trailing dot or blank, a device name, a reserved character), one with a part, folder or
// file, whose name another owner has at this site (pellSiteFiles: the database and its
// journal, WAL and shared-memory files, settings, logs, lists, exchange files, another
// kind's files) unless it is `own`, the bundle's own kind, and one whose data is a
// database (the SQLite header), whatever its name.
bool UnzipBundle(const QString& zipPath, const QString& folder, const QStringList& protectedPaths = {},
                 bool keepFolders = false, const QStringList& expected = {},
                 pellSiteFiles::Owner own = pellSiteFiles::Owner::None);
// UnzipBundle into a work folder of the caller's own, which nothing else reads and from
// which the caller moves the entries on: they are written straight into it rather than
// through a work folder of the unzip's own (one rename a file less). After a False the
// folder may hold some of them; the caller drops it.
bool UnzipBundleIntoWorkFolder(const QString& zipPath, const QString& workFolder, const QStringList& protectedPaths = {},
                               bool keepFolders = false, const QStringList& expected = {},
                               pellSiteFiles::Owner own = pellSiteFiles::Owner::None);

// Zips `source` (a file, a wildcard spec, or in list mode the last wildcard line of the
// list, possibly empty) into zipBase + ".ZIP". An earlier unimported zip of the plain
// name is put aside first (RenameUnimportedZip); in list mode (a bundle, whose files were
// taken as sent when it was made) its files go with the new zip, each unless the new one
// carries a file of that name. Every failure is shown and logged with
// its reason. A stamped base whose zip exists already moves on by a
// minute (zipBase comes back changed). In list mode zipBase comes back as the eight
// characters after its folder. After a good zip a single source file is deleted unless
// keepSource. True when a zip was written.
bool ZipFiles(QString& source, QString& zipBase, bool listMode, bool keepSource, bool preservePaths);
// The next ZipFiles of a single source file takes `companion` (a file of the source's folder)
// into the zip beside it, and removes it with the source.
void ZipWith(const QString& companion);

// Renames folder/base.ZIP, when present, to a put-aside name no file has (shown and
// logged), then keeps the kPutAsideKept most recent put-aside copies of that name. False
// only when a file was there and could not be put aside: the line logged says why.
// `putAsidePath`, when given: the put-aside copy's path (blank when none was made).
bool RenameUnimportedZip(const QString& base, const QString& folder, QString* putAsidePath = nullptr);
// RenameUnimportedZip, but for the whole set of a kind (pellExchangeKinds::IsWholeSetZip):
// an unimported older zip of the name is replaced by the one about to be made, as it holds
// nothing the new one does not. False (said and logged) when it cannot be removed.
bool SetAsideUnimportedZip(const QString& base, const QString& folder);
// Removes the put-aside copies of plainName in folder beyond the kPutAsideKept most
// recent (by the time their zip was written), each with a logged line.
void RemoveOlderPutAsides(const QString& folder, const QString& plainName);

// Zips the files a list file names (one per line; a line with "*" stands for every file
// it matches) into zipBase + ".ZIP". `onOrAfterDate` ("M/d/yyyy", or blank) leaves out
// older files; `excludeSpec` (blank: none) leaves out matching names. Nothing happens for
// a blank or missing list file. zipBase comes back as the zip's name without folder.
// Kept paths are taken relative to `pathsBase` when the list holds no wildcard line
// (blank: the data folder). True when the zip was written.
// Every bundle of either side is made here, and none carries the site's own files
// (pellSiteFiles::Judge::ownerOfFile), nor a file under a kept folder named like one
// (Judge::ownerOfEntry), other than those of the bundle's kind `own`; a link
// is followed only to a file of the folder it was listed from (with sub-folders, of its
// tree); a name a site on Windows would not keep stays too. Each file left behind is shown
// and logged ("Skipped [<path>]: ..."). When nothing is left there is no zip and the
// failure line says so.
bool ZipListedFiles(const QString& listFile, QString& zipBase, const QString& excludeSpec,
                    const QString& onOrAfterDate, bool preservePaths, const QString& pathsBase = QString(),
                    pellSiteFiles::Owner own = pellSiteFiles::Owner::None);

// Offers the deflated stream of `path` made while the file was written (pellDeflate::
// Deflater, its result `deflated`), kept in the temporary file `stream`: the file's zip
// takes it instead of deflating the file again, when the file is still exactly as it was
// offered (the same file, size and modification time) and large enough to be deflated on
// the workers. Otherwise, or when no zip takes it, the stream is dropped (and deleted).
void OfferDeflated(const QString& path, std::unique_ptr<QTemporaryFile> stream, const pellDeflate::Result& deflated);
// Hands the stream offered for `from` over to `to`, a copy of it just made: the copy's zip
// may take it then (the bytes are checked as for any offer), `from`'s no longer. False,
// nothing moved, when no stream is offered for `from`, or `from` changed since.
bool CarryOffered(const QString& from, const QString& to);

// Tests: a fixed clock (an invalid value restores the real one), and a fresh start of
// the module state (events, component settings, counters, clock).
void setClockForTests(const QDateTime& now);
// Tests: the archive written by libzip (True) instead of entry by entry, to compare them.
void setLibzipWriterForTests(bool on);
// Tests: archives read by libzip (True) instead of entry by entry, to compare them.
void setLibzipReaderForTests(bool on);
// Tests: what a zip may expand to (see UnzipFile): as it likes up to `freely` bytes, then
// up to `ratio` times its own size, never beyond `atMost`. reset() restores the defaults.
void setExpansionLimitsForTests(quint64 freely, quint64 ratio, quint64 atMost);
void reset();

}  // namespace pellCompression
