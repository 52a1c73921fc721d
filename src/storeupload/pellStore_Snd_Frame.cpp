/*
 * Carries one store's upload from the task parameters to the marked rows. SendToStores checks the
 * store and calls ExportStore, which writes the selected rows through TakeRow and passes the files
 * to FinishZipAndMark. The rows written are noted in sent_, which MarkRowsSent uses at the end, so
 * the table's marks change only after the zip exists. Failures are kept in failed_, apart from the
 * return value, because a run can return False without having failed.
 */
#include "storeupload/pellStore_Snd_Frame.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"
#include "storeimport/pellStore_Rcv_Frame.h"

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;

namespace pellStore_Snd_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

}  // namespace

// The base is initialised first and takes a copy of kind.kind; moving it there would leave
// upload_.kind emptied.
StoreUpload::StoreUpload(UploadKind kind) : HubExport(kind.kind), upload_(std::move(kind)) {}

void StoreUpload::ReadParameters() {
    // Starts from fresh parameters, so nothing of an earlier run of the same uploader stays.
    p_ = pellHub_Snd_Frame::Parameters{};
    p_.station = param(QStringLiteral("STATION="));
    if (p_.station.isEmpty()) p_.station = QStringLiteral("1");
    p_.maxStations = param(QStringLiteral("MAXSTATIONS="));
    if (p_.maxStations.isEmpty()) p_.maxStations = QStringLiteral("1");
    const QString store = param(QStringLiteral("STORE="));
    p_.fromStore = param(QStringLiteral("FROMSTORE="));
    if (p_.fromStore.isEmpty()) p_.fromStore = store;
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(param(QStringLiteral("DATAPATH=")));
    if (p_.dataFolder.trimmed().isEmpty()) p_.dataFolder = goDataPath().DataPath();
    p_.exportFolder = rk_Files::gfs_AddBackslash(param(QStringLiteral("EXPORTPATH=")));
    if (p_.exportFolder.trimmed().isEmpty()) p_.exportFolder = rk_Files::gfs_AddBackslash(goDataPath().DataPath());
    p_.sendAll = param(QStringLiteral("SENDALL="));
}

void StoreUpload::OpenTables() {
    module_ = pellDBRK_Interface::registry().Module(kind_.table);
    // A store text that is no store number names no table (SendToStores says so).
    if (pellStore_Rcv_Frame::StoreDigits(p_.fromStore).isEmpty()) return;
    HubExport::OpenTables();
}

bool StoreUpload::SendToStores() {
    // The header has been shown; the result line may name the kind otherwise.
    if (!upload_.resultWhat.isEmpty()) what_ = upload_.resultWhat;
    if (G::gbCancel) return false;
    const QString digits = pellStore_Rcv_Frame::StoreDigits(p_.fromStore);
    if (digits.isEmpty()) {
        pellMessage::ShowInvalidStore(p_.fromStore);
        failed_ = true;
        return false;
    }
    return ExportStore(digits);
}

bool StoreUpload::ExportStore(const QString& store) {
    if (!module_ || !M::OpenTable(kind_.table)) {
        failed_ = true;
        return false;
    }
    StoreFiles files = OpenStoreFiles(store);
    bool stopped = false;
    // sent_ is emptied before the rows are read, so that only this run's rows can be marked.
    sent_.Clear();
    sent_.BeginStore();
    const qint64 written = WriteSelection(files, stopped);
    sent_.EndStore();
    if (written <= 0) {
        // Nothing selected is a quiet night; an error leaves the marks and any older file.
        if (written < 0) failed_ = true;
        return false;
    }
    // The call stands left of the test, so a stopped run still zips and marks what it wrote.
    return FinishZipAndMark(files, store) && !stopped;
}

bool StoreUpload::FinishZipAndMark(StoreFiles& files, const QString& store) {
    // A file that could not be finished has said which and why.
    if (!files.Finish()) {
        failed_ = true;
        return false;
    }
    // The zip helper has shown why a zip failed; the payload and every mark stay.
    if (!ZipExport(true, BaseName(store))) {
        failed_ = true;
        return false;
    }
    // A failed marking fails the run but still returns True, as the zip has been made; rows still
    // marked are selected again next time.
    if (!MarkRowsSent()) failed_ = true;
    return true;
}

bool StoreUpload::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    if (upload_.sendAllLine && p_.sendAllOn()) pellLog::ShowActivity(upload_.sendAllLine(record), false);
    // Changes the loaded record, not the table, and must come before Pack for the file to carry
    // the value.
    if (!upload_.markInFile.isEmpty()) record.setFieldValue(kind_.markColumn, upload_.markInFile);
    // The buffer is shared by all rows; without the clear, the second write would repeat the first
    // record.
    scratch_.clear();
    record.Pack(scratch_);
    return files[0].write(scratch_.data(), scratch_.size());
}

bool StoreUpload::MarkRowsSent() {
    // Having no marks to reset is a success. Otherwise the rows noted go from marked to sent, for
    // the sale exceptions Poll "Y" to " ".
    if (!KeepsSentRows()) return true;
    return sent_.Reset(kind_.table, pellSendFiles::KeyColumn(kind_.pageKey), kind_.markColumn, kind_.marked, kind_.sent,
                       upload_.markAlsoColumn, upload_.markAlsoValue, SentChildren());
}

}  // namespace pellStore_Snd_Frame
