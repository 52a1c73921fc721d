#pragma once
// Starting another program of the suite with the standard options, and reading one
// option from the running program's command line.
//
// The option rule: a value runs to the next "/" that begins another option (a slash,
// letters and "=", as in " /STATION=") or to the end, trailing blanks removed, so a
// POSIX path ("/DATAPATH=/srv/zol /STATION=2") reads whole. The task parameter line
// keeps its own rule (rk_Text::gfs_ValueAfterKey).
#include <QString>
#include <QStringList>

namespace rk_Shell {

// The standard options, by number.
enum ShellOption : qint16 {
    soApp = 0,          // "/APP="
    soAppDesc = 1,      // "/APPDESC="
    soAppVer = 2,       // "/APPVER="
    soStation = 3,      // "/STATION="
    soStationPath = 4,  // "/STATIONPATH="
    soDataPath = 5,     // "/DATAPATH="
    soTVSC = 6,         // "/TVSC=": the sales code of the user logged in to the caller
    soSL = 7            // "/SL="
};
// The option's text ("/DATAPATH="); "" for a number outside 0 to 7.
QString gfs_OptionName(int option);

// The value of `keyword` ("/DATAPATH=", found without regard to case) in `commandLine`
// by the option rule above; "" when missing. Throws zolRuntimeError::overflow() when the
// keyword is found in a line longer than 32,767 characters.
QString gfs_OptionValue(const QString& commandLine, const QString& keyword);
// The value of one standard option in the running program's command line; "" for a
// number outside 0 to 7.
QString gfs_CommandOption(int option);

// The running program's command line: its arguments after the program, joined by blanks,
// unless a line was set. gp_SetCommandLine replaces it (tests, and programs that take
// their line from elsewhere); gp_ResetCommandLine goes back to the real one.
QString gfs_CommandLine();
void gp_SetCommandLine(const QString& line);
void gp_ResetCommandLine();

struct RunOptions {
    QString app, station, stationPath, dataPath, appDesc, appVer, salesCode, network, maxStations, extra;
};
// The option text of a start: each of /APP=, /STATION=, /STATIONPATH=, /DATAPATH=,
// /APPDESC=, /APPVER=, /TVSC=, /NETWORK= whose value sorts after a single blank, with a
// blank after each; then /MAXSTATIONS= and its value (no blank after); then a blank and
// the extra text when that is not blank.
QString gfs_OptionText(const RunOptions& o);
// The same as the argument list handed to the program: one argument per option; the
// extra text split at blanks (quotes group).
QStringList gfs_OptionArguments(const RunOptions& o);
// Starts `folder`/`program` with the options and waits until it ends. True when it
// started and ended normally; nothing is shown.
bool gp_RunWithOptions(const QString& folder, const QString& program, const RunOptions& o);

}  // namespace rk_Shell
