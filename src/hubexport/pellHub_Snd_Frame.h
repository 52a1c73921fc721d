#pragma once
// The frame every hub export follows: read the task's parameters, open the kind's
// table, select its rows, write each target store's exchange files
// (<export folder><code><store>.EXP), zip them under one stamp, and report the header,
// the result line and the log line. A kind is data (a Kind); a kind whose steps differ
// overrides the step in a class derived from HubExport, and keeps the frame's error
// handling, store loop, paged selection and send marks.
//
// The selection is read a page at a time along the kind's unique key (or the row
// identity), so memory stays flat whatever the table holds. A kind selects once per run
// into a work list (<code>.SND in the program folder) copied to every store, or per
// store. The store loop takes the store of TOSTORE= (MANUAL= before it), or every line
// of STORES.LST in the program folder (its first four characters, formatted "000#"), or
// every store of the Stores table; a kind may pass over the hub's own store. A store
// counts as exported only when its files were written and zipped; a Stop (gbCancel)
// during the run zips nothing more, discards what was being prepared and makes the run's
// result a failure.
//
// Marked kinds select the rows whose mark column holds "Y" (every row with SENDALL=Y).
// The frame remembers the rows written to every store, each with the print of its values
// as written, and, after the last store's zip was made, sets their mark to the sent value
// in one transaction, on exactly those rows still marked and still holding what was
// written (pellSentMarks): a row another station changes meanwhile keeps its mark and
// goes with the next run. A run with a manual store, SENDALL=Y, a Stop or a store that
// failed leaves every mark set.
//
// A kind is its data, for example
//   k.taskCode = "HDEPTSND"; k.title = "Hub Send Departments"; k.what = "Departments";
//   k.files = {SendFile::Of(pellExchangeKinds::kHubDepartments)}; k.table = tblDept;
#include "common/rk_FileSearch.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellSendFiles.h"
#include "exchange/pellSentMarks.h"
#include "exchange/pellSiteFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace zolDBRK_Frame {
class TableModule;
}
namespace rk_Packed {
class Writer;
}
class zolSqlStatement;
struct zolColumnInfo;

namespace pellHub_Snd_Frame {

using pellExchangeKinds::ZipName;

// The options of one run, from the task's parameter line.
struct Parameters {
    QString store;         // the target store: MANUAL=, else TOSTORE=; blank: the store list
    QString manualStore;   // MANUAL=; in a manual-type run also the target store
    QString fromStore;     // FROMSTORE=
    QString dataFolder;    // DATAPATH= without a trailing separator; blank: this station's
    QString exportFolder;  // EXPORTPATH= with a trailing separator; blank: the data folder
    QString sendAll;       // SENDALL=; only exactly "Y" switches it on
    QString station;       // STATION=, "1" when blank (read, not used)
    QString maxStations;   // MAXSTATIONS=, "1" when blank (read, not used)
    bool sendAllOn() const { return sendAll == QLatin1String("Y"); }
};

// One file a kind sends each store.
struct SendFile {
    QString code;                  // the exchange code: "HBDP"
    ZipName zip = ZipName::Stamped;
    bool append = false;           // collects onto the .EXP a failed zip left behind
    // The file of an exchange kind, named and zipped as the kinds table says.
    static SendFile Of(const char* code, bool append = false);
};

// Where the store loop takes its stores from when the task names none.
// OtherStores: every store of the Stores table other than this site's, whatever its
// number or polling days (pellGlobal::LoadOtherStoreNumbers).
enum class StoreSource { StoreList, StoresTable, OtherStores };

// What one export kind is.
struct Kind {
    QString taskCode{};  // "HDEPTSND"
    QString title{};     // the task title: "Hub Send Departments"
    QString what{};      // the kind text: header "Exporting " + what, result what + " Exported"
    QString header{};    // the header's text after "Exporting " when it is not `what`
    QString site = QStringLiteral("HUB");
    std::vector<SendFile> files{};  // the first carries the selected rows
    int table = -1;    // the table whose rows are sent (its module is the registry's)
    // The selection's condition without WHERE; blank: every row.
    QString where{};
    // Marked kinds: the mark column ("Poll"); rows holding `marked` are selected unless
    // SENDALL=Y and get `sent` after the run.
    QString markColumn{};
    QString marked = QStringLiteral("Y");
    QString sent = QStringLiteral("N");
    // A unique column the selection is paged and the sent rows remembered by; blank: the
    // engine's row identity (the rows then come in the order the table holds them).
    QString pageKey{};
    // With no page key, on a server: the selection is read in one statement handed over a
    // page at a time (one snapshot, in the order a scan of the table gives), not as a list
    // of row identities and a read of each page's own. Only for a kind whose AfterPage runs
    // no statement.
    bool oneRead = false;
    // One selection per run copied to every store (a work list); False: per store.
    bool workList = true;
    bool skipOwnStore = false;
    StoreSource stores = StoreSource::StoreList;
    // Writes the loaded record into the file; unset: the packed record. False stops the
    // file (it is discarded).
    std::function<bool(QIODevice& out, const zolDBRK_Frame::TableModule& record)> writeRow{};
    // Writes a row from its key alone (pageKey's value; invalid for a NULL key): the
    // selection then reads that one column and no record is loaded (a work list of keys).
    // Set instead of writeRow; False stops the file as writeRow's does.
    std::function<bool(QIODevice& out, const QVariant& key)> writeKey{};
    // The activity line while the work list is built; blank: "Creating Item List...".
    QString listActivity{};
    // Whether the run shows the frame's header and its overall result line (a kind run
    // from inside another export, or one that reports per store, shows its own).
    bool showHeader = true;
    bool showResult = true;
    // The rows' order when it is no unique key (an ORDER BY list: "InvUID, QPType, QTY"),
    // so that a store's file comes out the same from the same table; the selection is then
    // read in one streamed statement. Blank: the page key's order.
    QString orderBy{};

