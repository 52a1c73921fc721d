#include "zolDBRK_Notes.h"

namespace zolDBRK_Notes {

NotesRecord gNotesRec;

zolDBRK_Frame::TableModule& module() {
    using namespace zolDBRK_Frame;
    using R = NotesRecord;
    // A note's text is the customer's own words: its apostrophes are kept whether the row is
    // inserted or updated. The reference code keeps them as the customer code does.
    static Table<R> table(gNotesRec, {
        .baseName = QStringLiteral("NOTES"), .sqlName = QStringLiteral("Notes"),
        .displayName = QStringLiteral("Note"), .legacyFile = QStringLiteral("Notes"),
        .columns = {{text(&R::FILECODE, "FILECODE", 1), "CHAR (1) NOT NULL"},
                    {text(&R::REFCODE, "REFCODE", 15, Quote::Keep), "CHAR (15) NOT NULL"},
                    {text(&R::LINENUM, "LINENUM", 4)},
                    {integer(&R::NOTEWIDTH, "NOTEWIDTH"), "SMALLINT"},
                    {text(&R::NOTETEXT, "NOTETEXT", 500, Quote::Keep)}},
        .keys = {{0, {"FILECODE", "REFCODE", "LINENUM"}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (FILECODE, REFCODE,LINENUM)")},
    });
    return table;
}

}  // namespace zolDBRK_Notes
