/*
 * Exchanges zip files between the hub and its stores over FTP (letter I) or SFTP (letter F).
 * RunTask goes through RunWebTask and ShowWebForm to RunHubWebPoll, which either walks the Stores
 * table or works off the call list. Both walks end in PollStore, which connects, uploads and
 * downloads for one store. That store is passed in shared state: Web::gsWebStore must be set
 * before PollStore, and Web::giWebMaxTrys before PollStoreWithRetries. zolDBRK_Store::gStoreRec
 * holds one row at a time, so values needed across table reads are copied out first.
 */
#include "exchange/pellHub_Web.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/zolError.h"
#include "exchange/pellAutoPoll.h"
#include "exchange/pellCallList.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellRunAll_Frame.h"
#include "exchange/pellTaskList.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellSFTP.h"
#include "transport/pellWeb_wMabry_Ops.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pellHub_Web {

namespace F = pellRunAll_Frame;
namespace G = pellGlobal;
namespace Web = pellWeb_wMabry_Ops;

Parameters gParameters;
// Set by ShowWebForm before the exchange starts, from the row then in gStoreRec.
QString gsCurrentPollingMethod;

namespace {

// With no show callback set, the exchange runs without a window.
WebForm gForm;
// True only while gForm.show is running. CloseWebForm is called from inside the exchange and
// learns from it whether there is a window to close.
bool gFormShown = false;
int gRetryPauseForTests = -1;  // below 0: the setting's
int gClosePauseMs = 1000;

constexpr int kDefaultRetrySeconds = 5 * 60;

// The wait after a failed connection of the automatic exchange: the setting PELL /
// WebRetrySeconds (5 minutes when missing or unreadable), never below 0.
qint64 retryPauseMs() {
    // 0 is a valid test value and means no wait at all.
    if (gRetryPauseForTests >= 0) return gRetryPauseForTests;
    const QString v = rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"),
                                              QStringLiteral("WebRetrySeconds"), QString::number(kDefaultRetrySeconds));
    bool ok = false;
    const qint64 seconds = v.trimmed().toLongLong(&ok);
    // Capped at one day: "90" gives 90000 ms, "100000" gives 86400000, and "abc" or "-5" falls
    // back to 300000.
    return (ok && seconds >= 0 ? std::min<qint64>(seconds, 24 * 60 * 60) : kDefaultRetrySeconds) * 1000;
}

// The wait as the log says it: whole minutes, whole seconds, or milliseconds.
QString waitText(qint64 ms) {
    const auto unit = [](qint64 n, const char* one) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(one) + (n == 1 ? QString() : QStringLiteral("s"));
    };
    // 300000 reads "5 minutes", 90000 "90 seconds" and 1500 "1500 ms". The test for ms > 0 makes a
    // zero wait read "0 seconds" instead of "0 minutes".
    if (ms > 0 && ms % 60000 == 0) return unit(ms / 60000, "minute");
    if (ms % 1000 == 0) return unit(ms / 1000, "second");
    return QString::number(ms) + QStringLiteral(" ms");
}

// Reads whatever row was loaded last, so a caller that needs the letter beyond the next table read
// must keep a copy.
QString letter() { return zolDBRK_Store::gStoreRec.PollMethod.trimmed().toUpper(); }

// Text that rk_Conv::Val rejects with a zolRuntimeError counts as 0, which PollStore takes as "no
// store number".
double valueOf(const QString& text) {
    try {
        return rk_Conv::Val(text.trimmed());
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

// A store number as the file names carry it: four digits ("0012").
QString fourDigits(const QString& store) { return pellMessage::FormatStoreNumber(qint64(valueOf(store))); }

// A store number as it is shown: without leading zeros or blanks.
QString shownNumber(const QString& store) { return QString::number(qint64(valueOf(store))); }

// The index is checked against the table definitions before it is used. False means there is no
// Stores table to read, and both modes then fail.
bool storesTableReady() {
    const auto& defs = ZolDBRK_MSDE::gTableDefs();
    if (static_cast<size_t>(G::kStoresTable) >= defs.size() || defs[G::kStoresTable].TableName.isEmpty()) return false;
    zolDBRK_Store::OpenStoreTable(G::kStoresTable);
    return true;
}

bool ended() { return Web::gbWebCancel || G::gbCancel || pellAutoPoll::gbEnd || pellMain::ProgramEnding(); }

// The wait after a failed connection: it ends early on Cancel, Stop, the end of the
// program or the end of the polling window.
void retryPause(qint64 pauseMs, const QString& start, const QString& end) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < pauseMs && !ended() && !pellPell_Ops::IsPollingWindowOver(start, end)) {
        pellDisplay::yieldOnce();
        // Sleeps in slices of at most 100 ms, so a stop is noticed quickly: 250 ms left becomes
        // 100, 100 and 50. The lower bound of 0 matters because the yield can run past the pause,
        // and a negative value would turn into a huge unsigned sleep.
        QThread::msleep(std::min<qint64>(100, std::max<qint64>(pauseMs - t.elapsed(), 0)));
    }
}