    // Variants of the work list and of the task's result.
    // The work list lies in the export folder instead of the program folder.
    bool workListInExportFolder = false;
    QString workListExtension = QStringLiteral(".SND");
    // True: the task returns its stores' result (SendToStores), and fails too when any
    // store failed on the way.
    bool returnsStoreResult = false;
    // A store for which nothing was selected still has its payload zipped when one lies in
    // the export folder (left by a zip that failed): it goes unchanged. The store's result
    // stays False.
    bool zipsLeftPayload = false;

    const QString& code() const { return files.front().code; }
};

// How HubExport::CopyLines passes a text file on. Lines travel in records of `linesPerRecord`; a
// record the source ends inside is left out (`leftOver` tells how many lines).
struct LineCopy {
    int linesPerRecord = 1;
    // The activity line (not logged) of a record, from its lines as text; unset: none.
    std::function<QString(const QStringList& lines)> shown{};
};

// One bundle entry: the file on disk and its name in the zip ("/" between folders).
struct BundleFile {
    QString path;
    QString entry;
};

// The entries of a bundle, packed: each is the folder it was found under (with its
// separator; the entries of one folder share one copy of its text) and its name below
// that folder, the file on disk being the two together. A bundle of 100,000 files holds
// their names' characters and two words each.
class BundleFiles {
public:
    // `inside`: the folder with its separator; `entry`: the name below it ("/" between folders).
    void add(const QString& inside, QStringView entry);
    size_t size() const { return folderOf_.size(); }
    bool empty() const { return folderOf_.empty(); }
    BundleFile at(size_t i) const;

private:
    QStringList folders_;
    rk_FileSearch::PackedNames entries_;
    std::vector<quint32> folderOf_;
};

// Says in the log each text of the row in `record` that holds a character the files cannot
// carry (it went as '?'), `what` the kind: the field and the row, named by the table's first
// key. A writer calls it when rk_Ansi::replacedCount() moved while it wrote the row.
void SayReplacedTexts(const QString& what, const zolDBRK_Frame::TableModule& record);

// The field of a unique key of the record's table (its index) whose text holds a character
// the files cannot carry, or -1. Such a row cannot go: its receiver would know it by the
// '?' form, a key no one gave, and take it for another row or make a new one.
int KeyFieldTheFilesCannotCarry(const zolDBRK_Frame::TableModule& record);
// Says in the log that the row in `record` is not sent for its key field `field`, the row
// named by every unique key of its table (`what` the kind).
void SayKeyNotCarried(const QString& what, const zolDBRK_Frame::TableModule& record, int field);

class HubExport {
public:
    explicit HubExport(Kind kind) : kind_(std::move(kind)) {}
    virtual ~HubExport() = default;

