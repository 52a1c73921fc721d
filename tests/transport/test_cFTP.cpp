// The FTP client against a real vsftpd on loopback: every member in one session, in
// both connection modes, with the progress of the block-wise transfers, the sizes and
// listings the server gives, and the error texts of calls the server refuses.
#include "transport/cFTP.h"
#include "zolFtpServer.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// An unusual text, so that finding it in an error message can only mean the password leaked into
// it.
const QString kFtpPassword = QStringLiteral("made-up-Pw-7731");

// The factor 31 is odd, so the pattern runs through all 256 byte values before it repeats, CR, LF
// and NUL among them. The period also differs from the 255-byte block: with seed 1 the first block
// starts with 1 and the second with 226, so a repeated or swapped block shows up.
QByteArray bytesOf(int n, int seed) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

// Each test gets its own server and local folder. The server is not running until the test calls
// start().
class FtpClient : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed (scripts/setup installs it); skipped";
    }
    // Works without a running server too, since one test needs the connection to fail.
    bool open(cFTP& ftp, const QString& user = QStringLiteral("anonymous")) {
        return ftp.OpenConnection(QStringLiteral("127.0.0.1"), user, kFtpPassword, server.port());
    }
    zolFtpServer server;
    zolTest::TempDir local;
};

using Progress = QList<QPair<qint32, qint32>>;

