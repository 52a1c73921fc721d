/*
 * Settles which data folder and station goDataPath() holds, at start-up and when the user changes
 * them later. The start-up check reads the stored folder, lets the command line's folder replace
 * it, tests the result and turns to the installed dialog when no folder is left. The dialog hook
 * and the command-line folder are process-wide statics, so both must be set before the start-up
 * check for it to see them. The functions that build texts and the lock path read goDataPath() at
 * the moment of the call and keep nothing of their own.
 */
#include "station/zolDataPath_Ops.h"

#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_SingleInstance.h"
#include "common/zolError.h"
#include "station/clsDataPath.h"
#include "station/rk_SafeStub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zolDataPath_Ops {

namespace {

// The slot is a function-local static, built on first use, so a setter that runs during another
// file's static initialisation still finds a constructed object.
DataPathDialog& dialogSlot() {
    static DataPathDialog d;
    return d;
}

QString& commandLineDataPath() {
    static QString path;
    return path;
}

// The dialog returns nothing; callers read its outcome from goDataPath(). With an empty hook only
// the cancelled flag is set here, so gfb_DataPathChange then sees the same station and folder and
// reports no change.
void showDialog() {
    auto& d = dialogSlot();
    if (d) d();
    else goDataPath().setCancelled(true);
}

// "upper.alt" travels with the program; a data folder without one gets a copy. One that
// is already there is left alone.
void copyUpperAlt(const QString& dataFolder) {
    const QString name = QStringLiteral("upper.alt");
    if (!rk_Files::gfs_FindNameInFolder(dataFolder, name).isEmpty()) return;
    const QString programFolder = rk_Files::gfs_ProgramFolder();
    // The lookup yields the name as the folder holds it, which is why the source path below is
    // built from this result and not from `name`.
    const QString source = rk_Files::gfs_FindNameInFolder(programFolder, name);
    if (source.isEmpty()) return;
    QFile in(rk_Files::gfs_AddBackslash(programFolder) + source);
    QString error;
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
    } else {
        const QByteArray bytes = in.readAll();
        // NoOverwrite covers the gap between the lookup above and this write, in which another
        // station may have put its own copy there.
        rk_Files::gfb_SaveFileAtomic(rk_Files::gfs_AddBackslash(dataFolder) + name, bytes,
                                     rk_Files::SaveMode::NoOverwrite, &error);
    }
    // Text from either the failed open or the failed save arrives here, so both end in the same
    // run-time error 75.
    if (!error.isEmpty())
        throw zolRuntimeError(75, QStringLiteral("Path/File access error (") + name + QStringLiteral("): ") + error,
                              QStringLiteral("gfb_DataPathStartup"));
}

}  // namespace

// Trimming makes an argument of blanks count as no folder, because the start-up check tests for an
// empty string.
QString gp_SetCommandLineDataPath(const QString& dataPath) {
    QString old = commandLineDataPath();
    commandLineDataPath() = dataPath.trimmed();
    return old;
}

// The slot is assigned right after the move, since a moved-from std::function has an unspecified
// value until then.
DataPathDialog gp_SetDataPathDialog(DataPathDialog dialog) {
    auto old = std::move(dialogSlot());
    dialogSlot() = std::move(dialog);
    return old;
}

QString gfs_DefaultDataFolder() {
#ifdef Q_OS_WIN
    const QString def = QStringLiteral("C:\\TV");
#else
    const QString def = QDir::homePath() + QStringLiteral("/TV");
#endif
    const QString set = rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"),
                                                QStringLiteral("DefaultDataFolder"));
    // A setting of blanks counts as unset, and " D:\Shop " gives "D:\Shop".
    return set.trimmed().isEmpty() ? def : set.trimmed();
}

