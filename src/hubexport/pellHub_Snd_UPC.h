#pragma once
// Task HUPCSND: the hub sends the bar codes of its items to every store of STORES.LST
// other than its own: the UPC rows marked for sending (POLL "Y"; every row with
// SENDALL=Y) of the table UPC<from store> (FROMSTORE=, else this site's store), as packed
// 58-byte UPC records with the values they hold, in one work list per run (HBUP.EXP in
// the export folder) copied to HBUP<store>.EXP and zipped as HBUP<MMDDhhmm><store>.ZIP.
//
// The marks are reset ("N") after the last store's zip was made, on exactly the rows
// sent that still hold "Y"; a run with a manual store, SENDALL=Y, a Stop or a store whose
// copy or zip failed leaves every mark set.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_UPC {

const pellHub_Snd_Frame::Kind& kind();

class UpcExport : public pellHub_Snd_Frame::HubExport {
public:
    UpcExport();
    // The frame's keys; a blank FROMSTORE= is this site's store number.
    void ReadParameters() override;
    // Each store gets its own header line ("Exporting UPC'S To Store # 0012").
    bool ExportStore(const QString& store) override;
};

UpcExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_UPC
