#pragma once
// The application-wide mouse pointer: busy while long work runs, then the arrow.

namespace rk_Mouse {

// Every window shows the hourglass (busy) pointer.
void gp_MouseBusy();
// Every window shows the arrow. This is an arrow override, not the removal of the
// override: while it is in force every control shows the arrow.
void gp_MouseNormal();

}  // namespace rk_Mouse
