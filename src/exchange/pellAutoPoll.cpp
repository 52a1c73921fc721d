/*
 * Holds an unattended run in place until a number of seconds has passed or the store's polling
 * window opens or closes, while the event loop keeps running. Run refreshes the store record,
 * shows the message and hands over to countDown or waitForWindow. Both spend their time in
 * pauseSlice and test ended() between slices, so a Cancel that arrives as an event during a slice
 * is seen once that slice is over. Canceled, cleared at the start of Run and set by Cancel, alone
 * decides the result: a wait cut short by gbEnd or the end of the program still returns True.
 */
#include "exchange/pellAutoPoll.h"

#include "common/rk_Messages.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellPell_Ops.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool pellAutoPoll::gbEnd = false;

namespace {
// One value serves both waits: eight slices make a second of the count-down, and one slice is the
// step between two looks at the polling clock.
int gSliceMs = 125;

// Sleeps at most 10 ms between rounds of events, so a click is handled promptly within the slice
// and the processor is not kept busy.
void pauseSlice(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        const qint64 left = ms - t.elapsed();
        if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
}
}  // namespace

void pellAutoPoll::SetSliceForTests(int ms) { gSliceMs = ms > 0 ? ms : 125; }

QString pellAutoPoll::Caption() {
    const QString& m = pellGlobal::goPoll_Parameter.Mode;
    QString tail = QStringLiteral(" Automatic Polling");
    if (m == QLatin1String("UA")) tail = QStringLiteral(" Automatic Uninterrupted Polling");
    else if (m == QLatin1String("U")) tail = QStringLiteral(" Uninterrupted Polling");
    return rk_Messages::gfs_ProductName() + tail;
}

QString pellAutoPoll::Message() const {
    const auto& rec = zolDBRK_Store::gStoreRec;
    if (WaitMode == WaitForStart || WaitMode == WaitForEnd) {
        const QString hhmm = WaitMode == WaitForStart ? rec.PollAfter : rec.PollBefore;
        const auto m = pellPell_Ops::MinutesOfHHMM(hhmm);
        const QString shown = m ? pellPell_Ops::FormatHHMMSS(hhmm.trimmed().toInt(), QStringLiteral("h:mm AM/PM"))
                                : hhmm.trimmed();
        return (WaitMode == WaitForStart ? QStringLiteral("Waiting for Auto Start at ")
                                         : QStringLiteral("Waiting for Auto End at ")) +
               shown;
    }
    if (WaitMode == CountDown) return QStringLiteral("Waiting for Polling to Start...");
    return {};
}

bool pellAutoPoll::ReadOwnStoreRow() {
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    if (static_cast<size_t>(pellGlobal::kStoresTable) >= defs.size() || defs[pellGlobal::kStoresTable].TableName.isEmpty())
        return false;
    // The lookup takes its key from the shared record, so the key field is overwritten first
    // (store 12 becomes "  12"). This copy puts the whole record back when no row is found or the
    // read raises.
    const ::StoreRecord keep = zolDBRK_Store::gStoreRec;
    zolDBRK_Store::gStoreRec.StoreNumber =
        QString::number(zolDBRK_Common::gCommonRec.StoreNumber).rightJustified(4, QLatin1Char(' '));
    try {
        if (ZolDBRK_MSDE::DBOperation(pellGlobal::kStoresTable, opGetEqual, 0)) return true;
    } catch (const std::exception&) {
    }
    zolDBRK_Store::gStoreRec = keep;
    return false;
}

bool pellAutoPoll::ended() const { return Canceled || gbEnd || pellMain::ProgramEnding(); }

