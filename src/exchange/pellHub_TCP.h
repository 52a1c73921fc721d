#pragma once
// PELLHTCP: the hub's side of TCP polling. Call mode calls the store of MANUAL= (a manual
// connection) or every TCP store of the call list in turn (the automatic call); each
// session checks the store's number, sends it its zips (HB*<store>.ZIP*) and fetches its
// uploads. Listen mode (CALLIN=Y) waits on the Port of the hub's own row for one store to
// call; the caller gets only its own zips, and only once it is known: the number it
// gives ("STORE=") must be a TCP store whose IPAddress names the calling address, or,
// from a caller that gives none, its address must name one TCP store alone. A caller
// that is refused gets nothing, keeps nothing here (what it sent is removed) and fails
// the task. In either mode a store leaves only its own files (pellExportFiles_Ops::
// IsFileOfStore): another's is refused, not written, and fails the task.
#include <QString>

namespace pellHub_TCP {

// Entry of PELLHTCP. False at a site that is not the hub ("Can't Continue - Not
// Registered As Hub", logged), and when the sessions did not all succeed.
bool RunTask();

// Tests: the pause of the automatic call's end (2000 ms).
void SetEndPauseForTests(int ms);

}  // namespace pellHub_TCP
