/*
 * Appends values of the current run, read from pellGlobal at each call, to the end of a task line.
 * The three functions are independent and store nothing: what the line already holds keeps its
 * place and text.
 */
#include "exchange/pellText.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Common.h"

namespace pellText {

namespace {

int commonMaxStations() { return zolDBRK_Common::gCommonRec.MaxStations; }

}  // namespace

QString AddDefaultParameters(const QString& line) {
    const PollParameterRecord& run = pellGlobal::goPoll_Parameter;
    QString additions;
    // A nonzero Common row adds the item even to a line with its own MAXSTATIONS=, which then
    // holds two; the value comes from the run's parameters, not from that row.
    if (commonMaxStations() != 0 || rk_Text::gfv_ValueAfterKey(line, QStringLiteral("MAXSTATIONS=")).isEmpty())
        additions += QStringLiteral("MAXSTATIONS=") + run.MaxStations + QLatin1Char(' ');
    if (rk_Text::gfv_ValueAfterKey(line, QStringLiteral("DATAPATH=")).isEmpty())
        additions += rk_Text::gfs_TaskLineItem(QStringLiteral("DATAPATH="), run.DataPath) + QLatin1Char(' ');
    if (run.Site.startsWith(QLatin1Char('S'))) additions += QStringLiteral("STORE=") + run.Store + QLatin1Char(' ');
    // Each item brings its own closing blank, so they join in any combination.
    additions = rk_Conv::RTrim(additions);
    if (additions.isEmpty()) return line;
    return line + QLatin1Char(' ') + additions;
}

QString AddManualParameter(const QString& line) {
    const QString& manual = pellGlobal::goPoll_Parameter.Manual;
    // The text itself is added, not the number read from it.
    if (rk_Conv::ValOrZero(manual) > 0) return line + QStringLiteral(" MANUAL=") + manual;
    return line;
}

QString AddSessionParameters(const QString& line) {
    const PollParameterRecord& run = pellGlobal::goPoll_Parameter;
    // The global decides, not the line's first word, so it must be set before this call.
    const QString& code = pellGlobal::gsTaskCode;
    if (code == QLatin1String("PELLCALL") || code == QLatin1String("PELLANSR"))
        return line + QStringLiteral(" AUTOEND=") + run.AutoEnd + QLatin1Char(' ');
    if (code == QLatin1String("PELL3RMT") || code == QLatin1String("PELLHWEB") || code == QLatin1String("PELLSWEB"))
        return line + QStringLiteral(" SITE=") + run.Site + QStringLiteral(" STARTTIME=") + run.StartTime;
    return line;
}

}  // namespace pellText
