/*
 * Turns protocol texts to values and back, cuts the arriving stream into lines and file bytes, and
 * runs both sides' sessions as blocking loops over a Side. A caller's session goes through
 * exchangeBatches, which sends a batch, asks for the peer's and ends the session; Answer loops
 * over the peer's commands and calls the same batch code. SendFile and ReceiveBatch are the two
 * ends of one handshake: name, size, raw bytes, then "END TRANSFER" back. The scripts keep no
 * state between calls, so what is held, delivered or placed lives in the Side.
 */
#include "transport/TcpPollProtocol.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <limits>

namespace TcpPollProtocol {

namespace {

// Indexed by the Command value, so the order must match the enum's. It also decides which command
// wins when a line holds several: "{FILE=A.ZIP{BYTESEND=5" is taken as File.
const QString kTexts[kCommandCount] = {
    QStringLiteral("{SEND STORE"),    QStringLiteral("{SEND VERSION"), QStringLiteral("{MANUAL"),
    QStringLiteral("{START RECEIVE"), QStringLiteral("{START SEND"),   QStringLiteral("{END SESSION"),
    QStringLiteral("{FILE="),         QStringLiteral("{BYTESEND="),    QStringLiteral("{END TASK"),
};

bool holds(const QString& line, const QString& text) { return line.contains(text, Qt::CaseInsensitive); }

}  // namespace

// None is -1 and falls outside the table, so it gives an empty text; ValueAfter relies on that to
// return nothing for it.
QString CommandText(Command command) {
    const int i = static_cast<int>(command);
    return i >= 0 && i < kCommandCount ? kTexts[i] : QString();
}

Command FindCommand(const QString& line) {
    for (int i = 0; i < kCommandCount; ++i)
        if (holds(line, kTexts[i])) return static_cast<Command>(i);
    return Command::None;
}

// Blanks before the value stay. "{FILE= A.ZIP" therefore gives " A.ZIP", which IsSafeFileName then
// refuses.
QString ValueAfter(const QString& line, Command command) {
    const QString text = CommandText(command);
    if (text.isEmpty()) return {};
    const qsizetype at = line.indexOf(text, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    return rk_Conv::RTrim(line.mid(at + text.size()));
}

QByteArray LineBytes(const QString& text) { return rk_Ansi::encode(text) + "\r\n"; }

bool IsSafeFileName(const QString& name) {
    if (name.isEmpty() || name.size() > kMaxFileName) return false;
    if (!name.contains(QStringLiteral(".ZIP"), Qt::CaseInsensitive)) return false;
    if (name.contains(QStringLiteral(".."))) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Refuses both control ranges: 0 to 31 with 127, and 128 to 159.
        if (u < 32 || u == 127 || (u >= 0x80 && u < 0xA0)) return false;
        // ReceiveBatch joins the name straight onto the import folder, so a separator or a drive
        // colon here could lead the write out of that folder.
        switch (u) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return false;
        default:
            break;
        }
    }
    // Names Windows reserves, and a name that is all dots or blanks, never name a file.
    if (name.trimmed() != name || name.startsWith(QLatin1Char('.'))) return false;
    return true;
}

std::optional<qint32> ParseByteCount(const QString& text) {
    const QString t = text.trimmed();
    // Ten characters hold at most 9,999,999,999, so the sum below cannot overflow a qint64 before
    // it is compared with the qint32 limit. "2147483647" passes and "2147483648" does not; "0" is
    // a valid size, while eleven digits are refused even with leading zeros.
    if (t.isEmpty() || t.size() > 10) return std::nullopt;
    qint64 v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v > std::numeric_limits<qint32>::max()) return std::nullopt;
    return static_cast<qint32>(v);
}

