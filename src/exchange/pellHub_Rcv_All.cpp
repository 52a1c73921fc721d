#include "exchange/pellHub_Rcv_All.h"

#include "common/rk_Files.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPackageOrder.h"
#include "exchange/pellRunAll_Frame.h"
#include "transport/pellExportFiles_Ops.h"

#include <QScopeGuard>
#include <QSet>


namespace pellHub_Rcv_All {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;

Parameters gParameters;

namespace {

bool yes(const QString& v) { return v == QLatin1String("Y"); }

std::function<bool(const QString&)> gAtStart;
bool gRunning = false;

}  // namespace

void ReadParameters() {
    Parameters& p = gParameters;
    p = Parameters{};
    p.fromStore = F::Param(QStringLiteral("FROMSTORE="));
    p.dataPath = F::ReadDataPath();
    p.importPath = F::ReadFolder(QStringLiteral("IMPORTPATH="), false);
    p.consInvt = F::Param(QStringLiteral("CONSINVT="));
    p.consSale = F::Param(QStringLiteral("CONSSALE="));
    p.consName = F::Param(QStringLiteral("CONSNAME="));
    p.unique = F::Param(QStringLiteral("UNIQUE="));
}

QString TaskForFile(const QString& name) {
    Parameters& p = gParameters;
    const QString upper = name.toUpper();
    QString code;
    bool consolidation = false;
    if (upper == QLatin1String("HCONIRCV") || upper == QLatin1String("HCONSRCV") || upper == QLatin1String("HCONBRCV")) {
        consolidation = true;
        if (upper == QLatin1String("HCONIRCV") && p.inventorySeen && yes(p.consInvt)) code = upper;
        if (upper == QLatin1String("HCONSRCV") && p.salesSeen && yes(p.consSale)) code = upper;
        if (upper == QLatin1String("HCONBRCV") && p.namesSeen && yes(p.consName)) code = upper;
    } else {
        const QString kind = upper.left(4);
        // Only the stores' kinds come to the hub.
        if (kind.startsWith(QLatin1String("ST"))) code = pellExchangeKinds::ImportTaskFor(kind);
        if (kind == QLatin1String("STIV")) p.inventorySeen = true;
        if (kind == QLatin1String("STNA")) p.namesSeen = true;
        if (kind == QLatin1String("STSA")) p.salesSeen = true;
    }
    if (code.isEmpty()) return {};
    F::Items items{{QStringLiteral("DATAPATH="), p.dataPath}, {QStringLiteral("IMPORTPATH="), p.importPath}};
    if (!consolidation) items << qMakePair(QStringLiteral("FROMSTORE="), p.fromStore);
    items << qMakePair(QStringLiteral("HISTPATH="), p.dataPath) << qMakePair(QStringLiteral("UNZIP="), QStringLiteral("Y"));
    if (p.namesSeen)
        items << qMakePair(QStringLiteral("UNIQUE="), p.unique) << qMakePair(QStringLiteral("REPORT="), p.unique);
    F::MakeTaskLine(code, items);
    return code;
}

void SetAtStart(std::function<bool(const QString& dataPath)> step) { gAtStart = std::move(step); }

bool Running() { return gRunning; }

bool RunReceiveTasks() {
    Parameters& p = gParameters;
    bool result = false;
    {
        F::KeepRunningTask keep;
        gRunning = true;
        const auto running = qScopeGuard([] { gRunning = false; });
        if (gAtStart && !gAtStart(p.dataPath)) F::NoteFailure();
        const QString store = p.fromStore.trimmed();
        // A store text that is no store number never becomes part of the file pattern.
        const QString digits = pellMessage::StoreNumberOf(store);
        if (!store.isEmpty() && digits.isEmpty()) {
            pellMessage::ShowInvalidStore(p.fromStore);
            F::NoteFailure();
            return false;
        }
        const QString pattern = store.isEmpty() ? QStringLiteral("ST*.ZIP") : QStringLiteral("ST*") + digits + QStringLiteral(".ZIP");
        // A copy that an older peer put aside takes a zip's name again, so it is taken too.
        pellExportFiles_Ops::RestoreSetAsideZips(p.importPath, QStringLiteral("ST"), store.isEmpty() ? QString() : digits);
        const QString names = pellExportFiles_Ops::BuildReceiveList(p.importPath, pattern);
        // The folder as given may lack its separator (a blank IMPORTPATH= is the data
        // folder without one); the files are looked for inside it either way.
        const QString folder = rk_Files::gfs_AddBackslash(p.importPath);
        // A run killed after a package was taken in and its zip deleted left its work
        // folder; no later package of that kind may come to remove it.
        pellImportPackage::RemoveStaleImportWork(folder, store.isEmpty() ? QString() : pellMessage::FormatStoreNumber(store));
        QSet<QString> ran;  // the tasks run for a package
        if (!names.trimmed().isEmpty()) {
            QStringList elements;
            for (QString element : names.split(QLatin1Char('\r'))) elements << element.trimmed().remove(QStringLiteral(".ZOL"));
            // A store's packages that say who made them go in the order it made them: each
            // kind's task takes that store's packages up to the one it was run for.
            for (const QString& element : pellPackageOrder::ReceiveOrder(elements, folder)) {
                const auto id = element.isEmpty() ? std::nullopt : pellPackageOrder::ReadIdentity(folder + element);
                if (id) pellPackageOrder::SetMadeLimit(pellPackageOrder::MadeLimit{id->site, id->epoch, id->made});
                if (!element.isEmpty() && rk_Files::gfb_FileExistsFso(folder + element)) {
                    const QString task = TaskForFile(element);
                    ran.insert(task);
                    result = F::RunSubTaskFor(task, result);
                }
                pellPackageOrder::SetMadeLimit(std::nullopt);
                pellDisplay::yieldOnce();
                if (G::gbCancel) {
                    result = false;
                    break;
                }
            }
        }
        // A kind whose package is kept aside for a person says it every night, waiting
        // packages or none.
        for (const QString& kept : pellPackageOrder::KeptAside(p.dataPath, digits)) {
            const QString task = kept.startsWith(QLatin1String("ST"), Qt::CaseInsensitive) ? TaskForFile(kept) : QString();
            if (task.isEmpty() || ran.contains(task)) continue;
            ran.insert(task);
            result = F::RunSubTaskFor(task, result);
        }
        if (yes(p.consInvt)) {
            p.inventorySeen = true;
            result = F::RunSubTaskFor(TaskForFile(QStringLiteral("HCONIRCV")), result);
        }
        if (yes(p.consSale)) {
            p.salesSeen = true;
            result = F::RunSubTaskFor(TaskForFile(QStringLiteral("HCONSRCV")), result);
        }
        if (yes(p.consName)) {
            p.namesSeen = true;
            result = F::RunSubTaskFor(TaskForFile(QStringLiteral("HCONBRCV")), result);
        }
        F::ShowWalkEnd(result, QStringLiteral("Tasks Completed"), QStringLiteral("One or More Tasks Failed"));
    }
    return result;
}

bool RunTask() {
    ReadParameters();
    return F::RunRunner(QStringLiteral("Hub Receive All"), QStringLiteral("HUB"), [] { RunReceiveTasks(); });
}

}  // namespace pellHub_Rcv_All
