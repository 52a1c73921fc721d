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
// HPREQRCV (pellHub_Rcv_PurchaseRequests) is the same import with other options: STRP
// packages named STRP<store>.ZIP, the store all the digits of the name, every present
// row overwritten.
#include "storeupload/pellHub_Rcv_Frame.h"

#include <QSet>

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

    Options options_;
    QString failedText_;   // the failure line of the record being saved
    QString lastVendor_;   // the vendor of the head read last, for the lines' activity
    QSet<QString> refused_;  // the orders of the package refused for their store
};

const pellHub_Rcv_Frame::HubKind& kind();
POImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_PO
