// What a start finds of a killed run's work (rk_WorkFiles::FinishLeftWork): a placement
// whose note stands is finished (the new set whole, what it set aside gone), whatever
// moment it was stopped at; work without a note goes; a live process's work, and another
// machine's, stays; the folders a dead run's journal names are swept too.
#include "common/rk_WorkFiles.h"
#include "zolProcess.h"
#include "zolTest.h"
#include "zolTree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The tag of a process of this machine that has ended.
QString wfDeadTag() {
    return rk_WorkFiles::OwnerTag().left(6) + QStringLiteral("p") + QString::number(zolTest::deadProcessId());
}

void wfPut(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(zolTest::writeAll(path, bytes));
}

TEST(rk_WorkFiles, TagsNameTheirOwnerAndOnlyALiveOneKeepsItsWork) {
    const QString mine = rk_WorkFiles::OwnerTag();
    EXPECT_EQ(rk_WorkFiles::TagIn(".zolunzip-" + mine + "-AbC123"), mine);
    EXPECT_EQ(rk_WorkFiles::TagIn("~STORES.LST." + mine + ".1f2e.tmp"), mine);
    EXPECT_EQ(rk_WorkFiles::TagIn("~STORES.LST.1f2e.tmp"), "");
    EXPECT_TRUE(rk_WorkFiles::OwnerLives(mine));
    EXPECT_FALSE(rk_WorkFiles::OwnerLives(wfDeadTag()));
    EXPECT_TRUE(rk_WorkFiles::OwnerLives("zzzzzzp1")) << "not a tag this machine made";
    const QString elsewhere = (mine.left(6) == "000000" ? "111111" : "000000") + QStringLiteral("p1");
    EXPECT_TRUE(rk_WorkFiles::OwnerLives(elsewhere)) << "another machine's";
}

// A bundle's placement stopped half way, and the hot-key sets stopped while the old set was
// going aside: each is finished to the new set whole.
TEST(rk_WorkFiles, APlacementUnderWayIsFinishedToTheNewSetWhole) {
    zolTest::TempDir tmp;
    const QString dest = tmp.file("dest"), data = tmp.file("data");
    const QString dead = wfDeadTag();
    // The bundle: a.txt and sub/b.txt still to move, c.txt placed (its old one aside).
    const QString work = dest + "/.zolunzip-" + dead + "-AAAAAA";
    wfPut(work + "/a.txt", "new a");
    wfPut(work + "/sub/b.txt", "new b");
    wfPut(dest + "/a.txt", "old a");
    wfPut(dest + "/c.txt", "new c");
    wfPut(dest + "/.zolreplaced-" + dead + "-AAAAAA/2", "old c");
    wfPut(dest + "/keep.txt", "not the bundle's");
    ASSERT_TRUE(rk_WorkFiles::BeginPlacement(work));
    // The hot-key sets: HKSET4 already aside, HKSET1 and HKSET2 (old) still in the folder.
    const QString keys = data + "/.zolhotkeys-" + dead + "-BBBBBB";
    wfPut(keys + "/HKSET1.SDF", "new 1");
    wfPut(keys + "/HKSET3.SDF", "new 3");
    wfPut(data + "/HKSET1.SDF", "old 1");
    wfPut(data + "/HKSET2.SDF", "old 2");
    wfPut(rk_WorkFiles::AsideFolderOf(keys) + "/HKSET4.SDF", "old 4");
    ASSERT_TRUE(rk_WorkFiles::BeginPlacement(keys, "HKSET*.SDF"));
    // The dead run's journal names the bundle's folder; the data folder is always looked at.
    wfPut(data + "/.zolwork-" + dead, (dest + "\n").toUtf8());

    const rk_WorkFiles::Swept s = rk_WorkFiles::FinishLeftWork(data);
    EXPECT_EQ(s.placementsFinished, 2);
    EXPECT_TRUE(s.notRemoved.isEmpty()) << s.notRemoved.join(", ").toStdString();
    EXPECT_EQ(treeOf(dest), (std::map<QString, QByteArray>{{"a.txt", "new a"},
                                                           {"c.txt", "new c"},
                                                           {"keep.txt", "not the bundle's"},
                                                           {"sub", "folder"},
                                                           {"sub/b.txt", "new b"}}));
    EXPECT_EQ(treeOf(data), (std::map<QString, QByteArray>{{"HKSET1.SDF", "new 1"}, {"HKSET3.SDF", "new 3"}}));
}

// Once the old sets are all aside the note says so: what is in the folder then is new.
TEST(rk_WorkFiles, ASetPlacedAfterTheOldWentAsideStays) {
    zolTest::TempDir tmp;
    const QString data = tmp.file("data");
    const QString keys = data + "/.zolhotkeys-" + wfDeadTag() + "-CCCCCC";
    wfPut(keys + "/HKSET2.SDF", "new 2");
    wfPut(data + "/HKSET1.SDF", "new 1");
    wfPut(rk_WorkFiles::AsideFolderOf(keys) + "/HKSET1.SDF", "old 1");
    wfPut(rk_WorkFiles::AsideFolderOf(keys) + "/HKSET9.SDF", "old 9");
    ASSERT_TRUE(rk_WorkFiles::BeginPlacement(keys, "HKSET*.SDF"));
    ASSERT_TRUE(rk_WorkFiles::PlacementAsideDone(keys));
    EXPECT_EQ(rk_WorkFiles::FinishLeftWork(data).placementsFinished, 1);
    EXPECT_EQ(treeOf(data), (std::map<QString, QByteArray>{{"HKSET1.SDF", "new 1"}, {"HKSET2.SDF", "new 2"}}));
}

