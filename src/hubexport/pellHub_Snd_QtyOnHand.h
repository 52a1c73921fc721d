#pragma once
// Task HQTYSND: the hub sends its quantity table (the quantity of each item at each store)
// to every store of the Stores table other than its own, whatever the day: the rows marked
// for sending (Poll "Y"; every row with SENDALL=Y) as packed 35-byte quantity records, in
// one work list per run (HBIQ.EXP in the program folder, written a page at a time) copied
// to HBIQ<store>.EXP and zipped as HBIQ<MMDDhhmm><store>.ZIP. STORES.LST is not read.
//
// The marks are reset ("N") after the last store's zip, on exactly the rows sent that
// still hold "Y"; a run with a manual store, SENDALL=Y, a Stop or a store whose copy or
// zip failed leaves every mark set. The result line says "No Inventory Qty Exported"
// when a store failed or nothing went out.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_QtyOnHand {

const pellHub_Snd_Frame::Kind& kind();

class QtyOnHandExport : public pellHub_Snd_Frame::HubExport {
public:
    QtyOnHandExport();
    // True only when every target store got its zip.
    bool SendToStores() override;
};

QtyOnHandExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_QtyOnHand
