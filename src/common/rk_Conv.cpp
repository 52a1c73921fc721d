#include "common/rk_Conv.h"

#include "common/zolError.h"

#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// Day zero of the OLE dates.
QDate oleBase() { return QDate(1899, 12, 30); }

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

QString usDate(const QDate& d) {
    char buf[24];
    return QString::fromLatin1(buf, putUsDate(buf, d) - buf);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// ---- Format masks -----------------------------------------------------------------------

// Splits a mask at ";" outside quotes and escapes.
std::vector<QString> sections(QStringView mask) {
    std::vector<QString> out(1);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype j = mask.indexOf(u'"', i + 1);
            const qsizetype end = j < 0 ? mask.size() : j + 1;
            out.back() += mask.mid(i, end - i);
            i = end - 1;
        } else if (c == u'\\' && i + 1 < mask.size()) {
            out.back() += mask.mid(i, 2);
            ++i;
        } else if (c == u';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

enum class Item { Zero, Hash, Point, Comma, Percent, Literal };
struct MaskItem {
    Item kind;
    QString text;
};

std::vector<MaskItem> numericItems(QStringView sec) {
    std::vector<MaskItem> items;
    bool point = false;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'"') {
            const qsizetype j = sec.indexOf(u'"', i + 1);
            const qsizetype end = j < 0 ? sec.size() : j;
            items.push_back({Item::Literal, sec.mid(i + 1, end - i - 1).toString()});
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < sec.size()) items.push_back({Item::Literal, QString(sec[++i])});
        } else if (c == u'0') {
            items.push_back({Item::Zero, {}});
        } else if (c == u'#') {
            items.push_back({Item::Hash, {}});
        } else if (c == u'.' && !point) {
            point = true;
            items.push_back({Item::Point, {}});
        } else if (c == u',') {
            items.push_back({Item::Comma, {}});
        } else if (c == u'%') {
            items.push_back({Item::Percent, {}});
        } else {
            items.push_back({Item::Literal, QString(c)});
        }
    }
    return items;
}

