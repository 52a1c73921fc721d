#pragma once
// The frame every store upload follows: one store's changed rows of a kind go into its
// exchange file (<export folder><code><store>.EXP), which is zipped under the stamped
// name <code><MMDDhhmm><store>.ZIP for the hub; then exactly the rows written are marked
// sent. It is the hub export frame for one store (FROMSTORE=, else STORE=), with no
// work list and the site "STORE"; a kind is data (an UploadKind), and a kind whose
// steps differ overrides a step in a class derived from StoreUpload.
//
// - The store must be a number of one to four digits ("Invalid Store [..]" otherwise,
//   and nothing is written): the hub takes the store from the last four characters of
//   the zip's name.
// - The selection is read a page at a time along the kind's unique key (the order of
//   the file) into a file beside its final name, moved into place when finished, so a
//   payload that a failed zip left is replaced whole, never rewritten in place.
// - The marks go to the sent value only after the zip was made, only on the rows
//   written (by the key) that are still marked and still hold what was written, in one
//   transaction (pellSentMarks): a row the tills change while the upload runs keeps its
//   mark and goes with the next run, and a failed zip leaves every mark set.
// - A Stop zips and marks what was written before it; the result line then says
//   "No ..." and the task fails.
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/pellRecordCodec.h"

#include <QString>

namespace pellStore_Snd_Frame {

// What one upload kind is: the hub export kind (task code, kind text, file, table, mark
// column and key) and what an upload adds.
struct UploadKind {
    pellHub_Snd_Frame::Kind kind;
    // The mark column's value in the file ("N": the row as it will stand once sent);
    // blank: the row as the table holds it.
    QString markInFile{};
    // False: SENDALL=Y leaves the marks as they are (it resends, it does not send).
    bool markWithSendAll = true;
    // The kind text of the result line when it is not the header's (blank: the same).
    QString resultWhat{};
    // With SENDALL=Y, the activity line of each row written (unset: none).
    std::function<QString(const zolDBRK_Frame::TableModule&)> sendAllLine{};
    // A second column the mark sets on the rows written, and its value (Poll blanked as
    // a transfer line is completed); blank: only the mark column.
    QString markAlsoColumn{};
    QString markAlsoValue{};
};

class StoreUpload : public pellHub_Snd_Frame::HubExport {
public:
    explicit StoreUpload(UploadKind kind);

    // STORE=, FROMSTORE= (blank: STORE=), DATAPATH=, EXPORTPATH=, SENDALL=, STATION=,
    // MAXSTATIONS=; no store list, no manual run.
    void ReadParameters() override;
    // Exports the one store. False when nothing was written, the store is not a store
    // number, the table did not open, the file or zip could not be made, or a Stop came.
    bool SendToStores() override;
    // Writes the selection, zips it, then marks the rows written. True when at least
    // one row went out in a zip and no Stop came.
    bool ExportStore(const QString& store) override;

    const UploadKind& upload() const { return upload_; }
    // The store of this run as given (FROMSTORE=, else STORE=).
    const QString& store() const { return p_.fromStore; }

protected:
    // The kind's table, a per-store table at the store as given (refused unless it is 1
    // to 4 digits, then nothing is opened).
    void OpenTables() override;
    bool PacksRows() const override { return false; }
    // MarkRowsSent's rule: SENDALL=Y resets the marks too unless the kind says not.
    bool KeepsSentRows() const override {
        return !kind_.markColumn.isEmpty() && (!p_.sendAllOn() || upload_.markWithSendAll);
    }
    // Writes the loaded row into the file, its mark first set to markInFile.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    // Sets the sent value on the rows written; False when the statements failed.
    virtual bool MarkRowsSent();
    // Moves the written files into place, zips them and marks the rows sent. False (the
    // run failed, every mark left) when the files could not be finished or zipped.
    bool FinishZipAndMark(StoreFiles& files, const QString& store);

    UploadKind upload_;
    rk_Packed::Writer scratch_;
};

}  // namespace pellStore_Snd_Frame
