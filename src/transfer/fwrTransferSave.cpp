#include "transfer/fwrTransferSave.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_POLine.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransfers.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"

#include <QCoreApplication>
#include <QStringList>

#include <stdexcept>

#include <cmath>

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
namespace X = zolDBRK_InvtXfer_ops;
using fwrTransferLines::gTransferLines;

namespace fwrTransferSave {

namespace {

std::function<void(int)>& lineWrittenHook() {
    static std::function<void(int)> h;
    return h;
}

InvtXferRecord& rec() { return zolDBRK_InvtXfer::gInvtXferRec; }

double number(const QString& s) { return rk_Conv::ValOrZero(s); }

QString today() { return X::gfd_Now().toString(QStringLiteral("yyyyMMdd")); }

// A quantity as the stock takes it: whole, halves to even.
qint16 wholeQty(double q) { return static_cast<qint16>(std::nearbyint(q)); }

// A line that was never filled (the editor's empty first line) is no line.
bool isLine(const TransferLine& line) { return !line.SL.trimmed().isEmpty(); }

// The number of a new transfer when the list has not given it one. False (after the box)
// when none could be had.
bool numberTransfer(qint16 mode) {
    if (mode != modeNew || !fwrGlobal::gsXferID.trimmed().isEmpty()) return true;
    QString why;
    const QString counter = X::NextTransferNumber(F::fwrInvtXfer, &why);
    if (counter.isEmpty()) {
        rk_Prompt::show(why, {}, rk_Prompt::Icon::Exclamation);
        return false;
    }
    fwrGlobal::gsXferID = X::MakeXferID(counter);
    return true;
}

// Reads the line's row into gInvtXferRec (True: found, it will be updated); a line not
// stored yet starts from a blank record, with Spare2 "D" between two stores when asked.
// The row is held for the line's transaction first: another station saving or receiving
// the same line waits for this one, and this read sees what the other committed. Throws
// when the row could not be held (the line's transaction is then rolled back).
bool readLineRow(const TransferLine& line, bool markStoreToStore) {
    if (!X::HoldLine(line.XferID, line.InvUID))
        throw std::runtime_error("the transfer line could not be held for writing");
    zolDBRK_InvtXfer::module().ClearRecord();
    rec().XferID = line.XferID;
    rec().InvUID = line.InvUID;
    if (markStoreToStore && fwrGlobal::gbStoreToStore) rec().Spare2 = QStringLiteral("D");
    return M::DBOperation(F::fwrInvtXfer, opGetEqual, 4);
}

bool writeLineRow(bool exists) {
    return exists ? M::DBOperation(F::fwrInvtXfer, opUpdate, 4) : M::DBOperation(F::fwrInvtXfer, opInsert, 0);
}

// The stock change of one line at this store and its POHistory row (status "X" issued,
// "R" received), under the transfer's PO number. A line whose item is gone moves nothing.
// False when either write failed: the line's transaction is then rolled back, so stock
// never moves without its history row (which later saves read to know what left).
bool moveStock(int i, const TransferLine& line, float qty, const QString& status, const QString& arCode, bool* moved = nullptr) {
    if (moved) *moved = false;
    // Another station moving the same item's stock waits: its quantity is read as the
    // other left it, never both from the same old value.
    if (!X::HoldItem(line.InvUID)) return false;
    if (!zolDBRK_Inventory::ReadByRecordNum(line.InvUID)) return true;
    const auto& item = zolDBRK_Inventory::gInventoryRec;
    const qint64 cost = item.Cost, price = item.Price;
    if (!fwrTransfers::UpdateInventoryQty(line.InvUID, wholeQty(qty), cost, price)) return false;
    if (lineWrittenHook()) lineWrittenHook()(i);
    const QString po = zolDBRK_InvtXfer::TransferPO(rec().XferID);
    zolDBRK_POHistory::module().ClearRecord();
    zolDBRK_POHistory::gPOHistoryRec.PONumber = po;
    zolDBRK_POHistory::gPOHistoryRec.ARCode = arCode;
    if (!fwrTransfers::AddPOHistoryRow(line.InvUID, qty, cost, po, rec().FromStore, status, rec().Issued)) return false;
    if (moved) *moved = true;
    return true;
}

// The purchase-request line of a received line: received, completed.
void closeRequestLine(int i, const TransferLine& line) {
    const QString po = rec().PO.trimmed();
    if (po.isEmpty()) return;
    auto& pl = zolDBRK_POLine::gPOLineRec;
    pl.PO = po;
    pl.LineNum = static_cast<qint16>(i);
    if (!M::DBOperation(F::fwrPOLine, opGetEqual, 0) || pl.InvUID != line.InvUID) return;
    pl.Received = line.QtyReceived;
    pl.Status = QStringLiteral("C");
    pl.ChangeDate = today();
    if (!gbHubSite) pl.Poll = QStringLiteral("Y");
    M::DBOperation(F::fwrPOLine, opUpdate, 0);
}

void closeRequest(const QString& poRequest) {
    const QString po = poRequest.trimmed();
    if (po.isEmpty()) return;
    auto& ph = zolDBRK_POHeader::gPOHeaderRec;
    ph.PO = po;
    X::RunInTransaction([&] {
        if (!M::DBOperation(F::fwrPOHeader, opGetEqual, 0)) return true;
        ph.CHANGEDATE = today();
        ph.STATUS = QStringLiteral("C");
        if (!gbHubSite) ph.POLL = QStringLiteral("Y");
        return M::DBOperation(F::fwrPOHeader, opUpdate, 0);
    });
}

// A line loaded from the table whose item is not in this store's inventory: it has no
// stock number, but its row and item number.
bool isStoredLine(const TransferLine& line) { return isLine(line) || line.InvUID != 0; }

// The one box that names the lines a save left as another station made them.
void tellLeftAsIs(const QStringList& items) {
    if (items.isEmpty()) return;
    rk_Prompt::show(ChangedElsewhereText(rk_Conv::Trim(fwrGlobal::gsXferID), items), {}, rk_Prompt::Icon::Exclamation,
                    rk_Prompt::Buttons::OK);
}

// Runs `save` for every line in its own transaction; a line that fails gets the box.
void eachLine(const std::function<bool(int i, TransferLine& line)>& save,
              const std::function<bool(const TransferLine&)>& taken = isLine) {
    for (int i = 1; i <= fwrTransferLines::UBound(); ++i) {
        TransferLine& line = gTransferLines[i];
        if (!taken(line)) continue;
        if (!X::RunInTransaction([&] { return save(i, line); }))
            rk_Prompt::show(kCouldNotSave, {}, rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
    }
}

}  // namespace

void LineToRecord(int i) {
    const TransferLine& line = gTransferLines[i];
    auto& x = rec();
    x.FromStore = fwrGlobal::gsSourceStore;
    x.ToStore = fwrGlobal::gsDestinationStore;
    x.InvUID = line.InvUID;
    x.ItemID = line.ItemID;
    x.XferID = fwrGlobal::gsXferID;
    x.LineCount = static_cast<qint16>(i);
    x.Issued = line.Issued;
    x.QtyOnXfer = line.QtyOnXfer;
    x.QtyReceived = line.QtyReceived;
    x.SCode = line.SCode;
    x.Updated = today();
    x.Status = line.Status;
    x.PO = fwrGlobal::gsStorePOReq.left(8);
}

void SetLineStatus(bool transferNow, bool issuedWhole) {
    auto& x = rec();
    auto set = [&](const char* status, const char* poll) {
        x.Status = QLatin1String(status);
        if (poll) x.Poll = QLatin1String(poll);
    };
    const int thisStore = zolDBRK_Common::gCommonRec.StoreNumber;
    if (!(x.QtyOnXfer > x.QtyReceived) || x.QtyReceived > 0) return set("C", "");
    if (!transferNow) {
        // A line marked sent is carried as stock that left: it keeps the mark only when all
        // of its quantity has left this store; the status list's "S-Sent" chosen without an
        // issue is no sending.
        const QString st = x.Status.trimmed();
        if (issuedWhole && (st == QLatin1String("D") || st == QLatin1String("S"))) return set(qPrintable(st), "Y");
        return set("A", nullptr);
    }
    // At the hub every method goes out by polling: only a line "S" is carried to a store.
    if (gbHubSite) return set("S", "Y");
    const double to = number(x.ToStore);
    if (to == thisStore) return set("S", "Y");
    // Numbered by the receiving store, which asked for the stock.
    if (number(x.XferID.trimmed().right(4)) == to && to != number(fwrGlobal::gsHubStoreNumber)) return set("T", "Y");
    return fwrGlobal::gbStoreToStore ? set("D", "Y") : set("S", "Y");
}

float IssuedQuantity(const TransferLine& line) {
    float sum = 0;
    zolDBRK_POHistory::TransferRowsTotal(X::HistoryTable(), line.XferID, line.InvUID,
                                         zolDBRK_POHistory::TransferRows::Issued, sum);
    return sum;
}

bool ReceivedQuantity(const TransferLine& line, float& received) {
    return zolDBRK_POHistory::TransferRowsTotal(X::HistoryTable(), line.XferID, line.InvUID,
                                                zolDBRK_POHistory::TransferRows::Received, received);
}

bool SaveTransfer(qint16 mode, const QString& poRequest) {
    if (!numberTransfer(mode)) return false;
    fwrGlobal::gsStorePOReq = poRequest.trimmed();
    const bool transferNow = rk_Prompt::show(kTransferNowText, kTransferNowTitle, rk_Prompt::Icon::None,
                                             rk_Prompt::Buttons::YesNo) == rk_Prompt::Answer::Yes;
    QStringList leftAsIs;
    eachLine([&](int i, TransferLine& line) {
        line.XferID = fwrGlobal::gsXferID;
        const bool exists = readLineRow(line, true);
        // What another station (or zolPell) made of the line meanwhile stands: this
        // window's copy is older than the row.
        if (exists && MovedOnSince(line, rec().Status)) {
            leftAsIs << rk_Conv::Trim(line.ItemID);
            return true;
        }
        // Only the sending store's stock moves: a request saved at the receiving store
        // changes nothing here.
        const bool sending = number(fwrGlobal::gsSourceStore) == zolDBRK_Common::gCommonRec.StoreNumber;
        const float issued = sending ? std::fabs(IssuedQuantity(line)) : 0.0f;
        float d = 0;
        if (transferNow) d = line.QtyOnXfer == issued ? 0 : line.QtyOnXfer - issued;
        LineToRecord(i);
        SetLineStatus(transferNow, sending && issued >= line.QtyOnXfer);
        rec().Poll = QStringLiteral("Y");
        if (!writeLineRow(exists)) return false;
        line.Status = line.StoredStatus = rec().Status.trimmed();
        if (transferNow && d != 0 && sending) return moveStock(i, line, -d, QStringLiteral("X"), QString());
        return true;
    });
    QCoreApplication::processEvents();
    tellLeftAsIs(leftAsIs);
    return true;
}

bool MovedOnSince(const TransferLine& line, const QString& storedStatus) {
    const QString now = storedStatus.trimmed();
    const QString read = line.StoredStatus.trimmed();
    if (!read.isEmpty() && now != read) return true;
    // Carried, waiting at the other end, received, deleted or removed: no save of this
    // editor changes such a line.
    return now.size() == 1 && QStringLiteral("CRWXV").contains(now);
}

QString ChangedElsewhereText(const QString& xferID, const QStringList& items) {
    return QStringLiteral("Transfer ") + xferID +
           QStringLiteral(" was changed at another station while it was open here (sent, received or deleted "
                          "there).\r\nThese lines were left as they are now, not as this window showed them: ") +
           items.join(QStringLiteral(", "));
}

bool SaveDirectQuick(qint16 mode) {
    if (!numberTransfer(mode)) return false;
    QStringList leftAsIs;
    eachLine([&](int i, TransferLine& line) {
        line.XferID = fwrGlobal::gsXferID;
        const bool exists = readLineRow(line, false);
        if (exists && MovedOnSince(line, rec().Status)) {
            leftAsIs << rk_Conv::Trim(line.ItemID);
            return true;
        }
        LineToRecord(i);
        SetLineStatus(true, true);
        rec().Poll = QStringLiteral("Y");
        return writeLineRow(exists);
    });
    fwrTransfers::RunDirectTransfer(fwrGlobal::gsXferID);
    tellLeftAsIs(leftAsIs);
    return true;
}

bool ReceiveTransfer() {
    QString poRequest;
    QStringList received, missing, earlier, beyond;
    eachLine(
        [&](int i, TransferLine& line) {
            // What the table holds decides, not the window's copy: a line another station
            // has received meanwhile is no longer waiting and is left as it is.
            const bool exists = readLineRow(line, false);
            if (!exists || rec().Status.trimmed() != QLatin1String(zolDBRK_InvtXfer::kPendingReceive)) {
                received << rk_Conv::Trim(line.ItemID);
                return true;
            }
            if (!line.RcvChanged) line.QtyReceived = line.QtyOnXfer;
            // Only what was sent arrives under the transfer: a count above it is no stock
            // that left the sending store, so the line takes what was sent, and the clerk
            // is told.
            if (line.QtyReceived > line.QtyOnXfer) {
                beyond << BeyondSentLine(rk_Conv::Trim(line.ItemID), line.QtyReceived, line.QtyOnXfer);
                line.QtyReceived = line.QtyOnXfer;
            }
            // A line is never received twice: what its earlier receipt rows added here (a
            // transfer sent again after its receipt, all or part) is not added again. They
            // are read inside the line's transaction; the editor's BaseQty is what its load
            // found of them, for the window.
            float before = 0;
            if (!ReceivedQuantity(line, before)) return false;
            const float r = line.QtyReceived - before;
            // Stock that cannot be added is not received: the line stays waiting, so that
            // it can be received once the item is in this store's inventory.
            if (r != 0 && !zolDBRK_Inventory::ReadByRecordNum(line.InvUID)) {
                missing << rk_Conv::Trim(line.ItemID);
                return true;
            }
            // Told once the line is received (its transaction may still be refused below).
            const auto done = [&] {
                if (before != 0) earlier << EarlierReceiptLine(rk_Conv::Trim(line.ItemID), before, r);
                return true;
            };
            LineToRecord(i);
            // Received whole, the line is completed; received short (0 too: nothing has
            // arrived yet), it keeps waiting here for the rest.
            if (rec().QtyReceived < rec().QtyOnXfer) {
                rec().Status = QLatin1String(zolDBRK_InvtXfer::kPendingReceive);
            } else {
                rec().Status = QLatin1String(zolDBRK_InvtXfer::kCompleted);
                rec().Poll = QString();
            }
            if (!writeLineRow(exists)) return false;
            poRequest = rec().PO;
            if (r == 0) return done();
            bool moved = false;
            if (!moveStock(i, line, r, QStringLiteral("R"), rec().XferID, &moved)) return false;
            if (moved) closeRequestLine(i, line);
            return done();
        },
        isStoredLine);
    closeRequest(poRequest);
    const QString id = rk_Conv::Trim(fwrGlobal::gsXferID);
    for (const QString& item : missing)
        rk_Prompt::show(NotInInventoryText(item), {}, rk_Prompt::Icon::Exclamation, rk_Prompt::Buttons::OK);
    if (!received.isEmpty())
        rk_Prompt::show(AlreadyReceivedText(id, received), {}, rk_Prompt::Icon::Exclamation, rk_Prompt::Buttons::OK);
    if (!earlier.isEmpty())
        rk_Prompt::show(EarlierReceiptText(id, earlier), {}, rk_Prompt::Icon::Exclamation, rk_Prompt::Buttons::OK);
    if (!beyond.isEmpty())
        rk_Prompt::show(BeyondSentText(id, beyond), {}, rk_Prompt::Icon::Exclamation, rk_Prompt::Buttons::OK);
    return true;
}

namespace {

// "Transfer <id>", the box's own words, and one line an item.
QString itemLinesBox(const QString& xferID, const QString& words, const QStringList& lines) {
    return QStringLiteral("Transfer ") + xferID + words + lines.join(QStringLiteral("\r\n"));
}

// "<item>: <a> <aWords>, <b> <bWords>".
QString twoQuantities(const QString& itemID, float a, const QString& aWords, float b, const QString& bWords) {
    return itemID + QStringLiteral(": ") + rk_Conv::NumTextSingle(a) + aWords + QStringLiteral(", ") +
           rk_Conv::NumTextSingle(b) + bWords;
}

}  // namespace

QString BeyondSentLine(const QString& itemID, float counted, float sent) {
    return twoQuantities(itemID, counted, QStringLiteral(" counted"), sent, QStringLiteral(" sent"));
}

QString BeyondSentText(const QString& xferID, const QStringList& lines) {
    return itemLinesBox(xferID,
                        QStringLiteral(": more was counted in than was sent.\r\nOnly what was sent was received; the "
                                       "rest is no stock of this transfer:\r\n"),
                        lines);
}

QString NotInInventoryText(const QString& itemID) {
    return QStringLiteral("The stock of item ") + itemID +
           QStringLiteral(" was not updated: the item is not in this store's inventory.\r\n"
                          "The line stays Pending Receive.");
}

QString AlreadyReceivedText(const QString& xferID, const QStringList& items) {
    return QStringLiteral("Transfer ") + xferID +
           QStringLiteral(" has already been received at another station (or deleted there).\r\n"
                          "Nothing was added to the stock of: ") +
           items.join(QStringLiteral(", "));
}

QString EarlierReceiptLine(const QString& itemID, float before, float now) {
    return twoQuantities(itemID, before, QStringLiteral(" received before"), now, QStringLiteral(" now"));
}

QString EarlierReceiptText(const QString& xferID, const QStringList& lines) {
    return itemLinesBox(xferID,
                        QStringLiteral(" had been received here before.\r\n"
                                       "Only what was not received yet was added to the stock:\r\n"),
                        lines);
}

void setLineWrittenHookForTests(std::function<void(int line)> hook) { lineWrittenHook() = std::move(hook); }

void Accept(qint16 mode, const QString& poRequest, const std::function<void()>& askPrintOrder) {
    const bool quick = fwrGlobal::giTransferType == 1;
    bool written = false;
    if (mode == modeReceive) written = !quick && ReceiveTransfer();
    else written = quick ? SaveDirectQuick(mode) : SaveTransfer(mode, poRequest);
    if (written && askPrintOrder) askPrintOrder();
}

}  // namespace fwrTransferSave
