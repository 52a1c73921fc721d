#pragma once
// Task HARCSND: the hub passes a list of customer account (AR) code changes on to the one
// store the task names. The changes are records of three lines (the third and second are
// the code after and before the change) read from HBAC<store>.EXP in the import folder
// (IMPORTPATH=, blank: the data folder) and appended, unchanged and CR LF, to the file of
// the same name in the export folder, which stays unzipped. Each record shows
// "<old> -> <new>". A record the source ends inside is left out with "Incomplete AR Code
// Change Skipped". The changes copied leave the source once the export holds them (it
// keeps only an incomplete record's lines, or goes), so a second run appends nothing again;
// a source that cannot be emptied fails the task, naming it. When the import and the export folder are one, the file there is the
// export already: nothing is copied, and the result says whether it holds a whole record.
// Without a store nothing is written.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_ArCodes {

const pellHub_Snd_Frame::Kind& kind();
// How a change is copied: three lines a record, shown as "<old> -> <new>".
const pellHub_Snd_Frame::LineCopy& ChangeCopy();

class ArCodesExport : public pellHub_Snd_Frame::HubExport {
public:
    ArCodesExport();
    // The frame's keys and IMPORTPATH= (with a trailing separator; blank: the data folder's).
    void ReadParameters() override;
    // The named store's changes; False without a store.
    bool SendToStores() override;
    // True when at least one whole record was copied (or, in a shared folder, is there)
    // and the copy was not stopped.
    bool ExportStore(const QString& store) override;
    const QString& importFolder() const { return importFolder_; }

protected:
    void OpenTables() override {}  // no table

private:
    QString importFolder_;
};

ArCodesExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_ArCodes
