#include "storeimport/pellStore_Rcv_Notes.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Notes.h"

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
using zolDBRK_Notes::gNotesRec;

namespace pellStore_Rcv_Notes {

namespace {

constexpr int kNotes = pellDBRK_Interface::tblNotes;
constexpr int kByNote = 0;  // FILECODE, REFCODE, LINENUM

pellStore_Rcv_Frame::Kind notesKind(const char* code, const char* result) {
    return {
        .taskCode = QStringLiteral("SNOTERCV"),
        .header = QStringLiteral("Importing Notes"),
        .what = QStringLiteral("Notes"),
        .result = QLatin1String(result),
        .code = QLatin1String(code),
        .table = kNotes,
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gNotesRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Note [") + rk_Conv::RTrim(gNotesRec.REFCODE) + QStringLiteral("] Save Failed");
            },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return gNotesRec.FILECODE + QLatin1Char(' ') + gNotesRec.NOTETEXT.left(40);
            },
        // A note no row holds is inserted as SaveNote inserts it; any other goes by SaveNote.
        .paged = pellStore_Rcv_Frame::Kind::Paged{.key = kByNote},
        .sections = {{.layout = *K::Get(code).section(QStringLiteral("NOTE")),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveNote(); }}},
    };
}

pellStore_Rcv_Frame::StoreImport& pass(int i) {
    static pellStore_Rcv_Frame::StoreImport passes[] = {pellStore_Rcv_Frame::StoreImport(nameNotesKind()),
                                                        pellStore_Rcv_Frame::StoreImport(vendorNotesKind()),
                                                        pellStore_Rcv_Frame::StoreImport(itemNotesKind())};
    return passes[i];
}

}  // namespace

const pellStore_Rcv_Frame::Kind& nameNotesKind() {
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubNameNotes, "Name Notes");
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorNotesKind() {
    // The vendor pass reports under the customers' label, as every site's log reads it.
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubVendorNotes, "Name Notes");
    return k;
}

const pellStore_Rcv_Frame::Kind& itemNotesKind() {
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubItemNotes, "Inventory Notes");
    return k;
}

bool SaveNote() {
    const NotesRecord fromFile = gNotesRec;
    // The record's savepoint takes the delete back when the insert is refused.
    if (M::DBOperation(kNotes, opGetEqual, kByNote) && !M::DBOperation(kNotes, opDelete, kByNote)) return false;
    gNotesRec = fromFile;
    return M::DBOperation(kNotes, opInsert, kByNote);
}

bool RunTask() {
    pellMessage::ShowTaskHeader(QStringLiteral("Importing Notes"), QStringLiteral("STORE"));
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        pellStore_Rcv_Frame::StoreImport& p = pass(i);
        p.ReadParameters();
        const bool ok = p.ImportFile();
        p.ShowResult(ok);
        all = (ok || p.NothingListed()) && all;
    }
    return all;
}

}  // namespace pellStore_Rcv_Notes