// A polling window is one whose both ends read as times of day.
bool hasWindow(const QString& start, const QString& end) {
    // One unreadable end is enough to mean no window; RunAutoExchange then limits itself by
    // passes.
    return pellPell_Ops::MinutesOfHHMM(start).has_value() && pellPell_Ops::MinutesOfHHMM(end).has_value();
}

bool yes(const QString& value) { return value == QLatin1String("Y"); }

}  // namespace

// Starts from an empty struct so nothing survives from an earlier task line. RunHubWebPoll calls
// it again, so the exchange also finds its values when it is not started through RunWebTask.
void ReadParameters() {
    Parameters& p = gParameters;
    p = Parameters{};
    p.dataPath = F::ReadDataPath();
    p.exportPath = F::ReadFolder(QStringLiteral("EXPORTPATH="), true);
    p.importPath = F::ReadFolder(QStringLiteral("IMPORTPATH="), true);
    p.webFile = F::Param(QStringLiteral("WEBFILE="));
    if (p.webFile.trimmed().isEmpty()) p.webFile = Web::kLogonFile;
    p.upload = pellTaskList::YesNoOption(G::gsTaskParameters, QStringLiteral("UPLOAD="));
    p.dnload = pellTaskList::YesNoOption(G::gsTaskParameters, QStringLiteral("DNLOAD="));
    p.startTime = F::Param(QStringLiteral("STARTTIME="));
    p.manual = F::Param(QStringLiteral("MANUAL="));
    p.store = F::Param(QStringLiteral("STORE="));
    // Without STORE= the site's own number stands in.
    if (p.store.trimmed().isEmpty()) p.store = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
}

void SetWebForm(WebForm form) { gForm = std::move(form); }

// Returns the exchange's result, or false if the form's show never calls run. The callback refers
// to locals of this method, so show must be finished with it by the time it returns. Unattended
// runs skip the form and call the exchange directly.
bool ShowWebForm(const QString& siteFlag, const QString& store, const std::function<bool()>& exchange) {
    gsCurrentPollingMethod = letter() == QLatin1String("F") ? QStringLiteral("SFTP") : QStringLiteral("FTP");
    bool result = false;
    const auto run = [&] { result = exchange(); };
    if (gForm.show && !G::gbUnattended) {
        gFormShown = true;
        gForm.show(siteFlag, store, run);
        gFormShown = false;
    } else {
        run();
    }
    return result;
}

// Called while gForm.show is still running. It keeps the window up for gClosePauseMs, yielding
// between short sleeps, and then asks it to close. Without a window it returns at once, so
// unattended runs lose no time here.
void CloseWebForm() {
    if (!gFormShown) return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < gClosePauseMs) {
        pellDisplay::yieldOnce();
        QThread::msleep(20);
    }
    if (gForm.close) gForm.close();
}

void InstallTransportHooks() {
    Web::Hooks h;
    // The task code is read at each call, so a line is logged under the task running at that
    // moment.
    h.log = [](const QString& text) { pellLog::WriteLog(G::gsTaskCode, text); };
    h.yield = [] { pellDisplay::yieldOnce(); };
    Web::SetHooks(std::move(h));
}

// Shared frame for either site: siteFlag "H" is the hub, and any other value is shown as a store.
// The exchange passed in does the actual work and decides the result.
bool RunWebTask(const QString& siteFlag, const std::function<bool()>& exchange) {
    InstallTransportHooks();
    // A cancel left over from an earlier run would otherwise stop the walks before their first
    // store.
    Web::gbWebCancel = false;
    const QString site = siteFlag == QLatin1String("H") ? QStringLiteral("HUB") : QStringLiteral("STORE");
    pellMessage::ShowTaskHeader(QStringLiteral("Web Poll"), site);
    ReadParameters();
    const bool ok = ShowWebForm(siteFlag, QString::number(zolDBRK_Common::gCommonRec.StoreNumber), exchange);
    pellMessage::ShowTaskResult(QStringLiteral("Web Poll"), QStringLiteral("Completed"), ok);
    return ok;
}

