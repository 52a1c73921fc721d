/*
 * Runs each FTP operation as one libcurl call on a single handle that lives from OpenConnection to
 * CloseConnection. A public method fills a Transfer, urlFor turns the current folder and a name
 * into a URL, and perform sets the options, runs the call and records any failure. During the call
 * libcurl moves data and reports replies and progress through the callbacks, which work on that
 * Transfer and on the last server reply. The current folder exists only as a path kept here, so
 * changing it means probing the new path and keeping it if the server accepts it. OpenConnection
 * has to succeed before the other operations, which otherwise fail with "Not connected".
 */
#include "transport/cFTP.h"

#include "common/rk_Ansi.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

namespace {

// Bytes between two progress events. A 600-byte file reports 255 and 510 from the callbacks, then
// 600 from the calling method at its end.
constexpr qint64 kBlock = 255;
// One limit for three kinds of waiting in perform: a server reply, the server's data connection in
// active mode, and a transfer that has stopped moving.
constexpr long kStallSeconds = 120;

void globalInit() {
    // A function-local static is initialised once, even with several threads, so any number of
    // cFTP objects share one curl_global_init.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// The name becomes single-byte text first and is escaped afterwards, so the server gets the same
// bytes as in a command line. A "/" inside the name is escaped too and cannot split the path.
QByteArray encodedName(const QString& name) { return rk_Ansi::encode(name).toPercentEncoding(); }

// The codes with which libcurl reports that the server refused a step; its reply then
// says more than libcurl's own text.
bool serverRefused(int code) {
    switch (code) {
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_PORT_FAILED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// What one libcurl call moves, and the state its callbacks share.
struct cFTP::Transfer {
    // Decides which options perform sets and whether writeCallback fills the listing or the file.
    // Info moves no data: it only changes folder and sends the commands, if there are some.
    enum class Kind { Info, Upload, Download, List } kind = Kind::Info;
    QString url;
    QStringList commands;  // sent after the folder change (RNFR/RNTO, DELE, MKD, RMD)
    // Borrowed from transferFile, where the QFile lives; it stays null for Info and List.
    QFile* file = nullptr;
    bool blockwise = false;
    // For an upload the local file's size, for a block-wise download the size found in the
    // listing. A simple download leaves it 0 and does not use it.
    qint64 total = 0;
    qint64 moved = 0;
    // The byte count at which a block-wise download owes its next progress event.
    qint64 nextMark = kBlock;
    bool fileFailed = false;
    QByteArray listing;
    cFTP* owner = nullptr;
    // Not started until the first yield, so the first progress call of a transfer yields at once.
    QElapsedTimer sinceYield;
};

namespace {

size_t readCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<cFTP::Transfer*>(user);
    const qint64 room = qint64(size * count);
    if (!t->blockwise) {
        // At the end of the file read gives 0, which tells libcurl that the upload's data is
        // complete; a negative count is a read error and aborts the call.
        const qint64 n = t->file->read(buffer, room);
        if (n < 0) {
            t->fileFailed = true;
            return CURL_READFUNC_ABORT;
        }
        t->moved += n;
        return size_t(n);
    }
    // Whole blocks as long as they fit, each followed by its progress event; the rest
    // of the file when less than a block is left.
    qint64 out = 0;
    // With room for 1000 bytes and a 600-byte file, the first call sends two blocks (510 bytes).
    // The 90 left are less than a block, so they wait for the next call, where out is still 0.
    while (room - out >= kBlock && t->total - t->moved >= kBlock) {
        if (t->file->read(buffer + out, kBlock) != kBlock) {
            t->fileFailed = true;
            return CURL_READFUNC_ABORT;
        }
        out += kBlock;
        t->moved += kBlock;
        if (t->owner->FileTransferProgress) t->owner->FileTransferProgress(qint32(t->moved), qint32(t->total));
    }
    // Also taken when libcurl offers less room than one block: the call then sends what fits,
    // without a progress event. With nothing left, part is 0 and the returned 0 ends the data.
    if (out == 0) {
        const qint64 part = std::min(room, t->total - t->moved);
        if (part > 0 && t->file->read(buffer, part) != part) {
            t->fileFailed = true;
            return CURL_READFUNC_ABORT;
        }
        out = std::max<qint64>(part, 0);
        t->moved += out;
    }
    return size_t(out);
}

size_t writeCallback(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<cFTP::Transfer*>(user);
    const qint64 n = qint64(size * count);
    if (t->kind == cFTP::Transfer::Kind::List) {
        t->listing.append(data, n);
        return size_t(n);
    }
    // Returning a count other than the one offered makes libcurl stop the transfer with a write
    // error.
    if (t->file->write(data, n) != n) {
        t->fileFailed = true;
        return 0;
    }
    t->moved += n;
    if (t->blockwise) {
        // One chunk can cross several marks. If the first chunk holds 600 bytes, 255 and 510 are
        // reported and the next mark is 765; the event carries the mark, not the bytes received so
        // far.
        while (t->moved >= t->nextMark) {
            if (t->owner->FileTransferProgress) t->owner->FileTransferProgress(qint32(t->nextMark), qint32(t->total));
            t->nextMark += kBlock;
        }
    }
    return size_t(n);
}

// libcurl hands the server's replies to the header callback: the last one is kept for
// the error text.
size_t headerCallback(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<QString*>(user);
    // The data has no terminating zero, so its length must be passed along.
    const QString line = rk_Ansi::decode(data, qsizetype(size * count)).trimmed();
    if (!line.isEmpty()) *reply = line;
    return size * count;
}

int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<cFTP::Transfer*>(user);
    // libcurl can call this very often, so yields are kept at least 20 ms apart. What runs in a
    // yield runs inside curl_easy_perform, so it must not start another call on the same cFTP
    // object.
    if (!t->sinceYield.isValid() || t->sinceYield.elapsed() >= 20) {
        if (t->owner->Yield) t->owner->Yield();
        else if (QCoreApplication::instance()) QCoreApplication::processEvents();
        // Restarted after the yield, so the time the yield itself took does not count towards the
        // next one.
        t->sinceYield.start();
    }
    // Any other value would make libcurl abort the transfer.
    return 0;
}

}  // namespace

cFTP::cFTP() { globalInit(); }

cFTP::~cFTP() { CloseConnection(); }

void cFTP::recordText(const QString& operation, int code, const QString& text) {
    lastError_ = operation + QStringLiteral(" error code: ") + QString::number(code) + QStringLiteral(" Message: ") + text;
}

void cFTP::recordError(const QString& operation, int code) {
    QString text;
    // The reply is used only if it is itself a refusal (4xx or 5xx). With "550 No such file" as
    // the last reply the message quotes it; with "250 OK" libcurl's text is used instead.
    if (serverRefused(code) && !lastReply_.isEmpty() && (lastReply_.at(0) == QLatin1Char('4') || lastReply_.at(0) == QLatin1Char('5')))
        text = lastReply_;
    else
        text = QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    recordText(operation, code, text);
}

// Records the reason itself, so callers just return false. An empty name passes when connected,
// which FindFiles needs for a blank filter.
bool cFTP::usableName(const QString& operation, const QString& name) {
    // A control character would end the command line on the server and start another.
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127) {
            recordText(operation, CURLE_URL_MALFORMAT, QStringLiteral("The name holds a control character"));
            return false;
        }
    if (!connected_) {
        recordText(operation, CURLE_COULDNT_CONNECT, QStringLiteral("Not connected"));
        return false;
    }
    return true;
}

// With path_ "/a/b" and the name "x.zip" the URL ends in "/%2Fa/b/x.zip"; with path_ "in" it ends
// in "/in/x.zip". An empty name leaves a closing slash, which makes libcurl treat the URL as a
// folder.
QString cFTP::urlFor(const QString& name) const {
    QString host = host_;
    // An IPv6 address needs brackets, or its colons would run into the port's: "::1" becomes
    // "[::1]".
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    QByteArray url = "ftp://" + host.toLatin1() + ':' + QByteArray::number(port_) + '/';
    const bool absolute = path_.startsWith(QLatin1Char('/'));
    // libcurl takes a URL path as relative to the logon folder; an escaped slash in front makes it
    // start at the server's root.
    if (absolute) url += "%2F";
    QByteArrayList parts;
    for (const QString& part : path_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) parts << encodedName(part);
    if (!parts.isEmpty()) url += parts.join('/') + '/';
    else if (absolute) url += '/';
    url += encodedName(name);
    return QString::fromLatin1(url);
}

bool cFTP::perform(Transfer& t, const QString& operation) {
    CURL* c = static_cast<CURL*>(curl_);
    // Drops every option of the previous call but keeps the open connection, so the logon is
    // reused. Each option a call needs must therefore be set again below.
    curl_easy_reset(c);
    // Keeps an error text from quoting a reply that belongs to an earlier call.
    lastReply_.clear();
    t.owner = this;
    const QByteArray url = t.url.toLatin1();
    const QByteArray user = rk_Ansi::encode(user_);
    const QByteArray password = rk_Ansi::encode(password_);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, kStallSeconds * 1000);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // One folder change with the whole path precedes the transfer or the commands, so the commands
    // can use bare names.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // "-" asks for active mode with the local address chosen by libcurl; null keeps passive mode.
    curl_easy_setopt(c, CURLOPT_FTPPORT, active_ ? "-" : static_cast<const char*>(nullptr));
    // binary_ starts false, so transfers are in ASCII mode until SetTransferBinary is called.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, binary_ ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &lastReply_);
    // Without this libcurl never calls the progress callback, and nothing would yield.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_slist* quote = nullptr;
    // The list copies each string, so the temporary may go; the order is kept, which RNFR and RNTO
    // depend on.
    for (const QString& cmd : t.commands) quote = curl_slist_append(quote, rk_Ansi::encode(cmd).constData());
    switch (t.kind) {
    case Transfer::Kind::Info:
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        // These commands run after the folder change, whereas plain QUOTE commands would run
        // before it, in the wrong folder.
        if (quote) curl_easy_setopt(c, CURLOPT_PREQUOTE, quote);
        break;
    case Transfer::Kind::Upload:
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(c, CURLOPT_READDATA, &t);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.total));
        break;
    case Transfer::Kind::Download:
    case Transfer::Kind::List:
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        break;
    }
    const CURLcode rc = curl_easy_perform(c);
    // The options point into this frame: nothing of them may outlive the call.
    curl_easy_setopt(c, CURLOPT_PREQUOTE, static_cast<curl_slist*>(nullptr));
    curl_slist_free_all(quote);
    // Kept so that the block-wise methods can record the same failure again under another
    // operation name.
    lastCode_ = rc;
    if (rc != CURLE_OK) {
        recordError(operation, rc);
        return false;
    }
    return true;
}

