#pragma once
// The network test of workstations that keep a local safe folder: while the data folder
// cannot be reached the user is asked whether to try again.
#include <QString>

namespace rk_SafeStub {

// The local safe folder whose presence switches the network test on: the setting
// PATHS/SafeFolder of "ZOL Settings", by default "C:\zolsafe" on Windows and "zolsafe"
// in the user's home folder elsewhere.
QString gfs_SafeFolder();

// Looks for goDataPath().DataPath() as a folder; while it is not found asks "Network
// Error" / "... Retry?" (Yes searches again, No gives up). True when the folder was found.
bool gfb_NetworkSafeCheck();

// Does nothing; always False.
bool gfb_StubFalse();

}  // namespace rk_SafeStub
