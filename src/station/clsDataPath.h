#pragma once
// The workstation's station number, shared data folder, station folder, network and
// training flags. Kept in the per-user settings ("ZOL Settings", section DATABASE),
// validated before use, and written back only by Save. One instance for the whole run:
// goDataPath().
#include <QString>

class clsDataPath {
public:
    clsDataPath();

    // A caption for data-path dialogs.
    QString Title() const { return m_Title; }
    void setTitle(const QString& sNewValue) { m_Title = sNewValue; }
    // The station number as text, "1" up to MaxStations.
    QString Station() const { return m_Station; }
    void setStation(const QString& sNewValue) { m_Station = sNewValue; }
    // The shared data folder (DATAPATH).
    QString DataPath() const { return m_DataPath; }
    void setDataPath(const QString& sNewValue) { m_DataPath = sNewValue; }
    // The training flag: "Y" when set, "" otherwise (TESTDATA).
    QString TestPath() const { return m_TestPath; }
    void setTestPath(const QString& sNewValue) { m_TestPath = sNewValue; }
    // The settings application name the values are kept under ("ZOL Settings").
    QString AppLabel() const { return m_AppLabel; }
    void setAppLabel(const QString& sNewApplication) { m_AppLabel = sNewApplication; }
    QString DefaultStation() const { return m_DefaultStation; }
    void setDefaultStation(const QString& sNewValue) { m_DefaultStation = sNewValue; }
    QString DefaultDataPath() const { return m_DefaultDataPath; }
    void setDefaultDataPath(const QString& sNewValue) { m_DefaultDataPath = sNewValue; }
    // The data folder lies on another computer of the network (NETWORK).
    bool Network() const { return m_Network; }
    void setNetwork(bool bNewValue) { m_Network = bNewValue; }
    bool DefaultNetwork() const { return m_DefaultNetwork; }
    void setDefaultNetwork(bool bNewValue) { m_DefaultNetwork = bNewValue; }
    // The folder of the station files "STA<n>.ZOL" (STATIONPATH).
    QString StationPath() const { return m_StationPath; }
    void setStationPath(const QString& sNewValue) { m_StationPath = sNewValue; }
    // Highest station number offered and accepted (16-bit in the settings).
    int MaxStations() const { return m_MaxStations; }
    void setMaxStations(int iNewValue) { m_MaxStations = static_cast<qint16>(iNewValue); }
    QString DefaultStationPath() const { return m_DefaultStationPath; }
    void setDefaultStationPath(const QString& sNewValue) { m_DefaultStationPath = sNewValue; }
    // Validate also tests the station folder and the station file.
    bool StationPathEnabled() const { return m_StationPathEnabled; }
    void setStationPathEnabled(bool bNewValue) { m_StationPathEnabled = bNewValue; }
    // The Set Data Path dialog was left with Cancel.
    bool Cancelled() const { return m_Cancelled; }
    void setCancelled(bool bNewValue) { m_Cancelled = bNewValue; }
    // A file that must exist in the data folder; blank: no such test.
    QString CheckFile() const { return m_CheckFile; }
    void setCheckFile(const QString& sNewValue) { m_CheckFile = sNewValue; }
    // A file name for callers; the class itself does not use it.
    QString StationFile() const { return m_StationFile; }
    void setStationFile(const QString& sNewValue) { m_StationFile = sNewValue; }
    // Skip the station-file and check-file tests.
    bool SupressFileCheck() const { return m_SupressFileCheck; }
    void setSupressFileCheck(bool bNewValue) { m_SupressFileCheck = bNewValue; }
    // Validate offers to create a missing folder.
    bool CreatePath() const { return m_CreatePath; }
    void setCreatePath(bool bNewValue) { m_CreatePath = bNewValue; }
    // The dialog shows the station choice.
    bool StationNumberEnabled() const { return m_StationNumberEnabled; }
    void setStationNumberEnabled(bool bNewValue) { m_StationNumberEnabled = bNewValue; }

    // "Station <Station> of <MaxStations>", rebuilt at creation, by Read and by Save.
    QString StationLabel() const { return m_StationLabel; }
    // Result of the last Validate.
    bool Valid() const { return m_Valid; }
    // "STATION", "STATIONPATH" or "DATAPATH": the value the last validation changed or
    // refused; kept between validations.
    QString FieldKey() const { return m_FieldKey; }

    // True when a file (not a folder) of that path exists.
    bool gfb_FileExists(const QString& sRemoteOrLocalPath) const;
    // Writes NETWORK, STATION, STATIONPATH, DATAPATH, then "Datapath" in section
    // MISCELLANEOUS of ZOL.INI in the data folder, then TESTDATA. False when AppLabel
    // is empty (nothing written) or a write failed (the other writes are still made).
    bool Save();
    // Removes the five values from the section. False when AppLabel is empty.
    bool Delete();
    // Reads the five values (with bSuppressDefaults: "" as every default; else the
    // Default* members, TESTDATA not read). A non-empty sAppLabel becomes AppLabel first.
    // A NETWORK value other than a Boolean text reads as False. Nothing is read while
    // AppLabel is empty.
    void Read(bool bSuppressDefaults, const QString& sAppLabel = {});
    // Station range, station folder, data folder, station file and check file, in this
    // order; the outcome is in Valid and FieldKey. The station range never fails: beyond
    // MaxStations the station becomes "1", and one that is not a positive number (blank,
    // "0") becomes DefaultStation (FieldKey "STATION" either way). On failure a
    // "Validation" box (unless bSuppressMessage) and Network, Station, StationPath,
    // DataPath get back the values they had before.
    void Validate(bool bSuppressMessage);
    // The Set Data Path dialog's own test of a station the user typed: True for 1 up to
    // MaxStations; else the "Validation" box (unless bSuppressMessage) and False.
    bool StationChoiceValid(const QString& station, bool bSuppressMessage) const;

private:
    void rebuildStationLabel();
    bool folderTest(const QString& path, const QString& label);
    bool createOffer(const QString& path, const QString& label);
    bool fileTest(const QString& folder, const QString& fileName) const;

    QString m_Title;
    QString m_Station;
    QString m_DataPath;
    QString m_TestPath;
    QString m_AppLabel;
    QString m_DefaultStation;
    QString m_DefaultDataPath;
    bool m_Network = false;
    bool m_DefaultNetwork = false;
    QString m_StationPath;
    qint16 m_MaxStations = 4;
    QString m_DefaultStationPath;
    bool m_StationPathEnabled = false;
    bool m_Cancelled = false;
    QString m_CheckFile;
    QString m_StationFile;
    bool m_SupressFileCheck = false;
    bool m_CreatePath = false;
    bool m_StationNumberEnabled = false;
    QString m_StationLabel;
    bool m_Valid = false;
    QString m_FieldKey;
};

// The one instance, created on first use and kept until the program ends.
clsDataPath& goDataPath();
// Tests: drops the instance, so the next goDataPath() starts from the creation values.
void resetGoDataPath();
