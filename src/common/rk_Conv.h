#pragma once
// The original language's value conversions, in one place: Val's prefix parse, Str's
// leading blank, integer conversion with round half to even, Currency, OLE dates and the
// Format masks the suite uses. Every caller that turns a number or a date into text (or
// back) goes through here, so every site writes and reads the same forms.
//
// Texts that travel between sites use fixed forms whatever the machine's locale: "." as
// decimal point, "," as thousands separator, dates M/d/yyyy and times h:mm:ss AM/PM.
// Routines that "raise" Overflow or Type mismatch throw zolRuntimeError.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QtGlobal>
#include <optional>

namespace rk_Conv {

// ---- Text to number ---------------------------------------------------------------------

// The number at the start of the text, as the language's Val reads it: blanks, tabs and
// line feeds are skipped wherever they stand ("1 2" reads 12); an optional sign, digits,
// one ".", an exponent (E or D, optional sign); "&H" hexadecimal and "&O" octal (a value up
// to &HFFFF reads as a 16-bit integer, up to &HFFFFFFFF as a 32-bit one, so "&HFFFF" is -1).
// Reading stops at the first character that cannot continue the number; no number gives 0.
// Throws Overflow for a value beyond the range of a Double or a &H/&O beyond 32 bits.
double Val(QStringView text);

// Val, but 0 where Val would raise Overflow: the reading of a number typed or stored by a
// person, where a value too large for any use counts as none.
double ValOrZero(QStringView text);

// True when the whole text (blanks around it allowed) is one number: optional sign,
// digits with "," between them, one ".", an exponent, or &H/&O. An empty text is not.
bool IsNumeric(QStringView text);
// The number the whole text holds (as IsNumeric accepts it); throws Type mismatch when it
// holds none, Overflow when it is beyond the range of a Double.
double CDbl(QStringView text);

// ---- Blanks ------------------------------------------------------------------------------

// The language's Trim, LTrim and RTrim: blanks (U+0020) only are taken off, never tabs or
// line ends, so a fixed-width field's other characters survive.
QString Trim(QStringView text);
QString LTrim(QStringView text);
QString RTrim(QStringView text);

// ---- Number to number -------------------------------------------------------------------

// Round to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4),
// and check the range: throw Overflow outside -32768..32767 (CInt), the 32-bit range
// (CLng). A NaN overflows.
qint16 CInt(double v);
qint32 CLng(double v);
// To a 32-bit float; throws Overflow when the value is beyond the float range.
float CSng(double v);

// ---- Number to text ---------------------------------------------------------------------

// The language's Str: a leading blank for a value that is not negative, "-" otherwise;
// the shortest form with up to 15 significant digits (7 for StrSingle); no zero before
// the point ("0.5" is " .5", "-0.5" is "-.5"); E notation below 1E-04 and from 1E+15 up
// (1E+07 for singles): "1E+15", "1E-05". Str(10) is " 10".
QString Str(double v);
QString StrSingle(float v);
// Str's text without its blanks (Trim(Str(v))), made in one step.
QString StrTrimmed(double v);
QString StrSingleTrimmed(float v);
// The number as CStr writes it with "." as decimal point: no leading blank, "0.5" keeps
// its zero. The plain number of value lists and logs.
QString NumText(double v);
QString NumTextSingle(float v);
// What Print # writes for a number: Str followed by one blank.
QString PrintNumber(double v);

// ---- Currency: signed 64-bit count of ten-thousandths -------------------------------------

inline constexpr qint64 kCurrencyScale = 10000;
// From a double: times 10,000, rounded half to even; throws Overflow beyond the 64-bit range.
qint64 CCur(double v);
double CurToDouble(qint64 cur);
// The exact value with "." as decimal point and no trailing zeros ("1.5", "-0.0001", "10").
QString CurText(qint64 cur);
// As CurText with Str's sign blank and no zero before the point (" 1.5", " .5", "-.25").
QString CurStr(qint64 cur);

// ---- OLE dates: days since 30 December 1899, time of day as the fraction -------------------
// A negative value counts its fraction forward from midnight of its whole day: -1.25 is
// 29 December 1899, 06:00. Conversions go to the second (rounded to the nearest second)
// and treat the value as local wall-clock time.

inline constexpr double kOleDateMin = -657434.0;  // 1 January 100
inline constexpr double kOleDateEnd = 2958466.0;  // 1 January 10000, the first day beyond
// True when the value is a date the language can hold (and not NaN).
bool IsOleDateInRange(double ole);
// The calendar day and the time of day of an OLE date; invalid values when out of range.
QDate OleToDate(double ole);
QTime OleToTime(double ole);
// Local date and time; an invalid QDateTime when the value is out of range. A time the
// local clock skips when summer time begins comes back as the first time after the gap.
QDateTime OleToDateTime(double ole);
// An OLE date split as the date texts split it: its day (from the OLE base day) and its
// seconds into that day, rounded, a time that rounds to midnight counted in the next day.
// False when the date is out of range.
bool SplitOleDate(double ole, qint64& day, int& secs);
// The decimal digits of `v` at p, at least `width` of them (zeros in front); returns the
// end. Date and clock texts are built this way where they are made for every row.
char* PutDigits(char* p, unsigned v, int width);
// The OLE date of a day and a time of day (an invalid time counts as midnight; an invalid
// date gives 0). Milliseconds round to the nearest second.
double DateTimeToOle(const QDate& date, const QTime& time = QTime(0, 0));
double DateTimeToOle(const QDateTime& dt);

// A date as CStr writes it in the exchange form: "M/d/yyyy", then " h:mm:ss AM/PM" when the
// time is not midnight; a value with no date part (day zero) as the time alone
// ("12:00:00 AM" for 0). An empty text for a value out of range.
QString DateText(double ole);
// A date or time text read as CDate reads it, in the exchange forms: a date M/d/yyyy,
// M/d/yy, M-d-yyyy or yyyy-M-d (two-digit years 00-29 are 20xx, 30-99 19xx), a time
// h:mm, h:mm:ss or h AM/PM (AM/PM or A/P in any case, with or without a blank before it),
// or a date, blanks and a time. A time alone lies on day zero. Nothing when the text is
// not such a date or names a day that does not exist.
std::optional<double> DateFromText(QStringView text);
// The same reading through the pattern alone (the hand-read layouts above are its fast road).
std::optional<double> DateFromTextByPattern(QStringView text);
bool IsDate(QStringView text);

// ---- Format -------------------------------------------------------------------------------
// Numeric masks: "0" a digit or 0, "#" a digit or nothing (so 0 with "#" is empty and 0
// with "000#" is "000"), "." the decimal point, "," between digit places groups
// thousands (directly before the point or the end it divides by 1,000), "%" multiplies by
// 100; "\c" and "..." are literal; up to three sections "positive;negative;zero". The value
// is taken to 15 significant digits and rounded half away from zero to the mask's places
// (Format(2.5, "0") is "3"; Format(1.005, "0.00") is "1.01"). A negative value outside
// a negative section is written with a leading "-" (also when it rounds to zero: -0.001
// with "0.00" is "-0.00").
// Date masks (letters without regard to case): yyyy yy y(day of year) mmmm mmm mm m dddd
// ddd dd d hh h nn n ss s, w (weekday, Sunday 1), ww (week, Sundays starting, week 1 holds
// 1 January), q, c (as DateText), AM/PM am/pm A/P a/p AMPM (any of them makes hours
// 12-hour); m/mm after an hour or before a second is minutes ("MMDDhhmm", "hh:mm"). "/" and
// ":" are written as they stand. Month and day names are English.
// A number formatted with a date mask is taken as an OLE date (one out of the date range
// gives its NumText); a date with a numeric mask as its OLE number. An empty mask gives
// NumText / DateText.
QString Format(double v, QStringView mask);
QString Format(const QDateTime& dt, QStringView mask);
QString FormatDate(double ole, QStringView mask);
// A text value as the language formats one: a number (as IsNumeric) is formatted as a
// number, else a date or time (as IsDate) as a date; any other text comes back unchanged.
QString FormatText(QStringView text, QStringView mask);
// True when the mask reads as a date mask (date letters and no digit places).
bool IsDateMask(QStringView mask);

}  // namespace rk_Conv