bool RunTask() { return RunWebTask(QStringLiteral("H"), RunHubWebPoll); }

bool RunHubWebPoll() {
    ReadParameters();
    // The automatic exchange needs both a blank MANUAL= and the mode "UA"; any other combination
    // walks the Stores table.
    const bool manual = !gParameters.manual.trimmed().isEmpty() || G::goPoll_Parameter.Mode != QLatin1String("UA");
    const bool ok = manual ? RunManualWebMode() : RunAutoExchange();
    CloseWebForm();
    return ok;
}

bool RunManualWebMode() {
    const Parameters& p = gParameters;
    bool result = true;
    Web::ClearWebStatus();
    if (!storesTableReady()) result = false;  // nothing could be walked
    else {
        const int own = zolDBRK_Common::gCommonRec.StoreNumber;
        const bool one = !p.manual.trimmed().isEmpty();
        bool found = false;  // a store of MANUAL= was polled (or its logon line looked for)
        auto& rec = zolDBRK_Store::gStoreRec;
        try {
            for (bool row = ZolDBRK_MSDE::DBOperation(G::kStoresTable, opGetFirst, 0); row && !Web::gbWebCancel;
                 row = ZolDBRK_MSDE::DBOperation(G::kStoresTable, opGetNext, 0)) {
                // Numbers are compared by value, so "0012" in the table matches MANUAL=12.
                const double number = valueOf(rec.StoreNumber);
                const QString method = rec.PollMethod.trimmed().toUpper();
                if (number == own || (method != QLatin1String("I") && method != QLatin1String("F"))) continue;
                if (one && number != valueOf(p.manual)) continue;
                // Only FTP stores need a logon line. A missing one fails the run, but a walk over
                // all stores carries on with the next row.
                if (method != QLatin1String("F") && !Web::ReadLogonInfo(p.dataPath, int(number), p.webFile)) {
                    found = true;
                    result = false;
                    if (one) break;
                    continue;
                }
                // PollStore builds its file masks from this, so it must be set before the call.
                Web::gsWebStore = shownNumber(rec.StoreNumber);
                Web::giWebMaxTrys = rec.MaxTrys;
                found = true;
                // A try again is this store's: what an earlier store failed stays failed.
                bool polled = false;
                for (;;) {
                    Web::ShowWebStatus(QStringLiteral("Begin Manual Web Mode"), false, true);
                    Web::ShowWebStatus(QStringLiteral("Polling Store #") + Web::gsWebStore, false, true);
                    polled = PollStore(method);
                    // Only a failed connection leads to another try. A store that was reached but
                    // whose transfer failed is not polled again here.
                    if (Web::IsWebConnected(method)) break;
                    if (G::goPoll_Parameter.Mode == QLatin1String("UA") || Web::gbWebCancel) break;
                    // Unattended runs answer No, so no run without a user waits here.
                    if (!rk_Prompt::askYesNo(QStringLiteral("Do You Want To Try Again?"), QStringLiteral("Poll Failed"), false))
                        break;
                }
                if (!polled) result = false;
                if (one) break;
            }
            if (one && !found) {
                // A MANUAL= store that this walk cannot poll polls nothing: said, and failed.
                Web::ShowWebStatus(QStringLiteral(" - Store #") + shownNumber(p.manual) +
                                       QStringLiteral(" Is Not A Web Store Of The Stores Table (FTP \"I\" or SFTP \"F\")"),
                                   false, true);
                result = false;
            }
        } catch (const std::exception&) {
            // A read that fails ends the walk, as the end of the table does.
            result = false;
        }
        // PollStore leaves its connection open, so it is closed once here, also after a read that
        // threw.
        Web::DisconnectFtp();
    }
    Web::ShowWebStatus(QStringLiteral("End Manual Web Mode"), false, true);
    return result;
}

