#pragma once
// SALLRCV: a store imports the hub's zips for it (HB*<store>.ZIP in the import folder)
// in one step. The receive task of each zip's four-letter kind code runs as a nested
// dispatch with its own line (UNZIP=Y): the task expands its own package into a private
// work folder, so the runner writes nothing into the data folder. A store whose
// transport is the SFTP site ("F") fetches and decrypts its zips first (pellSFTP), and
// runs those it fetched.
#include <QString>

namespace pellStore_Rcv_All {

struct Parameters {
    QString store, toStore;
    QString dataPath;    // DATAPATH= less a trailing separator, or the data folder
    QString importPath;  // IMPORTPATH= with a trailing separator, or the data folder with one
    QString hubSales, orgStore, hubPrice, hubCost, hubNew, hubTax;
};
extern Parameters gParameters;

// What the SFTP fetch step shows and logs, before the error, when the site failed.
inline const QString kSftpFetchFailed = QStringLiteral("Unable To Fetch Files - ");

// Entry of SALLRCV. False when a file's task failed.
bool RunTask();
void ReadParameters();
// As the hub's: the receive task of a file name with its line made running; "" for none.
QString TaskForFile(const QString& name);
// The walk over the waiting zips; True when there was nothing to receive.
bool RunReceiveTasks();

}  // namespace pellStore_Rcv_All
