#pragma once
// The text of a customer's, vendor's or item's notes: the rows of one file code and
// reference in line order, split at line feeds into lines, and the lines joined with
// CR LF (a line of 497 characters or more runs on into the next). Reads zolFwr's notes slot.
#include <QString>
#include <QStringList>

namespace zolDBRK_Notes_ops {

inline constexpr int kNotesSlot = 3;

// Fills the note lines of (fileCode, refCode): only the first row when firstOnly.
void gp_LoadNoteLines(const QString& fileCode, const QString& refCode, bool firstOnly);
// The lines of the last gp_LoadNoteLines (element 0 is the first line).
const QStringList& gaNoteLines();
int giNoteLineCount();
// The note text; "" when there is none.
QString gfs_NoteLinesText(const QString& fileCode, const QString& refCode);
QString gfs_NoteText(const QString& fileCode, const QString& refCode);

}  // namespace zolDBRK_Notes_ops
