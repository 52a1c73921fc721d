// Who made a package and where it stands in its maker's order: what a stamped zip carries in
// its archive comment (read by Info-ZIP and every reader as an ordinary archive), how the
// maker's numbers survive its book lost, put back or a run that died before its note, and
// how a receiver judges a package by them.
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellPackageOrder.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "zolTest.h"
#include "zolZipFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <utility>

namespace {

namespace O = pellPackageOrder;

class PackageOrder : public zolZipFixture {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        O::reset();
        zolZipFixture::SetUp();
        QDir().mkpath(exportDir);
        // The site is store 7.
        ownStore = std::exchange(zolDBRK_Common::gCommonRec.StoreNumber, qint16(7));
    }
    void TearDown() override {
        pellCompression::setLibzipWriterForTests(false);
        zolZipFixture::TearDown();
        O::reset();
        zolDBRK_Common::gCommonRec.StoreNumber = ownStore;
    }
    qint16 ownStore = 0;
    // Zips a package of `code` for store 12 stamped `stamp` (MMDDhhmm); its path.
    QString zipPackage(const QString& code, const QString& stamp) {
        const QString exp = exportDir + QLatin1Char('/') + code + QStringLiteral("0012.EXP");
        EXPECT_TRUE(zolTest::writeAll(exp, (code + stamp).toLatin1()));
        QString source = exp;
        QString base = exportDir + QLatin1Char('/') + code + stamp + QStringLiteral("0012");
        EXPECT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
        return base + QStringLiteral(".ZIP");
    }
    O::Identity idOf(const QString& path) {
        const auto id = O::ReadIdentity(path);
        EXPECT_TRUE(id.has_value()) << path.toStdString();
        return id.value_or(O::Identity{});
    }
};

// Both writers give the comment; the numbers run per kind and store, the count across kinds;
// Info-ZIP finds the archive sound and shows the comment as an archive's comment.
TEST_F(PackageOrder, AStampedZipCarriesItsMakersOrderInItsArchiveComment) {
    for (const bool libzip : {false, true}) {
        SCOPED_TRACE(libzip ? "libzip writer" : "own writer");
        pellCompression::setLibzipWriterForTests(libzip);
        QDir(exportDir).removeRecursively();
        QDir().mkpath(exportDir);
        QFile::remove(data + QStringLiteral("/ZIPSTAMP.ZOL"));
        const O::Identity a = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171430")));
        const O::Identity b = idOf(zipPackage(QStringLiteral("HBIV"), QStringLiteral("12171430")));
        const QString third = zipPackage(QStringLiteral("HBDP"), QStringLiteral("12160900"));
        const O::Identity c = idOf(third);
        EXPECT_EQ(a.key, QStringLiteral("HBDP0012"));
        EXPECT_EQ(a.site, QStringLiteral("S0007"));
        EXPECT_EQ(a.epoch.size(), 16);
        EXPECT_EQ(b.epoch, a.epoch);
        EXPECT_EQ(c.epoch, a.epoch);
        EXPECT_EQ((std::vector<quint64>{a.seq, b.seq, c.seq}), (std::vector<quint64>{1, 1, 2}));
        EXPECT_EQ((std::vector<quint64>{a.made, b.made, c.made}), (std::vector<quint64>{1, 2, 3}));
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) continue;
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), third});
        ASSERT_TRUE(unzip.waitForFinished(60000));
        EXPECT_EQ(unzip.exitCode(), 0);
        EXPECT_TRUE(QString::fromLatin1(unzip.readAllStandardOutput()).contains(QString::fromLatin1(O::CommentOf(c))));
    }
}

// A book lost, or put back from a copy, starts a new epoch; a zip placed by a run that died
// before its note is found in the export folder, its number not given again.
TEST_F(PackageOrder, ABookLostOrPutBackStartsANewEpochAndAZipNotNotedIsCounted) {
    const QString book = data + QStringLiteral("/ZIPSTAMP.ZOL");
    const O::Identity first = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171430")));
    const QByteArray copy = zolTest::readAll(book);
    const O::Identity second = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171431")));
    EXPECT_EQ(second.epoch, first.epoch);
    // Put back: a new epoch from 1.
    ASSERT_TRUE(zolTest::writeAll(book, copy));
    const O::Identity afterCopy = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171432")));
    EXPECT_NE(afterCopy.epoch, first.epoch);
    EXPECT_EQ(afterCopy.seq, 1u);
    // Lost: a new epoch again.
    ASSERT_TRUE(QFile::remove(book));
    const O::Identity afterLoss = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171433")));
    EXPECT_NE(afterLoss.epoch, afterCopy.epoch);
    EXPECT_EQ(afterLoss.seq, 1u);
    const O::Identity next = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171434")));
    ASSERT_EQ(next.seq, 2u);
    // The book's number of the kind taken back to before `next` (a run that died between
    // placing its zip and its note): the zip still waiting in the folder counts.
    QByteArray undone = zolTest::readAll(book);
    ASSERT_TRUE(undone.contains(" Q2"));
    undone.replace(" Q2", " Q1");
    ASSERT_TRUE(zolTest::writeAll(book, undone));
    const O::Identity after = idOf(zipPackage(QStringLiteral("HBDP"), QStringLiteral("12171435")));
    EXPECT_EQ(after.epoch, next.epoch);
    EXPECT_EQ(after.seq, 3u);
}

