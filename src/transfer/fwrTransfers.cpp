/*
 * Carries a transfer straight from the sending store's tables to the receiving store's, and
 * supplies the stock, history and log helpers used on the way. RunDirectTransfer opens both
 * stores' tables, walks the transfer's rows and puts each pending line through issue, receipt and
 * completion inside one transaction. The steps take their input from shared global records,
 * chiefly gInvtXferRec and gInventoryRec, so the line must be loaded before a step is called and
 * put back after one that may have changed it. Failures come back as false and send the line to
 * rollback. AddPOHistoryRow and UpdateInventoryQty do the comparable work on this station's own
 * inventory.
 */
#include "transfer/fwrTransfers.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/clsUserLogin.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transport/rk_Stores_Path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QThread>
#include <cmath>

namespace fwrTransfers {

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
using zolDBRK_Inventory::gInventoryRec;
using zolDBRK_InvtXfer::gInvtXferRec;
using zolDBRK_POHistory::gPOHistoryRec;

// When set, replaces the system clock for the log stamps and for the history rows' DateReceived,
// both of which go through now().
std::function<QDateTime()> gClock;

QDateTime now() { return gClock ? gClock() : rk_DateTime::gfd_Now(); }
QString today() { return now().date().toString(QStringLiteral("yyyyMMdd")); }

QString displaySL(const QString& sl) { return zolFormats::gfs_NormalizeSLEntry(zolFormats::gfs_FormatSL(sl)); }

// Drops padding and leading zeros, so "007" and "7" both give "7"; attachment names and the "1 to
// 12" text in SPARE2 depend on that one spelling.
QString plainNumber(const QString& store) { return QString::number(qint64(rk_Conv::ValOrZero(store))); }

void failureBox(const QString& text) {
    rk_Prompt::show(fwrGlobal::kProductName + QStringLiteral(" Failed\r\r") + text, fwrGlobal::kProductName,
                    rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
}

// Turns a thrown database error into false, so a caller has one failure path and an exception
// cannot jump past the rollback of an open line.
bool op(int slot, int operation, int key = 0) {
    try {
        return M::DBOperation(slot, operation, key);
    } catch (const std::exception&) {
        return false;
    }
}

// ---- The other store's tables ----------------------------------------------------------

bool isSQLite() { return M::dialect().engine() == SqlDialect::Engine::SQLite; }

// The schema the store's tables are reached through: "" for this database, else the
// other store's SQLite file attached under a name of its own. False: no database there.
bool attachStore(const QString& store, QString& schema) {
    // An empty schema with a true result means the store's tables are in the current connection's
    // own database. That is the answer for engines other than SQLite, and for a store whose folder
    // is this station's data folder, including one with no path configured.
    schema.clear();
    QString path = rk_Stores_Path::GetStoreDataPathFwr(plainNumber(store), goDataPath().DataPath());
    if (path.trimmed().isEmpty()) path = goDataPath().DataPath();
    if (!isSQLite()) return true;
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(goDataPath().DataPath()).canonicalFilePath()) return true;
    // The database file is this site's name, bare, in that folder: a name never leads out.
    const QString file = QDir(path).filePath(QFileInfo(M::gsDBName.trimmed()).fileName());
    // SQLite's ATTACH creates a missing file, so without this test a wrong path would leave an
    // empty database behind instead of reporting failure.
    if (!QFileInfo(file).isFile()) return false;
    // The name is built from the number, so store 12 becomes zolstore12 and a later run can
    // recognise its own attachment.
    schema = QStringLiteral("zolstore") + plainNumber(store);
    QSqlDatabase db = M::goConnection();
    QSqlQuery q(db);
    // Column 1 of database_list is the attached name and column 2 its file. A name already on the
    // right file is reused; one still pointing at another file, as after a changed store path, is
    // detached and attached afresh below.
    if (q.exec(QStringLiteral("PRAGMA database_list"))) {
        while (q.next()) {
            if (q.value(1).toString().compare(schema, Qt::CaseInsensitive) != 0) continue;
            if (QFileInfo(q.value(2).toString()).canonicalFilePath() == QFileInfo(file).canonicalFilePath()) return true;
            // Ends the listing before DETACH, so that no open read stands in its way.
            q.finish();
            QSqlQuery d(db);
            if (!d.exec(QStringLiteral("DETACH DATABASE ") + schema)) return false;
            break;
        }
    }
    q.finish();
    QSqlQuery a(db);
    a.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
    a.addBindValue(file);
    return a.exec();
}

// For an attached store the catalogue of that schema is asked, ignoring case as SQLite does for
// table names. In this database the answer counts only if looked was set as well.
bool tableThere(const QString& schema, const QString& name) {
    if (schema.isEmpty()) {
        bool looked = false;
        return M::TableExists(name, &looked) && looked;
    }
    QSqlQuery q(M::goConnection());
    q.prepare(QStringLiteral("SELECT 1 FROM ") + schema +
              QStringLiteral(".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// One table to open: with perStore, base "invt" and store "12" give "invt12"; without it the base
// is the whole name, as for INVTXFER.
struct OtherTable {
    int slot;
    const char* base;  // the table's name before the store number
    bool perStore;
};

// Describes and opens the store's tables in the slots; nothing is created. False (after
// the log line) when the store has no database or lacks a table.
bool openStoreTables(const QString& store, std::initializer_list<OtherTable> tables) {
    // The store text becomes part of table names that go into SQL unquoted, so it must pass as a
    // store suffix before anything else is tried.
    bool ok = SqlDialect::isStoreSuffix(rk_Conv::Trim(store));
    QString schema;
    try {
        ok = ok && attachStore(store, schema);
        // Stops at the first table that is missing or will not open. Slots opened before that stay
        // open; RunDirectTransfer closes them at its end.
        for (const OtherTable& t : tables) {
            if (!ok) break;
            const QString name = QLatin1String(t.base) + (t.perStore ? rk_Conv::Trim(store) : QString());
            ok = tableThere(schema, name);
            if (!ok) break;
            if (schema.isEmpty()) {
                F::registry().Module(t.slot)->InitTable(t.slot, {goDataPath().DataPath(), t.perStore ? rk_Conv::Trim(store) : QString(), {}, {}});
            } else {
                // An attached table needs its schema in front of the name, as in
                // zolstore12.invt12, so the definition is filled in here rather than by the
                // module's InitTable. Resetting it first drops whatever an earlier store left in
                // the slot.
                TableDef& d = M::gTableDefs().at(t.slot);
                d = TableDef{};
                d.BaseName = QLatin1String(t.base);
                d.TableName = schema + QLatin1Char('.') + name;
                d.DisplayName = name;
            }
            ok = M::OpenTable(t.slot);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) WriteTransferLog(QStringLiteral("STORE=") + store + QStringLiteral(" Unable To Open Table at Store Site"));
    return ok;
}

// ---- History rows ------------------------------------------------------------------------

qint32 lastUniqueID(int slot) {
    // MAX over an empty table is NULL, which reads as 0, so the first history row gets number 1.
    qint32 last = 0;
    M::ReadRows(QStringLiteral("SELECT MAX(UniqueID) FROM ") + M::gTableDefs().at(slot).TableName, {},
                [&](const zolSqlStatement& q) {
                    last = q.value(0).toInt();
                    return false;
                });
    return last;
}

// Inserts gPOHistoryRec on the slot with the next UniqueID. Another station may take the
// same number at the same moment: a refused number is followed by the next, a few times.
bool insertHistory(int slot) {
    const QString sp = QStringLiteral("zol_pohist");
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The highest number is read again on each attempt instead of counting up from the refused
        // one.
        gPOHistoryRec.UniqueID = lastUniqueID(slot) + 1;
        // Inside a transaction the savepoint confines a refused insert: it is undone alone, and
        // the stock change already made for the line survives for the next attempt.
        const bool saved = M::InTransaction() && M::SavepointBegin(sp);
        bool ok = op(slot, opInsert);
        if (saved) ok ? M::SavepointRelease(sp) : M::SavepointRollback(sp);
        if (ok) return true;
        // Only a duplicate number is worth another attempt; for other errors a new number would
        // not help.
        if (!M::gsDBMessage.contains(QLatin1String("Duplicate"), Qt::CaseInsensitive)) return false;
        // In SQL, rolling back to a savepoint leaves it standing, so it is released before the
        // next pass sets one of the same name.
        if (saved) M::SavepointRelease(sp);
    }
    return false;
}

// The store step of a line: the item's quantity moved by sign x QtyOnXfer, its history
// row written, and the hub's quantity row.
bool lineStep(int inventorySlot, int historySlot, int sign) {
    // Expects the line in gInvtXferRec and the store's tables open in the two slots. With 12 on
    // hand and QtyOnXfer 5, sign -1 leaves 7 and a history quantity of -5, while sign +1 leaves 17
    // and +5. It opens no transaction for the line itself, so on false the caller must roll back.
    gInventoryRec.RecordNum = gInvtXferRec.InvUID;
    if (!op(inventorySlot, opGetEqual)) {
        rk_Prompt::show(QStringLiteral("Error: Item ") + rk_Conv::Trim(gInvtXferRec.ItemID) +
                            QStringLiteral(" not found in Inventory.\r\nItem not Added"),
                        fwrGlobal::kProductName, rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return false;
    }
    gInventoryRec.QtyOnHand = gInventoryRec.QtyOnHand + float(sign) * gInvtXferRec.QtyOnXfer;
    // Flags the item when stock plus what is on order falls below the minimum: 7 on hand, 2 on
    // order and a minimum of 10 give "Y"; with 3 on order the sum is 10 and gives "N".
    gInventoryRec.ReorderFlag = gInventoryRec.QtyOnHand + gInventoryRec.OnOrder < gInventoryRec.MinQ
                                    ? QStringLiteral("Y") : QStringLiteral("N");
    if (!RecordOpWithRetry(inventorySlot, opUpdate)) return false;
    // Kept aside because AddPOHistoryRowAt reads the item into gInventoryRec again; the hub step
    // below puts this figure back.
    const float qtyAfter = gInventoryRec.QtyOnHand;
    if (!AddPOHistoryRowAt(historySlot, zolDBRK_InvtXfer::TransferPO(gInvtXferRec.XferID), float(sign) * gInvtXferRec.QtyOnXfer,
                           gInventoryRec.Cost))
        return false;
    const bool source = sign < 0;
    const QString& store = source ? fwrGlobal::gsSourceStore : fwrGlobal::gsDestinationStore;
    if (!gbHubSite) return true;
    // At the hub the sending store's quantity row is always brought up to date, but the receiving
    // store's only when that store is the one this station itself runs as.
    if (!source && qint64(rk_Conv::ValOrZero(store)) != zolDBRK_Common::gCommonRec.StoreNumber) return true;
    gInventoryRec.RecordNum = gInvtXferRec.InvUID;
    gInventoryRec.QtyOnHand = qtyAfter;
    // The hub's row is a convenience of the hub: its failure is logged, never undoes the line.
    const QString sp = QStringLiteral("zol_hubqty");
    const bool saved = M::SavepointBegin(sp);
    const bool ok = UpdateHubQtyOnHand(store, qtyAfter);
    if (saved) ok ? M::SavepointRelease(sp) : M::SavepointRollback(sp);
    if (!ok)
        WriteTransferLog(QStringLiteral("STORE=CO  ") + QStringLiteral(" S/L=") + displaySL(gInventoryRec.SL) +
                         (source ? QStringLiteral("not updated") : QStringLiteral(" Not Updated")));
    return true;
}

// Applied already: completed, or sent again since (its stock moved the first time).
bool lineCompleted() {
    // A completed status with Poll still filled does not count on its own. CompleteTransferLine
    // writes a single space there, which trims to blank, so lines it finished are passed over when
    // the transfer is run again.
    return (rk_Conv::Trim(gInvtXferRec.Status) == QLatin1String(zolDBRK_InvtXfer::kCompleted) &&
            rk_Conv::Trim(gInvtXferRec.Poll).isEmpty()) ||
           zolDBRK_InvtXfer::SentBefore(gInvtXferRec);
}

}  // namespace

QString LogFile() { return QDir(rk_Files::gfs_ProgramFolder()).filePath(QStringLiteral("FWRLOG.ZOL")); }

void setClock(std::function<QDateTime()> clock) { gClock = std::move(clock); }

void WriteTransferLog(const QString& text) {
    // The stamp is followed by the transfer number from gInvtXferRec, padded or cut to 10
    // characters, so XferID must be set before logging. A log that cannot be written shows a box
    // but does not fail the caller.
    const QDateTime t = now();
    const QString line = t.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm")) +
                         QLatin1Char(' ') + gInvtXferRec.XferID.leftJustified(10, QLatin1Char(' '), true) +
                         QLatin1Char(' ') + text + QStringLiteral("\r\n");
    QFile f(LogFile());
    QStringEncoder enc("windows-1252");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(enc.encode(line)) < 0) {
        rk_Prompt::show(f.errorString() + QStringLiteral("\rWhile updating FWR Log file"), fwrGlobal::kProductName,
                        rk_Prompt::Icon::Critical, rk_Prompt::Buttons::OK);
    }
}

bool RecordOpWithRetry(int slot, int operation) {
    // Stays 0 in the log when the operation merely returned false or threw something other than a
    // zolRuntimeError.
    int number = 0;
    bool ok = false;
    try {
        ok = M::DBOperation(slot, operation, 0);
    } catch (const zolRuntimeError& e) {
        number = e.number();
    } catch (const std::exception&) {
    }
    if (ok) return true;
    WriteTransferLog(QStringLiteral("STORE=") + gInvtXferRec.ToStore.leftJustified(4, QLatin1Char(' '), true) +
                     QStringLiteral(" S/L=") + displaySL(gInventoryRec.SL) + QStringLiteral(" Update Failed - Record Error #") +
                     QString::number(number));
    return false;
}

// False means only that the update of an existing row failed. With the switch off, or no row for
// this store and item, there is nothing to undo and the answer is true.
bool UpdateHubQtyOnHand(const QString& store, float qty) {
    if (!fwrGlobal::gbUpdateHubQOH) return true;
    auto& q = zolDBRK_InvtQuantity::gInvtQuantityRec;
    // Takes the last four characters of the padded text: "12" becomes "  12" and gives 12, while
    // "12345" would give 2345.
    q.Store = rk_Conv::CInt(rk_Conv::ValOrZero((QStringLiteral("    ") + rk_Conv::Trim(store)).right(4)));
    q.InvUID = gInventoryRec.RecordNum;
    const QString head = QStringLiteral("STORE=") + QString::number(q.Store) + QStringLiteral(" S/L=") + displaySL(gInventoryRec.SL);
    if (!op(F::fwrInvtQuantity, opGetEqual)) {
        WriteTransferLog(head + QStringLiteral(" Not Found In Qty On Hand"));
        return true;
    }
    q.Quantity = rk_Conv::CCur(double(qty));
    if (op(F::fwrInvtQuantity, opUpdate)) return true;
    WriteTransferLog(head + QStringLiteral(" Not Updated In InvtQty.zol"));
    return false;
}

bool OpenSourceTables() {
    return openStoreTables(fwrGlobal::gsSourceStore,
                           {{F::fwrSourceInventory, "invt", true}, {F::fwrSourcePOHistory, "POHistory", true}});
}

bool OpenDestinationTables() {
    return openStoreTables(fwrGlobal::gsDestinationStore, {{F::fwrDestInventory, "invt", true},
                                                           {F::fwrDestInvtXfer, "INVTXFER", false},
                                                           {F::fwrDestPOHistory, "POHistory", true}});
}

bool IssueLineAtSource() { return lineStep(F::fwrSourceInventory, F::fwrSourcePOHistory, -1); }

bool ReceiveLineAtDestination() { return lineStep(F::fwrDestInventory, F::fwrDestPOHistory, +1); }

// Writes the whole of gInvtXferRec back, so the caller must restore the line first. The full
// quantity is recorded as received, since a direct transfer has no separate count at the other
// end.
bool CompleteTransferLine() {
    gInvtXferRec.Status = QLatin1String(zolDBRK_InvtXfer::kCompleted);
    gInvtXferRec.Poll = QStringLiteral(" ");
    gInvtXferRec.QtyReceived = gInvtXferRec.QtyOnXfer;
    return op(F::fwrInvtXfer, opUpdate);
}

bool AddPOHistoryRowAt(int slot, const QString& poNumber, float qty, qint64 cost) {
    // A zero quantity gets no history row and is reported as a failure, which in lineStep fails
    // the whole step.
    if (qty == 0) return false;
    // The item as that store holds it: the store's own inventory slot.
    const int inventorySlot = slot == F::fwrSourcePOHistory ? F::fwrSourceInventory : F::fwrDestInventory;
    // This overwrites gInventoryRec; cost is passed by value, so the figure the caller took from
    // that record is unaffected.
    gInventoryRec.RecordNum = gInvtXferRec.InvUID;
    if (!op(inventorySlot, opGetEqual)) return false;
    zolDBRK_POHistory::module().ClearRecord();
    // A pack size of 0 is taken as 1 for the history row; the inventory row itself is not written
    // here.
    if (gInventoryRec.QTYINPACK == 0) gInventoryRec.QTYINPACK = 1;
    auto& h = gPOHistoryRec;
    h.DateReceived = today();
    h.DateOrdered = gInvtXferRec.Issued;
    h.PONumber = poNumber;
    h.UnitQty = qty;
    h.InvUID = gInvtXferRec.InvUID;
    h.UnitCost = cost;
    h.Pack = gInventoryRec.QTYINPACK;
    // On both stores' rows the sender stands as the vendor and the receiver in ARCode, so the
    // direction shows only in the sign of UnitQty.
    h.VendorCode = gInvtXferRec.FromStore;
    h.Status = QStringLiteral("X");
    h.ARCode = gInvtXferRec.ToStore;
    h.Poll = QStringLiteral("Y");
    h.SalesCode = gInvtXferRec.SCode;
    h.SPARE2 = plainNumber(gInvtXferRec.FromStore) + QStringLiteral(" to ") + plainNumber(gInvtXferRec.ToStore);
    return insertHistory(slot);
}

bool AddPOHistoryRow(qint32 recordNum, float qty, qint64 cost, const QString& poNumber, const QString& vendor,
                     const QString& status, const QString& dateOrdered) {
    if (qty == 0) return false;
    // Reads the item from this station's own inventory slot. Vendor, status and order date come
    // from the caller, but SPARE2 below still takes both stores from gInvtXferRec, so the line
    // must be loaded there too.
    gInventoryRec.RecordNum = recordNum;
    if (!op(F::fwrInventory, opGetEqual)) return false;
    if (gInventoryRec.QTYINPACK == 0) gInventoryRec.QTYINPACK = 1;
    auto& h = gPOHistoryRec;
    h.DateReceived = today();
    h.DateOrdered = dateOrdered;
    h.PONumber = poNumber;
    h.UnitQty = qty;
    h.InvUID = gInventoryRec.RecordNum;
    h.UnitCost = cost;
    h.Pack = gInventoryRec.QTYINPACK;
    h.VendorCode = vendor;
    h.Status = status;
    h.Poll = QStringLiteral("Y");
    h.SalesCode = gsUserID;
    h.SPARE2 = plainNumber(gInvtXferRec.FromStore) + QStringLiteral(" to ") + plainNumber(gInvtXferRec.ToStore);
    return insertHistory(F::fwrPOHistory);
}

bool UpdateInventoryQty(qint32 recordNum, qint16 qtyDelta, qint64 unitCost, qint64 price) {
    gInventoryRec.RecordNum = recordNum;
    auto box = [](const char* title) {
        rk_Prompt::show(QStringLiteral("Inventory not updated, Error 0on SL ") + gInventoryRec.SL, QLatin1String(title),
                        rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return false;
    };
    if (!op(F::fwrInventory, opGetEqual)) return box("Error getting record");
    auto& r = gInventoryRec;
    r.Cost = unitCost;
    const double onHand = std::fabs(double(r.QtyOnHand));
    // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
    const double moved = std::abs(int(qtyDelta));
    // Nothing on hand and nothing moved: no average to take, the old one stays.
    if (onHand + moved != 0) {
        // Weighted average of the old stock at its average cost and the moved units at unitCost.
        // With 10 on hand at 2.00 and 5 arriving at 3.50, that is 20.00 plus 17.50 over 15, or
        // 2.50. It must be worked out before QtyOnHand changes further down.
        const qint64 held = rk_Conv::CCur(rk_Conv::CurToDouble(r.AvgCost) * onHand);
        const qint64 added = qint64(moved) * unitCost;
        r.AvgCost = rk_Conv::CCur(rk_Conv::CurToDouble(held + added) / (onHand + moved));
    }
    r.Price = price;
    r.QtyOnHand = r.QtyOnHand + float(qtyDelta);
    r.ReorderFlag = r.QtyOnHand + r.OnOrder < r.MinQ ? QStringLiteral("Y") : QStringLiteral("N");
    r.Poll = QStringLiteral("Y");
    if (!op(F::fwrInventory, opUpdate)) return box("Error updating record");
    return true;
}

bool RunDirectTransfer(const QString& xferID) {
    // Set before the first log line, which prints it.
    gInvtXferRec.XferID = xferID;
    WriteTransferLog(QStringLiteral("<-- Begin Transfer ------------------------------>"));
    WriteTransferLog(QStringLiteral("By ") + goUserLogin().UserID());
    bool failed = false;
    // Compared as numbers, so "01" and "1" count as the same store.
    if (rk_Conv::ValOrZero(fwrGlobal::gsSourceStore) == rk_Conv::ValOrZero(fwrGlobal::gsDestinationStore)) {
        // One store on both sides would count every line twice at that store.
        failureBox(QStringLiteral("Unable To Update Transfer"));
        failed = true;
    } else if (!OpenSourceTables() || !OpenDestinationTables()) {
        failed = true;
    } else {
        // Both stores' tables were opened first: a line half applied is what the run must never leave.
        const QString want = rk_Conv::Trim(xferID);
        gInvtXferRec.XferID = xferID;
        // Starts at the first row with this number and follows the key order until the number
        // changes. Trimming both sides keeps padding in the stored value from ending the walk
        // early.
        for (bool found = op(F::fwrInvtXfer, opGetEqual); found && rk_Conv::Trim(gInvtXferRec.XferID) == want;
             found = op(F::fwrInvtXfer, opGetNext)) {
            // Skipping lines already applied lets an interrupted transfer be run again: only those
            // still pending move stock.
            if (gInvtXferRec.LineCount <= -1 || lineCompleted()) continue;
            // The steps work through the global record and may alter it. This copy is put back
            // before receipt and completion, and after a failure, so each step starts from the
            // line as it was read.
            const InvtXferRecord line = gInvtXferRec;
            if (!M::BeginTrans()) {
                failed = true;
                break;
            }
            bool source = IssueLineAtSource(), destination = false, completed = false;
            if (source) {
                gInvtXferRec = line;
                destination = ReceiveLineAtDestination();
            }
            if (destination) {
                gInvtXferRec = line;
                completed = CompleteTransferLine();
            }
            // The line counts as done only once the commit succeeds; a refused commit falls
            // through to the rollback and the box below.
            if (completed && M::EndTrans()) {
                const int index = line.LineCount;
                // Marks the editor's copy too. Its lines run from 1 to UBound, so a row numbered
                // outside that range has no entry to mark.
                if (index >= 1 && index <= fwrTransferLines::UBound()) fwrTransferLines::gTransferLines[index].Transferred = true;
                continue;
            }
            // Undoes both stores' changes for this line alone. Lines committed earlier stay, and
            // the walk goes on to the next one with the run marked as failed.
            M::AbortTrans();
            gInvtXferRec = line;
            failed = true;
            QString text = QStringLiteral("Unable To Update Transfer");
            // Names the side that stopped the line; when completion or the commit failed, neither
            // word is added.
            if (!source) text += QStringLiteral(", Source");
            else if (!destination) text += QStringLiteral(", Destination");
            failureBox(text);
        }
    }
    // The walk may have ended on another transfer's row, which would put the wrong number on the
    // closing log lines.
    gInvtXferRec.XferID = xferID;
    if (!failed) WriteTransferLog(QStringLiteral("Transfer Completed - No Errors"));
    WriteTransferLog(QStringLiteral("<-- End Transfer   ------------------------------>"));
    // Reached on success and on failure alike, including when only some of the tables could be
    // opened.
    for (int t : {F::fwrSourceInventory, F::fwrInventory16, F::fwrDestInventory, F::fwrInventory17, F::fwrDestInvtXfer,
                  F::fwrDestPOHistory, F::fwrSourcePOHistory})
        M::CloseTable(t);
    return !failed;
}

}  // namespace fwrTransfers
