#pragma once
// The task entries of the exchange engine itself, entered into the dispatcher by their
// codes: the send-all and receive-all runners (HALLSND, SALLSND, HALLRCV, SALLRCV) and
// the shared-folder transport's tasks (PELLHSVR, PELLSSVR) and the TCP tasks (PELLHTCP,
// PELLSTCP).
namespace pellExchangeTasks {

// Registers the eight entries with pellTask and installs the shared-folder transport's
// hooks; calling it again changes nothing. The program calls it once at start-up.
void gp_RegisterTasks();

}  // namespace pellExchangeTasks
