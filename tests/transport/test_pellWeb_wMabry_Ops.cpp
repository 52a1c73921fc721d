// The FTP-site transport against a real vsftpd on loopback: uploads by pattern in both
// connection modes, a server copy of the name never touched (the new one takes the next
// free name), the download by pattern with the server copies deleted once here (and no
// package waiting here replaced), hostile names, a server
// killed in the middle of an upload, the logon file, the wait for the start time, and
// a password that shows nowhere.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "station/clsUserLogin.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellServer_Poll_Ops.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "zolFtpServer.h"
#include "zolTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace Ops = pellWeb_wMabry_Ops;

namespace {

// Unlike any other text in the tests, so that a search of output, logs and files for it finds a
// real leak and nothing else. It is writeLogon's default password, so a logon written without
// naming another carries it.
const QString kWebFtpPassword = QStringLiteral("Kn0wn-FTP-Pw-58213");

// Keeps the status lines in the order they were added, so a test can compare the whole list or
// look at the last line as the outcome of a transfer.
class MemoryStatus : public pellStatusList {
public:
    void addStatusLine(const QString& line) override { lines << line; }
    void clearStatusLines() override { lines.clear(); }
    QStringList lines;
};

// Starts with the name's own bytes and fills up to the size with seven times the index, cut to a
// byte: index 40 gives 280, stored as 24. The filler is the same for every name, so the leading
// name is what tells two files apart. It is no real zip; the tests compare bytes only.
QByteArray zipBytes(const QString& name, int size = 700) {
    QByteArray b = name.toLatin1();
    while (b.size() < size) b += char(b.size() * 7);
    return b.left(size);
}

// Gives each test a temporary folder tree, an FTP server of its own that is not yet started, and
// hooks that record what the transport logs and shows. Tests put files straight into the server's
// folder on disk and read them back there, so the checks do not depend on the transport being
// tested.
class WebTransport : public ::testing::Test {
protected:
    // The skip returns before anything is built, so server is still null when TearDown runs after
    // it; TearDown therefore touches module state only. One test also calls this a second time
    // within its body, which replaces the server but keeps the temporary folder and the recorded
    // lines.
    void SetUp() override {
        if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed (scripts/setup installs it); skipped";
        zolTest::freshSettings();
        for (const char* d : {"prog", "data", "export", "import"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", tmp.file("prog"));
        Ops::reset();
        Ops::SetConnectPauseForTests(0);
        Ops::Hooks h;
        // Each text goes to memory for the checks and to a file in the data folder, so that the
        // search for the password also covers a log on disk.
        h.log = [this](const QString& text) {
            logLines << text;
            QFile f(tmp.file("data/PELLLOG.ZOL"));
            if (f.open(QIODevice::Append)) f.write(text.toLatin1() + "\r\n");
        };
        // Looks at onYield at the time of each call, so a test can set or change it after SetUp.
        // The check is needed because calling an empty std::function throws.
        h.yield = [this] {
            if (onYield) onYield();
        };
        Ops::SetHooks(h);
        Ops::SetStatusList(&status);
        // A fixed clock makes names and messages built from the time repeatable. Month, day, hour
        // and minute of this moment read 03040506, the digits in the put-aside name of the
        // free-name test.
        Ops::SetClockForTests([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 30)); });
        zolDBRK_Common::gCommonRec.StoreNumber = 12;
        // "I" takes the FTP path; tests that want the SFTP one change it to "F" afterwards.
        zolDBRK_Store::gStoreRec.PollMethod = "I";
        // The folder IN has to exist before a connection, because the logon line names it and a
        // missing one leaves the connection unusable.
        server = std::make_unique<zolFtpServer>();
        QDir(server->root()).mkdir("IN");
    }
    void TearDown() override {
        // The transport's state and the two table records are shared by the whole process, so
        // without these resets a store number or a cancel flag would carry over into the next
        // test.
        Ops::reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
    }

    // The logon line of store 12 for the test's server, written as the store editor does.
    void writeLogon(bool active, const QString& user = QStringLiteral("anonymous"), const QString& password = kWebFtpPassword) {
        // Call it after the server is started, as the port is asked of the server here. The empty
        // list passed to the save means no other store's line is kept, so the file holds this one
        // line.
        Ops::LogonInfo i;
        i.store = "0012";
        i.folder = "IN";
        i.address = "127.0.0.1";
        i.userId = user;
        i.password = password;
        i.port = QString::number(server->port());
        i.actConnect = active ? "1" : "0";
        ASSERT_TRUE(Ops::SaveLogonFile(tmp.file("data/PELLWEB.SET"), {}, i));
    }
    // False can mean that no line was found for the store or that the connection failed; in the
    // first case ConnectFtp is not called at all.
    bool connect() { return Ops::ReadLogonInfo(tmp.file("data"), 12, "PELLWEB.SET") && Ops::ConnectFtp(); }

