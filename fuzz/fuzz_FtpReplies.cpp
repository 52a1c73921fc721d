// libFuzzer target of what an FTP site sends the FTP client (cFTP): the data of a LIST
// reply as the client reads it into directory entries (Unix "ls -l" and DOS lines), and
// whole sessions against a scripted server on loopback whose every reply comes from the
// input: the greeting, the logon, the folder (PWD), the passive-mode replies (EPSV, PASV),
// each command's status lines, and the data of a listing or a download. The first byte
// chooses the reader.
//
// A session's server answers each command with the next reply of the script, in order;
// "%E" in a reply stands for its data port as EPSV gives it and "%P" for the address and
// port as PASV gives them, so that a passive-mode reply can lead to the server's own data
// connection. The client may connect nowhere else: a connection to any other port of the
// machine is refused here (the ports of a reply are outside input too, and the machine's
// other services are nothing a fuzzer may reach). A reply that does not end as an FTP
// reply ends (a last line of three digits and a blank, and a line break) is followed by the
// end of the connection, so the client never waits on a half reply.
#include "zolFuzz.h"

#include "transport/cFTP.h"

#include <QDate>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

// The ports of the running session's server (0: no session, any connection goes; -1: the
// server has ended, none goes).
std::atomic<int> gControlPort{0};
std::atomic<int> gDataPort{0};

}  // namespace

// The client's connections go through here: during a session only to the server's own two
// ports on 127.0.0.1.
extern "C" int connect(int fd, const struct sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static const Connect real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    if (gControlPort.load() != 0) {
        bool ours = false;
        if (address && address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(address);
            const int port = ntohs(in->sin_port);
            ours = in->sin_addr.s_addr == htonl(INADDR_LOOPBACK) && (port == gControlPort.load() || port == gDataPort.load());
        }
        if (!ours) {
            errno = ECONNREFUSED;
            return -1;
        }
    }
    return real(fd, address, length);
}

namespace {

enum Reader { kListing, kSession };

// ---- Listings -------------------------------------------------------------------------

// The listing's "today": two bytes of days from 1 January 2000 (its year-end, its leap
// days and the dates a year-less line is placed around all in reach).
QDate todayOf(const QByteArray& b) {
    const int days = b.size() >= 2 ? (uchar(b[0]) | uchar(b[1]) << 8) : 0;
    return QDate(2000, 1, 1).addDays(days % 16000);
}

// Body: two bytes of today, a filter ended by a NUL (none: "*"), the listing's data.
void readListing(const QByteArray& body) {
    const QDate today = todayOf(body);
    QByteArray rest = body.mid(2);
    QString filter;
    if (const qsizetype nul = rest.indexOf('\0'); nul >= 0 && nul <= 64) {
        filter = QString::fromLatin1(rest.left(nul));
        rest = rest.mid(nul + 1);
    }
    const QList<cDirItem> found = cFTP::ListedEntries(rest, filter, today);
    cDirList list;
    for (const cDirItem& item : found) {
        if (item.Filename.isEmpty() || item.Filename == QLatin1String(".") || item.Filename == QLatin1String(".."))
            zolFuzz::Fail(QStringLiteral("a listing gave the entry [") + item.Filename + u']');
        list.Add(item);
        if (!list.Item(item.Filename)) zolFuzz::Fail(QStringLiteral("an entry added is not found by its name"));
    }
    if (list.Count() > found.size()) zolFuzz::Fail(QStringLiteral("the list holds more entries than were listed"));
}

// ---- Sessions -------------------------------------------------------------------------

int listenOn(quint16& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) zolFuzz::Fail(QStringLiteral("no socket"));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        zolFuzz::Fail(QStringLiteral("cannot listen on loopback"));
    port = ntohs(a.sin_port);
    return fd;
}

int acceptWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    const int on = 1;
    if (c >= 0) ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return c;
}

bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += n;
    }
    return true;
}

// One command line of the client (up to its line break); False when none came within
// the wait or the client closed.
bool readCommand(int fd, QByteArray& command) {
    command.clear();
    char c = 0;
    while (command.size() < 4096) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        if (::recv(fd, &c, 1, 0) != 1) return false;
        if (c == '\n') return true;
        command += c;
    }
    return true;
}

// Whether a reply ends as the client reads one to its end: its last line three digits and
// a blank, then a line break.
bool endsAReply(const QByteArray& reply) {
    if (!reply.endsWith('\n')) return false;
    const QByteArray last = reply.mid(reply.lastIndexOf('\n', reply.size() - 2) + 1);
    return last.size() >= 5 && std::isdigit(uchar(last[0])) && std::isdigit(uchar(last[1])) && std::isdigit(uchar(last[2])) &&
           last[3] == ' ';
}

