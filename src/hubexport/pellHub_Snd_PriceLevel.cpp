/*
 * Writes one text section for each price level to a store's file. ExportStore starts an ordered
 * read in the frame, which loads the rows one at a time and passes each to TakeRow; the section
 * layout comes from the shared exchange kinds, so the field order is not set here.
 */
#include "hubexport/pellHub_Snd_PriceLevel.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_PriceLevels.h"

namespace C = pellRecordCodec;

namespace pellHub_Snd_PriceLevel {

const pellRecordCodec::SectionLayout& priceLevelSection() {
    return pellExchangeKinds::Get("HBPL").sections.front();
}

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HPRLCSND"),
        .title = QStringLiteral("Hub Send Price Level"),
        .what = QStringLiteral("Price Level"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBPL")},
        .table = pellDBRK_Interface::tblPriceLevels,
        .workList = false,
    };
    return k;
}

PriceLevelExport::PriceLevelExport() : HubExport(pellHub_Snd_PriceLevel::kind()) {}

bool PriceLevelExport::ExportStore(const QString& store) {
    // The empty condition and value list select every row.
    return ExportOrderedStore(store, {}, {}, QStringLiteral("SL, Level"));
}

bool PriceLevelExport::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    // The activity line reads the table's global record while the section is written from
    // `record`; both must be the same loaded row.
    const PriceLevelsRecord& rec = zolDBRK_PriceLevels::gPriceLevelsRec;
    pellLog::ShowActivity(rec.SL + QLatin1Char(' ') + rec.Level + QLatin1Char(' ') + C::FormatFormSingle(rec.Amount), false);
    return WriteSection(files, priceLevelSection(), record);
}

PriceLevelExport& exporter() {
    static PriceLevelExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PriceLevel
