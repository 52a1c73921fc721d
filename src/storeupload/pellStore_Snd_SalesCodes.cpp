#include "storeupload/pellStore_Snd_SalesCodes.h"

#include "common/rk_Files.h"
#include "exchange/pellLog.h"
#include "exchange/pellSections.h"
#include "exchange/pellSendFiles.h"
#include "hubexport/pellHub_Snd_SalesCodes.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_SalesCodes.h"

namespace pellStore_Snd_SalesCodes {

namespace {

constexpr int kCodes = pellDBRK_Interface::tblSalesCodes;

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SCODESND"),
                 .what = QStringLiteral("Sales Codes"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of(pellExchangeKinds::kStoreSalesCodes, true)},
                 .table = kCodes,
                 .workList = false},
    };
    return k;
}

SalesCodesUpload::SalesCodesUpload() : StoreUpload(pellStore_Snd_SalesCodes::kind()) {}

bool SalesCodesUpload::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule&) {
    return pellHub_Snd_SalesCodes::WriteUser(files[0], section_, pellSections::UserStatus::ActiveOrLocked);
}

bool SalesCodesUpload::TakeStatementRow(StoreFiles& files, const zolSqlStatement& row,
                                        const std::vector<zolColumnInfo>& columns) {
    return pellHub_Snd_SalesCodes::WriteUser(files[0], section_, pellSections::UserStatus::ActiveOrLocked, &row, &columns);
}

bool SalesCodesUpload::ExportStore(const QString& store) {
    bool result = false;
    // The file lives until its zip is made, so that a kill before then leaves the next run
    // only what a failed zip left (pellSendFiles::ExchangeFile).
    StoreFiles files;
    if (!module_ || !ZolDBRK_MSDE::OpenTable(kCodes)) {
        failed_ = true;
    } else {
        files = OpenStoreFiles(store);
        bool stopped = false;
        const qint64 written = WriteOrderedSelection(files, {}, {}, QStringLiteral("SalesCode, StoreNumber"), stopped);
        if (written < 0 || !files.Finish()) {
            files[0].discard();  // what a failed zip left stays as it was
            if (!files.AnyFailed()) pellLog::ShowActivity(QStringLiteral("Unable to write ") + files[0].path(), true);
            failed_ = true;
        } else {
            result = written > 0 && !stopped;
        }
    }
    if (!pellHub_Snd_SalesCodes::WriteSentDate(rk_Files::gfs_AddBackslash(p_.dataFolder) + QStringLiteral("SCCTRL.SET")))
        pellLog::ShowActivity(QStringLiteral("Unable to write SCCTRL.SET"), true);
    // The sections written, with what a failed zip left, go out; the zip helper shows why
    // a zip failed, and the payload then waits for the next run.
    const QString base = BaseName(store);
    if (pellSendFiles::HasBytes(base + QStringLiteral(".EXP")) && !ZipExport(true, base)) {
        failed_ = true;
        result = false;
    }
    return result;
}

SalesCodesUpload& uploader() {
    static SalesCodesUpload u;
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_SalesCodes