TEST_F(FtpClient, EveryMemberAgainstTheServer) {
    ASSERT_TRUE(server.start());
    cFTP ftp;
    Progress progress;
    // Records each report in order. Steps that compare the list clear it first, because other
    // transfers may have added to it.
    ftp.FileTransferProgress = [&progress](qint32 current, qint32 total) { progress << qMakePair(current, total); };
    const QByteArray five10 = bytesOf(510, 1);
    ASSERT_TRUE(zolTest::writeAll(local.file("five10.bin"), five10));
    ASSERT_TRUE(zolTest::writeAll(local.file("small.bin"), "small\r\nfile\x00\xff"));
    const QString errorBefore = QStringLiteral("(untouched)");

    // The steps return void because ASSERT_ macros need that in the function they leave.
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // The steps share one session and build on each other: the current folder, the files on the
    // server and the last error carry over, so their order matters.
    const std::vector<Step> steps = {
        {"OpenConnection logs on", [&] { ASSERT_TRUE(open(ftp)) << ftp.GetLastErrorMessage().toStdString(); }},
        // Run as the launching user, vsftpd does not change root: the logon folder is its
        // root folder as this machine names it.
        {"GetFTPDirectory is the logon folder", [&] { EXPECT_EQ(ftp.GetFTPDirectory(), server.root()); }},
        {"CreateFTPDirectory", [&] {
             EXPECT_TRUE(ftp.CreateFTPDirectory("IN"));
             EXPECT_TRUE(QFileInfo(server.file("IN")).isDir());
         }},
        {"SetFTPDirectory relative", [&] {
             EXPECT_TRUE(ftp.SetFTPDirectory("IN"));
             EXPECT_EQ(ftp.GetFTPDirectory(), server.file("IN"));
         }},
        {"SetFTPDirectory to a missing folder fails and keeps the folder", [&] {
             EXPECT_FALSE(ftp.SetFTPDirectory("NOPE"));
             // The text names the operation, which need not be the method's own name, then a code
             // and the server's reply.
             EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("FtpSetCurrentDirectory error code: 9 Message: 550"))
                 << ftp.GetLastErrorMessage().toStdString();
             // The steps that follow use names relative to IN, so a failed change must not move
             // the session.
             EXPECT_EQ(ftp.GetFTPDirectory(), server.file("IN"));
         }},
        {"FTPUploadFile of 510 bytes reports 255, 510, 510 of 510", [&] {
             ftp.SetTransferBinary();
             progress.clear();
             // The blanks around the remote name are trimmed, while the one inside stays: the file
             // arrives as "MY FILE.ZIP".
             EXPECT_TRUE(ftp.FTPUploadFile(local.file("five10.bin"), " MY FILE.ZIP "));
             // 510 bytes are two full blocks of 255. After them a third report repeats the total,
             // so a receiver must accept the end value twice.
             EXPECT_EQ(progress, (Progress{{255, 510}, {510, 510}, {510, 510}}));
             EXPECT_EQ(zolTest::readAll(server.file("IN/MY FILE.ZIP")), five10);
         }},
        {"GetFTPFileSize of a name with a blank", [&] { EXPECT_EQ(ftp.GetFTPFileSize("MY FILE.ZIP"), 510); }},
        {"GetFTPFileSize without a match", [&] { EXPECT_EQ(ftp.GetFTPFileSize("NONE.ZIP"), -1); }},
        {"SimpleFTPPutFile", [&] {
             EXPECT_TRUE(ftp.SimpleFTPPutFile(local.file("small.bin"), "B.ZIP"));
             EXPECT_EQ(zolTest::readAll(server.file("IN/B.ZIP")), zolTest::readAll(local.file("small.bin")));
         }},
        {"GetDirectoryListing of a filter, without regard to case", [&] {
             // IN holds "MY FILE.ZIP" and "B.ZIP" by now, and the lower-case filter must find
             // both.
             const cDirList* list = ftp.GetDirectoryListing("*.zip");
             ASSERT_NE(list, nullptr);
             ASSERT_EQ(list->Count(), 2);
             const cDirItem* my = list->Item(QStringLiteral("MY FILE.ZIP"));
             ASSERT_NE(my, nullptr);
             EXPECT_EQ(my->FileSize, 510);
             EXPECT_TRUE(my->Normal);
             EXPECT_FALSE(my->Directory);
             EXPECT_EQ(my->LastWriteTime.date(), QFileInfo(server.file("IN/MY FILE.ZIP")).lastModified().date());
             // The result points at the client's own list. It is not the caller's to delete, and a
             // later listing changes it, as the next step shows.
             EXPECT_EQ(&ftp.Directory(), list);
         }},
        {"GetDirectoryListing of a filter matching nothing leaves the error text", [&] {
             // Fails on purpose to leave a known error text. The empty listing then returns null
             // and keeps that text, so after a null result the text may belong to an earlier call.
             EXPECT_FALSE(ftp.SetFTPDirectory("NOPE"));
             const QString before = ftp.GetLastErrorMessage();
             EXPECT_EQ(ftp.GetDirectoryListing("X*"), nullptr);
             EXPECT_EQ(ftp.GetLastErrorMessage(), before);
             EXPECT_EQ(ftp.Directory().Count(), 0);
         }},
        {"RenameFTPFile", [&] {
             EXPECT_TRUE(ftp.RenameFTPFile("B.ZIP", "C D.ZIP"));
             EXPECT_TRUE(QFile::exists(server.file("IN/C D.ZIP")));
             EXPECT_FALSE(QFile::exists(server.file("IN/B.ZIP")));
         }},
        {"FTPDownloadFile reports 255, 510, 510 of 510 and cuts a longer local file", [&] {
             // The local file starts longer than the remote one. Without cutting it, 1490 old
             // bytes would remain after the 510 new ones.
             ASSERT_TRUE(zolTest::writeAll(local.file("out.bin"), bytesOf(2000, 9)));
             progress.clear();
             EXPECT_TRUE(ftp.FTPDownloadFile(local.file("out.bin"), "MY FILE.ZIP"));
             EXPECT_EQ(progress, (Progress{{255, 510}, {510, 510}, {510, 510}}));
             EXPECT_EQ(zolTest::readAll(local.file("out.bin")), five10);
         }},
        {"FTPDownloadFile of a missing file", [&] { EXPECT_FALSE(ftp.FTPDownloadFile(local.file("x.bin"), "NONE.ZIP")); }},
        {"SimpleFTPGetFile overwrites", [&] {
             // out.bin still holds the 510 bytes of the last download, so leftovers behind the
             // shorter content would show.
             EXPECT_TRUE(ftp.SimpleFTPGetFile(local.file("out.bin"), "C D.ZIP"));
             EXPECT_EQ(zolTest::readAll(local.file("out.bin")), zolTest::readAll(local.file("small.bin")));
         }},
        {"DeleteFTPFile", [&] {
             EXPECT_TRUE(ftp.DeleteFTPFile("C D.ZIP"));
             EXPECT_FALSE(QFile::exists(server.file("IN/C D.ZIP")));
         }},
        {"DeleteFTPFile of a missing file gives the server's reply", [&] {
             // The step before deleted this file, so the second attempt must be refused.
             EXPECT_FALSE(ftp.DeleteFTPFile("C D.ZIP"));
             EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("DeleteFTPFile error code: 21 Message: 550"))
                 << ftp.GetLastErrorMessage().toStdString();
         }},
        {"A name with a line break never reaches the server", [&] {
             // CR LF ends a command on the FTP control connection. Sent as it stands, this name
             // would become two commands, and the second would delete "MY FILE.ZIP".
             EXPECT_FALSE(ftp.DeleteFTPFile("X\r\nDELE MY FILE.ZIP"));
             EXPECT_TRUE(QFile::exists(server.file("IN/MY FILE.ZIP")));
         }},
        {"SetFTPDirectory absolute; RemoveFTPDirectory of a folder in use fails", [&] {
             EXPECT_TRUE(ftp.SetFTPDirectory(server.root()));
             EXPECT_EQ(ftp.GetFTPDirectory(), server.root());
             // IN still contains "MY FILE.ZIP", and the server does not remove a folder that is
             // not empty.
             EXPECT_FALSE(ftp.RemoveFTPDirectory("IN"));
             EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("RemoveFTPDirectory error code: 21 Message: 550"));
         }},
        {"Active mode moves files too", [&] {
             // In active mode the server opens the data connection back to the client. The upload
             // needs one, so it puts the mode to the test where a delete alone would not.
             ftp.SetModeActive();
             EXPECT_TRUE(ftp.SetFTPDirectory(server.file("IN")));
             EXPECT_TRUE(ftp.DeleteFTPFile("MY FILE.ZIP"));
             EXPECT_TRUE(ftp.SimpleFTPPutFile(local.file("five10.bin"), "ACTIVE.ZIP"));
             // The size lookup ignores case as well: "active.zip" finds "ACTIVE.ZIP".
             EXPECT_EQ(ftp.GetFTPFileSize("active.zip"), 510);
             ftp.SetModePassive();
         }},
        {"RemoveFTPDirectory of an empty folder", [&] {
             EXPECT_TRUE(ftp.DeleteFTPFile("ACTIVE.ZIP"));
             // The session leaves IN first, so that the relative name in the next call is looked
             // up in the parent folder.
             EXPECT_TRUE(ftp.SetFTPDirectory(".."));
             EXPECT_TRUE(ftp.RemoveFTPDirectory("IN"));
             EXPECT_FALSE(QFileInfo::exists(server.file("IN")));
         }},
        {"CloseConnection: calls then fail", [&] {
             ftp.CloseConnection();
             EXPECT_FALSE(ftp.IsConnected());
             // -2 means that the lookup itself failed, unlike the -1 for a name without a match.
             EXPECT_EQ(ftp.GetFTPFileSize("X"), -2);
             EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("FtpFindFirstFile error code: "));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        // A failed ASSERT_ leaves just the step's lambda. Without this check the loop would go on
        // with steps whose groundwork is missing. A failed EXPECT_ lets the loop continue.
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains(kFtpPassword));
}

