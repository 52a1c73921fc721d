#include "transport/pellSFTP.h"

#include "common/rk_Ansi.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "common/rk_WorkFiles.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellWeb_wMabry_Ops.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace pellSFTP {

namespace {

namespace Web = pellWeb_wMabry_Ops;
namespace Lists = pellExportFiles_Ops;

const QString kSection = QStringLiteral("PELL");

Settings gSettings;
CURL* gCurl = nullptr;
QString gLastError;
bool gDefaultsNoted = false;

// What the host-key check saw during one libcurl call.
struct HostCheck {
    bool recorded = false;
    bool refused = false;
    QString fingerprint;
};
HostCheck gHost;

void globalInit() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

QString programFile(const QString& name) {
    return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + name;
}

void appendTo(const QString& fileName, const QStringList& lines) {
    QFile f(programFile(fileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    for (const QString& l : lines) f.write(rk_Ansi::encode(l) + "\r\n");
}

QString stamp() { return rk_DateTime::gfd_Now().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")); }

// Records a failure: ErrSFTP.txt gets the time and the error text. Always false.
bool fail(const QString& text) {
    gLastError = text;
    appendTo(kErrorFile, {stamp(), text});
    return false;
}

// A name as it may be shown: control characters as "?".
QString printable(const QString& name) {
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char('?');
    return out;
}

// OpenSSH's form of a key's fingerprint: "SHA256:" and the unpadded base64 of its hash.
QString fingerprintOf(const QByteArray& rawKey) {
    QByteArray b64 = QCryptographicHash::hash(rawKey, QCryptographicHash::Sha256).toBase64(QByteArray::OmitTrailingEquals);
    return QStringLiteral("SHA256:") + QString::fromLatin1(b64);
}

int keyCallback(CURL*, const curl_khkey* /*known*/, const curl_khkey* found, curl_khmatch match, void* user) {
    auto* h = static_cast<HostCheck*>(user);
    QByteArray raw;
    if (found && found->key) {
        raw = found->len ? QByteArray(found->key, qsizetype(found->len)) : QByteArray::fromBase64(QByteArray(found->key));
    }
    h->fingerprint = fingerprintOf(raw);
    switch (match) {
    case CURLKHMATCH_OK:
        return CURLKHSTAT_FINE;
    case CURLKHMATCH_MISSING:
        h->recorded = true;
        return CURLKHSTAT_FINE_ADD_TO_FILE;
    default:
        h->refused = true;
        return CURLKHSTAT_REJECT;
    }
}

size_t writeToFile(char* data, size_t size, size_t count, void* user) {
    auto* f = static_cast<QFile*>(user);
    const qint64 n = qint64(size * count);
    return f->write(data, n) == n ? size_t(n) : 0;
}

size_t writeToBuffer(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

size_t readFromFile(char* buffer, size_t size, size_t count, void* user) {
    const qint64 n = static_cast<QFile*>(user)->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 0; }

bool validPort(const QString& text, quint16* port) {
    bool ok = false;
    const uint p = text.trimmed().toUInt(&ok);
    if (!ok || p < 1 || p > 65535) return false;
    *port = quint16(p);
    return true;
}

QByteArray urlFor(const QString& name) {
    quint16 port = 22;
    validPort(gSettings.port, &port);
    QString host = gSettings.server.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = QLatin1Char('[') + host + QLatin1Char(']');
    // "/~/" is the login folder: remote names are used as given, relative to it.
    return "sftp://" + host.toUtf8() + ':' + QByteArray::number(port) + "/~/" + rk_Ansi::encode(name).toPercentEncoding();
}

// A name that may travel in a URL path and a quoted server command.
bool sendableName(const QString& name) {
    return Web::IsBareName(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\''));
}

// A name in a server command, relative to the login folder as the URLs' "/~/" is.
QByteArray quoted(const QString& name) { return '"' + rk_Ansi::encode(name) + '"'; }

QString secretOf(const QString& stored, bool* ok) { return rk_Secret::Open(stored, ok); }

struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

// The options every call carries; the connection itself stays cached in the handle.
bool prepare(const QByteArray& url, char* errorBuffer, QByteArray* password) {
    curl_easy_reset(gCurl);
    curl_easy_setopt(gCurl, CURLOPT_URL, url.constData());
    curl_easy_setopt(gCurl, CURLOPT_PROTOCOLS_STR, "sftp");
    curl_easy_setopt(gCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(gCurl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(gCurl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(gCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 10L);
    curl_easy_setopt(gCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(gCurl, CURLOPT_LOW_SPEED_TIME, 10L);
    curl_easy_setopt(gCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(gCurl, CURLOPT_XFERINFOFUNCTION, progress);
    const QByteArray user = gSettings.userName.trimmed().toUtf8();
    curl_easy_setopt(gCurl, CURLOPT_USERNAME, user.constData());
    bool opened = true;
    const QString secret = secretOf(gSettings.password, &opened);
    if (!opened) return false;
    *password = secret.toUtf8();
    curl_easy_setopt(gCurl, CURLOPT_PASSWORD, password->constData());
    long auth = CURLSSH_AUTH_PASSWORD;
    const QByteArray keyFile = rk_Files::gfs_NativeName(gSettings.keyFile.trimmed());
    if (!keyFile.isEmpty()) {
        auth |= CURLSSH_AUTH_PUBLICKEY;
        curl_easy_setopt(gCurl, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile.constData());
    }
    curl_easy_setopt(gCurl, CURLOPT_SSH_AUTH_TYPES, auth);
    const QString known = KnownHostsPath();
    QDir().mkpath(QFileInfo(known).absolutePath());
    const QByteArray knownPath = rk_Files::gfs_NativeName(known);
    curl_easy_setopt(gCurl, CURLOPT_SSH_KNOWNHOSTS, knownPath.constData());
    curl_easy_setopt(gCurl, CURLOPT_SSH_KEYFUNCTION, keyCallback);
    curl_easy_setopt(gCurl, CURLOPT_SSH_KEYDATA, &gHost);
    return true;
}

// Runs the prepared call; False with the failure recorded. The host key's first
// contact and refusal are reported here.
bool perform(const QString& operation, char* errorBuffer, QByteArray* password) {
    gHost = HostCheck{};
    const CURLcode rc = curl_easy_perform(gCurl);
    password->fill('\0');
    if (gHost.recorded)
        Web::ShowWebStatus(QStringLiteral("New SFTP Host Key Recorded: ") + gSettings.server.trimmed() +
                               QLatin1Char(' ') + gHost.fingerprint,
                           true, true);
    if (gHost.refused) {
        Web::ShowWebStatus(QStringLiteral("SFTP Host Key Changed - Connection Refused: ") + gSettings.server.trimmed() +
                               QLatin1Char(' ') + gHost.fingerprint,
                           true, true);
        return fail(operation + QStringLiteral(" error: the host key of ") + gSettings.server.trimmed() +
                    QStringLiteral(" differs from the one recorded (") + gHost.fingerprint + QLatin1Char(')'));
    }
    if (rc == CURLE_OK) return true;
    const QString text = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
    return fail(operation + QStringLiteral(" error code: ") + QString::number(int(rc)) + QStringLiteral(" Message: ") +
                printable(text));
}

// One libcurl call on the open connection: `configure` adds the call's own options.
template <typename Configure>
bool call(const QString& operation, const QString& name, Configure configure) {
    if (!gCurl) return fail(operation + QStringLiteral(" error: not connected"));
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    QByteArray password;
    if (!prepare(urlFor(name), errorBuffer, &password))
        return fail(operation + QStringLiteral(" error: the SFTP password cannot be read"));
    configure();
    return perform(operation, errorBuffer, &password);
}

bool listFolder(QStringList* names) {
    QByteArray listing;
    const bool ok = call(QStringLiteral("ReadDir"), QString(), [&] {
        curl_easy_setopt(gCurl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(gCurl, CURLOPT_WRITEFUNCTION, writeToBuffer);
        curl_easy_setopt(gCurl, CURLOPT_WRITEDATA, &listing);
    });
    if (!ok) return false;
    names->clear();
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) *names << rk_Ansi::decode(line);
    }
    return true;
}

bool removeRemote(const QString& name) {
    SList commands;
    commands.add("rm " + quoted(name));
    return call(QStringLiteral("RemoveFile"), QString(), [&] {
        curl_easy_setopt(gCurl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(gCurl, CURLOPT_QUOTE, commands.list);
    });
}

// The key or vector of a setting: its 16 bytes, or empty when it is not 32 hex digits.
QByteArray hexSetting(const QString& stored, const QString& builtIn, bool* usedDefault) {
    bool opened = true;
    QString text = secretOf(stored, &opened).trimmed();
    if (!opened) return {};
    if (text.isEmpty()) {
        text = builtIn;
        *usedDefault = true;
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (!hex.match(text).hasMatch()) return {};
    return QByteArray::fromHex(text.toLatin1());
}

// Whether the file at `path` is a sound zip: its central directory reads and agrees with
// the entries' own headers, it holds at least one entry, and every entry's bytes come out
// whole with the CRC they were stored with. Otherwise *why says what is wrong.
bool soundZip(const QString& path, QString* why) {
    int err = 0;
    zip_t* za = zip_open(rk_Files::gfs_NativeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        *why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    const zip_int64_t entries = zip_get_num_entries(za, 0);
    bool ok = entries > 0;
    if (!ok) *why = QStringLiteral("no entry");
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; ok && i < entries; ++i) {
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        ok = f != nullptr;
        zip_int64_t n = 0;
        // libzip checks the entry's CRC when its last byte is read.
        while (ok && (n = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        }
        if (ok && n < 0) ok = false;
        if (!ok) *why = QString::fromLocal8Bit(f ? zip_error_strerror(zip_file_get_error(f)) : zip_strerror(za));
        if (f) zip_fclose(f);
    }
    zip_discard(za);
    return ok;
}

// Encrypts or decrypts `source` into `target` through a temporary file; True when the
// whole file went through (and, when `sound` is given, the temporary copy passed it) and
// was renamed into place.
// `place` puts the finished temporary file at the target (unset: over a file of its name);
// it may say where the file went.
using Place = std::function<bool(const QString& temp, const QString& target)>;
bool cryptFile(const QString& operation, bool encrypt, const QString& source, const QString& target,
               const std::function<bool(const QString& path, QString* why)>& sound = {}, const Place& place = {}) {
    bool usedDefault = false;
    const QByteArray key16 = hexSetting(gSettings.fileKey, kDefaultFileKey, &usedDefault);
    const QByteArray iv = hexSetting(gSettings.fileIV, kDefaultFileIV, &usedDefault);
    if (key16.size() != 16 || iv.size() != 16) {
        gLastError = operation + QStringLiteral(" error: FileKey.SFTP and FileIV.SFTP must be 32 hex digits each");
        return false;
    }
    if (usedDefault && !gDefaultsNoted) {
        gDefaultsNoted = true;
        Web::ShowWebStatus(QStringLiteral("SFTP File Encryption: built-in key or vector in use"), true, true);
    }
    // The 16 bytes of the setting, then 16 zero bytes: what openssl makes of a short -K.
    QByteArray key = key16 + QByteArray(16, '\0');
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        gLastError = operation + QStringLiteral(" error: cannot open ") + source;
        return false;
    }
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(target);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        gLastError = operation + QStringLiteral(" error: cannot write beside ") + target;
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                       reinterpret_cast<const unsigned char*>(key.constData()),
                                       reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0) == 1;
    key.fill('\0');
    qint64 written = 0;
    QByteArray inBuf(64 * 1024, Qt::Uninitialized);
    QByteArray outBuf(64 * 1024 + 32, Qt::Uninitialized);
    while (ok && !in.atEnd()) {
        const qint64 n = in.read(inBuf.data(), inBuf.size());
        if (n < 0) {
            ok = false;
            break;
        }
        int outLen = 0;
        ok = EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(outBuf.data()), &outLen,
                              reinterpret_cast<const unsigned char*>(inBuf.constData()), int(n)) == 1 &&
             out.write(outBuf.constData(), outLen) == outLen;
        written += outLen;
    }
    if (ok) {
        int outLen = 0;
        // A truncated or foreign file fails here: its padding does not check.
        ok = EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(outBuf.data()), &outLen) == 1 &&
             out.write(outBuf.constData(), outLen) == outLen;
        written += outLen;
    }
    out.close();
    // A wrong key passes the padding of about one file in two hundred: only what the bytes
    // make tells a right key from a wrong one, and a file of the wrong one never replaces
    // a file of the target's name.
    QString unsound;
    if (ok && sound && !sound(temp, &unsound)) {
        QFile::remove(temp);
        gLastError = operation + QStringLiteral(" error: ") + rk_FileSearch::gfs_NamePart(source) +
                     QStringLiteral(" could not be decrypted into a sound package (") + unsound + QLatin1Char(')');
        return false;
    }
    if (!ok || !(place ? place(temp, target) : rk_Files::gfb_MoveIntoPlace(temp, target, rk_Files::SaveMode::Replace))) {
        QFile::remove(temp);
        gLastError = operation + QStringLiteral(" error: ") + rk_FileSearch::gfs_NamePart(source) +
                     QStringLiteral(" could not be ") + (encrypt ? QStringLiteral("encrypted") : QStringLiteral("decrypted"));
        return false;
    }
    appendTo(kDebugFile, {stamp() + QLatin1Char(' ') + operation + QLatin1Char(' ') + target + QLatin1Char(' ') +
                          QString::number(written) + QStringLiteral(" bytes")});
    return true;
}

// DecryptFile, the decrypted copy judged by `sound` when given.
bool decryptZol(const QString& path, const std::function<bool(const QString& path, QString* why)>& sound) {
    QString target = path;
    target.remove(QStringLiteral(".ZOL"), Qt::CaseSensitive);
    if (target == path || rk_FileSearch::gfs_NamePart(target).isEmpty()) {
        gLastError = QStringLiteral("Decrypt error: ") + path + QStringLiteral(" is not a .ZOL file");
        return false;
    }
    return cryptFile(QStringLiteral("Decrypt"), false, path, target, sound);
}

// Renames `from` to `to` on the server; False when the server refused (OpenSSH's server
// never renames over a file that exists).
bool renameRemote(const QString& from, const QString& to) {
    SList commands;
    commands.add("rename " + quoted(from) + ' ' + quoted(to));
    return call(QStringLiteral("Rename"), QString(), [&] {
        curl_easy_setopt(gCurl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(gCurl, CURLOPT_QUOTE, commands.list);
    });
}

// What a killed run of this machine left half sent on the server goes.
void removeDeadTemps(const QStringList& listed) {
    for (const QString& n : listed)
        if (Lists::IsDeadOwnersTemp(n)) removeRemote(n);
}

// Fetches `remote` into `folder` under `local`, then as DownloadFile.
bool downloadOne(const QString& folder, const QString& remote, const QString& local) {
    if (!sendableName(remote) || !Web::IsBareName(local)) {
        Web::ShowWebStatus(QStringLiteral("Refused File: ") + printable(remote), true, true);
        return false;
    }
    const QString target = rk_Files::gfs_AddBackslash(folder) + local;
    // The encrypted copy comes under a temporary name of this run's: a kill leaves nothing
    // the next start does not sweep.
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(target);
    QFile file(temp);
    bool received = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!received) fail(QStringLiteral("Download error: cannot write ") + temp);
    received = received && call(QStringLiteral("Download"), remote, [&] {
                   curl_easy_setopt(gCurl, CURLOPT_WRITEFUNCTION, writeToFile);
                   curl_easy_setopt(gCurl, CURLOPT_WRITEDATA, &file);
               });
    file.close();
    if (!received) {
        QFile::remove(temp);
        return false;
    }
    // A file that does not decrypt stays here as it came, for someone to look at, and on
    // the server, so that a poll after the keys are set right takes it again: a download
    // nothing can import is a failed one. Every file of this transport is a zip (the
    // batches send only ".ZIP" names and a fetch takes only ".ZIP.ZOL" ones): it is received
    // only when it decrypts into a sound one. A zip of its name waiting here unimported
    // keeps its place: this one takes the next free name.
    QString zip = target;
    zip.remove(QStringLiteral(".ZOL"), Qt::CaseSensitive);
    QString placed;
    const Place placeZip = [&placed](const QString& t, const QString& to) { return Lists::PlaceReceivedZip(t, to, &placed); };
    if (zip == target || rk_FileSearch::gfs_NamePart(zip).isEmpty() ||
        !cryptFile(QStringLiteral("Decrypt"), false, temp, zip, soundZip, placeZip)) {
        const QString why = zip == target ? QStringLiteral("Decrypt error: ") + local + QStringLiteral(" is not a .ZOL file")
                                          : gLastError.replace(rk_FileSearch::gfs_NamePart(temp), local);
        if (!rk_Files::gfb_MoveIntoPlace(temp, target, rk_Files::SaveMode::Replace)) QFile::remove(temp);
        fail(why + QStringLiteral(" - the two sites' file keys (FileKey.SFTP, FileIV.SFTP) may differ; kept as ") + target);
        Web::ShowWebStatus(QStringLiteral("Not Decrypted: ") + local + QStringLiteral(" - The File Keys May Differ"), true,
                           true);
        return false;
    }
    QFile::remove(temp);
    QFile::remove(target);  // a copy an earlier poll could not decrypt and kept
    if (!Connect()) {
        Web::ShowWebStatus(QStringLiteral("Not Deleted ") + printable(remote), true, true);
        return true;
    }
    if (!removeRemote(remote)) return false;
    Web::ShowWebStatus(QStringLiteral("Received: ") + local + Lists::PlacedAsText(rk_FileSearch::gfs_NamePart(zip), placed), true,
                       true);
    return true;
}

}  // namespace

Settings& Current() { return gSettings; }

void LoadSettings() {
    const auto get = [](const QString& key) { return rk_Registry::GetSetting(rk_Registry::kZolSettings, kSection, key); };
    // A clear secret from an older installation is used as it stands and sealed in place.
    const auto secret = [&](const QString& key) {
        const QString stored = get(key);
        if (stored.isEmpty() || rk_Secret::IsSealed(stored)) return stored;
        const QString sealed = rk_Secret::Seal(stored);
        if (sealed.isEmpty() || !rk_Registry::SaveSetting(rk_Registry::kZolSettings, kSection, key, sealed)) return stored;
        return sealed;
    };
    Settings& s = gSettings;
    s.server = get(QStringLiteral("Server.SFTP"));
    s.port = get(QStringLiteral("Port.SFTP"));
    s.userName = get(QStringLiteral("UserName.SFTP"));
    s.password = secret(QStringLiteral("Password.SFTP"));
    s.method = get(QStringLiteral("Method.SFTP"));
    s.directory = get(QStringLiteral("Directory.SFTP"));
    s.keyFile = get(QStringLiteral("KeyFile.SFTP"));
    s.knownHosts = get(QStringLiteral("KnownHosts.SFTP"));
    s.fileKey = secret(QStringLiteral("FileKey.SFTP"));
    s.fileIV = secret(QStringLiteral("FileIV.SFTP"));
}

bool SaveSettings() {
    Settings& s = gSettings;
    bool ok = true;
    const auto put = [&](const QString& key, const QString& value) {
        ok = rk_Registry::SaveSetting(rk_Registry::kZolSettings, kSection, key, value) && ok;
    };
    const auto putSecret = [&](const QString& key, QString& value) {
        if (!value.isEmpty() && !rk_Secret::IsSealed(value)) {
            const QString sealed = rk_Secret::Seal(value);
            if (sealed.isEmpty()) {
                ok = false;
                return;
            }
            value = sealed;
        }
        put(key, value);
    };
    put(QStringLiteral("Server.SFTP"), s.server);
    put(QStringLiteral("Port.SFTP"), s.port);
    put(QStringLiteral("UserName.SFTP"), s.userName);
    putSecret(QStringLiteral("Password.SFTP"), s.password);
    put(QStringLiteral("Method.SFTP"), s.method);
    put(QStringLiteral("Directory.SFTP"), s.directory);
    put(QStringLiteral("KeyFile.SFTP"), s.keyFile);
    put(QStringLiteral("KnownHosts.SFTP"), s.knownHosts);
    putSecret(QStringLiteral("FileKey.SFTP"), s.fileKey);
    putSecret(QStringLiteral("FileIV.SFTP"), s.fileIV);
    return ok;
}

QString KnownHostsPath() {
    if (!gSettings.knownHosts.trimmed().isEmpty()) return gSettings.knownHosts.trimmed();
    return QFileInfo(rk_Secret::KeyFilePath()).absolutePath() + QStringLiteral("/known_hosts");
}

bool Connect() {
    if (gSettings.port.trimmed().isEmpty()) LoadSettings();
    globalInit();
    if (gCurl) curl_easy_cleanup(gCurl);
    gCurl = curl_easy_init();
    if (!gCurl) return fail(QStringLiteral("Connect error: libcurl could not start"));
    quint16 port = 0;
    if (!validPort(gSettings.port, &port))
        return fail(QStringLiteral("Connect error: the port \"") + printable(gSettings.port) + QStringLiteral("\" is not a port number"));
    if (gSettings.server.trimmed().isEmpty()) return fail(QStringLiteral("Connect error: no SFTP server is set"));
    // A listing of the login folder makes the connection, the login and the channel.
    QStringList names;
    QByteArray ignored;
    const bool ok = call(QStringLiteral("Connect"), QString(), [&] {
        curl_easy_setopt(gCurl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(gCurl, CURLOPT_WRITEFUNCTION, writeToBuffer);
        curl_easy_setopt(gCurl, CURLOPT_WRITEDATA, &ignored);
    });
    if (!ok) {
        curl_easy_cleanup(gCurl);
        gCurl = nullptr;
    }
    return ok;
}

namespace {

// UploadFile, its lines naming `shown` as the file sent.
bool uploadAs(const QString& path, const QString& remoteName, const QString& shown) {
    const QString name = remoteName.isEmpty() ? rk_FileSearch::gfs_NamePart(path) : remoteName;
    const auto notSent = [&shown] {
        Web::ShowWebStatus(QStringLiteral("Not Sent: ") + shown, true, true);
        return false;
    };
    if (!sendableName(name)) {
        fail(QStringLiteral("Upload error: the name ") + printable(name) + QStringLiteral(" cannot be sent"));
        return notSent();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Upload error: cannot open ") + path);
        return notSent();
    }
    const QString temp = Lists::OwnedRemoteTemp(name);
    const bool sent = call(QStringLiteral("Upload"), temp, [&] {
        curl_easy_setopt(gCurl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(gCurl, CURLOPT_READFUNCTION, readFromFile);
        curl_easy_setopt(gCurl, CURLOPT_READDATA, &file);
        curl_easy_setopt(gCurl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    });
    // The file goes whole under its temporary name, then takes its name; a copy of that
    // name on the server waits for its receiver (another sender's of the same minute, or an
    // older one not fetched yet) and is never touched: this one takes the next free name.
    QString sendName = name;
    bool placed = false;
    for (int tries = 0; sent && !placed && tries < 100; ++tries) {
        if (renameRemote(temp, sendName)) {
            placed = true;
            break;
        }
        QStringList listed;
        if (!listFolder(&listed)) break;
        if (tries == 0) removeDeadTemps(listed);
        const auto taken = [&listed](const QString& n) {
            return std::any_of(listed.begin(), listed.end(), [&n](const QString& l) { return l.compare(n, Qt::CaseInsensitive) == 0; });
        };
        if (!taken(sendName)) break;  // refused for another reason
        QString zip = sendName;
        zip.remove(QStringLiteral(".ZOL"), Qt::CaseSensitive);
        zip = Lists::FreeZipName(zip, [&](const QString& n) { return taken(n + QStringLiteral(".ZOL")); });
        if (zip.isEmpty()) break;
        sendName = zip + QStringLiteral(".ZOL");
    }
    if (!placed) {
        const QString error = gLastError;
        SList cleanup;
        cleanup.add("*rm " + quoted(temp));
        call(QStringLiteral("RemoveFile"), QString(), [&] {
            curl_easy_setopt(gCurl, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(gCurl, CURLOPT_QUOTE, cleanup.list);
        });
        gLastError = error;
        return notSent();
    }
    Web::ShowWebStatus(QStringLiteral("Sent: ") + shown + Lists::PlacedAsText(name, sendName), true, true);
    try {
        Lists::AddToKillList(path);
    } catch (...) {
        // The kill list only tidies the export folder; the file went.
    }
    return true;
}

}  // namespace

bool UploadFile(const QString& path, const QString& remoteName) { return uploadAs(path, remoteName, path); }

bool SendEncrypted(const QString& path) {
    // The encrypted copy is a temporary file of this run's: a kill between the encryption
    // and the send leaves nothing the next start does not sweep.
    const QString zol = rk_WorkFiles::OwnedTempNameBeside(path + QStringLiteral(".ZOL"));
    const auto asTemp = [&zol](const QString& temp, const QString&) {
        return rk_Files::gfb_RenameIntoPlace(temp, zol, rk_Files::SaveMode::NoOverwrite);
    };
    if (!cryptFile(QStringLiteral("Encrypt"), true, path, path + QStringLiteral(".ZOL"), {}, asTemp)) {
        QFile::remove(zol);
        return false;
    }
    const bool sent = uploadAs(zol, rk_FileSearch::gfs_NamePart(path) + QStringLiteral(".ZOL"), path + QStringLiteral(".ZOL"));
    QFile::remove(zol);
    return sent;
}

bool DownloadFile(const QString& folder, const QString& name) { return downloadOne(folder, name, name); }

bool MatchesPattern(const QString& name, const QString& pattern) {
    const QString n = name.toUpper();
    const QString p = pattern.toUpper();
    if (n.size() <= 6) return false;
    const int tail = p.startsWith(QLatin1Char('H')) ? 12 : 8;
    if (n.right(tail) != p.right(tail) || n.left(2) != p.left(2)) return false;
    // The store a pattern names (ST*0012.ZIP.ZOL) is the name's too: a fetch for one store
    // never takes another's files, which wait for their own store's poll.
    const QString store = Lists::ZipStoreDigits(p);
    const bool named = store.size() == 4 && std::all_of(store.begin(), store.end(), [](QChar c) { return c.isDigit(); });
    return !named || Lists::ZipStoreDigits(n) == store;
}

int DownloadMatchingFiles(const QString& pattern, const QString& folder, QString& names, bool* failed) {
    names.clear();
    bool dummy = false;
    bool& bad = failed ? *failed : dummy;
    bad = true;
    Web::ShowWebStatus(QStringLiteral("Getting Web Site's File List..."), false, false);
    rk_WorkFiles::RemoveOwnList(Lists::ListPath(Lists::kRemoteList));
    if (!Connect()) return 0;
    QStringList listed;
    if (!listFolder(&listed)) return 0;
    removeDeadTemps(listed);
    bad = false;
    QStringList kept;
    for (const QString& remote : listed) {
        if (!MatchesPattern(remote, pattern)) continue;
        if (downloadOne(folder, remote, remote.toUpper())) kept << remote.toUpper();
        else bad = true;
        if (Web::gbWebCancel) break;
    }
    names = kept.join(QLatin1Char('\r'));
    return int(kept.size());
}

bool EncryptFile(const QString& path) { return cryptFile(QStringLiteral("Encrypt"), true, path, path + QStringLiteral(".ZOL")); }

bool DecryptFile(const QString& path) { return decryptZol(path, {}); }

QString LastError() { return gLastError; }

void reset() {
    if (gCurl) curl_easy_cleanup(gCurl);
    gCurl = nullptr;
    gSettings = Settings{};
    gLastError.clear();
    gDefaultsNoted = false;
    gHost = HostCheck{};
}

}  // namespace pellSFTP
