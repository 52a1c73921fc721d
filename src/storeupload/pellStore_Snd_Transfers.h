#pragma once
// Task SXFRSND: the store's sent transfer lines (Status "S") flagged for sending (Poll
// "Y") go to the hub as "[TRANSFER]" sections (the STXF layout, 14 values) in
// STXF<store>.EXP, zipped as STXF<MMDDhhmm><store>.ZIP. Each line shows an activity line
// with its item's description, looked up by InvUID in this site's item table (blank when
// there is none). Only after the zip was made are exactly the lines written, while still
// "S", completed ("C", Poll blank), in one transaction; a line in "S" that was not
// written (its Poll not "Y", or sent after the selection) stays as it is. SENDALL=Y writes
// and marks nothing.
//
// The store's result line "Store #<store> Completed Transfers Exported" is followed by the
// run's "Completed Transfers Exported", each with "No " in front when nothing went out.
//
// SXFDSND (pellStore_Snd_TransferDirect) derives from it.
#include "storeupload/pellStore_Snd_Frame.h"

#include <unordered_map>
#include <vector>

struct InvtXferRecord;

namespace pellStore_Snd_Transfers {

class TransfersUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    // `describe`: each line's activity line, with its item's description.
    TransfersUpload(pellStore_Snd_Frame::UploadKind kind, const pellRecordCodec::SectionLayout& layout, bool describe);
    // The store's lines with its result line; nothing with SENDALL=Y.
    bool ExportStore(const QString& store) override;

protected:
    // The transfer table at the data folder; this site's item table for the descriptions.
    void OpenTables() override;
    // With descriptions, the lines of a page are kept and written after it (a lookup is
    // a statement); else each is written as it comes.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    bool AfterPage(StoreFiles& files) override;
    // The 30-character descriptions of the items of a page's lines, by InvUID, in a
    // statement or a few; False after an error.
    bool ReadDescriptions(const std::vector<InvtXferRecord>& page);
    // The 30-character description of the item of InvUID (from the page's); blank when
    // there is none.
    QString Description(qint32 invUid) const;

    const pellRecordCodec::SectionLayout& layout_;
    bool describe_;
    std::vector<InvtXferRecord> page_;
    std::unordered_map<qint32, QString> descriptions_;  // the page's items
    bool items_ = false;  // the item table opened
};

const pellStore_Snd_Frame::UploadKind& kind();
TransfersUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Transfers
