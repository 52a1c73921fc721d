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
    if (stop <= start) return {};
    return rk_Conv::RTrim(text.mid(start, stop - start));
}

QString gfv_ValueAfterKey(const QString& text, const QString& keyword) {
    return gfs_ValueAfterKey(text, keyword, QStringLiteral(" "));
}

QString gfs_Justify(qint16 mode, qint16 width, const QString& text, const QString& fill) {
    if (text.size() >= width) return text;
    const QChar f = fill.isEmpty() ? QLatin1Char(' ') : fill.at(0);
    switch (mode) {
    case JustifyRight:
        return (QString(width, f) + text).right(width);
    case JustifyLeft:
        return (text + QString(width, f)).left(width);
    case JustifyCenter: {
        // Nearest whole number, an exact half to the even neighbour.
        const double n = std::nearbyint(width / 2.0 - text.size() / 2.0);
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
    const float f = static_cast<float>(x - std::floor(x));
    if (f < 0.5f)
        x = std::floor(x);
    else if (f > 0.5f)
        x = std::floor(x + 1);
    else if (roundHalfUp.value_or(false))
        x = std::floor(x + 1);
    const double r = x / scale;
    return value < 0 ? -r : r;
}

}  // namespace rk_Text