struct Script {
    QByteArrayList replies;  // the greeting first, then one per command
    QByteArray data;         // what a listing or a download sends
};

// The server: one connection, the script's replies in turn, then the end of the
// connection and of the server (a client that calls again is refused at once).
class ScriptedServer {
public:
    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        control_ = listenOn(controlPort_);
        data_ = listenOn(dataPort_);
        gDataPort = dataPort_;
        gControlPort = controlPort_;
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        thread_.join();
        gControlPort = 0;
        gDataPort = 0;
    }
    quint16 port() const { return controlPort_; }

private:
    QByteArray withPorts(QByteArray reply) const {
        reply.replace("%E", QByteArray::number(dataPort_));
        reply.replace("%P", "127,0,0,1," + QByteArray::number(dataPort_ >> 8) + ',' + QByteArray::number(dataPort_ & 0xff));
        return reply;
    }
    // Sends the next reply; False when the session is to end (none left, a half reply, the
    // client gone).
    bool reply(int fd) {
        if (next_ >= script_.replies.size()) return false;
        last_ = withPorts(script_.replies.at(next_++));
        return sendAll(fd, last_) && endsAReply(last_);
    }
    // A preliminary reply (1xx) is followed by the command's own: after the data when it
    // let a transfer start (on the data connection, when the client made one).
    bool replies(int fd, bool transfer) {
        bool going = reply(fd);
        for (bool first = true; going && last_.startsWith('1'); first = false) {
            if (first && transfer) {
                // The client connects as it reads the passive-mode reply, before it asks.
                if (const int d = acceptWithin(data_, 50); d >= 0) {
                    sendAll(d, script_.data);
                    ::close(d);
                }
            }
            going = reply(fd);
        }
        return going;
    }
    void serve() {
        const int fd = acceptWithin(control_, 5000);
        if (fd >= 0) {
            QByteArray command;
            bool going = replies(fd, false);
            while (going && readCommand(fd, command)) {
                if (qEnvironmentVariableIsSet("ZOL_FUZZ_TRACE")) std::fprintf(stderr, "ftp: %s\n", command.trimmed().constData());
                const QByteArray verb = command.left(4).toUpper();
                going = replies(fd, verb == "LIST" || verb == "NLST" || verb == "RETR");
            }
            ::close(fd);
        }
        // Nothing more is answered: a call the client makes again is refused.
        gControlPort = -1;
        gDataPort = -1;
        ::close(control_);
        ::close(data_);
    }

    Script script_;
    int control_ = -1, data_ = -1;
    quint16 controlPort_ = 0, dataPort_ = 0;
    qsizetype next_ = 0;
    QByteArray last_;
    std::thread thread_;
};

// The logon's password: nothing of the client may show it (its error texts name the
// server's reply or libcurl's text only).
const QString kPassword = QStringLiteral("Pw") + QString::number(quint64(::getpid()) * 2654435761u, 36);

// Body: the data a transfer sends, a NUL, then the replies, each ended by a byte 0x01.
Script scriptOf(const QByteArray& body) {
    Script s;
    qsizetype nul = body.indexOf('\0');
    if (nul < 0) nul = 0;
    s.data = body.left(nul);
    for (const QByteArray& r : body.mid(nul + (nul < body.size() ? 1 : 0)).split('\x01'))
        if (!r.isEmpty()) s.replies << r;
    return s;
}

void checkNoPassword(const cFTP& ftp) {
    if (ftp.GetLastErrorMessage().contains(kPassword)) zolFuzz::Fail(QStringLiteral("an error text holds the password"));
}

void readSession(const QByteArray& body) {
    Script script = scriptOf(body);
    if (script.replies.size() > 64) return;
    const QString folder = zolFuzz::FreshFolder(QStringLiteral("ftp"));
    ScriptedServer server(std::move(script));
    cFTP ftp;
    ftp.setConnectTimeout(2);
    ftp.Yield = [] {};
    if (ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("zol"), kPassword, server.port())) {
        ftp.SetTransferBinary();
        ftp.GetFTPDirectory();
        ftp.SetFTPDirectory(QStringLiteral("in"));
        if (cDirList* listed = ftp.GetDirectoryListing(QStringLiteral("*.ZIP")))
            for (const cDirItem& item : *listed)
                if (item.Filename.isEmpty()) zolFuzz::Fail(QStringLiteral("a listed entry without a name"));
        ftp.FTPDownloadFile(folder + QStringLiteral("/A.ZIP"), QStringLiteral("A.ZIP"));
        ftp.SimpleFTPGetFile(folder + QStringLiteral("/B.ZIP"), QStringLiteral("B.ZIP"));
        ftp.DeleteFTPFile(QStringLiteral("B.ZIP"));
    }
    checkNoPassword(ftp);
    ftp.CloseConnection();
}

