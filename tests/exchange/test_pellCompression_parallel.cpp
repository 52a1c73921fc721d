// Zips of large exchange files, deflated on several cores: Info-ZIP finds them sound and
// gives back the exact bytes, their headers are those a small file gets, their size is
// that of zip -6, and a failure half-way leaves neither a zip nor a temporary file.
#include "exchange/pellCompression.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellSendFiles.h"
#include "station/clsDataPath.h"
#include "zolTest.h"
#include "zolZipFixture.h"
#include "deflateTestData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace deflateTestData;

quint16 u16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 u32(const QByteArray& b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

// The header fields of the one entry of a zip, from its central directory and its
// local header.
struct EntryHeaders {
    quint16 madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    quint32 crc = 0, compressedSize = 0, size = 0;
    quint16 extraLength = 0, commentLength = 0, internalAttributes = 0;
    quint32 externalAttributes = 0;
    QByteArray name;
    // The local header: needed, flags, method, time, date, crc, sizes, extra length.
    quint16 localNeeded = 0, localFlags = 0, localMethod = 0, localTime = 0, localDate = 0, localExtra = 0;
    quint32 localCrc = 0, localCompressedSize = 0, localSize = 0;
    QByteArray data;  // the entry's stored bytes
};

EntryHeaders readHeaders(const QString& zipPath) {
    const QByteArray z = zolTest::readAll(zipPath);
    EntryHeaders h;
    const qsizetype eocd = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(eocd, 0);
    if (eocd < 0) return h;
    EXPECT_EQ(u16(z, eocd + 10), 1) << "one entry";
    const qsizetype cd = qsizetype(u32(z, eocd + 16));
    EXPECT_EQ(z.mid(cd, 4), QByteArray("PK\x01\x02", 4));
    h.madeBy = u16(z, cd + 4);
    h.needed = u16(z, cd + 6);
    h.flags = u16(z, cd + 8);
    h.method = u16(z, cd + 10);
    h.time = u16(z, cd + 12);
    h.date = u16(z, cd + 14);
    h.crc = u32(z, cd + 16);
    h.compressedSize = u32(z, cd + 20);
    h.size = u32(z, cd + 24);
    const quint16 nameLength = u16(z, cd + 28);
    h.extraLength = u16(z, cd + 30);
    h.commentLength = u16(z, cd + 32);
    h.internalAttributes = u16(z, cd + 36);
    h.externalAttributes = u32(z, cd + 38);
    const qsizetype local = qsizetype(u32(z, cd + 42));
    h.name = z.mid(cd + 46, nameLength);
    EXPECT_EQ(z.mid(local, 4), QByteArray("PK\x03\x04", 4));
    h.localNeeded = u16(z, local + 4);
    h.localFlags = u16(z, local + 6);
    h.localMethod = u16(z, local + 8);
    h.localTime = u16(z, local + 10);
    h.localDate = u16(z, local + 12);
    h.localCrc = u32(z, local + 14);
    h.localCompressedSize = u32(z, local + 18);
    h.localSize = u32(z, local + 22);
    h.localExtra = u16(z, local + 28);
    // The data runs from the end of the local header to the central directory.
    const qsizetype dataAt = local + 30 + u16(z, local + 26) + h.localExtra;
    EXPECT_EQ(dataAt + qsizetype(h.compressedSize), cd);
    h.data = z.mid(dataAt, qsizetype(h.compressedSize));
    return h;
}

class ParallelZip : public zolZipFixture {
protected:
    void SetUp() override {
        pellDeflate::reset();
        zolZipFixture::SetUp();
        QDir().mkpath(exportDir);
    }
    void TearDown() override {
        zolZipFixture::TearDown();
        pellDeflate::reset();
    }

    static bool haveInfoZip() {
        return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("zipinfo")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty();
    }
    static QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        if (exitCode) *exitCode = p.exitCode();
        return p.readAllStandardOutput();
    }

    // Writes `payload` as <exportDir>/<name>.EXP with a fixed time and zips it under the
    // stamped base; returns the zip's path (empty when ZipFiles said it failed).
    QString zipPayload(const QString& code, const QByteArray& payload, bool keepSource = false) {
        const QString exp = exportDir + QLatin1Char('/') + code + QStringLiteral("0012.EXP");
        EXPECT_TRUE(zolTest::writeAll(exp, payload));
        QFile f(exp);
        if (f.open(QIODevice::ReadWrite)) {
            f.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(14, 29, 58)), QFileDevice::FileModificationTime);
            f.close();
        }
        QString source = exp;
        QString base = exportDir + QLatin1Char('/') + code + QStringLiteral("121714300012");
        if (!pellCompression::ZipFiles(source, base, false, keepSource, false)) return {};
        return base + QStringLiteral(".ZIP");
    }

    // Writes `payload` through an exchange file (deflated on the workers as it goes), `step`
    // bytes a write, and finishes it.
    static void writeExchangeFile(const QString& path, const QByteArray& payload, qsizetype step) {
        pellSendFiles::ExchangeFile f(path, false);
        for (qsizetype at = 0; at < payload.size(); at += step)
            ASSERT_TRUE(f.write(payload.constData() + at, std::min<qsizetype>(step, payload.size() - at)));
        ASSERT_TRUE(f.finish());
    }
    // Zips `exp` (in the export folder) under the stamped base of `code` and checks the entry
    // is `expected` deflated as a deflate at zip time makes it, then removes the zip. With
    // `fromStream` a deflate at zip time fails: the entry must be a stream made beforehand.
    void expectZipOfDeflated(const QString& exp, const QString& code, const QByteArray& expected, bool fromStream) {
        QBuffer in;
        in.setData(expected);
        in.open(QIODevice::ReadOnly);
        QBuffer stream;
        stream.open(QIODevice::WriteOnly);
        const pellDeflate::Result d = pellDeflate::DeflateStream(in, expected.size(), stream);
        ASSERT_TRUE(d.ok());
        if (fromStream) pellDeflate::setFailingChunkForTests(0);
        QString source = exp;
        const QString zipBase = code + QStringLiteral("121714300012");
        QString base = exportDir + QLatin1Char('/') + zipBase;
        const bool zipped = pellCompression::ZipFiles(source, base, false, false, false);
        pellDeflate::setFailingChunkForTests(-1);
        ASSERT_TRUE(zipped);
        const EntryHeaders h = readHeaders(base + QStringLiteral(".ZIP"));
        EXPECT_EQ(h.method, 8);
        EXPECT_EQ(h.crc, d.crc);
        EXPECT_EQ(h.size, quint32(expected.size()));
        EXPECT_TRUE(h.data == stream.data());
        EXPECT_EQ(exportEntries(), QStringList{zipBase + QStringLiteral(".ZIP")}) << "no stream is left behind";
        QFile::remove(base + QStringLiteral(".ZIP"));
        // The stamp given is forgotten: the next zip is made as by a site that never gave it.
        QFile::remove(data + QStringLiteral("/ZIPSTAMP.ZOL"));
    }

    // Names of everything in the export folder, hidden files included.
    QStringList exportEntries() const {
        return QDir(exportDir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

struct SizeCase {
    const char* what;
    qint64 size;
    bool random;
};

TEST_F(ParallelZip, InfoZipFindsEveryEdgeSoundAndGivesBackTheBytes) {
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP zip, unzip or zipinfo missing";
    const SizeCase cases[] = {
        {"below the threshold", kChunk - 1, true},
        {"exactly one chunk", kChunk, true},
        {"one chunk and a byte", kChunk + 1, true},
        {"many chunks of random data", 5 * kChunk + 777, true},
        {"many chunks of repetitive data", 6 * kChunk, false},
    };
    for (const int workers : {1, 8}) {
        pellDeflate::setWorkerCountForTests(workers);
        for (const SizeCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2 workers").arg(QLatin1String(c.what)).arg(workers).toStdString());
            const QByteArray payload =
                c.random ? randomBytes(c.size, quint32(c.size)) : QByteArray("HBIV ITEM ROW  ").repeated(int(c.size / 15));
            const QString zip = zipPayload(QStringLiteral("HBIV"), payload);
            ASSERT_FALSE(zip.isEmpty()) << display.activity.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(exportEntries(), QStringList{QFileInfo(zip).fileName()})
                << "the payload is gone and no temporary file is left";

            int rc = -1;
            run(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}, &rc);
            EXPECT_EQ(rc, 0) << "unzip -t";
            EXPECT_TRUE(run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("HBIV0012.EXP")}) == payload);

            const EntryHeaders h = readHeaders(zip);
            const QString info = QString::fromLocal8Bit(run(QStringLiteral("zipinfo"), {QStringLiteral("-v"), zip}, &rc));
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("compression method:\\s+deflated\\n"))));
            EXPECT_TRUE(info.contains(QRegularExpression(
                QStringLiteral("32-bit CRC value \\(hex\\):\\s+%1\\n").arg(crcOf(payload), 8, 16, QLatin1Char('0')))));
            EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\\n  uncompressed size:\\s+%1 bytes").arg(payload.size()))));
            EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("\\n  compressed size:\\s+%1 bytes").arg(h.compressedSize))));
            EXPECT_EQ(h.method, 8);
            EXPECT_EQ(h.crc, crcOf(payload));
            EXPECT_EQ(h.size, quint32(payload.size()));
            EXPECT_EQ(h.localCrc, h.crc);
            EXPECT_EQ(h.localCompressedSize, h.compressedSize);
            EXPECT_EQ(h.localSize, h.size);

            // Our own unzip reads it back into the data folder.
            QString folder = exportDir + QLatin1Char('/');
            bool keep = false;
            EXPECT_TRUE(pellCompression::UnzipFile(zip, folder, keep, {QStringLiteral("HBIV0012.EXP")}));
            EXPECT_TRUE(zolTest::readAll(data + QStringLiteral("/HBIV0012.EXP")) == payload);
            QFile::remove(data + QStringLiteral("/HBIV0012.EXP"));
            QFile::remove(zip);
        }
    }
}

