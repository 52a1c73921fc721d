#include "zolDBRK_Notes.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTables.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_Notes {

NotesRecord gNotesRec;

namespace {

Spec<NotesRecord> spec() {
    using R = NotesRecord;
    Spec<NotesRecord> s;
    s.baseName = QStringLiteral("NOTES");
    s.sqlName = QStringLiteral("Notes");
    s.displayName = QStringLiteral("Note");
    s.legacyFile = QStringLiteral("Notes");
    // A note's text is the customer's own words: its apostrophes are kept whether the row is
    // inserted or updated. The reference code keeps them as the customer code does.
    zolTables::setColumns<NotesRecord>(s, {
        {text(&R::FILECODE, "FILECODE", 1), "CHAR (1) NOT NULL"},
        {text(&R::REFCODE, "REFCODE", 15, Quote::Keep), "CHAR (15) NOT NULL"},
        {text(&R::LINENUM, "LINENUM", 4), "CHAR (4)"},
        {integer(&R::NOTEWIDTH, "NOTEWIDTH"), "SMALLINT"},
        {text(&R::NOTETEXT, "NOTETEXT", 500, Quote::Keep), "CHAR (500)"},
    });
    s.keys = {{0, {QStringLiteral("FILECODE"), QStringLiteral("REFCODE"), QStringLiteral("LINENUM")}}};
    s.indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_0 On %T (FILECODE, REFCODE,LINENUM)")};
    return s;
}

Table<NotesRecord>& frame() {
    static Table<NotesRecord> table(gNotesRec, spec());
    return table;
}

}  // namespace

ZOL_FRAME_FORWARD(InitTable)
ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)

ZOL_FRAME_RESET(gNotesRec)

}  // namespace zolDBRK_Notes
