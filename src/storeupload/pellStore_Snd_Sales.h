#pragma once
// Task SSALESND: the store's sales go to the hub in STSA<store>.EXP, zipped as
// STSA<MMDDhhmm><store>.ZIP: per sale its packed head (538 bytes with empty tender texts)
// with the number of its lines in Spare, then its packed 231-byte lines, in sale order.
// The tables are SALESHEAD<store> and SALESITEM<store> with the store as given.
//
// - Selection: the heads with Poll "Y"; with DATE= (M/d/yyyy) every head dated that day
//   or later; with SENDALL=Y every head. Heads with a blank status are sent, and a head
//   of another status (a sale voided) that went out before, with its status, so that the
//   hub takes back its posting; any other is passed over. A head went out before when it
//   carries kSentToHub (see there) or, for heads sent before that mark existed, when its
//   line 1 went out (its mark cleared).
// - A sale's lines are 1, 2, 3 ... up to the first number missing; a sale without line 1
//   is not sent and keeps its mark, so the next run tries it again.
// - Marks are cleared only after the zip was made, in one transaction, on exactly what
//   went out and still holds what went (pellSentMarks): the lines written, the heads
//   written and (without SENDALL=Y) the heads passed over for their status. A sale goes
//   whole: when a till changed its head or any of its lines (a void, a correction, a line
//   added) since they were read, head and lines keep their "Y" and the sale goes again.
//   Every head written gets kSentToHub in the same transaction, whatever its Poll.
// - The result line says "Invoices Exported" when the last blank-status sale reached was
//   written, "No Invoices Exported" otherwise (a sale still waiting for its lines, a
//   Stop, nothing selected).
#include "storeupload/pellStore_Snd_Frame.h"
#include "tables/zolDBRK_SalesHead.h"

#include <vector>

namespace pellStore_Snd_Sales {

// The Spare (currency, ten-thousandths) of a store's sale head the upload has written once.
// Poll cannot tell it: a till that corrects a sale flags its head and lines "Y" again, and a
// sale corrected and then voided before the next send would look never sent, its void and
// its posting never taken back at the hub. The tables leave Spare free, and its value never
// travels (the file carries the line count there, the hub stores 0). Negative, so it never
// reads as a line count; not -1.00, which the hub's consolidated heads use for a sale waiting
// for its customer.
inline constexpr qint64 kSentToHub = -20000;

// The value of `keyword` in a parameter line where it stands as a whole key (at the start
// or after a blank), so "DATE=" is never found inside "INVOICEDATE="; "" when missing.
QString WholeKeyValue(const QString& line, const QString& keyword);
// A date of the exchange forms (M/d/yyyy) as yyyymmdd; "" when the text is no date.
QString DateDigits(const QString& text);

class SalesUpload : public pellStore_Snd_Frame::StoreUpload {
public:
    SalesUpload();
    // The frame's keys and DATE=, INVOICEDATE=, INVOICE=, CONSOLIDATE=.
    void ReadParameters() override;
    bool ExportStore(const QString& store) override;

    const QString& date() const { return date_; }

protected:
    void OpenTables() override;
    QString SelectionCondition() const override;
    // Keeps the head aside; its lines are read once the page is read.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    // Writes the page's sales, each head with its lines.
    bool AfterPage(StoreFiles& files) override;
    bool MarkRowsSent() override;

private:
    struct Written {
        qint32 sale;
        int lines;
    };
    QString date_, invoiceDate_, invoice_, consolidate_;
    std::vector<SalesHeadRecord> page_;
    std::vector<Written> written_;       // sales written, with their line counts
    std::vector<qint32> passedOver_;     // heads passed over for their status
    pellSentMarks::SentRows lines_;      // the sales written, by the print of all their lines
    bool lastReached_ = false;           // the last blank-status sale reached was written
    rk_Packed::Writer block_;
};

const pellStore_Snd_Frame::UploadKind& kind();
SalesUpload& uploader();
bool RunTask();

}  // namespace pellStore_Snd_Sales
