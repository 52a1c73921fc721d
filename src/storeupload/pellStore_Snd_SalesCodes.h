#pragma once
// Task SCODESND: the store sends the hub every user of its SalesCode table (no mark: the
// whole table each time) as "[SALES CODE]" sections in the order of sales code and store
// (STSC<store>.EXP), zipped under the plain name STSC<store>.ZIP; a zip of that name still
// waiting is put aside first. The permissions go as "Y"/"N" letters, the status only as
// "A" or "I" (any other letter blank), the passwords exactly as the table holds them
// (enciphered), never shown or logged. The payload collects onto what a failed zip left;
// a Stop zips what was written and fails the task. SCCTRL.SET in the data folder is
// rewritten with today's date ("yyyymmdd") on every run, before the zip.
#include "storeupload/pellStore_Snd_Frame.h"

namespace pellStore_Snd_SalesCodes {

class SalesCodesUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    SalesCodesUpload();
    // The users, SCCTRL.SET and the plain zip; True when a user was written and zipped
    // and no Stop came.
    bool ExportStore(const QString& store) override;

protected:
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    // The user's section straight from the row read (pellHub_Snd_SalesCodes::WriteUser).
    bool TakeStatementRow(StoreFiles& files, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns) override;

private:
    QByteArray section_;  // a user's section, its buffer kept from row to row
};

const pellStore_Snd_Frame::UploadKind& kind();
SalesCodesUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_SalesCodes
