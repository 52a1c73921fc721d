#pragma once
// The FTP client of both programs, over libcurl: one logged-on connection that every
// call reuses, the current server folder kept here (each call changes to it from the
// logon folder), uploads and downloads whole or block-wise with progress, the server's
// file and folder operations, listings read from LIST and matched here, and the text of
// the last error.
//
// Nothing here puts the logon into a URL, a trace or an error text: the user and
// password go to libcurl's own options, and only the ftp protocol is allowed. Remote
// names travel percent-encoded; a name with a control character is refused before it
// reaches the server. A connection gives up after the connect time-out, and a transfer
// after 120 s without progress; while libcurl works, the progress callback yields (the
// Yield hook), so the window stays live.
#include "transport/cDirList.h"

#include <QString>
#include <functional>

class cFTP {
public:
    cFTP();
    ~cFTP();
    cFTP(const cFTP&) = delete;
    cFTP& operator=(const cFTP&) = delete;

    // The list of the last GetDirectoryListing (empty until one filled it).
    cDirList& Directory() { return directory_; }
    // "<operation> error code: <libcurl's code> Message: <the server's refusing reply,
    // or libcurl's text>"; kept until the next failure.
    QString GetLastErrorMessage() const { return lastError_; }

    // Logs on to server:port (a host name or address alone) and keeps the connection;
    // the current folder becomes the logon folder. A previous connection is closed
    // first. False with "InternetConnect" recorded when the logon fails.
    bool OpenConnection(const QString& server, const QString& user, const QString& password, quint16 port);
    // Closes the connection; the logon is forgotten.
    void CloseConnection();
    bool IsConnected() const { return connected_; }

    // Sends the local file under `remote` in the current folder (an existing one is
    // replaced). "SimpleFtpPutFile" on failure.
    bool SimpleFTPPutFile(const QString& local, const QString& remote);
    // Fetches `remote` into `local` (an existing local file is overwritten).
    // "SimpleFtpGetFile" on failure; the local file may then hold part of it.
    bool SimpleFTPGetFile(const QString& local, const QString& remote);
    bool RenameFTPFile(const QString& existing, const QString& newName);
    bool CreateFTPDirectory(const QString& folder);
    bool RemoveFTPDirectory(const QString& folder);
    bool DeleteFTPFile(const QString& remote);
    // Block-wise transfers: FileTransferProgress after every full block of 255 bytes
    // (the running count) and once more at the end (size, size). Names are trimmed;
    // an empty one gives False. The download first takes the size (GetFTPFileSize) and
    // gives False when it is not above 0; it writes `local` from its start.
    bool FTPUploadFile(const QString& local, const QString& remote);
    bool FTPDownloadFile(const QString& local, const QString& remote);
    // The current server folder; "" with "FtpGetCurrentDirectory" recorded when there
    // is no connection.
    QString GetFTPDirectory();
    // Changes to `folder` (absolute from "/", else relative to the current folder)
    // when the server has it; "FtpSetCurrentDirectory" on failure, folder unchanged.
    bool SetFTPDirectory(const QString& folder);
    // The size (low 32 bits) of the first file matching `remote`, its blanks searched
    // as "?"; -1 when nothing matches, -2 on another failure ("FtpFindFirstFile").
    qint32 GetFTPFileSize(const QString& remote);
    // Fills Directory with the entries of the current folder matching `filter` ("*"
    // and "?", without regard to case; blank: all) and returns it; nullptr when the
    // listing failed ("FtpFindFirstFile") or nothing matched (error text unchanged).
    cDirList* GetDirectoryListing(const QString& filter);
    // The entries of the current folder matching `filter`, as the server listed them.
    // False (with "FtpFindFirstFile") when the listing failed.
    bool FindFiles(const QString& filter, QList<cDirItem>& found);
    // The entries of a LIST reply's data (a line each, Windows-1252) matching `filter` ("*"
    // and "?", without regard to case; blank: all), in the server's order.
    static QList<cDirItem> ListedEntries(const QByteArray& listing, const QString& filter, const QDate& today);

    void SetTransferASCII() { binary_ = false; }
    void SetTransferBinary() { binary_ = true; }
    // The connection mode of the following calls; a new object is passive.
    void SetModeActive() { active_ = true; }
    void SetModePassive() { active_ = false; }

    // The FileTransferProgress event (current bytes, total bytes).
    std::function<void(qint32 current, qint32 total)> FileTransferProgress;
    // Called while libcurl waits or moves data; unset: the Qt event loop is served.
    std::function<void()> Yield;
    // Seconds a connection may take to be made (the default 30).
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }

    // One libcurl call's state, shared with its callbacks.
    struct Transfer;

private:
    bool perform(Transfer& t, const QString& operation);
    void recordError(const QString& operation, int code);
    void recordText(const QString& operation, int code, const QString& text);
    QString urlFor(const QString& name) const;
    bool command(const QString& operation, const QStringList& commands);
    // A whole file between `local` and `remote` in the current folder, by t.kind.
    bool transferFile(Transfer& t, const QString& operation, const QString& local, const QString& remote);
    bool usableName(const QString& operation, const QString& name);

    void* curl_ = nullptr;
    QString host_;
    quint16 port_ = 21;
    QString user_;
    QString password_;
    bool connected_ = false;
    QString loginPath_;  // the server's logon folder
    QString path_;       // the current folder: absolute ("/...") or relative to the logon folder
    bool binary_ = false;
    bool active_ = false;
    int connectTimeout_ = 30;
    QString lastError_;
    QString lastReply_;
    int lastCode_ = 0;
    cDirList directory_;
};
