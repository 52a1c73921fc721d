#pragma once
// Task HINVTSND: the hub sends its items to the stores. Per store: the items marked for
// sending (Poll "Y"; every item with SENDALL=Y) as packed 328-byte item records
// (HBIV<store>.EXP), with SENDNOTES=Y the items' notes as "[NOTE]" sections (HBIN) and
// with SENDVEND=Y each item's first alternate vendor as an "[ALT VENDOR]" section (HBAV),
// each file zipped under one stamp. The item rows come from this site's own item table;
// FROMSTORE= (or, with ORGSTORE=Y, the target store) chooses the item-vendors table. The
// hub's own line of STORES.LST is passed over.
//
// The send marks are reset ("N") only when the store counter (rows of the Stores table
// minus one, one less per store exported) ended at 0, so the last store exported was the
// one at which it stood at 1, and then only for the items written to every store of the
// run, after the item zips were made. A run with a manual store, with SENDALL=Y, stopped,
// or in which any store's files could not be written or zipped, leaves every mark set.
#include "hubexport/pellHub_Snd_Frame.h"
#include "hubexport/pellHub_Snd_NotePages.h"

#include <vector>

namespace pellHub_Snd_Inventory {

// The kind's data (task code, title, exchange codes HBIV, HBIN, HBAV).
const pellHub_Snd_Frame::Kind& kind();

// The options of a run beyond those of every hub export.
struct Options {
    QString orgStore, sendNotes, notesOnly, sendVend, sendTax;  // "Y" switches each on
    bool notes() const { return sendNotes == QLatin1String("Y"); }
    bool vendors() const { return sendVend == QLatin1String("Y"); }
    bool onlyNotes() const { return notesOnly == QLatin1String("Y"); }
};

class InventoryExport : public pellHub_Snd_Frame::HubExport {
public:
    InventoryExport();
    // The frame's keys, then ORGSTORE=, SENDNOTES=, NOTESONLY=, SENDVEND=, SENDTAX=;
    // a blank FROMSTORE= becomes this site's store number (ORGSTORE=Y: the target store).
    void ReadParameters() override;
    // One store's HBIV, HBIN and HBAV files and their zips; True when an item (or, with
    // NOTESONLY=Y and SENDALL=Y, a note) was written and nothing failed.
    bool ExportStore(const QString& store) override;
    // Zips the store's files under one stamp: HBIV (unless NOTESONLY=Y), then HBIN with
    // SENDNOTES=Y, HBAV with SENDVEND=Y. True when the HBIV zip was made (NOTESONLY=Y:
    // the HBIN zip), or there was nothing to zip.
    bool ZipExport(bool zip, const QString& base) override;

    const Options& options() const { return o_; }
    int storeCounter() const { return counter_; }

protected:
    // The store counter, the three tables and the kind text of the options.
    void OpenTables() override;
    // The notes table points at the station's data folder again.
    bool AfterRun() override;
    bool PacksRows() const override;
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    // The notes and vendor sections of the page's items.
    bool AfterPage(StoreFiles& files) override;
    bool MayResetMarks(bool everyStoreExported) const override;

private:
    struct PageItem {
        qint32 recordNum;
        QString sl;
        bool notes;
    };
    void writeNoteSections(StoreFiles& files, const QString& item);
    // The item's notes walked along the notes key, a read per note (the page read failed,
    // or the item has no notes of its own).
    void walkNoteSections(StoreFiles& files, const QString& item);
    // The notes of the page's items with notes, in one read (and the long references once
    // per store); False when the page could not be read (each item walks its own).
    bool readPageNotes();
    void writeAltVendorSection(StoreFiles& files, qint32 recordNum);
    // The vendor record in the module as the item's vendor section.
    void writeVendorRecord(StoreFiles& files);
    void deleteOldExports(const QString& store);

    Options o_;
    int counter_ = 0;
    std::vector<PageItem> page_;
    pellHub_Snd_NotePages::NotesPage pageNotes_;
    bool pageNotesRead_ = false;
    // The item notes whose reference is longer than longWidth_ (-1: not read for this store).
    std::vector<NotesRecord> longNotes_;
    int longWidth_ = -1;
};

InventoryExport& exporter();

// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Inventory
