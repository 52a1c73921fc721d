#pragma once
// Closing every window of the program at shutdown.

namespace rk_Forms {

// Closes every top-level window, yielding to the window system after each. A window that
// refuses to close is tried again in a further pass; at most a few passes are made, so
// the routine always ends. Errors are ignored.
void gp_UnloadAllForms();

}  // namespace rk_Forms
