#pragma once
// Task HHOTKSND: the hub sends the point-of-sale hot-key sets, the files HKSET*.SDF directly
// in the DATAPATH= folder (a link leading elsewhere is left out and reported), to the
// stores as HBHK<store>.ZIP, bare names, no .EXP. Their names are listed in HBHKSND.LST in
// that folder. Without a set the result line reads "No There's no files to export
// Exported [HOTKEYS]" and the run succeeds.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_HotKey {

const pellHub_Snd_Frame::Kind& kind();
const pellHub_Snd_Frame::FolderBundle& bundle();

pellHub_Snd_Frame::FolderBundleExport& exporter();
// The task entry: the result of the stores' zips (see FolderBundleExport).
bool RunTask();

}  // namespace pellHub_Snd_HotKey