// A large file's entry carries the same header fields as a small one's (the path every
// zip took before): versions, flags, method, date and time, attributes, no extra fields.
TEST_F(ParallelZip, LargeEntryHeadersAreThoseOfASmallOne) {
    const QString small = zipPayload(QStringLiteral("HBDP"), packedRecords(kChunk / 2));
    const QString large = zipPayload(QStringLiteral("HBIV"), packedRecords(3 * kChunk + 100));
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    const EntryHeaders s = readHeaders(small);
    const EntryHeaders l = readHeaders(large);
    EXPECT_EQ(l.madeBy, s.madeBy);
    EXPECT_EQ(l.needed, s.needed);
    EXPECT_EQ(l.flags, s.flags);
    EXPECT_EQ(l.method, s.method);
    EXPECT_EQ(l.time, s.time);
    EXPECT_EQ(l.date, s.date);
    EXPECT_EQ(l.extraLength, s.extraLength);
    EXPECT_EQ(l.commentLength, s.commentLength);
    EXPECT_EQ(l.internalAttributes, s.internalAttributes);
    EXPECT_EQ(l.externalAttributes, s.externalAttributes);
    EXPECT_EQ(l.localNeeded, s.localNeeded);
    EXPECT_EQ(l.localFlags, s.localFlags);
    EXPECT_EQ(l.localMethod, s.localMethod);
    EXPECT_EQ(l.localTime, s.localTime);
    EXPECT_EQ(l.localDate, s.localDate);
    EXPECT_EQ(l.localExtra, s.localExtra);
    EXPECT_EQ(l.name, QByteArray("HBIV0012.EXP"));
    // The file's own time (14:29:58), in DOS form.
    EXPECT_EQ(l.time, (14 << 11) | (29 << 5) | (58 / 2));
    EXPECT_EQ(l.date, ((2026 - 1980) << 9) | (12 << 5) | 17);
}

