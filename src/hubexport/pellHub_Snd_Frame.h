#pragma once
// The frame every hub export follows: read the task's parameters, open the kind's
// table, select its rows once per run into a work list, copy the work list to each
// target store's exchange file (<export folder><code><store>.EXP), zip it, and report
// the header, the result line and the log line. A kind is data (a Kind); a kind whose
// steps differ overrides the step in a class derived from HubExport.
//
// The store loop takes the store of TOSTORE= (MANUAL= before it) or every line of
// STORES.LST in the program folder (its first four characters, formatted "000#").
// A store counts as exported only when its exchange file was written and zipped; a
// Stop (gbCancel) during the run zips nothing more, discards what was being prepared
// and makes the run's result a failure.
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace zolDBRK_Frame {
class TableModule;
}

namespace pellHub_Snd_Frame {

// How a kind names its zip: <code><MMDDhhmm><store>.ZIP, <code><store>.ZIP, or no zip.
enum class ZipName { Stamped, Plain, None };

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

// What one export kind is.
struct Kind {
    QString taskCode;  // "HDEPTSND"
    QString title;     // the task title: "Hub Send Departments"
    QString what;      // the kind text: header "Exporting " + what, result what + " Exported"
    QString site = QStringLiteral("HUB");
    QString code;      // the exchange code: "HBDP"
    ZipName zipName = ZipName::Stamped;
    int table = -1;    // the table whose rows are sent
    // Points the table at the database of the data folder (the table module's InitTable).
    std::function<void(int table, const QString& dataFolder)> initTable;
    // The table's module: its record receives each row and is what is written.
    std::function<zolDBRK_Frame::TableModule&()> module;
    // Appended to "SELECT * FROM " + the table's SQL name; blank: all rows.
    QString where;
    // Kinds that send only the rows marked to be sent: the condition (" WHERE poll = 'Y'"),
    // used unless SENDALL=Y, and the statement that marks the rows sent ("%T" the table's
    // SQL name), run once after every store was exported, unless SENDALL=Y or a manual
    // store. A run that failed for any store, or was stopped, marks nothing.
    QString pollWhere;
    QString markSent;
    // Writes the loaded record into the payload; unset: the packed record. False stops
    // the payload (it is discarded).
    std::function<bool(QIODevice& out, const zolDBRK_Frame::TableModule& record)> writeRow;
};

class HubExport {
public:
    explicit HubExport(Kind kind) : kind_(std::move(kind)) {}
    virtual ~HubExport() = default;

    // The task entry: title, parameters, table, header, the stores, the result line and
    // its log line. An error raised on the way is shown and logged as "Error: " and its
    // text, and the result line then begins with "No ". False when a target store's file
    // could not be written, copied or zipped, the table or the store list could not be
    // read, an error was raised or the run was stopped; True when every target store was
    // exported or there was nothing to send (no row selected, no store listed).
    virtual bool RunTask();
    // Fills params() from gsTaskParameters. In a manual-type run at a site that is not
    // the hub, a missing store shows "No Store to send, ..." and raises gbCancel.
    virtual void ReadParameters();
    // Builds the work list, exports every target store, removes the work list, marks the
    // rows sent (kinds that mark). True when the last store was exported; False when
    // nothing was, or the run was stopped.
    virtual bool SendToStores();
    // Selects the rows into the work list afresh (the table read now, never a list left
    // by an earlier run). False, and no work list, when no row came or the run stopped.
    virtual bool BuildSendList();
    // The store's .EXP from the work list and its zip; True only when both were made.
    virtual bool ExportStore(const QString& store);
    // Zips <base>.EXP under the kind's zip name when `zip`; True when the zip was made
    // (or the kind makes none).
    virtual bool ZipExport(bool zip, const QString& base);

    const Kind& kind() const { return kind_; }
    const Parameters& params() const { return p_; }
    Parameters& params() { return p_; }
    // The work list: program folder + code + ".SND".
    QString WorkListPath() const;
    // <export folder><code><store>.
    QString BaseName(const QString& store) const;
    // The zip's base for a store's base name at `when`: the stamp after the code.
    QString ZipBaseName(const QString& base, const QDateTime& when) const;

protected:
    // Writes the kind's selection into `path` through a temporary file (replacing any
    // earlier file). Returns the rows written; 0 when no row was selected, -1 on an error
    // or a stop (nothing written either way).
    qint64 WritePayload(const QString& path);
    // Copies the work list to `path` (replacing it); False on any failure.
    bool CopyWorkList(const QString& path) const;
    // Runs the kind's markSent statement when the run may mark.
    void MarkSent(bool everyStoreExported);

    Kind kind_;
    Parameters p_;
    bool failed_ = false;  // a step of this run failed (RunTask's result)
};

// The store numbers of STORES.LST in the program folder, each line's first four
// characters trimmed and formatted "000#" (blank lines skipped). `opened` False when the
// list cannot be read.
QStringList StoreListStores(bool* opened = nullptr);
// True when a store text can stand in a file name of the export folder (no separator,
// colon or control character).
bool IsSafeStoreText(const QString& store);

// The kind of run: 1 a manual run (one list and a store), 0 an automatic one. The task
// chooser supplies it; unset: 0.
int TaskType();
void SetTaskTypeSource(std::function<int()> source);

// The clock of the zip stamps (tests); an invalid value restores the real clock.
QDateTime Now();
void SetClockForTests(const QDateTime& now);

}  // namespace pellHub_Snd_Frame
