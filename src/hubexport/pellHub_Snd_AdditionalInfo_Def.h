#pragma once
// Task HAIDSND: the hub sends the whole table of additional-info definitions to every
// target store as "[ADDITIONAL INFO DEF]" sections (HBAD<store>.EXP: the id in Format
// form, the 20-character description), in id order, zipped under the plain name
// HBAD<store>.ZIP (an unimported older zip is set aside first). No line of STORES.LST is
// passed over; nothing is marked. A Stop discards the store's file and fails the run.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_AdditionalInfo_Def {

const pellHub_Snd_Frame::Kind& kind();
pellHub_Snd_Frame::HubExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_AdditionalInfo_Def
