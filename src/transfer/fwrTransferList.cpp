#include "transfer/fwrTransferList.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"

#include <functional>

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

namespace fwrTransferList {

namespace {

double number(const QString& s) { return rk_Conv::ValOrZero(s); }

QString xferTable() { return M::gTableDefs().at(F::fwrInvtXfer).TableName; }

// Reads the lines the statement selects, in transfer order, and makes one row of each
// transfer whose first line `keep` keeps (the line read just before, kept or not, decides
// whether a line starts a new transfer). `mark` sees every kept line with its row.
std::vector<Row> readRows(const QString& where, bool incoming, const std::function<bool(const QString& st)>& keep,
                          const std::function<QString(const QString& st)>& statusText,
                          const std::function<void(const QString& st, Row&)>& mark = {}) {
    std::vector<Row> rows;
    // Lines of one transfer in line order, so its row is made from its first line.
    const QString sql = QStringLiteral("SELECT * FROM ") + xferTable() + QStringLiteral(" WHERE ") + where +
                        QStringLiteral(" ORDER BY XferID, LineCount");
    if (!M::OpenBySQL(sql, F::fwrInvtXfer)) return rows;
    const auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    const QString style = zolDBRK_Common::gCommonRec.USEurope;
    QString previous;
    zolRowSet& lines = M::goTableRS(F::fwrInvtXfer);
    for (lines.MoveFirst(); !lines.eof(); lines.MoveNext()) {
        F::LoadRecord(F::fwrInvtXfer);
        const QString st = rec.Status.trimmed();
        const bool first = rec.XferID.trimmed() != previous;
        previous = rec.XferID.trimmed();
        if (!keep(st)) continue;
        if (first) {
            Row r;
            r.incoming = incoming;
            r.clerk = rec.SCode.trimmed();
            r.date = rk_DateTime::gfs_DateYMDToText(rec.Issued, style);
            r.xferID = rec.XferID.trimmed();
            r.fromStore = rec.FromStore.trimmed();
            r.toStore = rec.ToStore.trimmed();
            // Every status text carries one trailing blank, which the double-click reads.
            r.status = statusText(st) + QLatin1Char(' ');
            rows.push_back(r);
        }
        if (mark && !rows.empty()) mark(st, rows.back());
    }
    return rows;
}

}  // namespace

std::vector<Row> ReadIncomingTransfers(const QString& viewStore) {
    if (number(viewStore) == -1) return {};
    // The store is compared as a number, so "12", "0012" and "  12" are one store.
    return readRows(
        QStringLiteral("(Status = 'R' OR Status = 'W')"), true,
        [&](const QString& st) {
            return st != QLatin1String("C") && st != QLatin1String("X") &&
                   number(zolDBRK_InvtXfer::gInvtXferRec.ToStore) == number(viewStore);
        },
        [](const QString& st) { return zolDBRK_InvtXfer_ops::gfs_StatusText(st); },
        [](const QString& st, Row& r) {
            if (st == QLatin1String("R")) r.grey = true;
        });
}

bool IssuedHere(const QString& fromStore) { return number(fromStore) == zolDBRK_Common::gCommonRec.StoreNumber; }

std::vector<Row> ReadOutgoingTransfers(bool resend, const QString& viewStore, const QString&,
                                       const QString& hubStore, const QDate& today) {
    const auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    const QString where = resend ? QStringLiteral("Status = 'C' OR Status = 'W'")
                                 : QStringLiteral("Status = 'A' OR Status = 'S' OR Status = 'D' OR Status = 'T'");
    auto keep = [&](const QString& st) {
        if (st == QLatin1String("X")) return false;
        if (!resend && (st == QLatin1String("I") || st == QLatin1String("C"))) return false;
        const bool viewMatches = number(viewStore) == -1 || number(viewStore) == number(rec.FromStore);
        bool kept = st == QLatin1String("W") ||
                    (viewMatches && (resend ? st == QLatin1String("C") && IssuedHere(rec.FromStore)
                                            : st != QLatin1String("C")));
        if (kept && resend) {
            const QDate issued = QDate::fromString(rec.Issued.trimmed(), QStringLiteral("yyyyMMdd"));
            kept = issued.isValid() && issued.daysTo(today) <= 30;
        }
        return kept;
    };
    auto text = [&](const QString& st) {
        if (resend && IsStoreToStore(rec.FromStore, rec.ToStore, hubStore))
            return zolDBRK_InvtXfer_ops::gfs_StatusText(QStringLiteral("D"));
        return zolDBRK_InvtXfer_ops::gfs_StatusText(st);
    };
    return readRows(where, false, keep, text);
}

std::vector<Row> ReadTransfers(const QString& viewStore, const QString& sourceStore, const QString& hubStore) {
    std::vector<Row> rows = ReadIncomingTransfers(viewStore);
    const std::vector<Row> out = ReadOutgoingTransfers(false, viewStore, sourceStore, hubStore, rk_DateTime::gfd_Today());
    rows.insert(rows.end(), out.begin(), out.end());
    return rows;
}

QString StatusLetter(const QString& statusText) { return statusText.trimmed().left(1); }

QString EditRefusal(const Row& row, int thisStore, bool transferOut) {
    const QString st = StatusLetter(row.status);
    if (QStringLiteral("SDWC").contains(st) && !st.isEmpty()) return kCantEdit;
    if (st == QLatin1String("P") && number(row.toStore) == thisStore) return transferOut ? kCantTransferOut : kCantEditItem;
    return {};
}

QString ReceiveRefusal(const Row& row, int thisStore) {
    const QString st = StatusLetter(row.status);
    if (QStringLiteral("CSW").contains(st) && !st.isEmpty()) return kCantEdit;
    // Only what comes to this store is received here: a hub must not add a store's
    // incoming stock to its own items.
    if (number(row.toStore) != thisStore) return kCantReceive;
    return {};
}

QString DeleteRefusal(const Row& row) {
    const QString st = StatusLetter(row.status);
    if (st == QLatin1String("C")) return kCantDelete;
    if (st == QLatin1String("S")) return kFlaggedForTransferOut;
    return {};
}

QString DeleteQuestion(const QString& xferID) {
    return QStringLiteral("Are you sure you want to delete the transfer\rnumber ") + xferID.trimmed() + QLatin1Char('?');
}

DoubleClick DoubleClickAction(const Row& row, int thisStore) {
    if (number(row.fromStore) != thisStore)
        return number(row.toStore) == thisStore ? DoubleClick::Receive : DoubleClick::Nothing;
    return row.status == QLatin1String("Active ") ? DoubleClick::Edit : DoubleClick::Nothing;
}

bool IsStoreToStore(const QString& source, const QString& destination, const QString& hubStore) {
    if (hubStore.trimmed().isEmpty()) return true;
    const double hub = number(hubStore);
    return number(source) != hub && number(destination) != hub;
}

bool SendAgain(const QString& xferID, const QString& hubStore) {
    const QString table = xferTable();
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE XferID = ?"), F::fwrInvtXfer,
                      false, {xferID.trimmed()}))
        return false;
    if (M::goTableRS(F::fwrInvtXfer).eof()) return false;
    F::LoadRecord(F::fwrInvtXfer);
    const auto& rec = zolDBRK_InvtXfer::gInvtXferRec;
    const bool direct = number(hubStore) != zolDBRK_Common::gCommonRec.StoreNumber &&
                        IsStoreToStore(rec.FromStore, rec.ToStore, hubStore);
    // Lines removed from the transfer ("V") or deleted ("X") are never sent again. A line
    // sent again keeps the mark that it has been carried before: its stock may have arrived
    // at the receiving store, so a delete here must not give it back (DeleteTransfer).
    // A completed line goes again only from the store whose stock it took: a transfer this
    // site received is the sender's to send, and sent back from here it would reach its
    // sender as a request still to be issued there.
    const QString completed = IssuedHere(rec.FromStore) ? QStringLiteral("Status = 'C' OR ") : QString();
    bool ok = true;
    const qint32 n = M::ExecuteSQL(QStringLiteral("UPDATE ") + table +
                                       QStringLiteral(" SET Status = ?, Poll = 'Y', Spare3 = ? WHERE XferID = ? AND (") +
                                       completed + QStringLiteral("Status = 'W')"),
                                   {direct ? QStringLiteral("D") : QStringLiteral("S"),
                                    QLatin1String(zolDBRK_InvtXfer::kSentBefore), xferID.trimmed()},
                                   M::ExecMode::Data, &ok);
    return ok && n != M::kExecuteFailed && n > 0;
}

}  // namespace fwrTransferList
