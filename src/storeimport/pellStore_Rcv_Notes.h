#pragma once
// Task SNOTERCV: the store takes the hub's notes into its notes table, in three passes:
// customer notes (HBNN), vendor notes (HBNV) and item notes (HBIN), each "[NOTE]" sections
// in <code><MMDDhhmm><store>.ZIP. A note the store holds under the same key (file code,
// reference, line number) is replaced whole: the delete and the insert stand or fall
// together, so a refused note leaves the store's own in place. The hub sends every line of
// a reference it sends, so the store's lines of a reference go when a package names the
// reference first: a line removed at the hub goes at the store too. (A reference whose
// lines were all removed is not sent at all: its lines stay.)
#include "storeimport/pellStore_Rcv_Frame.h"

namespace pellStore_Rcv_Notes {

// The three passes, in the order they run.
const pellStore_Rcv_Frame::Kind& nameNotesKind();
const pellStore_Rcv_Frame::Kind& vendorNotesKind();
const pellStore_Rcv_Frame::Kind& itemNotesKind();
// The task entry: one header, then each pass with its result line. True when no pass
// failed (a pass with nothing listed is a quiet one).
bool RunTask();
// Replaces the store's note of gNotesRec's key by gNotesRec; True when written, or when it is
// a customer's note kept as the store has it (the customer changed here and not yet sent).
bool SaveNote();

}  // namespace pellStore_Rcv_Notes
