/*
 * Connects task codes to the modules that carry them out. Each code is handed to pellTask with a
 * small lambda that calls one module's RunTask, so no task runs here; the dispatcher calls the
 * lambda when it is asked for that code. Runners come first, then the shared-folder, TCP and web
 * tasks, and the transport hooks last.
 */
#include "exchange/pellExchangeTasks.h"

#include "exchange/pellHub_Rcv_All.h"
#include "exchange/pellHub_Server_Poll.h"
#include "exchange/pellHub_Web.h"
#include "exchange/pellHub_Snd_All.h"
#include "exchange/pellHub_TCP.h"
#include "exchange/pellRemote_wWinsock.h"
#include "exchange/pellStore_Rcv_All.h"
#include "exchange/pellStore_Server_Poll.h"
#include "exchange/pellStore_Snd_All.h"
#include "exchange/pellStore_Web.h"
#include "exchange/pellTask.h"

namespace pellExchangeTasks {

void gp_RegisterTasks() {
    pellTask::gp_RegisterTask(QStringLiteral("HALLSND"), [] { return pellHub_Snd_All::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("SALLSND"), [] { return pellStore_Snd_All::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("HALLRCV"), [] { return pellHub_Rcv_All::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("SALLRCV"), [] { return pellStore_Rcv_All::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("PELLHSVR"), [] { return pellHub_Server_Poll::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("PELLSSVR"), [] { return pellStore_Server_Poll::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("PELLHTCP"), [] { return pellHub_TCP::RunTask(); });
    // The store's TCP task lives in pellRemote_wWinsock, while its hub counterpart PELLHTCP is in
    // pellHub_TCP.
    pellTask::gp_RegisterTask(QStringLiteral("PELLSTCP"), [] { return pellRemote_wWinsock::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("PELLHWEB"), [] { return pellHub_Web::RunTask(); });
    pellTask::gp_RegisterTask(QStringLiteral("PELLSWEB"), [] { return pellStore_Web::RunTask(); });
    // Hooks are not task entries, so they need this call besides the registrations.
    pellHub_Server_Poll::InstallTransportHooks();
}

}  // namespace pellExchangeTasks