    // A failed assertion here ends this helper, not the test that called it, though the test is
    // still marked as failed.
    void put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(path, bytes)); }
    QString exportDir() const { return tmp.file("export"); }
    QString importDir() const { return tmp.file("import"); }
    QString inServer(const QString& name) const { return server->file("IN/" + name); }
    // Reads the server's folder from disk, so it works with the server stopped. The names come
    // sorted, which is why the tests compare them with sorted lists, and a directory in there is
    // not counted.
    QStringList serverFiles() const { return QDir(server->file("IN")).entryList(QDir::Files, QDir::Name); }
    QStringList localFiles(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    zolTest::TempDir tmp;
    std::unique_ptr<zolFtpServer> server;
    MemoryStatus status;
    QStringList logLines;
    // Runs whenever the transport yields, which lets a test step in during a transfer or a wait,
    // for instance to kill the server or set the cancel flag.
    std::function<void()> onYield;
};

TEST_F(WebTransport, UploadsThePatternsFilesByteIdenticalInPassiveAndActiveMode) {
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "passive");
        // The second round needs a server that has not been started yet, so the state is cleared
        // and SetUp builds a new one. The temporary folder stays, but the first upload has removed
        // the three sent zips and the other two files are simply written again.
        Ops::reset();
        SetUp();
        // The server allows only the mode under test, so the upload proves the mode.
        ASSERT_TRUE(server->start(!active, active));
        writeLogon(active);
        // Two kinds of name for the two patterns given below, which are separated by a semicolon
        // and a blank. They are not in sorted order, hence the sorting of a copy before the
        // comparison.
        const QStringList sent = {"ST121714300012.ZIP", "STDP0012.ZIP", "HBXD0007.ZIP"};
        for (const QString& n : sent) put(exportDir() + "/" + n, zipBytes(n));
        // Both must stay behind: 0099 does not fit ST*0012.ZIP, and .EXP does not fit HBXD*.ZIP.
        put(exportDir() + "/ST0099.ZIP", "other store");
        put(exportDir() + "/HBXD0007.EXP", "not a zip");
        ASSERT_TRUE(connect());
        EXPECT_TRUE(Ops::IsWebConnected());
        EXPECT_TRUE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP; HBXD*.ZIP", false));
        QStringList expected = sent;
        expected.sort();
        EXPECT_EQ(serverFiles(), expected);
        for (const QString& n : sent) EXPECT_EQ(zolTest::readAll(inServer(n)), zipBytes(n)) << n.toStdString();
        EXPECT_EQ(localFiles(exportDir()), (QStringList{"HBXD0007.EXP", "ST0099.ZIP"}));
        EXPECT_TRUE(status.lines.contains("\tSent: " + exportDir() + "/STDP0012.ZIP")) << status.lines.join("\n").toStdString();
        EXPECT_EQ(status.lines.last(), "File Transfer - Successful");
        // One entry for each of the three files sent; the two that fitted no pattern are not
        // listed.
        EXPECT_EQ(pellExportFiles_Ops::ReadList(pellExportFiles_Ops::kKillList).size(), 3);
        Ops::DisconnectFtp();
    }
}

