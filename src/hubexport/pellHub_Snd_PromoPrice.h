#pragma once
// Task HPPRCSND (also a step of HALLSND): the hub sends its running promotions that are
// marked for sending (Poll "Y"; every running one with SENDALL=Y) to every store of
// STORES.LST, the hub's own included, or to the store the task names, as "[PROMO]"
// sections in the order of item code and start date (HBPP<store>.EXP), zipped under the
// stamped name. A promotion runs while its end lies after the start of today (the frame's
// clock). A zip that fails leaves the .EXP, and the next run adds its sections to it.
//
// The marks fall to "N" after the last store's zip was made, for the promotions written
// to every store of the run (with SENDALL=Y too); a run in which a store failed, a
// stopped run and a run with a manual store leave every mark.
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellRecordCodec.h"

namespace pellHub_Snd_PromoPrice {

const pellHub_Snd_Frame::Kind& kind();
// The "[PROMO]" section: its 12 value lines.
const pellRecordCodec::SectionLayout& promoSection();

class PromoPriceExport : public pellHub_Snd_Frame::HubExport {
public:
    PromoPriceExport();
    // Every store as the frame chooses them, then the marks.
    bool SendToStores() override;
    // The store's HBPP file and its zip; True when a promotion was written and zipped.
    bool ExportStore(const QString& store) override;

protected:
    bool PacksRows() const override { return false; }
    // The activity line and the section of the loaded promotion.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    // SENDALL=Y resets what it sent as well (SendToStores).
    bool KeepsSentRows() const override { return p_.manualStore.trimmed().isEmpty(); }

private:
    int stores_ = 0, exported_ = 0;
    bool shown_ = true;  // the rows' activity lines are seen (made only then)
};

PromoPriceExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_PromoPrice
