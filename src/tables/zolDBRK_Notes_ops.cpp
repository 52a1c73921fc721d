/*
 * Turns the stored note rows of one customer, vendor or item into lines and then into a single
 * text. gp_LoadNoteLines fills the shared list gLines by way of gNotesRec, and gfs_NoteLinesText
 * loads that list anew before joining it. Each load or text call therefore replaces the lines and
 * can overwrite the record a caller had there.
 */
#include "zolDBRK_Notes_ops.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_Notes.h"

namespace M = ZolDBRK_MSDE;

namespace zolDBRK_Notes_ops {

namespace {
QStringList gLines;
constexpr int kRunOnLength = 497;  // NOTETEXT's 500 less 3: a line this long runs on
}  // namespace

// Refers to the live list, so a caller that needs the lines after another load must copy them.
const QStringList& gaNoteLines() { return gLines; }
int giNoteLineCount() { return static_cast<int>(gLines.size()); }

void gp_LoadNoteLines(const QString& fileCode, const QString& refCode, bool firstOnly) {
    // Cleared ahead of the early returns, so a failed or empty load leaves no lines of an earlier
    // note.
    gLines.clear();
    const int t = kNotesSlot;
    const QString ref = refCode.left(15).leftJustified(15, QLatin1Char(' '));
    const QString table = M::gTableDefs().at(t).TableName;
    if (table.trimmed().isEmpty()) return;
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + table +
                          QStringLiteral(" WHERE FileCode = ? AND refcode = ? ORDER BY linenum"),
                      t, false, {fileCode, ref}))
        return;
    zolRowSet& rs = M::goTableRS(t);
    // With firstOnly the count is 1 even for an empty set; the hasCurrentRow test ends the loop
    // then.
    const int rows = firstOnly ? 1 : rs.RecordCount();
    for (int r = 0; r < rows; ++r) {
        if (r > 0) rs.MoveNext();
        if (!rs.hasCurrentRow()) break;
        zolDBRK_Notes::module().LoadRecord(t);
        const QString text = rk_Conv::RTrim(zolDBRK_Notes::gNotesRec.NOTETEXT);
        QString line;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // The last character closes a line as a line feed does, but is itself kept when
            // printable: "ab\ncd" gives "ab" and "cd".
            if (c == QLatin1Char('\n') || i == text.size() - 1) {
                if (c.unicode() >= 32) line += c;
                gLines << line;
                line.clear();
            } else if (c.unicode() != 0) {
                line += c;
            }
        }
    }
}

QString gfs_NoteLinesText(const QString& fileCode, const QString& refCode) {
    gp_LoadNoteLines(fileCode, refCode, false);
    QString out;
    for (const QString& line : gLines) {
        if (line.trimmed().isEmpty()) continue;
        out += line;
        // A line of 496 characters gets a CR LF, one of 497 is joined directly to the next.
        if (line.size() < kRunOnLength) out += QStringLiteral("\r\n");
    }
    if (out.trimmed().isEmpty()) return {};
    if (out.endsWith(QStringLiteral("\r\n"))) out.chop(2);
    return out;
}

QString gfs_NoteText(const QString& fileCode, const QString& refCode) { return gfs_NoteLinesText(fileCode, refCode); }

}  // namespace zolDBRK_Notes_ops
