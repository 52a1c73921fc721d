/*
 * Keeps the station number, station folder and data folder of an application in memory, and moves
 * them between the registry settings, the data folder's INI file and the checks that decide
 * whether they can be used. Read must be given an application label before Save or Delete can
 * work, because the settings are stored under it. Validate tests the values held in memory and
 * puts them back when a test fails. One shared object, built on first use by goDataPath(), also
 * tells the common library where the data folder is.
 */
#include "station/clsDataPath.h"

#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/clsINI_Services.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

const QString kSection = QStringLiteral("DATABASE");
const QString kNetwork = QStringLiteral("NETWORK");
const QString kStation = QStringLiteral("STATION");
const QString kStationPath = QStringLiteral("STATIONPATH");
const QString kDataPath = QStringLiteral("DATAPATH");
const QString kTestData = QStringLiteral("TESTDATA");

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The stored NETWORK text as a flag. Only the Boolean texts (and numbers, as the
// language's conversion reads them) count; anything else a hand-edited or damaged
// setting may hold reads as False instead of stopping the start-up.
bool networkFlag(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Numeric text counts by value: "-1" and "2" are True, "0" is False, while empty text or "yes"
    // fails the conversion and is False.
    bool ok = false;
    const double n = s.toDouble(&ok);
    return ok && n != 0.0;
}

// The INI file of the data folder, found without regard to case as on Windows; the
// upper-case name when there is none yet.
QString iniFileOf(const QString& dataFolder) {
    const QString wanted = QStringLiteral("ZOL.INI");
    const QString found = rk_Files::gfs_FindNameInFolder(dataFolder, wanted);
    return rk_Files::gfs_AddBackslash(dataFolder) + (found.isEmpty() ? wanted : found);
}

// The station as a whole number, or 0 when it is not one.
int stationNumber(const QString& station) {
    // Text such as "", "abc" or "1.5" fails the conversion and gives 0, which lies below the first
    // valid station, so callers handle it with the same range test as a number that is too low.
    bool ok = false;
    const int n = station.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Returns the holder itself rather than the object, so that goDataPath() can fill it and
// resetGoDataPath() can empty it.
std::unique_ptr<clsDataPath>& dataPathInstance() {
    static std::unique_ptr<clsDataPath> p;
    return p;
}

}  // namespace

clsDataPath::clsDataPath()
    : m_Title(QStringLiteral("Station and Data Path")),
      m_Station(QStringLiteral("1")),
      m_DefaultStation(QStringLiteral("1")) {
    rebuildStationLabel();
}

void clsDataPath::rebuildStationLabel() {
    // Station "2" with a maximum of 5 gives "Station 2 of 5". The label is stored text and does
    // not follow its sources, so Read and Save build it again.
    m_StationLabel = QStringLiteral("Station ") + m_Station + QStringLiteral(" of ") + QString::number(m_MaxStations);
}

bool clsDataPath::gfb_FileExists(const QString& sRemoteOrLocalPath) const {
    return rk_Files::gfb_FileExistsFso(sRemoteOrLocalPath);
}

bool clsDataPath::Save() {
    if (m_AppLabel.isEmpty()) return false;
    const QString& app = m_AppLabel;
    // Each write is tried even after an earlier one has failed, since &= does not short-circuit;
    // the result is true only when all of them succeeded.
    bool ok = true;
    ok &= rk_Registry::SaveSetting(app, kSection, kNetwork, boolText(m_Network));
    ok &= rk_Registry::SaveSetting(app, kSection, kStation, m_Station);
    ok &= rk_Registry::SaveSetting(app, kSection, kStationPath, m_StationPath);
    ok &= rk_Registry::SaveSetting(app, kSection, kDataPath, m_DataPath);
    // The data folder's own ZOL.INI, whatever file the shared INI object last served.
    if (!m_DataPath.trimmed().isEmpty()) {
        clsINI_Services ini;
        ini.File_Name(iniFileOf(m_DataPath));
        // The && binds tighter than &=, so the file is opened whatever happened before, but the
        // value is written only once the opening succeeded.
        ok &= ini.FileOpen() && ini.WriteData(QStringLiteral("MISCELLANEOUS"), QStringLiteral("Datapath"), m_DataPath);
    }
    ok &= rk_Registry::SaveSetting(app, kSection, kTestData, m_TestPath);
    rebuildStationLabel();
    return ok;
}

bool clsDataPath::Delete() {
    if (m_AppLabel.isEmpty()) return false;
    // Only the stored settings go; the values held in this object stay as they are until the next
    // Read.
    for (const QString& key : {kNetwork, kStation, kStationPath, kDataPath, kTestData})
        rk_Registry::DeleteSetting(m_AppLabel, kSection, key);
    return true;
}

void clsDataPath::Read(bool bSuppressDefaults, const QString& sAppLabel) {
    // An empty label keeps the one from an earlier call. If there has never been one, nothing is
    // read and only the station label is rebuilt.
    if (!sAppLabel.isEmpty()) m_AppLabel = sAppLabel;
    if (!m_AppLabel.isEmpty()) {
        const QString& app = m_AppLabel;
        if (bSuppressDefaults) {
            // Without defaults a missing key reads as empty text: the network flag becomes False
            // and the station "", which Validate later replaces with a usable number.
            m_Network = networkFlag(rk_Registry::GetSetting(app, kSection, kNetwork, QString()));
            m_Station = rk_Registry::GetSetting(app, kSection, kStation, QString());
            m_StationPath = rk_Registry::GetSetting(app, kSection, kStationPath, QString());
            m_DataPath = rk_Registry::GetSetting(app, kSection, kDataPath, QString()).trimmed();
            m_TestPath = rk_Registry::GetSetting(app, kSection, kTestData, QString());
        } else {
            // The default flag is passed as text so that stored and default values go through the
            // same conversion.
            m_Network = networkFlag(rk_Registry::GetSetting(app, kSection, kNetwork, boolText(m_DefaultNetwork)));
            m_Station = rk_Registry::GetSetting(app, kSection, kStation, m_DefaultStation);
            m_StationPath = rk_Registry::GetSetting(app, kSection, kStationPath, m_DefaultStationPath);
            m_DataPath = rk_Registry::GetSetting(app, kSection, kDataPath, m_DefaultDataPath).trimmed();
        }
    }
    rebuildStationLabel();
}

// The steps run in order and the first failure sets the message; each later step tests
// message.isEmpty() first, so it neither touches the disk nor offers to create a folder after
// that.
void clsDataPath::Validate(bool bSuppressMessage) {
    const bool oldNetwork = m_Network;
    const QString oldStation = m_Station;
    const QString oldStationPath = m_StationPath;
    const QString oldDataPath = m_DataPath;
    m_Valid = true;

    QString message;
    QString detail;
    const QString browse = QStringLiteral("Use the Browse method to find a valid path.");

    // A: station range (never fails).
    const int n = stationNumber(m_Station);
    // With a maximum of 5, station "9" becomes "1". A "0", an empty text or "abc" takes the
    // default station if that is at least 1, and otherwise "1" as well.
    if (n > m_MaxStations) {
        m_FieldKey = kStation;
        m_Station = QStringLiteral("1");
    } else if (n < 1) {
        m_FieldKey = kStation;
        m_Station = stationNumber(m_DefaultStation) >= 1 ? m_DefaultStation.trimmed() : QStringLiteral("1");
    }
    // B: station folder.
    if (message.isEmpty() && m_StationPathEnabled && !folderTest(m_StationPath, QStringLiteral("Station"))) {
        m_FieldKey = kStationPath;
        message = QStringLiteral("Station Path Not Found.");
        detail = browse;
    }
    // C: data folder.
    if (message.isEmpty() && !folderTest(m_DataPath, QStringLiteral("Data"))) {
        m_FieldKey = kDataPath;
        message = QStringLiteral("Data Path Not Found.");
        detail = browse;
    }
    // D: station file.
    if (message.isEmpty() && m_StationPathEnabled && !m_SupressFileCheck &&
        !fileTest(m_StationPath, QStringLiteral("STA") + m_Station + QStringLiteral(".ZOL"))) {
        m_FieldKey = kStationPath;
        message = QStringLiteral("Station ") + m_Station + QStringLiteral(" not in Station Path.");
        detail = QStringLiteral("Select another Station or change the Station Path.");
    }
    // E: check file.
    if (message.isEmpty() && !m_CheckFile.isEmpty() && !m_SupressFileCheck && !fileTest(m_DataPath, m_CheckFile)) {
        m_FieldKey = kDataPath;
        message = QStringLiteral("Primary Data File Not Found.");
        detail = QStringLiteral("There is no '") + m_CheckFile + QStringLiteral("' file in the specified data path.");
    }

    // On success a station corrected in step A stays in place.
    if (message.isEmpty()) return;
    m_Valid = false;
    if (!bSuppressMessage)
        rk_Prompt::show(message + QStringLiteral("\r\r") + detail, QStringLiteral("Validation"), rk_Prompt::Icon::Information);
    // A failure also undoes the correction of step A, so the caller sees the values it came with;
    // m_FieldKey still names the setting that failed.
    m_Network = oldNetwork;
    m_Station = oldStation;
    m_StationPath = oldStationPath;
    m_DataPath = oldDataPath;
}

bool clsDataPath::StationChoiceValid(const QString& station, bool bSuppressMessage) const {
    // Text that is no whole number arrives here as 0 and is refused like any station out of range.
    const int n = stationNumber(station);
    if (n >= 1 && n <= m_MaxStations) return true;
    if (!bSuppressMessage)
        rk_Prompt::show(QStringLiteral("Station ") + station.trimmed() + QStringLiteral(" Not Valid.\r\rSelect a Station from 1 to ") +
                            QString::number(m_MaxStations) + QLatin1Char('.'),
                        QStringLiteral("Validation"), rk_Prompt::Icon::Information);
    return false;
}

// Passes only for an existing folder: a file of that name is no data folder.
bool clsDataPath::folderTest(const QString& path, const QString& label) {
    if (!path.trimmed().isEmpty() && QFileInfo(path).isDir()) return true;
    // The outcome of the offer is the outcome of the test, so a folder the user has just had
    // created passes.
    if (m_CreatePath) return createOffer(path, label);
    return false;
}

bool clsDataPath::createOffer(const QString& path, const QString& label) {
    // A blank path names no folder to create; it is simply not found.
    if (path.trimmed().isEmpty()) return false;
    const QString question = path + QLatin1Char('\r') + label + QStringLiteral(" Path Does Not Exist") +
                             QLatin1Char('\r') + QStringLiteral("Do you want to create it?");
    if (rk_Prompt::show(question, rk_Messages::gfs_ProductName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::YesNo) != rk_Prompt::Answer::Yes)
        return false;
    // The trailing separator has to go first: for "C:/data/new/" absolutePath() would give the
    // folder itself, while for "C:/data/new" it gives the parent "C:/data" that the next test
    // needs.
    const QString folder = rk_Files::gfs_RemoveBackslash(path);
    const QFileInfo info(folder);
    // One level only: the parent must already be there.
    QString error;
    if (!QFileInfo(info.absolutePath()).isDir()) error = QStringLiteral("Path not found");
    else if (info.exists() || !QDir().mkdir(folder)) error = QStringLiteral("Path/File access error");
    if (error.isEmpty()) return true;
    rk_Prompt::show(QStringLiteral("Unable To Create Path") + QLatin1Char('\r') + error, rk_Messages::gfs_ProductName(),
                    rk_Prompt::Icon::Critical);
    return false;
}

bool clsDataPath::fileTest(const QString& folder, const QString& fileName) const {
    // Both parts are needed: an empty name would leave just the folder to be tested, and a blank
    // folder would leave a name without its place.
    if (folder.trimmed().isEmpty() || fileName.isEmpty()) return false;
    return rk_Files::gfb_FileExistsFso(rk_Files::gfs_AddBackslash(folder) + fileName);
}

clsDataPath& goDataPath() {
    auto& p = dataPathInstance();
    if (!p) {
        p = std::make_unique<clsDataPath>();
        // The common windows find the data folder through the common library.
        rk_Files::gp_SetDataFolderSource([] { return goDataPath().DataPath(); });
    }
    return *p;
}

// References obtained earlier from goDataPath() dangle after this. The next call builds a new
// object with its initial values, which needs a Read before it holds the stored settings.
void resetGoDataPath() { dataPathInstance().reset(); }
