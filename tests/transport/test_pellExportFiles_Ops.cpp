// The transports' batch lists in the program folder.
#include "common/rk_Registry.h"
#include "common/zolError.h"
#include "transport/pellExportFiles_Ops.h"
#include "zolTest.h"

#include <QDir>
#include <QFileInfo>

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
