#include "storeupload/pellHub_Rcv_ConsolidatedInvt.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"

#include <QStringList>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;

namespace pellHub_Rcv_ConsolidatedInvt {

namespace {

constexpr int kItems = pellDBRK_Interface::tblInventory;
constexpr int kQuantities = pellDBRK_Interface::tblInvtQuantity;

Parameters gParams;

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// The items whose stock the chain counts: not discontinued, decremented by sales, no
// matrix parent (item table alias i).
const QString kStocked = QStringLiteral("i.Status < 'B' AND i.NonDecrement < 'Y' AND i.FlgMatrix < 'Y'");
// The item's quantity as the quantity column keeps it (two decimals).
const QString kQuantity = QStringLiteral("ROUND(COALESCE(i.QtyOnHand, 0), 2)");
// What DECIMAL(8,2) can hold; a larger quantity is refused by the column.
const QString kFits = QStringLiteral("ABS(ROUND(COALESCE(i.QtyOnHand, 0), 2)) < 1000000");

// One store's item table: its name in the catalog and the digits after "INVT".
struct StoreTable {
    QString name;
    QString store;
};

// The store item tables of the database, in the catalog's order; a name of "INVT" and
// digits that are no store number is passed over (logged), as no statement may be built
// from it. Raises when the catalog cannot be read.
std::vector<StoreTable> storeTables() {
    std::vector<StoreTable> tables;
    for (const QString& name : M::ListTables(QStringLiteral("INVT")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString digits = name.mid(4);
        // InvtQuantity, INVTXFER, InvtVendors0002 ... are no item tables.
        if (digits.isEmpty() || rk_Text::gfs_DigitsOnly(digits) != digits) continue;
        if (!SqlDialect::isStoreSuffix(digits)) {
            pellLog::ShowActivity(QStringLiteral("Table ") + name + QStringLiteral(" Passed Over: ") + digits +
                                      QStringLiteral(" is no store number"),
                                  true);
            continue;
        }
        tables.push_back({name, digits});
    }
    return tables;
}

// Points table 5 at the store's item table (bringing an older one to the present layout,
// outside any transaction: an upgrade step already applied is refused by the database)
// and shows the store's header. Its SQL name; raises when it has none.
QString openStoreTable(const StoreTable& table) {
    zolDBRK_Inventory::InitTable(kItems, gParams.dataPath, table.store);
    const QString items = M::gTableDefs().at(kItems).TableName;
    if (items.isEmpty())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("No table for ") + table.name);
    pellMessage::ShowTaskHeader(QStringLiteral("Consolidating Store #") + table.store + QStringLiteral(" Inventory"),
                                QStringLiteral("HUB"));
    return items;
}

// One store's quantities from its item table `items`, in one transaction begun by the
// caller. True when the table held a stocked item. Raises on a failing statement (the
// caller rolls the store back).
bool consolidateStore(const StoreTable& table, const QString& items) {
    const QString quantities = M::gTableDefs().at(kQuantities).TableName;
    const int store = table.store.toInt();

    QString from = items + QStringLiteral(" i WHERE ") + kStocked;
    const bool stocked = M::CountRows(kItems, from) > 0;
    if (stocked) {
        // Quantities the column cannot hold stay as they were, as the item's save would.
        QStringList tooLarge;
        const bool read = M::ReadRows(QStringLiteral("SELECT i.RecordNum, i.QtyOnHand FROM ") + items +
                                          QStringLiteral(" i WHERE ") + kStocked + QStringLiteral(" AND NOT (") + kFits +
                                          QLatin1Char(')'),
                                      {}, [&](const zolSqlStatement& row) {
                                          tooLarge << QStringLiteral("Item #") + row.value(0).toString() +
                                                          QStringLiteral(" of Store #") + table.store +
                                                          QStringLiteral(": Quantity ") + row.value(1).toString() +
                                                          QStringLiteral(" Too Large - Not Consolidated");
                                          return true;
                                      });
        if (!read)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                                  QStringLiteral("The items of ") + table.name + QStringLiteral(" could not be read"));
        for (const QString& line : tooLarge) pellLog::ShowActivity(line, true);

        const QString item = QStringLiteral(" i WHERE i.RecordNum = ") + quantities + QStringLiteral(".InvUID AND ") +
                             kStocked + QStringLiteral(" AND ") + kFits;
        M::Execute(QStringLiteral("UPDATE ") + quantities + QStringLiteral(" SET Quantity = (SELECT ") + kQuantity +
                       QStringLiteral(" FROM ") + items + item + QStringLiteral("), Poll = 'Y' WHERE Store = ? AND EXISTS ") +
                       QStringLiteral("(SELECT 1 FROM ") + items + item + QLatin1Char(')'),
                   {store});
        // Record numbers 1 to 10 never get a row of their own.
        const QString insert = QStringLiteral("INSERT INTO ") + quantities +
                               QStringLiteral(" (InvUID, Store, Quantity, Poll, Spare) SELECT i.RecordNum, CAST(? AS SMALLINT), ") +
                               kQuantity + QStringLiteral(", 'Y', '' FROM ") + items + QStringLiteral(" i WHERE ") + kStocked +
                               QStringLiteral(" AND ") + kFits + QStringLiteral(" AND i.RecordNum > 10");
        if (M::dialect().engine() == SqlDialect::Engine::SQLServer) {
            M::Execute(insert + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + quantities +
                           QStringLiteral(" q WHERE q.InvUID = i.RecordNum AND q.Store = ?)"),
                       {store, store});
        } else {
            // The rows the update above found stay as it left them. Not asked as NOT EXISTS
            // of the table being filled: once that table was emptied and its statistics say
            // so, PostgreSQL walks every row inserted so far for each item (a nested loop
            // over a growing table), where the key's unique index answers each row at once.
            M::Execute(insert + QStringLiteral(" ON CONFLICT (InvUID, Store) DO NOTHING"), {store});
        }
    }
    // The hub's own items keep their flags for its own sending.
    if (store != zolDBRK_Common::gCommonRec.StoreNumber)
        M::Execute(QStringLiteral("UPDATE ") + items + QStringLiteral(" SET Poll = 'N' WHERE Poll = 'Y'"));
    return stocked;
}

}  // namespace

