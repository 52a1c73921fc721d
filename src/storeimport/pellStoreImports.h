#pragma once
// The store imports of this library, entered into the task dispatcher by their task codes.
namespace pellStoreImports {

// Registers every store import's entry (SDEPTRCV ...) with pellTask; calling it again
// changes nothing. The program calls it once at start-up.
void gp_RegisterTasks();

}  // namespace pellStoreImports
