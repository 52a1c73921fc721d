#pragma once
// Task HAISND, also run by the customer and vendor exports: every row of the customers'
// (HBNI) or the vendors' (HBVI) additional-info table goes to every target store as packed
// 121-byte records in UID order (<code><store>.EXP written afresh), zipped under the
// stamped name. Which table is the mode's: a raised customers' request (taken first) sets
// "N", else a raised vendors' request "V"; each request is cleared when taken, and the mode
// stays for the rest of the program run, so a run without a request repeats the last
// kind and the first run without any sends nothing. No header of its own: a call from
// another export shows its result line under that export's header. Nothing is marked.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_AdditionalInfo {

// The kinds of the two modes.
const pellHub_Snd_Frame::Kind& namesKind();
const pellHub_Snd_Frame::Kind& vendorsKind();
pellHub_Snd_Frame::HubExport& namesExporter();
pellHub_Snd_Frame::HubExport& vendorsExporter();

// The task entry: takes a request, then exports by the mode; a blank mode shows
// "No Additional Info Exported". False only when the mode's export failed.
bool RunTask();

}  // namespace pellHub_Snd_AdditionalInfo
