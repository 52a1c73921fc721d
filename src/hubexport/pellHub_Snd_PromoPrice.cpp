/*
 * Sends the current promotions store by store and clears their marks once the whole run has
 * succeeded. SendToStores zeroes the counters and runs the frame's loop, ExportStore counts tries
 * and successes and starts the ordered read, and TakeRow writes each row. The two counts are
 * compared only afterwards, so no mark falls here while a store is still to be served.
 */
#include "hubexport/pellHub_Snd_PromoPrice.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_PromoPricing.h"

namespace G = pellGlobal;
namespace R = pellDBRK_Interface;
namespace C = pellRecordCodec;

namespace pellHub_Snd_PromoPrice {

namespace {
constexpr char kCode[] = "HBPP";
const QString kPoll = QStringLiteral("Poll");
}  // namespace

const pellRecordCodec::SectionLayout& promoSection() {
    return pellExchangeKinds::Get(kCode).sections.front();
}

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HPPRCSND"),
        .title = QStringLiteral("Hub Send Promo Pricing"),
        .what = QStringLiteral("Promo Pricing"),
        // Sections collect onto what a failed zip left; the store takes each by its number.
        .files = {pellHub_Snd_Frame::SendFile::Of(kCode, true)},
        .table = R::tblPromoPricing,
        .workList = false,
    };
    return k;
}

PromoPriceExport::PromoPriceExport() : HubExport(pellHub_Snd_PromoPrice::kind()) {}

bool PromoPriceExport::SendToStores() {
    // The exporter is kept between runs, so the counts of an earlier run must go.
    stores_ = exported_ = 0;
    const bool result = HubExport::SendToStores();
    // The marks are this kind's own: SENDALL=Y resets what it sent as well.
    const bool every = stores_ > 0 && exported_ == stores_ && !failed_;
    if (every && !G::gbCancel && p_.manualStore.trimmed().isEmpty())
        sent_.Reset(kind_.table, pellSendFiles::KeyColumn({}), kPoll, QStringLiteral("Y"), QStringLiteral("N"));
    return result;
}

bool PromoPriceExport::ExportStore(const QString& store) {
    ++stores_;
    shown_ = pellLog::ShowsActivity();
    QString condition = QStringLiteral("EndDate > ?");
    if (!p_.sendAllOn()) condition += QStringLiteral(" AND Poll = 'Y'");
    // Midnight at the start of today is bound to the condition's `?`: a promotion whose EndDate is
    // today at 00:00 is no longer sent, one ending later today still is.
    const QDateTime today(pellHub_Snd_Frame::Now().date(), QTime(0, 0));
    const bool ok = ExportOrderedStore(store, condition, {today}, QStringLiteral("SL, StartDate"));
    if (ok) ++exported_;
    return ok;
}

bool PromoPriceExport::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    PromoPricingRecord& rec = zolDBRK_PromoPricing::gPromoPricingRec;
    rec.Poll = QStringLiteral("Y");  // with SENDALL=Y every running promotion goes as marked
    if (shown_)
        pellLog::ShowActivity(rec.SL + QLatin1Char(' ') + C::DateForm(rec.StartDate) + QLatin1Char(' ') +
                                  C::FormatFormCurrency(rec.PriceChange),
                              false);
    return WriteSection(files, promoSection(), record);
}

PromoPriceExport& exporter() {
    static PromoPriceExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PromoPrice
