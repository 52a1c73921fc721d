#pragma once
// Tasks HFILERCV, HVRBORCV and HVRBDRCV: the hub takes the stores' bundles of ordinary
// files (STUF, STUO, STUD<store>.ZIP in the import folder; FROMSTORE= one store's, which
// must be a store number, else every bundle of the kind) and copies each into UNZIPPATH
// (blank: the data folder), or with UNZIP=Y unpacks it there. A bundle leaves the import
// folder when its copy or unpack succeeded; with UNZIPPATH the import folder and UNZIP
// not "Y" it stays where it is, and so does one whose copy failed or whose UNZIPPATH
// cannot be made, for the next run.
//
// Received entries are bare names and land only in UNZIPPATH: an entry with a folder
// part, "..", an absolute name, a drive or a colon, a name that stands twice (case
// aside), or one named like the site's own files (settings and the settings file, task
// lists, the database), is refused; then nothing of the bundle is unpacked and the
// bundle is set aside as <code><store>.ERROR (or .2.ERROR ...), said once in the log.
#include "storeupload/pellHub_Rcv_Frame.h"

namespace pellHub_Rcv_Files {

class FilesImport : public pellHub_Rcv_Frame::HubImport {
public:
    explicit FilesImport(pellHub_Rcv_Frame::HubKind kind);
    // Header, the bundles, the result line "<kind> Imported" ("No " in front when the last
    // bundle failed or none was found). False when a bundle failed or the store is no
    // store number; True also when none was waiting.
    bool RunTask() override;
    // The frame's keys, then UNZIPPATH= (one trailing separator removed; blank: DATAPATH)
    // and UNZIP=.
    void ReadParameters() override;
    // The bundles of the kind; True when every one was copied or unpacked (False also
    // when none was found).
    bool ImportAllStores();
    // One bundle (its name in the import folder); True when it was copied or unpacked.
    bool CopyUserFile(const QString& name);

private:
    QString unzipPath_, unzip_;
};

FilesImport& userFiles();
FilesImport& orderFiles();
FilesImport& dayEndFiles();
bool RunTask();
bool RunOrdersFilesTask();
bool RunDayEndFilesTask();

}  // namespace pellHub_Rcv_Files