    // The task entry: title, parameters, tables, header, the stores, the result line and
    // its log line. An error raised on the way is shown and logged as "Error: " and its
    // text, and the result line then begins with "No ". False when a target store's file
    // could not be written, copied or zipped, the table or the store list could not be
    // read, an error was raised or the run was stopped; True when every target store was
    // exported or there was nothing to send (no row selected, no store listed).
    bool RunTask();
    // Fills params() from gsTaskParameters. In a manual-type run at a site that is not
    // the hub, a missing store shows "No Store to send, ..." and raises gbCancel.
    virtual void ReadParameters();
    // Builds the work list (work-list kinds), exports every target store, removes the
    // work list, resets the marks. True when the last store was exported; False when
    // nothing was, or the run was stopped.
    virtual bool SendToStores();
    // Work-list kinds: selects the rows into the work list afresh (the table read now,
    // never a list left by an earlier run); False, and no work list, when no row came or
    // the run stopped. Other kinds: True.
    virtual bool BuildSendList();
    // The store's files and their zips; True only when they were made.
    virtual bool ExportStore(const QString& store);
    // Zips the kind's first file of `base` when `zip`; True when the zip was made (or the
    // kind makes none).
    virtual bool ZipExport(bool zip, const QString& base);

    const Kind& kind() const { return kind_; }
    const Parameters& params() const { return p_; }
    Parameters& params() { return p_; }
    // The work list: program folder (or the export folder) + code + ".SND" (or the kind's extension).
    QString WorkListPath() const;
    // <export folder><code><store>, for the kind's first file or the given code.
    QString BaseName(const QString& store) const;
    QString BaseName(const QString& code, const QString& store) const;
    // The zip's base for a store's base name at `when`: the stamp after the code.
    QString ZipBaseName(const QString& base, const QDateTime& when) const;

protected:
    // The files of one store, one per SendFile of the kind.
    struct StoreFiles {
        std::vector<std::unique_ptr<pellSendFiles::ExchangeFile>> files;
        pellSendFiles::ExchangeFile& operator[](size_t i) { return *files[i]; }
        // Closes every file and moves it into place; False when one failed.
        bool Finish();
        // True when a file failed: it has said which and why (ExchangeFile).
        bool AnyFailed() const;
    };
    StoreFiles OpenStoreFiles(const QString& store) const;

    // Steps a kind may add to. Points the kind's tables at the data folder (the module's
    // InitTable); may change `what_`. Errors are raised.
    virtual void OpenTables();
    // After the result line, whatever the run gave. False fails the task (a nested export
    // that failed).
    virtual bool AfterRun() { return true; }
    // The selection's condition: the kind's, and its mark unless SENDALL=Y.
    virtual QString SelectionCondition() const;
    // True when the selected rows go packed into the first file (kinds with writeRow
    // write them themselves).
    virtual bool PacksRows() const { return !kind_.writeRow && !kind_.writeKey; }
    // Called for each row while its page is read (no statement may run): the record is
    // loaded. Unset steps of the kind write it to `files[0]`.
    virtual bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record);
    // Called after each page was read, before the next (statements may run). False stops
    // the selection as failed.
    virtual bool AfterPage(StoreFiles& files) { (void)files; return true; }
    // SayReplacedTexts for this kind.
    void SayReplacedTexts(const zolDBRK_Frame::TableModule& record) const;
    // True, said in the log, when the row loaded in `record` has a key field the files cannot
    // carry: the row is left out of the package (which still goes) and keeps its mark, so it
    // goes once its key is corrected. RowRefused is told of it.
    bool KeyRefused(const zolDBRK_Frame::TableModule& record);
    // A kind that notes its selection elsewhere (the customers' row versions) forgets the row
    // in `record` there, so that the marking leaves it marked. Nothing by default.
    virtual void RowRefused(const zolDBRK_Frame::TableModule& record) { (void)record; }
    // Whether the marks may be reset after a run in which every store was (or was not)
    // exported; the frame has already ruled out manual stores, SENDALL=Y and a Stop.
    virtual bool MayResetMarks(bool everyStoreExported) const { return everyStoreExported; }
    // Whether the run's marks may be reset from the rows it sent, so their keys are kept
    // (a SENDALL=Y or single-store run resets none: a million keys held for nothing).
    virtual bool KeepsSentRows() const {
        return !kind_.markColumn.isEmpty() && !p_.sendAllOn() && p_.manualStore.trimmed().isEmpty();
    }
    // The rows of another table that went with the rows sent and have no mark of their own
    // (none unless a kind sends such): a row is marked only when they too still hold what went.
    virtual pellSentMarks::Children SentChildren() { return {}; }

