/*
 * Supplies an empty routine, so calling it has no effect.
 */
#include "common/ui/rk_InitControl.h"

namespace rk_InitControl {

void gp_InitCommonControls() {}

}  // namespace rk_InitControl
