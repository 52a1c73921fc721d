#pragma once
// Task HCOSSND: the hub sends its consolidated history (the customers' invoices and
// payments at every store) to every store of STORES.LST: the rows marked for sending
// (Poll "Y"; every row with SENDALL=Y) as packed 68-byte records whose Poll is written
// blank, in one work list per run (HBCS.SND in the program folder) copied to
// HBCS<store>.EXP and zipped as HBCS<MMDDhhmm><store>.ZIP. No line of the store list is
// passed over.
//
// The marks are reset to a blank after the last store's zip, on exactly the rows sent;
// a run with a manual store, SENDALL=Y, a Stop or a failed store leaves every mark set.
// The task shows no result line and returns its stores' result: False when no store was
// listed or a store failed, True when nothing was marked and stores were listed.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_ConsolidatedSales {

const pellHub_Snd_Frame::Kind& kind();

class ConsolidatedSalesExport : public pellHub_Snd_Frame::HubExport {
public:
    ConsolidatedSalesExport();
    bool BuildSendList() override;
    // The frame's store loop; a run with nothing marked counts as sent to the stores
    // listed.
    bool SendToStores() override;

private:
    bool nothingSelected_ = false;
};

ConsolidatedSalesExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_ConsolidatedSales
