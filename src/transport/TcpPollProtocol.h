#pragma once
// The TCP polling line protocol: its command table, how a line and a file go over the
// wire, how the stream that arrives is cut into lines and file bytes, and the scripts
// of both sides of a session (the caller's and the answerer's).
//
// Nothing here knows a socket or the database: the scripts drive a Side, which the link
// (TcpPollLink) and the session (TcpPollSession) implement, so the protocol is tested
// and fuzzed alone.
//
// Wire rules kept for older peers, which replace their receive buffer on every read:
// one write a line, texts in Windows-1252 ending in CR LF, and the pauses between lines.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace TcpPollProtocol {

// The command table, in its order: a line holding several takes the first of the table.
enum class Command {
    None = -1,
    SendStore = 0,  // "{SEND STORE"   tell me your store number
    SendVersion,    // "{SEND VERSION" tell me your program version
    Manual,         // "{MANUAL"       this is a manual polling session
    StartReceive,   // "{START RECEIVE" I am about to send you files
    StartSend,      // "{START SEND"   send me your files
    EndSession,     // "{END SESSION"  the session is over
    File,           // "{FILE="        the bare name of the next file follows
    ByteSend,       // "{BYTESEND="    its length in decimal digits; the raw bytes follow
    EndTask,        // "{END TASK"     no more files in this batch
};
inline constexpr int kCommandCount = 9;
QString CommandText(Command command);

inline const QString kConnect = QStringLiteral("CONNECT");
inline const QString kStoreReply = QStringLiteral("STORE=");
inline const QString kVersionReply = QStringLiteral("VERSION=");
inline const QString kEndTransfer = QStringLiteral("END TRANSFER");
// The line a side sends right after its "CONNECT" when it holds what it receives until
// the session's end and then names each file it placed ("PLACED=" and the name), closing
// the list with "FILES PLACED": its peer deletes a file it sent only once it is named so.
// An older peer passes over the line and sends none of the three; the two sides then go by
// "END TRANSFER" alone.
inline const QString kPlacesAtEnd = QStringLiteral("PLACES AT END");
inline const QString kPlacedReply = QStringLiteral("PLACED=");
inline const QString kFilesPlaced = QStringLiteral("FILES PLACED");

// Pieces a file's bytes are handed to the socket in.
inline constexpr qint64 kPieceBytes = 102400;
// A wait ends after this long without a byte moving.
inline constexpr int kIdleTimeoutMs = 120000;
// The wait for "STORE=".
inline constexpr int kReplyTimeoutMs = 10000;
// The longest file name "{FILE=" may carry.
inline constexpr int kMaxFileName = 64;

// The command of a line: the first of the table whose text it holds, case ignored.
Command FindCommand(const QString& line);
// The text after the command's text in the line, trailing blanks removed.
QString ValueAfter(const QString& line, Command command);

// A protocol line as it goes over the wire: Windows-1252 and CR LF.
QByteArray LineBytes(const QString& text);

// A received file name that may be written: a bare name holding ".ZIP" (any case), at most
// kMaxFileName characters, with no "/", "\", ":", "..", wildcard or control character.
bool IsSafeFileName(const QString& name);
// The size of "{BYTESEND=": decimal digits only (blanks around allowed), at most
// 2,147,483,647; nullopt otherwise.
std::optional<qint32> ParseByteCount(const QString& text);
// The store number of a "STORE=" reply: the digits of the trimmed text after it, as a
// number; nullopt when the line holds no "STORE=" or no digit follows it.
std::optional<qint64> StoreNumberOfReply(const QString& line);

// The receiving end of the stream: bytes are appended as they arrive; whole lines (cut at
// CR LF) and a file's announced bytes are taken out of it. Bytes past a file's size start
// the next line. A run of kMaxLine bytes with no CR LF is taken as a line of its own, so a
// peer cannot make the buffer grow without end.
class Reader {
public:
    static constexpr int kMaxLine = 4096;

    void append(const QByteArray& bytes) { buffer_ += bytes; }
    // The next whole line without its CR LF; nullopt when none is complete or a file's
    // bytes are expected.
    std::optional<QByteArray> takeLine();
    // The following `size` bytes belong to a file.
    void beginFile(qint64 size) { remaining_ = size < 0 ? 0 : size; }
    bool inFile() const { return remaining_ > 0; }
    qint64 remaining() const { return remaining_; }
    // The file's bytes buffered so far, at most what remains of it.
    QByteArray takeFileBytes();
    qint64 buffered() const { return buffer_.size(); }
    void clear() {
        buffer_.clear();
        remaining_ = 0;
    }

private:
    QByteArray buffer_;
    qint64 remaining_ = 0;
};

// One site's side of a session, as the scripts need it: the link's operations and what
// the site sends, where it receives, and where it reports.
class Side {
public:
    virtual ~Side() = default;