// The receiver's verdicts, one after the other as nights bring them.
TEST_F(PackageOrder, AReceiverJudgesAPackageByItsMakersOrder) {
    const QString receiver = tmp.file(QStringLiteral("RECEIVER"));
    QDir().mkpath(receiver);
    const auto id = [](const char* epoch, quint64 seq) { return O::Identity{"S0001", epoch, "HBIV0012", seq, seq}; };
    const auto judge = [&](const O::Identity& i, const char* digest) {
        return O::Judge(receiver, QStringLiteral("HBIV122720000012.ZIP"), i, QString::fromLatin1(digest)).verdict;
    };
    using V = O::Verdict;
    // The first of a maker is taken wherever its order stands.
    EXPECT_EQ(judge(id("00000000000000e1", 5), "d5"), V::Apply);
    O::NoteApplied(receiver, id("00000000000000e1", 5), QStringLiteral("d5"));
    EXPECT_EQ(judge(id("00000000000000e1", 5), "d5"), V::TakenBefore);
    EXPECT_EQ(judge(id("00000000000000e1", 5), "other"), V::KeepAside);
    EXPECT_EQ(judge(id("00000000000000e1", 6), "d6"), V::Apply);
    // A missing 6: 7 waits three nights, then is overdue.
    for (int night = 1; night <= O::kGapNights + 1; ++night) {
        O::reset();  // the next night
        EXPECT_EQ(judge(id("00000000000000e1", 7), "d7"), night <= O::kGapNights ? V::Waiting : V::Overdue) << night;
        EXPECT_EQ(judge(id("00000000000000e1", 7), "d7"), night <= O::kGapNights ? V::Waiting : V::Overdue)
            << "the same night counts once";
    }
    // A person marks it to apply.
    EXPECT_EQ(O::Judge(receiver, QStringLiteral("HBIVAPPLY0012.ZIP"), id("00000000000000e1", 7), QStringLiteral("d7")).verdict,
              V::Apply);
    O::NoteApplied(receiver, id("00000000000000e1", 7), QStringLiteral("d7"));
    // An older number beyond the digests remembered: applied before.
    EXPECT_EQ(judge(id("00000000000000e1", 2), "d2"), V::TakenBefore);
    // A new epoch starts at 1; a later number of it waits for 1.
    EXPECT_EQ(judge(id("00000000000000e2", 2), "n2"), V::Waiting);
    EXPECT_EQ(judge(id("00000000000000e2", 1), "n1"), V::Apply);
    O::NoteApplied(receiver, id("00000000000000e2", 1), QStringLiteral("n1"));
    // The earlier epoch's: what was applied is removed, what was not is kept aside.
    EXPECT_EQ(judge(id("00000000000000e1", 7), "d7"), V::TakenBefore);
    EXPECT_EQ(judge(id("00000000000000e1", 8), "d8"), V::KeepAside);
    EXPECT_EQ(judge(id("00000000000000e2", 2), "n2"), V::Apply);
    O::NoteApplied(receiver, id("00000000000000e2", 2), QStringLiteral("n2"));
    // A third epoch: both earlier ones are still known.
    EXPECT_EQ(judge(id("00000000000000e3", 1), "t1"), V::Apply);
    O::NoteApplied(receiver, id("00000000000000e3", 1), QStringLiteral("t1"));
    EXPECT_EQ(judge(id("00000000000000e1", 7), "d7"), V::TakenBefore);
    EXPECT_EQ(judge(id("00000000000000e2", 2), "n2"), V::TakenBefore);
    EXPECT_EQ(judge(id("00000000000000e2", 3), "n3"), V::KeepAside);
    // A person applies the earlier epoch's package: the present order stays the third's.
    EXPECT_EQ(O::Judge(receiver, QStringLiteral("HBIVAPPLY0012.ZIP"), id("00000000000000e2", 3), QStringLiteral("n3")).verdict,
              V::Apply);
    O::NoteApplied(receiver, id("00000000000000e2", 3), QStringLiteral("n3"));
    EXPECT_EQ(judge(id("00000000000000e2", 3), "n3"), V::TakenBefore);
    EXPECT_EQ(judge(id("00000000000000e3", 2), "t2"), V::Apply);
}

}  // namespace
