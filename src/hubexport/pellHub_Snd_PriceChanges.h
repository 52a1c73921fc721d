#pragma once
// Task HPRCCSND: the hub passes the price-change lists that other programs leave in its
// data folder on to the stores. Each store of STORES.LST (or the store the task names)
// gets the lines of its list copied unchanged, CR LF, onto HBPC<store>.EXP, zipped under
// the stamped name. A store's list is PRICEFILE= when given, else PRCC<store>.LST in the
// data folder, else the hub's own PRCC<own store>.LST; a store without one gets
// "No Price File" and nothing, and the run goes on with the next store. The lists are
// never removed. A zip that fails leaves the .EXP, and the next run adds to it; a Stop
// zips nothing for the store being copied and drops what this run added.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_PriceChanges {

const pellHub_Snd_Frame::Kind& kind();

class PriceChangesExport : public pellHub_Snd_Frame::HubExport {
public:
    PriceChangesExport();
    // The frame's keys and PRICEFILE=.
    void ReadParameters() override;
    // Every store with its own list; the result is the last store's (False when it had no
    // list).
    bool SendToStores() override;
    // The store's list copied and zipped; False when it has no list, the list held no
    // line, or the copy or zip failed.
    bool ExportStore(const QString& store) override;
    // The list a store (formatted "000#") gets; blank when there is none.
    QString ListFor(const QString& store) const;

protected:
    void OpenTables() override {}  // no table

private:
    bool ExportList(const QString& store, const QString& list);
    // "Exporting Price Changes", or while a store named by the task is copied
    // "Exporting Store #<store> Price Changes".
    void ShowHeader(bool copying);
    QString priceFile_;
};

PriceChangesExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_PriceChanges
