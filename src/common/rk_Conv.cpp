#include "common/rk_Conv.h"

#include "common/rk_ConvDates.h"
#include "common/zolError.h"

#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace rk_Conv {
namespace {

// ---- Scanning a number ------------------------------------------------------------------

bool isValBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int digitIn(char16_t c, int base) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    return d < base ? d : -1;
}

// A decimal number as ASCII text that std::from_chars reads, plus what the overflow
// check needs. `magnitude` is the power of ten of the leading significant digit + 1.
struct Scanned {
    bool any = false;      // at least one digit
    bool negative = false;
    bool isRadix = false;  // &H / &O
    double radixValue = 0;
    std::string ascii;
    long long magnitude = 0;
    qsizetype end = 0;     // index just after the last character taken
};

// Reads a number from `text` starting at `i`. `skipAnywhere` makes blanks, tabs and line
// feeds vanish wherever they stand (Val); otherwise none may stand inside (CDbl), and
// `commas` lets "," stand between digits of the whole part.
Scanned scan(QStringView text, qsizetype i, bool skipAnywhere, bool commas) {
    Scanned r;
    const qsizetype n = text.size();
    auto skip = [&] {
        if (skipAnywhere)
            while (i < n && isValBlank(text[i].unicode())) ++i;
    };
    auto peek = [&]() -> char16_t {
        skip();
        return i < n ? text[i].unicode() : char16_t(0);
    };

    char16_t c = peek();
    if (c == u'&') {
        ++i;
        c = peek();
        int base = 0;
        if (c == u'H' || c == u'h') base = 16;
        else if (c == u'O' || c == u'o') base = 8;
        if (!base) return r;
        ++i;
        quint64 acc = 0;
        bool over = false;
        for (;;) {
            const int d = digitIn(peek(), base);
            if (d < 0) break;
            ++i;
            r.any = true;
            acc = acc * static_cast<quint64>(base) + static_cast<quint64>(d);
            if (acc > 0xFFFFFFFFull) {
                over = true;
                acc = 0xFFFFFFFFull;
            }
        }
        if (!r.any) return r;
        if (over) throw zolRuntimeError::overflow(QStringLiteral("Val"));
        r.isRadix = true;
        r.radixValue = acc <= 0xFFFF ? double(qint16(quint16(acc))) : double(qint32(quint32(acc)));
        r.end = i;
        return r;
    }

    if (c == u'+' || c == u'-') {
        r.negative = c == u'-';
        ++i;
    }
    std::string& a = r.ascii;
    if (r.negative) a += '-';
    long long intDigits = 0, leadingFracZeros = 0;
    bool seenNonZero = false;
    for (;;) {
        c = peek();
        if (isDigit(c)) {
            if (c != u'0' || seenNonZero) {
                seenNonZero = true;
                ++intDigits;
            }
            a += char(c);
            r.any = true;
            ++i;
            r.end = i;
        } else if (commas && c == u',' && r.any && i + 1 < n && isDigit(text[i + 1].unicode())) {
            ++i;
        } else {
            break;
        }
    }
    if (peek() == u'.') {
        ++i;
        a += '.';
        for (;;) {
            c = peek();
            if (!isDigit(c)) break;
            if (!seenNonZero) {
                if (c == u'0') ++leadingFracZeros;
                else seenNonZero = true;
            }
            a += char(c);
            r.any = true;
            ++i;
        }
        if (r.any) r.end = i;
    }
    if (!r.any) return r;
    r.magnitude = intDigits > 0 ? intDigits : -leadingFracZeros;
    c = peek();
    if (c == u'E' || c == u'e' || c == u'D' || c == u'd') {
        const qsizetype save = i;
        ++i;
        std::string e = "e";
        bool eneg = false;
        c = peek();
        if (c == u'+' || c == u'-') {
            eneg = c == u'-';
            e += char(c);
            ++i;
        }
        long long ev = 0;
        bool got = false;
        while (isDigit(peek())) {
            got = true;
            const int d = text[i].unicode() - u'0';
            if (ev < 100000000) ev = ev * 10 + d;
            e += char(text[i].unicode());
            ++i;
        }
        if (got) {
            a += e;
            r.magnitude += eneg ? -ev : ev;
            r.end = i;
        } else {
            i = save;
        }
    }
    return r;
}

