#pragma once
// Task SKITRCV: the store takes the hub's kits (HBKT: "[INVENTORY KIT]" and "[CONTINUED]"
// sections of kit code, component code and quantity, in HBKT<MMDDhhmm><store>.ZIP as the
// hub makes them, or HBKT<store>.ZIP) into its kit table.
//
// The hub sends only the kits that changed, so each kit of a package replaces that kit
// alone: the store's rows of a kit go when the kit first appears in the package, and a
// component the package already wrote for the kit is replaced, not doubled (a kit sent
// twice, by a file that collected two runs, ends as its last listing says). Kits the
// package does not name stay as they are.
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QSet>

namespace pellStore_Rcv_Kits {

const pellStore_Rcv_Frame::Kind& kind();

class KitsImport : public pellStore_Rcv_Frame::StoreImport {
public:
    KitsImport();
    // Each package starts with no kit replaced yet.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
    // Writes gKitsRec as told above; True when written.
    bool SaveKitLine();
    // A page of this package's kit lines (see the frame's PageSave).
    std::unique_ptr<pellStore_Rcv_Frame::PageSave> NewPage();

private:
    class Page;
    QSet<QString> kits_;        // the kits this package has replaced
    QSet<QString> components_;  // kit and component pairs it wrote
};

KitsImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

}  // namespace pellStore_Rcv_Kits
