#pragma once
// Task HPRLCSND: the hub sends its whole price-level table to every store of STORES.LST,
// the hub's own included, or to the store the task names, as "[PRICE LEVEL]" sections in
// the order of item code and level (HBPL<store>.EXP, made afresh each run), zipped under
// the plain name HBPL<store>.ZIP. Nothing is selected or marked: the store replaces its
// table with what it receives.
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellRecordCodec.h"

namespace pellHub_Snd_PriceLevel {

const pellHub_Snd_Frame::Kind& kind();
// The "[PRICE LEVEL]" section: the record's first seven fields.
const pellRecordCodec::SectionLayout& priceLevelSection();

class PriceLevelExport : public pellHub_Snd_Frame::HubExport {
public:
    PriceLevelExport();
    // The store's HBPL file and its zip; True when a section was written and zipped.
    bool ExportStore(const QString& store) override;

protected:
    bool PacksRows() const override { return false; }
    // The activity line and the section of the loaded price level.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
};

PriceLevelExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_PriceLevel
