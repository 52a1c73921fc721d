/*
 * Describes the definitions export to the shared frame and supplies the one step particular to it,
 * the writing of a row. The frame calls writeRow with the output and the current record; the
 * callback may show the row in the activity display, then writes it as a section by the layout
 * registered for the file code. Kind and exporter are built once, on first use.
 */
#include "hubexport/pellHub_Snd_AdditionalInfo_Def.h"

#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"

namespace pellHub_Snd_AdditionalInfo_Def {

namespace K = pellExchangeKinds;
using pellRecordCodec::Form;

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HAIDSND"),
        .title = QStringLiteral("Additional Info Definitions"),
        .what = QStringLiteral("Additional Info Definitions"),
        .files = {pellHub_Snd_Frame::SendFile::Of(K::kHubInfoDefinitions)},
        .table = pellDBRK_Interface::tblAdditionalInfoDefinitions,
        .pageKey = QStringLiteral("DefinitionID"),
        .workList = false,
        .writeRow =
            [](QIODevice& out, const zolDBRK_Frame::TableModule& record) {
                // The layout is the first section of the file kind, so that kind must define at
                // least one; front() on an empty list is undefined.
                const pellRecordCodec::SectionLayout& layout = K::Get(K::kHubInfoDefinitions).sections.front();
                // The row's line only for a display that shows it (an unattended run has none).
                if (pellLog::ShowsActivity())
                    pellLog::ShowActivity(pellRecordCodec::FieldText(record, record.fieldIndex(QStringLiteral("DefinitionID")),
                                                                     Form::Format) +
                                              QLatin1Char(' ') +
                                              pellRecordCodec::FieldText(record, record.fieldIndex(QStringLiteral("Description")),
                                                                         Form::Fixed),
                                          false);
                pellRecordCodec::SectionWriter w(out);
                // The writer's result goes back to the frame, so a failed write is not lost here.
                return w.section(layout, record);
            },
        .zipsLeftPayload = true,
    };
    return k;
}

pellHub_Snd_Frame::HubExport& exporter() {
    static pellHub_Snd_Frame::HubExport e(kind());
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_AdditionalInfo_Def