// A copy on the server waits for its receiver (another sender's of the same minute, or an
// older one not fetched yet): it is never renamed or replaced; the new one takes the next
// free name, and a file of that kind already put aside keeps its name too.
TEST_F(WebTransport, ASameNamedServerZipKeepsItsNameAndTheNewOneTakesTheNextFreeName) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    // The new file wants 12171430, which is held; 12171431 is held by the next one; so it goes out
    // under 12171432, with the kind STDP before and the store 0012 after the number left as they
    // are.
    put(inServer("STDP121714300012.ZIP"), "the server's older copy");
    put(inServer("STDP121714310012.ZIP"), "another sender's");
    put(inServer("STDP121714300012.ZIP03040506OLD"), "put aside by an older peer");
    put(exportDir() + "/STDP121714300012.ZIP", zipBytes("new"));
    // The same number under another kind is free on the server, so this one keeps its name. The
    // search for a free name looks at the full name, not at the number alone.
    put(exportDir() + "/STIV121714300012.ZIP", zipBytes("next"));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    EXPECT_EQ(serverFiles(), (QStringList{"STDP121714300012.ZIP", "STDP121714300012.ZIP03040506OLD", "STDP121714310012.ZIP",
                                          "STDP121714320012.ZIP", "STIV121714300012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(inServer("STDP121714300012.ZIP")), "the server's older copy");
    EXPECT_EQ(zolTest::readAll(inServer("STDP121714310012.ZIP")), "another sender's");
    EXPECT_EQ(zolTest::readAll(inServer("STDP121714300012.ZIP03040506OLD")), "put aside by an older peer");
    EXPECT_EQ(zolTest::readAll(inServer("STDP121714320012.ZIP")), zipBytes("new"));
    EXPECT_EQ(zolTest::readAll(inServer("STIV121714300012.ZIP")), zipBytes("next"));
    EXPECT_TRUE(status.lines.contains("\tSent: " + exportDir() + "/STDP121714300012.ZIP As STDP121714320012.ZIP"))
        << status.lines.join("\n").toStdString();
    EXPECT_TRUE(localFiles(exportDir()).isEmpty());
    EXPECT_EQ(status.lines.last(), "File Transfer - Successful");
}

TEST_F(WebTransport, AnSftpLineGoesOverSftpAndWithoutItsServerStaysHere) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    // The FTP server is running and its logon line is valid, so an empty server folder at the end
    // shows that a failed SFTP transfer does not fall back to FTP. No connect() is made first.
    zolDBRK_Store::gStoreRec.PollMethod = "F";
    put(exportDir() + "/STDP0012.ZIP", zipBytes("x"));
    EXPECT_FALSE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    // The status line gives the name with .ZOL added, yet afterwards the export folder must hold
    // the zip under its plain name, ready for the next attempt.
    EXPECT_TRUE(status.lines.contains("\tNot Sent: " + exportDir() + "/STDP0012.ZIP.ZOL")) << status.lines.join("\n").toStdString();
    EXPECT_EQ(status.lines.last(), "File Transfer - Failed");
    EXPECT_EQ(localFiles(exportDir()), QStringList{"STDP0012.ZIP"});
    EXPECT_TRUE(serverFiles().isEmpty());
}

TEST_F(WebTransport, DownloadsTheMatchingFilesAndOnlyThenDeletesThemOnTheServer) {
    // Listed in sorted order, since the remote list is sorted and compared with it below. The star
    // at the end of the pattern is what brings in the name with OLD after the .ZIP.
    const QStringList wanted = {"HBDP121714300012.ZIP", "HBDP121714300012.ZIP12171431OLD", "HBIV121714300012.ZIP"};
    for (const QString& n : wanted) put(inServer(n), zipBytes(n, 3000));
    // Neither fits HB*0012.ZIP*: the first has another store's number and the second starts with a
    // tilde. Both must still be on the server at the end.
    put(inServer("HBDP0007.ZIP"), "another store's");
    put(inServer("~HBIV0012.ZIP"), "half an upload");
    // A package waiting here unimported keeps its place: the one of its name takes the next
    // free name; the copy an older peer put aside comes as it is (the receive-all gives it
    // a zip's name).
    put(importDir() + "/HBDP121714300012.ZIP", "an older local copy, kept");
    // Same name and same bytes as the server's file, so no second copy is stored under a further
    // number. The server's copy is deleted all the same, because its content is here already.
    put(importDir() + "/HBIV121714300012.ZIP", zipBytes("HBIV121714300012.ZIP", 3000));  // the very one: once
    ASSERT_TRUE(server->start());
    writeLogon(false);
    ASSERT_TRUE(connect());
    EXPECT_TRUE(Ops::DownloadFiles(importDir(), "HB*0012.ZIP*"));
    EXPECT_EQ(localFiles(importDir()), (QStringList{"HBDP121714300012.ZIP", "HBDP121714300012.ZIP12171431OLD",
                                                    "HBDP121714310012.ZIP", "HBIV121714300012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(importDir() + "/HBDP121714300012.ZIP"), "an older local copy, kept");
    EXPECT_EQ(zolTest::readAll(importDir() + "/HBDP121714310012.ZIP"), zipBytes(wanted[0], 3000));
    EXPECT_EQ(zolTest::readAll(importDir() + "/HBDP121714300012.ZIP12171431OLD"), zipBytes(wanted[1], 3000));
    EXPECT_EQ(zolTest::readAll(importDir() + "/HBIV121714300012.ZIP"), zipBytes(wanted[2], 3000));
    EXPECT_EQ(serverFiles(), (QStringList{"HBDP0007.ZIP", "~HBIV0012.ZIP"}));
    // The list holds the names as they were on the server: the file saved here as
    // HBDP121714310012.ZIP is entered as HBDP121714300012.ZIP.
    QStringList listed = pellExportFiles_Ops::ReadList(pellExportFiles_Ops::kRemoteList);
    listed.sort();
    EXPECT_EQ(listed, wanted);
    EXPECT_TRUE(status.lines.contains("\tReceived: HBDP121714300012.ZIP As HBDP121714310012.ZIP"))
        << status.lines.join("\n").toStdString();
    EXPECT_TRUE(logLines.contains("Received: HBDP121714300012.ZIP12171431OLD"));
    EXPECT_TRUE(logLines.contains("Received: HBIV121714300012.ZIP"));
}

TEST_F(WebTransport, NothingMatchingIsDoneAndAFailedListingIsNot) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    ASSERT_TRUE(connect());
    // An empty result counts as success, though it is reported, and no remote list is left behind
    // for a later step to read.
    EXPECT_TRUE(Ops::DownloadFiles(importDir(), "HB*0012.ZIP*"));
    EXPECT_EQ(status.lines.last(), "File List Error: Files Not exist");
    EXPECT_TRUE(logLines.contains("File List Error: Files Not exist"));
    EXPECT_FALSE(QFile::exists(pellExportFiles_Ops::ListPath(pellExportFiles_Ops::kRemoteList)));
    // Killing the server with the session open makes the listing itself fail. That must return
    // false, so that a caller can tell it from a server with nothing to fetch. The error number is
    // left out of the comparison.
    server->kill();
    EXPECT_FALSE(Ops::DownloadFiles(importDir(), "HB*0012.ZIP*"));
    EXPECT_TRUE(status.lines.last().startsWith("File List Error: FtpFindFirstFile error code: ")) << status.lines.last().toStdString();
}

TEST_F(WebTransport, HostileNamesStayOnTheServerAndNothingIsWritten) {
    // Each name fits the download pattern, so it is the name check and not the pattern that keeps
    // it out. The last one is written as two literals because a hex escape takes in every hex
    // digit after it, and the zeros would become part of the character.
    const QStringList hostile = {"HB..0012.ZIP", "HB:0012.ZIP", "HB\\..\\..\\0012.ZIP", QString("HB\x01" "0012.ZIP")};
    for (const QString& n : hostile) put(inServer(n), "hostile");
    ASSERT_TRUE(server->start());
    writeLogon(false);
    ASSERT_TRUE(connect());
    EXPECT_FALSE(Ops::DownloadFiles(importDir(), "HB*0012.ZIP*"));
    EXPECT_TRUE(localFiles(importDir()).isEmpty());
    // A name that climbed one level out of the import folder would leave its file here, in the
    // parent.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0);
    EXPECT_EQ(serverFiles().size(), hostile.size());
    EXPECT_TRUE(logLines.contains("Refused File: HB:0012.ZIP"));
    EXPECT_TRUE(logLines.contains("Refused File: HB?0012.ZIP"));  // no control character reaches the log
    // Called with such a name directly, the download refuses it too.
    EXPECT_FALSE(Ops::DownloadFile(importDir(), "../HB0012.ZIP"));
    EXPECT_EQ(status.lines.last(), "\tRefused File: ../HB0012.ZIP");
}

TEST_F(WebTransport, AServerKilledDuringALargeUploadLeavesTheZipHereAndNothingUnderItsName) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    const QString big = exportDir() + "/STBIG0012.ZIP";
    // 64 MB, large enough for the upload to be still running when the yield hook finds the first
    // bytes on the server.
    QByteArray bytes(64 * 1024 * 1024, 'z');
    put(big, bytes);
    ASSERT_TRUE(connect());
    bool killed = false;
    onYield = [&] {
        // The upload grows under a temporary name, and that is the one to watch. Waiting for a
        // size above zero makes sure that data is flowing when the server goes down, and the flag
        // keeps the kill to one time.
        const QFileInfo partial(inServer(pellExportFiles_Ops::OwnedRemoteTemp("STBIG0012.ZIP")));
        if (!killed && partial.exists() && partial.size() > 0) {
            server->kill();
            killed = true;
        }
    };
    EXPECT_FALSE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    // Without this check the test could pass on an upload that failed for some other reason before
    // the server was killed.
    EXPECT_TRUE(killed);
    EXPECT_EQ(QFileInfo(big).size(), bytes.size());
    EXPECT_FALSE(QFile::exists(inServer("STBIG0012.ZIP")));
    EXPECT_EQ(status.lines.last(), "File Transfer - Failed");
}

TEST_F(WebTransport, ReadLogonInfoChoosesTheLineAndReadsItsValues) {
    // One logon file and one question: ownStore is the number of this site, asked the store passed
    // to ReadLogonInfo. The last three values are what the chosen line must give.
    struct Case {
        const char* what;
        QStringList lines;
        int ownStore;
        int asked;
        bool found;
        QString address;
        bool active;
        quint16 port;
    };
    const QString s12 = "[STORE]0012 [FOLDER]IN [ADDRESS]twelve [USERID]u [PASSWORD]p [PORT]2121 [ACTCONNECT]1 ";
    const QString s5 = "[STORE]0005 [FOLDER]IN [ADDRESS]five [USERID]u [PASSWORD]p [PORT] [ACTCONNECT]0 ";
    // This site's own line wins over the store asked for: with own store 5, asking for 12 gives
    // "five". Store 1 has no line, so the one asked for is used. An empty port, "abc" and 70000,
    // which is beyond 65535, each give port 21; a missing or non-numeric [ACTCONNECT] means
    // passive mode.
    const std::vector<Case> cases = {
        {"this site's line first", {s5, s12}, 5, 12, true, "five", false, 21},
        {"the store asked for", {s5, s12}, 1, 12, true, "twelve", true, 2121},
        {"store 12 written as 12, keys in any case",
         {"[store]12 [address] spaced  [Port]abc [ACTCONNECT]x"}, 1, 12, true, "spaced", false, 21},
        {"[ACTCONNECT] missing", {"[STORE]0012 [ADDRESS]a [PORT]70000"}, 1, 12, true, "a", false, 21},
        {"no line for the store", {s5}, 1, 12, false, {}, false, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        for (const QString& l : c.lines) bytes += l.toLatin1() + "\r\n";
        put(tmp.file("data/PELLWEB.SET"), bytes);
        zolDBRK_Common::gCommonRec.StoreNumber = qint16(c.ownStore);
        logLines.clear();
        // Asked for in small letters while the file on disk has capitals, so the name has to be
        // found whatever its case, also on a file system that tells them apart.
        EXPECT_EQ(Ops::ReadLogonInfo(tmp.file("data"), c.asked, "pellweb.set"), c.found);
        if (!c.found) {
            EXPECT_EQ(logLines, QStringList{"Log On Info is missing for Store #12"});
            continue;
        }
        EXPECT_EQ(Ops::CurrentLogon().address, c.address);
        EXPECT_EQ(Ops::ActiveMode(Ops::CurrentLogon().actConnect), c.active);
        EXPECT_EQ(Ops::LogonPort(Ops::CurrentLogon().port), c.port);
    }
    // The store editor's line: each item followed by a blank, the password sealed.
    Ops::LogonInfo i = Ops::ParseLogonLine(s12);
    // Given as two digits to show that the line is written with four, 0012.
    i.store = "12";
    const QString line = Ops::LogonLine(i);
    EXPECT_TRUE(line.startsWith("[STORE]0012 [FOLDER]IN [ADDRESS]twelve [USERID]u [PASSWORD]gcm:"));
    EXPECT_TRUE(line.endsWith(" [PORT]2121 [ACTCONNECT]1 "));
    EXPECT_EQ(rk_Secret::Open(Ops::ParseLogonLine(line).password), "p");
    // The line of store 5 must be kept as it is and the blank one dropped, which leaves two lines
    // and so two line ends in the saved file.
    ASSERT_TRUE(Ops::SaveLogonFile(tmp.file("data/PELLWEB.SET"), {s5, "  "}, i));
    const QByteArray saved = zolTest::readAll(tmp.file("data/PELLWEB.SET"));
    EXPECT_TRUE(saved.startsWith(s5.toLatin1() + "\r\n[STORE]0012 ")) << saved.toStdString();
    EXPECT_EQ(saved.count("\r\n"), 2);
}

// A PELLWEB.SET line that cannot be read ("[STORE]1e999", a tag in a line over 32,767
// characters) raised Overflow out of ReadLogonInfo, which ended the hub's manual web
// walk for every later store. It is reported, naming the file and line, and logged; the
// stores after it still find their lines.
TEST_F(WebTransport, ALogonLineThatCannotBeReadIsReportedAndTheNextLinesStillServe) {
    // The unique_ptr passed to install owns the prompter; this plain pointer serves to read its
    // texts. It must not be used after the earlier prompter is put back at the end of the test.
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    auto previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    const QByteArray longLine = "[STORE]0007 [ADDRESS]" + QByteArray(40000, 'a') + " ";
    put(tmp.file("data/PELLWEB.SET"), "[STORE]1e999 [ADDRESS]huge \r\n" + longLine +
                                          "\r\n[STORE]0012 [ADDRESS]twelve [ACTCONNECT]1e999 \r\n");
    zolDBRK_Common::gCommonRec.StoreNumber = 0;
    logLines.clear();
    // The file is read three times in all, twice here and once for store 7. The expected counts
    // follow from that: each bad line is prompted once but logged three times.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(Ops::ReadLogonInfo(tmp.file("data"), 12, "PELLWEB.SET"));
        EXPECT_EQ(Ops::CurrentLogon().address, "twelve");
        EXPECT_EQ(Ops::gsWebStore, "0012");
    }
    // An [ACTCONNECT] beyond a Double is a number other than 0.
    EXPECT_TRUE(Ops::ActiveMode(Ops::CurrentLogon().actConnect));
    // Store 7 does have a line, but it is the one of more than 40,000 characters that is passed
    // over, so the store counts as missing.
    EXPECT_FALSE(Ops::ReadLogonInfo(tmp.file("data"), 7, "PELLWEB.SET"));
    const QString file = QDir::toNativeSeparators(tmp.file("data/PELLWEB.SET"));
    const QStringList expected = {file + ", line 1, cannot be read (Overflow). The line is passed over.",
                                  file + ", line 2, cannot be read (Overflow). The line is passed over."};
    EXPECT_EQ(prompter->texts(), expected);
    EXPECT_EQ(logLines.count(expected[0]), 3);
    EXPECT_EQ(logLines.count(expected[1]), 3);
    EXPECT_TRUE(logLines.contains("Log On Info is missing for Store #7"));
    rk_Prompt::install(std::move(previous));
}

TEST_F(WebTransport, WaitForStartTimeWaitsOnlyForATimeAhead) {
    struct Case {
        const char* start;
        QTime now;
        bool waits;
        QString shown;
    };
    // A time already past today is not taken as tomorrow's: at 23:00 a start of 01:00 does not
    // wait. The start may be written with a colon, as four digits or with PM, and the message
    // shows 11:30 PM for all three.
    const std::vector<Case> cases = {
        {"23:30", QTime(23, 0), true, "Web Poll at 11:30 PM..."},
        {"01:00", QTime(23, 0), false, {}},
        {"2330", QTime(23, 0), true, "Web Poll at 11:30 PM..."},
        {"11:30 PM", QTime(23, 0), true, "Web Poll at 11:30 PM..."},
        {"", QTime(23, 0), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        status.lines.clear();
        // Each reading of the clock moves it on ten minutes.
        int reads = 0;
        // From 23:00 the readings give 23:00, 23:10, 23:20 and 23:30, so a start at 23:30 is
        // reached at the fourth reading; that is the least number expected below when there is a
        // wait.
        Ops::SetClockForTests([&] { return QDateTime(QDate(2026, 3, 4), c.now.addSecs(600 * reads++)); });
        EXPECT_TRUE(Ops::WaitForStartTime(c.start));
        if (c.waits) {
            EXPECT_EQ(status.lines, QStringList{c.shown});
            EXPECT_GE(reads, 4);
        } else {
            EXPECT_TRUE(status.lines.isEmpty());
            EXPECT_LE(reads, 2);
        }
    }
    // This clock stands still at 23:00, so the start never comes and the cancel set in the yield
    // is what ends the wait, with false as the result. It also replaces the loop's clock, which
    // refers to variables that are gone by now.
    Ops::SetClockForTests([] { return QDateTime(QDate(2026, 3, 4), QTime(23, 0)); });
    onYield = [] { Ops::gbWebCancel = true; };
    EXPECT_FALSE(Ops::WaitForStartTime("23:30"));
}

TEST_F(WebTransport, APasswordSealedForAnotherUserIsNeverSent) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    // Must come after writeLogon: the password is sealed with the old settings and can then no
    // longer be opened. The logon has to stop there, before a session exists.
    zolTest::freshSettings();  // another user's key
    EXPECT_FALSE(connect());
    EXPECT_FALSE(Ops::gbFtpSession);
    EXPECT_TRUE(logLines.contains("Log On Password cannot be read for Store #0012")) << logLines.join("\n").toStdString();
}

TEST_F(WebTransport, AClearPasswordOfAnOlderInstallationIsUsedAsItStands) {
    ASSERT_TRUE(server->start());
    // Written by hand because SaveLogonFile would seal the password. The value has no "gcm:" in
    // front, and the logon takes it as plain text.
    put(tmp.file("data/PELLWEB.SET"), "[STORE]0012 [FOLDER]IN [ADDRESS]127.0.0.1 [USERID]ftp [PASSWORD]clear [PORT]" +
                                          QByteArray::number(server->port()) + " [ACTCONNECT]0 \r\n");
    EXPECT_TRUE(connect());
    EXPECT_TRUE(Ops::gbWebConnected);
}

TEST_F(WebTransport, TheKnownPasswordIsInNoFileAndNoOutput) {
    ASSERT_TRUE(server->start());
    // Capturing starts before the password is first used and ends after the refused logon, so all
    // that is printed in between is searched.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    writeLogon(false);
    put(exportDir() + "/STDP0012.ZIP", zipBytes("a"));
    put(inServer("HBDP0012.ZIP"), zipBytes("b"));
    ASSERT_TRUE(connect());
    EXPECT_TRUE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    EXPECT_TRUE(Ops::DownloadFiles(importDir(), "HB*0012.ZIP*"));
    // The next upload must fail: a directory under the temporary name stands in its way, so the
    // server cannot create the file. This brings an error message into the search as well.
    put(exportDir() + "/STIV0012.ZIP", zipBytes("c"));
    // The server refuses the upload.
    ASSERT_TRUE(QDir(server->file("IN")).mkdir(pellExportFiles_Ops::OwnedRemoteTemp("STIV0012.ZIP")));
    EXPECT_FALSE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    // Copied at once, since the refused logon below leaves its own text as the last error.
    const QString uploadError = Ops::LastFtpError();
    Ops::DisconnectFtp();
    writeLogon(false, "bob");  // a refused logon with the same password
    EXPECT_FALSE(connect());
    const QString logonError = Ops::LastFtpError();
    Ops::DisconnectFtp();
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    EXPECT_TRUE(uploadError.startsWith("SimpleFtpPutFile error code: 25 Message: 553")) << uploadError.toStdString();
    EXPECT_TRUE(logonError.startsWith("InternetConnect error code: 67")) << logonError.toStdString();
    const QByteArray pw = kWebFtpPassword.toLatin1();
    EXPECT_FALSE(QByteArray::fromStdString(out).contains(pw));
    EXPECT_FALSE(uploadError.contains(kWebFtpPassword));
    EXPECT_FALSE(logonError.contains(kWebFtpPassword));
    EXPECT_FALSE(status.lines.join("\n").contains(kWebFtpPassword));
    EXPECT_FALSE(logLines.join("\n").contains(kWebFtpPassword));
    int scanned = 0;
    // The second folder is where the settings are kept, so a password written there in clear would
    // be found too.
    for (const QString& root : {tmp.path(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            ++scanned;
            EXPECT_FALSE(zolTest::readAll(f).contains(pw)) << f.toStdString();
        }
    }
    // Guards against a search that passes because it found no files to read.
    EXPECT_GE(scanned, 5);  // the log, the logon file, the lists, the files moved
    // Shows that the log file was really written, so finding no password in it means something.
    EXPECT_TRUE(zolTest::readAll(tmp.file("data/PELLLOG.ZOL")).contains("Site: 127.0.0.1"));
}

}  // namespace

namespace {

TEST_F(WebTransport, ConnectFtpOpensOneSessionAndReportsAFolderItCannotEnter) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    EXPECT_FALSE(Ops::IsWebConnected());
    ASSERT_TRUE(connect());
    EXPECT_EQ(status.lines, (QStringList{"Connecting To Web Site: 127.0.0.1", "\tConnected: 127.0.0.1"}));
    EXPECT_EQ(logLines, (QStringList{"Site: 127.0.0.1", "Connected: 127.0.0.1"}));
    EXPECT_TRUE(Ops::IsWebConnected());
    // While the session is open a further call returns at once, without a line.
    EXPECT_TRUE(Ops::ConnectFtp());
    EXPECT_EQ(status.lines.size(), 2);
    // With "I" a cancel makes the connection count as closed even though the session is still
    // open; with "F" the answer is yes despite the cancel.
    Ops::gbWebCancel = true;
    EXPECT_FALSE(Ops::IsWebConnected());
    zolDBRK_Store::gStoreRec.PollMethod = "F";
    EXPECT_TRUE(Ops::IsWebConnected());
    zolDBRK_Store::gStoreRec.PollMethod = "I";
    Ops::gbWebCancel = false;
    Ops::DisconnectFtp();
    EXPECT_FALSE(Ops::gbFtpSession);
    EXPECT_TRUE(Ops::gbWebConnected);  // kept until the next connection

    // A folder the server does not have: the session stays open, the connection is not usable.
    QDir(server->file("IN")).removeRecursively();
    status.lines.clear();
    EXPECT_FALSE(connect());
    EXPECT_TRUE(Ops::gbFtpSession);
    EXPECT_FALSE(Ops::gbWebConnected);
    // The logon itself succeeded, so the status still ends with the connected line; the folder's
    // failure shows in the return value and in the last error.
    EXPECT_EQ(status.lines.last(), "\tConnected: 127.0.0.1");
    EXPECT_TRUE(Ops::LastFtpError().startsWith("FtpSetCurrentDirectory error code: 9")) << Ops::LastFtpError().toStdString();

    Ops::ClearWebStatus();
    EXPECT_TRUE(status.lines.isEmpty());
    // The blanks after the ID are kept in the log line. The status line shown to the user does not
    // name who canceled.
    goUserLogin().setUserID("CLERK7  ");
    Ops::LogWebCancel();
    EXPECT_EQ(status.lines, QStringList{"Web Session Canceled"});
    EXPECT_EQ(logLines.last(), "Web Session Canceled by CLERK7  ");
}

TEST_F(WebTransport, CancelStopsTheUploadAfterTheCurrentFile) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    put(exportDir() + "/STAA0012.ZIP", zipBytes("a"));
    put(exportDir() + "/STBB0012.ZIP", zipBytes("b"));
    ASSERT_TRUE(connect());
    onYield = [this] {
        // The cancel is set once the first file is reported as sent, so that transfer is complete
        // and the second has not begun.
        if (status.lines.contains("\tSent: " + exportDir() + "/STAA0012.ZIP")) Ops::gbWebCancel = true;
    };
    // A canceled upload still returns true, so the result alone does not say that every file went
    // out. What does show it is the missing summary line at the end.
    EXPECT_TRUE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    EXPECT_EQ(serverFiles(), QStringList{"STAA0012.ZIP"});
    EXPECT_EQ(localFiles(exportDir()), QStringList{"STBB0012.ZIP"});
    for (const QString& line : status.lines) EXPECT_FALSE(line.startsWith("File Transfer - ")) << line.toStdString();
}

TEST_F(WebTransport, NoFileToSendIsDone) {
    // Neither a server nor a connection is needed: with no file to send the upload is done before
    // it would use one.
    EXPECT_TRUE(Ops::UploadFiles(exportDir(), "ST*0012.ZIP", false));
    EXPECT_EQ(status.lines.last(), "\tFile Transfer - No Files Found To Send");
    EXPECT_EQ(logLines.last(), "File Transfer - No Files Found To Send");
}

}  // namespace

