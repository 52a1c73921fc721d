#pragma once
// The SFTP-site transport (transport letter "F") over libcurl's sftp, and the file
// encryption every zip gets before it travels there: HBDP0012.ZIP is sent as
// HBDP0012.ZIP.ZOL, AES-256-CBC with PKCS#7 padding and no header, the key being the
// 16 bytes of the 32-hex-digit key setting followed by 16 zero bytes (what
// `openssl enc -aes-256-cbc -K <key> -iv <iv>` writes), so every site reads every other
// site's files.
//
// The server's host key is checked against a known-hosts file: the first contact records
// it (and logs its SHA-256 fingerprint), a key that differs later is refused and nothing
// moves. A login is by password, or by a private key when KeyFile.SFTP names one.
// Files cross over only whole: a download, decryption or encryption writes a temporary
// file of this process's renamed when complete; an upload goes to "~" + its name and the
// owner, renamed on the server.
// Failures append the time and the error text to ErrSFTP.txt; each encryption or
// decryption appends a line to debug.txt. Neither file, the log nor a status line ever
// holds a password or a key.
#include <QString>

namespace pellSFTP {

// The settings, section PELL of "ZOL Settings". The password, key and vector are kept
// here as stored (sealed by rk_Secret, or clear from an older installation).
struct Settings {
    QString server;      // Server.SFTP
    QString port;        // Port.SFTP (text)
    QString userName;    // UserName.SFTP
    QString password;    // Password.SFTP
    QString method;      // Method.SFTP: "A" or "P", stored only
    QString directory;   // Directory.SFTP, stored only: remote names are used as given
    QString keyFile;     // KeyFile.SFTP: a private key that logs in; blank: the password
    QString knownHosts;  // KnownHosts.SFTP: blank: known_hosts in the user's config folder
    QString fileKey;     // FileKey.SFTP: 32 hex digits; blank: the built-in key
    QString fileIV;      // FileIV.SFTP: 32 hex digits; blank: the built-in vector
};

inline const QString kDefaultFileKey = QStringLiteral("C7E94AB3F28D65E5B9A4D3C8F27E2A6B");
inline const QString kDefaultFileIV = QStringLiteral("9D4E7B2C5A8F3E6D9C2B7A4F5E8D3C6B");
inline const QString kErrorFile = QStringLiteral("ErrSFTP.txt");
inline const QString kDebugFile = QStringLiteral("debug.txt");

// The values in memory (the store editor sets them, then SaveSettings).
Settings& Current();
// Reads the settings (missing values read as ""); a clear password, key or vector found
// there is sealed in place.
void LoadSettings();
// Writes the settings; the password, key and vector sealed. False when one could not be.
bool SaveSettings();
// The known-hosts file in use.
QString KnownHostsPath();

// A new connection and login (settings loaded first when the port is blank). False with
// an ErrSFTP.txt entry when the server, the host key, the login or the channel fails.
bool Connect();
// Sends the local file under `remoteName` (blank: its file name) through a temporary name
// of this process's; a file of that name on the server is never replaced: the next free
// name is taken (pellExportFiles_Ops::FreeZipName). "Sent: " + path (and " As " the name
// taken) and the path added to the kill list on success; False with ErrSFTP.txt (or
// "Not Sent: " + path) otherwise. A temporary file a killed send of this machine left on
// the server is removed.
bool UploadFile(const QString& path, const QString& remoteName = {});
// Encrypts the zip `path` into a temporary file of this process's and sends it as
// <name>.ZOL (UploadFile); the temporary file goes either way.
bool SendEncrypted(const QString& path);
// Fetches the remote `name` (a bare name) into `folder`, decrypts it (the .ZOL file
// stays when that fails) and removes it on the server. A zip of its name waiting in the
// folder keeps its place (pellExportFiles_Ops::PlaceReceivedZip). False when it was not
// received.
bool DownloadFile(const QString& folder, const QString& name);
// Lists the remote folder and downloads every entry matching `pattern` (see
// MatchesPattern); a temporary file a killed send of this machine left there is removed. Returns how many came; `names` gets their upper-cased names joined
// by CR. `failed` (when given) tells a failed connection, listing or matching file from
// an empty folder.
int DownloadMatchingFiles(const QString& pattern, const QString& folder, QString& names, bool* failed = nullptr);
// The listing rule: names of more than 6 characters whose first 2 and last 12 (pattern
// beginning with "H") or 8 characters equal the pattern's, without regard to case, and
// whose store digits (pellExportFiles_Ops::ZipStoreDigits) are the pattern's when it
// names a store: ST*0012.ZIP.ZOL takes store 12's files only, ST*.ZIP.ZOL every store's.
bool MatchesPattern(const QString& name, const QString& pattern);

// Writes path + ".ZOL" encrypted. False (nothing written) when the file, the key or the
// vector is unusable.
bool EncryptFile(const QString& path);
// Writes the path less every ".ZOL" decrypted; False (nothing written, the .ZOL file
// kept) when it does not decrypt.
bool DecryptFile(const QString& path);

// The text of the last failure (never a secret).
QString LastError();

// Tests: a fresh module (settings forgotten, connection closed).
void reset();

}  // namespace pellSFTP