QByteArray listingBody(int days, const char* filter, const QByteArray& lines) {
    QByteArray b;
    b += char(days & 0xff);
    b += char(days >> 8);
    if (filter) b += QByteArray(filter) + '\0';
    return b + lines;
}

QByteArray sessionBody(const QByteArray& data, const QList<QByteArray>& replies) {
    QByteArray b = data + '\0';
    for (const QByteArray& r : replies) b += r + '\x01';
    return b;
}

// A listing that names itself: A.ZIP's size is the listing's own length, so a download of
// A.ZIP (whose data is the listing) is whole.
QByteArray selfSizedListing() {
    QByteArray listing =
        "total 12\r\n"
        "drwxr-xr-x    2 1000     1000         4096 Dec 24 08:00 in\r\n"
        "-rw-r--r--    1 1000     1000     ######## Dec 24 08:05 A.ZIP\r\n"
        "-r--r--r--    1 ftp ftp 1 Jan 01  2026 B.ZIP\r\n"
        "lrwxrwxrwx    1 0 0 7 Feb 29 23:59 LINK.ZIP -> A B.ZIP\r\n"
        "-rw-r--r--    1 owner 12 Mar 01 09:05 name with  blanks.zip\r\n"
        "drwxr-xr-x    2 0 0 4096 Dec 31 23:59 .\r\n";
    return listing.replace("########", QByteArray::number(listing.size()).rightJustified(8, ' '));
}

std::vector<QByteArray> seeds() {
    using zolFuzz::Seed;
    const QByteArray unix = selfSizedListing();
    const QByteArray dos =
        "12-24-26  08:05AM                52731 STSA121408050012.ZIP\r\n"
        "01-02-1999  11:59PM       <DIR>          store 12\r\n";
    const QByteArray epsv = "229 Entering Extended Passive Mode (|||%E|)\r\n";
    const QByteArray pasv = "227 Entering Passive Mode (%P)\r\n";
    // The replies in the order the client asks: the logon (USER, PASS), the folder (PWD,
    // CWD to it and to "in"), the listing (EPSV, TYPE A, LIST), the size's listing (EPSV,
    // LIST), A.ZIP's download (EPSV, TYPE I, SIZE, RETR), B.ZIP's (EPSV, SIZE, RETR), the
    // delete, the end.
    const QList<QByteArray> session = {
        "220 ready\r\n", "331 password\r\n", "230 logged on\r\n", "257 \"/home/zol\" is the folder\r\n",
        "250 home\r\n", "250 in\r\n", epsv, "200 ascii\r\n", "150 listing\r\n", "226 done\r\n",
        epsv, "150 listing\r\n", "226 done\r\n",
        epsv, "200 binary\r\n", "213 " + QByteArray::number(unix.size()) + "\r\n", "150 sending\r\n", "226 done\r\n",
        epsv, "213 " + QByteArray::number(unix.size()) + "\r\n", "150 sending\r\n", "226 done\r\n",
        "250 deleted\r\n", "221 bye\r\n"};
    // A server without EPSV: the client asks once, then takes each passive mode by PASV.
    QList<QByteArray> pasvOnly;
    for (const QByteArray& r : session) {
        if (r == epsv && !pasvOnly.contains(pasv)) pasvOnly << "500 EPSV not understood\r\n";
        pasvOnly << (r == epsv ? pasv : r);
    }
    const QList<QByteArray> refusals = {"220-Welcome\r\n220 ready\r\n", "331 password\r\n", "530 Login incorrect.\r\n"};
    const QList<QByteArray> multiLine = {
        "220-Site\r\n220-of the hub\r\n220 ready\r\n", "331 password\r\n", "230-Quota\r\n230 logged on\r\n",
        "257 \"/with \"\"quotes\"\"\" is the folder\r\n", "250 home\r\n", "550 No such folder\r\n"};
    return {
        Seed(kListing, listingBody(9489, nullptr, unix)),
        Seed(kListing, listingBody(9489, "*.ZIP", unix + dos)),
        Seed(kListing, listingBody(59, "st??*", dos)),
        Seed(kSession, sessionBody(unix, session)),
        Seed(kSession, sessionBody(dos, pasvOnly)),
        Seed(kSession, sessionBody({}, refusals)),
        Seed(kSession, sessionBody(unix, multiLine)),
    };
}

}  // namespace

ZOL_FUZZ_SETUP(seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In the order of Reader.
    static const zolFuzz::Readers readers = {readListing, readSession};
    return zolFuzz::Run(readers, data, size);
}