bool cFTP::OpenConnection(const QString& server, const QString& user, const QString& password, quint16 port) {
    // Comes before the name check, so a refused server name also ends the earlier connection.
    CloseConnection();
    // A host name or address alone: anything that would make the URL name a different
    // server, user or path is refused.
    static const QRegularExpression hostForm(QStringLiteral("\\A[A-Za-z0-9._:-]+\\z"));
    const QString host = server.trimmed();
    if (!hostForm.match(host).hasMatch()) {
        recordText(QStringLiteral("InternetConnect"), CURLE_URL_MALFORMAT, QStringLiteral("Not a server name: ") + host);
        return false;
    }
    curl_ = curl_easy_init();
    if (!curl_) {
        recordText(QStringLiteral("InternetOpen"), CURLE_FAILED_INIT, QStringLiteral("libcurl could not start"));
        return false;
    }
    // Set before the first call because urlFor and perform read them; the empty path_ stands for
    // the logon folder.
    host_ = host;
    port_ = port;
    user_ = user;
    password_ = password;
    path_.clear();
    Transfer t;
    t.url = urlFor({});
    if (!perform(t, QStringLiteral("InternetConnect"))) {
        curl_easy_cleanup(static_cast<CURL*>(curl_));
        curl_ = nullptr;
        password_.clear();
        return false;
    }
    char* entry = nullptr;
    // The text belongs to the handle, so it is decoded into a string of our own; without an entry
    // path the root is assumed.
    curl_easy_getinfo(static_cast<CURL*>(curl_), CURLINFO_FTP_ENTRY_PATH, &entry);
    loginPath_ = entry ? rk_Ansi::decode(QByteArray(entry)) : QStringLiteral("/");
    connected_ = true;
    return true;
}

