#include "transfer/zolDBRK_InvtXfer_ops.h"

#include "common/clsINI_Services.h"
#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"
#include "transfer/fwrDBRK_Interface.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
namespace H = zolDBRK_POHistory;

namespace zolDBRK_InvtXfer_ops {

namespace {

QDateTime& clockOverride() {
    static QDateTime t;
    return t;
}

constexpr int kHighestCounter = 99999;
// How long a station waits for another one stepping the counter, and when a lock left by
// a station that died counts as stale.
constexpr int kLockWaitMs = 20000;
constexpr int kStaleLockMs = 60000;
constexpr unsigned long kLockPollMs = 5;

QString dataFolder() { return rk_Files::gfs_AddBackslash(goDataPath().DataPath()); }

QString thisStore() { return rk_Conv::Format(zolDBRK_Common::gCommonRec.StoreNumber, u"000#"); }

bool sameTransfer(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A whole number from a stored text, halves to even; out of any sensible range: 0.
qint64 wholeNumber(const QString& text) {
    const double v = std::nearbyint(rk_Conv::ValOrZero(text));
    return (v < 0 || v > 1e9) ? 0 : static_cast<qint64>(v);
}

// The stock one issue row took: its quantity (negative) turned positive, rounded as the
// issue rounded it.
float takenBy(float unitQty) { return static_cast<float>(std::nearbyint(-static_cast<double>(unitQty))); }

}  // namespace

QString HistoryTable() { return M::gTableDefs().at(F::fwrPOHistory).TableName; }

bool RunInTransaction(const std::function<bool()>& writes) {
    if (!M::BeginWriteTrans()) return false;
    bool ok = false;
    try {
        ok = writes();
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) return M::EndTrans();
    M::AbortTrans();
    return false;
}

bool HoldLine(const QString& xferID, qint32 invUID) {
    return M::LockRows(F::fwrInvtXfer, QStringLiteral("XferID = ? AND InvUID = ?"), {xferID, invUID});
}

bool HoldItem(qint32 recordNum) {
    return M::LockRows(F::fwrInventory, QStringLiteral("RecordNum = ?"), {recordNum});
}

QDateTime gfd_Now() { return clockOverride().isValid() ? clockOverride() : rk_DateTime::gfd_Now(); }

void setClockForTests(const QDateTime& now) { clockOverride() = now; }

QString NextTransferNumber(qint16 slot, QString* failure) {
    auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    auto fail = [&](const QString& why) {
        if (failure) *failure = why;
        return QString();
    };
    rec.XferID = QString(10, QLatin1Char(' '));
    const QString ini = dataFolder() + QStringLiteral("ZOL.INI");
    // Every station steps the one counter: read, step and write it back as one.
    QLockFile lock(dataFolder() + kCounterLock);
    lock.setStaleLockTime(kStaleLockMs);
    // Asked for often while another station holds it: the lock's own wait asks again only
    // after ever longer sleeps (seconds apart), and a station stepping the counter number
    // after number would keep it from this one for the whole wait.
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (waited.hasExpired(kLockWaitMs)) return fail(kNumberNotSaved);
        QThread::msleep(kLockPollMs);
    }

