#pragma once
// The store definitions editor without its window: what the form shows of a store, the
// new-store defaults, the checks a save makes before it writes anything, the copy of the
// form into the Stores row, the save of the row with the transport's logon settings
// (the store's line of PELLWEB.SET for an FTP store, the site's SFTP settings for an
// SFTP store), the store list's rows, "Clean Up" and the company data of the site
// settings file. Boxes go through rk_Prompt.
#include "tables/zolDBRK_Store.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The editor's boxes, as typed.
struct StoreForm {
    QString store, name, address, city, state, zip, phone, fax;
    bool hub = false;
    std::array<bool, 7> days{};  // Sunday .. Saturday
    bool pollEvery = false;
    QString duration;            // the interval list's text
    QString startTime, endTime;  // "h:mm AM/PM"
    QString maxTrys;
    QString pollMethod;          // "I" FTP, "S" shared folder, "T" TCP, "F" SFTP, "" none
    QString ipAddress, tcpPort;  // TCP only
    // The log-on frame: the store's PELLWEB.SET line (FTP) or the site's SFTP settings.
    QString host, loginName, password, port, directory;
    bool disablePassive = true;
};

// The company data of the site settings file (ZOL.INI, [ZOLPELL]).
struct CompanyInfo {
    QString company, address, city, state, zip;
};

namespace pellStoreDefine_Ops {

inline constexpr int kStoresTable = 23;
inline const QString kDayCodes = QStringLiteral("SuMoTuWeThFrSa");

// The interval list: "15 Mins", "30 Mins", "45 Mins", "1 Hours" .. "23 Hours".
QStringList DurationEntries();

// The store text as the key of its row: the numeric value right-aligned in four
// characters ("12", "012" -> "  12"); of a longer number only the last four remain.
QString StoreKey(const QString& storeText);
// True when the trimmed text is one or more digits.
bool IsStoreNumber(const QString& storeText);

// Applies the new-store defaults to `rec`; its other fields stay.
void mpNewStoreDefaults(StoreRecord& rec);
// Clears gStoreRec, reads the row of `storeText` into it; with no row the defaults
// are applied (and the key kept). True when the row was found.
bool ReadStore(const QString& storeText);

// The form of a record (the Store box, Max Attempts, hub, days, times, phone and fax
// with the company's when blank, transport, TCP address and port, interval). The
// log-on boxes and the name and address are the caller's (see mpShowStore of the
// window): they depend on whether the store is this site's own.
void RecordToForm(const StoreRecord& rec, StoreForm& form);

// A refused input: the message, the box's title, the field named.
struct Refusal {
    QString text;
    QString title;
};
// The checks made before anything is written: the store number (blank: "Missing Store
// Number", not all digits: "Invalid Store Number"), Max Attempts (a number that fits a
// 16-bit integer), the TCP Port when TCP is chosen (1 to 65535), Start and End Time
// (clock times). Nothing when the form can be saved.
std::optional<Refusal> mpValidate(const StoreForm& form);
// Copies the form into `rec` (only what the form shows; the polling status and the
// per-store flags stay). The form must have passed mpValidate.
void mpFormToRecord(const StoreForm& form, StoreRecord& rec);

// The site's six SFTP settings ("ZOL Settings", section "PELL"; the password sealed):
// read into the log-on boxes, and written from them.
void LoadSftpSettings(StoreForm& form);
bool mpSaveSftpSettings(const StoreForm& form);

// PELLWEB.SET of the data folder. mpLoadFtpLogons returns the file's lines (after one
// empty entry) and fills the log-on boxes from the last line of `storeKey`'s number
// (the password opened; one that cannot be opened here stays sealed); boxes stay when
// the file or the line is missing. A line that cannot be read is reported
// (rk_Messages::gfs_ReportUnreadableLine) and kept in the list.
QStringList mpLoadFtpLogons(const QString& dataFolder, const QString& storeKey, StoreForm& form);
// Rewrites PELLWEB.SET from the file as it is now (so lines written since the form
// loaded it stay), without the lines of this store, with the store's new line last.
// False when the file could not be written (it then stays as it was).
bool mpWriteFtpLogon(const QString& dataFolder, const StoreForm& form);

// The whole save of one store, after mpValidate: gStoreRec := the form, the transport's
// settings, then the row updated (found) or inserted. False with "Unable To Save Store
// Definition" when the row (or the FTP line) could not be written.
bool mpSaveStore(const QString& dataFolder, const StoreForm& form);
// "F10 Save Store": mpValidate (its message shown, nothing written), mpSaveStore, then
// the per-store paths check ("Default data paths have not been setup for this store.").
// True when the row was saved. The caller refills the list.
bool SaveStoreButton(const QString& dataFolder, const StoreForm& form);
// "F7 Delete": deletes the row of `storeText` (trimmed); False when there is none.
bool DeleteStore(const QString& storeText);

// One row of the store list (columns 0 to 9 of the grid), dates in the Common row's
// style; `okRed` is set when the last poll succeeded ("Y" in success).
QStringList StoreGridRow(const StoreRecord& rec, bool* okRed);
// Every Stores row in key order.
QList<StoreRecord> AllStores();

// "Clean Up": deletes the data folder's files matching *.zip, *.exp and *.old (any
// case; errors ignored). Returns how many went.
int CleanUp(const QString& dataFolder);

// Company, Address, City, State, ZipCode of ZOL.INI's [ZOLPELL] in the data folder;
// when the file cannot be read, the values read last.
CompanyInfo ReadCompanyInfo(const QString& dataFolder);

// The paths editor's proposal for "&Add": the number of the last row's store cell + 1
// (1 for an empty cell).
QString NextStoreProposal(const QString& lastStoreCell);

// Tests: forgets the company values read last.
void reset();

}  // namespace pellStoreDefine_Ops
