#pragma once
// Task HIUCSND: the hub sends its list of internal use codes, INTUSE.ZOL in the data
// folder (kept by other programs; a missing one is created empty), to every store of
// STORES.LST, the hub's own included, or to the store the task names. Each store gets the
// lines copied unchanged, CR LF, into a fresh HBIU<store>.EXP zipped under the plain name;
// each line is shown without its trailing blanks. The store takes the file as its whole
// list, so a Stop zips nothing for the store being copied, and an empty list sends
// nothing.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_InternalUseCodes {

const pellHub_Snd_Frame::Kind& kind();

class InternalUseCodesExport : public pellHub_Snd_Frame::HubExport {
public:
    InternalUseCodesExport();
    // The store's file and its zip; True when the list held lines and the zip was made.
    bool ExportStore(const QString& store) override;
    // data folder + "INTUSE.ZOL" (as found without regard to case).
    QString ListPath() const;

protected:
    void OpenTables() override {}  // no table
};

InternalUseCodesExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_InternalUseCodes
