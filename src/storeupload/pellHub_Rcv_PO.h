#pragma once
// Task HPORCV: the stores' STPO packages ("[PO Head]" and "[PO Line]" sections) into the
// hub's copy of each store's purchase orders, the numbered tables POHeader<n> and
// POLine<n> (n the store's number without leading zeros, created when missing): the
// tables the hub's own purchase-order export reads. A head is found by its PO number (and
// counts as present only with the same Store), a line by PO and line number; a present
// row is overwritten with the file's values unless the hub closed it (status "C" or
// "X"), a new one is inserted. A line is taken by itself, also when its head was closed.
// Heads and lines without a PO number are passed over.
//
// A head whose Store is not the package's store is refused and reported, and so are the
// lines of that order that follow it; a failed insert or update is a failed record. Both
// keep the package as .ERROR (the frame's rules) while the rest is stored.
//
// The records go a page at a time (on SQLite and PostgreSQL): the rows a page's heads and
// lines name are read in one statement a table, the new ones inserted in batches, and a
// record some row (or an earlier record of the page) may hold saved as one by one; a page
// that fails is rolled back and saved again record by record, so what is stored, shown and
// counted is what the record-by-record save gives.
//
// HPREQRCV (pellHub_Rcv_PurchaseRequests) is the same import with other options: STRP
// packages named STRP<store>.ZIP, the store all the digits of the name, every present
// row overwritten.
#include "storeupload/pellHub_Rcv_Frame.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <QSet>
#include <vector>

namespace pellHub_Rcv_PO {

// What tells the purchase-order imports apart.
struct Options {
    // A row the hub closed ("C", "X") is not overwritten.
    bool protectClosed = true;
    // The word of a failed line update: "POLine [<PO>] Update Failed".
    QString lineUpdateItem = QStringLiteral("POLine");
};

class POImport : public pellHub_Rcv_Frame::HubImport {
public:
    POImport(pellHub_Rcv_Frame::HubKind kind, Options options);
    // Points the head and line tables at the store's numbered copies and opens them.
    bool OpenTables() override;
    void ReadPOPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally);

private:
    // Writes gPOHeaderRec / gPOLineRec into the store's copy (see above); True when the
    // row was written or is closed at the hub.
    bool SaveHead();
    bool SaveLine();
    // Reads table t by key 0 for the record's values; the file's values are put back.
    // Present: the row found (and the check passed); closed: its status is "C" or "X".
    bool Find(int t, const std::function<bool()>& sameRow, const QString& statusField, bool& closed);

    // A section read, in the file's order: passed over, refused, or a head or line to save.
    struct Read {
        enum class Is { PassedOver, Refused, Head, Line };
        Is is = Is::PassedOver;
        QString activity;  // its activity line
        QString refusal;   // Refused: the line that reports it
        int record = -1;   // Head, Line: its record in pageHeadRecs_ / pageLineRecs_
    };
    // Takes a section read into the page (saved once the page is full), or saves it at once
    // where the engine takes no pages.
    void TakeRead(Read read, pellStore_Rcv_Frame::PackageTally& tally);
    // The page written at once, or record by record when that fails; empty afterwards.
    void SavePOPage(pellStore_Rcv_Frame::PackageTally& tally);
    bool WritePOPage();
    // One section as record by record: its activity line, then its refusal or its save.
    void SaveReadAlone(const Read& read, pellStore_Rcv_Frame::PackageTally& tally);

    std::vector<Read> page_;
    std::vector<POHeaderRecord> pageHeadRecs_;
    std::vector<POLineRecord> pageLineRecs_;
    // Per record of the page: its key loosened, and its PO as a keyed read binds it.
    QStringList headKeys_, lineKeys_;
    QVariantList headPOs_, linePOs_;
    std::vector<bool> written_;  // per read of the page: stored by the last WritePOPage

    Options options_;
    QString failedText_;   // the failure line of the record being saved
    QString lastVendor_;   // the vendor of the head read last, for the lines' activity
    QSet<QString> refused_;  // the orders of the package refused for their store
};

const pellHub_Rcv_Frame::HubKind& kind();
POImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_PO
