#pragma once
// Table 2, Notes: free-text notes of customers ("N"), vendors ("V") and items ("I"). A note
// is the rows of one file code and reference code in line-number order, up to 500
// characters each. The exchange modules fill and read gNotesRec directly.
#include "records/zolDBRK_Frame.h"

// One Notes row in column order. Packed: 522 bytes.
struct NotesRecord {
    QString FILECODE;    // text 1: "N" customer, "V" vendor, "I" item
    QString REFCODE;     // text 15: the customer's ARCode, the vendor's VENDCODE or the item's SL
    QString LINENUM;     // text 4: "0001" up
    qint16 NOTEWIDTH{};  // line width of the note text
    QString NOTETEXT;    // text 500
};

namespace zolDBRK_Notes {

extern NotesRecord gNotesRec;
// The module over gNotesRec. Key 0: FILECODE, REFCODE, LINENUM. The note text and the
// reference code keep their apostrophes on insert as on update; a quote in the file code or
// line number becomes a blank.
zolDBRK_Frame::TableModule& module();

}  // namespace zolDBRK_Notes
