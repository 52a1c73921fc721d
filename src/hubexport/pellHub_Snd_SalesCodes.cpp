#include "hubexport/pellHub_Snd_SalesCodes.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellSections.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_SalesCodes.h"

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace S = zolDBRK_SalesCodes;

namespace pellHub_Snd_SalesCodes {

namespace {

constexpr int kCodes = pellDBRK_Interface::tblSalesCodes;

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HCODESND"),
        .title = QString(),  // the task title stays as it was
        .what = QStringLiteral("Sales Codes"),
        .files = {pellHub_Snd_Frame::SendFile::Of(K::kHubSalesCodes, true)},
        .table = kCodes,
        .workList = false,
    };
    return k;
}

SalesCodesExport::SalesCodesExport() : HubExport(pellHub_Snd_SalesCodes::kind()) {}

bool WriteSentDate(const QString& path) {
    const QString line = pellHub_Snd_Frame::Now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("\r\n");
    return rk_Files::gfb_SaveFileAtomic(path, line.toLatin1());
}

bool SalesCodesExport::WriteLastSentDate() const {
    return WriteSentDate(rk_Files::gfs_AddBackslash(p_.dataFolder) + QStringLiteral("HCODESND.SET"));
}

bool SalesCodesExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    bool result = false;
    StoreFiles files = OpenStoreFiles(store);
    if (!module_ || !M::OpenTable(kCodes)) {
        failed_ = true;
        WriteLastSentDate();
        pellMessage::ClearResultLine();
        return false;
    }
    // The store's users by value, so "0003" finds the users of store 3.
    qint64 written = 0;
    bool stopped = false;
    const bool read = pellHub_Snd_Frame::ReadTableRows(
        kCodes, QStringLiteral(" WHERE StoreNumber = ? ORDER BY SalesCode, StoreNumber"), {rk_Conv::Val(store)}, [&] {
            if (G::gbCancel) {
                stopped = true;
                return false;
            }
            pellLog::ShowActivity(S::gSalesCodesRec.FullName, false);
            if (!WriteThrough(files[0], [](QIODevice& out) {
                    return pellSections::WriteSalesCode(out, pellSections::UserStatus::AsStored);
                }))
                return false;
            ++written;
            return true;
        });
    if (stopped || G::gbCancel) {
        files[0].discard();  // only this run's sections are dropped
    } else if (!read || !files.Finish()) {
        files[0].discard();
        failed_ = true;
    } else {
        // Once the date moves on, these sections are never selected again: a kill from here
        // on must leave them for the next run to send.
        files[0].Settle();
        if (!WriteLastSentDate()) pellLog::ShowActivity(QStringLiteral("Unable to write HCODESND.SET"), true);
        // What a failed zip left goes out too, with or without new users.
        const bool zipped = ZipStoreFiles(store, {0}).front();
        if (!zipped && pellSendFiles::HasBytes(BaseName(store) + QStringLiteral(".EXP"))) failed_ = true;
        result = written > 0 && zipped;
    }
    pellMessage::ClearResultLine();
    return result;
}

SalesCodesExport& exporter() {
    static SalesCodesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_SalesCodes
