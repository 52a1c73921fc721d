#pragma once
// One TCP polling session of a site: the link, the session's cancel, the site's batch
// (built from the export folder into PELLSEND.LST; a file is deleted once the peer has
// placed it and said so, or, with an older peer, through KILLLIST.SET at the batch's end
// once it confirmed it), the files received and held until the session's end, and the
// status lines of connecting, listening and closing. It has no window: the lines go to the status hook (the activity list and log),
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
    // Settles what is held (FinishReceived), then "Close TCP..." and "Communications Port
    // <port> Closed" when a connection was open.
    void CloseTcp();
    // A received file is held under a temporary name beside its target ("~NAME.xxxx.tmp",
    // flushed to disk, noted in the held list, HeldListPath) until the session
    // reaches its agreed end, its caller not refused: then each is renamed into place in
    // the order received, "Received " and the path (indented, logged), and a peer that
    // waits for it is told ("PLACED=" and the name of each, then "FILES PLACED"). False
    // when one could not be placed ("Unable To Receive File: " and the path; its temporary
    // copy is removed, and the peer keeps it). Nothing held: True.
    bool PlaceReceived();
    // The session ended otherwise (the link lost, a wait ended): a file whose sender has
    // let it go (an older peer, which deletes what "END TRANSFER" confirmed) is placed as
    // PlaceReceived places it; a file its sender still keeps is dropped ("Dropped File: "
    // and the path, " - Its Sender Keeps It", indented, logged), for it comes again.
    // Files of this site's batches the peer did not name stay ("Kept For The Next Call: "
    // and the path, indented, logged). False when a file could not be placed.
    bool FinishReceived();
    // The held list: the station lock's path (zolDataPath_Ops::gfs_StationLockFile) with
    // ".TCPHELD.LST" for its ".lock" (zolPell.STA1.<hash>.TCPHELD.LST in the program-state
    // folder), UTF-8, one held file a line.
    static QString HeldListPath();
    // What a TCP session killed before its end left in the held list, settled as
    // FinishReceived would have: the files whose senders let them go placed (logged
    // "Received " and the path through `log`), the others and every part-written copy
    // removed; the list goes. The next run calls it before its first task. The number of
    // files settled.
    static int FinishKilledSession(const std::function<void(const QString& text)>& log);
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
    std::optional<QString> nextLine(int timeoutMs) override;
    Receipt receiveBytes(qint32 size, const QString& target) override;
    bool placeHeld() override { return PlaceReceived(); }
    bool peerPlacedAll(int timeoutMs) override;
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
    // A line that tells of the peer's placing: noted, and kept from the scripts.
    bool tookPlacingLine(const QString& line);
    // The session starts: nothing of the last peer's is known.
    void newPeer();
    // The held list rewritten from held_ (removed when nothing is held). False when it
    // could not be written.
    bool saveHeld();
    // Places one held file; False (the copy removed, said) when it could not be.
    bool placeOne(const QString& temp, const QString& target);
    // Files sent and confirmed by "END TRANSFER" that the peer has not yet named as
    // placed: "Kept For The Next Call: " for each; they stay.
    void keepUnnamed();

    // Received files not yet placed: the temporary name, the file's own, and whether its
    // sender has let it go (it must be placed).
    struct Held {
        QString temp;
        QString target;
        bool released = false;
    };
    QList<Held> held_;
    // The peer holds what it receives until the session's end and names what it placed.
    bool peerPlaces_ = false;
    // Its "FILES PLACED" came: it names no more.
    bool placedListEnded_ = false;
    // This site's files the peer confirmed and has not yet named as placed.
    QStringList unnamed_;
    RepeatedFailure failure_;
    QElapsedTimer clock_;
    TcpPollLink link_;
};
