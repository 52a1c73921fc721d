#include "exchange/pellDeflate.h"

#include <QIODevice>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Not an unnamed namespace: the deflater's state (a class with linkage) holds these types.
namespace pellDeflateWork {

// The deflate window: each chunk may refer back this far into the input before it.
constexpr qint64 kDictionarySize = 32 * 1024;
// How long the caller waits for the next chunk before it reports progress again.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);
constexpr int kMaxWorkers = 8;

std::atomic<int> gWorkersForTests{0};
std::atomic<qint64> gFailingChunk{-1};

struct Chunk {
    qint64 index = 0;
    std::vector<unsigned char> in;  // the dictionary, then the chunk's own data
    size_t dictionaryLength = 0;
    qint64 length = 0;  // of the chunk's own data
    bool last = false;
    // Filled by the worker.
    std::vector<unsigned char> out;
    uLong crc = 0;
    std::string error;
    bool done = false;  // guarded by the pool's mutex
};

size_t dataLength(const Chunk& c) { return c.in.size() - c.dictionaryLength; }

// Compresses one chunk into c.out; on failure c.error says why.
void compressChunk(Chunk& c) {
    const unsigned char* data = c.in.data() + c.dictionaryLength;
    const size_t length = dataLength(c);
    c.crc = crc32(crc32(0L, Z_NULL, 0), data, uInt(length));

    z_stream s{};
    int rc = c.index == gFailingChunk.load() ? Z_MEM_ERROR
                                             : deflateInit2(&s, pellDeflate::kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
        c.error = std::string("Compression failed: ") + zError(rc);
        return;
    }
    std::unique_ptr<z_stream, void (*)(z_stream*)> guard(&s, [](z_stream* p) { deflateEnd(p); });
    if (c.dictionaryLength > 0 && (rc = deflateSetDictionary(&s, c.in.data(), uInt(c.dictionaryLength))) != Z_OK) {
        c.error = std::string("Compression failed: ") + zError(rc);
        return;
    }
    try {
        // Room for the whole chunk at once; the sync-flush marker needs a few bytes more.
        c.out.resize(deflateBound(&s, uLong(length)) + 64);
        s.next_in = const_cast<unsigned char*>(data);
        s.avail_in = uInt(length);
        const int flush = c.last ? Z_FINISH : Z_SYNC_FLUSH;
        size_t have = 0;
        for (;;) {
            if (have == c.out.size()) c.out.resize(c.out.size() * 2);
            s.next_out = c.out.data() + have;
            s.avail_out = uInt(c.out.size() - have);
            rc = deflate(&s, flush);
            have = c.out.size() - s.avail_out;
            if (rc == Z_STREAM_END) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                c.error = std::string("Compression failed: ") + zError(rc);
                return;
            }
            // A sync flush is complete once deflate leaves output space unused.
            if (!c.last && s.avail_in == 0 && s.avail_out != 0) break;
        }
        // Only the output stays in the window from here, at its own size.
        c.out.resize(have);
        c.out.shrink_to_fit();
        std::vector<unsigned char>().swap(c.in);
    } catch (const std::bad_alloc&) {
        c.error = "Compression failed: out of memory";
    }
}

// Workers that take chunks from a queue, compress them and mark them done. The
// destructor stops and joins them (a chunk being compressed is finished first).
class Pool {
public:
    explicit Pool(int count) {
        for (int i = 0; i < count; ++i) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error& e) {
                startError_ = e.what();
                break;
            }
        }
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> l(m_);
            stopping_ = true;
            queue_.clear();
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    int size() const { return int(threads_.size()); }
    const std::string& startError() const { return startError_; }

    void submit(Chunk* c) {
        {
            std::lock_guard<std::mutex> l(m_);
            queue_.push_back(c);
        }
        work_.notify_one();
    }
    // True once c is done; false when the slice passed first.
    bool waitFor(Chunk* c, std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> l(m_);
        return done_.wait_for(l, slice, [c] { return c->done; });
    }