// |v| rounded half away from zero to `places` decimals, taken first to 15 significant
// digits: the whole digits (no leading zeros, empty for 0) and exactly `places` decimals.
void roundedDigits(double a, int places, std::string& whole, std::string& frac) {
    whole.clear();
    frac.assign(static_cast<size_t>(places), '0');
    if (a == 0.0 || !std::isfinite(a)) return;
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, 14);
    const std::string s(buf.data(), r.ptr);  // d.dddddddddddddde±xx
    std::string m;
    for (char ch : s.substr(0, s.find('e')))
        if (ch != '.') m += ch;
    long long point = std::stoll(s.substr(s.find('e') + 1)) + 1;  // digits before the point
    long long keep = point + places;
    if (keep < 0) return;
    std::string ds = m.substr(0, static_cast<size_t>(std::min<long long>(keep, 15)));
    if (keep < 15 && m[static_cast<size_t>(keep)] >= '5') {
        long long k = static_cast<long long>(ds.size()) - 1;
        for (; k >= 0; --k) {
            if (ds[static_cast<size_t>(k)] == '9') ds[static_cast<size_t>(k)] = '0';
            else {
                ++ds[static_cast<size_t>(k)];
                break;
            }
        }
        if (k < 0) {
            ds.insert(ds.begin(), '1');
            ++point;
            ++keep;
        }
    }
    if (static_cast<long long>(ds.size()) < keep) ds.append(static_cast<size_t>(keep - static_cast<long long>(ds.size())), '0');
    if (point > 0) {
        whole = ds.substr(0, static_cast<size_t>(point));
        frac = ds.substr(static_cast<size_t>(point));
    } else {
        frac = std::string(static_cast<size_t>(-point), '0') + ds;
        frac.resize(static_cast<size_t>(places), '0');
    }
    const size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatSection(double a, QStringView sec) {
    const auto items = numericItems(sec);
    qsizetype pointAt = -1;
    for (qsizetype k = 0; k < qsizetype(items.size()); ++k)
        if (items[size_t(k)].kind == Item::Point) pointAt = k;
    const qsizetype intEnd = pointAt < 0 ? qsizetype(items.size()) : pointAt;

    // Commas: between digit places of the whole part they group; after its last digit place
    // (before the point or the end) each divides by 1,000.
    qsizetype lastIntPlace = -1, firstIntPlace = -1;
    int intPlaces = 0, fracPlaces = 0;
    bool percent = false;
    for (qsizetype k = 0; k < qsizetype(items.size()); ++k) {
        const Item kind = items[size_t(k)].kind;
        if (kind == Item::Percent) percent = true;
        if (kind != Item::Zero && kind != Item::Hash) continue;
        if (k < intEnd) {
            ++intPlaces;
            lastIntPlace = k;
            if (firstIntPlace < 0) firstIntPlace = k;
        } else {
            ++fracPlaces;
        }
    }
    bool group = false;
    int scale = 0;
    for (qsizetype k = 0; k < intEnd; ++k) {
        if (items[size_t(k)].kind != Item::Comma) continue;
        if (k < lastIntPlace && k > firstIntPlace) group = true;
        else if (k > lastIntPlace && lastIntPlace >= 0) ++scale;
    }
    if (percent) a *= 100.0;
    for (int s = 0; s < scale; ++s) a /= 1000.0;

    std::string wholeDigits, fracDigits;
    roundedDigits(a, fracPlaces, wholeDigits, fracDigits);
    const QString whole = QString::fromLatin1(wholeDigits.data(), qsizetype(wholeDigits.size()));

    // The whole part: digits right-aligned on the digit places; a "0" place without a digit
    // writes 0, a "#" place nothing; digits beyond the places go in front of the first one.
    std::vector<QString> out(items.size());
    if (intPlaces > 0) {
        const qsizetype L = whole.size();
        int placeFromRight = 0;
        QString grouped;
        for (qsizetype k = lastIntPlace; k >= 0; --k) {
            const auto& it = items[size_t(k)];
            if (it.kind != Item::Zero && it.kind != Item::Hash) continue;
            QString d;
            if (placeFromRight < L) d = whole[L - 1 - placeFromRight];
            else if (it.kind == Item::Zero) d = QStringLiteral("0");
            if (k == firstIntPlace && L > intPlaces) d.prepend(whole.left(L - intPlaces));
            out[size_t(k)] = d;
            ++placeFromRight;
        }
        if (group) {
            QString digits;
            for (qsizetype k = firstIntPlace; k <= lastIntPlace; ++k) {
                const Item kind = items[size_t(k)].kind;
                if (kind == Item::Zero || kind == Item::Hash) digits += out[size_t(k)];
                out[size_t(k)].clear();
            }
            out[size_t(firstIntPlace)] = groupThousands(digits);
        }
    }

    // The decimals: trailing "#" places that would write 0 write nothing.
    int keepFrac = fracPlaces;
    {
        std::vector<Item> fracKinds;
        for (qsizetype k = intEnd; k < qsizetype(items.size()); ++k)
            if (items[size_t(k)].kind == Item::Zero || items[size_t(k)].kind == Item::Hash)
                fracKinds.push_back(items[size_t(k)].kind);
        while (keepFrac > 0 && fracKinds[size_t(keepFrac - 1)] == Item::Hash && fracDigits[size_t(keepFrac - 1)] == '0')
            --keepFrac;
    }
    int fracIndex = 0;
    for (qsizetype k = intEnd; k < qsizetype(items.size()); ++k) {
        const Item kind = items[size_t(k)].kind;
        if (kind != Item::Zero && kind != Item::Hash) continue;
        if (fracIndex < keepFrac) out[size_t(k)] = QChar::fromLatin1(fracDigits[size_t(fracIndex)]);
        ++fracIndex;
    }

    QString result;
    for (qsizetype k = 0; k < qsizetype(items.size()); ++k) {
        const auto& it = items[size_t(k)];
        switch (it.kind) {
        case Item::Zero:
        case Item::Hash: result += out[size_t(k)]; break;
        case Item::Point:
            if (intPlaces == 0) result += whole;  // no whole places: the digits stand before the point
            result += QLatin1Char('.');
            break;
        case Item::Comma: break;
        case Item::Percent: result += QLatin1Char('%'); break;
        case Item::Literal: result += it.text; break;
        }
    }
    return result;
}

