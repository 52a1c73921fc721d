/*
 * Sends the quantity prices through the frame's standard store export and adds two things: an
 * activity line for each row and the removal of a leftover file when there were no rows. The two
 * meet in rows_, which ExportStore zeroes before the frame's export and TakeRow raises during it.
 */
#include "hubexport/pellHub_Snd_QtyPrices.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_QPrice.h"

namespace pellHub_Snd_QtyPrices {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HQPRCSND"),
        .title = QStringLiteral("Hub Send Quantity Pricing"),
        .what = QStringLiteral("Quantity Pricing"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBQP")},
        .table = pellDBRK_Interface::tblQPrice,
        .workList = false,
        .orderBy = QStringLiteral("InvUID, QPType, QTY, PRICE, SL"),
    };
    return k;
}

QtyPricesExport::QtyPricesExport() : HubExport(pellHub_Snd_QtyPrices::kind()) {}

// After a Stop a count of 0 would not prove an empty table, so the file is then left alone. The
// store text is checked before it becomes part of the name of the file to delete.
bool QtyPricesExport::ExportStore(const QString& store) {
    pellLog::ShowActivity(QStringLiteral("Exporting Quantity Pricing"), false);
    rows_ = 0;
    const bool exported = HubExport::ExportStore(store);
    // An empty table leaves the store no file of an earlier run either.
    if (rows_ == 0 && !pellGlobal::gbCancel && pellHub_Snd_Frame::IsSafeStoreText(store))
        rk_Files::gp_KillIfExists(BaseName(store) + QStringLiteral(".EXP"));
    return exported;
}

// Counts and shows the row but writes nothing to the files itself.
bool QtyPricesExport::TakeRow(StoreFiles&, zolDBRK_Frame::TableModule&) {
    ++rows_;
    const QPriceRecord& r = zolDBRK_QPrice::gQPriceRec;
    pellLog::ShowActivity(r.SL + QLatin1Char(' ') + rk_Conv::NumTextSingle(r.QTY) + QLatin1Char(' ') +
                              rk_Conv::CurText(r.PRICE),
                          false);
    return true;
}

QtyPricesExport& exporter() {
    static QtyPricesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_QtyPrices
