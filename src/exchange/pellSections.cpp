/*
 * Writes the user held in the shared sales-code record as a section whose line order comes from
 * the kinds table, and tells whether that record's reset date is unset.
 */
#include "exchange/pellSections.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_SalesCodes.h"

#include <QDate>

namespace K = pellExchangeKinds;
namespace S = zolDBRK_SalesCodes;

namespace pellSections {

// The caller fills gSalesCodesRec first; both statuses use the hub kind's layout, which must
// contain this section.
bool WriteSalesCode(QIODevice& out, UserStatus status) {
    const pellRecordCodec::SectionLayout& layout = *K::Get(K::kHubSalesCodes).section(QStringLiteral("SALES CODE"));
    const zolDBRK_Frame::TableModule& m = S::module();
    pellRecordCodec::SectionWriter w(out);
    w.marker(layout.name);
    for (const pellRecordCodec::LineSpec& l : layout.lines) {
        QString text = pellRecordCodec::FieldText(m, m.fieldIndex(l.field), l.form);
        if (l.field == QLatin1String("Permissions")) {
            text = S::PermissionsToYN(text);
        } else if (l.field == QLatin1String("Status") && status == UserStatus::ActiveOrLocked) {
            // The match is case-sensitive after trimming: "A " goes out as "A", "L" as one blank.
            const QString letter = text.trimmed();
            text = letter == QLatin1String("A") || letter == QLatin1String("I") ? letter : QStringLiteral(" ");
        }
        w.value(text);
    }
    // Checked only after the loop, so False can leave part of the section in the device.
    return w.ok();
}

bool ResetDateIsBlank() {
    // A record cleared by its module holds day 0; one cleared by the sales-code module
    // the first day of the year 100.
    static const double kCleared = rk_Conv::DateTimeToOle(QDate(100, 1, 1));
    // Either cleared value counts as blank, whichever module cleared the record.
    const double d = S::gSalesCodesRec.ResetPwdDate;
    return d == 0.0 || d == kCleared;
}

}  // namespace pellSections