// May be called with no connection open, as the destructor and OpenConnection do. The last error
// text is kept.
void cFTP::CloseConnection() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_ = nullptr;
    connected_ = false;
    password_.fill(QLatin1Char(' '));
    password_.clear();
    path_.clear();
}

// Does not check names or the connection: callers pass each name through usableName first.
bool cFTP::command(const QString& operation, const QStringList& commands) {
    Transfer t;
    t.url = urlFor({});
    t.commands = commands;
    return perform(t, operation);
}

bool cFTP::transferFile(Transfer& t, const QString& operation, const QString& local, const QString& remote) {
    // Must come before the local file is opened: a download empties that file on opening, and a
    // refused name or a missing connection should leave it untouched.
    if (!usableName(operation, remote)) return false;
    const bool up = t.kind == Transfer::Kind::Upload;
    // Closed when this method returns, while t.file still points at it; callers afterwards read
    // only the counts in t.
    QFile f(local);
    if (!f.open(up ? QIODevice::ReadOnly : QIODevice::WriteOnly | QIODevice::Truncate)) {
        recordText(operation, up ? CURLE_READ_ERROR : CURLE_WRITE_ERROR, f.errorString());
        return false;
    }
    t.url = urlFor(remote);
    t.file = &f;
    if (up) t.total = f.size();
    return perform(t, operation);
}

