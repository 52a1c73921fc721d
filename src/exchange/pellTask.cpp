/*
 * Knows the task codes and runs the routine behind each. TaskTable is the fixed list of codes,
 * while a separate hash holds the routines entered at run time; a code runs only when both have
 * it. gp_RegisterTask therefore has to come before DispatchTask, which looks up the code, calls
 * the routine, makes sure a failure leaves a log line and settles the cancel flags on its way out.
 * The remaining functions answer questions about the codes, lay out the parameter line for display
 * and give the code lists of the two send-all runs.
 */
#include "exchange/pellTask.h"

#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"

#include <QHash>

namespace pellTask {
namespace {

// The hash is built at the first call, so a registration made during static initialisation finds
// it ready whatever the order of the source files. All users share this one object, and nothing
// here locks it.
QHash<QString, TaskEntry>& registrations() {
    static QHash<QString, TaskEntry> entries;
    return entries;
}

// The match is exact and case-sensitive: "hallsnd" finds nothing. The pointer stays good because
// the table is static and const; nullptr means the code is unknown.
const TaskRow* findRow(const QString& code) {
    for (const TaskRow& row : TaskTable())
        if (code == QLatin1String(row.code)) return &row;
    return nullptr;
}

// After every task, whatever road it took: the per-task abort flag becomes the run's
// cancel flag, except that a Stop the user asked for stays raised until the list run
// that it ends lowers it.
struct FlagStep {
    // A destructor does this so that each return of DispatchTask passes through it. gbCancel has
    // to be worked out before gbTaskAbort is lowered, or the abort would be lost. With abort
    // raised and no stop, cancel ends up true and abort false; with neither raised, a cancel left
    // from before is lowered.
    ~FlagStep() {
        pellGlobal::gbCancel = pellGlobal::gbTaskAbort || pellGlobal::gbStopRequested;
        pellGlobal::gbTaskAbort = false;
    }
};

}  // namespace

// The third field only names the routine in text; DispatchTask calls what gp_RegisterTask stored
// and does not read it. NoRoutine rows keep their codes known, so that running one is reported as
// "Has No Routine" and not as a module that cannot be found. A new task needs both a row here and
// a registration.
const std::vector<TaskRow>& TaskTable() {
    static const std::vector<TaskRow> table{
        {"HALLSND", RowKind::Entry, "pellHub_Snd_All.RunTask"},
        {"HARCSND", RowKind::Entry, "pellHub_Snd_ArCodes.RunTask"},
        {"HDEPTSND", RowKind::Entry, "pellHub_Snd_Departments.RunTask"},
        {"HFILESND", RowKind::Entry, "pellHub_Snd_Files.RunTask"},
        {"HCOSSND", RowKind::Entry, "pellHub_Snd_ConsolidatedSales.RunTask"},
        {"HIUCSND", RowKind::Entry, "pellHub_Snd_InternalUseCodes.RunTask"},
        {"HINVTSND", RowKind::Entry, "pellHub_Snd_Inventory.RunTask"},
        {"HKITSND", RowKind::Entry, "pellHub_Snd_Kits.RunTask"},
        {"HNAMESND", RowKind::Entry, "pellHub_Snd_Names.RunTask"},
        {"HPOSND", RowKind::Entry, "pellHub_Snd_PO.RunTask"},
        {"HPRCCSND", RowKind::Entry, "pellHub_Snd_PriceChanges.RunTask"},
        {"HPPRCSND", RowKind::Entry, "pellHub_Snd_PromoPrice.RunTask"},
        {"HPRLCSND", RowKind::Entry, "pellHub_Snd_PriceLevel.RunTask"},
        {"HQPRCSND", RowKind::Entry, "pellHub_Snd_QtyPrices.RunTask"},
        {"HQTYSND", RowKind::Entry, "pellHub_Snd_QtyOnHand.RunTask"},
        {"HCODESND", RowKind::Entry, "pellHub_Snd_SalesCodes.RunTask"},
        {"HAISND", RowKind::Entry, "pellHub_Snd_AdditionalInfo.RunTask"},
        {"HTKINSND", RowKind::NoRoutine, ""},
        {"HXFRSND", RowKind::Entry, "pellHub_Snd_Transfers.RunTask"},
        {"HUPCSND", RowKind::Entry, "pellHub_Snd_UPC.RunTask"},
        {"HVENDSND", RowKind::Entry, "pellHub_Snd_Vendors.RunTask"},
        {"HAIDSND", RowKind::Entry, "pellHub_Snd_AdditionalInfo_Def.RunTask"},
        {"HQRTSND", RowKind::NoRoutine, ""},
        {"HMTRXSND", RowKind::Entry, "pellHub_Snd_Matrix.RunTask"},
        {"HMIXMSND", RowKind::Entry, "pellHub_Snd_MixMatch.RunTask"},
        {"HHOTKSND", RowKind::Entry, "pellHub_Snd_HotKey.RunTask"},
        {"HPICTURESND", RowKind::Entry, "pellHub_Snd_Pictures.RunTask"},
        {"SALLSND", RowKind::Entry, "pellStore_Snd_All.RunTask"},
        {"SCNTSND", RowKind::NoRoutine, ""},
        {"SEHSTSND", RowKind::Entry, "pellStore_Snd_ExceptionsHistory.RunTask"},
        {"SFILESND", RowKind::Entry, "pellStore_Snd_Files.RunTask"},
        {"SVRBOSND", RowKind::Entry, "pellStore_Snd_Files.RunOrdersFilesTask"},
        {"SVRBDSND", RowKind::Entry, "pellStore_Snd_Files.RunDayEndFilesTask"},
        {"SINVTSND", RowKind::Entry, "pellStore_Snd_Inventory.RunTask"},
        {"SNAMESND", RowKind::Entry, "pellStore_Snd_Names.RunTask"},
        {"SPOSND", RowKind::Entry, "pellStore_Snd_PO.RunTask"},
        {"SPREQSND", RowKind::Entry, "pellStore_Snd_PurchaseRequests.RunTask"},
        {"SPHSTSND", RowKind::Entry, "pellStore_Snd_PO_History.RunTask"},
        {"SSALESND", RowKind::Entry, "pellStore_Snd_Sales.RunTask"},
        {"SCODESND", RowKind::Entry, "pellStore_Snd_SalesCodes.RunTask"},
        {"STIMESND", RowKind::Entry, "pellStore_Snd_TimeClock.RunTask"},
        {"STKINSND", RowKind::NoRoutine, ""},
        {"SXFRSND", RowKind::Entry, "pellStore_Snd_Transfers.RunTask"},
        {"SXFDSND", RowKind::Entry, "pellStore_Snd_TransferDirect.RunTask"},
        {"SSERLSND", RowKind::NoRoutine, ""},
        {"SUPCSND", RowKind::Entry, "pellStore_Snd_Upc.RunTask"},
        {"HALLRCV", RowKind::Entry, "pellHub_Rcv_All.RunTask"},
        {"HCONIRCV", RowKind::Entry, "pellHub_Rcv_ConsolidatedInvt.RunTask"},
        {"HCNTRCV", RowKind::NoRoutine, ""},
        {"HEHSTRCV", RowKind::Entry, "pellHub_Rcv_Exceptions.RunTask"},
        {"HFILERCV", RowKind::Entry, "pellHub_Rcv_Files.RunTask"},
        {"HVRBORCV", RowKind::Entry, "pellHub_Rcv_Files.RunOrdersFilesTask"},
        {"HVRBDRCV", RowKind::Entry, "pellHub_Rcv_Files.RunDayEndFilesTask"},
        {"HINVTRCV", RowKind::Entry, "pellHub_Rcv_Inventory.RunTask"},
        {"HNAMERCV", RowKind::Entry, "pellHub_Rcv_Names.RunTask"},
        {"HNOTERCV", RowKind::Entry, "pellHub_Rcv_Notes.RunTask"},
        {"HPORCV", RowKind::Entry, "pellHub_Rcv_PO.RunTask"},
        {"HPHSTRCV", RowKind::Entry, "pellHub_Rcv_POHistory.RunTask"},
        {"HPREQRCV", RowKind::Entry, "pellHub_Rcv_PurchaseRequests.RunTask"},
        {"HSALERCV", RowKind::Entry, "pellHub_Rcv_Sales.RunTask"},
        {"HCODERCV", RowKind::Entry, "pellHub_Rcv_SalesCodes.RunTask"},
        {"HTIMERCV", RowKind::Entry, "pellHub_Rcv_TimeClock.RunTask"},
        {"HTKINRCV", RowKind::NoRoutine, ""},
        {"HXFRRCV", RowKind::Entry, "pellHub_Rcv_Transfers.RunTask"},
        {"HAIRCV", RowKind::Entry, "pellHub_Rcv_AdditionalInfo.RunTask"},
        {"HSERLRCV", RowKind::NoRoutine, ""},
        {"HUPCRCV", RowKind::Entry, "pellHub_Rcv_Upc.RunTask"},
        {"SARCRCV", RowKind::NoRoutine, ""},
        {"SDEPTRCV", RowKind::Entry, "pellStore_Rcv_Departments.RunTask"},
        {"SFILERCV", RowKind::Entry, "pellStore_Rcv_Files.RunTask"},
        {"SCOSRCV", RowKind::Entry, "pellStore_Rcv_ConsolidatedSales.RunTask"},
        {"SIUCRCV", RowKind::Entry, "pellStore_Rcv_InternalUseCodes.RunTask"},
        {"SINVTRCV", RowKind::Entry, "pellStore_Rcv_Inventory.RunTask"},
        {"SKITRCV", RowKind::Entry, "pellStore_Rcv_Kits.RunTask"},
        {"SNAMERCV", RowKind::Entry, "pellStore_Rcv_Names.RunTask"},
        {"SNOTERCV", RowKind::Entry, "pellStore_Rcv_Notes.RunTask"},
        {"SPICRCV", RowKind::Entry, "pellStore_rcv_Pictures.RunTask"},
        {"SPORCV", RowKind::Entry, "pellStore_Rcv_PO.RunTask"},
        {"SPRCCRCV", RowKind::Entry, "pellStore_Rcv_PriceChanges.RunTask"},
        {"SPPRCRCV", RowKind::Entry, "pellStore_Rcv_PromoPrices.RunTask"},
        {"SPRLRCV", RowKind::Entry, "pellStore_Rcv_PriceLevel.RunTask"},
        {"SQTYRCV", RowKind::Entry, "pellStore_Rcv_QtyOnHand.RunTask"},
        {"SQPRCRCV", RowKind::Entry, "pellStore_Rcv_QtyPricing.RunTask"},
        {"SCODERCV", RowKind::Entry, "pellStore_Rcv_SalesCodes.RunTask"},
        {"SSERLRCV", RowKind::NoRoutine, ""},
        {"STKINRCV", RowKind::NoRoutine, ""},
        {"SXFRRCV", RowKind::Entry, "pellStore_Rcv_Transfers.RunTask"},
        {"SUPCRCV", RowKind::Entry, "pellStore_Rcv_UPC.RunTask"},
        {"SVENDRCV", RowKind::Entry, "pellStore_Rcv_Vendors.RunTask"},
        {"SAIDRCV", RowKind::Entry, "pellStore_Rcv_AdditionalInfo_Defs.RunTask"},
        {"SAIRCV", RowKind::Entry, "pellStore_Rcv_AdditionalInfo.RunTask"},
        {"SMTRXRCV", RowKind::Entry, "pellStore_Rcv_Matrix.RunTask"},
        {"SXGRCV", RowKind::Entry, "pellStore_Rcv_MixMatchGroups.RunTask"},
        {"SXLRCV", RowKind::Entry, "pellStore_rcv_MixMatchLevel.RunTask"},
        {"SXIRCV", RowKind::Entry, "PellStore_Rcv_MixMatchItems.RunTask"},
        {"SHOTKRCV", RowKind::Entry, "pellStore_Rcv_HotKey.RunTask"},
        {"SXFDRCV", RowKind::Entry, "pellStore_Rcv_TransferDirect.RunTask"},
        {"SALLRCV", RowKind::Entry, "pellStore_Rcv_All.RunTask"},
        {"PELLCALL", RowKind::NoRoutine, ""},
        {"PELLANSR", RowKind::NoRoutine, ""},
        {"PELLHWEB", RowKind::Entry, "pellHub_Web.RunTask"},
        {"PELLSWEB", RowKind::Entry, "pellStore_Web.RunTask"},
        {"PELLHSVR", RowKind::Entry, "pellHub_Server_Poll.RunTask"},
        {"PELLSSVR", RowKind::Entry, "pellStore_Server_Poll.RunTask"},
        {"PELLHTCP", RowKind::Entry, "pellHub_TCP.RunTask"},
        {"PELLSTCP", RowKind::Entry, "pellRemote_wWinsock.RunTask"},
    };
    return table;
}

// Refuses a code that is not in the table, a NoRoutine code and an empty entry; after a refusal an
// earlier registration of the code still stands.
bool gp_RegisterTask(const QString& code, TaskEntry entry) {
    const TaskRow* row = findRow(code);
    if (!row || row->kind == RowKind::NoRoutine || !entry) return false;
    // A second registration of the same code replaces the first.
    registrations().insert(code, std::move(entry));
    return true;
}

bool IsRegistered(const QString& code) { return registrations().contains(code); }

// Gives the codes in table order and leaves NoRoutine rows out, as those are meant to have no
// entry. An empty result means every runnable code has its routine.
QStringList UnregisteredCodes() {
    QStringList codes;
    for (const TaskRow& row : TaskTable())
        if (row.kind != RowKind::NoRoutine && !registrations().contains(QLatin1String(row.code)))
            codes << QString::fromLatin1(row.code);
    return codes;
}

// While nothing at all is registered the table alone decides, so HALLSND gives true. Once any code
// is registered, each must have its own entry: with only HARCSND registered, HALLSND gives false.
bool HasRoutine(const QString& code) {
    const TaskRow* row = findRow(code);
    if (!row || row->kind == RowKind::NoRoutine) return false;
    return registrations().isEmpty() || registrations().contains(code);
}

// Afterwards HasRoutine answers from the table alone again, while DispatchTask finds no task to
// run.
void gp_ClearRegistrations() { registrations().clear(); }

bool DispatchTask(const QString& code) {
    // Declared before anything else, so that the two refusals below settle the flags as well as a
    // task that ran.
    FlagStep flagStep;
    // The caller passes gsTaskCode itself, which a nested run changes: keep our own copy.
    const QString taskCode = code;
    // The table is asked before the registrations, because a NoRoutine code gets a message of its
    // own.
    const TaskRow* row = findRow(taskCode);
    if (row && row->kind == RowKind::NoRoutine) {
        // Recognised but not carried out: the list says which of its lines did nothing.
        pellLog::ShowActivity(QStringLiteral("Task [") + taskCode + QStringLiteral("] Has No Routine"), true);
        return false;
    }
    const auto it = registrations().constFind(taskCode);
    // A code missing from the table and a known code without a registration end in the same
    // message.
    if (!row || it == registrations().constEnd()) {
        pellLog::ShowActivity(QStringLiteral("Unable To Find Task Module [") + taskCode + QStringLiteral("]"), true);
        return false;
    }
    const TaskEntry entry = it.value();  // a copy: the entry may register others meanwhile
    // The count before the call shows whether the task logged anything. If it stands at 40 before
    // and after a failed task, the line below is added; at 41 the task, or one nested in it, has
    // already written something.
    const qint64 linesBefore = pellLog::LinesWritten();
    const bool result = entry();
    // Every failed task leaves a line naming it, also one whose entry said nothing.
    if (!result && pellLog::LinesWritten() == linesBefore)
        pellLog::WriteLog(taskCode, QStringLiteral("Task [") + taskCode + QStringLiteral("] Failed Without Saying Why"));
    return result;
}

// Puts each blank-separated item on a line of its own: "STORE=1 SENDALL=Y" becomes "STORE=1", CR,
// "SENDALL=Y". Two blanks in a row give an empty line between the items.
QString TaskParametersText(const QString& line) {
    // Without this return, last would be -1 and line[last] below would read outside the string.
    if (line.isEmpty()) return {};
    QString shown;
    QString item;
    // The loop stops before the last character, which is added afterwards whatever it is. A blank
    // at the very end therefore stays with the last item and starts no new line.
    const qsizetype last = line.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char(' ')) {
            shown += item + QLatin1Char('\r');
            item.clear();
        } else {
            item += c;
        }
    }
    item += line[last];
    shown += item;  // the last item, without the CR that would follow it
    return shown;
}

void ShowTaskParameters() {
    // Without a current display there is nothing to fill, and the text is not even built.
    if (pellDisplay* d = pellDisplay::current()) d->setTaskParameters(TaskParametersText(pellGlobal::gsTaskParameters));
}

// Ten codes, run in the order given. Each has a CR in front of it, so the text begins with one,
// and splitting at CR yields an empty first piece.
QString HubSendAllTasks() {
    return QStringLiteral("\rHDEPTSND\rHINVTSND\rHNAMESND\rHCOSSND\rHPPRCSND\rHPOSND\rHXFRSND\rHVENDSND\rHUPCSND\rHAISND");
}

// Nine codes in the same form as the hub's. Each has an Entry row in TaskTable, which a code added
// here needs as well. SALLSND must stay out, since it is the task that walks this list.
QString StoreSendAllTasks() {
    return QStringLiteral("\rSEHSTSND\rSINVTSND\rSNAMESND\rSPOSND\rSPHSTSND\rSSALESND\rSTIMESND\rSXFRSND\rSUPCSND");
}

}  // namespace pellTask