    clsINI_Services& inis = goINI_Services();
    inis.File_Name(ini);
    if (!inis.FileOpen()) return fail(kNumberNotSaved);
    qint64 n = wholeNumber(inis.GetValue(kIniSection, kIniKey, QStringLiteral("0")));
    const QString store = thisStore();
    QString id;
    bool free = false;
    for (int tried = 0; tried < kHighestCounter && !free; ++tried) {
        if (++n > kHighestCounter) n = 1;
        id = rk_Conv::Format(static_cast<double>(n), u"00000") + QLatin1Char('X') + store;
        rec.XferID = id;
        free = !M::DBOperation(slot, opGetEqual, 0);
    }
    rec.XferID = id;
    if (!free) return fail(kNumbersExhausted);
    const QString counter = rk_Conv::Format(static_cast<double>(n), u"00000");
    // Handed out only once written: a number that is not written could be handed out again.
    if (!inis.WriteData(kIniSection, kIniKey, counter)) return fail(kNumberNotSaved);
    return counter;
}

QString MakeXferID(const QString& text) {
    if (text.size() == 10) return text;
    QString n = text.trimmed();
    if (rk_Conv::ValOrZero(text) > kHighestCounter) n = QStringLiteral("1");
    return (rk_Conv::FormatText(n, u"0000#") + QLatin1Char('X') + thisStore()).right(10);
}

QString gfs_StatusText(const QString& letter) {
    const auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    if (letter == QLatin1String("S") || letter == QLatin1String("T")) {
        if (gbHubSite && rk_Conv::ValOrZero(rec.ToStore) == zolDBRK_Common::gCommonRec.StoreNumber)
            return QStringLiteral("Sent (Transfer Request)");
        return letter == QLatin1String("T") ? QStringLiteral("Pending Transfer Out") : QStringLiteral("S - Polling Pending");
    }
    static const QHash<QString, QString> texts = {
        {QStringLiteral("A"), QStringLiteral("Active")},      {QStringLiteral("D"), QStringLiteral("Direct Transfer")},
        {QStringLiteral("R"), QStringLiteral("Pending Receive")}, {QStringLiteral("C"), QStringLiteral("Completed")},
        {QStringLiteral("E"), QStringLiteral("Exception")},   {QStringLiteral("P"), QStringLiteral("Pending")},
        {QStringLiteral("W"), QStringLiteral("Waiting for Response")},
    };
    return texts.value(letter);
}

QString gfs_OverallStatus(const QString& xferID) {
    auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    rec.XferID = xferID;
    QString seen;
    bool ok = M::DBOperation(F::fwrInvtXfer, opGetEqual, 0);
    while (ok && sameTransfer(rec.XferID, xferID)) {
        seen += rec.Status.left(1);
        ok = M::DBOperation(F::fwrInvtXfer, opGetNext, 0);
    }
    for (QChar c : QStringLiteral("TSARCVP"))
        if (seen.contains(c)) return QString(c);
    return QStringLiteral("E");
}

namespace {

// What a delete does with one line's stock.
struct LineStock {
    QString refusal;            // why the line cannot be deleted here ("": it can)
    float back = 0;             // given back to the line's item here
};

// The line has been carried to the receiving store: completed here (the export marks a sent
// line "C"), or sent again since.
bool carriedBefore(const InvtXferRecord& line) {
    return line.Status.trimmed() == QLatin1String(zolDBRK_InvtXfer::kCompleted) || zolDBRK_InvtXfer::SentBefore(line);
}

// The line came to this store from another one, which has given up its stock for it: an
// incoming line, not a request this store saved and nobody has issued yet ("A", "T").
bool incomingHere(const InvtXferRecord& line) {
    const int here = zolDBRK_Common::gCommonRec.StoreNumber;
    const QString st = line.Status.trimmed();
    return qint64(rk_Conv::ValOrZero(line.ToStore)) == here && qint64(rk_Conv::ValOrZero(line.FromStore)) != here &&
           st != QLatin1String(zolDBRK_InvtXfer::kActive) && st != QLatin1String(zolDBRK_InvtXfer::kPendingOut);
}

// What the receiving store's receipt rows say arrived of the line, where this database holds
// that store's POHistory table (a hub holds every store's, under the name its import of the
// store's PO history gives it); `held` is False when it does not. Held under both names, the
// larger total counts: a receipt is never counted twice. False when the rows could not be read.
bool receivedThere(const InvtXferRecord& line, bool& held, float& received) {
    held = false;
    received = 0;
    for (const QString& table : H::TablesOfStore(line.ToStore)) {
        bool looked = false;
        const bool exists = M::TableExists(table, &looked);
        if (!looked) return false;
        if (!exists) continue;
        float total = 0;
        if (!H::TransferRowsTotal(table, line.XferID, line.InvUID, H::TransferRows::Received, total)) return false;
        received = held ? std::max(received, total) : total;
        held = true;
    }
    return true;
}

// The stock a delete gives back for the line: all that left this store under the transfer
// while the line has never left this store's hands; nothing once the receiving store's
// receipts show the whole line arrived; and, for a line carried (or received in part) with
// no receipts here that show it whole, it cannot tell. A line that came here from another
// store is never deleted here: its stock left that store and is on its way here, so it is
// received (at 0 while nothing has arrived). False when the rows could not be read.
bool lineStock(const InvtXferRecord& line, LineStock& s, std::vector<float>& issued) {
    s = {};
    if (incomingHere(line)) {
        s.refusal = CannotDeleteIncomingText(line.XferID, line.FromStore);
        return true;
    }
    if (!H::TransferRowQuantities(HistoryTable(), line.XferID, line.InvUID, H::TransferRows::Issued, issued))
        return false;
    float left = 0;
    for (float q : issued) left += takenBy(q);
    if (left == 0) return true;  // never issued here: nothing left this store
    bool held = false;
    float received = 0;
    if (!receivedThere(line, held, received)) return false;
    if (held && received >= line.QtyOnXfer) return true;  // arrived whole: nothing to give back
    if (carriedBefore(line) || received > 0) {
        s.refusal = CannotDeleteText(line.XferID, line.ToStore);
        return true;
    }
    s.back = left;
    return true;
}

// One line of a transfer being deleted, inside its transaction: the line's row read again
// as stored now (another station may have deleted it meanwhile: `gone` is then set and
// nothing is written), the stock it took from the item and that nobody received back, the
// issue rows of that stock gone, the line marked "X". False when a write failed or when
// the line may no longer be deleted (`refusal` says why; nothing is written).
bool deleteLine(const InvtXferRecord& walked, bool& gone, QString& refusal) {
    gone = false;
    refusal.clear();
    auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    if (!HoldLine(walked.XferID, walked.InvUID)) return false;
    rec.XferID = walked.XferID;
    rec.InvUID = walked.InvUID;
    if (!M::DBOperation(F::fwrInvtXfer, opGetEqual, 4) || rec.Status.trimmed() == QLatin1String("X")) {
        gone = true;
        return true;
    }
    const InvtXferRecord line = rec;
    auto& item = zolDBRK_Inventory::gInventoryRec;
    if (!HoldItem(line.InvUID)) return false;
    if (incomingHere(line)) {
        refusal = CannotDeleteIncomingText(line.XferID, line.FromStore);
        return false;
    }
    item.RecordNum = line.InvUID;
    if (M::DBOperation(F::fwrInventory, opGetEqual, 0)) {
        LineStock stock;
        std::vector<float> issued;
        if (!lineStock(line, stock, issued)) return false;
        if (!stock.refusal.isEmpty()) {
            refusal = stock.refusal;
            return false;
        }
        if (stock.back != 0) {
            bool ok = true;
            QVariantList params;
            const QString where = H::TransferRowsWhere(line.XferID, line.InvUID, H::TransferRows::Issued, params);
            M::ExecuteSQL(QStringLiteral("DELETE FROM ") + HistoryTable() + where, params, M::ExecMode::Data, &ok);
            if (!ok) return false;
            item.QtyOnHand = item.QtyOnHand + stock.back;
            item.Poll = QStringLiteral("Y");
            if (!M::DBOperation(F::fwrInventory, opUpdate, 0)) return false;
        }
    }
    rec = line;
    rec.Status = QStringLiteral("X");
    return M::DBOperation(F::fwrInvtXfer, opUpdate, 4);
}

// Walks the transfer's lines not yet deleted, in key order, until `each` returns False.
void eachLine(const QString& xferID, const std::function<bool(const InvtXferRecord&)>& each) {
    auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    rec.XferID = xferID;
    rec.InvUID = 0;
    bool ok = M::DBOperation(F::fwrInvtXfer, opGetGreaterOrEqual, 4);
    while (ok && sameTransfer(rec.XferID, xferID)) {
        const InvtXferRecord line = rec;
        if (line.Status.trimmed() != QLatin1String("X") && !each(line)) return;
        rec = line;  // the key the next read steps on
        ok = M::DBOperation(F::fwrInvtXfer, opGetNext, 4);
    }
}

}  // namespace

QString CannotDeleteText(const QString& xferID, const QString& toStore) {
    const QString store = QStringLiteral("Store ") + QString::number(qint64(rk_Conv::ValOrZero(toStore)));
    return QStringLiteral("Can't delete this Transfer.\r\nTransfer ") + xferID.trimmed() +
           QStringLiteral(" has already been sent to ") + store + QStringLiteral(", and what ") + store +
           QStringLiteral(" has received of it cannot be told here: the stock that left this store is not "
                          "given back, and the transfer stays as it is.");
}

QString CannotDeleteIncomingText(const QString& xferID, const QString& fromStore) {
    const QString store = QStringLiteral("Store ") + QString::number(qint64(rk_Conv::ValOrZero(fromStore)));
    return QStringLiteral("Can't delete this Transfer.\r\nTransfer ") + xferID.trimmed() + QStringLiteral(" comes from ") +
           store + QStringLiteral(", which has already given up its stock for it. Receive what has arrived (0 for what "
                                  "has not arrived yet): the rest stays to be received here.");
}

QString DeleteRefusal(const QString& xferID) {
    QString why;
    eachLine(xferID, [&](const InvtXferRecord& line) {
        LineStock stock;
        std::vector<float> issued;
        if (!lineStock(line, stock, issued)) {
            why = CannotDeleteText(xferID, line.ToStore);
            return false;
        }
        why = stock.refusal;
        return why.isEmpty();
    });
    return why;
}

bool DeleteTransfer(const QString& xferID, QString* refusal) {
    if (refusal) refusal->clear();
    // Every line is judged before the first is touched: a transfer is deleted whole or not at all.
    if (const QString why = DeleteRefusal(xferID); !why.isEmpty()) {
        if (refusal) *refusal = why;
        return false;
    }
    bool result = false;
    eachLine(xferID, [&](const InvtXferRecord& line) {
        // The line's mark, its stock and its history change together or not at all, so
        // a second delete after a crash never gives the stock back twice.
        bool gone = false;
        QString why;
        const bool done = RunInTransaction([&] { return deleteLine(line, gone, why); });
        if (done && !gone) WriteXferLog(line.XferID, line.InvUID);
        result = done && !gone;
        // Carried meanwhile from another station: the lines after it stay as they are.
        if (!why.isEmpty() && refusal) *refusal = why;
        return why.isEmpty();
    });
    return result;
}

void WriteXferLog(const QString& xferID, qint32 recordNum) {
    const QString sl = zolDBRK_Inventory::SLByRecordNum(recordNum);
    const QString folder = M::gsDBDataPath.isEmpty() ? goDataPath().DataPath() : M::gsDBDataPath;
    const QString line = gfd_Now().toString(QStringLiteral("MM/dd/yy")) + QLatin1Char('\t') +
                         xferID.leftJustified(10, QLatin1Char(' '), true) + QLatin1Char('\t') + sl + QLatin1Char('\t') +
                         gsUserID + QLatin1Char('\t') + QStringLiteral("Deleted") + QStringLiteral("\r\n");
    QFile f(rk_Files::gfs_AddBackslash(folder) + kXferLog);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(rk_Ansi::encode(line));
}

}  // namespace zolDBRK_InvtXfer_ops
