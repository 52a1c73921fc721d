#include "storeupload/pellStore_Snd_ExceptionsHistory.h"

#include "records/pellDBRK_Interface.h"

namespace pellStore_Snd_ExceptionsHistory {

namespace {

// The exceptions leave only once, as flagged; and their table is the start-up's.
class ExceptionsUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    using StoreUpload::StoreUpload;
    void ReadParameters() override {
        StoreUpload::ReadParameters();
        p_.sendAll.clear();
    }

protected:
    void OpenTables() override {
        module_ = pellDBRK_Interface::registry().Module(kind_.table);
        if (!module_) StoreUpload::OpenTables();  // raises the frame's error
    }
};

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SEHSTSND"),
                 .what = QStringLiteral("SaleExceptions"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STEH")},
                 .table = pellDBRK_Interface::tblException,
                 .markColumn = QStringLiteral("Poll"),
                 .sent = QStringLiteral(" "),
                 // The poll key's order: among the flagged rows, the order the table
                 // holds them (the row identity).
                 .pageKey = QString(),
                 .workList = false},
        .markInFile = QStringLiteral(" "),
    };
    return k;
}

pellStore_Snd_Frame::StoreUpload& uploader() {
    static ExceptionsUpload u(kind());
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_ExceptionsHistory