bool RunAutoExchange() {
    const Parameters& p = gParameters;
    // Each exit of this method goes through here, so the log gets its closing line however the run
    // ends.
    const auto end = [](bool ok) {
        pellLog::WriteLog(G::gsTaskCode, QStringLiteral("End Auto Exchange Mode"));
        return ok;
    };
    if (!storesTableReady()) return end(false);
    // If the own row cannot be read, the letter stays empty and the check below ends the run.
    QString start = QStringLiteral("0"), stop = QStringLiteral("0"), own;
    int ownTries = 1;
    if (pellAutoPoll::ReadOwnStoreRow()) {
        start = zolDBRK_Store::gStoreRec.PollAfter;
        stop = zolDBRK_Store::gStoreRec.PollBefore;
        own = letter();
        ownTries = zolDBRK_Store::gStoreRec.MaxTrys;
    }
    // The hub's own row's letter names the transport of every call of the walk, read
    // once: building the call list and each store's polling read other rows.
    if (own != QLatin1String("I") && own != QLatin1String("F")) {
        pellLog::WriteLog(G::gsTaskCode, QStringLiteral(" - The Hub's Own Stores Row Names No Web Transport"));
        return end(false);
    }
    // No call list means nothing to do, which counts as success.
    if (!pellCallList::SelectStoresToPoll(own)) return end(true);
    Web::ClearWebStatus();
    Web::ShowWebStatus(QStringLiteral("Begin Web Auto Exchange Mode"), false, true);
    const bool sftp = own == QLatin1String("F");
    // One logon, under the hub's own number, serves the whole walk; the manual mode looks up a
    // line for each store instead.
    if (own != QLatin1String("F") &&
        !Web::ReadLogonInfo(p.dataPath, zolDBRK_Common::gCommonRec.StoreNumber, p.webFile)) {
        pellLog::WriteLog(G::gsTaskCode, QStringLiteral(" - Missing Hub's Internet Log on Info"));
        return end(false);
    }
    if (!Web::WaitForStartTime(p.startTime)) return end(false);
    // The walk ends at the polling window's end; a row without a window bounds it by its
    // Max Tries instead (one pass at least), so no unattended run goes on for ever.
    const bool window = hasWindow(start, stop);
    // 0 stands for no limit on passes, since the window ends the walk. Without a window, a Max
    // Tries of 3 gives 3 passes, and 0 or less gives 1.
    const int passes = window ? 0 : std::max<int>(1, ownTries);
    const qint64 pauseMs = retryPauseMs();
    pellLog::WriteLog(G::gsTaskCode,
                      window ? QStringLiteral(" - The walk ends at the polling window's end (") + stop.trimmed() +
                                   QStringLiteral(")")
                             : QStringLiteral(" - No polling window in the hub's own Stores row: the walk ends after ") +
                                   QString::number(passes) + (passes == 1 ? QStringLiteral(" pass") : QStringLiteral(" passes")) +
                                   QStringLiteral(" over the call list (its Max Tries)"));
    // This is the shared list itself. Removing an entry marks its store as done, so whatever
    // remains at the end was not polled successfully.
    auto& list = pellCallList::goPollList;
    bool over = false;
    for (int pass = 1; !list.isEmpty() && !over; ++pass) {
        const bool lastPass = passes > 0 && pass >= passes;
        bool anyDone = false, paused = false;
        // The keys of this pass in ascending order; past the last the walk starts again
        // from the first entry still waiting.
        const QList<int> keys = list.keys();
        for (qsizetype k = 0; k < keys.size(); ++k) {
            // The keys are a copy, so removing an entry from the list does not disturb this loop.
            const int key = keys.at(k);
            const auto entry = list.value(key);
            bool connected = false;
            // Tried before PollStoreWithRetries, so a dead connection costs a wait and not the
            // store's own tries. After the wait the walk goes on to the next entry; this one comes
            // up again in the next pass.
            if (sftp) connected = pellSFTP::Connect();
            else if (own == QLatin1String("I")) connected = Web::ConnectFtp();
            if (connected) {
                Web::gsWebStore = shownNumber(entry->Store());
                // A blank or zero value allows no attempt at all, and the store then stays on the
                // list.
                Web::giWebMaxTrys = qint16(valueOf(entry->MaxTrys()));
                if (PollStoreWithRetries(own)) {
                    list.remove(key);
                    anyDone = true;
                }
            } else if (lastPass && k + 1 == keys.size()) {
                Web::ShowWebStatus(QStringLiteral("Failed to connect."), false, true);
            } else {
                // The line says the wait that follows.
                Web::ShowWebStatus(QStringLiteral("Failed to connect. Retry  in ") + waitText(pauseMs) + QStringLiteral("..."),
                                   false, true);
                retryPause(pauseMs, start, stop);
                paused = true;
            }
            over = ended() || pellPell_Ops::IsPollingWindowOver(start, stop);
            if (over) break;
        }
        // Leaves before the wait below, which only makes sense when another pass follows.
        if (lastPass) break;
        // A pass in which no store went waits as a failed connection does (unless it has
        // just waited), so a store that keeps failing is not called again at once.
        if (!over && !anyDone && !paused && !list.isEmpty()) {
            Web::ShowWebStatus(QStringLiteral("No Store Polled. Retry  in ") + waitText(pauseMs) + QStringLiteral("..."),
                               false, true);
            retryPause(pauseMs, start, stop);
            over = ended() || pellPell_Ops::IsPollingWindowOver(start, stop);
        }
    }
    if (!sftp) Web::DisconnectFtp();
    if (!Web::gbWebCancel) Web::ShowWebStatus(QStringLiteral("No More Stores To Poll"), false, true);
    // Every store left is named: the run fails for them.
    for (const int key : list.keys())
        pellLog::WriteLog(G::gsTaskCode, QStringLiteral(" - Store #") + shownNumber(list.value(key)->Store()) +
                                             QStringLiteral(" Was Not Reached"));
    // Success needs an empty list, so a walk cut short by the window or a cancel fails if stores
    // remain.
    return end(list.isEmpty());
}

