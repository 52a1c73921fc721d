#pragma once
// The lines of a plain-text list (internal use codes, price changes, a hub list copied out) as
// bytes, exactly as they came, read a chunk at a time, and the copy of them written a piece at
// a time: a list of any length never stands whole in memory.
#include "records/pellRecordCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <cstring>

namespace pellRecordCodec {

class PlainLines : public ChunkedInput {
public:
    enum class Ends {
        AnyBreak,  // CR LF, a lone CR or a lone LF ends a line
        Lf,        // an LF ends a line; one CR right before it is not the line's
    };
    PlainLines(QIODevice& in, Ends ends) : ChunkedInput(in), ends_(ends) {}
    // The next line without its end (its bytes hold until the next call); a last line
    // without an end counts. False at the end of the payload.
    bool next(QByteArrayView& line) {
        for (;;) {
            const char* const begin = buf_.constData();
            const char* const stop = begin + buf_.size();
            const char* const from = begin + pos_;
            const char* end = nullptr;
            // A CR as the last byte read may be the first half of a CR LF: the next chunk
            // is read before that line is taken.
            bool whole = false;
            if (ends_ == Ends::Lf) {
                end = static_cast<const char*>(std::memchr(from, '\n', size_t(stop - from)));
                whole = end != nullptr;
            } else {
                end = from;
                while (end < stop && *end != '\r' && *end != '\n') ++end;
                whole = end < stop && !(*end == '\r' && end + 1 == stop);
            }
            if (!whole && !eof_) {
                fill();  // moves the buffer: the line is looked for again
                continue;
            }
            if (!end) end = stop;
            if (from == stop) return false;
            qsizetype size = end - from;
            pos_ = end - begin;
            if (end < stop) {
                ++pos_;
                if (ends_ == Ends::AnyBreak && *end == '\r' && end + 1 < stop && end[1] == '\n') ++pos_;
            }
            if (ends_ == Ends::Lf && size > 0 && from[size - 1] == '\r') --size;
            line = QByteArrayView(from, size);
            return true;
        }
    }

private:
    Ends ends_;
};

// Lines written to a device the caller opened, each ended by CR LF, gathered and written
// about a megabyte at a time. `write` and `finish` are False when the device took less.
class PlainLinesOut {
public:
    explicit PlainLinesOut(QIODevice& out) : out_(out) {}
    bool write(QByteArrayView line) {
        gathered_.append(line);
        gathered_.append("\r\n", 2);
        return gathered_.size() < kPiece || finish();
    }
    bool finish() {
        const bool all = out_.write(gathered_) == gathered_.size();
        gathered_.resize(0);
        return all;
    }

private:
    static constexpr qsizetype kPiece = qsizetype(1) << 20;
    QIODevice& out_;
    QByteArray gathered_;
};

}  // namespace pellRecordCodec
