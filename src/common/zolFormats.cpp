/*
 * Rewrites stock numbers, item keys, dates and clock times between the forms in which they are
 * typed, stored and shown. The work goes by character position and keeps no state here; for typed
 * codes, isNumericCode decides between right and left alignment. Padding blanks are part of a
 * result: "    123. " unformats to "    123 ", while a trimmed copy would shift every position.
 */
#include "common/zolFormats.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"

#include <algorithm>

namespace zolFormats {
QString gfs_UnformatSL(const QString& shown) { return shown.left(7) + shown.right(1); }

QString gfs_FormatSL(const QString& stored) {
    // A code whose first character after its leading blanks is "~" stays as it is.
    qsizetype lead = 0;
    while (lead < stored.size() && stored[lead] == QLatin1Char(' ')) ++lead;
    if (lead < stored.size() && stored[lead] == QLatin1Char('~')) return stored;
    // The first seven characters, a point and the last one, built as one text (a page shows
    // a column of them).
    const QStringView v(stored);
    // The lengths are capped because a view may not be cut beyond its end. A short code repeats
    // its last character: "AB" gives "AB.B".
    const QStringView head = v.first(std::min<qsizetype>(7, v.size())), tail = v.last(std::min<qsizetype>(1, v.size()));
    QString out;
    out.reserve(head.size() + 1 + tail.size());
    out.append(head).append(QLatin1Char('.')).append(tail);
    return out;
}

namespace {

// An empty text counts as numeric, a sign does not, and digits outside ASCII are refused.
bool isNumericCode(QStringView t) {
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char(' ')) return false;
    return true;
}

// The language's RSet: right-aligned in `width` blanks; a longer text keeps its left part.
QString rset(const QString& s, int width) {
    return s.size() >= width ? s.left(width) : QString(width - s.size(), QLatin1Char(' ')) + s;
}

}  // namespace

QString gfs_NormalizeSLEntry(const QString& typed) {
    QString t = rk_Conv::Trim(typed);
    if (t.isEmpty()) return {};
    if (isNumericCode(t)) {
        // A leading zero would be lost in the trip through a number, so such a code stays text;
        // others are reduced to their plain value, "12.50" to "12.5".
        if (t.startsWith(QLatin1Char('0'))) {
            if (t.endsWith(QLatin1Char('.'))) t.remove(QLatin1Char('.'));
        } else {
            t = rk_Conv::Trim(rk_Conv::Str(rk_Conv::ValOrZero(t)));
        }
        // Decimals are cut, not rounded: "12.59" gives "12.5". Without a point, eight or more
        // digits are divided after the seventh and anything past the eighth is dropped.
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        if (point >= 0)
            t = t.left(point + 2);
        else if (t.size() < 8)
            t += QStringLiteral(". ");
        else
            t = t.left(7) + QLatin1Char('.') + t.mid(7, 1);
        return rset(t, 9);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(' '));
    // The search starts at the second character, so a leading point, now a blank, does not cut
    // everything away: ".AB" becomes "AB".
    const qsizetype blank = t.indexOf(QLatin1Char(' '), 1);
    if (blank > 0) t.truncate(blank);
    return rk_Conv::LTrim(t).leftJustified(7, QLatin1Char(' '), true) + QStringLiteral(". ");
}

// Blanks on the aligned side are removed before padding, so "123  " and "123" give the same key.
// Texts over 25 characters keep their left part.
QString gfs_ItemIDKey(const QString& text, bool alphanumeric) {
    if (alphanumeric || !isNumericCode(text)) return rk_Conv::LTrim(text).leftJustified(25, QLatin1Char(' '), true);
    return rset(rk_Conv::RTrim(text), 25);
}

QString gfs_FormatDateYMD(const QString& ymd) {
    return ymd.mid(4, 2) + QLatin1Char('/') + ymd.right(2) + QLatin1Char('/') + ymd.left(4);
}

QString gfv_TimeToHHMM(const QString& clock) {
    QString t = rk_Text::gfs_KeepChars(clock.toUpper(), QStringLiteral("0123456789PA"));
    // Only one zero is removed, but the number drops the rest: "00:30" becomes "030" and then 30.
    if (t.startsWith(QLatin1Char('0'))) t.remove(0, 1);
    qsizetype digits = 0;
    while (digits < t.size() && t.at(digits).isDigit()) ++digits;
    int n = rk_Conv::CInt(rk_Conv::Val(QStringView(t).left(digits)));
    // "00:00" therefore counts as no time, while "12:00 AM" passes here as 1200 and ends as "0".
    if (n == 0) return {};
    // Twelve is the exception in both halves of the day: "12:15 PM" stays 1215, and "12:30 AM"
    // becomes 1230 - 1200 = 30.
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