bool cFTP::SimpleFTPPutFile(const QString& local, const QString& remote) {
    Transfer t;
    t.kind = Transfer::Kind::Upload;
    return transferFile(t, QStringLiteral("SimpleFtpPutFile"), local, remote);
}

bool cFTP::SimpleFTPGetFile(const QString& local, const QString& remote) {
    Transfer t;
    t.kind = Transfer::Kind::Download;
    return transferFile(t, QStringLiteral("SimpleFtpGetFile"), local, remote);
}

bool cFTP::RenameFTPFile(const QString& existing, const QString& newName) {
    const QString op = QStringLiteral("RenameFTPFile");
    if (!usableName(op, existing) || !usableName(op, newName)) return false;
    // Both names have been checked by now, so RNFR is not sent with a new name that would then be
    // refused.
    return command(op, {QStringLiteral("RNFR ") + existing, QStringLiteral("RNTO ") + newName});
}

bool cFTP::CreateFTPDirectory(const QString& folder) {
    const QString op = QStringLiteral("CreateFTPDirectory");
    return usableName(op, folder) && command(op, {QStringLiteral("MKD ") + folder});
}

bool cFTP::RemoveFTPDirectory(const QString& folder) {
    const QString op = QStringLiteral("RemoveFTPDirectory");
    return usableName(op, folder) && command(op, {QStringLiteral("RMD ") + folder});
}

bool cFTP::DeleteFTPFile(const QString& remote) {
    const QString op = QStringLiteral("DeleteFTPFile");
    return usableName(op, remote) && command(op, {QStringLiteral("DELE ") + remote});
}

bool cFTP::FTPUploadFile(const QString& localIn, const QString& remoteIn) {
    const QString local = localIn.trimmed();
    const QString remote = remoteIn.trimmed();
    if (local.isEmpty() || remote.isEmpty()) return false;
    Transfer t;
    t.kind = Transfer::Kind::Upload;
    t.blockwise = true;
    // The failure is first recorded as one of opening. If bytes were moved it is recorded again by
    // the count: 510 is two full blocks and gives "InternetWriteFile", 600 leaves a rest of 90 and
    // gives "InternetWriteFile2".
    if (!transferFile(t, QStringLiteral("FtpOpenFile:PutFile"), local, remote)) {
        // Once data went out, the failure is the write's.
        if (t.moved > 0)
            recordError(t.moved % kBlock ? QStringLiteral("InternetWriteFile2") : QStringLiteral("InternetWriteFile"), lastCode_);
        return false;
    }
    if (FileTransferProgress) FileTransferProgress(qint32(t.total), qint32(t.total));
    return true;
}

