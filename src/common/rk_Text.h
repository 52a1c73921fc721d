#pragma once
// Text and parameter routines: one value out of a parameter line, padding, filtering,
// rounding. Every comparison here ignores case. Positions and lengths in the keyword
// and filter routines are the language's 16-bit integers: a text longer than 32,767
// characters raises zolRuntimeError::overflow() to the caller where noted.
// The window routine gp_ApplyFormLook lives in common/ui/rk_TextUi.h.
#include <QString>
#include <QStringList>

#include <optional>

namespace rk_Text {

// 1 right-justify (fill on the left), 2 left-justify (fill on the right), 3 centre.
enum JustifyMode : qint16 { JustifyRight = 1, JustifyLeft = 2, JustifyCenter = 3 };

// The value after the first occurrence of `keyword` (found without regard to case, even
// inside a longer keyword: "FROMSTORE=5 STORE=7" for "STORE=" gives "5") up to the first
// `delimiter` character or the end, trailing blanks removed, leading blanks kept.
// "" when the keyword is missing or nothing follows it. A delimiter of more than one
// character never matches. Throws overflow when the keyword is found in a text longer
// than 32,767 characters.
QString gfs_ValueAfterKey(const QString& text, const QString& keyword, const QString& delimiter);
// A value of a task parameter line: gfs_ValueAfterKey with a blank as the delimiter,
// except that a value written in double quotes (KEY="/srv/Dépôt ü/Store 12", a doubled
// "" for one quote) is the text between its quotes, blanks and all, and no keyword is
// looked for inside it. A line without such a value reads as it always did.
QString gfv_ValueAfterKey(const QString& text, const QString& keyword);
// The item `keyword` + `value` of a task parameter line, so that gfv_ValueAfterKey gives
// back exactly `value` from any line it stands in: in double quotes when the value holds a
// blank, a quote, an "=" or a control character, or ends in a blank; as it is otherwise.
QString gfs_TaskLineItem(const QString& keyword, const QString& value);
// The items of a task parameter line, split at the blanks outside quoted values (its task
// code first); empty items left out.
QStringList gfa_TaskLineItems(const QString& text);

// Pads `text` to `width` with the first character of `fill` (a blank when `fill` is
// empty). A text at least `width` long comes back unchanged, never cut; an unknown mode
// returns the text unchanged. Centre puts round-half-even(width/2 - len/2) fill characters
// on each side and cuts the result to `width`.
QString gfs_Justify(qint16 mode, qint16 width, const QString& text, const QString& fill);

// The characters of `text` that occur in `charSet` (compared without regard to case),
// each in its own case. Throws overflow for a text longer than 32,767 characters.
QString gfs_KeepChars(const QString& text, const QString& charSet);
// gfs_KeepChars with "0123456789".
QString gfs_DigitsOnly(const QString& text);
// `text` without the characters whose Windows-1252 code is below 32. Throws overflow for
// a text longer than 32,767 characters.
QString gfs_StripControlChars(const QString& text);

// Rounds |value| * 10^decimals by its fraction taken in single precision (so a fraction
// within float distance of 0.5 is a half): below a half down, above up, a half up when
// `roundHalfUp` is true and left unrounded otherwise; the sign is put back.
double gfv_RoundDecimals(double value, qint16 decimals, std::optional<bool> roundHalfUp = std::nullopt);

// The 16-bit limit of the texts the keyword and filter routines scan.
inline constexpr qsizetype kMaxText = 32767;

}  // namespace rk_Text
