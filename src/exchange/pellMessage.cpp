/*
 * Puts progress and results of exchange tasks before the operator and into the log, and turns
 * store texts into a fixed form. Status bar calls are skipped when there is no current
 * pellDisplay, while activity lines and logging go ahead, so a run without a display still leaves
 * its record. Both header and result functions yield before pausing.
 */
#include "exchange/pellMessage.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"

namespace pellMessage {

void ShowTaskHeader(const QString& text, const QString& site) {
    const QString header = text + QStringLiteral("...");
    if (pellDisplay* d = pellDisplay::current()) {
        // Outside a list run the index is not above 0, so the activity list keeps its earlier
        // lines and the header reaches the status bar alone.
        if (pellGlobal::giTaskIndex > 0) {
            d->clearActivity();
            d->addActivity(header);
        }
        d->setStatus(0, header);
        d->setStatus(1, site);
    }
    pellDisplay::yieldOnce();
    pellDisplay::statusPause();
}

void ShowTaskResult(const QString& what, const QString& verb, bool ok) {
    // With ok false, "Orders" and "Imported" give "No Orders Imported".
    ShowResultLine((ok ? QString() : QStringLiteral("No ")) + what + QLatin1Char(' ') + verb);
}

void ShowResultLine(const QString& text) {
    if (pellDisplay* d = pellDisplay::current()) d->setProcess(text);
    pellLog::AddActivityLine(text);
    pellDisplay::yieldOnce();
    pellLog::WriteLog(pellGlobal::gsTaskCode, text);
    pellDisplay::statusPause();
}

void ClearResultLine() {
    if (pellDisplay* d = pellDisplay::current()) d->setProcess(QString());
}

void ClearActivity() {
    if (pellDisplay* d = pellDisplay::current()) d->clearActivity();
}

void ShowActivityIndented(const QString& text, bool alsoLog) {
    pellLog::AddActivityLine(QStringLiteral("\t") + text);
    if (alsoLog) pellLog::WriteLog(pellGlobal::gsTaskCode, text);
}

QString SaveFailedText(const QString& tableName, int tableNumber) {
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    // The sign is tested before the cast: -1 as size_t would be a huge index.
    const int status = tableNumber >= 0 && static_cast<size_t>(tableNumber) < defs.size()
                           ? defs[static_cast<size_t>(tableNumber)].Status
                           : 0;
    return QStringLiteral("Import [") + tableName + QStringLiteral("] Save Failed (") + QString::number(status) +
           QStringLiteral(")");
}

void ShowSaveFailed(const QString& tableName, int tableNumber) {
    pellLog::ShowActivity(SaveFailedText(tableName, tableNumber), true);
}

QString FormatStoreNumber(const QString& value) {
    QString text = value;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return rk_Conv::FormatText(text, u"000#");
}

QString FormatStoreNumber(qint64 value) { return rk_Conv::Format(static_cast<double>(value), u"000#"); }

QString StoreNumberOf(const QString& text) {
    const QString t = text.trimmed();
    // Length is judged after trimming, so " 0012 " passes and "00012" is refused.
    if (t.isEmpty() || t.size() > 4) return {};
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    return FormatStoreNumber(t);
}

void ShowInvalidStore(const QString& text, const QString& category) {
    const QString line = QStringLiteral("Invalid Store [") + text + QLatin1Char(']');
    // Logs here only without a category; otherwise the next line logs it, so the text is logged
    // once.
    pellLog::ShowActivity(line, category.isEmpty());
    if (!category.isEmpty()) pellLog::WriteLog(category, line);
}

QString DigitsValue(const QString& text) {
    QString digits = rk_Text::gfs_DigitsOnly(text);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

}  // namespace pellMessage
