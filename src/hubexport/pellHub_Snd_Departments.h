#pragma once
// Task HDEPTSND: the hub sends its whole departments table to every target store as
// packed department records (HBDP<store>.EXP, 93 bytes a row), zipped under the stamped
// name HBDP<MMDDhhmm><store>.ZIP. The rows are read, never changed.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_Departments {

// The kind's data.
const pellHub_Snd_Frame::Kind& kind();
// The export with its run state (parameters of the last run).
pellHub_Snd_Frame::HubExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Departments
