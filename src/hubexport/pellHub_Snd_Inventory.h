#pragma once
// Task HINVTSND: the hub sends its items to the stores. Per store: the items marked for
// sending (Poll "Y"; every item with SENDALL=Y) as packed 328-byte item records
// (HBIV<store>.EXP), with SENDNOTES=Y the items' notes as "[NOTE]" sections (HBIN) and
// with SENDVEND=Y each item's first alternate vendor as an "[ALT VENDOR]" section (HBAV),
// each file zipped under its stamped name. The item rows come from this site's own item
// table; FROMSTORE= (or, with ORGSTORE=Y, the target store) chooses the item-vendors table.
//
// The send marks are reset ("N") in the export of the store at which the store counter
// (rows of the Stores table minus one, one less per store exported) stands at 1, and then
// only for the items written to every store of the run, after that store's item zip was
// made. A run with a manual store, with SENDALL=Y, stopped, or in which any store's files
// could not be written or zipped, leaves every mark set.
#include "hubexport/pellHub_Snd_Frame.h"

#include <vector>

namespace pellHub_Snd_Inventory {

// The kind's data (task code, title, exchange code HBIV).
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
    // Store counter, parameters, the three tables, header, the stores, the result line;
    // the notes table points at the station's data folder again. False when a
    // store's files could not be written or zipped, or the run was stopped.
    bool RunTask() override;
    // The frame's keys, then ORGSTORE=, SENDNOTES=, NOTESONLY=, SENDVEND=, SENDTAX=;
    // a blank FROMSTORE= becomes this site's store number (ORGSTORE=Y: the target store).
    void ReadParameters() override;
    // The given store, or every store of STORES.LST but this site's own; the last
    // store's result. False at once when the run is cancelled.
    bool SendToStores() override;
    // No work list: each store selects its own rows.
    bool BuildSendList() override { return true; }
    // One store's HBIV, HBIN and HBAV files and their zips; True when an item (or, with
    // NOTESONLY=Y and SENDALL=Y, a note) was written and nothing failed.
    bool ExportStore(const QString& store) override;
    // Zips the store's files under one stamp: HBIV (unless NOTESONLY=Y), then HBIN with
    // SENDNOTES=Y, HBAV with SENDVEND=Y. True when the HBIV zip was made (NOTESONLY=Y:
    // the HBIN zip), or there was nothing to zip.
    bool ZipExport(bool zip, const QString& base) override;

    const Options& options() const { return o_; }
    int storeCounter() const { return counter_; }

private:
    struct StoreFiles;
    // Writes the selection of one store; `written` receives the record numbers written.
    bool writeItems(StoreFiles& files, std::vector<qint32>& written, bool& cancelled);
    bool writeNoteSections(StoreFiles& files);
    bool writeAltVendorSection(StoreFiles& files);
    void deleteOldExports(const QString& store);
    bool resetMarks(const std::vector<qint32>& recordNums);
    QString ownStoreNumber() const;

    Options o_;
    int counter_ = 0;
    bool runFailed_ = false;                 // a store's files could not be written or zipped
    bool haveWritten_ = false;               // commonWritten_ holds a store's items
    std::vector<qint32> commonWritten_;      // items written to every store so far
};

InventoryExport& exporter();

// The frame's steps for this kind.
bool RunTask();
void ReadParameters();
bool SendToStores();
bool ExportStore(const QString& store);

}  // namespace pellHub_Snd_Inventory