// True means that a folder is held, not that it passed its test; callers that need the difference
// must ask goDataPath().Valid().
bool gfb_DataPathStartup(int stationCount, bool, const QString&, bool, Program program) {
    clsDataPath& dp = goDataPath();
    dp.setAppLabel(rk_Registry::kZolSettings);
    dp.setCreatePath(false);
    dp.setDefaultNetwork(false);
    // 50 is the floor: a count of 8 gives 50, a count of 64 gives 64.
    dp.setMaxStations(stationCount > 50 ? stationCount : 50);
    dp.setDefaultStation(QStringLiteral("1"));
    dp.setStationNumberEnabled(true);
    // Cleared before Read, so that a folder left from an earlier call is not taken for a stored
    // one.
    dp.setDataPath(QString());

    dp.Read(true, QString());
    const bool named = !commandLineDataPath().isEmpty();
    // Must come after Read, which fills the object from the settings and would otherwise have the
    // last word.
    if (named) dp.setDataPath(commandLineDataPath());
    dp.setDataPath(rk_Files::gfs_RemoveBackslash(dp.DataPath()));

    if (!dp.DataPath().isEmpty()) {
        if (QFileInfo(rk_SafeStub::gfs_SafeFolder()).isDir()) rk_SafeStub::gfb_NetworkSafeCheck();
        dp.Validate(true);
        // With a stored folder that cannot be reached, the path is emptied here and the user is
        // asked below; the same folder named on the command line stays and the function returns
        // true.
        if (dp.Valid()) copyUpperAlt(dp.DataPath());
        else if (!named) dp.setDataPath(QString());
    }

    // Only a data folder in hand counts: a Valid left over from an earlier check does not.
    if (!dp.DataPath().isEmpty()) return true;

    // On a network set-up a missing folder ends in a message instead of the offer to define a
    // path.
    if (dp.Network()) {
        rk_Prompt::show(QStringLiteral("The network is currently down or is not set up properly. "
                                       "Please contact your network administrator for help."),
                        QStringLiteral("Network Not Found"));
        return false;
    }

    const QString question = QStringLiteral("A path to the ZOL Data Files has not been defined");
    const QString second = QStringLiteral("Do you want to define it now?");
    const bool yes = program == Program::Fwr
                         ? rk_Messages::gfb_AskYesNo(question, second)
                         : rk_Prompt::show(question + QStringLiteral("\r\n") + second, rk_Messages::gfs_ProductName(),
                                           rk_Prompt::Icon::None, rk_Prompt::Buttons::YesNo) == rk_Prompt::Answer::Yes;
    if (!yes) return false;
    // Creation was switched off at the top for the silent check; it is allowed now that a person
    // chooses the folder.
    dp.setCreatePath(true);
    dp.setStationNumberEnabled(true);
    showDialog();
    if (program == Program::Fwr) QCoreApplication::processEvents();
    return !dp.DataPath().isEmpty();
}

// The answer comes from comparing the values before and after the dialog, so confirming it with
// the old station and folder also gives false.
bool gfb_DataPathChange(bool createPath) {
    clsDataPath& dp = goDataPath();
    const QString station = dp.Station();
    const QString dataPath = dp.DataPath();
    dp.setAppLabel(rk_Registry::kZolSettings);
    dp.setCreatePath(createPath);
    showDialog();
    return dp.Station() != station || dp.DataPath() != dataPath;
}

QString gfs_DataFolderSettingsText() {
    return QStringLiteral("/DATAPATH= on the command line, or DATAPATH in section [DATABASE] of ") +
           rk_Registry::SettingsPlace(rk_Registry::kZolSettings);
}

QString gfs_DataFolderWriteRefusal() {
    const QString folder = goDataPath().DataPath().trimmed();
    if (folder.isEmpty() || !QFileInfo::exists(folder)) return {};
    const QString why = rk_Files::gfs_FolderWriteFailure(folder);
    if (why.isEmpty()) return {};
    return QStringLiteral("The data folder ") + QDir::toNativeSeparators(folder) + QStringLiteral(" cannot be written (") +
           why + QStringLiteral("). Name a folder this run can write: ") + gfs_DataFolderSettingsText();
}

// Folder and station go into the path as they stand at the call, so the start-up check has to come
// first.
QString gfs_StationLockFile(const QString& program) {
    const clsDataPath& dp = goDataPath();
    return rk_SingleInstance::StationLockPath(rk_Files::gfs_ProgramFolder(), program, dp.DataPath(), dp.Station());
}

}  // namespace zolDataPath_Ops
