/*
 * Turns the open transfer into the texts of a printed order, reading the shared line array, the
 * source and destination stores and this site's settings at the moment of each call. Nothing is
 * cached or changed here, so the transfer must be loaded before the texts are asked for. The
 * printing itself is left to a callback.
 */
#include "transfer/fwrPickList.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Messages.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"

namespace fwrPickList {

namespace {
double number(const QString& s) { return rk_Conv::ValOrZero(s); }
QString quantity(float q) { return rk_Conv::NumTextSingle(q); }
}  // namespace

QString Title() {
    const int thisStore = zolDBRK_Common::gCommonRec.StoreNumber;
    // The sending side is tested first, so a transfer from this store to itself is titled as sent.
    if (number(fwrGlobal::gsSourceStore) == thisStore) return QStringLiteral("TRANSFER ORDER");
    if (number(fwrGlobal::gsDestinationStore) == thisStore) return QStringLiteral("TRANSFER ORDER (RECEIVED)");
    return {};
}

QStringList HeaderLines(const QString& xferID) {
    const auto& lines = fwrTransferLines::gTransferLines;
    // The first line's date stands for the whole transfer; the bound check keeps an empty array
    // from being indexed.
    const QString issued = fwrTransferLines::UBound() >= 1 ? lines[1].Issued : QString();
    return {
        QStringLiteral("Transfer No:\t") + xferID,
        QStringLiteral("Issued Date:\t") + rk_DateTime::gfs_DateYMDToText(issued, zolDBRK_Common::gCommonRec.USEurope),
        QStringLiteral("Issued By:\t") + gsUserID,
        QStringLiteral("Issued From:\tStore ") + rk_Conv::FormatText(fwrGlobal::gsSourceStore, u"0000") +
            QStringLiteral(" => Store ") + rk_Conv::FormatText(fwrGlobal::gsDestinationStore, u"0000"),
    };
}

QStringList RowTexts() {
    QStringList rows;
    for (int i = 1; i <= fwrTransferLines::UBound(); ++i) {
        const TransferLine& l = fwrTransferLines::gTransferLines[i];
        if (l.SL.trimmed().isEmpty()) continue;  // the empty line of a transfer without lines
        rows << QStringList{rk_Conv::Format(i, u"###0"),
                            zolFormats::gfs_FormatSL(l.SL),
                            l.ItemID,
                            l.Description,
                            l.SubDescription,
                            quantity(l.QtyOnXfer),
                            l.QtyReceived != 0 ? quantity(l.QtyReceived) : kNotReceived}
                        .join(u'|') +
                    QLatin1Char('\r');
    }
    return rows;
}

bool AskPrintOrder(bool printed, const std::function<void()>& print) {
    // An order already printed returns before the question is shown.
    if (printed || !rk_Messages::gfb_AskYesNo(QString(), kPrintQuestion)) return false;
    // An empty callback is skipped, yet the answer Yes still returns true.
    if (print) print();
    return true;
}

}  // namespace fwrPickList
