#pragma once
// Task HQPRCSND: the hub sends its whole quantity-price table to every target store as
// packed 25-byte records (HBQP<store>.EXP), zipped under the stamped name
// HBQP<MMDDhhmm><store>.ZIP. The rows of one item and price type follow by quantity, so
// the same table always gives the same file; SENDALL=Y changes nothing for this kind. An
// empty table sends nothing and leaves no file of an earlier run.
// The table is read for each store; nothing is marked.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_QtyPrices {

const pellHub_Snd_Frame::Kind& kind();

class QtyPricesExport : public pellHub_Snd_Frame::HubExport {
public:
    QtyPricesExport();
    bool ExportStore(const QString& store) override;

protected:
    // Each row's activity line: the item code, its quantity and its price.
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;

private:
    qint64 rows_ = 0;  // rows written for the store being exported
};

QtyPricesExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_QtyPrices