// libzip takes the deflated stream as it is: the entry's data are the very bytes the
// parallel deflater makes of the payload (it would deflate them again, or store them,
// if it took the method or the sizes otherwise).
TEST_F(ParallelZip, EntryHoldsTheParallelStreamAsItIs) {
    const QByteArray payload = packedRecords(4 * kChunk + 3);
    QBuffer in;
    in.setData(payload);
    in.open(QIODevice::ReadOnly);
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    ASSERT_TRUE(pellDeflate::DeflateStream(in, payload.size(), stream).ok());

    const QString zip = zipPayload(QStringLiteral("HBIV"), payload);
    ASSERT_FALSE(zip.isEmpty());
    const EntryHeaders h = readHeaders(zip);
    EXPECT_EQ(h.method, 8);
    EXPECT_EQ(h.compressedSize, quint32(stream.data().size()));
    EXPECT_TRUE(h.data == stream.data());
}

// An exchange file deflated while it was written: its zip holds the stream and headers a
// zip of the finished file gets; a file changed after it was finished is zipped as it
// stands, never from the stream made of what it held before.
TEST_F(ParallelZip, AFileDeflatedWhileWrittenZipsAsTheFinishedFileWould) {
    const QByteArray payload = packedRecords(3 * kChunk + 1234);
    const QByteArray changed = QByteArray(payload).replace(0, 9, "CHANGED!!");
    struct Case {
        const char* what;
        const QByteArray* after;  // written over the finished file (nullptr: left as it is)
    };
    for (const Case& c : {Case{"as finished", nullptr}, Case{"rewritten after", &changed}}) {
        SCOPED_TRACE(c.what);
        const QString exp = exportDir + QStringLiteral("/HBIV0012.EXP");
        ASSERT_NO_FATAL_FAILURE(writeExchangeFile(exp, payload, 465000));
        if (c.after) ASSERT_TRUE(zolTest::writeAll(exp, *c.after));
        // A deflate at zip time would fail here: the finished file's zip is its stream.
        expectZipOfDeflated(exp, QStringLiteral("HBIV"), c.after ? *c.after : payload, !c.after);
    }
}

