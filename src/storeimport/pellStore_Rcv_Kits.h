#pragma once
// Task SKITRCV: the store takes the hub's kits (HBKT: "[INVENTORY KIT]" and "[CONTINUED]"
// sections of kit code, component code and quantity, in HBKT<MMDDhhmm><store>.ZIP as the
// hub makes them, or HBKT<store>.ZIP) into its kit table.
//
// The hub sends only the kits that changed, so each kit of a package replaces that kit
// alone: the store's rows of a kit go when the kit first appears in the package, and a
// component the package already wrote for the kit is replaced, not doubled (a kit sent
// twice, by a file that collected two runs, ends as its last listing says). A
// "[KIT REMOVED]" section takes the kit's rows out. Kits the package does not name stay as
// they are, unless an "[ALL KITS]" section said that the whole kit table follows: then,
// once the package is read to its end, every kit not listed after it goes too.
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QSet>
#include <cstdint>
#include <optional>
#include <vector>

namespace pellStore_Rcv_Kits {

const pellStore_Rcv_Frame::Kind& kind();

class KitsImport : public pellStore_Rcv_Frame::StoreImport {
public:
    KitsImport();
    // Each package starts with no kit replaced yet.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
    // Writes gKitsRec as told above; True when written.
    bool SaveKitLine();
    // A "[KIT REMOVED]" section: every row of gKitsRec's kit deleted. True.
    bool RemoveKit();
    // An "[ALL KITS]" section: the whole kit table follows (see above). True.
    bool TakeAllKits();
    // A page of this package's kit lines (see the frame's PageSave).
    std::unique_ptr<pellStore_Rcv_Frame::PageSave> NewPage();
    // Once a package that said it is the whole kit table is read to its end: every kit it
    // did not list after "[ALL KITS]" deleted.
    void RemoveRowsNotNamed() override;

private:
    class Page;
    // The kits this package has replaced, as their compared codes. A code of up to eight
    // Latin-1 letters (every code the table can hold) is kept as those bytes in one
    // number, most of them in a sorted list, so a package of a million kits costs about
    // 8 MB, not the hundred a set of texts takes; any other code is kept as its text.
    class KitSet {
    public:
        bool contains(const QString& code) const;
        // False when it was there already.
        bool insert(const QString& code);
        // Takes out codes this set holds.
        void remove(const std::vector<QString>& codes);
        void clear();

    private:
        void merge();
        std::vector<std::uint64_t> sorted_;
        QSet<std::uint64_t> recent_;  // added since the last merge into sorted_
        QSet<QString> others_;
    };
    KitSet kits_;
    // Whether the table held any row when this package's first page was saved, or when its
    // "[ALL KITS]" came (asked once each): a table that held none holds only rows this
    // package wrote since, and a kit new to the package then has no row to take out.
    std::optional<bool> heldRows_;
    bool HeldRowsAtStart();
    // After "[ALL KITS]" in a table that held rows then: the kits the package lists are
    // kits_, and those of its lines that were refused (a refused line keeps what its kit
    // held), by their compared codes. A table that held none then holds only the kits
    // listed after it, and has no kit to remove.
    bool wholeTable_ = false;
    QSet<QString> refusedKits_;
};

KitsImport& importer();
// The task entry (see StoreImport::RunTask).
bool RunTask();

}  // namespace pellStore_Rcv_Kits
