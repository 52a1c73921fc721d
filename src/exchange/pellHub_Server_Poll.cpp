/*
 * Copies one store's zips from an export folder to an import folder, for the hub or for the store,
 * with the side choosing the parameters, the zip prefix and the texts. RunTask installs the
 * transport's hooks, fills gParameters, hands the copy to the transport, shows the outcome and
 * then waits for the end time. The hooks come first because the transport reaches the cancel flag,
 * the display and the log through them. A run without a usable store skips the copy but still
 * shows its result and waits.
 */
#include "exchange/pellHub_Server_Poll.h"

#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRunAll_Frame.h"
#include "records/pellDBRK_Interface.h"
#include "transport/pellServer_Poll_Ops.h"

#include <QCoreApplication>

namespace pellHub_Server_Poll {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;
namespace Ops = pellServer_Poll_Ops;

Parameters gParameters;

namespace {

QString folder(const QString& key) {
    return F::ReadFolder(key, true);
}

// A store text that can stand in the file pattern: no separator, wildcard or colon, so
// one store's task never copies another's zips.
bool usableStore(const QString& store) {
    // Control characters are refused too. An empty text passes, so the caller tests for a blank
    // store itself.
    for (QChar c : store)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*') ||
            c == QLatin1Char('?') || c.unicode() < 32)
            return false;
    return true;
}

}  // namespace

void InstallTransportHooks() {
    Ops::Hooks h;
    // Reads gbCancel at each call instead of keeping a copy, so a Stop raised during the copy is
    // seen at the transport's next check.
    h.cancelled = [] { return G::gbCancel; };
    h.yield = [] { pellDisplay::yieldOnce(); };
    h.activity = [](const QString& text, bool indent, bool logged) {
        if (indent) pellMessage::ShowActivityIndented(text, logged);
        else pellLog::ShowActivity(text, logged);
    };
    Ops::SetHooks(std::move(h));
}

void ReadParameters(Side side) {
    Parameters& p = gParameters;
    // Clears what an earlier task left, since both sides share this record.
    p = Parameters{};
    p.station = F::ParamOrOne(QStringLiteral("STATION="));
    p.maxStations = F::ParamOrOne(QStringLiteral("MAXSTATIONS="));
    const QString manual = F::Param(QStringLiteral("MANUAL="));
    if (side == Side::Hub) {
        if (!manual.isEmpty()) {
            p.store = manual;
        } else {
            p.store = F::Param(QStringLiteral("TOSTORE="));
            // Only a manual run away from the hub gets the box. In the other cases a blank store
            // passes silently here and RunTask reports it as not specified.
            if (pellHotTasks::IsManualRun() && p.store.isEmpty() && !gbHubSite) {
                rk_Prompt::show(QStringLiteral("No Store to send, Please run again with Valid store."),
                                QCoreApplication::applicationName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
                // RunTask does not test this flag itself: the blank store leads it to the failure
                // branch, and the raised flag is there for the code that polls it.
                G::gbCancel = true;
            }
        }
    } else {
        p.store = F::Param(QStringLiteral("FROMSTORE="));
        // MANUAL= wins over FROMSTORE= unless it is blank: FROMSTORE=5 with MANUAL=12 gives 12,
        // and with MANUAL= empty gives 5.
        if (!manual.trimmed().isEmpty()) p.store = manual;
    }
    p.dataPath = F::ReadDataPath();
    p.exportPath = folder(QStringLiteral("EXPORTPATH="));
    p.importPath = folder(QStringLiteral("IMPORTPATH="));
    p.endTime = F::Param(QStringLiteral("ENDTIME="));
}

bool RunTask(Side side) {
    InstallTransportHooks();
    ReadParameters(side);
    const Parameters& p = gParameters;
    const bool hub = side == Side::Hub;
    pellMessage::ShowTaskHeader(QStringLiteral("Server Poll"), hub ? QStringLiteral("HUB") : QStringLiteral("STORE"));
    pellLog::ShowLookingFor(QStringLiteral("Files To Copy"));
    bool ok = true;
    // The blank test must stand beside usableStore, which accepts an empty text. Either refusal
    // makes the task fail before any folder is touched.
    if (p.store.trimmed().isEmpty() || !usableStore(p.store)) {
        pellLog::ShowActivity(QStringLiteral("Unable To Copy - Store Not Specified"), true);
        ok = false;
    } else {
        const QString store = pellMessage::FormatStoreNumber(p.store.trimmed());
        Ops::Side s;
        s.taskCode = hub ? QStringLiteral("PELLHSVR") : QStringLiteral("PELLSSVR");
        s.prefix = hub ? QStringLiteral("HB") : QStringLiteral("ST");
        s.where = hub ? QStringLiteral("Store ") + store : QStringLiteral("Hub ");
        s.yields = hub;
        s.replacesUnimported = pellExchangeKinds::IsWholeSetZip;
        const Ops::CopyResult r = Ops::CopyStoreFiles(s, p.exportPath, p.importPath, store);
        // A zip that could not be copied is a failed delivery: the run must not end as
        // done while the other site waits for it.
        ok = r.failed == 0 && !r.folderFailed;
    }
    pellMessage::ShowTaskResult(QStringLiteral("Server Poll"), QStringLiteral("Completed"), ok);
    pellMessage::ClearResultLine();
    // The wait comes last, when the outcome is already shown and ok is settled, so it cannot
    // change the answer. It is reached after a failed copy as well.
    Ops::WaitUntilEndTime(p.endTime);
    return ok;
}

bool RunTask() { return RunTask(Side::Hub); }

}  // namespace pellHub_Server_Poll
