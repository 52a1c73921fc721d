/*
 * Carries out a store's web session: logon, connect, upload, download, disconnect. RunTask hands
 * RunStoreWebPoll to pellHub_Web's runner; the manual and the unattended road meet in poll, which
 * reaches PollWeb only after the logon was read. Parameters and window are pellHub_Web's, and the
 * store's PollMethod letter decides the transport.
 */
#include "exchange/pellStore_Web.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHub_Web.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellSFTP.h"
#include "transport/pellWeb_wMabry_Ops.h"

namespace pellStore_Web {

namespace Hub = pellHub_Web;
namespace Web = pellWeb_wMabry_Ops;

namespace {

QString letter() { return zolDBRK_Store::gStoreRec.PollMethod.trimmed().toUpper(); }

// A store text that Val refuses with zolRuntimeError counts as store 0 instead of ending the poll.
int storeNumber() {
    try {
        return int(rk_Conv::Val(Hub::gParameters.store.trimmed()));
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

// The logon line of an FTP store; an SFTP store has none (its settings are its own).
bool readLogon() {
    if (letter() == QLatin1String("F")) {
        // PollWeb puts gsWebStore into its file patterns, so a value left by an earlier logon must
        // not survive here.
        Web::gsWebStore.clear();
        return true;
    }
    const Hub::Parameters& p = Hub::gParameters;
    return Web::ReadLogonInfo(p.dataPath, storeNumber(), p.webFile);
}

bool poll(bool unattended) {
    if (!readLogon()) {
        Web::ShowWebStatus(QStringLiteral("End Store's Web Poll"), false, true);
        return false;
    }
    Web::ShowWebStatus(QStringLiteral("Begin Store's Web Poll"), false, true);
    bool result = false;
    if (unattended) {
        Web::ShowWebStatus(QStringLiteral("Store #") + QString::number(storeNumber()) + QStringLiteral(" Polling Web"), false,
                           false);
        // When the wait returns false the poll is skipped and the result stays false.
        if (Web::WaitForStartTime(Hub::gParameters.startTime)) result = PollWeb();
    } else {
        Web::ShowWebStatus(QStringLiteral("Polling Web"), false, false);
        result = PollWeb();
    }
    Web::ShowWebStatus(QStringLiteral("End Store's Web Poll"), false, true);
    return result;
}

}  // namespace

bool RunTask() { return Hub::RunWebTask(QStringLiteral("S"), RunStoreWebPoll); }

bool RunStoreWebPoll() {
    const bool ok = pellGlobal::gbUnattended ? RunAutoStoreWebPoll() : RunManualStoreWebPoll();
    Hub::CloseWebForm();
    return ok;
}

bool RunManualStoreWebPoll() { return poll(false); }
bool RunAutoStoreWebPoll() { return poll(true); }

bool PollWeb() {
    const Hub::Parameters& p = Hub::gParameters;
    const QString method = letter();
    const QString st = Web::gsWebStore.trimmed();
    bool connected = false;
    if (method == QLatin1String("F")) connected = pellSFTP::Connect();
    else if (method == QLatin1String("I")) connected = Web::ConnectFtp();
    bool result = false;
    if (connected) {
        // A step that was not asked for counts as done. A failed upload does not stop the
        // download, but both must succeed for a true result.
        bool up = true;
        if (p.upload == QLatin1String("Y"))
            up = Web::UploadFiles(p.exportPath, QStringLiteral("ST*") + st + QStringLiteral(".ZIP; HBXD*.ZIP"), false, method);
        bool down = true;
        if (p.dnload == QLatin1String("Y")) {
            if (!Web::IsWebConnected(method)) down = false;
            // An SFTP store's receive-all runner fetches the hub's files itself.
            else if (method != QLatin1String("F"))
                down = Web::DownloadFiles(p.importPath, QStringLiteral("HB*") + st + QStringLiteral(".ZIP*"));
        }
        result = up && down;
    }
    Web::DisconnectFtp();
    return result;
}

}  // namespace pellStore_Web
