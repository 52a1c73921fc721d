/*
 * Exchanges files with a store's web site and reports each step to the status list and the log.
 * The usual order is ReadLogonInfo, ConnectFtp, UploadFiles or DownloadFiles, then DisconnectFtp;
 * the logon, the session and its flags are shared by the whole unit, so there is one session at a
 * time. Transport "I" uses that FTP session, while "F" hands each file to pellSFTP. Names travel
 * between the steps in list files on disk, and files arrive under a temporary name before they
 * take their own. Status messages let waiting events run, so the cancel flag can change in the
 * middle of a batch.
 */
#include "transport/pellWeb_wMabry_Ops.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Messages.h"
#include "common/rk_Secret.h"
#include "common/rk_Text.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "station/clsUserLogin.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/cFTP.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellSFTP.h"
#include "transport/pellServer_Poll_Ops.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <memory>

namespace pellWeb_wMabry_Ops {

// The [STORE] text of the logon line looked at last; after a successful ReadLogonInfo it belongs
// to the line that matched.
QString gsWebStore;
qint16 giWebMaxTrys = 0;
// True while gFtp holds an open connection, even if changing to the store's folder failed;
// gbWebConnected needs both to succeed.
bool gbFtpSession = false;
bool gbWebConnected = false;
// Read between the files of a batch and while waiting for the start time, so a file in progress is
// finished first. Only reset() clears it in this unit.
bool gbWebCancel = false;

namespace {

// This run's list as it wrote it; a list that is not says so (`said` and the reason) and
// fails the batch (`result`), and gives nothing.
QStringList listAsWritten(const QString& list, const QString& said, bool& result);

namespace Lists = pellExportFiles_Ops;

// The password stays here as the file has it; ConnectFtp opens it into a local variable for the
// moment of connecting.
LogonInfo gLogon;
Hooks gHooks;
// Not owned. Whoever installs a list must set it back to null before destroying it, as each status
// line goes through this pointer. Null means a run without a form.
pellStatusList* gStatusList = nullptr;
std::unique_ptr<cFTP> gFtp;
QString gLastError;
std::function<QDateTime()> gClock;
// ConnectFtp blocks its thread for this long after connecting; 0 skips the pause.
int gConnectPauseMs = 1000;

QDateTime now() { return gClock ? gClock() : rk_DateTime::gfd_Now(); }

// An installed hook replaces Qt's event processing altogether. With neither a hook nor an
// application object, nothing happens.
void yieldOnce() {
    if (gHooks.yield) gHooks.yield();
    else if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void logLine(const QString& text) {
    if (gHooks.log) gHooks.log(text);
}

// A server's name as it may be shown: its control characters as "?", so a hostile name
// cannot forge further lines of the log.
QString printable(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('?');
    return out;
}

QString transportLetter() { return zolDBRK_Store::gStoreRec.PollMethod.trimmed().toUpper(); }

// Keeps the session's last error text, so it must run before gFtp is reset. It returns false in
// order to end an || chain as a failure.
bool failFtp() {
    if (gFtp) gLastError = gFtp->GetLastErrorMessage();
    return false;
}

// Ignores case, so "A.ZIP" and "a.zip" count as the same file. The pointer leads into `items` and
// is good only while that list lives unchanged.
const cDirItem* findNoCase(const QList<cDirItem>& items, const QString& name) {
    for (const cDirItem& item : items)
        if (item.Filename.compare(name, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

// None is kept apart from Failed because DownloadFiles accepts an empty site as a success.
enum class Listing { Found, None, Failed };

// PELLRECV.LST from the remote names matching `pattern`; names that may not become a
// local file are refused and left out.
Listing listRemote(const QString& pattern, int* refused) {
    *refused = 0;
    ShowWebStatus(QStringLiteral("Getting Web Site's File List..."), false, false);
    // The earlier list goes before the search, so a search that fails does not leave old names to
    // be fetched.
    rk_WorkFiles::RemoveOwnList(Lists::ListPath(Lists::kRemoteList));
    QList<cDirItem> found;
    if (gFtp && gbFtpSession && !gFtp->FindFiles(pattern, found)) {
        failFtp();
        ShowWebStatus(QStringLiteral("File List Error: ") + gLastError, false, true);
        return Listing::Failed;
    }
    QStringList names;
    for (const cDirItem& item : found) {
        if (!IsBareName(item.Filename)) {
            ShowWebStatus(QStringLiteral("Refused File: ") + printable(item.Filename), true, true);
            // The other names are still listed; the count lets DownloadFiles report the batch as
            // failed.
            ++*refused;
            continue;
        }
        names << item.Filename;
    }
    if (names.isEmpty()) {
        ShowWebStatus(QStringLiteral("File List Error: Files Not exist"), false, true);
        return Listing::None;
    }
    if (!Lists::WriteRemoteFileList(names)) {
        ShowWebStatus(QStringLiteral("File List Error: ") + Lists::kRemoteList, false, true);
        return Listing::Failed;
    }
    return Listing::Found;
}

}  // namespace

QString LogonValue(const QString& line, const QString& key) {
    // The value runs up to the next "[", where the following key begins: in "[STORE]0012
    // [FOLDER]in" the key [STORE] gives "0012".
    return rk_Text::gfs_ValueAfterKey(line, key, QStringLiteral("[")).trimmed();
}

LogonInfo ParseLogonLine(const QString& line) {
    LogonInfo i;
    i.store = LogonValue(line, QStringLiteral("[STORE]"));
    i.folder = LogonValue(line, QStringLiteral("[FOLDER]"));
    i.address = LogonValue(line, QStringLiteral("[ADDRESS]"));
    i.userId = LogonValue(line, QStringLiteral("[USERID]"));
    i.password = LogonValue(line, QStringLiteral("[PASSWORD]"));
    i.port = LogonValue(line, QStringLiteral("[PORT]"));
    i.actConnect = LogonValue(line, QStringLiteral("[ACTCONNECT]"));
    return i;
}

QString LogonLine(const LogonInfo& info, bool* ok) {
    QString sealed = info.password;
    // A password that is already sealed is written as it is; sealing it again would make it
    // unreadable after a single opening.
    if (!sealed.isEmpty() && !rk_Secret::IsSealed(sealed)) sealed = rk_Secret::Seal(sealed);
    // An empty result for a password that is not empty means sealing failed. No line is produced
    // then, so the clear text does not reach the file. An empty password is accepted.
    const bool good = info.password.isEmpty() || !sealed.isEmpty();
    if (ok) *ok = good;
    if (!good) return {};
    // Store 12 is written as "0012"; mpWriteFtpLogon searches for exactly this form when it
    // replaces a store's line.
    const QString store = QStringLiteral("%1").arg(int(rk_Conv::Val(info.store)), 4, 10, QLatin1Char('0'));
    return QStringLiteral("[STORE]") + store + QStringLiteral(" [FOLDER]") + info.folder + QStringLiteral(" [ADDRESS]") +
           info.address + QStringLiteral(" [USERID]") + info.userId + QStringLiteral(" [PASSWORD]") + sealed +
           QStringLiteral(" [PORT]") + info.port + QStringLiteral(" [ACTCONNECT]") + info.actConnect + QLatin1Char(' ');
}

bool SaveLogonFile(const QString& path, const QStringList& kept, const LogonInfo& info) {
    bool ok = false;
    // The line is built before the file is touched, so a password that cannot be sealed leaves the
    // file unchanged.
    const QString line = LogonLine(info, &ok);
    if (!ok) return false;
    QByteArray bytes;
    // Blank lines are dropped on a rewrite, and each line kept gets a CR LF ending whatever it had
    // before.
    for (const QString& l : kept)
        if (!l.trimmed().isEmpty()) bytes += rk_Ansi::encode(l) + "\r\n";
    bytes += rk_Ansi::encode(line) + "\r\n";
    return rk_Files::gfb_SaveFileAtomic(path, bytes);
}

quint16 LogonPort(const QString& portText) {
    bool ok = false;
    const uint port = portText.trimmed().toUInt(&ok);
    // Empty, non-numeric or out-of-range text falls back to 21, the standard FTP control port:
    // "2121" is used as it is, "70000" gives 21.
    return ok && port >= 1 && port <= 65535 ? quint16(port) : quint16(21);
}

bool ActiveMode(const QString& actConnectText) {
    try {
        // Any number other than 0 selects active mode, not just 1.
        return rk_Conv::Val(actConnectText.trimmed()) != 0;
    } catch (const zolRuntimeError&) {
        return true;  // beyond a Double: a number, and not 0
    }
}

const LogonInfo& CurrentLogon() { return gLogon; }

// On false gLogon still holds the logon read before, so the result has to be checked before
// ConnectFtp is called.
bool ReadLogonInfo(const QString& dataFolder, int store, const QString& fileName) {
    QFile f(rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(dataFolder) + fileName));
    if (f.open(QIODevice::ReadOnly)) {
        const int ownStore = zolDBRK_Common::gCommonRec.StoreNumber;
        const QStringList lines = rk_Ansi::decode(f.readAll()).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            QString line = lines.at(n);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line.trimmed().isEmpty()) continue;
            try {
                gsWebStore = LogonValue(line, QStringLiteral("[STORE]"));
                const double number = rk_Conv::Val(gsWebStore);
                // The first line in file order wins, whether it carries the wanted store's number
                // or that of the site's own store from the Common row.
                if (number == store || number == ownStore) {
                    // The line is parsed completely before it is assigned, so an exception cannot
                    // leave gLogon half filled.
                    gLogon = ParseLogonLine(line);
                    return true;
                }
            } catch (const zolRuntimeError& e) {
                // A line that cannot be read is no store's: the next lines, and the next
                // stores of a walk, still find theirs.
                gsWebStore.clear();
                ShowWebStatus(rk_Messages::gfs_ReportUnreadableLine(f.fileName(), n + 1, e.description()), false, true);
            }
        }
    }
    ShowWebStatus(QStringLiteral("Log On Info is missing for Store #") + QString::number(store), false, true);
    return false;
}

bool ConnectFtp() {
    // An open session is reused without comparing it with gLogon. To reach another store's site,
    // DisconnectFtp must be called first.
    if (gbFtpSession) {
        gbWebConnected = true;
        return true;
    }
    gbWebConnected = false;
    logLine(QStringLiteral("Site: ") + gLogon.address);
    ShowWebStatus(QStringLiteral("Connecting To Web Site: ") + gLogon.address, false, false);
    bool opened = false;
    QString password = rk_Secret::Open(gLogon.password, &opened);
    if (!opened) {
        // Sealed under another user's key: nothing usable to send.
        ShowWebStatus(QStringLiteral("Log On Password cannot be read for Store #") + gLogon.store, true, true);
        return false;
    }
    gFtp = std::make_unique<cFTP>();
    gFtp->SetTransferBinary();
    if (ActiveMode(gLogon.actConnect)) gFtp->SetModeActive();
    else gFtp->SetModePassive();
    // Set before the connection is opened, so that the session has it from its first call on.
    gFtp->Yield = yieldOnce;
    const bool connected = gFtp->OpenConnection(gLogon.address, gLogon.userId, password, LogonPort(gLogon.port));
    // Overwrites this variable's clear text as soon as the connection attempt is over, whether it
    // succeeded or not.
    password.fill(QLatin1Char(' '));
    if (!connected) {
        // The error text has to be taken before the session object is destroyed on the next line.
        failFtp();
        gFtp.reset();
        gbFtpSession = false;
        return false;
    }
    gbFtpSession = true;
    // An empty folder needs no change of directory. If the change fails, the result is false but
    // the session stays open until DisconnectFtp or reset() drops it.
    const bool result = gLogon.folder.isEmpty() || gFtp->SetFTPDirectory(gLogon.folder) || failFtp();
    if (result) gbWebConnected = true;
    if (!gbWebCancel) ShowWebStatus(QStringLiteral("Connected: ") + gLogon.address, true, true);
    if (gConnectPauseMs > 0) QThread::msleep(gConnectPauseMs);
    return result;
}

void DisconnectFtp() {
    ShowWebStatus(QStringLiteral("Disconnecting From Web Site"), false, false);
    // gLogon is left alone, so ConnectFtp can open the same site again without reading the file.
    gFtp.reset();
    gbFtpSession = false;
}

QString LastFtpError() { return gLastError; }

bool UploadFiles(const QString& folder, const QString& patterns, bool /*rename*/, const QString& given) {
    // The walk's transport, read once: the files of one batch all go the same way.
    const QString letter = given.trimmed().isEmpty() ? transportLetter() : given.trimmed().toUpper();
    ShowWebStatus(QStringLiteral("Looking for Files To Send in ") + folder + QStringLiteral("..."), false, true);
    Lists::BuildSendList(folder, patterns);
    // Emptied before the first file goes, so the deletion at the end covers what this batch sent
    // and nothing from an earlier one.
    Lists::ClearKillList();
    // No list file means that nothing matched, which counts as a successful transfer.
    if (!rk_Files::gfb_FileExistsFso(Lists::ListPath(Lists::kSendList))) {
        ShowWebStatus(QStringLiteral("File Transfer - No Files Found To Send"), true, true);
        Lists::DeleteKillListFiles();
        return true;
    }
    ShowWebStatus(QStringLiteral("Sending Files..."), false, false);
    bool result = true;
    bool cancelled = false;
    // A list that cannot be accepted comes back empty with `result` already false; the loop is
    // skipped and the batch ends as failed.
    const QStringList paths = listAsWritten(Lists::kSendList, QStringLiteral("Unable To Read The Send List: "), result);
    for (const QString& path : paths) {
        if (letter != QLatin1String("I") && letter != QLatin1String("F")) {
            // No web transport: nothing goes, and that is no success.
            ShowWebStatus(QStringLiteral("Unable To Send File: ") + path, false, true);
            result = false;
            break;
        }
        if (letter == QLatin1String("I")) {
            // Over FTP the first failure ends the batch, unlike the SFTP branch below, where the
            // remaining files are still tried.
            if (!UploadFile(path)) {
                ShowWebStatus(QStringLiteral("Unable To Send File: ") + path, false, false);
                result = false;
                break;
            }
        } else if (letter == QLatin1String("F")) {
            // Every file goes encrypted; one that fails leaves the others to go.
            if (pellSFTP::SendEncrypted(path)) {
                try {
                    // The local file is removed by DeleteKillListFiles at the end, whereas
                    // UploadFile deletes its own file at once.
                    Lists::AddToKillList(path);
                } catch (...) {
                    // The file went; only the tidying of the export folder is lost.
                }
            } else {
                // Only a failure that begins with "Encrypt" gets its message here; any other just
                // marks the batch as failed.
                if (pellSFTP::LastError().startsWith(QStringLiteral("Encrypt")))
                    ShowWebStatus(QStringLiteral("Unable To Send File: ") + path, false, false);
                result = false;
            }
        }
        // Tested after the file is done, so the one under way when the user cancels is still
        // completed and listed.
        if (gbWebCancel) {
            cancelled = true;
            break;
        }
        yieldOnce();
    }
    if (!cancelled)
        ShowWebStatus(result ? QStringLiteral("File Transfer - Successful") : QStringLiteral("File Transfer - Failed"),
                      false, false);
    // Runs after a failure or a cancel as well, because files that did go must not be found and
    // sent again by the next batch.
    if (!Lists::DeleteKillListFiles()) {
        ShowWebStatus(QStringLiteral("Unable To Clear Files: The List Of Files Sent Is Not As Written"), true, true);
        result = false;
    }
    return result;
}

// Sends one file under a temporary name and then renames it, changing the final name when the
// server already has a file so called. The local file goes only after the rename has succeeded.
bool UploadFile(const QString& path) {
    const auto notSent = [&path] {
        failFtp();
        ShowWebStatus(QStringLiteral("Not Sent: ") + path, true, true);
        return false;
    };
    // Without a session there is nothing to ask the server with; the file stays in its folder for
    // a later run.
    if (!gFtp || !gbFtpSession) return notSent();
    const QString folder = rk_FileSearch::gfs_FolderPart(path);
    const QString name = rk_FileSearch::gfs_NamePart(path);
    QString sendName = name;
    QString localPath = path;
    QList<cDirItem> remote;
    // Without the server's list it cannot be known whether a copy there would be
    // overwritten: nothing is sent.
    if (!gFtp->FindFiles(QStringLiteral("*"), remote)) return notSent();
    // What a killed run of this machine left half sent is nobody's.
    for (const cDirItem& item : std::as_const(remote))
        if (Lists::IsDeadOwnersTemp(item.Filename)) gFtp->DeleteFTPFile(item.Filename);
    if (findNoCase(remote, name)) {
        if (name.endsWith(QLatin1String("ZIP"))) {
            // The server's copy waits for its receiver (another sender's of the same
            // minute, or an older one not fetched yet) and is never touched: this one
            // takes the next free name; with none free the file stays here.
            sendName = Lists::FreeZipName(name, [&remote](const QString& n) { return findNoCase(remote, n) != nullptr; });
            if (sendName.isEmpty()) return notSent();
        } else if (name.size() >= 4 && name.at(name.size() - 4).isDigit()) {
            // For a name of 23 characters the digit at index 19 is the fourth from the end: one
            // ending in "3EXP" keeps its first 19 characters and ends in "4OLD".
            sendName = name.left(19) + QString::number(qint64(rk_Conv::Val(name.mid(19, 1))) + 1) + QStringLiteral("OLD");
            localPath = rk_Files::gfs_AddBackslash(folder) + sendName;
            // The local file takes the new name before it is sent. If a file of that name already
            // exists here, nothing is renamed or sent.
            if (rk_Files::gfb_FileExistsFso(localPath) || !QFile::rename(path, localPath)) return notSent();
        }
    }
    yieldOnce();
    // The final name appears on the server only when the content is complete, so a receiver
    // searching for it does not pick up half a file.
    const QString temp = Lists::OwnedRemoteTemp(sendName);
    const auto freeNameNow = [&]() {
        // An FTP rename goes over what it meets: the server is asked again just before, so
        // a copy another sender placed meanwhile keeps its name too.
        if (!name.endsWith(QLatin1String("ZIP"))) return true;
        QList<cDirItem> now;
        if (!gFtp->FindFiles(QStringLiteral("*"), now)) return false;
        sendName = Lists::FreeZipName(sendName, [&now](const QString& n) { return findNoCase(now, n) != nullptr; });
        return !sendName.isEmpty();
    };
    // The order matters: transfer, look for a free name, rename. The first step that fails skips
    // the rest.
    if (!gFtp->SimpleFTPPutFile(localPath, temp) || !freeNameNow() || !gFtp->RenameFTPFile(temp, sendName)) {
        // The reason is saved before the clean-up, since deleting the temporary file is another
        // FTP call that could replace it.
        failFtp();
        gFtp->DeleteFTPFile(temp);
        ShowWebStatus(QStringLiteral("Not Sent: ") + path, true, true);
        return false;
    }
    ShowWebStatus(QStringLiteral("Sent: ") + path + Lists::PlacedAsText(name, sendName), true, true);
    // Reached only after the rename, when the server holds the file under its final name.
    // `localPath` is the renamed file in the "OLD" case.
    rk_Files::gp_KillIfExists(localPath);
    try {
        Lists::AddToKillList(localPath);
    } catch (...) {
        // The file is already gone here; the kill list only repeats that.
    }
    return true;
}

bool DownloadFiles(const QString& targetFolder, const QString& pattern) {
    int refused = 0;
    const Listing listing = listRemote(pattern, &refused);
    if (listing == Listing::Failed) return false;
    // An empty site is a success, unless names were refused; then files were there that could not
    // be taken.
    if (listing == Listing::None) return refused == 0;
    ShowWebStatus(QStringLiteral("Receiving Web Site's Files..."), false, false);
    bool result = refused == 0;
    // Reads back the list that listRemote has just written; one that is not as written gives no
    // names and a failed result.
    const QStringList names = listAsWritten(Lists::kRemoteList, QStringLiteral("File List Error: "), result);
    for (const QString& name : names) {
        // One file that fails does not stop the others, but the result stays false from then on.
        if (!DownloadFile(targetFolder, name)) result = false;
        if (gbWebCancel) break;
    }
    return result;
}

bool ListRemoteFiles(const QString& pattern) {
    int refused = 0;
    // False covers both an empty site and a failed search. On true the list file is there for the
    // caller to read.
    return listRemote(pattern, &refused) == Listing::Found;
}

bool DownloadFile(const QString& targetFolder, const QString& name) {
    // Checked here as well as in listRemote, because callers can pass a name that never went
    // through the list.
    if (!IsBareName(name)) {
        ShowWebStatus(QStringLiteral("Refused File: ") + printable(name), true, true);
        return false;
    }
    const QString target = rk_Files::gfs_AddBackslash(targetFolder) + name;
    // The data is received under this name, so a broken transfer does not leave part of a file
    // under the real one.
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(target);
    // A zip of its name waiting here unimported keeps its place: this one takes the next.
    QString placed;
    // Each step needs the one before it: an open session, the transfer, then the final place.
    // failFtp keeps the reason when the transfer is what failed.
    const bool received = gFtp && gbFtpSession &&
                          (gFtp->SimpleFTPGetFile(temp, name) || failFtp()) &&
                          Lists::PlaceReceivedZip(temp, target, &placed);
    if (!received) {
        QFile::remove(temp);
        ShowWebStatus(QStringLiteral("Not Received: ") + name, true, true);
        return false;
    }
    ShowWebStatus(QStringLiteral("Received: ") + name + Lists::PlacedAsText(name, placed), true, true);
    // The server's copy is deleted only once the file is in place here. The result is not looked
    // at, so a copy that stays behind does not undo the success.
    gFtp->DeleteFTPFile(name);
    return true;
}

bool IsWebConnected(const QString& given) {
    const QString letter = given.trimmed().isEmpty() ? transportLetter() : given.trimmed().toUpper();
    // The SFTP transport uses no session of this unit, so there is no connection to ask about, and
    // the cancel flag is not considered.
    if (letter == QLatin1String("F")) return true;
    // A cancel counts as not connected, even while the session is still open.
    return gbWebConnected && !gbWebCancel;
}

bool WaitForStartTime(const QString& startTime) {
    pellServer_Poll_Ops::ClockWait w;
    // Goes through now(), so a clock set by SetClockForTests drives the wait too.
    w.now = [] { return now().time(); };
    w.cancelled = [] { return gbWebCancel; };
    w.yield = yieldOnce;
    w.announce = [](const QString& at) { ShowWebStatus(QStringLiteral("Web Poll at ") + at + QStringLiteral("..."), false, false); };
    return pellServer_Poll_Ops::WaitUntilClock(startTime, w);
}

// The tab of an indented line goes to the list only; the log gets the bare text. The final yield
// runs waiting events, so callers must expect shared state such as gbWebCancel to have changed on
// return.
void ShowWebStatus(const QString& text, bool indent, bool log) {
    if (log) logLine(text);
    if (gStatusList) gStatusList->addStatusLine(indent ? QStringLiteral("\t") + text : text);
    yieldOnce();
}

void ClearWebStatus() {
    if (gStatusList) gStatusList->clearStatusLines();
}

void LogWebCancel() {
    ShowWebStatus(QStringLiteral("Web Session Canceled"), false, false);
    // Logged separately, so the user's name appears in the log and not in the status list.
    logLine(QStringLiteral("Web Session Canceled by ") + goUserLogin().UserID());
}

bool IsBareName(const QString& name) {
    // Any ".." is refused, even inside a name such as "a..b".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return false;
    // Separators and the colon could lead out of the target folder or name a drive. Control
    // characters would break the list files, which hold one name to a line.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

void SetHooks(Hooks hooks) { gHooks = std::move(hooks); }
void SetStatusList(pellStatusList* list) { gStatusList = list; }
void SetClockForTests(std::function<QDateTime()> clock) { gClock = std::move(clock); }
void SetConnectPauseForTests(int ms) { gConnectPauseMs = ms; }

void reset() {
    gFtp.reset();
    gLogon = LogonInfo{};
    gHooks = Hooks{};
    gStatusList = nullptr;
    gLastError.clear();
    gClock = {};
    // Back to the full second, so a test that wants no pause has to set it again after each reset.
    gConnectPauseMs = 1000;
    gsWebStore.clear();
    giWebMaxTrys = 0;
    gbFtpSession = gbWebConnected = gbWebCancel = false;
}

namespace {

QStringList listAsWritten(const QString& list, const QString& said, bool& result) {
    QString refused;
    QStringList lines = Lists::ReadList(list, &refused);
    // The refusal text decides, not the number of lines: a list that is empty but as written is no
    // failure.
    if (refused.isEmpty()) return lines;
    ShowWebStatus(said + refused, true, true);
    // `result` is only ever lowered here, so a failure the caller noted earlier is kept.
    result = false;
    return {};
}

}  // namespace

}  // namespace pellWeb_wMabry_Ops
