#pragma once
// Task SNAMESND: the store's changed customers (Poll "Y"; every customer with SENDALL=Y)
// go to the hub as packed 502-byte Names records in customer-code order (STNA<store>.EXP)
// and, with SENDNOTES=Y, their notes from line "0001" on as "[NOTE]" sections
// (STNN<store>.EXP), both zipped under one stamp. The kind text is "Names", " + Notes"
// with SENDNOTES=Y, " + Additional Info" with SENDAI=Y. After the run the customers'
// additional-info request is raised; with SENDAI=Y the additional-info export runs at
// once and takes it.
//
// The customers go as the frame sends them: only those written and zipped that still
// hold what was written, and whose notes (when they went) still hold what went, become
// "N" (pellSentMarks); a customer the tills change while the upload runs, or whose notes
// they change, keeps its "Y" and goes with the next run, and a run that died half-way has
// changed no mark. A claim ("S") an older upload left is marked "Y" again first.
#include "storeupload/pellStore_Snd_Frame.h"

#include <QStringList>

namespace pellStore_Snd_Names {

class NamesUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    NamesUpload();
    // The frame's keys, then SENDNOTES= and SENDAI= (each on only when exactly "Y").
    void ReadParameters() override;
    // Writes and zips both files and marks the customers sent that still hold what went.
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
    bool MarkRowsSent() override;
    pellSentMarks::Children SentChildren() override;

private:
    QString sendNotes_, sendInfo_;
    bool notesOpen_ = false;
    QString store_;
    QStringList page_;  // the codes of the page being read
    pellSentMarks::SentRows notes_;  // the customers' notes as written, for their marks
};

const pellStore_Snd_Frame::UploadKind& kind();
NamesUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Names