const Parameters& params() { return gParams; }

void ReadParameters() {
    gParams = Parameters{};
    gParams.fromStore = param(QStringLiteral("FROMSTORE="));
    const QString manual = param(QStringLiteral("MANUAL="));
    if (!rk_Conv::RTrim(manual).isEmpty()) gParams.fromStore = manual;
    gParams.dataPath = rk_Files::gfs_RemoveBackslash(param(QStringLiteral("DATAPATH=")));
    if (gParams.dataPath.trimmed().isEmpty()) gParams.dataPath = goDataPath().DataPath();
}

bool ConsolidateInventory(bool& failed) {
    failed = false;
    bool result = false;
    zolDBRK_InvtQuantity::module().InitTable(kQuantities, {gParams.dataPath});
    if (!M::OpenTable(kQuantities)) {
        failed = true;
        return false;
    }
    std::vector<StoreTable> tables;
    try {
        tables = storeTables();
    } catch (const zolRuntimeError& e) {
        pellLog::ShowActivity(QStringLiteral("Error: ") + e.description(), true);
        failed = true;
        return false;
    }
    if (!gParams.fromStore.trimmed().isEmpty()) {
        // One store, by its number however it is typed; a text that is no store number
        // names no table.
        const QString digits = pellStore_Rcv_Frame::StoreDigits(gParams.fromStore);
        if (digits.isEmpty()) {
            pellMessage::ShowInvalidStore(gParams.fromStore);
            failed = true;
            return false;
        }
        std::erase_if(tables, [&](const StoreTable& t) { return t.store.toInt() != digits.toInt(); });
    }
    for (const StoreTable& table : tables) {
        QString error;
        QString items;
        try {
            items = openStoreTable(table);
        } catch (const zolRuntimeError& e) {
            error = e.description();
        }
        const bool began = error.isNull() && M::BeginTrans();
        bool stocked = false;
        try {
            if (error.isNull()) stocked = consolidateStore(table, items);
        } catch (const zolRuntimeError& e) {
            error = e.description();
        }
        if (error.isNull() && began && !M::EndTrans()) error = QStringLiteral("The changes could not be committed");
        if (!error.isNull()) {
            // The store is left as it was; the next store follows.
            if (began) M::AbortTrans();
            pellLog::ShowActivity(QStringLiteral("Error: Store #") + table.store +
                                      QStringLiteral(" Inventory Not Consolidated: ") + error,
                                  true);
            failed = true;
            continue;
        }
        if (stocked) result = true;
    }
    return result;
}

bool RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(QStringLiteral("Consolidating Store Inventory"), QStringLiteral("HUB"));
    bool failed = false;
    const bool result = ConsolidateInventory(failed);
    pellMessage::ShowTaskResult(QStringLiteral("Store Inventory"), QStringLiteral("Consolidated"), result);
    return !failed;
}

}  // namespace pellHub_Rcv_ConsolidatedInvt
