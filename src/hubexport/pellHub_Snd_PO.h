#pragma once
// Task HPOSND: the hub sends each store the purchase orders of that store's own tables
// (POHeader<n>, POLine<n>, n the store's number without leading zeros) that were sent out
// (SENTOUT "Y") and are not yet handled (STATUS blank or "P"): in PO order, a "[PO Head]"
// section (23 lines, a status "P" written as "S") followed by a "[PO Line]" section for
// each of its lines in line order (HBPO<store>.EXP, written afresh), zipped under the
// stamped name. The hub's own line of STORES.LST is passed over. Each store shows its own
// header and result line.
//
// Only after the store's zip was made are the orders written, head and lines, closed
// ("C"), in one transaction, each only while it still holds what went (pellSentMarks): an
// order changed while the file was written stays open and goes with the next run; a head
// that became selectable meanwhile, a Stop (the store's file is then discarded) or a
// failed zip changes no status. A store
// text that is not one to four digits names no table: nothing is exported for it and the
// log says so.
#include "hubexport/pellHub_Snd_Frame.h"

#include <QVariantList>
#include <functional>

namespace pellHub_Snd_PO {

const pellHub_Snd_Frame::Kind& kind();

class POExport : public pellHub_Snd_Frame::HubExport {
public:
    POExport();
    // The store's file, its zip and the closing of what it holds; True when the store had
    // nothing to send or its file was zipped and the orders closed.
    bool ExportStore(const QString& store) override;

protected:
    // The PO tables point at the hub's own, at the start and at the end of a run.
    void OpenTables() override;
    bool AfterRun() override;

private:
    // Sets STATUS "C" on the orders written (`heads`, still open, and `lines`: each order's
    // lines taken together) that still hold what went, in one transaction.
    bool CloseOrders(pellSentMarks::SentRows& heads, pellSentMarks::SentRows& lines);
};

POExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

// The lines of a page of orders (`pos`: their numbers without trailing blanks, each once)
// in one read or a few, "AND " + `condition` when given, in PO and line order; `each`
// sees each line inside the statement, the line record loaded, with the index in `pos` of
// its order, and says False to stop. A line whose number is none of `pos` as this side
// folds text (one the table's collation alone finds equal) has `restart` called and
// the page read again an order at a time, so that no line is lost. False after an error.
bool ReadOrderLines(const QVariantList& pos, const QString& condition, const std::function<void()>& restart,
                    const std::function<bool(qsizetype order)>& each);

}  // namespace pellHub_Snd_PO
