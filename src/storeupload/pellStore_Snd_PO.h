#pragma once
// Task SPOSND: the store's purchase orders go to the hub as "[PO Head]" sections, each
// followed by a "[PO Line]" section per line in line order, in STPO<store>.EXP, zipped
// as STPO<MMDDhhmm><store>.ZIP. The heads are those of the store (Store equal to the
// store's number) flagged for upload (POLL "Y"), in PO order; SENDALL=Y sends every head
// of the store in STATUS, PO order. With FROMSTORE= and STORE= both blank, each store of
// STORES.LST in the program folder has its own upload; each store shows its own header
// and result line.
//
// A head flagged "Y" goes up as stored; its lines flagged "Y" go up with a blank flag, the
// others as stored. Only after the zip was made, in one transaction, the orders written
// that still hold what went, head and every line (pellSentMarks), get SENTOUT "Y" and a
// blank POLL on the head (SENDALL=Y: a blank POLL only) and a blank Poll on the flagged
// lines, each only while still flagged: an order a station changes while the upload runs
// keeps its flags and goes with the next run; a failed zip, or a mark that fails, leaves
// every flag for the next run. Heads of other stores and heads without a PO number are
// passed over and keep their flags.
//
// SPREQSND (pellStore_Snd_PurchaseRequests) is the same upload with other options: the
// store's purchase requests (POTYPE "S") not yet sent, or with FILE=Y every order of the
// store, marked SENTOUT "Y"; one store, one result line.
#include "exchange/pellSentMarks.h"
#include "storeupload/pellStore_Snd_Frame.h"

#include <QVariantList>

#include <functional>

namespace pellStore_Snd_PO {

// What tells the purchase-order uploads apart.
struct Options {
    // False: the purchase requests' selection and mark (FILE= instead of SENDALL=).
    bool pollWalk = true;
    // FROMSTORE= and STORE= blank: each store of STORES.LST; each store shows its header,
    // its activity lines and its result line.
    bool perStore = true;
};

class POUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    POUpload(pellStore_Snd_Frame::UploadKind kind, Options options);
    // The frame's keys; the requests read FILE= and not SENDALL=.
    void ReadParameters() override;
    // The store of FROMSTORE= (or STORE=), or each store of the store list.
    bool SendToStores() override;
    // One store (four digits): its file, the zip, the marks. True when a head went out
    // in a zip and its marks were set.
    bool ExportStore(const QString& store) override;

protected:
    void OpenTables() override;

private:
    // A head selected: what its activity line and its lines' read need, and its section
    // as the file carries it (made while its row was loaded, not from a copy of the row).
    struct SelectedHead {
        QString po, vendor;
        QByteArray section;
        pellSentMarks::Print print;  // the head as read
    };
    // The heads selected for the store, in the order of the file, a page at a time: each
    // head into `heads`, then `page` (which may read the heads' lines). False after an
    // error (a head whose section could not be made among them) or when `page` says False.
    bool SelectHeads(qint16 store, std::vector<SelectedHead>& heads, const std::function<bool()>& page) const;
    // Marks the orders written (`heads`, and `lines`: each order's lines taken together)
    // that still hold what went, in one transaction; False (nothing marked) on an error.
    bool MarkOrdersSent(pellSentMarks::SentRows& heads, pellSentMarks::SentRows& lines) const;
    bool ExportOne(const QString& storeText);

    Options options_;
    bool everyOrder_ = false;  // FILE=Y
    QString shown_;            // the store as the header and result line show it
};

const pellStore_Snd_Frame::UploadKind& kind();
POUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_PO