    // Writes the kind's selection into `files`, remembering the rows written for the
    // marks. The rows written; -1 on an error; `stopped` tells a Stop.
    qint64 WriteSelection(StoreFiles& files, bool& stopped);
    // Writes every row of table t packed into `file`, a page at a time along the table's
    // unique `key` (so in its order). The rows written; -1 on an error; `stopped` tells a
    // Stop (the rows of the pages read before it are written).
    qint64 WriteTable(pellSendFiles::ExchangeFile& file, int t, zolDBRK_Frame::TableModule& m, const QString& key,
                      bool& stopped);
    // Zips each file of `files` that holds bytes under one stamp; the result of each, in
    // the kind's order (False for a file not zipped).
    std::vector<bool> ZipStoreFiles(const QString& store, const std::vector<size_t>& which);
    // The target stores of a run without TOSTORE=: the kind's store source, less the
    // hub's own store when the kind passes it over.
    QStringList TargetStores();
    // This site's own store number (the COMMON row's), as a number text.
    QString OwnStoreNumber() const;
    // Copies the work list to `path` (replacing it); False on any failure.
    // Copies the work list to `path`: only the very list this run wrote (else it says why).
    bool CopyWorkList(const QString& path) const;
    // True when the work list is still the one this run wrote (else `why` says why).
    bool WorkListAsWritten(QString* why) const;
    // False, with the log line "Invalid Store [...]" and the run failed, when the store text
    // cannot stand in a file name.
    bool AcceptStore(const QString& store);

    // Set by any step that could not do its part for a store (a file not written, copied
    // or zipped, a table or store list not read); the task then fails.
    bool failed_ = false;
    Kind kind_;
    Parameters p_;
    QString what_;                    // this run's kind text
    pellSentMarks::SentRows sent_;    // rows every store received, with their prints
    zolDBRK_Frame::TableModule* module_ = nullptr;
    // Set by a TakeStatementRow that left its row out (KeyRefused): its mark stays.
    bool rowLeftOut_ = false;

    // ---- Kinds that read their table in an order of their own, in one read ----
    // The rows of the kind's table satisfying `condition` (blank: every row; `params` its
    // values), in the order `orderBy`, each loaded into the module's record and handed to
    // TakeRow, and remembered for the marks by the engine's row identity. The rows
    // written; -1 on an error; `stopped` tells a Stop seen after a row.
    qint64 WriteOrderedSelection(StoreFiles& files, const QString& condition, const QVariantList& params,
                                 const QString& orderBy, bool& stopped);
    // WriteOrderedSelection's step for each row read (a statement over every column of the
    // kind's table, in order): the row loaded into the module's record, then TakeRow. A kind
    // that writes what it needs straight from the row overrides it, with TakeRow's outcome.
    virtual bool TakeStatementRow(StoreFiles& files, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns);
    // One store of such a kind: its first file (appending or fresh, as the kind says) from
    // WriteOrderedSelection, zipped when it holds bytes (what a failed zip left included).
    // A Stop zips nothing and drops what this run added. True when a row was written and
    // the zip was made.
    bool ExportOrderedStore(const QString& store, const QString& condition, const QVariantList& params,
                            const QString& orderBy);
    // Appends one section of the record to the store's file `file` (the first by default);
    // False (the file failed) when it could not be written.
    bool WriteSection(StoreFiles& files, const pellRecordCodec::SectionLayout& layout,
                      const zolDBRK_Frame::TableModule& record, size_t file = 0);

    // Runs `write` on a buffer and appends what it wrote to `file`, so that the file is
    // written by ExchangeFile::write (which keeps its zip stream) and not by its device;
    // False, and the file failed, when either failed.
    bool WriteThrough(pellSendFiles::ExchangeFile& file, const std::function<bool(QIODevice& out)>& write);

    // ---- Steps several kinds share ----
    // Deletes the store's old exports of `code`: every file of the export folder whose name
    // is <code><store> with any extension (the .EXP, the plain zip and any other), so that
    // the store's files start empty.
    void DeleteOldExports(const QString& code, const QString& store) const;

