#pragma once
// Settling the data folder and station at start-up, and changing them later from the
// main window. The Set Data Path dialog itself lives in the windows library: it is
// reached through the hook below, which the program installs; without a hook (runs with
// no window) the dialog counts as cancelled.
#include <QString>
#include <functional>

namespace zolDataPath_Ops {

// Shows the Set Data Path dialog modally over goDataPath().
using DataPathDialog = std::function<void()>;
// Installs the dialog the routines below show; returns the previous one.
DataPathDialog gp_SetDataPathDialog(DataPathDialog dialog);

// The data folder the command line names (/DATAPATH=; "" for none): it wins over the
// stored one at every start-up check below, is tested as the stored one is, and is kept
// even when it fails the test, so that the run ends with what the database's opening
// says of that folder rather than with the stored one's question. Returns the previous.
QString gp_SetCommandLineDataPath(const QString& dataPath);

// Which program runs the start-up check: zolFwr asks its question through
// rk_Messages::gfb_AskYesNo and yields once after the dialog.
enum class Program { Pell, Fwr };

// Fills goDataPath() from the settings ("ZOL Settings") and the command line's data
// folder (gp_SetCommandLineDataPath), tests the data folder
// (with the network test where the local safe folder exists) and, when no usable folder
// is stored, offers the dialog. True when goDataPath() holds a data folder. A stored
// folder that fails the test is forgotten for this run, not saved. Throws
// zolRuntimeError when "upper.alt" could not be copied into the data folder. The station
// flags and the alternative folder are accepted from callers and have no effect.
bool gfb_DataPathStartup(int stationCount, bool stationPathFlag = false, const QString& alternativeDefault = {},
                         bool stationNumberFlag = false, Program program = Program::Pell);

// Where a data folder is named, for a person to change it: "/DATAPATH= on the command
// line, or DATAPATH in section [DATABASE] of " + the settings file.
QString gfs_DataFolderSettingsText();
// "" when goDataPath()'s data folder can be written (or is not there: the database's
// opening says that it cannot be reached); otherwise the sentence that says so, with the
// system's reason and where to name another ("The data folder /srv/zol cannot be written
// (Read-only file system). Name a folder this run can write: ...").
QString gfs_DataFolderWriteRefusal();

// Shows the dialog (creating a missing folder is offered when createPath); True when the
// station or the data folder changed.
bool gfb_DataPathChange(bool createPath);

// The folder the dialog proposes when none is stored: the setting PATHS/DefaultDataFolder
// of "ZOL Settings", by default "C:\TV" on Windows and "TV" in the user's home elsewhere.
QString gfs_DefaultDataFolder();

// The single-copy lock file of `program` ("zolPell", "zolFwr") at this station: in the
// program-state folder, for goDataPath()'s data folder and station
// (rk_SingleInstance::StationLockPath). Both programs take their lock here.
QString gfs_StationLockFile(const QString& program);

}  // namespace zolDataPath_Ops