double toDouble(const Scanned& s, const char* who) {
    if (!s.any) return 0.0;
    if (s.isRadix) return s.radixValue;
    double v = 0.0;
    const char* first = s.ascii.data();
    const char* last = first + s.ascii.size();
    const auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc::result_out_of_range) {
        if (s.magnitude > 0) throw zolRuntimeError::overflow(QString::fromLatin1(who));
        return 0.0;  // too small to hold: the language reads it as 0
    }
    if (res.ec != std::errc()) return 0.0;
    if (std::isinf(v)) throw zolRuntimeError::overflow(QString::fromLatin1(who));
    return v == 0.0 ? 0.0 : v;  // no negative zero
}

double roundHalfEven(double v) {
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5) return f + 1.0;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// The shortest text with up to `precision` significant digits, as printf's %G.
std::string generalText(double v, int precision) {
    if (v == 0.0) return "0";
    // A whole number of fewer digits than the precision prints as its digits alone.
    if (precision >= 7 && std::fabs(v) < 1e6 && v == std::trunc(v)) {
        std::array<char, 24> digits{};
        const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<long long>(v));
        return std::string(digits.data(), r.ptr);
    }
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, precision);
    std::string s(buf.data(), r.ptr);
    for (char& ch : s)
        if (ch == 'e') ch = 'E';
    return s;
}

// Str's text: the blank for a value that is not negative (when `blank`), then the digits
// without a zero before the point. One text made, no blanks besides that one.
QString strForm(const std::string& general, bool negative, bool blank = true) {
    std::string_view s = general;
    std::string_view sign;
    if (s.rfind("0.", 0) == 0) {
        s.remove_prefix(1);
    } else if (s.rfind("-0.", 0) == 0) {
        sign = "-";
        s.remove_prefix(2);
    }
    const bool lead = blank && !negative;
    QString out(qsizetype(lead) + qsizetype(sign.size() + s.size()), Qt::Uninitialized);
    QChar* to = out.data();
    if (lead) *to++ = QLatin1Char(' ');
    for (const char ch : sign) *to++ = QLatin1Char(ch);
    for (const char ch : s) *to++ = QLatin1Char(ch);
    return out;
}

// ---- Dates ------------------------------------------------------------------------------

}  // namespace

// Day zero of the OLE dates.
QDate oleBase() { return QDate(1899, 12, 30); }

namespace {

// The exchange files' date and clock texts are written into a small buffer of Latin-1 digits
// (PutDigits) and widened once: a day's text is made for every date of every row a section
// writes, and arg()'s parsing of the pattern and its temporaries were most of the cost.

// M/d/yyyy, the exchange files' short date (a year below 1000 padded to four digits).
char* putUsDate(char* p, const QDate& d) {
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    p = PutDigits(p, static_cast<unsigned>(m), 1);
    *p++ = '/';
    p = PutDigits(p, static_cast<unsigned>(day), 1);
    *p++ = '/';
    return PutDigits(p, static_cast<unsigned>(y), 4);
}

// h:mm:ss AM/PM, the hour on a twelve-hour clock.
char* putClock(char* p, int secs) {
    const int h = secs / 3600, m = secs / 60 % 60, s = secs % 60;
    p = PutDigits(p, static_cast<unsigned>(h % 12 == 0 ? 12 : h % 12), 1);
    *p++ = ':';
    p = PutDigits(p, static_cast<unsigned>(m), 2);
    *p++ = ':';
    p = PutDigits(p, static_cast<unsigned>(s), 2);
    *p++ = ' ';
    *p++ = h < 12 ? 'A' : 'P';
    *p++ = 'M';
    return p;
}

}  // namespace

QString usDate(const QDate& d) {
    char buf[24];
    return QString::fromLatin1(buf, putUsDate(buf, d) - buf);
}

namespace {
}  // namespace

// ---- Text to number ---------------------------------------------------------------------

double Val(QStringView text) { return toDouble(scan(text, 0, true, false), "Val"); }

