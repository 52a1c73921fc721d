#include "pellTasks_Register.h"

#include "exchange/pellExchangeTasks.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellTask.h"
#include "hubexport/pellHubExports.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "storeimport/pellStoreImports.h"
#include "storeupload/pellStoreUploads.h"

#include <functional>
#include <vector>

namespace pellTasks_Register {

int gp_RegisterAll() {
    // Each exchange library (hub exports, store uploads and hub imports, store imports,
    // the transports' tasks) adds its registration function here as it arrives.
    const std::vector<std::function<void()>> libraries = {
        pellHubExports::gp_RegisterTasks,
        pellExchangeTasks::gp_RegisterTasks,
        pellStoreImports::gp_RegisterTasks,
        pellStoreUploads::gp_RegisterTasks,
    };
    for (const auto& registerLibrary : libraries) registerLibrary();
    // The hub exports read the chooser's run type (a manual run) like the runners do.
    pellHub_Snd_Frame::SetTaskTypeSource([] { return pellHotTasks::TaskType; });
    int registered = 0;
    for (const pellTask::TaskRow& row : pellTask::TaskTable())
        if (pellTask::IsRegistered(QString::fromLatin1(row.code))) ++registered;
    return registered;
}

}  // namespace pellTasks_Register