TEST_F(ParallelZip, ACopyTheStreamWasCarriedToZipsAsItsOwnDeflateWould) {
    // A work file deflated as it was written, copied for a store: the copy's zip takes the
    // stream (a deflate at zip time fails here), and a copy changed after the hand-over
    // is deflated afresh.
    const QByteArray payload = packedRecords(2 * kChunk + 777);
    const QByteArray changed = QByteArray(payload).replace(0, 9, "CHANGED!!");
    struct Case {
        const char* what;
        const QByteArray* after;  // written over the copy (nullptr: left as it is)
    };
    for (const Case& c : {Case{"as copied", nullptr}, Case{"rewritten after", &changed}}) {
        SCOPED_TRACE(c.what);
        const QString work = data + QStringLiteral("/HBNV.EXP");
        const QString copy = exportDir + QStringLiteral("/HBNV0012.EXP");
        ASSERT_NO_FATAL_FAILURE(writeExchangeFile(work, payload, 300000));
        ASSERT_TRUE(QFile::copy(work, copy));
        EXPECT_TRUE(pellCompression::CarryOffered(work, copy));
        EXPECT_FALSE(pellCompression::CarryOffered(work, copy)) << "the stream is handed over once";
        if (c.after) ASSERT_TRUE(zolTest::writeAll(copy, *c.after));
        expectZipOfDeflated(copy, QStringLiteral("HBNV"), c.after ? *c.after : payload, !c.after);
        QFile::remove(work);
    }
}

TEST_F(ParallelZip, SizeStaysWithinAFewPerCentOfInfoZip) {
    if (!haveInfoZip()) GTEST_SKIP() << "Info-ZIP zip missing";
    const QByteArray payload = packedRecords(12 * kChunk + 4321);
    const QString witnessDir = tmp.file(QStringLiteral("witness"));
    QDir().mkpath(witnessDir);
    ASSERT_TRUE(zolTest::writeAll(witnessDir + QStringLiteral("/HBIV0012.EXP"), payload));
    int rc = -1;
    run(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"),
                                witnessDir + QStringLiteral("/W.ZIP"), witnessDir + QStringLiteral("/HBIV0012.EXP")},
        &rc);
    ASSERT_EQ(rc, 0);
    const qint64 infoZip = QFileInfo(witnessDir + QStringLiteral("/W.ZIP")).size();

    const QString zip = zipPayload(QStringLiteral("HBIV"), payload);
    ASSERT_FALSE(zip.isEmpty());
    const qint64 ours = QFileInfo(zip).size();
    EXPECT_LT(double(ours), 1.03 * double(infoZip)) << "ours " << ours << ", zip -6 " << infoZip;
    EXPECT_LT(double(ours), 0.5 * double(payload.size())) << "the records do compress";
}

