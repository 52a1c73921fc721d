#pragma once
// Task HNAMERCV: the stores' customer uploads (STNA packages, stamped, the store the last
// four characters of the name) into the hub's Names table, by customer code. The hub owns
// the customer numbers and the money: a customer the hub knows keeps the hub's NameID,
// sales total, balances, recurring billing and next invoice date (and the hub's Poll when
// the store sent "N"); every other field follows the store. A new customer whose number
// is taken at the hub, or above 100000, gets the highest number + 1 and Poll "Y" (so the
// hub's names export sends the number back). A record without a customer code is passed
// over. With REPORT=Y a customer refused as a duplicate is written to NAMEDUPS.ZOL in
// the data folder. The sales that waited for a customer of the package are posted with it.
#include "storeupload/pellHub_Rcv_Frame.h"
#include "tables/zolDBRK_Names.h"

#include <QDate>

namespace pellHub_Rcv_Names {

class NamesImport : public pellHub_Rcv_Frame::HubImport {
public:
    NamesImport();
    // Run alone (not by the receive-all): the waiting sales first, then the frame's run.
    bool RunTask() override;
    // The frame's keys, then REPORT=.
    void ReadParameters() override;
    // The frame's read, then the posting of the sales that waited for the customers.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
    // Saves gNamesRec with the hub's fields kept; True when it was written. `report`: a
    // customer refused as a duplicate goes to the report (with REPORT=Y).
    bool SaveName(bool report);
    // Appends the line of a refused customer to NAMEDUPS.ZOL: `hub` the record after the
    // failed save, `incoming` the record as read.
    void WriteDuplicateReport(const NamesRecord& hub, const NamesRecord& incoming) const;

private:
    QString report_;
};

// The name group of the report: the first name and the last name, each without trailing
// blanks, one blank between, padded to 30 (a longer group is written whole).
QString JoinReportFields(const QString& firstName, const QString& lastName);
// The report's line (without its CR LF) for a refused customer, on `today`.
QString DuplicateReportLine(const NamesRecord& hub, const NamesRecord& incoming, const QDate& today);

const pellHub_Rcv_Frame::HubKind& kind();
NamesImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Names