QString formatNumber(double v, QStringView mask) {
    const auto secs = sections(mask);
    const bool negative = v < 0;
    QString sec = secs[0];
    bool minus = negative;
    if (negative && secs.size() >= 2 && !secs[1].isEmpty()) {
        sec = secs[1];
        minus = false;
    } else if (v == 0.0 && secs.size() >= 3 && !secs[2].isEmpty()) {
        sec = secs[2];
    }
    QString s = formatSection(std::fabs(v), sec);
    if (minus) s.prepend(QLatin1Char('-'));
    return s;
}

bool startsWithCI(QStringView s, qsizetype i, QLatin1StringView what) {
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

enum class Tok { Literal, Year, Month, Day, Hour, Minute, Second, AmPm, WeekDay, Quarter, General };
struct DateTok {
    Tok kind;
    int width = 0;   // run length of the letter
    QString text;    // literal text, or the AM/PM token as written
};

std::vector<DateTok> dateTokens(QStringView mask) {
    std::vector<DateTok> toks;
    const qsizetype n = mask.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype j = mask.indexOf(u'"', i + 1);
            const qsizetype end = j < 0 ? n : j;
            toks.push_back({Tok::Literal, 0, mask.mid(i + 1, end - i - 1).toString()});
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < n) toks.push_back({Tok::Literal, 0, QString(mask[i + 1])});
            i += 2;
            continue;
        }
        if (startsWithCI(mask, i, QLatin1StringView("AM/PM"))) {
            toks.push_back({Tok::AmPm, 5, mask.mid(i, 5).toString()});
            i += 5;
            continue;
        }
        if (startsWithCI(mask, i, QLatin1StringView("AMPM"))) {
            toks.push_back({Tok::AmPm, 4, QStringLiteral("AMPM")});
            i += 4;
            continue;
        }
        if (startsWithCI(mask, i, QLatin1StringView("A/P"))) {
            toks.push_back({Tok::AmPm, 3, mask.mid(i, 3).toString()});
            i += 3;
            continue;
        }
        const char16_t lc = c.toLower().unicode();
        Tok kind = Tok::Literal;
        switch (lc) {
        case u'y': kind = Tok::Year; break;
        case u'm': kind = Tok::Month; break;
        case u'd': kind = Tok::Day; break;
        case u'h': kind = Tok::Hour; break;
        case u'n': kind = Tok::Minute; break;
        case u's': kind = Tok::Second; break;
        case u'w': kind = Tok::WeekDay; break;
        case u'q': kind = Tok::Quarter; break;
        case u'c': kind = Tok::General; break;
        default: break;
        }
        if (kind == Tok::Literal) {
            toks.push_back({Tok::Literal, 0, QString(c)});
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && mask[j].toLower().unicode() == lc) ++j;
        toks.push_back({kind, int(j - i), {}});
        i = j;
    }
    // m or mm right after an hour, or right before a second, is the minute.
    for (size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind != Tok::Month || toks[k].width > 2) continue;
        const DateTok* prev = nullptr;
        for (size_t p = k; p-- > 0;)
            if (toks[p].kind != Tok::Literal) {
                prev = &toks[p];
                break;
            }
        const DateTok* next = nullptr;
        for (size_t q = k + 1; q < toks.size(); ++q)
            if (toks[q].kind != Tok::Literal) {
                next = &toks[q];
                break;
            }
        if ((prev && prev->kind == Tok::Hour) || (next && next->kind == Tok::Second)) toks[k].kind = Tok::Minute;
    }
    return toks;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString formatOle(double ole, QStringView mask) {
    qint64 day = 0;
    int secs = 0;
    if (!SplitOleDate(ole, day, secs)) return NumText(ole);
    const QDate d = oleBase().addDays(day);
    const int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
    const auto toks = dateTokens(mask);
    bool twelve = false;
    for (const auto& t : toks)
        if (t.kind == Tok::AmPm) twelve = true;
    const int shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

    QString out;
    for (const auto& t : toks) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Year:
            if (t.width == 1) out += QString::number(d.dayOfYear());
            else if (t.width == 2) out += two(d.year() % 100);
            else out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case Tok::Month:
            if (t.width == 1) out += QString::number(d.month());
            else if (t.width == 2) out += two(d.month());
            else if (t.width == 3) out += QString::fromLatin1(kMonthNames[d.month() - 1]).left(3);
            else out += QString::fromLatin1(kMonthNames[d.month() - 1]);
            break;
        case Tok::Day:
            if (t.width == 1) out += QString::number(d.day());
            else if (t.width == 2) out += two(d.day());
            else if (t.width == 3) out += QString::fromLatin1(kDayNames[d.dayOfWeek() % 7]).left(3);
            else if (t.width == 4) out += QString::fromLatin1(kDayNames[d.dayOfWeek() % 7]);
            else if (t.width == 5) out += usDate(d);
            else
                out += QStringLiteral("%1, %2 %3, %4")
                           .arg(QString::fromLatin1(kDayNames[d.dayOfWeek() % 7]),
                                QString::fromLatin1(kMonthNames[d.month() - 1]))
                           .arg(d.day())
                           .arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case Tok::Hour: out += t.width == 1 ? QString::number(shownHour) : two(shownHour); break;
        case Tok::Minute: out += t.width == 1 ? QString::number(minute) : two(minute); break;
        case Tok::Second: out += t.width == 1 ? QString::number(second) : two(second); break;
        case Tok::AmPm: {
            const bool am = hour < 12;
            if (t.width == 4) out += am ? QStringLiteral("AM") : QStringLiteral("PM");
            else if (t.width == 3) {
                const QChar a = t.text[0], p = t.text[2];
                out += am ? a : p;
            } else {
                out += am ? t.text.left(2) : t.text.mid(3, 2);
            }
            break;
        }
        case Tok::WeekDay:
            if (t.width == 1) {
                out += QString::number(d.dayOfWeek() % 7 + 1);  // Sunday is 1
            } else {
                // Weeks begin on Sunday; week 1 is the one holding 1 January.
                const int jan1 = QDate(d.year(), 1, 1).dayOfWeek() % 7;
                out += QString::number((d.dayOfYear() - 1 + jan1) / 7 + 1);
            }
            break;
        case Tok::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case Tok::General: out += DateText(ole); break;
        }
    }
    return out;
}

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