// Work without a note (a run killed while expanding or writing) goes; a live process's, and
// what a placement that failed kept for the site to see, stay.
TEST(rk_WorkFiles, WorkOfNoLiveProcessGoesAndNothingElse) {
    zolTest::TempDir tmp;
    const QString data = tmp.file("data");
    const QString dead = wfDeadTag(), mine = rk_WorkFiles::OwnerTag();
    for (const QString& name : {".zolunzip-" + dead + "-X1", ".zolimport-HBIV0012-" + dead + "-X2"})
        wfPut(data + "/" + name + "/half.txt", "half");
    for (const QString& name : {".zolzip-" + dead + "-X3", "~STSC0012.EXP." + dead + ".1a.tmp",
                                "~~HBIV0012.EXP.kept." + dead + ".2b.tmp", QString(".zolunzip-Y4Z5W6")})
        wfPut(data + "/" + name, "half");
    const std::map<QString, QByteArray> stays{
        {".zolzip-" + mine + "-L1", "live"},
        {"~SALES.EXP.1f.tmp", "no owner named: another road's"},
        {".zolreplaced-" + dead + "-K1", "folder"},
        {".zolreplaced-" + dead + "-K1/0", "kept for the site"},
        {"REPORT.TXT", "the site's"},
    };
    for (const auto& [name, bytes] : stays)
        if (bytes != "folder") wfPut(data + "/" + name, bytes);
    const rk_WorkFiles::Swept s = rk_WorkFiles::FinishLeftWork(data);
    EXPECT_EQ(s.removed, 6);
    EXPECT_EQ(treeOf(data), stays);
}

// A run's own list: its name carries its owner; what is read back is what this run wrote,
// and a dead owner's list goes with the start's sweep while a live one's stays.
TEST(rk_WorkFiles, AnOwnListIsReadBackOnlyAsWrittenAndADeadOwnersGoes) {
    zolTest::TempDir tmp;
    const QString data = tmp.file("data");
    QDir().mkpath(data);
    const QString plain = data + "/PELLHSVR.SND";
    const QString own = rk_WorkFiles::OwnListPath(plain);
    EXPECT_EQ(QFileInfo(own).fileName(), "PELLHSVR." + rk_WorkFiles::OwnerTag() + ".SND");
    EXPECT_TRUE(rk_WorkFiles::IsOwnListName(QFileInfo(own).fileName()));
    EXPECT_FALSE(rk_WorkFiles::IsOwnListName("PELLHSVR.SND"));
    EXPECT_EQ(rk_WorkFiles::ReadOwnList(own).value_or("?"), QByteArray()) << "never written: an empty list";

    ASSERT_TRUE(rk_WorkFiles::SaveOwnList(own, "HBIV0012.ZIP\r\n"));
    EXPECT_EQ(rk_WorkFiles::ReadOwnList(own).value_or("?"), QByteArray("HBIV0012.ZIP\r\n"));
    // Another writer's bytes under the same name, in place or renamed over it: refused.
    for (const bool inPlace : {true, false}) {
        ASSERT_TRUE(rk_WorkFiles::SaveOwnList(own, "HBIV0012.ZIP\r\n"));
        if (inPlace) {
            QFile f(own);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write("HBIV0003");
        } else {
            wfPut(own + ".other", "HBIV0003.ZIP\r\n");
            ASSERT_EQ(std::rename(QFile::encodeName(own + ".other").constData(), QFile::encodeName(own).constData()), 0);
        }
        QString why;
        EXPECT_FALSE(rk_WorkFiles::ReadOwnList(own, &why).has_value()) << inPlace;
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(rk_WorkFiles::OwnListUnchanged(own));
    }
    ASSERT_TRUE(rk_WorkFiles::SaveOwnList(own, "x\r\n"));
    ASSERT_TRUE(QFile::remove(own));
    EXPECT_FALSE(rk_WorkFiles::ReadOwnList(own).has_value()) << "written, then gone";
    rk_WorkFiles::RemoveOwnList(own);
    EXPECT_EQ(rk_WorkFiles::ReadOwnList(own).value_or("?"), QByteArray());

    ASSERT_TRUE(rk_WorkFiles::SaveOwnList(own, "mine\r\n"));
    wfPut(data + "/PELLHSVR." + wfDeadTag() + ".SND", "a killed run's");
    wfPut(plain, "an older version's");
    rk_WorkFiles::FinishLeftWork(data);
    EXPECT_EQ(treeOf(data), (std::map<QString, QByteArray>{{QFileInfo(own).fileName(), "mine\r\n"},
                                                           {"PELLHSVR.SND", "an older version's"}}));
    // A run that ends normally takes its own lists with it.
    rk_WorkFiles::DropJournal();
    EXPECT_EQ(treeOf(data), (std::map<QString, QByteArray>{{"PELLHSVR.SND", "an older version's"}}));
}

}  // namespace
