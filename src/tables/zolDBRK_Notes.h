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

zolDBRK_Frame::TableModule& module();

// Fills slot t (Notes, legacy file dataPath\Notes.ZOL) and creates the table with its one
// unique index when missing; an existing table is left as it is. A failing create raises.
void InitTable(int t, const QString& dataPath);
void BuildCreateSQL(int t);
// Current row of t into gNotesRec.
void LoadRecord(int t);
void StoreRecord(int t);
// Key 0: FILECODE, REFCODE, LINENUM; any other number defines nothing.
void SetKey(int t, int key);
// The literal value list of an insert of gNotesRec. The note text keeps its apostrophes on
// insert as on update; a quote in the file code or line number becomes a blank.
QString InsertValues();
// The record's text fields made safe for a quoted literal, in place, by each field's quote rule.
void EscapeRecord();

// Clears gNotesRec (tests, a new run).
void reset();

}  // namespace zolDBRK_Notes
