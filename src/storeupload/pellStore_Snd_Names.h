#pragma once
// Task SNAMESND: the store's changed customers (Poll "Y"; every customer with SENDALL=Y)
// go to the hub as packed 502-byte Names records in customer-code order (STNA<store>.EXP)
// and, with SENDNOTES=Y, their notes from line "0001" on as "[NOTE]" sections
// (STNN<store>.EXP), both zipped under one stamp. The kind text is "Names", " + Notes"
// with SENDNOTES=Y, " + Additional Info" with SENDAI=Y. After the run the customers'
// additional-info request is raised; with SENDAI=Y the additional-info export runs at
// once and takes it.
//
// The customers to send are first claimed (Poll "Y" becomes "S"), and only those
// written and zipped and still claimed become "N": a customer the tills change while the
// upload runs is marked "Y" again and goes with the next run. Whatever is still claimed
// at the end (a Stop, a failed zip) returns to "Y"; a run that died half-way leaves "S",
// which the next run sends. The file carries a claimed customer's Poll as "Y".
// On PostgreSQL the claim writes no row: each marked customer's row version (xmin) is
// noted in a temporary table, and only a customer written and zipped whose row is still
// that version becomes "N" (a till's change makes a new version); the marks stay as they
// are until then, so a run that died half-way has changed none.
#include "storeupload/pellStore_Snd_Frame.h"

#include <QStringList>

namespace pellStore_Snd_Names {

class NamesUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    NamesUpload();
    // The frame's keys, then SENDNOTES= and SENDAI= (each on only when exactly "Y").
    void ReadParameters() override;
    // Claims the customers, writes and zips both files, marks those written, returns the
    // rest to "Y".
    bool ExportStore(const QString& store) override;
    // Zips STNA and (when there is one) STNN of the store under one stamp; True when both
    // were zipped.
    bool ZipExport(bool zip, const QString& base) override;

    bool notes() const { return sendNotes_ == QLatin1String("Y"); }
    bool info() const { return sendInfo_ == QLatin1String("Y"); }

protected:
    void OpenTables() override;
    bool AfterRun() override;
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    bool AfterPage(StoreFiles& files) override;
    // Claimed by row versions: the marked customers ("Y"), not the claimed ones.
    QString SelectionCondition() const override;
    // Claimed by row versions: "N" only on the rows still of their noted version.
    bool MarkRowsSent() override;
    // A customer whose code the files cannot carry: kept out of the row versions to be marked.
    void RowRefused(const zolDBRK_Frame::TableModule& record) override;

private:
    QString sendNotes_, sendInfo_;
    bool notesOpen_ = false;
    QStringList refused_;      // the customers of this run left out of the package
    bool byVersions_ = false;  // this store's customers claimed by their row versions
    QString store_;
    QStringList page_;  // the codes of the page being read
};

const pellStore_Snd_Frame::UploadKind& kind();
NamesUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Names
