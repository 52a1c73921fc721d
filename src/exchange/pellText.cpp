#include "exchange/pellText.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Common.h"

namespace pellText {

namespace {

int commonMaxStations() { return zolDBRK_Common::gCommonRec.MaxStations; }

// The number a text starts with, 0 for a text beyond the range of a number.
double valueOf(const QString& text) {
    try {
        return rk_Conv::Val(text);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

}  // namespace

QString AddDefaultParameters(const QString& line) {
    const PollParameterRecord& run = pellGlobal::goPoll_Parameter;
    QString additions;
    if (commonMaxStations() != 0 || rk_Text::gfv_ValueAfterKey(line, QStringLiteral("MAXSTATIONS=")).isEmpty())
        additions += QStringLiteral("MAXSTATIONS=") + run.MaxStations + QLatin1Char(' ');
    if (rk_Text::gfv_ValueAfterKey(line, QStringLiteral("DATAPATH=")).isEmpty())
        additions += QStringLiteral("DATAPATH=") + run.DataPath + QLatin1Char(' ');
    if (run.Site.startsWith(QLatin1Char('S'))) additions += QStringLiteral("STORE=") + run.Store + QLatin1Char(' ');
    additions = trimRight(additions);
    if (additions.isEmpty()) return line;
    return line + QLatin1Char(' ') + additions;
}

QString AddManualParameter(const QString& line) {
    const QString& manual = pellGlobal::goPoll_Parameter.Manual;
    if (valueOf(manual) > 0) return line + QStringLiteral(" MANUAL=") + manual;
    return line;
}

QString AddSessionParameters(const QString& line) {
    const PollParameterRecord& run = pellGlobal::goPoll_Parameter;
    const QString& code = pellGlobal::gsTaskCode;
    if (code == QLatin1String("PELLCALL") || code == QLatin1String("PELLANSR"))
        return line + QStringLiteral(" AUTOEND=") + run.AutoEnd + QLatin1Char(' ');
    if (code == QLatin1String("PELL3RMT") || code == QLatin1String("PELLHWEB") || code == QLatin1String("PELLSWEB"))
        return line + QStringLiteral(" SITE=") + run.Site + QStringLiteral(" STARTTIME=") + run.StartTime;
    return line;
}

}  // namespace pellText