double ValOrZero(QStringView text) {
    try {
        return Val(text);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

QString LTrim(QStringView text) {
    qsizetype a = 0;
    while (a < text.size() && text[a] == u' ') ++a;
    return text.mid(a).toString();
}

QString RTrim(QStringView text) {
    qsizetype b = text.size();
    while (b > 0 && text[b - 1] == u' ') --b;
    return text.left(b).toString();
}

QString Trim(QStringView text) {
    qsizetype a = 0, b = text.size();
    while (a < b && text[a] == u' ') ++a;
    while (b > a && text[b - 1] == u' ') --b;
    return text.mid(a, b - a).toString();
}

namespace {
// The whole text as one number, or nothing.
std::optional<Scanned> wholeNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    Scanned s = scan(t, 0, false, true);
    if (!s.any || s.end != t.size()) return std::nullopt;
    return s;
}
}  // namespace

bool IsNumeric(QStringView text) {
    try {
        return wholeNumber(text).has_value();
    } catch (const zolRuntimeError&) {
        return true;  // a number, only too large for a Double
    }
}

double CDbl(QStringView text) {
    const auto s = wholeNumber(text);
    if (!s) throw zolRuntimeError(zolRuntimeError::kTypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("CDbl"));
    return toDouble(*s, "CDbl");
}

// ---- Number to number -------------------------------------------------------------------

qint16 CInt(double v) {
    if (std::isnan(v)) throw zolRuntimeError::overflow(QStringLiteral("CInt"));
    const double r = roundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) throw zolRuntimeError::overflow(QStringLiteral("CInt"));
    return static_cast<qint16>(r);
}

qint32 CLng(double v) {
    if (std::isnan(v)) throw zolRuntimeError::overflow(QStringLiteral("CLng"));
    const double r = roundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0) throw zolRuntimeError::overflow(QStringLiteral("CLng"));
    return static_cast<qint32>(r);
}

float CSng(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    // Values up to half a unit above the largest float still round to it.
    const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::fabs(v) >= limit) throw zolRuntimeError::overflow(QStringLiteral("CSng"));
    return static_cast<float>(v);
}

// ---- Number to text ---------------------------------------------------------------------

QString Str(double v) { return strForm(generalText(v, 15), v < 0); }
QString StrSingle(float v) { return strForm(generalText(double(v), 7), v < 0); }
QString StrTrimmed(double v) { return strForm(generalText(v, 15), v < 0, false); }
QString StrSingleTrimmed(float v) { return strForm(generalText(double(v), 7), v < 0, false); }

QString NumText(double v) {
    const std::string s = generalText(v, 15);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString NumTextSingle(float v) {
    const std::string s = generalText(double(v), 7);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString PrintNumber(double v) { return Str(v) + QLatin1Char(' '); }

// ---- Currency ---------------------------------------------------------------------------

qint64 CCur(double v) {
    if (std::isnan(v)) throw zolRuntimeError::overflow(QStringLiteral("CCur"));
    const double r = roundHalfEven(v * double(kCurrencyScale));
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) throw zolRuntimeError::overflow(QStringLiteral("CCur"));
    return static_cast<qint64>(r);
}

double CurToDouble(qint64 cur) {
    // One correctly rounded division: the double nearest the exact value.
    return double(cur) / double(kCurrencyScale);
}

namespace {
QString currencyDigits(qint64 cur, bool dropLeadingZero) {
    const bool negative = cur < 0;
    const quint64 a = negative ? quint64(0) - quint64(cur) : quint64(cur);
    const quint64 whole = a / 10000, frac = a % 10000;
    QString s;
    if (negative) s += QLatin1Char('-');
    if (!(dropLeadingZero && whole == 0 && frac != 0)) s += QString::number(whole);
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return s;
}
}  // namespace

QString CurText(qint64 cur) { return currencyDigits(cur, false); }

QString CurStr(qint64 cur) {
    QString s = currencyDigits(cur, true);
    if (cur >= 0) s.prepend(QLatin1Char(' '));
    return s;
}

// ---- OLE dates --------------------------------------------------------------------------

bool IsOleDateInRange(double ole) { return ole >= kOleDateMin && ole < kOleDateEnd; }

QDate OleToDate(double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!SplitOleDate(ole, day, secs)) return {};
    return oleBase().addDays(day);
}

QTime OleToTime(double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!SplitOleDate(ole, day, secs)) return {};
    return QTime(0, 0).addSecs(secs);
}

QDateTime OleToDateTime(double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!SplitOleDate(ole, day, secs)) return {};
    const QDate date = oleBase().addDays(day);
    QDateTime dt(date, QTime(0, 0).addSecs(secs));
    // A wall-clock time the local clock skips (the hour lost when summer time begins) is
    // still a stored value: it becomes the first time after the gap, never an invalid date.
    for (int step = 1; !dt.isValid() && step <= 12; ++step)
        dt = QDateTime(date, QTime(0, 0).addSecs(secs + step * 15 * 60));
    return dt;
}

