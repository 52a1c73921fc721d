#pragma once
// Task HPICTURESND: the hub sends every file of its picture folder (DATAPATH=) and of its
// sub-folders to the stores as HBPT<store>.ZIP, each entry named relative to that folder
// with "/" (the store recreates the folders), no .EXP. A file or folder whose link leads
// outside the picture folder is left out and reported. The names are listed in
// HBPICSND.LST in the station's data folder.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_Pictures {

const pellHub_Snd_Frame::Kind& kind();
const pellHub_Snd_Frame::FolderBundle& bundle();

pellHub_Snd_Frame::FolderBundleExport& exporter();
// The task entry: the result of the stores' zips (see FolderBundleExport).
bool RunTask();

}  // namespace pellHub_Snd_Pictures
