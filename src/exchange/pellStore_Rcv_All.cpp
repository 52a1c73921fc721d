#include "exchange/pellStore_Rcv_All.h"

#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHub_Web.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPackageOrder.h"
#include "exchange/pellRunAll_Frame.h"
#include "exchange/pellZipList.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellSFTP.h"

#include <QSet>


namespace pellStore_Rcv_All {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;

Parameters gParameters;

void ReadParameters() {
    Parameters& p = gParameters;
    p = Parameters{};
    p.store = F::Param(QStringLiteral("STORE="));
    p.toStore = F::Param(QStringLiteral("TOSTORE="));
    if (p.toStore.trimmed().isEmpty()) p.toStore = p.store;
    p.dataPath = F::ReadDataPath();
    p.importPath = F::ReadFolder(QStringLiteral("IMPORTPATH="), true);
    p.hubSales = F::Param(QStringLiteral("HUBSALES="));
    p.orgStore = F::Param(QStringLiteral("ORGSTORE="));
    p.hubPrice = F::Param(QStringLiteral("HUBPRICE="));
    p.hubCost = F::Param(QStringLiteral("HUBCOST="));
    p.hubNew = F::Param(QStringLiteral("HUBNEW="));
    p.hubTax = F::Param(QStringLiteral("HUBTAX="));
}

QString TaskForFile(const QString& name) {
    const Parameters& p = gParameters;
    const QString kind = name.toUpper().left(4);
    // Only the hub's kinds come to a store.
    if (!kind.startsWith(QLatin1String("HB"))) return {};
    const QString code = pellExchangeKinds::ImportTaskFor(kind);
    if (code.isEmpty()) return {};
    // The switches go with the task, not with the file that wakes it: SINVTRCV takes the
    // items and their alternate vendors alike, and whichever of HBAV and HBIV is met first
    // imports every item package waiting.
    const bool namesFile = code == QLatin1String("SNAMERCV");
    const bool inventoryFile = code == QLatin1String("SINVTRCV");
    F::Items items{{QStringLiteral("DATAPATH="), p.dataPath},
                   {QStringLiteral("IMPORTPATH="), p.importPath},
                   {QStringLiteral("STORE="), p.store},
                   {QStringLiteral("TOSTORE="), p.toStore},
                   {QStringLiteral("UNZIP="), QStringLiteral("Y")}};
    if (namesFile)
        items << qMakePair(QStringLiteral("HUBSALES="), p.hubSales) << qMakePair(QStringLiteral("HUBCONBAL="), p.hubSales)
              << qMakePair(QStringLiteral("ORGSTORE="), p.orgStore);
    if (inventoryFile)
        items << qMakePair(QStringLiteral("HUBPRICE="), p.hubPrice) << qMakePair(QStringLiteral("HUBCOST="), p.hubCost)
              << qMakePair(QStringLiteral("HUBACT="), p.hubCost) << qMakePair(QStringLiteral("HUBNEW="), p.hubNew)
              << qMakePair(QStringLiteral("HUBTAX="), p.hubTax);
    F::MakeTaskLine(code, items);
    return code;
}

namespace {

// Runs the receive task of each zip of `names` still waiting in `importPath`, oldest first:
// each task is run for the oldest package waiting and takes its kind's packages up to that
// one's moment, so the hub's nights are applied one after the other as the hub made them.
// The zip is not expanded here: its receive task takes only the entries it expects into a
// work folder of its own, and nothing received is left lying in the data folder. The last
// task's result, `result` when none ran; false at a Stop.
bool ReceiveInOrder(const QStringList& names, const QString& importPath, bool result, QSet<QString>& ran) {
    const QDateTime now = pellLog::Now();
    // A package that says who made it goes by its maker's order; one of an older maker by
    // its stamp, before them.
    for (const QString& n : pellPackageOrder::ReceiveOrder(pellMain::ReceiveOrder(names, now), importPath)) {
        const QString name = n.trimmed();
        if (name.isEmpty() || !rk_Files::gfb_FileExistsFso(importPath + name)) continue;  // taken already
        if (const auto id = pellPackageOrder::ReadIdentity(importPath + name))
            pellPackageOrder::SetMadeLimit(pellPackageOrder::MadeLimit{id->site, id->epoch, id->made});
        else
            pellMain::SetImportMadeUpTo(pellMain::MadeAt(name, now));
        const QString task = TaskForFile(name);
        ran.insert(task);
        result = F::RunSubTaskFor(task, result);
        pellMain::SetImportMadeUpTo(std::nullopt);
        pellPackageOrder::SetMadeLimit(std::nullopt);
        pellDisplay::yieldOnce();
        if (G::gbCancel) return false;
    }
    return result;
}

}  // namespace

bool RunReceiveTasks() {
    const Parameters& p = gParameters;
    bool result = true;
    {
        F::KeepRunningTask keep;
        // A store text that is no store number never becomes part of the file pattern.
        if (!p.toStore.trimmed().isEmpty() && pellMessage::StoreNumberOf(p.toStore).isEmpty()) {
            pellMessage::ShowInvalidStore(p.toStore);
            F::NoteFailure();
            return false;
        }
        const QString store = pellMessage::FormatStoreNumber(p.toStore.trimmed());
        // A run killed after a package was taken in and its zip deleted left its work
        // folder; no later package of that kind may come to remove it.
        pellImportPackage::RemoveStaleImportWork(p.importPath, store);
        const QString pattern = QStringLiteral("HB*") + store + QStringLiteral(".ZIP");
        QSet<QString> ran;  // the tasks run for a package
        bool fetchFailed = false;
        if (zolDBRK_Store::gStoreRec.PollMethod == QLatin1String("F")) {
            // The SFTP site's zips are fetched (and decrypted) first; a site that cannot
            // be reached fails the run rather than passing for an empty one.
            pellHub_Web::InstallTransportHooks();
            QString fetched;
            pellSFTP::DownloadMatchingFiles(pattern + QStringLiteral(".ZOL"), p.importPath, fetched, &fetchFailed);
            if (fetchFailed) {
                pellLog::ShowActivity(kSftpFetchFailed + pellSFTP::LastError(), true);
                F::NoteFailure();
            }
        }
        // Every package of the hub's that waits here is taken, whatever run brought it: one a
        // killed run fetched (and the server let go) is taken by the next, and a copy that an
        // older peer put aside takes a zip's name again first.
        pellExportFiles_Ops::RestoreSetAsideZips(p.importPath, QStringLiteral("HB"), store);
        const QStringList names = rk_FileSearch::gfa_FindFiles(p.importPath + pattern);
        if (!names.isEmpty()) result = ReceiveInOrder(names, p.importPath, false, ran);
        if (fetchFailed) result = false;
        // A kind whose package is kept aside for a person says it every night, waiting
        // packages or none.
        for (const QString& kept : pellPackageOrder::KeptAside(p.dataPath, store)) {
            const QString task = TaskForFile(kept);
            if (task.isEmpty() || ran.contains(task)) continue;
            ran.insert(task);
            result = F::RunSubTaskFor(task, result);
        }
        F::ShowWalkEnd(result, QStringLiteral("Tasks Completed"), QStringLiteral("One or More Tasks Failed"));
    }
    return result;
}

bool RunTask() {
    ReadParameters();
    return F::RunRunner(QStringLiteral("Store Receive All Files"), QStringLiteral("STORE"), [] { RunReceiveTasks(); });
}

}  // namespace pellStore_Rcv_All
