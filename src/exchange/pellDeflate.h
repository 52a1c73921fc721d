#pragma once
// Deflate of one large file on several cores, for the exchange zips.
//
// The input is cut into chunks; each chunk is a raw deflate (level 6) primed with the
// 32 KiB of input before it, ended on a byte boundary (sync flush, the last one with the
// end-of-stream block), so the chunks written one after another form one deflate stream
// that any unzip reads and whose ratio is that of a single stream. Workers only
// compress; the caller reads the input, writes the output in order and waits in short
// slices, reporting progress, so its event loop stays live. Only a bounded window of
// chunks is in memory whatever the size of the file.
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QIODevice;

namespace pellDeflate {

// Bytes of input per chunk.
inline constexpr qint64 kChunkSize = qint64(1) << 20;
// The level Info-ZIP uses by default.
inline constexpr int kLevel = 6;

struct Result {
    QString error;             // empty on success, else why it failed
    qint64 size = 0;           // bytes of input compressed
    qint64 compressedSize = 0; // bytes of deflate stream written
    quint32 crc = 0;           // CRC-32 of the input
    bool ok() const { return error.isEmpty(); }
};

// Compresses exactly `size` bytes read from `source` into `target` as one raw deflate
// stream. `progress(doneBytes)` is called on the caller's thread while it waits and after
// each chunk written. On failure (a short read, a failed write, a failed worker) the
// workers are stopped, `target` holds a partial stream and the result says why.
Result DeflateStream(QIODevice& source, qint64 size, QIODevice& target,
                     const std::function<void(qint64 doneBytes)>& progress = {});

// The same stream made while the input is still being written: bytes are added as they
// come and each chunk goes to the workers as soon as the input after it begins (only the
// last chunk ends the stream), so the compressed stream is the one DeflateStream makes of
// the whole input. `target()` gives the device the stream is written to, asked for when the
// first chunk is done (a small input never asks until finish()). `progress` as for
// DeflateStream. Only a bounded window of chunks is held whatever the input.
class Deflater {
public:
    explicit Deflater(std::function<QIODevice*()> target, std::function<void(qint64 doneBytes)> progress = {});
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // Adds input; False once the stream failed (finish() then says why).
    bool add(const char* data, qint64 size);
    // Compresses the rest and writes every chunk; the result of the whole stream.
    Result finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Number of workers: one per core as Qt counts them, at least 1, at most 8 (or the
// count set for tests).
int WorkerCount();

// Tests: a fixed number of workers (0: the default), a chunk index whose compression
// fails as when zlib runs out of memory (-1: none), and a fresh start of both.
void setWorkerCountForTests(int count);
void setFailingChunkForTests(qint64 index);
void reset();

}  // namespace pellDeflate
