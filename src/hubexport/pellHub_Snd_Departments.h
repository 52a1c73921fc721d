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

// The frame's steps for this kind (see HubExport).
bool RunTask();
void ReadParameters();
bool SendToStores();
bool BuildSendList();
bool ExportStore(const QString& store);
bool ZipExport(bool zip, const QString& base);

}  // namespace pellHub_Snd_Departments