TEST_F(FtpClient, ARefusedLogonSaysSoWithoutThePassword) {
    ASSERT_TRUE(server.start());
    cFTP ftp;
    // The server turns this user down at logon, so the reply is a 530 and the client must not
    // count as connected.
    EXPECT_FALSE(open(ftp, QStringLiteral("bob")));
    EXPECT_FALSE(ftp.IsConnected());
    const QString error = ftp.GetLastErrorMessage();
    EXPECT_TRUE(error.startsWith("InternetConnect error code: 67 Message: 530")) << error.toStdString();
    EXPECT_FALSE(error.contains(kFtpPassword));
}

TEST_F(FtpClient, AServerThatDoesNotAnswerOrAHostThatIsNoHostFails) {
    cFTP ftp;
    // Limits the wait in case the attempt gets no answer at all.
    ftp.setConnectTimeout(5);
    // Nothing listens on the port of a server that is not started.
    EXPECT_FALSE(open(ftp));
    // No server replied here, so the test fixes the code and leaves the message after it open.
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("InternetConnect error code: 7 Message: ")) << ftp.GetLastErrorMessage().toStdString();
    // A server text that would carry a user or a path into the URL is refused outright.
    EXPECT_FALSE(ftp.OpenConnection(QStringLiteral("evil@127.0.0.1"), "anonymous", kFtpPassword, 21));
    // In a URL, "evil@" would be read as a user name and "/x" as a path.
    EXPECT_FALSE(ftp.OpenConnection(QStringLiteral("127.0.0.1/x"), "anonymous", kFtpPassword, 21));
    // Code 3 instead of the 7 above tells a refused host text from a connection that failed.
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("InternetConnect error code: 3 Message: "));
}

}  // namespace