namespace {

TEST_F(WebTransport, AnOldCopyOnTheServerMovesTheNewOneOnAndOtherNamesReplace) {
    ASSERT_TRUE(server->start());
    writeLogon(false);
    // The character before OLD is the 0 of 12141230, so the number is raised and the new file
    // arrives as 12141231. In NOTES.TXT the character in that place is a dot, so the name is kept
    // and the server's file is replaced.
    put(inServer("HBDP0012.ZIP12141230OLD"), "server's old copy");
    put(inServer("NOTES.TXT"), "server's notes");
    put(exportDir() + "/HBDP0012.ZIP12141230OLD", "local old copy");
    put(exportDir() + "/NOTES.TXT", "new notes");
    ASSERT_TRUE(connect());
    // A name ending in a digit before its last three characters is sent under the next number.
    EXPECT_TRUE(Ops::UploadFile(exportDir() + "/HBDP0012.ZIP12141230OLD"));
    EXPECT_EQ(zolTest::readAll(inServer("HBDP0012.ZIP12141230OLD")), "server's old copy");
    EXPECT_EQ(zolTest::readAll(inServer("HBDP0012.ZIP12141231OLD")), "local old copy");
    // Any other name replaces the server's file.
    EXPECT_TRUE(Ops::UploadFile(exportDir() + "/NOTES.TXT"));
    EXPECT_EQ(zolTest::readAll(inServer("NOTES.TXT")), "new notes");
    EXPECT_TRUE(localFiles(exportDir()).isEmpty());
    // The old copy, the new one under the next number, and the replaced notes.
    EXPECT_EQ(serverFiles().size(), 3);
}

}  // namespace
