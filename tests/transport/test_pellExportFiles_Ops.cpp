// The transports' batch lists in the program folder.
#include "common/rk_Registry.h"
#include "common/zolError.h"
#include "transport/pellExportFiles_Ops.h"
#include "zolTest.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace pellExportFiles_Ops;

class ListFiles : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"),
                                             QStringLiteral("ProgramFolder"), program.path()));
        folder = files.path();
        for (const char* n : {"STTC121701000012.ZIP", "STSA121701000012.ZIP", "st0012.zip", "STSA121701000003.ZIP",
                              "HBXD121701000005.ZIP", "NOTES.TXT"})
            ASSERT_TRUE(zolTest::writeAll(files.file(QLatin1String(n)), n));
        QDir().mkpath(files.file(QStringLiteral("ST9999.ZIP")));  // a folder never matches
    }
    void TearDown() override { zolTest::freshSettings(); }

    // This run's own list of that name.
    QByteArray list(const QString& name) const { return zolTest::readAll(ListPath(name)); }
    QString sep() const { return QString(QDir::separator()); }

    zolTest::TempDir program, files;
    QString folder;
};

TEST_F(ListFiles, SendListGolden) {
    BuildSendList(folder, QStringLiteral("ST*0012.ZIP; ;HBXD*.ZIP;"));
    const QString f = folder + sep();
    EXPECT_EQ(list(kSendList), (f + QStringLiteral("st0012.zip\r\n") + f + QStringLiteral("STSA121701000012.ZIP\r\n") + f +
                                QStringLiteral("STTC121701000012.ZIP\r\n") + f + QStringLiteral("HBXD121701000005.ZIP\r\n"))
                                   .toLatin1());
    // A file matching two patterns is listed twice.
    BuildSendList(folder, QStringLiteral("ST*.ZIP;ST*0012.ZIP"));
    const QStringList lines = ReadList(kSendList);
    EXPECT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.count(f + QStringLiteral("STSA121701000012.ZIP")), 2);
    // A batch that finds nothing leaves no list behind, even after an earlier one.
    BuildSendList(folder, QStringLiteral("HB*0012.ZIP"));
    EXPECT_FALSE(QFileInfo::exists(ListPath(kSendList)));
    BuildSendList(files.file(QStringLiteral("missing")), QStringLiteral("*.ZIP"));
    EXPECT_FALSE(QFileInfo::exists(ListPath(kSendList)));
    EXPECT_TRUE(ReadList(kSendList).isEmpty());
}

TEST_F(ListFiles, ReceiveListGolden) {
    EXPECT_EQ(BuildReceiveList(folder, QStringLiteral("STSA*.ZIP")),
              QStringLiteral("STSA121701000003.ZIP\rSTSA121701000012.ZIP\r"));
    EXPECT_EQ(list(kReceiveList), QByteArray("STSA121701000003.ZIP\r\nSTSA121701000012.ZIP\r\n"));
    EXPECT_EQ(BuildReceiveList(folder, QStringLiteral("HB*0012.ZIP")), QString());
    EXPECT_FALSE(QFileInfo::exists(ListPath(kReceiveList)));
}

TEST_F(ListFiles, KillListDeletesWhatWasSentAndKeepsItsLines) {
    const QString a = files.file(QStringLiteral("STTC121701000012.ZIP"));
    const QString b = files.file(QStringLiteral("STSA121701000012.ZIP"));
    DeleteKillListFiles();  // no list: nothing happens
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(ClearKillList());
    EXPECT_TRUE(QFileInfo::exists(ListPath(kKillList)));
    EXPECT_EQ(list(kKillList), QByteArray());
    AddToKillList(a);
    AddToKillList(b);
    AddToKillList(files.file(QStringLiteral("GONE.ZIP")));
    EXPECT_EQ(list(kKillList), (a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n") +
                                files.file(QStringLiteral("GONE.ZIP")) + QStringLiteral("\r\n"))
                                   .toLocal8Bit());
    DeleteKillListFiles();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("STSA121701000003.ZIP"))));
    EXPECT_EQ(ReadList(kKillList).size(), 3) << "the list keeps the batch until the next one clears it";
    EXPECT_TRUE(ClearKillList());
    EXPECT_TRUE(ReadList(kKillList).isEmpty());
}

