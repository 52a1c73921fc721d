#pragma once
// The parameters zolPell adds to a task line before its task runs. The list's own items
// come first, so where a key is repeated the list's value is the one its task reads.
#include <QString>

namespace pellText {

// The line followed by " " and the defaults: "MAXSTATIONS=<n> " when the Common row's
// MaxStations is not 0 or the line has no MAXSTATIONS= value; "DATAPATH=<data folder> "
// when the line has no DATAPATH= value (in double quotes when the folder holds a blank); "STORE=<store> " on a store site; the last
// trailing blank dropped. The line unchanged when nothing is added.
QString AddDefaultParameters(const QString& line);
// line + " MANUAL=" + the manual store when that reads as a number above 0.
QString AddManualParameter(const QString& line);
// By the running task code: PELLCALL, PELLANSR add " AUTOEND=<v> "; PELL3RMT, PELLHWEB,
// PELLSWEB add " SITE=<site> STARTTIME=<start>"; any other code nothing.
QString AddSessionParameters(const QString& line);

}  // namespace pellText
