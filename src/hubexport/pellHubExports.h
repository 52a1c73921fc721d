#pragma once
// The hub exports of this library, entered into the task dispatcher by their task codes.
namespace pellHubExports {

// Registers every hub export's entry (HDEPTSND ...) with pellTask; calling it again
// changes nothing. The program calls it once at start-up.
void gp_RegisterTasks();

}  // namespace pellHubExports
