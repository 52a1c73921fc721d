#include "exchange/pellHub_Rcv_All.h"

#include "common/rk_Files.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRunAll_Frame.h"
#include "transport/pellExportFiles_Ops.h"


namespace pellHub_Rcv_All {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;

Parameters gParameters;

namespace {

bool yes(const QString& v) { return v == QLatin1String("Y"); }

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

bool RunReceiveTasks() {
    Parameters& p = gParameters;
    bool result = false;
    {
        F::KeepRunningTask keep;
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
        if (!names.trimmed().isEmpty()) {
            for (QString element : names.split(QLatin1Char('\r'))) {
                element = element.trimmed().remove(QStringLiteral(".ZOL"));
                if (!element.isEmpty() && rk_Files::gfb_FileExistsFso(folder + element))
                    result = F::RunSubTaskFor(TaskForFile(element), result);
                pellDisplay::yieldOnce();
                if (G::gbCancel) {
                    result = false;
                    break;
                }
            }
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
