/*
 * Supplies the settings and callbacks with which the shared HubImport frame runs the store notes
 * import. The callbacks for a line take no record argument: they work on the global gNotesRec,
 * which must hold the current note when they run. vetNote refuses a line by throwing, upsertNote
 * merges and saves it, and noteLine builds its text.
 */
#include "storeupload/pellHub_Rcv_Notes.h"

#include "common/zolError.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Notes.h"

namespace K = pellExchangeKinds;

namespace pellHub_Rcv_Notes {

namespace {

using zolDBRK_Notes::gNotesRec;

// Made in one buffer: a line every note line read.
QString noteLine() {
    QString line;
    // The 2 is for the two blanks: codes of 1, 6 and 3 characters reserve 12.
    line.reserve(gNotesRec.FILECODE.size() + gNotesRec.REFCODE.size() + gNotesRec.LINENUM.size() + 2);
    line += gNotesRec.FILECODE;
    line += QLatin1Char(' ');
    line += gNotesRec.REFCODE;
    line += QLatin1Char(' ');
    line += gNotesRec.LINENUM;
    return line;
}

void vetNote(pellHub_Rcv_Frame::HubImport&) {
    // Tested before TakenRecord, so a refused line is never handed to pellAgreed.
    if (gNotesRec.FILECODE != QLatin1String("N"))
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("A store sends customer notes only: file code \"") + gNotesRec.FILECODE +
                                  QStringLiteral("\" refused"));
    pellAgreed::TakenRecord(zolDBRK_Notes::module());
}

// A line the hub holds: a text only the hub changed since the store last took the line in
// stays the hub's.
bool upsertNote(pellHub_Rcv_Frame::HubImport& imp) {
    // Kept because the keyed read below replaces gNotesRec with the hub's row.
    NotesRecord incoming = gNotesRec;
    // Current() is asked first, so without it no row is read; when no row is found, the line is
    // saved unmerged.
    if (pellAgreed::Current() && ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblNotes, opGetEqual, 0)) {
        const NotesRecord own = gNotesRec;
        pellAgreed::MergeRecord(zolDBRK_Notes::module(), gNotesRec, incoming, own);
    }
    // The save works from gNotesRec; without this it would hold the row just read instead of the
    // store's line.
    gNotesRec = incoming;
    return imp.UpsertTelling(imp.kind().key);
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HNOTERCV"),
                 .header = QStringLiteral("Importing Store Notes"),
                 .what = QStringLiteral("Names"),
                 .code = QLatin1String(K::kStoreNameNotes),
                 .table = pellDBRK_Interface::tblNotes,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Note [") + gNotesRec.FILECODE + QLatin1Char(' ') + gNotesRec.REFCODE +
                                QStringLiteral("] Save Failed");
                     },
                 .sections = {{.layout = *K::Get(K::kStoreNameNotes).section(QStringLiteral("NOTE"))}},
                 // The payload's sections are read a page ahead while the page before is written.
                 .sectionsAhead = pellStore_Rcv_Frame::SectionsAheadOf(gNotesRec)},
        .noneFound = QStringLiteral("Store Notes"),
        .recordLine = noteLine,
        .paged = true,
        .vet = vetNote,
        .upsert = upsertNote,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gNotesRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Notes