double DateTimeToOle(const QDate& date, const QTime& time) {
    if (!date.isValid()) return 0.0;
    qint64 day = oleBase().daysTo(date);
    qint64 secs = time.isValid() ? (time.msecsSinceStartOfDay() + 500) / 1000 : 0;
    if (secs >= 86400) {
        secs -= 86400;
        day += 1;
    }
    const double frac = double(secs) / 86400.0;
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

double DateTimeToOle(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
    return DateTimeToOle(local.date(), local.time());
}

QString DateText(double ole) {
    qint64 day = 0;
    int secs = 0;
    if (!SplitOleDate(ole, day, secs)) return {};
    char buf[48];
    char* p = buf;
    if (day == 0) {
        p = putClock(p, secs);
    } else {
        p = putUsDate(p, oleBase().addDays(day));
        if (secs) {
            *p++ = ' ';
            p = putClock(p, secs);
        }
    }
    return QString::fromLatin1(buf, p - buf);
}

std::optional<double> DateFromTextByPattern(QStringView text) {
    static const QRegularExpression dateRe(QStringLiteral("^(\\d{1,4})([/-])(\\d{1,2})\\2(\\d{1,4})(?=\\s|$)"));
    static const QRegularExpression timeRe(
        QStringLiteral("^(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?\\s*([AaPp][Mm]?)?$"));
    const QString t = text.trimmed().toString();
    if (t.isEmpty()) return std::nullopt;

    QDate date = oleBase();
    QString rest = t;
    const auto dm = dateRe.match(t);
    if (dm.hasMatch()) {
        const QStringView a = dm.capturedView(1), b = dm.capturedView(3), c = dm.capturedView(4);
        int y, m, d;
        if (a.size() == 4) {
            if (c.size() > 2) return std::nullopt;
            y = a.toInt();
            m = b.toInt();
            d = c.toInt();
        } else {
            if (a.size() > 2) return std::nullopt;
            m = a.toInt();
            d = b.toInt();
            y = c.toInt();
            if (c.size() <= 2) y += y < 30 ? 2000 : 1900;
        }
        if (y < 100) return std::nullopt;
        date = QDate(y, m, d);
        if (!date.isValid()) return std::nullopt;
        rest = t.mid(dm.capturedLength(0)).trimmed();
    }

    int secs = 0;
    if (!rest.isEmpty()) {
        const auto tm = timeRe.match(rest);
        if (!tm.hasMatch()) return std::nullopt;
        const bool hasMinutes = tm.capturedLength(2) > 0;
        const QStringView ampm = tm.capturedView(4);
        if (!hasMinutes && ampm.isEmpty()) return std::nullopt;
        if (tm.capturedLength(3) > 0 && !hasMinutes) return std::nullopt;
        int h = tm.capturedView(1).toInt();
        const int mi = hasMinutes ? tm.capturedView(2).toInt() : 0;
        const int s = tm.capturedLength(3) > 0 ? tm.capturedView(3).toInt() : 0;
        if (mi > 59 || s > 59) return std::nullopt;
        if (!ampm.isEmpty()) {
            if (h > 12) return std::nullopt;
            const bool pm = ampm[0] == u'P' || ampm[0] == u'p';
            if (h == 12) h = 0;
            if (pm) h += 12;
        } else if (h > 23) {
            return std::nullopt;
        }
        secs = h * 3600 + mi * 60 + s;
    }
    return DateTimeToOle(date, QTime(0, 0).addSecs(secs));
}

namespace {
// A run of 1..maxDigits ASCII digits at p; its value in n and the run's length returned,
// 0 when the run is empty or longer than maxDigits.
int convDigitRun(const char16_t* p, const char16_t* end, int maxDigits, int& n) {
    int len = 0;
    n = 0;
    while (p + len < end && p[len] >= u'0' && p[len] <= u'9') {
        if (++len > maxDigits) return 0;
        n = n * 10 + (p[len - 1] - u'0');
    }
    return len;
}

enum class ConvFast { Parsed, Refused, Other };

// The exchange files' own layouts read by hand: a date M/d/yyyy, M-d-yy, yyyy-M-d ... alone
// or followed by blanks and h:mm or h:mm:ss with or without AM/PM. Plain ASCII only; any
// other text is Other and goes to the pattern, which stays the one definition of the forms.
ConvFast convDateFast(QStringView text, double& ole) {
    const char16_t* b = text.utf16();
    const char16_t* e = b + text.size();
    for (const char16_t* q = b; q < e; ++q)
        if (*q >= 0x80 || *q < 0x20) return ConvFast::Other;  // other blanks: the pattern's
    while (b < e && *b == u' ') ++b;
    while (e > b && e[-1] == u' ') --e;
    if (b == e) return ConvFast::Other;

    const char16_t* p = b;
    int a = 0, m2 = 0, c = 0;
    const int la = convDigitRun(p, e, 4, a);
    if (!la) return ConvFast::Other;
    p += la;
    if (p == e || (*p != u'/' && *p != u'-')) return ConvFast::Other;
    const char16_t sep = *p++;
    const int lb = convDigitRun(p, e, 2, m2);
    if (!lb) return ConvFast::Other;
    p += lb;
    if (p == e || *p != sep) return ConvFast::Other;
    ++p;
    const int lc = convDigitRun(p, e, 4, c);
    if (!lc) return ConvFast::Other;
    p += lc;
    if (p != e && *p != u' ') return ConvFast::Other;

    int y, m, d;
    if (la == 4) {
        if (lc > 2) return ConvFast::Refused;
        y = a;
        m = m2;
        d = c;
    } else {
        if (la > 2) return ConvFast::Refused;
        m = a;
        d = m2;
        y = c;
        if (lc <= 2) y += y < 30 ? 2000 : 1900;
    }
    if (y < 100) return ConvFast::Refused;
    const QDate date(y, m, d);
    if (!date.isValid()) return ConvFast::Refused;

    int secs = 0;
    while (p < e && *p == u' ') ++p;
    if (p < e) {
        int h = 0, mi = 0, s = 0;
        const int lh = convDigitRun(p, e, 2, h);
        if (!lh) return ConvFast::Other;
        p += lh;
        if (p == e || *p != u':') return ConvFast::Other;
        ++p;
        const int lm = convDigitRun(p, e, 2, mi);
        if (!lm) return ConvFast::Other;
        p += lm;
        if (p < e && *p == u':') {
            ++p;
            const int ls = convDigitRun(p, e, 2, s);
            if (!ls) return ConvFast::Other;
            p += ls;
        }
        while (p < e && *p == u' ') ++p;
        bool ampm = false, pm = false;
        if (p < e && (*p == u'A' || *p == u'a' || *p == u'P' || *p == u'p')) {
            ampm = true;
            pm = *p == u'P' || *p == u'p';
            ++p;
            if (p < e && (*p == u'M' || *p == u'm')) ++p;
        }
        if (p != e) return ConvFast::Other;
        if (mi > 59 || s > 59) return ConvFast::Refused;
        if (ampm) {
            if (h > 12) return ConvFast::Refused;
            if (h == 12) h = 0;
            if (pm) h += 12;
        } else if (h > 23) {
            return ConvFast::Refused;
        }
        secs = h * 3600 + mi * 60 + s;
    }
    ole = DateTimeToOle(date, QTime(0, 0).addSecs(secs));
    return ConvFast::Parsed;
}
}  // namespace

std::optional<double> DateFromText(QStringView text) {
    double ole = 0;
    switch (convDateFast(text, ole)) {
    case ConvFast::Parsed: return ole;
    case ConvFast::Refused: return std::nullopt;
    case ConvFast::Other: break;
    }
    return DateFromTextByPattern(text);
}

bool IsDate(QStringView text) { return DateFromText(text).has_value(); }

bool SplitOleDate(double ole, qint64& day, int& secs) {
    if (!IsOleDateInRange(ole)) return false;
    const double whole = std::trunc(ole);
    const double frac = std::fabs(ole - whole);
    long long s = std::llround(frac * 86400.0);
    day = static_cast<qint64>(whole);
    if (s >= 86400) {
        s -= 86400;
        day += 1;
    }
    secs = static_cast<int>(s);
    return true;
}

char* PutDigits(char* p, unsigned v, int width) {
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width) tmp[n++] = '0';
    while (n) *p++ = tmp[--n];
    return p;
}

}  // namespace rk_Conv