// A worker that fails half-way, or a disk that fills up half-way, fails the zip like any
// other failure: no zip, no temporary file, the payload kept as it was.
TEST_F(ParallelZip, FailureHalfWayLeavesNoZipAndKeepsThePayload) {
    class ErrorEvents : public pellZipEvents {
    public:
        void fileError(const QString& name) override { errors << name; }
        void completed(int count) override { counts << count; }
        QStringList errors;
        QList<int> counts;
    } ev;
    pellCompression::setEvents(&ev);
    const QByteArray payload = randomBytes(6 * kChunk + 99, 5);
    const QString exp = exportDir + QStringLiteral("/HBIV0012.EXP");

    pellDeflate::setFailingChunkForTests(3);
    EXPECT_TRUE(zipPayload(QStringLiteral("HBIV"), payload).isEmpty());
    pellDeflate::setFailingChunkForTests(-1);
    EXPECT_EQ(ev.errors, QStringList{QStringLiteral("HBIV0012.EXP")});
    EXPECT_EQ(ev.counts, QList<int>{0}) << "the job still completes, with no file";
    EXPECT_EQ(exportEntries(), QStringList{QStringLiteral("HBIV0012.EXP")});
    EXPECT_TRUE(zolTest::readAll(exp) == payload);
    EXPECT_TRUE(display.activity.contains(QStringLiteral("Unsuccessful Zip\rError: Compression failed: insufficient memory [") +
                                          exp + QLatin1Char(']')))
        << display.activity.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pellCompression::glZipFileCount, 0);

    // A file-size limit makes every write past 2 MiB fail as on a full disk.
    display.activity.clear();
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(2 * kChunk);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString source = exp;
    QString base = exportDir + QStringLiteral("/HBIV121714300012");
    const bool zipped = pellCompression::ZipFiles(source, base, false, false, false);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(zipped);
    EXPECT_EQ(ev.errors.size(), 2);
    EXPECT_EQ(exportEntries(), QStringList{QStringLiteral("HBIV0012.EXP")});
    EXPECT_TRUE(zolTest::readAll(exp) == payload);
    bool reported = false;
    for (const QString& l : display.activity)
        reported = reported || l.startsWith(QStringLiteral("Unsuccessful Zip\rError: Cannot write the compressed data"));
    EXPECT_TRUE(reported) << display.activity.join(QLatin1Char('\n')).toStdString();
}

class ProgressEvents : public pellZipEvents {
public:
    void progress(double fraction) override {
        fractions << fraction;
        pellZipEvents::progress(fraction);
    }
    QList<double> fractions;
};

// The caller's event loop runs while the workers compress, and the progress climbs to
// the end without going back.
TEST_F(ParallelZip, WindowStaysLiveAndProgressClimbsToTheEnd) {
    ProgressEvents ev;
    pellCompression::setEvents(&ev);
    pellDeflate::setWorkerCountForTests(2);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const QString zip = zipPayload(QStringLiteral("HBIV"), packedRecords(8 * kChunk));
    timer.stop();
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_GT(ticks, 0) << "timers fire during the zip";
    ASSERT_GE(ev.fractions.size(), 8);
    for (qsizetype i = 1; i < ev.fractions.size(); ++i) EXPECT_GE(ev.fractions[i], ev.fractions[i - 1]) << i;
    EXPECT_GE(ev.fractions.first(), 0.0);
    EXPECT_DOUBLE_EQ(ev.fractions.last(), 1.0);
}

}  // namespace
