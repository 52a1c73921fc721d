// Packed records read ahead on a thread of their own: the records the caller takes, in the
// file's order, and what it learns at the end, are those of the reader on the caller's own
// thread.
#include "records/pellPackedReadAhead.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A record of every packed kind, a text of any length among them.
struct AheadRecord {
    QString Code;
    qint16 Small{};
    qint32 Whole{};
    double Amount{};
    qint64 Money{};
    QString Note;
    bool operator==(const AheadRecord&) const = default;
};
AheadRecord gAhead;
zolDBRK_Frame::Table<AheadRecord>& aheadModule() {
    using namespace zolDBRK_Frame;
    static Table<AheadRecord> t(gAhead, {.baseName = "AHEAD", .sqlName = "Ahead", .displayName = "Ahead",
                                         .fields = {text(&AheadRecord::Code, "Code", 9), integer(&AheadRecord::Small, "Small"),
                                                    longInt(&AheadRecord::Whole, "Whole"), dbl(&AheadRecord::Amount, "Amount"),
                                                    currency(&AheadRecord::Money, "Money"), varText(&AheadRecord::Note, "Note")}});
    return t;
}

// Records 0..n-1, their notes of every length from none to past the reader's chunk.
QByteArray aheadRecords(int n) {
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        gAhead = AheadRecord{};
        aheadModule().set(0, QStringLiteral("R%1").arg(i));
        gAhead.Small = qint16(i);
        gAhead.Whole = i * 1000;
        gAhead.Amount = i / 4.0;
        gAhead.Money = qint64(i) * 12345;
        gAhead.Note = QString(i % 17 == 0 ? 70000 : i % 5, QLatin1Char(char('a' + i % 26)));
        bytes += aheadModule().Pack();
    }
    return bytes;
}

struct AheadRun {
    std::vector<AheadRecord> records;
    bool readError = false, isShort = false;
    qint64 shortBytes = 0;
};

// Every record of `in`: by the reader on this thread, or read ahead (at most `ahead` records).
AheadRun readHere(QIODevice& in) {
    AheadRun run;
    pellRecordCodec::PackedFileReader reader(in);
    gAhead = AheadRecord{};
    while (reader.next(aheadModule())) run.records.push_back(gAhead);
    run.readError = reader.readError();
    run.isShort = reader.isShort();
    run.shortBytes = reader.shortBytes();
    return run;
}
AheadRun readAhead(QIODevice& in, size_t ahead) {
    AheadRun run;
    pellRecordCodec::PackedReadAhead<AheadRecord> reader(in, aheadModule(), ahead);
    AheadRecord r;
    while (reader.next(r)) run.records.push_back(r);
    EXPECT_FALSE(reader.next(r)) << "the end stays the end";
    run.readError = reader.readError();
    run.isShort = reader.isShort();
    run.shortBytes = reader.shortBytes();
    return run;
}

// A device that gives its bytes up to `failAt`, then fails.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray bytes, qint64 failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}

protected:
    qint64 readData(char* data, qint64 most) override {
        if (at_ >= failAt_) return -1;
        const qint64 n = std::min({most, failAt_ - at_, qint64(bytes_.size()) - at_});
        std::memcpy(data, bytes_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 failAt_, at_ = 0;
};

// A device whose read raises, as a device failing deep inside may.
class ThrowingDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { throw std::runtime_error("the device broke"); }
    qint64 writeData(const char*, qint64) override { return -1; }
};

}  // namespace

TEST(PackedReadAhead, GivesTheRecordsAndTheEndOfTheReaderOnTheCallersThread) {
    const QByteArray whole = aheadRecords(300);
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t ahead;  // records read ahead at most
    };
    const std::vector<Case> cases = {
        {"an empty file", QByteArray(), 4},
        {"fewer records than it reads ahead", aheadRecords(3), 1000},
        {"one record ahead", aheadRecords(20), 1},
        {"seven records ahead, the last batch short", whole, 7},
        {"the records of a whole number of batches", whole, 120},
        {"a short last record", whole + aheadRecords(1).left(9), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray a = c.bytes, b = c.bytes;
        QBuffer here(&a), ahead(&b);
        ASSERT_TRUE(here.open(QIODevice::ReadOnly) && ahead.open(QIODevice::ReadOnly));
        const AheadRun want = readHere(here), got = readAhead(ahead, c.ahead);
        ASSERT_EQ(got.records.size(), want.records.size());
        for (size_t i = 0; i < want.records.size(); ++i) ASSERT_TRUE(got.records[i] == want.records[i]) << i;
        EXPECT_EQ(got.readError, want.readError);
        EXPECT_EQ(got.isShort, want.isShort);
        EXPECT_EQ(got.shortBytes, want.shortBytes);
    }
    QByteArray shortFile = whole + aheadRecords(1).left(9);
    QBuffer buf(&shortFile);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    const AheadRun run = readAhead(buf, 64);
    EXPECT_EQ(run.records.size(), 300u);
    EXPECT_TRUE(run.isShort);
    EXPECT_EQ(run.shortBytes, 9);
}

TEST(PackedReadAhead, AReadErrorEndsTheRecordsWhereTheReaderEndsThem) {
    const QByteArray bytes = aheadRecords(400);
    FailingDevice here(bytes, bytes.size() / 2), ahead(bytes, bytes.size() / 2);
    ASSERT_TRUE(here.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && ahead.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const AheadRun want = readHere(here), got = readAhead(ahead, 16);
    ASSERT_TRUE(want.readError);
    EXPECT_TRUE(got.readError);
    ASSERT_EQ(got.records.size(), want.records.size());
    for (size_t i = 0; i < want.records.size(); ++i) ASSERT_TRUE(got.records[i] == want.records[i]) << i;
}

TEST(PackedReadAhead, WhatTheReadingRaisesIsRaisedToTheCaller) {
    ThrowingDevice device;
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    pellRecordCodec::PackedReadAhead<AheadRecord> ahead(device, aheadModule(), 8);
    AheadRecord r;
    EXPECT_THROW(ahead.next(r), std::runtime_error);
}

TEST(PackedReadAhead, LeftAfterAFewRecordsItStopsReading) {
    // Far more records than it reads ahead: the reading thread waits for the caller, and the
    // end of the reader stops it there.
    QByteArray bytes = aheadRecords(2000);
    QBuffer buf(&bytes);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    {
        pellRecordCodec::PackedReadAhead<AheadRecord> ahead(buf, aheadModule(), 10);
        AheadRecord r;
        for (int i = 0; i < 15; ++i) ASSERT_TRUE(ahead.next(r));
        EXPECT_EQ(r.Code.trimmed(), QStringLiteral("R14"));
    }
    EXPECT_LT(buf.pos(), bytes.size()) << "not read to the end once left";
}