    // ---- the link ----
    // Sends one line in one write. False when the link cannot send.
    virtual bool sendLine(const QString& text) = 0;
    // A blocking pause of the wire's rhythm.
    virtual void pause(int ms) = 0;
    // The next line that arrives; nullopt when the session ends first (cancel, the link
    // closed or failed, `timeoutMs` without a byte moving).
    virtual std::optional<QString> nextLine(int timeoutMs) = 0;
    enum class Receipt { Complete, Held, Dropped, WriteFailed, LinkLost };
    // Takes the `size` bytes that follow a "{BYTESEND=" line into `target` (through a
    // temporary file, renamed into place when complete; an existing file of that name is
    // replaced), or reads and drops them when `target` is empty (Dropped). Held: the file
    // is complete on disk and waits for the session's end (placeHeld). WriteFailed: the
    // bytes were read but the file could not be written. LinkLost: the session ended first;
    // nothing is left of the file.
    virtual Receipt receiveBytes(qint32 size, const QString& target) = 0;
    // The session has reached its agreed end on this side: what is held is placed and the
    // peer told which. False when one could not be placed.
    virtual bool placeHeld() { return true; }
    // The caller, after "{END SESSION": waits up to `timeoutMs` until the answerer has named
    // every file of this side's batches that it holds. False when some stay unnamed (they
    // stay here, to be sent again).
    virtual bool peerPlacedAll(int timeoutMs) {
        (void)timeoutMs;
        return true;
    }
    // Hands the file's `size` bytes to the link and waits until they have left. False when
    // the file cannot be read or the session ended first.
    virtual bool sendFileBytes(const QString& path, qint64 size) = 0;

    // ---- the site ----
    virtual QString storeNumber() = 0;  // plain number, "12"
    // A line of the peer's that the answering loop does not act on (a calling store's
    // "STORE=" among them).
    virtual void heard(const QString& line) { (void)line; }
    // Whether this site may send its batch now: false when the peer is not known to be
    // the store the batch is for (the refusal has then been shown); nothing is sent.
    virtual bool mayBatch() { return true; }
    // Whether a file the peer announces by this (safe) name may be written: false when the
    // peer may not leave it here (the refusal has then been shown).
    virtual bool mayKeep(const QString& name) {
        (void)name;
        return true;
    }
    virtual QString version() = 0;      // "2009.1"
    virtual QString importFolder() = 0; // where received files go
    // The batch: full paths of the files to send, in order.
    virtual QStringList sendList() = 0;
    // The peer confirmed a file: it may leave the export folder (at the batch's end).
    virtual void delivered(const QString& path) = 0;
    // The batch is over: the confirmed files are deleted; `ok` is its result.
    virtual void batchDone(bool ok) = 0;
    // A status line; `indent` puts a Tab in front, `logged` also writes it to the log.
    virtual void status(const QString& text, bool indent, bool logged) = 0;
};

// Sends one file: "{FILE=" name, 2000 ms, "{BYTESEND=" size, 2000 ms, the bytes; then waits
// for the peer's "END TRANSFER" (kIdleTimeoutMs), marks the file delivered, shows "Sent "
// and the path and sends "END TRANSFER". False when the bytes did not leave or the peer
// did not confirm; the file then stays.
bool SendFile(Side& side, const QString& path);
// Sends the batch (Side::sendList): every file in turn; "File Transfer - " and
// "Successful", "Failed" or "No Files Found To Send". True when every file was confirmed.
// A batch the side refuses (Side::mayBatch) sends nothing and fails.
bool SendBatch(Side& side);
// The receiving loop until "{END TASK": files announced by "{FILE=" and "{BYTESEND=" go
// into the import folder. A refused name ("Refused File: ", logged) or size ("Refused File
// Size: ", logged) writes nothing and gets no "END TRANSFER"; so does a file the side will
// not keep (Side::mayKeep), which also fails the batch. False when the session ended
// before "{END TASK", a file could not be written or was not kept; `ended` (when given)
// says whether "{END TASK" came.
bool ReceiveBatch(Side& side, bool* ended = nullptr);
// "{START RECEIVE", 500 ms, the batch, 500 ms, "{END TASK", 1000 ms. The batch's result.
bool SendBatchAnnounced(Side& side);

// The answering loop until "{END SESSION": replies to "{SEND STORE", "{SEND VERSION",
// "{MANUAL"; "{START RECEIVE" receives a batch (the hub first shows "Requesting Store
// Files..." and sends "{START SEND"); "{START SEND" sends one (the hub first sends "{START
// RECEIVE" and pauses 500 ms), then 500 ms, "{END TASK", 1000 ms. On "{END SESSION" what
// is held is placed (Side::placeHeld). True when the session ended with "{END SESSION",
// every batch succeeded and the caller named every file it holds of this side's.
bool Answer(Side& side, bool hub);

struct HubSessionResult {
    bool ok = false;            // both batches succeeded
    bool storeChecked = false;  // the store answered with the number called
};
// The hub's side of the session in which it calls store `store`: "{SEND STORE", the
// "STORE=" check, its batch, the store's batch, what is held placed (Side::placeHeld),
// "{END SESSION", the wait for the store to name what it placed (Side::peerPlacedAll).
// A failed check ends the
// session there ("Call Canceled: Store Not Responding") and nothing moves.
HubSessionResult RunHubSession(Side& side, qint64 store);
// The store's side of the session in which it calls the hub: "STORE=" and its own number
// (so the hub knows whose files to send; an older hub passes over the line), its batch,
// the hub's batch, "{END SESSION", as RunHubSession. True when both batches succeeded
// and both sides placed what they hold.
bool RunCallSession(Side& side);

}  // namespace TcpPollProtocol