    // Copies the lines of `source` onto `out` (nullptr: reads and shows them only), each
    // as its bytes (never re-encoded) ended by CR LF; CR LF, a lone CR or a lone LF ends a
    // source line, and a last line without an end counts. Yields to the window system as
    // it goes. The records copied; -1 when the source cannot be read or `out` written;
    // `stopped` tells a Stop, seen after a record was shown and before it was written.
    qint64 CopyLines(const QString& source, pellSendFiles::ExchangeFile* out, const LineCopy& how, bool& stopped,
                     int* leftOver = nullptr) const;
    // One store of a kind that passes a text file on: the lines of `source` copied onto the
    // store's first file (appending or fresh, as the kind says) and zipped when the file
    // holds bytes (what a failed zip left included). A Stop zips nothing and drops what this
    // run added; an empty file is deleted. True when the zip was made.
    bool ExportStoreLines(const QString& store, const QString& source, const LineCopy& how);

    // ---- Kinds that send a bundle of ordinary files ----
    // The regular files of `folder` matching the wildcard `spec` (never hidden ones; with
    // `descend`, those of its sub-folders too, entries relative to `folder`), each a file
    // of `folder` (or a sub-folder) itself: a link that leads outside `folder` is left out
    // and reported ("Skipped [<path>]: it leads outside its folder", activity and log).
    static std::vector<BundleFile> FilesInFolder(const QString& folder, const QString& spec, bool descend);
    // The same files, packed, added to `into` in the same order.
    static void AddFilesInFolder(BundleFiles& into, const QString& folder, const QString& spec, bool descend);
    static BundleFiles PackedFilesInFolder(const QString& folder, const QString& spec, bool descend);
    // Zips `files` into <zip base>.ZIP through pellCompression::ZipListedFiles (an earlier
    // unimported zip of the name is put aside first), the entries as given (`keepPaths`),
    // those older than `onOrAfter` ("M/d/yyyy"; blank: every one) left out. The zip routine
    // reads their names from `listFile`, written afresh (one full name a line). The
    // entries the zip holds; 0 when there was nothing to zip (no zip made); -1 after an
    // error (reported).
    // A file of the site's own (pellSiteFiles: its database and the engine's companions,
    // settings, logs, lists, exchange files, another kind's files) never goes: it is
    // skipped with the line "Skipped [<path>]: a file of <owner> never leaves the site".
    long ZipBundle(const BundleFiles& files, const QString& listFile, const QString& zipBase,
                   bool keepPaths, const QString& onOrAfter = QString());
    // The kind of file that is the bundle's own (the hot-key sets); None for the others.
    virtual pellSiteFiles::Owner BundleOwner() const { return pellSiteFiles::Owner::None; }
    // FROMSTORE=, and STORE= when that is blank (the bundle kinds read it so).
    void FromStoreOrStore();

private:
    void MarkSent(bool everyStoreExported);
    // WriteSelection on a server for a selection paged by the row identity: the identities
    // read once in their order, then each page's rows by its identities. kIdentitiesUnknown
    // (nothing written) when the engine's identities are of a form not known here.
    static constexpr qint64 kIdentitiesUnknown = -2;
    qint64 WriteIdentityPages(StoreFiles& files, int pageRows, bool& stopped);
    // The same selection of a kind with `oneRead`: one statement read a page at a time.
    qint64 WriteIdentityPagesInOneRead(StoreFiles& files, int pageRows, bool& stopped);
    // A selection's page of `rows` rows read: its packed bytes (when given) go to the first
    // file, AfterPage runs, `written` counts them, the window system is served and a Stop
    // seen. -1 after an error, 1 when stopped (`stopped` set), 0 to go on.
    int EndPage(StoreFiles& files, const rk_Packed::Writer* packedPage, qint64 rows, qint64& written, bool& stopped);
    QByteArray rowBytes_;  // WriteThrough's bytes and buffer, kept from row to row
    QByteArray sectionBytes_;  // WriteSection's bytes, kept from row to row
    std::unique_ptr<QBuffer> rowBuffer_;
};

