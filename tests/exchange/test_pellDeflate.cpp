// The parallel deflater: its chunks form one deflate stream that zlib reads back whole,
// with the CRC-32 of the input and the ratio of a single stream, with any number of
// workers, and it fails cleanly on a bad read, a bad write or a failed worker.
#include "exchange/pellDeflate.h"
#include "deflateTestData.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

namespace {

using namespace deflateTestData;

QByteArray repetitiveBytes(qint64 n) { return QByteArray("ZOL exchange ").repeated(int(n / 13 + 1)).left(n); }

// Inflates a raw deflate stream; fails the test when it is not exactly one whole stream.
QByteArray inflateRaw(const QByteArray& stream) {
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
    QByteArray out;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    s.avail_in = uInt(stream.size());
    char buf[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(buf, qsizetype(sizeof buf - s.avail_out));
        if (rc == Z_BUF_ERROR) break;
    }
    EXPECT_EQ(rc, Z_STREAM_END) << "the chunks end in one final block";
    EXPECT_EQ(s.avail_in, 0u) << "nothing follows the end of the stream";
    inflateEnd(&s);
    return out;
}

struct Deflated {
    pellDeflate::Result result;
    QByteArray stream;
};

Deflated deflateAll(const QByteArray& input, const std::function<void(qint64)>& progress = {}) {
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Deflated d;
    d.result = pellDeflate::DeflateStream(in, input.size(), out, progress);
    d.stream = out.data();
    return d;
}

class Deflate : public ::testing::Test {
protected:
    void SetUp() override { pellDeflate::reset(); }
    void TearDown() override { pellDeflate::reset(); }
};

struct RoundTripCase {
    const char* kind;
    qint64 size;
};

TEST_F(Deflate, ChunksFormOneStreamThatGivesBackTheInput) {
    const RoundTripCase cases[] = {
        {"random", 0},
        {"random", 1},
        {"random", 32 * 1024 - 1},
        {"random", kChunk - 1},
        {"random", kChunk},
        {"random", kChunk + 1},
        {"random", 3 * kChunk + 17},
        {"repetitive", 4 * kChunk + 5},
        {"records", 2 * kChunk + 32 * 1024},
    };
    for (const int workers : {1, 2, 8}) {
        pellDeflate::setWorkerCountForTests(workers);
        for (const RoundTripCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 bytes of %2 data, %3 workers").arg(c.size).arg(QLatin1String(c.kind)).arg(workers).toStdString());
            const QByteArray input = QByteArray(c.kind) == "random"       ? randomBytes(c.size, quint32(c.size))
                                     : QByteArray(c.kind) == "repetitive" ? repetitiveBytes(c.size)
                                                                          : packedRecords(c.size);
            const Deflated d = deflateAll(input);
            ASSERT_TRUE(d.result.ok()) << d.result.error.toStdString();
            EXPECT_EQ(d.result.size, c.size);
            EXPECT_EQ(d.result.compressedSize, d.stream.size());
            EXPECT_EQ(d.result.crc, crcOf(input));
            EXPECT_TRUE(inflateRaw(d.stream) == input);
        }
    }
}

// Each chunk is primed with the input before it, so text repeated across a chunk
// boundary costs what it costs in one stream; without the priming every chunk would
// pay for the repeated block again.
// Input added while it is written, in pieces of any size, gives the stream and result the
// whole input gives at once: the chunks are cut at the same places and only the last ends
// the stream.
TEST_F(Deflate, InputAddedPieceByPieceGivesTheSameStream) {
    const qint64 sizes[] = {0, 1, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk, 3 * kChunk + 17};
    const qint64 pieces[] = {1000, 93 * 5000, 3 * kChunk};
    for (const int workers : {1, 4}) {
        pellDeflate::setWorkerCountForTests(workers);
        for (const qint64 size : sizes) {
            const QByteArray input = packedRecords(size);
            const Deflated whole = deflateAll(input);
            ASSERT_TRUE(whole.result.ok());
            for (const qint64 piece : pieces) {
                SCOPED_TRACE(QStringLiteral("%1 bytes in pieces of %2, %3 workers").arg(size).arg(piece).arg(workers).toStdString());
                QBuffer out;
                out.open(QIODevice::WriteOnly);
                int asked = 0;
                pellDeflate::Deflater d([&]() -> QIODevice* {
                    ++asked;
                    return &out;
                });
                for (qint64 at = 0; at < size; at += piece)
                    ASSERT_TRUE(d.add(input.constData() + at, std::min(piece, size - at)));
                const pellDeflate::Result r = d.finish();
                ASSERT_TRUE(r.ok()) << r.error.toStdString();
                EXPECT_EQ(asked, 1) << "the target is asked for once";
                EXPECT_EQ(r.size, whole.result.size);
                EXPECT_EQ(r.compressedSize, whole.result.compressedSize);
                EXPECT_EQ(r.crc, whole.result.crc);
                EXPECT_TRUE(out.data() == whole.stream);
            }
        }
    }
}

TEST_F(Deflate, RatioIsThatOfOneStream) {
    const QByteArray block = randomBytes(20000, 7);
    const QByteArray input = block.repeated(int(6 * kChunk / block.size()));
    pellDeflate::setWorkerCountForTests(4);
    const Deflated d = deflateAll(input);
    ASSERT_TRUE(d.result.ok());

    z_stream s{};
    ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray one(int(deflateBound(&s, uLong(input.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    s.avail_in = uInt(input.size());
    s.next_out = reinterpret_cast<Bytef*>(one.data());
    s.avail_out = uInt(one.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    const qint64 single = qint64(s.total_out);
    deflateEnd(&s);

    // A chunk unprimed would cost a whole block (20000 bytes) more each.
    EXPECT_LT(d.result.compressedSize, single + 1000) << "single stream " << single;
}

// Only a few chunks are read ahead of what is written, whatever the file's size.
TEST_F(Deflate, OnlyABoundedWindowIsReadAhead) {
    const int workers = 2;
    pellDeflate::setWorkerCountForTests(workers);
    const QByteArray input = packedRecords(24 * kChunk);
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    qint64 furthestAhead = 0;
    int calls = 0;
    const pellDeflate::Result r = pellDeflate::DeflateStream(in, input.size(), out, [&](qint64 done) {
        ++calls;
        furthestAhead = std::max(furthestAhead, in.pos() - done);
    });
    ASSERT_TRUE(r.ok());
    EXPECT_GE(calls, 24) << "progress after every chunk written";
    EXPECT_LE(furthestAhead, (workers + 2) * kChunk);
    EXPECT_TRUE(inflateRaw(out.data()) == input);
}

TEST_F(Deflate, FailuresStopTheWorkAndSayWhy) {
    const QByteArray input = randomBytes(6 * kChunk, 3);
    for (const int workers : {1, 8}) {
        pellDeflate::setWorkerCountForTests(workers);
        // A worker that fails (zlib out of memory) in the middle of the file.
        pellDeflate::setFailingChunkForTests(3);
        Deflated d = deflateAll(input);
        EXPECT_FALSE(d.result.ok());
        EXPECT_EQ(d.result.error, QStringLiteral("Compression failed: insufficient memory"));
        EXPECT_LT(d.stream.size(), 4 * kChunk) << "nothing after the failed chunk is written";
        pellDeflate::setFailingChunkForTests(-1);

        // A source shorter than its size said.
        QBuffer in;
        in.setData(input.left(2 * kChunk + 5));
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        pellDeflate::Result r = pellDeflate::DeflateStream(in, input.size(), out);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Cannot read the file"))) << r.error.toStdString();

        // A target that takes nothing.
        in.close();
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        QBuffer closed;
        closed.open(QIODevice::ReadOnly);
        r = pellDeflate::DeflateStream(in, input.size(), closed);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Cannot write the compressed data"))) << r.error.toStdString();
    }
}

TEST_F(Deflate, WorkerCountFollowsTheCoresWithinItsBounds) {
    EXPECT_GE(pellDeflate::WorkerCount(), 1);
    EXPECT_LE(pellDeflate::WorkerCount(), 8);
    EXPECT_EQ(pellDeflate::WorkerCount(), std::clamp(QThread::idealThreadCount(), 1, 8));
    pellDeflate::setWorkerCountForTests(3);
    EXPECT_EQ(pellDeflate::WorkerCount(), 3);
    pellDeflate::reset();
    EXPECT_EQ(pellDeflate::WorkerCount(), std::clamp(QThread::idealThreadCount(), 1, 8));
}

}  // namespace