std::optional<qint64> StoreNumberOfReply(const QString& line) {
    const qsizetype at = line.indexOf(kStoreReply, 0, Qt::CaseInsensitive);
    if (at < 0) return std::nullopt;
    const QString rest = line.mid(at + kStoreReply.size()).trimmed();
    qint64 v = 0;
    int digits = 0;
    for (QChar c : rest) {
        // Characters other than 0 to 9 are skipped and do not end the number: "STORE=No. 12" gives
        // 12. Digits of other scripts are skipped too, since the subtraction below holds only for
        // ASCII.
        if (!c.isDigit() || c.unicode() > '9') continue;
        // Stops before the multiplication could overflow; the margin of 10 leaves room for the
        // digit added.
        if (v > std::numeric_limits<qint64>::max() / 10 - 10) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return v;
}

// ---- Reader ----

std::optional<QByteArray> Reader::takeLine() {
    // While a file's bytes are due, a CR LF in the buffer is file content and must not be cut as a
    // line.
    if (remaining_ > 0) return std::nullopt;
    const qsizetype end = buffer_.indexOf("\r\n");
    // A line of exactly 4096 bytes is still taken whole. With the CR LF further on, or none yet
    // and 4096 bytes waiting, the first 4096 go out as a piece and the rest stays for the next
    // call.
    if (end < 0 || end > kMaxLine) {
        if (buffer_.size() < kMaxLine) return std::nullopt;
        QByteArray piece = buffer_.left(kMaxLine);
        buffer_.remove(0, kMaxLine);
        return piece;
    }
    QByteArray line = buffer_.left(end);
    buffer_.remove(0, end + 2);
    return line;
}

QByteArray Reader::takeFileBytes() {
    if (remaining_ <= 0 || buffer_.isEmpty()) return {};
    // Takes no more than the file still lacks: with 100 bytes remaining and 130 buffered, 100 are
    // taken and the other 30 stay as the start of the next line.
    const qint64 n = std::min<qint64>(remaining_, buffer_.size());
    QByteArray bytes = buffer_.left(n);
    buffer_.remove(0, n);
    remaining_ -= n;
    return bytes;
}

// ---- The scripts ----

bool SendFile(Side& side, const QString& path) {
    const QFileInfo info(path);
    const qint64 size = info.size();
    // The receiver reads the size with ParseByteCount, which takes nothing above the qint32 limit,
    // so a larger file is turned down before anything is announced.
    if (!info.isFile() || size > std::numeric_limits<qint32>::max()) return false;
    if (!side.sendLine(CommandText(Command::File) + info.fileName())) return false;
    side.pause(2000);
    if (!side.sendLine(CommandText(Command::ByteSend) + QString::number(size))) return false;
    side.pause(2000);
    if (!side.sendFileBytes(path, size)) return false;
    // The file counts as sent only once the peer says it has written it.
    for (;;) {
        // Other lines are passed over, such as the "{START SEND" a hub sends on hearing "{START
        // RECEIVE". Each line read starts the time-out afresh.
        const std::optional<QString> line = side.nextLine(kIdleTimeoutMs);
        if (!line) return false;
        if (holds(*line, kEndTransfer)) break;
    }
    side.delivered(path);
    side.status(QStringLiteral("Sent ") + path, true, true);
    // The result is not looked at: the peer has already confirmed the file, and its receiving loop
    // ignores this line.
    side.sendLine(kEndTransfer);
    side.pause(5);
    return true;
}

bool SendBatch(Side& side) {
    // A refused batch returns before sendList and batchDone, so the side gets no end-of-batch call
    // for it.
    if (!side.mayBatch()) {
        side.status(QStringLiteral("File Transfer - Failed"), false, true);
        return false;
    }
    const QStringList paths = side.sendList();
    if (paths.isEmpty()) {
        side.status(QStringLiteral("File Transfer - No Files Found To Send"), true, true);
        side.batchDone(true);
        return true;
    }
    side.status(QStringLiteral("Sending Files..."), false, false);
    bool ok = true;
    for (const QString& path : paths) {
        // A failed file does not stop the batch; the rest are still tried, and batchDone runs once
        // after the last with the joint result.
        if (!SendFile(side, path)) {
            side.status(QStringLiteral("Unable To Send File: ") + path, false, true);
            ok = false;
        }
    }
    side.batchDone(ok);
    side.status(QStringLiteral("File Transfer - ") + (ok ? QStringLiteral("Successful") : QStringLiteral("Failed")),
                false, true);
    return ok;
}

namespace {

// The batch and its end: 500 ms, "{END TASK", 1000 ms.
bool sendBatchAndEnd(Side& side) {
    const bool ok = SendBatch(side);
    side.pause(500);
    side.sendLine(CommandText(Command::EndTask));
    side.pause(1000);
    return ok;
}

// The caller's batches once the call stands: its own, then the peer's; "{END SESSION".
bool exchangeBatches(Side& side) {
    // Each step's result is kept and joined only at the end, so a failed batch does not skip the
    // steps after it. When "{END TASK" never came, `placed` is true without placing anything, but
    // `received` is then false and the session fails all the same.
    const bool sent = SendBatchAnnounced(side);
    side.status(QStringLiteral("Requesting Store Files..."), false, false);
    side.sendLine(CommandText(Command::StartSend));
    bool ended = false;
    const bool received = ReceiveBatch(side, &ended);
    // Only a batch that came to its end is placed here; the rest is settled when the
    // session closes.
    const bool placed = !ended || side.placeHeld();
    // An older answerer leaves its loop only on this line, whatever the batches gave.
    side.sendLine(CommandText(Command::EndSession));
    side.pause(5);
    // Must follow "{END SESSION", because the answerer places what it holds, in Answer, only on
    // that line.
    const bool named = side.peerPlacedAll(kIdleTimeoutMs);
    return sent && received && placed && named;
}

}  // namespace

bool SendBatchAnnounced(Side& side) {
    side.sendLine(CommandText(Command::StartReceive));
    side.pause(500);
    return sendBatchAndEnd(side);
}

// `name` and `named` carry the announcement from "{FILE=" to the next "{BYTESEND=". A refused name
// only clears `named`, so the size line that follows still has its bytes read off the stream and
// dropped, and they are not mistaken for lines.
bool ReceiveBatch(Side& side, bool* ended) {
    if (ended) *ended = false;
    bool ok = true;
    QString name;
    bool named = false;
    for (;;) {
        const std::optional<QString> line = side.nextLine(kIdleTimeoutMs);
        if (!line) return false;
        switch (FindCommand(*line)) {
        case Command::File:
            name = ValueAfter(*line, Command::File);
            named = IsSafeFileName(name);
            if (!named) {
                side.status(QStringLiteral("Refused File: ") + name, true, true);
            } else if (!side.mayKeep(name)) {
                named = false;
                ok = false;
            }
            break;
        case Command::ByteSend: {
            const QString sizeText = ValueAfter(*line, Command::ByteSend);
            const std::optional<qint32> size = ParseByteCount(sizeText);
            // Without a number the file's bytes cannot be counted off, so receiveBytes is not
            // called and the loop goes back to reading lines.
            if (!size) {
                side.status(QStringLiteral("Refused File Size: ") + sizeText, true, true);
                named = false;
                name.clear();
                break;
            }
            // The two are joined as they are, so importFolder must end with its own separator. An
            // empty target makes receiveBytes read and drop the bytes.
            const QString target = named ? side.importFolder() + name : QString();
            switch (side.receiveBytes(*size, target)) {
            case Side::Receipt::Complete:
                side.status(QStringLiteral("Received ") + target, true, true);
                side.sendLine(kEndTransfer);
                side.pause(200);
                break;
            case Side::Receipt::Held:
                // "Received" is said when it is placed.
                side.sendLine(kEndTransfer);
                side.pause(200);
                break;
            case Side::Receipt::Dropped:
                break;
            // No "END TRANSFER" goes out, as for a dropped file, so the sender does not count it
            // as delivered.
            case Side::Receipt::WriteFailed:
                side.status(QStringLiteral("Unable To Receive File: ") + target, true, true);
                ok = false;
                break;
            case Side::Receipt::LinkLost:
                return false;
            }
            // A name serves one size line; a second "{BYTESEND=" without its own "{FILE=" is
            // dropped.
            named = false;
            name.clear();
            break;
        }
        case Command::EndTask:
            // Set even when `ok` is false: it says the batch reached its end, not that it
            // succeeded.
            if (ended) *ended = true;
            return ok;
        // Lands here: the sender's closing "END TRANSFER" after each file, and the "{START
        // RECEIVE" a hub sends before its batch.
        default:
            break;
        }
    }
}

// A failed batch is only remembered in `ok`, and the loop goes on to the next command. True can
// come only from "{END SESSION"; a wait that ends without a line gives false.
bool Answer(Side& side, bool hub) {
    bool ok = true;
    for (;;) {
        const std::optional<QString> line = side.nextLine(kIdleTimeoutMs);
        if (!line) return false;
        switch (FindCommand(*line)) {
        case Command::SendStore:
            side.status(QStringLiteral("Sending Store Number"), true, false);
            side.sendLine(kStoreReply + side.storeNumber());
            break;
        case Command::SendVersion:
            side.status(QStringLiteral("Sending Pell Version Number"), true, false);
            side.sendLine(kVersionReply + side.version());
            break;
        case Command::Manual:
            side.status(QStringLiteral("Manual Polling Session"), false, false);
            break;
        case Command::StartReceive:
            if (hub) {
                side.status(QStringLiteral("Requesting Store Files..."), false, false);
                side.sendLine(CommandText(Command::StartSend));
            }
            if (!ReceiveBatch(side)) ok = false;
            break;
        case Command::StartSend: {
            if (hub) {
                side.sendLine(CommandText(Command::StartReceive));
                side.pause(500);
            }
            if (!sendBatchAndEnd(side)) ok = false;
            break;
        }
        case Command::EndSession: {
            // Runs even when a batch failed, so files held from a good batch are still placed.
            const bool placed = side.placeHeld();
            // The caller names what it placed before this line, so nothing is waited for.
            const bool named = side.peerPlacedAll(0);
            return ok && placed && named;
        }
        case Command::None:
            side.heard(*line);
            break;
        default:
            break;
        }
    }
}

HubSessionResult RunHubSession(Side& side, qint64 store) {
    HubSessionResult r;
    side.sendLine(CommandText(Command::SendStore));
    side.status(QStringLiteral("Requesting Store Number"), false, false);
    std::optional<qint64> answered;
    // Lines that come before the reply (the store's "CONNECT") are passed over, for
    // kReplyTimeoutMs in all.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The limit covers the whole wait, not each line: if "CONNECT" comes after 3000 ms, 7000
        // ms are left for the reply.
        const qint64 left = kReplyTimeoutMs - waited.elapsed();
        const std::optional<QString> line = left > 0 ? side.nextLine(int(left)) : std::nullopt;
        if (!line) break;
        if (holds(*line, kStoreReply)) {
            answered = StoreNumberOfReply(*line);
            // A reply with no usable number becomes 0, so it is shown as a mismatch ("0/12" for
            // store 12) and not treated as silence.
            if (!answered) answered = 0;
            break;
        }
    }
    if (answered && *answered == store) {
        side.status(QStringLiteral("Store Answered: ") + QString::number(*answered), true, false);
        r.storeChecked = true;
    } else if (answered) {
        side.status(QStringLiteral("Store Mismatch: ") + QString::number(*answered) + QLatin1Char('/') +
                        QString::number(store),
                    true, true);
    }
    side.pause(1000);
    if (!r.storeChecked) {
        side.status(QStringLiteral("Call Canceled: Store Not Responding"), false, false);
        side.pause(1000);
        return r;
    }
    r.ok = exchangeBatches(side);
    return r;
}

bool RunCallSession(Side& side) {
    side.sendLine(kStoreReply + side.storeNumber());
    return exchangeBatches(side);
}

}  // namespace TcpPollProtocol
