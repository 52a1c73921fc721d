/*
 * Reads and writes parameter lines made of KEY=value items, and pads, filters and rounds single
 * values. The quoted form is shared by three routines: gfs_TaskLineItem writes it, while
 * gfv_ValueAfterKey and gfa_TaskLineItems skip over it with the same two helpers, so a change to
 * the quoting must be made in all of them. Lines without a quote take the plain path through
 * gfs_ValueAfterKey. The routines keep no state between calls.
 */
#include "common/rk_Text.h"
#include "common/rk_Conv.h"

#include "common/rk_Ansi.h"
#include "common/zolError.h"

#include <cmath>

namespace rk_Text {
namespace {

void checkLength(const QString& text, const char* source) {
    if (text.size() > kMaxText) throw zolRuntimeError::overflow(QString::fromLatin1(source));
}

}  // namespace

QString gfs_ValueAfterKey(const QString& text, const QString& keyword, const QString& delimiter) {
    const qsizetype found = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (found < 0) return {};
    // The length counts only once the keyword is found: an overlong text without it gives "" and
    // does not throw.
    checkLength(text, "gfs_ValueAfterKey");
    const qsizetype start = found + keyword.size();
    qsizetype stop = text.size();
    if (delimiter.size() == 1) {
        for (qsizetype i = start; i < text.size(); ++i) {
            if (QStringView(text).mid(i, 1).compare(delimiter, Qt::CaseInsensitive) == 0) {
                stop = i;
                break;
            }
        }
    }
    // A delimiter straight after the keyword ends the value at once: "STORE= 5" with a blank as
    // delimiter gives "".
    if (stop <= start) return {};
    return rk_Conv::RTrim(text.mid(start, stop - start));
}

namespace {

// Where the quoted value that opens at `open` (its first quote) ends: the position of its
// closing quote, or -1 when it has none (the quote is then an ordinary character).
qsizetype closingQuote(const QString& text, qsizetype open) {
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('"')) continue;
        // A doubled quote stands for one quote inside the value, so both are stepped over. In
        // ="a""b" the quotes at 3 and 4 are passed and 6 is returned.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// A quote opens a value only straight after "="; anywhere else it is an ordinary character.
bool opensQuotedValue(const QString& text, qsizetype i) {
    return text.at(i) == QLatin1Char('"') && i > 0 && text.at(i - 1) == QLatin1Char('=');
}

}  // namespace

QString gfv_ValueAfterKey(const QString& text, const QString& keyword) {
    if (!text.contains(QLatin1Char('"'))) return gfs_ValueAfterKey(text, keyword, QStringLiteral(" "));
    if (keyword.isEmpty()) return {};
    qsizetype found = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QStringView(text).mid(i).startsWith(keyword, Qt::CaseInsensitive)) {
            found = i;
            break;
        }
        // Jumping to the closing quote keeps the search out of quoted values: in DIR="A STORE=9"
        // STORE=7 the keyword STORE= gives 7.
        if (opensQuotedValue(text, i))
            if (const qsizetype close = closingQuote(text, i); close > 0) i = close;
    }
    if (found < 0) return {};
    checkLength(text, "gfv_ValueAfterKey");
    const qsizetype start = found + keyword.size();
    if (start < text.size() && opensQuotedValue(text, start)) {
        if (const qsizetype close = closingQuote(text, start); close > 0)
            return text.mid(start + 1, close - start - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    // The text is cut at the place found here, or the plain search could stop at an earlier match
    // inside a quoted value.
    return gfs_ValueAfterKey(text.mid(found), keyword, QStringLiteral(" "));
}

QString gfs_TaskLineItem(const QString& keyword, const QString& value) {
    bool quote = value.endsWith(QLatin1Char(' ')) || value.startsWith(QLatin1Char('"'));
    for (QChar c : value)
        if (c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('=') || c.unicode() < 32) quote = true;
    if (!quote) return keyword + value;
    QString inner = value;
    return keyword + QLatin1Char('"') + inner.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList gfa_TaskLineItems(const QString& text) {
    QStringList items;
    qsizetype begin = 0;
    // The loop runs one step past the end so that the last item is closed by the same branch as
    // the others.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char(' ')) {
            if (i > begin) items << text.mid(begin, i - begin);
            begin = i + 1;
            continue;
        }
        if (opensQuotedValue(text, i))
            if (const qsizetype close = closingQuote(text, i); close > 0) i = close;
    }
    return items;
}

QString gfs_Justify(qint16 mode, qint16 width, const QString& text, const QString& fill) {
    if (text.size() >= width) return text;
    const QChar f = fill.isEmpty() ? QLatin1Char(' ') : fill.at(0);
    switch (mode) {
    case JustifyRight:
        // Width 5, fill "0" and text "42": "0000042" is cut from the left to "00042".
        return (QString(width, f) + text).right(width);
    case JustifyLeft:
        return (text + QString(width, f)).left(width);
    case JustifyCenter: {
        // Nearest whole number, an exact half to the even neighbour.
        const double n = std::nearbyint(width / 2.0 - text.size() / 2.0);
        // Width 5 and two characters give 2.5 - 1 = 1.5, rounded to 2 on each side; the six
        // characters are then cut to five, so the right side gets one less.
        const QString pad(n > 0 ? static_cast<qsizetype>(n) : 0, f);
        return (pad + text + pad).left(width);
    }
    default:
        return text;
    }
}

QString gfs_KeepChars(const QString& text, const QString& charSet) {
    checkLength(text, "gfs_KeepChars");
    QString out;
    for (QChar c : text)
        if (charSet.contains(c, Qt::CaseInsensitive)) out.append(c);
    return out;
}

QString gfs_DigitsOnly(const QString& text) {
    return gfs_KeepChars(text, QStringLiteral("0123456789"));
}

QString gfs_StripControlChars(const QString& text) {
    checkLength(text, "gfs_StripControlChars");
    // Most texts hold none: they are given back as they are (an empty one as a null one).
    qsizetype first = 0;
    while (first < text.size()) {
        const int code = rk_Ansi::codeOf(text.at(first));
        if (code >= 0 && code < 32) break;
        ++first;
    }
    if (first == text.size()) return text.isEmpty() ? QString() : text;
    QString out;
    for (QChar c : text) {
        // A character outside the code page reads as '?' there, which is kept.
        const int code = rk_Ansi::codeOf(c);
        if (code < 0 || code >= 32) out.append(c);
    }
    return out;
}

double gfv_RoundDecimals(double value, qint16 decimals, std::optional<bool> roundHalfUp) {
    const double scale = std::pow(10.0, decimals);
    double x = std::fabs(value) * scale;
    // Single precision absorbs the error of the scaling: 1.005 with 2 decimals scales to
    // 100.49999999999999, whose fraction becomes exactly 0.5f. With `roundHalfUp` true the result
    // is 1.01; otherwise x keeps its fraction.
    const float f = static_cast<float>(x - std::floor(x));
    if (f < 0.5f)
        x = std::floor(x);
    else if (f > 0.5f)
        x = std::floor(x + 1);
    else if (roundHalfUp.value_or(false))
        x = std::floor(x + 1);
    const double r = x / scale;
    // Rounding works on the magnitude, so halves go away from zero: -2.5 with 0 decimals and
    // `roundHalfUp` true gives -3.
    return value < 0 ? -r : r;
}

}  // namespace rk_Text