bool pellAutoPoll::Run(pellAutoPollView* view) {
    Canceled = false;
    if (gbEnd) return true;
    if (view) {
        view->setCaption(Caption());
        view->showCountDown(WaitMode == CountDown);
        view->setMessage(Message());
        view->setCount(QStringLiteral("..."));
    }
    QCoreApplication::processEvents();
    ReadOwnStoreRow();
    // Set a second time because the message takes its time from the store record, which the read
    // above may have changed.
    if (view) view->setMessage(Message());
    if (WaitMode == CountDown) return countDown(view);
    if (WaitMode == WaitForStart || WaitMode == WaitForEnd) return waitForWindow(view);
    return !Canceled;
}

bool pellAutoPoll::countDown(pellAutoPollView* view) {
    // A Duration of 0 or less skips the loop, and the wait is over at once.
    for (int n = Duration; n >= 1 && !ended(); --n) {
        if (view) view->setCount(QString::number(n));
        for (int slice = 0; slice < 8 && !ended(); ++slice) pauseSlice(gSliceMs);
    }
    if (view) view->setCount(QStringLiteral("..."));
    return !Canceled;
}

void pellAutoPoll::logWait() const {
    // Nobody may be there to read the wait window: the log says once what the run waits
    // for and until when, so a waiting run is told from a hung one.
    const auto& rec = zolDBRK_Store::gStoreRec;
    pellLog::WriteLog(QStringLiteral("PELLPOLL"), Message() + QStringLiteral(" (polling window ") +
                                                      pellPell_Ops::FormatHHMM(rec.PollAfter) + QStringLiteral(" to ") +
                                                      pellPell_Ops::FormatHHMM(rec.PollBefore) + QLatin1Char(')'));
}

bool pellAutoPoll::waitForWindow(pellAutoPollView* view) {
    Q_UNUSED(view);
    const auto& rec = zolDBRK_Store::gStoreRec;
    // Copies, so a store record changed by an event during the wait does not move the time waited
    // for.
    const QString start = rec.PollAfter, end = rec.PollBefore;
    // A day and a minute always brings the start or the end round again.
    QElapsedTimer limit;
    limit.start();
    constexpr qint64 kDayAndMinuteMs = (24LL * 60 + 1) * 60 * 1000;
    auto minuteNow = [] {
        const QTime t = pellPell_Ops::Now().time();
        return t.hour() * 60 + t.minute();
    };
    if (WaitMode == WaitForStart) {
        // An alarm at the start time. Inside a true window the start has come already; a
        // store without a start time has nothing to wait for.
        const auto s = pellPell_Ops::MinutesOfHHMM(start), e = pellPell_Ops::MinutesOfHHMM(end);
        // Equal start and end times do not count as being inside a window: the wait then goes on
        // to the start minute itself.
        if (!s || (e && *e != *s && pellPell_Ops::IsInPollingWindow(start, end))) return !Canceled;
        // The alarm rings when the clock reaches the start minute, also when a slice runs
        // over it.
        int last = minuteNow();
        if (last == *s) return !Canceled;
        logWait();
        while (!ended() && limit.elapsed() < kDayAndMinuteMs) {
            pauseSlice(gSliceMs);
            const int now = minuteNow();
            // Minutes modulo a day, so midnight needs no case of its own. With the start at 00:00
            // (0), last 23:59 (1439) and now 00:01 (1), passed is 2 and toStart is 1: the start
            // lies within the step and the wait ends, though 00:00 was never read.
            const int passed = (now - last + 1440) % 1440, toStart = (*s - last + 1440) % 1440;
            if (passed > 0 && toStart > 0 && toStart <= passed) break;
            last = now;
        }
        return !Canceled;
    }
    if (!ended() && !pellPell_Ops::IsPollingWindowOver(start, end)) logWait();
    while (!ended() && !pellPell_Ops::IsPollingWindowOver(start, end) && limit.elapsed() < kDayAndMinuteMs)
        pauseSlice(gSliceMs);
    // Reaching the time limit gives the same True as the end of the window.
    return !Canceled;
}

void pellAutoPoll::Cancel() {
    QCoreApplication::processEvents();
    // A refusal stores False, so the wait goes on.
    Canceled = pellGlobal::MayCancel();
}
