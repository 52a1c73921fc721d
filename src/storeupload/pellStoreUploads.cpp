/*
 * Ties task codes to the functions that run them, so that pellTask can start a store upload or a
 * hub import by its code. gp_RegisterTasks first gives the hub's receive a step to take at its
 * start, then enters the codes one by one. Nothing is sent or received here: the functions are
 * passed as pointers and run when their task is started. Where a code is read from the module's
 * kind(), the code the module uses and the one it is started by cannot drift apart; the others are
 * written out here.
 */
#include "storeupload/pellStoreUploads.h"

#include "exchange/pellHub_Rcv_All.h"
#include "exchange/pellTask.h"
#include "storeupload/pellHub_Rcv_AdditionalInfo.h"
#include "storeupload/pellHub_Rcv_ConsolidatedInvt.h"
#include "storeupload/pellHub_Rcv_Exceptions.h"
#include "storeupload/pellHub_Rcv_Files.h"
#include "storeupload/pellHub_Rcv_Inventory.h"
#include "storeupload/pellHub_Rcv_Names.h"
#include "storeupload/pellHub_Rcv_Notes.h"
#include "storeupload/pellHub_Rcv_PO.h"
#include "storeupload/pellHub_Rcv_POHistory.h"
#include "storeupload/pellHub_Rcv_PurchaseRequests.h"
#include "storeupload/pellHub_Rcv_Sales.h"
#include "storeupload/pellHub_Rcv_SalesCodes.h"
#include "storeupload/pellHub_Rcv_TimeClock.h"
#include "storeupload/pellHub_Rcv_Transfers.h"
#include "storeupload/pellHub_Rcv_Upc.h"
#include "storeupload/pellStore_Snd_ExceptionsHistory.h"
#include "storeupload/pellStore_Snd_Files.h"
#include "storeupload/pellStore_Snd_Inventory.h"
#include "storeupload/pellStore_Snd_Names.h"
#include "storeupload/pellStore_Snd_PO.h"
#include "storeupload/pellStore_Snd_PO_History.h"
#include "storeupload/pellStore_Snd_PurchaseRequests.h"
#include "storeupload/pellStore_Snd_Sales.h"
#include "storeupload/pellStore_Snd_SalesCodes.h"
#include "storeupload/pellStore_Snd_TimeClock.h"
#include "storeupload/pellStore_Snd_TransferDirect.h"
#include "storeupload/pellStore_Snd_Transfers.h"
#include "storeupload/pellStore_Snd_Upc.h"

namespace pellStoreUploads {

// The start callback captures nothing and asks for the sales importer when a receive begins, not
// while the tasks are being registered. It takes the data path of that receive and passes back
// what PostWaitingSalesAtStart returns.
void gp_RegisterTasks() {
    // Every receive of the hub begins by posting the sales that waited for a customer the hub
    // has had since, and by saying those that still wait.
    pellHub_Rcv_All::SetAtStart(
        [](const QString& dataPath) { return pellHub_Rcv_Sales::importer().PostWaitingSalesAtStart(dataPath); });
    // One line per upload or import: its task code and its entry.
    pellTask::gp_RegisterTask(pellStore_Snd_TimeClock::kind().kind.taskCode, pellStore_Snd_TimeClock::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_TimeClock::kind().kind.taskCode, pellHub_Rcv_TimeClock::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Inventory::kind().kind.taskCode, pellStore_Snd_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Inventory::kind().kind.taskCode, pellHub_Rcv_Inventory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Upc::kind().kind.taskCode, pellStore_Snd_Upc::RunTask);
    // Asking for kind() builds this module's static description now, while its importer is made on
    // the first run. The code read here is HUPCRCV, and starting it leads through RunTask to
    // importer().RunTask().
    pellTask::gp_RegisterTask(pellHub_Rcv_Upc::kind().kind.taskCode, pellHub_Rcv_Upc::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_PO_History::kind().kind.taskCode, pellStore_Snd_PO_History::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_POHistory::kind().kind.taskCode, pellHub_Rcv_POHistory::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_SalesCodes::kind().kind.taskCode, pellStore_Snd_SalesCodes::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_SalesCodes::kind().kind.taskCode, pellHub_Rcv_SalesCodes::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Notes::kind().kind.taskCode, pellHub_Rcv_Notes::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_AdditionalInfo::kind().kind.taskCode, pellHub_Rcv_AdditionalInfo::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Names::kind().kind.taskCode, pellStore_Snd_Names::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Names::kind().kind.taskCode, pellHub_Rcv_Names::RunTask);
    // One module serves three tasks with an entry function each and has no kind() to ask, so the
    // codes are literals. They must stay equal to those pellStore_Snd_Files.cpp passes to
    // bundleKind: SFILESND for userFiles, SVRBOSND for orderFiles, SVRBDSND for dayEndFiles.
    pellTask::gp_RegisterTask(QStringLiteral("SFILESND"), pellStore_Snd_Files::RunTask);
    pellTask::gp_RegisterTask(QStringLiteral("SVRBOSND"), pellStore_Snd_Files::RunOrdersFilesTask);
    pellTask::gp_RegisterTask(QStringLiteral("SVRBDSND"), pellStore_Snd_Files::RunDayEndFilesTask);
    // The hub's side of the file bundles is entered by literals too. The three functions have the
    // same type, so a swapped pair would still compile and run the wrong import.
    pellTask::gp_RegisterTask(QStringLiteral("HFILERCV"), pellHub_Rcv_Files::RunTask);
    pellTask::gp_RegisterTask(QStringLiteral("HVRBORCV"), pellHub_Rcv_Files::RunOrdersFilesTask);
    pellTask::gp_RegisterTask(QStringLiteral("HVRBDRCV"), pellHub_Rcv_Files::RunDayEndFilesTask);
    pellTask::gp_RegisterTask(pellStore_Snd_ExceptionsHistory::kind().kind.taskCode, pellStore_Snd_ExceptionsHistory::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Exceptions::kind().kind.taskCode, pellHub_Rcv_Exceptions::RunTask);
    pellTask::gp_RegisterTask(QStringLiteral("HCONIRCV"), pellHub_Rcv_ConsolidatedInvt::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_PO::kind().kind.taskCode, pellStore_Snd_PO::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_PO::kind().kind.taskCode, pellHub_Rcv_PO::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_PurchaseRequests::kind().kind.taskCode, pellStore_Snd_PurchaseRequests::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_PurchaseRequests::kind().kind.taskCode, pellHub_Rcv_PurchaseRequests::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Transfers::kind().kind.taskCode, pellStore_Snd_Transfers::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Transfers::kind().kind.taskCode, pellHub_Rcv_Transfers::RunTask);
    // This upload has no hub import of its own in the table, unlike the transfers upload above it.
    pellTask::gp_RegisterTask(pellStore_Snd_TransferDirect::kind().kind.taskCode, pellStore_Snd_TransferDirect::RunTask);
    pellTask::gp_RegisterTask(pellStore_Snd_Sales::kind().kind.taskCode, pellStore_Snd_Sales::RunTask);
    pellTask::gp_RegisterTask(pellHub_Rcv_Sales::kind().kind.taskCode, pellHub_Rcv_Sales::RunTask);
}

}  // namespace pellStoreUploads
