/*
 * Carries the outcome of a store poll between memory and that store's Stores row. LoadStorePolling
 * starts a status from the row, StartTiming and StopTiming take the session's times, one of the
 * mark functions fills in the outcome, and SaveStorePolling rereads the row and updates it. The
 * steps share goPolling_Status and the global gStoreRec, so a read of another store between them
 * changes the record that MarkFailure and CopyToStoreRecord work on.
 */
#include "exchange/pellPolling_Status_ops.h"

#include "common/rk_DateTime.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellPell_Ops.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Store.h"

#include <QHash>
#include <QThread>

namespace pellPolling_Status_ops {

PollingStatusRecord goPolling_Status;

namespace {

std::function<void(int)> gPause;
// The pointers are borrowed: a list must be taken out with SetStatusList(type, nullptr) before it
// is destroyed, or status() would call into a dead object.
QHash<QString, pellStatusList*> gLists;

QString fit(const QString& v, int width) { return v.left(width).leftJustified(width, QLatin1Char(' ')); }

// The pauses after a store's row is read let a person watching the window follow the
// poll: where the status lines' pauses are skipped (an unattended run, no window) nobody
// reads it, and the run goes straight on.
void pause(int ms) {
    if (!pellDisplay::pauseApplies()) return;
    if (gPause) gPause(ms);
    else QThread::msleep(static_cast<unsigned long>(ms));
}

bool isNumber(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

bool readRow(const QString& store) {
    const int t = pellGlobal::kStoresTable;
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    if (static_cast<size_t>(t) >= defs.size() || defs[t].TableName.isEmpty()) return false;
    // DBOperation gets no key argument, so the key must stand in gStoreRec before the read. The
    // number held there is overwritten even when the row turns out to be missing.
    zolDBRK_Store::gStoreRec.StoreNumber = StoreKey(store);
    try {
        return ZolDBRK_MSDE::DBOperation(t, opGetEqual, 0);
    } catch (const std::exception&) {
        return false;
    }
}

qint32 secondsNow() {
    const QTime t = pellPell_Ops::Now().time();
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

void status(const QString& text, bool logged) {
    // Without a list for the running connection type, a logged text still reaches the log and an
    // unlogged one is dropped.
    pellStatusList* list = gLists.value(pellGlobal::gsConnectionType, nullptr);
    if (list) pellLog::ShowFormStatus(list, text, false, logged);
    else if (logged) pellLog::WriteLog(pellGlobal::gsTaskCode, text);
}

}  // namespace

QString StoreKey(const QString& store) {
    const QString trimmed = store.trimmed();
    QString key;
    if (isNumber(trimmed)) {
        // Stops at the last character, so "000" gives "0" and not an empty key.
        qsizetype i = 0;
        while (i + 1 < trimmed.size() && trimmed.at(i) == QLatin1Char('0')) ++i;
        key = trimmed.mid(i);
    } else {
        key = store;
        key.remove(QLatin1Char(' '));
    }
    // The four blanks in front give the cut enough characters: "12" becomes "    12" and then "
    // 12", while "12345" becomes "2345".
    return (QStringLiteral("    ") + key).right(4);
}

bool LoadStorePolling(const QString& manual, const QString& store, QString& lastStore) {
    if (!readRow(store)) {
        pause(2000);
        return false;
    }
    const auto& rec = zolDBRK_Store::gStoreRec;
    // A second load of the same store keeps the status gathered so far. Passing both sides through
    // StoreKey makes "0012" and "12" count as one store.
    if (manual.trimmed().isEmpty() && StoreKey(rec.StoreNumber) != StoreKey(lastStore)) {
        auto& s = goPolling_Status;
        s.Elapsed = fit({}, 8);
        s.AttemptDate = fit({}, 8);
        s.Success = fit({}, 1);
        s.LastDate = fit(rec.LastDate, 8);
        s.LastTime = fit(rec.LastTime.left(4), 4);
        s.Attempts = fit(QStringLiteral("0"), 1);
        s.Message = fit({}, 20);
        lastStore = rec.StoreNumber;
    }
    pause(1000);
    return true;
}

void MarkSuccess(const QString& date, int hhmm) {
    auto& s = goPolling_Status;
    // ElapsedText reads both time stamps, so StopTiming must have run before this.
    s.Elapsed = fit(ElapsedText(), 8);
    s.AttemptDate = fit(date, 8);
    s.Success = fit(QStringLiteral("Y"), 1);
    s.LastDate = fit(date, 8);
    s.LastTime = fit(QString::number(hhmm), 4);
}

void MarkFailure(const QString& manual, const QString& message, const QString& date, int tries) {
    auto& s = goPolling_Status;
    if (!manual.trimmed().isEmpty()) {
        s.Message = fit(QStringLiteral("M-POLL: Receiving store not online"), 20);
        return;
    }
    const int maxTrys = zolDBRK_Store::gStoreRec.MaxTrys;
    // With MaxTrys 3, five tries are recorded as "3" and two as "2". LastDate and LastTime are
    // left alone, since they tell of the last success.
    s.Attempts = fit(QString::number(maxTrys > tries ? tries : maxTrys), 1);
    s.AttemptDate = fit(date, 8);
    s.Success = fit(QStringLiteral("N"), 1);
    s.Message = fit(message, 20);
}

void SetManualStatus(const QString& manual, const QString& date, int hhmm) {
    auto& s = goPolling_Status;
    if (!manual.trimmed().isEmpty()) {
        s.Message = fit(QStringLiteral("Manual: ") + rk_DateTime::gfs_DateYMDToText(date, QString()), 20);
        return;
    }
    MarkSuccess(date, hhmm);
    CopyToStoreRecord();
    s.Message = fit({}, 20);
}

void CopyToStoreRecord() {
    auto& rec = zolDBRK_Store::gStoreRec;
    const auto& s = goPolling_Status;
    rec.AttemptDate = s.AttemptDate;
    rec.success = s.Success;
    rec.LastDate = s.LastDate;
    rec.LastTime = fit(s.LastTime, 8);
    const int attempts = s.Attempts.trimmed().toInt();
    rec.Attempts = static_cast<qint16>(attempts == 0 ? 1 : attempts);
}

bool SaveStorePolling(const QString& store, const QString& manual) {
    // Reading again right before the update refreshes the row's other fields, so values of another
    // store left in gStoreRec are not written into this row.
    if (!readRow(store)) return false;
    if (manual.trimmed().isEmpty()) CopyToStoreRecord();
    zolDBRK_Store::gStoreRec.Comment = goPolling_Status.Message;
    bool ok = false;
    try {
        ok = ZolDBRK_MSDE::DBOperation(pellGlobal::kStoresTable, opUpdate, 0);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) status(QStringLiteral("Store Polling Status Updated"), false);
    else status(QStringLiteral("Unable To Update Store [") + store + QStringLiteral("] Polling Status"), true);
    return ok;
}

void StartTiming() { goPolling_Status.StartSeconds = secondsNow(); }
void StopTiming() { goPolling_Status.EndSeconds = secondsNow(); }

QString ElapsedText() {
    qint32 d = goPolling_Status.EndSeconds - goPolling_Status.StartSeconds;
    // A start at 23:50:00 (85800) and an end at 00:10:00 (600) give -85200; adding 86400 makes
    // 1200 seconds, shown as "00:20:00".
    if (d < 0) d += 24 * 3600;
    auto two = [](qint32 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(d / 3600) + QLatin1Char(':') + two((d / 60) % 60) + QLatin1Char(':') + two(d % 60);
}

void SetStatusList(const QString& connectionType, pellStatusList* list) {
    if (list) gLists.insert(connectionType, list);
    else gLists.remove(connectionType);
}

void SetPauseForTests(std::function<void(int)> p) { gPause = std::move(p); }

void reset() {
    goPolling_Status = PollingStatusRecord{};
    gLists.clear();
    gPause = {};
}

}  // namespace pellPolling_Status_ops