// What a kind that bundles the files of its DATAPATH= folder sends.
struct FolderBundle {
    QString spec;               // the files: "HKSET*.SDF", "*.*"
    bool descend = false;       // the sub-folders' files too, their paths kept in the zip
    QString listName;           // the list the zip routine reads: "HBHKSND.LST"
    bool listInDataPath = false;  // that list in the DATAPATH= folder (else the station's data folder)
    QString word;               // the result word: "HotKey Files"
    // Nothing to send: the result line's text and verb (shown with "No " in front; the run
    // still succeeds); blank: an empty folder sends an empty bundle, and the run fails.
    QString nothingText{}, nothingVerb{};
    QString process{};          // the result line while the stores are zipped (blank: none)
    // Every file of the folder goes: the folder must be one of its own, never the data or
    // program folder nor one holding them ("Invalid <word> Folder [...]", the task fails).
    bool ownFolder = false;
    pellSiteFiles::Owner own = pellSiteFiles::Owner::None;  // the files that are the kind's own
};

// A kind that sends each target store (STORES.LST, none passed over, or the store the
// task names) its DATAPATH= folder's files as <export folder><code><store>.ZIP, no .EXP.
// The result line counts the entries of the last zip made: "3 HotKey Files Exported
// [<list>]", or "No HotKey Files Exported [<list>]" (the run's result False) when it held
// none. A store whose zip failed gets its own line ("No Store #12 HotKey Files Exported
// [<list>]") and fails the task; the stores after it are still zipped. A Stop zips
// nothing more.
class FolderBundleExport : public HubExport {
public:
    FolderBundleExport(Kind kind, FolderBundle bundle);
    // The kind of such a task: site "STORE", its own result line, the stores' result.
    static Kind KindOf(const QString& taskCode, const QString& what, const char* code);
    void ReadParameters() override;
    bool SendToStores() override;
    const FolderBundle& bundle() const { return bundle_; }
    pellSiteFiles::Owner BundleOwner() const override { return bundle_.own; }
    // The list file the zip routine reads.
    QString ListPath() const;

protected:
    void OpenTables() override {}  // no table

private:
    FolderBundle bundle_;
};

// The store numbers of STORES.LST in the program folder, each line's first four
// characters trimmed and formatted "000#" (blank lines skipped). `opened` False when the
// list cannot be read.
QStringList StoreListStores(bool* opened = nullptr);
// The store numbers of the Stores table above 0, formatted "000#", in store order.
QStringList StoresTableStores();
// The stores of pellGlobal::LoadOtherStoreNumbers (every Stores row not blank and not
// this site's), trimmed and formatted "000#", in the table's order.
QStringList OtherStoreNumbers();
// True when a store text is a store number by the one rule (pellMessage::StoreNumberOf):
// one to four digits. A wildcard, a path or letters never reach a file name or pattern.
bool IsSafeStoreText(const QString& store);
// The store as the header and result lines show it: a number of one to four digits
// without its blanks and leading zeros ("0012", "  12" and "12" give "12"); any other
// text trimmed.
QString StoreShown(const QString& store);

// Copies `source` beside `path` and moves the copy into place, replacing `path`; False on
// any failure (`path` then stays as it was), which is shown and logged with the system's
// reason (pellSendFiles::ShowUnwritable): its callers add no line of their own for it.
bool CopyIntoPlace(const QString& source, const QString& path);
// Runs "SELECT * FROM " + table t's SQL name + `rest` with the bound `params` and loads
// each row into the record of t's module before calling `each` (which runs no statement
// of its own and says False to stop). False after an error or without a module.
bool ReadTableRows(int t, const QString& rest, const QVariantList& params, const std::function<bool()>& each);
// As ReadTableRows for a selection too big to hold whose rows each lead to reads of their
// own (an order's lines): "SELECT * FROM " + t's SQL name + " WHERE " + `condition` +
// " ORDER BY " + `orderBy` (which ends in `key`, a unique column), read a page of
// `pageRows` rows at a time by their keys. Only the selection's keys are held for the
// whole of it; a row is read as it stands when its page is read.
// `take` sees each row of a page in turn, the record of t's module loaded, inside the
// page's statement (it keeps what it needs); `page` follows once the page is read, outside
// every statement. Either says False to stop; False after an error or without a module.
bool ReadTableRowsInPages(int t, const QString& condition, const QString& orderBy, const QVariantList& params,
                          const QString& key, const QString& keyPgType, int pageRows,
                          const std::function<bool()>& take, const std::function<bool()>& page);