bool cFTP::FTPDownloadFile(const QString& localIn, const QString& remoteIn) {
    const QString local = localIn.trimmed();
    const QString remote = remoteIn.trimmed();
    if (local.isEmpty() || remote.isEmpty()) return false;
    // Asked before the local file is opened, so a missing, empty or unlisted remote file leaves an
    // existing local one as it was.
    const qint32 size = GetFTPFileSize(remote);
    if (size <= 0) return false;
    Transfer t;
    t.kind = Transfer::Kind::Download;
    t.blockwise = true;
    t.total = size;
    if (!transferFile(t, QStringLiteral("FtpOpenFile:GetFile"), local, remote)) {
        if (t.moved > 0)
            recordError(t.moved % kBlock ? QStringLiteral("InternetReadFile2") : QStringLiteral("InternetReadFile"), lastCode_);
        return false;
    }
    if (FileTransferProgress) FileTransferProgress(size, size);
    return true;
}

QString cFTP::GetFTPDirectory() {
    if (!connected_) {
        recordText(QStringLiteral("FtpGetCurrentDirectory"), CURLE_COULDNT_CONNECT, QStringLiteral("Not connected"));
        return {};
    }
    if (path_.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path_);
    // Worked out here without asking the server: logon folder "/home/u" and path_ "in" give
    // "/home/u/in", and an empty path_ gives "/home/u".
    return QDir::cleanPath(loginPath_ + QLatin1Char('/') + path_);
}

bool cFTP::SetFTPDirectory(const QString& folderIn) {
    const QString op = QStringLiteral("FtpSetCurrentDirectory");
    const QString folder = QString(folderIn).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    if (folder.isEmpty()) {
        recordText(op, CURLE_URL_MALFORMAT, QStringLiteral("No folder given"));
        return false;
    }
    if (!usableName(op, folder)) return false;
    QString next = folder.startsWith(QLatin1Char('/')) ? folder
                   : path_.isEmpty()                   ? folder
                                                       : path_ + QLatin1Char('/') + folder;
    // Resolves ".." here: from "in/new", "../old" becomes "in/old". From "in", ".." becomes ".",
    // which is stored as the empty path, the logon folder.
    next = QDir::cleanPath(next);
    if (next == QLatin1String(".")) next.clear();
    const QString before = path_;
    // urlFor reads path_, so the new folder is set before the server is asked and put back if it
    // refuses.
    path_ = next;
    Transfer t;
    t.url = urlFor({});
    if (!perform(t, op)) {
        path_ = before;
        return false;
    }
    return true;
}

bool cFTP::FindFiles(const QString& filterIn, QList<cDirItem>& found) {
    found.clear();
    const QString op = QStringLiteral("FtpFindFirstFile");
    if (!usableName(op, filterIn)) return false;
    Transfer t;
    t.kind = Transfer::Kind::List;
    // The filter is not sent: the whole folder is listed and matched here, so wildcards do not
    // depend on the server.
    t.url = urlFor({});
    if (!perform(t, op)) return false;
    found = ListedEntries(t.listing, filterIn, rk_DateTime::gfd_Today());
    return true;
}

QList<cDirItem> cFTP::ListedEntries(const QByteArray& listing, const QString& filterIn, const QDate& today) {
    const QString filter = filterIn.trimmed().isEmpty() ? QStringLiteral("*") : filterIn.trimmed();
    QList<cDirItem> found;
    for (const QByteArray& line : listing.split('\n')) {
        const std::optional<cDirItem> item = cDirList::ParseListLine(rk_Ansi::decode(line), today);
        if (item && rk_FileSearch::gfb_MatchesSpec(item->Filename, filter)) found << *item;
    }
    return found;
}

qint32 cFTP::GetFTPFileSize(const QString& remote) {
    QList<cDirItem> found;
    if (!FindFiles(QString(remote).replace(QLatin1Char(' '), QLatin1Char('?')), found)) return -2;
    if (found.isEmpty()) return -1;
    return found.first().FileSize;
}

cDirList* cFTP::GetDirectoryListing(const QString& filter) {
    // Cleared before the listing is asked for, so a failure leaves it empty. The pointer returned
    // belongs to this object, and its entries last only until the next call.
    directory_.Clear();
    QList<cDirItem> found;
    if (!FindFiles(filter, found) || found.isEmpty()) return nullptr;
    for (const cDirItem& item : found) directory_.Add(item);
    return &directory_;
}