// ---- Format -----------------------------------------------------------------------------

bool IsDateMask(QStringView mask) {
    bool dateLetters = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype j = mask.indexOf(u'"', i + 1);
            if (j < 0) break;
            i = j;
            continue;
        }
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') return false;
        switch (c.toLower().unicode()) {
        case u'y': case u'm': case u'd': case u'h': case u'n': case u's': case u'a': case u'p':
        case u'w': case u'q': case u'c':
            dateLetters = true;
            break;
        default: break;
        }
    }
    return dateLetters;
}

QString Format(double v, QStringView mask) {
    if (mask.isEmpty()) return NumText(v);
    if (IsDateMask(mask)) return formatOle(v, mask);
    return formatNumber(v, mask);
}

QString Format(const QDateTime& dt, QStringView mask) { return FormatDate(DateTimeToOle(dt), mask); }

QString FormatDate(double ole, QStringView mask) {
    if (mask.isEmpty()) return DateText(ole);
    if (!IsDateMask(mask)) return formatNumber(ole, mask);
    return formatOle(ole, mask);
}

QString FormatText(QStringView text, QStringView mask) {
    if (IsNumeric(text)) {
        try {
            return Format(CDbl(text), mask);
        } catch (const zolRuntimeError&) {
            return text.toString();
        }
    }
    if (const auto d = DateFromText(text)) return FormatDate(*d, mask);
    return text.toString();
}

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
