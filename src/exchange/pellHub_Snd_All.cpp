/*
 * Runs the send tasks of the hub or of a store one after another, each as a nested task with its
 * own parameter line. RunTask hands RunRunner a callable that first fills gParameters and then
 * walks the side's task list. BuildTaskLine takes its values from that shared record, so
 * ReadParameters has to run before the walk. A raised gbCancel ends the walk, whether the
 * parameters or a sub-task raised it.
 */
#include "exchange/pellHub_Snd_All.h"

#include "common/rk_Prompt.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRunAll_Frame.h"
#include "exchange/pellTask.h"
#include "records/pellDBRK_Interface.h"

#include <QCoreApplication>

namespace pellHub_Snd_All {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;

Parameters gParameters;

namespace {

QString title(Side side) {
    return side == Side::Hub ? QStringLiteral("Hub Send All New/Updated Records")
                             : QStringLiteral("Store Send All New/Updated Records");
}

}  // namespace

void ReadParameters(Side side) {
    Parameters& p = gParameters;
    // Starts from an empty record, so a store run carries no TOSTORE= or MANUAL= left by an
    // earlier hub run.
    p = Parameters{};
    p.station = F::ParamOrOne(QStringLiteral("STATION="));
    p.maxStations = F::ParamOrOne(QStringLiteral("MAXSTATIONS="));
    if (side == Side::Hub) {
        p.toStore = F::Param(QStringLiteral("TOSTORE="));
        p.manual = F::Param(QStringLiteral("MANUAL="));
        // Both store items end up alike on a manual run: MANUAL=12 with TOSTORE=5 gives 12 for
        // both, and TOSTORE=5 alone gives 5 for both. An automatic run without MANUAL= leaves
        // manual blank and keeps toStore as given.
        if (!p.manual.trimmed().isEmpty()) {
            p.toStore = p.manual;
        } else if (pellHotTasks::IsManualRun()) {
            p.manual = p.toStore;
            // At the hub site a blank store is let through without the box, and the sub-tasks then
            // get blank store items.
            if (p.toStore.trimmed().isEmpty() && !gbHubSite) {
                rk_Prompt::show(QStringLiteral("No Store to send, Please run again with Valid store."),
                                QCoreApplication::applicationName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
                G::gbCancel = true;
            }
        }
    } else {
        p.store = F::Param(QStringLiteral("STORE="));
        p.fromStore = F::Param(QStringLiteral("FROMSTORE="));
        // The fallback works one way only: STORE=7 alone sets both to 7, while FROMSTORE=7 alone
        // leaves store blank.
        if (p.fromStore.trimmed().isEmpty()) p.fromStore = p.store;
    }
    p.dataPath = F::ReadDataPath();
    p.exportPath = F::ReadFolder(QStringLiteral("EXPORTPATH="), true);
    p.sendNotes = F::Param(QStringLiteral("SENDNOTES="));
    p.sendAi = F::Param(QStringLiteral("SENDAI="));
    p.sendAll = F::Param(QStringLiteral("SENDALL="));
}

QString BuildTaskLine(Side side, const QString& code) {
    const Parameters& p = gParameters;
    F::Items items{{QStringLiteral("STATION="), p.station},
                   {QStringLiteral("MAXSTATIONS="), p.maxStations},
                   {QStringLiteral("DATAPATH="), p.dataPath},
                   {QStringLiteral("EXPORTPATH="), p.exportPath}};
    if (side == Side::Hub)
        items << qMakePair(QStringLiteral("MANUAL="), p.manual) << qMakePair(QStringLiteral("TOSTORE="), p.toStore);
    else
        items << qMakePair(QStringLiteral("STORE="), p.store) << qMakePair(QStringLiteral("FROMSTORE="), p.fromStore);
    items << qMakePair(QStringLiteral("SENDNOTES="), p.sendNotes) << qMakePair(QStringLiteral("SENDAI="), p.sendAi)
          << qMakePair(QStringLiteral("SENDALL="), p.sendAll);
    return F::MakeTaskLine(code, items);
}

bool RunSendTasks(Side side) {
    bool result = false;
    {
        // Each sub-task replaces the running task's code and line. This object puts the runner's
        // own back when the inner block ends, so it must be created before the first
        // BuildTaskLine.
        F::KeepRunningTask keep;
        const QString list = side == Side::Hub ? pellTask::HubSendAllTasks() : pellTask::StoreSendAllTasks();
        // A shorter list is not walked at all; result then stays False and goes to ShowWalkEnd
        // that way.
        if (list.size() >= 6) {
            // The list begins with a CR: its first element is empty, so a cancel raised
            // by the parameters is seen before the first sub-task.
            for (const QString& element : list.split(QLatin1Char('\r'))) {
                const QString code = element.trimmed();
                if (!code.isEmpty()) {
                    // RunSubTask takes no argument and runs what this call has just set up, so the
                    // two must stay together in this order.
                    BuildTaskLine(side, code);
                    // Holds the latest sub-task's answer only: False followed by True leaves True
                    // here.
                    result = F::RunSubTask();
                }
                pellDisplay::yieldOnce();
                // Tested after the yield, so a Stop that comes in during it ends the walk before
                // the next task. A cancel after the last task still turns the result to False.
                if (G::gbCancel) {
                    result = false;
                    break;
                }
            }
        }
        F::ShowWalkEnd(result, QStringLiteral("All Sending File Completed"),
                       QStringLiteral("One or More Files Failed Sending"));
    }
    return result;
}

bool RunTask(Side side) {
    // The value RunSendTasks returns is dropped inside the callable; what the caller gets is
    // RunRunner's own answer.
    return F::RunRunner(title(side), side == Side::Hub ? QStringLiteral("HUB") : QStringLiteral("STORE"), [side] {
        ReadParameters(side);
        RunSendTasks(side);
    });
}

bool RunTask() { return RunTask(Side::Hub); }

}  // namespace pellHub_Snd_All
