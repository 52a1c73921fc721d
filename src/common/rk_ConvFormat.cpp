// The language's Format: a mask's sections and tokens, and a number, a date or a text written
// by them; the conversions between texts, numbers and dates stay in rk_Conv.cpp.
#include "common/rk_Conv.h"

#include "common/rk_ConvDates.h"
#include "common/zolError.h"

#include <QDate>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace rk_Conv {
namespace {

// Indexed with QDate::month() - 1. The three-letter forms are cut from the same names with
// left(3), so the first three letters of each entry are output too.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Sunday stands first because QDate::dayOfWeek() runs from Monday 1 to Sunday 7, and taking it
// modulo 7 turns Sunday into index 0. The order must stay in step with that.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// ---- Format masks -----------------------------------------------------------------------

// Splits a mask at ";" outside quotes and escapes.
std::vector<QString> sections(QStringView mask) {
    // Starts with one empty section, so secs[0] exists in formatNumber even for a mask that is
    // empty or begins with ";".
    std::vector<QString> out(1);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype j = mask.indexOf(u'"', i + 1);
            const qsizetype end = j < 0 ? mask.size() : j + 1;
            // Quotes are copied with their marks, and escapes with their backslash, because
            // numericItems reads each section again and must still see what is literal. A quote
            // left open runs to the end of the mask, hiding any ";" after it.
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
// One element of a numeric section. The text is filled for Literal items alone; the other kinds
// are written from the digits or from a fixed character.
struct MaskItem {
    Item kind;
    QString text;
};

// Turns one section into items in mask order. formatSection relies on the positions: it compares
// item indexes to tell whole places from decimals and grouping commas from dividing ones.
std::vector<MaskItem> numericItems(QStringView sec) {
    std::vector<MaskItem> items;
    bool point = false;
    for (qsizetype i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'"') {
            const qsizetype j = sec.indexOf(u'"', i + 1);
            const qsizetype end = j < 0 ? sec.size() : j;
            items.push_back({Item::Literal, sec.mid(i + 1, end - i - 1).toString()});
            // Leaves i on the closing quote, and the loop's own step then passes it. With an open
            // quote i is the size and the loop ends.
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < sec.size()) items.push_back({Item::Literal, QString(sec[++i])});
        } else if (c == u'0') {
            items.push_back({Item::Zero, {}});
        } else if (c == u'#') {
            items.push_back({Item::Hash, {}});
        } else if (c == u'.' && !point) {
            // The first "." is the decimal point; a later one falls through to the last branch and
            // is written as a literal. formatSection can therefore count on at most one Point.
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
    // Zero leaves with no whole digits and all decimals 0, which lets "#" places write nothing.
    // NaN and infinity leave here as well, since their text has no exponent for the parsing below.
    if (a == 0.0 || !std::isfinite(a)) return;
    std::array<char, 64> buf{};
    // One digit before the point and 14 after make the 15 significant digits. This step makes
    // decimal halves exact: 1.005 is stored slightly below its written value, but becomes
    // 1.00500000000000 here, so two places give 1.01 and not 1.00.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, 14);
    const std::string s(buf.data(), r.ptr);  // d.dddddddddddddde±xx
    std::string m;
    for (char ch : s.substr(0, s.find('e')))
        if (ch != '.') m += ch;
    // The exponent plus one is the position of the decimal point within the digits of m: 123.4
    // gives 3, 0.5 gives 0 and 0.05 gives -1.
    long long point = std::stoll(s.substr(s.find('e') + 1)) + 1;  // digits before the point
    // The number of leading digits of m that survive the rounding. At 0 none survives but the
    // first digit can still round up: 0.005 to two places has point -2 and keep 0, and its 5
    // carries into "01". Below 0 the value is under a tenth of the last place, so the zeros set
    // above stand.
    long long keep = point + places;
    if (keep < 0) return;
    std::string ds = m.substr(0, static_cast<size_t>(std::min<long long>(keep, 15)));
    if (keep < 15 && m[static_cast<size_t>(keep)] >= '5') {
        long long k = static_cast<long long>(ds.size()) - 1;
        // Carries the rounding leftwards: each 9 becomes 0 until a digit can take the one.
        for (; k >= 0; --k) {
            if (ds[static_cast<size_t>(k)] == '9') ds[static_cast<size_t>(k)] = '0';
            else {
                ++ds[static_cast<size_t>(k)];
                break;
            }
        }
        // The carry ran off the front, so the number gains a digit and both counts move with it.
        // 9.99 to one place keeps "99", which becomes "100" with point 2, giving whole "10" and
        // decimal "0".
        if (k < 0) {
            ds.insert(ds.begin(), '1');
            ++point;
            ++keep;
        }
    }
    // Places beyond the 15 significant digits are filled with zeros, so 1E+20 has all its 21 whole
    // digits. The substr calls below need ds to hold at least point digits.
    if (static_cast<long long>(ds.size()) < keep) ds.append(static_cast<size_t>(keep - static_cast<long long>(ds.size())), '0');
    if (point > 0) {
        whole = ds.substr(0, static_cast<size_t>(point));
        frac = ds.substr(static_cast<size_t>(point));
    } else {
        // The value is below 1: -point zeros stand between the decimal point and the first kept
        // digit. 0.05 to three places has point -1 and ds "50", giving "050".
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
        // A comma goes in where the count of digits still to come is a multiple of three:
        // "1234567" gets one before the 2 and one before the 5.
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Writes a value without its sign, which formatNumber adds. The items are scanned twice, for the
// places and then for the commas; the value is scaled and rounded, the digits are laid into one
// text per item, and the items are joined in mask order.
QString formatSection(double a, QStringView sec) {
    const auto items = numericItems(sec);
    qsizetype pointAt = -1;
    for (qsizetype k = 0; k < qsizetype(items.size()); ++k)
        if (items[size_t(k)].kind == Item::Point) pointAt = k;
    // Without a point the whole section counts as the whole part, so the decimal loops below find
    // nothing.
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
        // In "#,##0" the comma lies between places and groups. In "0,," both commas follow the
        // last place, so 12345678 is divided by a million and written as "12". A comma before the
        // first place does neither.
        if (k < lastIntPlace && k > firstIntPlace) group = true;
        else if (k > lastIntPlace && lastIntPlace >= 0) ++scale;
    }
    // Scaling comes before rounding, so the rounding works on the number shown: 0.125 with "0%"
    // becomes 12.5 and is written "13%". Several "%" signs still multiply once, though each is
    // written.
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
        // Runs from right to left so that the units digit meets the last place: 7 with "000" gives
        // "007", and with "##0" just "7".
        for (qsizetype k = lastIntPlace; k >= 0; --k) {
            const auto& it = items[size_t(k)];
            if (it.kind != Item::Zero && it.kind != Item::Hash) continue;
            QString d;
            if (placeFromRight < L) d = whole[L - 1 - placeFromRight];
            else if (it.kind == Item::Zero) d = QStringLiteral("0");
            // Digits with no place of their own join the first place, so literals between places
            // keep their position from the right: 1234 with "0-00" is "12-34".
            if (k == firstIntPlace && L > intPlaces) d.prepend(whole.left(L - intPlaces));
            out[size_t(k)] = d;
            ++placeFromRight;
        }
        // Grouping needs the digits as one run, so they are gathered into the first place and the
        // other places are emptied. Zeros written by "0" places are grouped with the rest: 5 with
        // "0,000" is "0,005".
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
        // Stops at the first "0" place or nonzero digit from the right. 1.5 with "0.0##" is "1.5";
        // 2 with "0.##" is "2.", because the point itself is still written.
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

// Picks the section from the value as given, before any rounding: 0.001 with three sections and
// one decimal place uses the positive section and shows 0.0, not the zero section.
QString formatNumber(double v, QStringView mask) {
    const auto secs = sections(mask);
    const bool negative = v < 0;
    QString sec = secs[0];
    bool minus = negative;
    // A negative section supplies its own sign, so -5 with "0;(0)" is "(5)". When that section is
    // absent or empty, the first one is used and the minus is put in front of everything, literals
    // included: "$0" gives "-$5".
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
    // Near the end of the mask mid() returns a shorter view, which compares unequal, so callers
    // need no length check.
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

enum class Tok { Literal, Year, Month, Day, Hour, Minute, Second, AmPm, WeekDay, Quarter, General };
// One element of a date mask. For AmPm the width is the length of the token as matched (5, 4 or
// 3), and formatOle uses it to tell the three forms apart.
struct DateTok {
    Tok kind;
    int width = 0;   // run length of the letter
    QString text;    // literal text, or the AM/PM token as written
};

// Reads the mask in two passes: the first cuts it into tokens, the second decides which m tokens
// are minutes. The second needs the finished list because a seconds token that settles the matter
// comes later in the mask.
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
        // The AM/PM forms are tried before the single letters; otherwise the M of "AM" would be
        // read as a month.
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
        // Counts a run of the same letter whatever its case, so "Yyyy" is one token of width 4.
        qsizetype j = i;
        while (j < n && mask[j].toLower().unicode() == lc) ++j;
        toks.push_back({kind, int(j - i), {}});
        i = j;
    }
    // m or mm right after an hour, or right before a second, is the minute.
    for (size_t k = 0; k < toks.size(); ++k) {
        // Three or more m's ask for a month name and stay a month, even beside an hour.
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
        // Literals are skipped on both sides, so the ":" in "hh:mm" does not hide the hour. In
        // "MMDDhhmm" the first pair is followed by a day and stays the month, while the second
        // follows the hour and becomes minutes.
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
    // secs is below 86400, because a time rounding to midnight has already moved to the next day.
    // 72930 splits into 20, 15 and 30.
    const int hour = secs / 3600, minute = secs / 60 % 60, second = secs % 60;
    const auto toks = dateTokens(mask);
    bool twelve = false;
    for (const auto& t : toks)
        if (t.kind == Tok::AmPm) twelve = true;
    // The AM/PM token may stand after the hour, which is why the tokens are searched before
    // anything is written. Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int shownHour = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

    QString out;
    for (const auto& t : toks) {
        switch (t.kind) {
        case Tok::Literal: out += t.text; break;
        case Tok::Year:
            // A single y is the day of the year, so 1 February gives 32; three or more write the
            // four-digit year.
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
            // Tests the 24-hour value; shownHour has already lost the half of the day.
            const bool am = hour < 12;
            if (t.width == 4) out += am ? QStringLiteral("AM") : QStringLiteral("PM");
            else if (t.width == 3) {
                const QChar a = t.text[0], p = t.text[2];
                out += am ? a : p;
            } else {
                // Both halves are cut from the mask's own text, so "am/pm" writes lower case and
                // "AM/PM" upper case.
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
                // jan1 is the number of days in week 1 that belong to the year before. In 2000, 1
                // January was a Saturday (6): that day gives (0 + 6) / 7 + 1 = 1, and the Sunday
                // after it (1 + 6) / 7 + 1 = 2.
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

// ---- Format -----------------------------------------------------------------------------

bool IsDateMask(QStringView mask) {
    bool dateLetters = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype j = mask.indexOf(u'"', i + 1);
            // An open quote makes the rest literal, as dateTokens reads it, so the letters found
            // so far decide.
            if (j < 0) break;
            i = j;
            continue;
        }
        if (c == u'\\') {
            ++i;
            continue;
        }
        // One digit place outside quotes and escapes settles it, even after date letters. A 0 or #
        // meant as text in a date mask has to be quoted or escaped.
        if (c == u'0' || c == u'#') return false;
        switch (c.toLower().unicode()) {
        // a and p are listed for "A/P", which holds no other date letter. Elsewhere dateTokens
        // writes them as literals.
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
    // Must come first: an empty mask is no date mask, and formatNumber would write no digits for
    // it.
    if (mask.isEmpty()) return NumText(v);
    if (IsDateMask(mask)) return formatOle(v, mask);
    return formatNumber(v, mask);
}

// Goes through the OLE number, so milliseconds are rounded to the nearest second before the mask
// is applied.
QString Format(const QDateTime& dt, QStringView mask) { return FormatDate(DateTimeToOle(dt), mask); }

QString FormatDate(double ole, QStringView mask) {
    // The empty mask is the one case where this differs from Format on a double: it gives the
    // date's text instead of the number's.
    if (mask.isEmpty()) return DateText(ole);
    if (!IsDateMask(mask)) return formatNumber(ole, mask);
    return formatOle(ole, mask);
}

QString FormatText(QStringView text, QStringView mask) {
    // Numbers are tried before dates, so a bare number with a date mask is taken as an OLE day
    // number, while "3/7/2024" with "yyyymmdd" reaches the date reading and gives "20240307".
    if (IsNumeric(text)) {
        try {
            return Format(CDbl(text), mask);
        } catch (const zolRuntimeError&) {
            // A text can have the form of a number and still overflow a Double, such as "1E999";
            // it comes back unchanged instead of raising the error to the caller.
            return text.toString();
        }
    }
    if (const auto d = DateFromText(text)) return FormatDate(*d, mask);
    return text.toString();
}

}  // namespace rk_Conv