TEST_F(ListFiles, AKillListThatCannotBeWrittenReachesTheCaller) {
    ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"),
                                         QStringLiteral("ProgramFolder"), program.file(QStringLiteral("no/such"))));
    EXPECT_THROW(AddToKillList(QStringLiteral("/x")), zolRuntimeError);
    EXPECT_FALSE(ClearKillList());
}

TEST_F(ListFiles, RemoteListAndNoTemporaryLeftovers) {
    EXPECT_TRUE(WriteRemoteFileList({QStringLiteral("HB0012.ZIP"), QStringLiteral("HBDP121701000012.ZIP")}));
    EXPECT_EQ(list(kRemoteList), QByteArray("HB0012.ZIP\r\nHBDP121701000012.ZIP\r\n"));
    EXPECT_TRUE(WriteRemoteFileList({}));
    EXPECT_FALSE(QFileInfo::exists(ListPath(kRemoteList)));
    BuildSendList(folder, QStringLiteral("*.ZIP"));
    ClearKillList();
    EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QFileInfo(ListPath(kKillList)).fileName(), QFileInfo(ListPath(kSendList)).fileName()}));
}

// The stations of one program folder run side by side: each run's lists are its own, and
// one read back is only what this run wrote.
TEST_F(ListFiles, AnotherStationsListsAreNeitherReadNorChangedAndAListChangedSinceWrittenIsRefused) {
    const QString a = files.file(QStringLiteral("STTC121701000012.ZIP"));
    const QString b = files.file(QStringLiteral("STSA121701000012.ZIP"));
    const QString theirs = files.file(QStringLiteral("STSA121701000003.ZIP"));  // not yet sent by the other station
    EXPECT_TRUE(QFileInfo(ListPath(kKillList)).fileName().startsWith(QStringLiteral("KILLLIST.")));
    EXPECT_NE(ListPath(kKillList), program.file(kKillList));
    // The other station's batch is under way: its send and kill lists as it wrote them.
    const QByteArray otherKill = (theirs + QStringLiteral("\r\n")).toLocal8Bit();
    const QByteArray otherSend = (theirs + QStringLiteral("\r\n")).toLocal8Bit();
    ASSERT_TRUE(zolTest::writeAll(program.file(kKillList), otherKill));
    ASSERT_TRUE(zolTest::writeAll(program.file(kSendList), otherSend));

    BuildSendList(folder, QStringLiteral("STTC*0012.ZIP"));
    EXPECT_TRUE(ClearKillList());
    EXPECT_EQ(ReadList(kSendList), QStringList{folder + sep() + QStringLiteral("STTC121701000012.ZIP")});
    AddToKillList(a);
    EXPECT_TRUE(DeleteKillListFiles());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(theirs));
    EXPECT_EQ(zolTest::readAll(program.file(kKillList)), otherKill);
    EXPECT_EQ(zolTest::readAll(program.file(kSendList)), otherSend);

    // This run's own kill list rewritten by another writer: nothing it names is deleted.
    EXPECT_TRUE(ClearKillList());
    AddToKillList(b);
    ASSERT_TRUE(zolTest::writeAll(ListPath(kKillList), otherKill));
    QString refused;
    EXPECT_TRUE(ReadList(kKillList, &refused).isEmpty());
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(DeleteKillListFiles());
    EXPECT_TRUE(QFileInfo::exists(theirs));
    EXPECT_TRUE(QFileInfo::exists(b)) << "kept to go again rather than a file never sent deleted";
    EXPECT_THROW(AddToKillList(a), zolRuntimeError);
    // A list removed by another hand after it was written is no empty list either.
    BuildSendList(folder, QStringLiteral("ST*0012.ZIP"));
    ASSERT_TRUE(QFile::remove(ListPath(kSendList)));
    EXPECT_TRUE(ReadList(kSendList, &refused).isEmpty());
    EXPECT_FALSE(refused.isEmpty());
}

