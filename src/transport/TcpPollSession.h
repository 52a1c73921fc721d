#pragma once
// One TCP polling session of a site: the link, the session's cancel, the site's batch
// (built from the export folder into PELLSEND.LST, the confirmed files deleted through
// KILLLIST.SET at the batch's end) and the status lines of connecting, listening and
// closing. It has no window: the lines go to the status hook (the activity list and log),
// the transfer's progress to the link's progress hook.
#include "transport/TcpPollLink.h"
#include "transport/TcpPollProtocol.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TcpPollSession : public TcpPollProtocol::Side {
public:
    struct Site {
        QString storeNumber;   // this site's number, plain ("12"): the reply to "{SEND STORE"
        QString version;       // the reply to "{SEND VERSION"
        QString exportFolder;  // the folder whose files a batch sends
        QString patterns;      // ";"-separated file patterns of the batch
        QString importFolder;  // where received files go
        QString taskCode;      // shown with " Connected" / " Unable to Connect"
    };
    struct Hooks {
        TcpPollLink::Hooks link;  // its cancel is combined with the session's own
        std::function<void(const QString& text, bool indent, bool logged)> status;
        // Asked before each batch is sent (Side::mayBatch); unset: always.
        std::function<bool()> mayBatch;
        // Asked before a received file is written (Side::mayKeep); unset: always.
        std::function<bool(const QString& name)> mayKeep;
        // Told when the peer has named its store ("STORE=", peerStore).
        std::function<void()> peerNamed;
        // A steady clock in milliseconds (unset: the system's): how often a failure that
        // repeats is logged.
        std::function<qint64()> clockMs;
    };
    // A listen that keeps failing alike is logged at most this often, with a count.
    static constexpr qint64 kRepeatLogMs = 60000;

    TcpPollSession(Site site, Hooks hooks);

    Site& site() { return site_; }
    TcpPollLink& link() { return link_; }
    // The session's own cancel (the old form's Cancel button): every wait ends.
    void cancel();
    bool isCancelled() const;

    // Up to `tries` (at least 1) connection attempts of 10 s each, none after a cancel;
    // then the task code and " Connected" or " Unable to Connect" (indented, logged).
    bool ConnectTcp(const QString& address, quint16 port, int tries);
    // "Listening to Port " and the port; False when the port cannot be taken, after
    // "Unable To Listen On Port <port> - " and why ("port in use"), indented. The line is
    // logged the first time; while the same failure repeats, at most once in
    // kRepeatLogMs, followed by " (<n> More Times)": the failures since the last logged
    // line. The next listen that succeeds, or CloseTcp, logs the count still untold.
    bool ListenTcp(quint16 port);
    // "Waiting for Connection...", then the wait for a caller `accept` takes ("CONNECT", or
    // "Unable To Connect - No Answer", indented and logged).
    bool WaitForCaller(const std::function<bool(const QHostAddress&)>& accept,
                       const std::function<void(const QHostAddress&)>& refused);
    // Places what is held (PlaceReceived), then "Close TCP..." and "Communications Port
    // <port> Closed" when a connection was open.
    void CloseTcp();
    // A received file is held under a temporary name beside its target until the session
    // is known to be its peer's: then each is renamed into place, in the order received.
    // False when one could not be placed ("Unable To Receive File: " and the path; its
    // temporary copy is removed). Nothing held: True.
    bool PlaceReceived();
    // Drops every file held since the last placing, each shown and logged ("Discarded
    // File: <path> - The Caller Was Refused"): what a peer refused late sent never
    // replaces a file that was waiting.
    void RemoveReceived();
    // "Connecting Again In <n> Seconds..." and the wait; False when it was cancelled.
    bool WaitBeforeRetry(int seconds);

    // The HBXD files a batch leaves out: those whose store digits (ZipStoreDigits) are
    // this number's four ("0012"); a time stamp holding them does not count. Blank: none.
    void setOwnHbxdNumber(const QString& fourDigits) { ownHbxd_ = fourDigits; }

    // The number the peer gave in a "STORE=" line of its own in the answering loop (a
    // calling store names itself so); nullopt when it gave none. Cleared by each listen.
    std::optional<qint64> peerStore() const { return peerStore_; }
    // Replace the mayBatch, mayKeep and peerNamed hooks (unset: every batch may go, every
    // file may stay, nobody is told).
    void setMayBatch(std::function<bool()> hook) { hooks_.mayBatch = std::move(hook); }
    void setMayKeep(std::function<bool(const QString& name)> hook) { hooks_.mayKeep = std::move(hook); }
    void setPeerNamed(std::function<void()> hook) { hooks_.peerNamed = std::move(hook); }

    // ---- TcpPollProtocol::Side ----
    bool sendLine(const QString& text) override { return link_.sendLine(text); }
    void pause(int ms) override { link_.pause(ms); }
    std::optional<QString> nextLine(int timeoutMs) override { return link_.nextLine(timeoutMs); }
    Receipt receiveBytes(qint32 size, const QString& target) override;
    bool sendFileBytes(const QString& path, qint64 size) override { return link_.sendFileBytes(path, size); }
    QString storeNumber() override { return site_.storeNumber; }
    QString version() override { return site_.version; }
    QString importFolder() override;
    QStringList sendList() override;
    void delivered(const QString& path) override;
    void batchDone(bool ok) override;
    void status(const QString& text, bool indent, bool logged) override;
    void heard(const QString& line) override;
    bool mayBatch() override { return !hooks_.mayBatch || hooks_.mayBatch(); }
    bool mayKeep(const QString& name) override { return !hooks_.mayKeep || hooks_.mayKeep(name); }

private:
    static TcpPollLink::Hooks linkHooks(TcpPollLink::Hooks outer, const bool* cancelled);
    qint64 nowMs() const;
    // A listen failed with `text`: shown, and logged as ListenTcp says.
    void listenFailed(const QString& text);
    // Logs the count of listen failures not yet logged, and forgets them.
    void endListenFailures();

    // The listen failure that repeats: its text, the failures since it was last logged
    // and when that was.
    struct RepeatedFailure {
        QString text;
        int untold = 0;
        qint64 loggedAt = 0;
    };

    Site site_;
    Hooks hooks_;
    bool cancelled_ = false;
    QString ownHbxd_;
    std::optional<qint64> peerStore_;
    // Received files not yet placed: the temporary name and the file's own.
    struct Held {
        QString temp;
        QString target;
    };
    QList<Held> held_;
    RepeatedFailure failure_;
    QElapsedTimer clock_;
    TcpPollLink link_;
};
