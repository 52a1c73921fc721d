#pragma once
// Stock-number, date and clock forms. Every routine works on the characters by position
// and checks nothing: a text of the wrong length gives a text of the wrong shape.
#include <QString>

namespace zolFormats {

// Shown stock number ("ABCDEFG.H") to stored ("ABCDEFGH"): the first seven characters
// and the last one.
QString gfs_UnformatSL(const QString& shown);
// Stored to shown: the first seven characters, ".", the last one; a number whose trimmed
// text begins with "~" is shown as stored.
QString gfs_FormatSL(const QString& stored);
// A typed stock number in its shown form (9 characters), "" for a blank text. A number
// (digits, points, blanks) is right-aligned with one decimal place ("123" gives
// "    123. ", "12.50" gives "     12.5", "12345678" gives "1234567.8"; a leading "0"
// keeps the text as typed, its points dropped when it ends in one); any other text is
// cut at its first point or inner blank and left-aligned in 7 ("AB.C" gives "AB     . ").
QString gfs_NormalizeSLEntry(const QString& typed);
// The 25-character ItemID key: a purely numeric text (digits, points, blanks) is
// right-aligned, any other (and every text when `alphanumeric`) left-aligned.
QString gfs_ItemIDKey(const QString& text, bool alphanumeric);
// "yyyymmdd" to "mm/dd/yyyy" (characters 5-6, the last two, the first four).
QString gfs_FormatDateYMD(const QString& ymd);
// A clock text ("11:30 PM", "1:00 AM", "00:30") to its HHMM number as text ("2330",
// "100", "30"); "" when no time is read. Throws zolRuntimeError::overflow() when the
// digits exceed a 16-bit number or the text 32,767 characters.
QString gfv_TimeToHHMM(const QString& clock);
// An HHMM text ("930", "1330") as "h:mm AM/PM" ("hh:mm AM/PM" with `longForm`); "" for
// fewer than 3 or more than 4 characters (after trimming).
QString gfs_HHMMToAmPm(const QString& hhmm, bool longForm);

}  // namespace zolFormats