// The name a package takes where its own is taken: the next stamp minute of its kind and
// store, never one that is taken, within the stamp's year; back for a copy older than the
// one of its name; a plain name a stamp from the clock's minute on.
TEST(FreeZipName, IsTheNextFreeStampOfTheKindAndStore) {
    const QSet<QString> taken = {"HBXD122722000012.ZIP", "HBXD122722010012.ZIP", "HBXD122721590012.ZIP", "HBUF0012.ZIP",
                                 "HBXD123123590012.ZIP"};
    const auto isTaken = [&taken](const QString& n) { return taken.contains(n); };
    struct Case {
        const char* name;
        int step;
        const char* expected;
    };
    const Case cases[] = {
        {"HBXD122722100012.ZIP", 1, "HBXD122722100012.ZIP"},  // free: as it is
        {"HBXD122722000012.ZIP", 1, "HBXD122722020012.ZIP"},
        {"HBXD122722000012.ZIP", -1, "HBXD122721580012.ZIP"},
        {"HBXD123123590012.ZIP", 1, ""},  // never wraps to sort first
        {"NOTES.TXT", 1, "NOTES.TXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeZipName(QLatin1String(c.name), isTaken, c.step), QLatin1String(c.expected)) << c.name << " " << c.step;
    EXPECT_EQ(FreeZipName("NOTES.TXT", [](const QString&) { return true; }), QString());
    const QString plain = FreeZipName("HBUF0012.ZIP", isTaken);
    EXPECT_TRUE(QRegularExpression("^HBUF\\d{8}0012\\.ZIP$").match(plain).hasMatch()) << plain.toStdString();
    EXPECT_EQ(SetAsideZipOf("HBXD0013.ZIP12140930OLD"), "HBXD0013.ZIP");
    EXPECT_EQ(SetAsideZipOf("hbxd121409300013.zip12140931old"), "hbxd121409300013.zip");
    EXPECT_EQ(SetAsideZipOf("HBXD121409300013.ZIP"), QString());
}

// Copies an older peer put aside at a server are taken again under zip names, before the
// one that took their name and in the order they were put aside; a received file never
// goes over one waiting, and the very bytes again are placed once.
TEST_F(ListFiles, PutAsideCopiesTakeZipNamesAndAReceivedOneNeverGoesOverAWaitingOne) {
    for (const char* n : {"HBXD122722000012.ZIP12272201OLD", "HBXD122722000012.ZIP12272205OLD", "HBXD122722000013.ZIP12272201OLD"})
        ASSERT_TRUE(zolTest::writeAll(files.file(QLatin1String(n)), n));
    ASSERT_TRUE(zolTest::writeAll(files.file("HBXD122722000012.ZIP"), "the newest"));
    ASSERT_TRUE(zolTest::writeAll(files.file("HBXD122721590012.ZIP"), "one of a minute before"));
    EXPECT_EQ(RestoreSetAsideZips(folder, "HB", "0012"), (QStringList{"HBXD122721580012.ZIP", "HBXD122721570012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(files.file("HBXD122721580012.ZIP")), "HBXD122722000012.ZIP12272205OLD");
    EXPECT_EQ(zolTest::readAll(files.file("HBXD122721570012.ZIP")), "HBXD122722000012.ZIP12272201OLD");
    EXPECT_TRUE(QFile::exists(files.file("HBXD122722000013.ZIP12272201OLD"))) << "another store's";

    const auto received = [&](const QString& name, const QByteArray& bytes, QString* placed) {
        const QString temp = files.file("~incoming.tmp");
        EXPECT_TRUE(zolTest::writeAll(temp, bytes));
        return PlaceReceivedZip(temp, folder + sep() + name, placed);
    };
    QString placed;
    ASSERT_TRUE(received("HBXD122722000012.ZIP", "another store's of the minute", &placed));
    EXPECT_EQ(placed, folder + sep() + "HBXD122722010012.ZIP");
    EXPECT_EQ(PlacedAsText("HBXD122722000012.ZIP", placed), " As HBXD122722010012.ZIP");
    EXPECT_EQ(zolTest::readAll(files.file("HBXD122722000012.ZIP")), "the newest");
    ASSERT_TRUE(received("HBXD122722000012.ZIP", "another store's of the minute", &placed));  // sent again
    EXPECT_EQ(placed, folder + sep() + "HBXD122722010012.ZIP");
    ASSERT_TRUE(received("HBXD122722000012.ZIP12272209OLD", "put aside late", &placed));
    EXPECT_EQ(placed, folder + sep() + "HBXD122722000012.ZIP12272209OLD");
    ASSERT_TRUE(received("HBXD122722000012.ZIP12272209OLD", "another put aside in that minute", &placed));
    EXPECT_EQ(placed, folder + sep() + "HBXD122721560012.ZIP");
    ASSERT_TRUE(received("NOTES.TXT", "not a package", &placed));  // replaces, as ever
    EXPECT_EQ(zolTest::readAll(files.file("NOTES.TXT")), "not a package");
    EXPECT_FALSE(QFile::exists(files.file("~incoming.tmp")));
    // The very bytes under the name it took; an older package of the kind is another.
    EXPECT_EQ(FindSameZip(folder, "HBXD122722000012.ZIP", files.file("HBXD122722010012.ZIP")), "HBXD122722010012.ZIP");
    EXPECT_EQ(FindSameZip(folder, "HBXD122722000012.ZIP", files.file("HBXD122721590012.ZIP")), QString());
}

// A send's temporary name on a server carries its owner, and only a dead one of this
// machine's is anybody's to remove.
TEST(OwnedRemoteTemp, CarriesItsOwnerAndOnlyADeadOnesIsRemoved) {
    const QString mine = OwnedRemoteTemp("STSA0012.ZIP.ZOL");
    EXPECT_TRUE(mine.startsWith("~STSA0012.ZIP.ZOL.")) << mine.toStdString();
    EXPECT_FALSE(IsDeadOwnersTemp(mine));
    QString dead = mine;
    dead.replace(QRegularExpression("p\\d+\\.tmp$"), "p999999999.tmp");
    EXPECT_TRUE(IsDeadOwnersTemp(dead)) << dead.toStdString();
    EXPECT_FALSE(IsDeadOwnersTemp("~STSA0012.ZIP"));              // an older peer's: not judged
    EXPECT_FALSE(IsDeadOwnersTemp("~STSA0012.ZIP.abcdefp1.tmp"));  // another machine's
}

}  // namespace

TEST(ZipStoreDigits, AreTheFourBeforeTheLastZipWhateverTheStampHolds) {
    const struct {
        const char* name;
        const char* digits;
    } cases[] = {
        {"HBXD121409300013.ZIP", "0013"},
        {"HBXD121400120013.ZIP", "0013"},      // stamped at 00:12
        {"HBXD0012.ZIP", "0012"},
        {"hbxd121409300012.zip", "0012"},
        {"HBXD0013.ZIP12140930OLD", "0013"},   // set aside under its name, a stamp and OLD
        {"HBXD121409300013.ZIP.ZOL", "0013"},
        {"ABC.ZIP", ""},
        {"HBXD0013", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pellExportFiles_Ops::ZipStoreDigits(QString::fromLatin1(c.name)), QString::fromLatin1(c.digits)) << c.name;
}