private:
    void run() {
        for (;;) {
            Chunk* c = nullptr;
            {
                std::unique_lock<std::mutex> l(m_);
                work_.wait(l, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                c = queue_.front();
                queue_.pop_front();
            }
            compressChunk(*c);
            {
                std::lock_guard<std::mutex> l(m_);
                c->done = true;
            }
            done_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<Chunk*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::string startError_;
};

bool readFully(QIODevice& source, unsigned char* into, qint64 length) {
    while (length > 0) {
        const qint64 n = source.read(reinterpret_cast<char*>(into), length);
        if (n <= 0) return false;
        into += n;
        length -= n;
    }
    return true;
}

}  // namespace pellDeflateWork
using namespace pellDeflateWork;

namespace pellDeflate {

int WorkerCount() {
    if (const int n = gWorkersForTests.load(); n > 0) return n;
    return std::clamp(QThread::idealThreadCount(), 1, kMaxWorkers);
}

void setWorkerCountForTests(int count) { gWorkersForTests = std::max(0, count); }
void setFailingChunkForTests(qint64 index) { gFailingChunk = index; }
void reset() {
    gWorkersForTests = 0;
    gFailingChunk = -1;
}

// The chunks in flight, in stream order, and the workers compressing them.
struct Deflater::State {
    std::function<QIODevice*()> target;
    std::function<void(qint64)> progress;
    QIODevice* out = nullptr;
    // Declared before the pool so that the workers are stopped before any chunk they might
    // hold goes away.
    std::deque<std::unique_ptr<Chunk>> inFlight;
    std::unique_ptr<Pool> pool;
    size_t window = 0;
    std::vector<unsigned char> pending;  // input not yet cut into a chunk
    std::vector<unsigned char> tail;     // the last input bytes of the chunk cut before
    qint64 nextIndex = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    Result r;
    bool finished = false;

    void report() {
        if (progress) progress(r.size);
    }
    void fail(const QString& why) {
        if (r.error.isEmpty()) r.error = why;
    }
    // Cuts `length` bytes of the pending input into the next chunk and hands it to a worker.
    void cut(size_t length, bool last) {
        if (!pool) {
            pool = std::make_unique<Pool>(WorkerCount());
            if (pool->size() == 0) {
                fail(QStringLiteral("Cannot start the compression threads: ") + QString::fromStdString(pool->startError()));
                return;
            }
            // A chunk per worker and two more keep every worker busy while the caller writes.
            window = size_t(pool->size()) + 2;
        }
        auto c = std::make_unique<Chunk>();
        c->index = nextIndex++;
        c->last = last;
        c->length = qint64(length);
        c->dictionaryLength = tail.size();
        c->in.reserve(tail.size() + length);
        c->in.insert(c->in.end(), tail.begin(), tail.end());
        c->in.insert(c->in.end(), pending.begin(), pending.begin() + qsizetype(length));
        pending.erase(pending.begin(), pending.begin() + qsizetype(length));
        const size_t keep = size_t(std::min<qint64>(kDictionarySize, qint64(c->in.size())));
        tail.assign(c->in.end() - qint64(keep), c->in.end());
        pool->submit(c.get());
        inFlight.push_back(std::move(c));
    }
    // Writes the chunks done at the head of the stream; with `all`, waits for every one, else
    // only while the window is full.
    void drain(bool all) {
        while (r.ok() && !inFlight.empty()) {
            Chunk* head = inFlight.front().get();
            // The pending input counts in the window: a chunk's worth waits there.
            const bool mustWait = all || inFlight.size() + 1 >= window;
            if (mustWait) {
                while (!pool->waitFor(head, kWaitSlice)) report();
            } else if (!pool->waitFor(head, std::chrono::milliseconds(0))) {
                return;
            }
            if (!head->error.empty()) {
                fail(QString::fromStdString(head->error));
                return;
            }
            if (!out && !(out = target())) {
                fail(QStringLiteral("Cannot write the compressed data: no file to write it to"));
                return;
            }
            const qint64 outLength = qint64(head->out.size());
            if (out->write(reinterpret_cast<const char*>(head->out.data()), outLength) != outLength) {
                fail(QStringLiteral("Cannot write the compressed data: ") + out->errorString());
                return;
            }
            crc = crc32_combine(crc, head->crc, z_off_t(head->length));
            r.size += head->length;
            r.compressedSize += outLength;
            inFlight.pop_front();
            report();
        }
    }
};

Deflater::Deflater(std::function<QIODevice*()> target, std::function<void(qint64)> progress)
    : s_(std::make_unique<State>()) {
    s_->target = std::move(target);
    s_->progress = std::move(progress);
}

Deflater::~Deflater() = default;

bool Deflater::add(const char* data, qint64 size) {
    State& s = *s_;
    if (!s.r.ok() || s.finished) return false;
    try {
        s.pending.insert(s.pending.end(), reinterpret_cast<const unsigned char*>(data),
                         reinterpret_cast<const unsigned char*>(data) + size);
        // A full chunk goes once a byte follows it: only the stream's last chunk ends it.
        while (s.r.ok() && qint64(s.pending.size()) > kChunkSize) {
            s.cut(size_t(kChunkSize), false);
            s.drain(false);
        }
    } catch (const std::bad_alloc&) {
        s.fail(QStringLiteral("Compression failed: out of memory"));
    }
    return s.r.ok();
}

Result Deflater::finish() {
    State& s = *s_;
    if (s.finished) return s.r;
    s.finished = true;
    try {
        if (s.r.ok()) s.cut(s.pending.size(), true);
        if (s.r.ok()) s.drain(true);
    } catch (const std::bad_alloc&) {
        s.fail(QStringLiteral("Compression failed: out of memory"));
    }
    // The workers stop before the chunks go.
    s.pool.reset();
    s.inFlight.clear();
    if (s.r.ok()) s.r.crc = quint32(s.crc);
    return s.r;
}

Result DeflateStream(QIODevice& source, qint64 size, QIODevice& target,
                     const std::function<void(qint64)>& progress) {
    Deflater d([&target] { return &target; }, progress);
    std::vector<unsigned char> buffer;
    for (qint64 left = size; left > 0;) {
        const qint64 length = std::min(kChunkSize, left);
        try {
            buffer.resize(size_t(length));
        } catch (const std::bad_alloc&) {
            Result r;
            r.error = QStringLiteral("Compression failed: out of memory");
            return r;
        }
        if (!readFully(source, buffer.data(), length)) {
            Result r;
            r.error = QStringLiteral("Cannot read the file: ") +
                      (source.errorString().isEmpty() || source.atEnd() ? QStringLiteral("it ended early")
                                                                        : source.errorString());
            return r;
        }
        if (!d.add(reinterpret_cast<const char*>(buffer.data()), length)) break;
        left -= length;
    }
    return d.finish();
}

}  // namespace pellDeflate