// Makes up to Web::giWebMaxTrys attempts with no pause between them, and stops at the first
// success.
bool PollStoreWithRetries(const QString& method) {
    bool ok = false;
    for (int attempt = 1; attempt <= Web::giWebMaxTrys; ++attempt) {
        Web::ShowWebStatus(QString::number(attempt) + QStringLiteral(" of ") + QString::number(Web::giWebMaxTrys) +
                               QStringLiteral(" for Store #") + Web::gsWebStore,
                           false, true);
        ok = PollStore(method);
        // A cancel wins even over an attempt that just succeeded, so the caller keeps the store on
        // its list.
        if (Web::gbWebCancel) return false;
        if (ok) break;
    }
    if (ok) Web::ShowWebStatus(QStringLiteral("Hub Web Poll Completed"), false, true);
    return ok;
}

bool PollStore(const QString& method) {
    const Parameters& p = gParameters;
    pellPolling_Status_ops::StartTiming();
    bool connected = false;
    if (method == QLatin1String("I")) connected = Web::ConnectFtp();
    else if (method == QLatin1String("F")) connected = pellSFTP::Connect();
    bool result = false;
    if (connected) {
        // Store 12 gives the upload mask "HB*0012.ZIP". With number 0 the digits are left out, and
        // "HB*.ZIP" matches the batches of all stores.
        const bool none = valueOf(Web::gsWebStore) == 0;
        const QString st = none ? QString() : fourDigits(Web::gsWebStore);
        // A direction that was not asked for counts as succeeded, so with both off the result is
        // simply whether the connection worked.
        bool up = true;
        if (yes(p.upload))
            up = Web::UploadFiles(p.exportPath, QStringLiteral("HB*") + st + QStringLiteral(".ZIP"), false, method);
        bool down = true;
        // Downloads are tried even when the upload failed; only a cancel skips them.
        if (yes(p.dnload) && !Web::gbWebCancel) {
            if (method == QLatin1String("I")) {
                const bool stores = Web::DownloadFiles(p.importPath, QStringLiteral("ST*") + st + QStringLiteral(".ZIP"));
                const QString hub = fourDigits(QString::number(zolDBRK_Common::gCommonRec.StoreNumber));
                // The download stands before "&& stores" so that it runs even when the ST files
                // failed; the other way round, short-circuiting would skip it.
                down = Web::DownloadFiles(p.importPath, QStringLiteral("HBXD*") + hub + QStringLiteral(".ZIP*")) && stores;
            } else {
                QString names;
                bool failed = false;
                // SFTP reports failure through the flag, and its mask expects names ending in
                // ".ZIP.ZOL".
                pellSFTP::DownloadMatchingFiles(QStringLiteral("ST*") + st + QStringLiteral(".ZIP.ZOL"), p.importPath, names,
                                                &failed);
                down = !failed;
            }
        }
        result = up && down;
    }
    // Reached on failed connections too, so each StartTiming gets its StopTiming.
    pellPolling_Status_ops::StopTiming();
    return result;
}

// A negative value brings the setting back into use.
void SetRetryPauseForTests(int ms) { gRetryPauseForTests = ms; }
void SetClosePauseForTests(int ms) { gClosePauseMs = ms; }

// Restores this namespace's startup values and drops the form callbacks. The hooks and the cancel
// flag held by Web are left as they are.
void reset() {
    gParameters = Parameters{};
    gsCurrentPollingMethod.clear();
    gForm = WebForm{};
    gFormShown = false;
    gRetryPauseForTests = -1;
    gClosePauseMs = 1000;
}

}  // namespace pellHub_Web
