#pragma once
// The one place where zolPell enters the task entries of the exchange libraries into the
// dispatcher's table.
namespace pellTasks_Register {

// Calls the registration function of every exchange library linked into the program. A
// library that registers nothing yet leaves its codes unregistered; running such a code
// logs "Unable To Find Task Module [code]". Returns the number of codes registered.
int gp_RegisterAll();

}  // namespace pellTasks_Register
