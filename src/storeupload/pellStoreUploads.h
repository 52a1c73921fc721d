#pragma once
// The store uploads and the hub imports of this library, entered into the task
// dispatcher by their task codes.
namespace pellStoreUploads {

// Registers every upload's and hub import's entry (STIMESND, HTIMERCV ...) with pellTask;
// calling it again changes nothing. The program calls it once at start-up.
void gp_RegisterTasks();

}  // namespace pellStoreUploads
