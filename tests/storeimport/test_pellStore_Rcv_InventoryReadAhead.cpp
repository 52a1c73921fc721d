// Packed records read ahead on a thread of their own: the records the caller takes, in the
// file's order, and what it learns at the end, are those of the reader on the caller's own
// thread; the store's item import read so ends each package as it ended read record by record.
#include "storeImportFixture.h"
#include "common/rk_Packed.h"
#include "records/pellPackedReadAhead.h"
#include "records/pellRecordCodec.h"
#include "storeimport/pellStore_Rcv_Inventory.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QtEndian>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace storeImportTest;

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

// ---- The item import ------------------------------------------------------------------------------

namespace {
// A new item of the 328-byte layout: its stock number, item code, text and record number.
QByteArray aheadItem(qint32 num) {
    QByteArray b(328, ' ');
    const auto text = [&](int at, int width, const QByteArray& v) { b.replace(at, width, v.leftJustified(width, ' ', true)); };
    for (const auto& [at, width] : std::initializer_list<std::pair<int, int>>{
             {101, 8}, {109, 8}, {117, 4}, {121, 2}, {123, 4}, {127, 2}, {142, 2}, {144, 8}, {204, 2}, {206, 8},
             {304, 8}, {312, 2}, {314, 4}, {318, 4}, {322, 2}, {324, 4}})
        b.replace(at, width, QByteArray(width, '\0'));
    text(0, 8, QByteArray::number(2000000 + num));
    text(8, 25, "AH-" + QByteArray::number(num));
    text(33, 30, "Ahead " + QByteArray::number(num));
    qToLittleEndian(num, b.data() + 280);
    return b;
}
}  // namespace

class InventoryReadAhead : public StoreImportTest {
protected:
    void SetUp() override {
        StoreImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        R::Register(R::tblCommon, zolDBRK_Common::module());
        R::Register(R::tblInventory, zolDBRK_Inventory::module());
        R::Register(R::tblInventoryVendors, zolDBRK_Inventory_Vendors::module());
        R::registry().install();
        zolDBRK_Common::InitTable(R::tblCommon, dataPath);
        zolDBRK_Inventory::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
        zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("12"));
        ASSERT_TRUE(M::OpenTable(R::tblInventory));
        M::gsDBDataPath = dataPath;
    }
    void TearDown() override {
        if (!IsSkipped())
            for (int t : {R::tblInventory, R::tblInventoryVendors, R::tblCommon}) R::registry().Unregister(t);
        StoreImportTest::TearDown();
    }
    int rows(const QString& where = QStringLiteral("1 = 1")) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM invt12 WHERE ") + where) && q.next());
        return q.value(0).toInt();
    }
};

// Items over several pages and a tail too short for an item: every whole item is stored, each
// shown in the file's order, then the tail is reported and the package kept.
TEST_P(InventoryReadAhead, EveryWholeItemIsStoredInOrderAndAShortTailIsReported) {
    constexpr int kItems = 2345;
    QByteArray payload;
    for (int n = 1; n <= kItems; ++n) payload += aheadItem(n);
    payload += aheadItem(kItems + 1).left(100);
    makeZip(in(QStringLiteral("HBIV121714300012.ZIP")), {{QStringLiteral("HBIV0012.EXP"), payload}});

    EXPECT_FALSE(dispatch(QStringLiteral("SINVTRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + inPath));
    EXPECT_EQ(rows(), kItems);
    EXPECT_EQ(rows(QStringLiteral("RecordNum = %1").arg(kItems + 1)), 0);
    // The items' lines in the file's order, then the tail's.
    const QStringList& lines = display.allActivity;
    const auto find = [&](const QString& text, qsizetype from) {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return qsizetype(-1);
    };
    qsizetype at = 0;
    for (int n = 1; n <= kItems; ++n) {
        at = find(QString::number(2000000 + n).leftJustified(8) + QStringLiteral(" Ahead ") + QString::number(n) + QLatin1Char(' '), at);
        ASSERT_GE(at, 0) << n;
    }
    EXPECT_GT(find(QStringLiteral("Inventory: the last 100 bytes of HBIV0012.EXP are not a whole record of 328 bytes - "
                                  "not imported"),
                   at),
              at);
    EXPECT_TRUE(QFileInfo::exists(in(QStringLiteral("HBIV0012.ERROR"))));
}

ZOL_ON_EVERY_ENGINE(InventoryReadAhead);
