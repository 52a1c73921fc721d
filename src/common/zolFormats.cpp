#include "common/zolFormats.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"

namespace zolFormats {
QString gfs_UnformatSL(const QString& shown) { return shown.left(7) + shown.right(1); }

QString gfs_FormatSL(const QString& stored) {
    if (rk_Conv::Trim(stored).startsWith(QLatin1Char('~'))) return stored;
    return stored.left(7) + QLatin1Char('.') + stored.right(1);
}

QString gfs_FormatDateYMD(const QString& ymd) {
    return ymd.mid(4, 2) + QLatin1Char('/') + ymd.right(2) + QLatin1Char('/') + ymd.left(4);
}

QString gfv_TimeToHHMM(const QString& clock) {
    QString t = rk_Text::gfs_KeepChars(clock.toUpper(), QStringLiteral("0123456789PA"));
    if (t.startsWith(QLatin1Char('0'))) t.remove(0, 1);
    qsizetype digits = 0;
    while (digits < t.size() && t.at(digits).isDigit()) ++digits;
    int n = rk_Conv::CInt(rk_Conv::Val(QStringView(t).left(digits)));
    if (n == 0) return {};
    const bool twelve = t.startsWith(QLatin1String("12"));
    if (t.endsWith(QLatin1Char('P'))) {
        if (!twelve) n = rk_Conv::CInt(double(n) + 1200);
    } else if (t.endsWith(QLatin1Char('A')) && n >= 1200 && twelve) {
        n -= 1200;
    }
    return QString::number(n);
}

QString gfs_HHMMToAmPm(const QString& hhmm, bool longForm) {
    const QString t = rk_Conv::Trim(hhmm);
    QString clock;
    if (t.size() == 3)
        clock = t.left(1) + QLatin1Char(':') + t.right(2);
    else if (t.size() == 4)
        clock = t.left(2) + QLatin1Char(':') + t.right(2);
    else
        return {};
    return rk_Conv::FormatText(clock, longForm ? QStringLiteral("hh:mm AM/PM") : QStringLiteral("h:mm AM/PM"));
}

}  // namespace zolFormats