// The rows of table t satisfying `condition` (blank: every row; `params` its values) in
// the order `orderBy`, each handed to `each` inside its statement (it runs none of its own
// and says False to stop), the row identity (where the engine has one) as the row's last
// column. On a server the one statement is read through a cursor a page at a time (sorted
// once, never held whole, the identity breaking the order's ties) in a transaction of its
// own outside the caller's: what `each` does, and what a yield to the window system inside
// it lets run, must neither commit nor roll back. The rows are one snapshot: a row another
// session changes meanwhile goes as it stood when the read began. False after an error.
bool ReadOrderedRows(int t, const QString& condition, const QVariantList& params, const QString& orderBy,
                     const std::function<bool(const zolSqlStatement& row)>& each);

// The rows of table t whose `keyColumn` is one of `keys` (of the SQL type `keyPgType` on
// PostgreSQL), "AND " + `condition` when one is given, each statement's rows in the order
// "ORDER BY " + `orderBy`: the children of a page of heads read in a statement or a few
// (`keysPerRead` keys a statement), never one a head. `each` sees each row in turn, the
// record of t's module loaded, inside the statement (it runs none of its own and says
// False to stop). False after an error or without a module.
bool ReadTableRowsOfKeys(int t, const QString& keyColumn, const QString& keyPgType, const QVariantList& keys,
                         const QString& condition, const QString& orderBy, const QVariantList& params,
                         const std::function<bool()>& each, int keysPerRead = 500);
// A text key as the engine's text comparison sees it, so that the rows read for a page of
// keys find their own: without trailing blanks and in one case (ASCII letters on SQLite,
// every letter on PostgreSQL, as the columns' collations compare).
QString KeyText(const QString& key);
// One section of the record as the bytes SectionWriter writes; `ok` False when a field is
// unknown.
QByteArray SectionBytes(const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& record, bool& ok);
// The same section appended to `out` (no bytes of its own made); False, nothing appended,
// when a field of the layout is not the record's.
bool AppendSectionBytes(QByteArray& out, const pellRecordCodec::SectionLayout& layout, const zolDBRK_Frame::TableModule& record);
// Runs "UPDATE " + table t's SQL name + " " + `set` + " WHERE " + `keyColumn` matching one
// of `keys` + (" AND " + `condition`) for every key, a statement for `keysPerRun` keys at
// a time (on PostgreSQL, where the keys go as one bound array, at least 10,000 at a time;
// `params` bound before the keys: the SET's values); inside the caller's transaction. False
// after an error.
bool UpdateRowsOfKeys(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                      const QString& keyPgType, const QVariantList& keys, const QString& condition,
                      int keysPerRun = 500);

// Keys of rows kept for the whole of a run (the selection's keys, the rows to mark or move
// on once the zip is made), held compactly: whole numbers as numbers, PostgreSQL's row
// identities "(block,item)" packed into one number, texts in one buffer; a fraction of
// the same keys in variants. Any other key keeps every key as it came.
class KeyList {
public:
    void Add(const QVariant& key);
    size_t size() const { return loose_.empty() ? size_t(ends_.empty() ? numbers_.size() : ends_.size()) : size_t(loose_.size()); }
    bool empty() const { return size() == 0; }
    // The keys [from, from + count) as they were added (texts as texts, numbers as 64-bit
    // numbers).
    QVariantList Slice(size_t from, size_t count) const;

private:
    enum class Form { None, Whole, Tuple, Text };
    Form form_ = Form::None;
    std::vector<qint64> numbers_;
    QString texts_;               // the text keys one after another
    std::vector<qsizetype> ends_;  // where each text key ends in texts_
    QVariantList loose_;
};

// UpdateRowsOfKeys for the keys of a KeyList, turned into variants a slice of 10,000 at a
// time (a whole number of statements on either engine when `keysPerRun` divides it), not
// all at once beside the list.
bool UpdateRowsOfKeys(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                      const QString& keyPgType, const KeyList& keys, const QString& condition, int keysPerRun = 500);

// The kind of run: 1 a manual run (one list and a store), 0 an automatic one. The task
// chooser supplies it; unset: 0.
int TaskType();
void SetTaskTypeSource(std::function<int()> source);

// The clock of the zip stamps (tests); an invalid value restores the real clock.
QDateTime Now();
void SetClockForTests(const QDateTime& now);

}  // namespace pellHub_Snd_Frame
