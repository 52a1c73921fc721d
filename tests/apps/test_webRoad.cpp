// The web road end to end, zolPell run as a program at two sites, hub (store 1) and
// store 12, over a real FTP server (vsftpd) and a real SFTP server (OpenSSH's sshd) on
// loopback: the store sends its ST zips (PELLSWEB), the hub exports its departments and
// exchanges with the store (HDEPTSND, PELLHWEB), and the store imports what the hub sent
// (SALLRCV). The store's departments then equal the hub's, the ST zips reach the hub
// unchanged and the server folder ends empty. A server that is down fails the run.
#include "../transport/zolFtpServer.h"
#include "../transport/zolSshServer.h"
#include "../transport/zolStoredZip.h"
#include "zolTwoSitesFixture.h"
#include "zolWebLogons.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

const QStringList kStoreZips = {"STDP121714300012.ZIP", "STSA121714300012.ZIP"};

// A sound zip (the SFTP transport takes nothing else), its one entry the name's own.
QByteArray stZip(const QString& name) {
    QByteArray b = "the entry of " + name.toLatin1();
    while (b.size() < 3000) b += char(b.size() * 31 + 7);
    return zolStoredZip(name.left(name.size() - 4).toLatin1() + ".EXP", b);
}

class WebRoad : public zolTwoSites {
protected:
    // Both sites with the Stores rows of `method`, departments at the hub, and the ST zips
    // waiting in the store's export (data) folder.
    void setUpSites(const QString& method) {
        makeSite(hub, "hub", false);
        makeSite(store, "store", false);
        if (HasFailure()) return;
        seed(hub, 1, "H", method);
        seed(store, 12, "N", method);
        // The hub's polling window covers the whole day: the call list is walked until it
        // is empty.
        exec(hub, "UPDATE Stores SET PollAfter = '0000', PollBefore = '2359'");
        exec(hub, "INSERT INTO Departments (DeptCode, Department, TaxCode, Margin, Discount, Poll, VerifyAge, Spare1, "
                  "CheckAge, SaleComm, Spare2, Printer) VALUES "
                  "('100.000.000', 'Groceries', 'Y', 25.5, 'Y', 'Y', 'N', '', '', '', '', -1), "
                  "('300.000.000', 'Beer & Wine', 'Y', 30, 'N', 'Y', 'Y', '', '21', '', '', 2)");
        for (const QString& n : kStoreZips) ASSERT_TRUE(zolTest::writeAll(store.data + "/" + n, stZip(n)));
    }
    void logonFile(const Site& s, quint16 port) { ASSERT_TRUE(zolWebLogons::ftpLogonFile(s.data, port)); }
    void sftpSettings(const Site& s) { ASSERT_TRUE(zolWebLogons::sftpSettings(s.config, ssh->port(), ssh->user(), ssh->userKey())); }
    int runLogged(const Site& s, const QString& list) {
        const int rc = run(s, list);
        if (rc != 0) lastLog = QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL"));
        return rc;
    }
    void expectTheRoadWent(const QStringList& serverLeft) {
        EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
        EXPECT_EQ(departments(store).size(), 3);
        for (const QString& n : kStoreZips) EXPECT_EQ(zolTest::readAll(hub.data + "/" + n), stZip(n)) << n.toStdString();
        EXPECT_TRUE(serverLeft.isEmpty()) << serverLeft.join(' ').toStdString();
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
    }

    // An FTP server with its IN folder and both sites over it, with their logon files.
    void setUpFtpSites() {
        ftp = std::make_unique<zolFtpServer>();
        ASSERT_TRUE(ftp->start());
        QDir(ftp->root()).mkdir("IN");
        setUpSites("I");
        ASSERT_FALSE(HasFailure());
        logonFile(hub, ftp->port());
        logonFile(store, ftp->port());
    }

    // Store 12's zips and one of store 13's lie on the site (`putStore13s` puts it there,
    // or in the store's folder for the store's own poll to send): the hub's poll of store
    // 12 takes store 12's only and leaves store 13's for store 13's poll.
    void expectAPollOfStore12ToLeaveStore13s(const std::function<void(const QString& name)>& putStore13s,
                                             const std::function<QStringList()>& serverFiles, const QString& suffix) {
        const QString other = "STSA121714300013.ZIP";
        putStore13s(other);
        list(store, "SEND.TSK", {"PELLSWEB"});
        list(hub, "HUB.TSK", {"PELLHWEB MANUAL=12"});
        ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
        ASSERT_EQ(serverFiles().size(), 3) << serverFiles().join(' ').toStdString();
        ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
        EXPECT_EQ(serverFiles(), QStringList{other + suffix});
        EXPECT_EQ(exchangeFiles(hub.data), kStoreZips);
    }

    // An SFTP server and both sites over it, with their SFTP settings.
    void setUpSftpSites() {
        ssh = std::make_unique<zolSshServer>();
        ASSERT_TRUE(ssh->start()) << ssh->output().toStdString();
        setUpSites("F");
        ASSERT_FALSE(HasFailure());
        sftpSettings(hub);
        sftpSettings(store);
    }

    std::unique_ptr<zolFtpServer> ftp;
    std::unique_ptr<zolSshServer> ssh;
    QString lastLog;
};

TEST_F(WebRoad, OverTheFtpSite) {
    if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
    setUpFtpSites();
    ASSERT_FALSE(HasFailure());
    list(store, "SEND.TSK", {"PELLSWEB"});
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHWEB MANUAL=12"});
    list(store, "RECV.TSK", {"PELLSWEB", "SALLRCV"});
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    EXPECT_EQ(QDir(ftp->file("IN")).entryList(QDir::Files, QDir::Name), kStoreZips);
    ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
    ASSERT_EQ(runLogged(store, "RECV.TSK"), 0) << lastLog.toStdString();
    expectTheRoadWent(QDir(ftp->file("IN")).entryList(QDir::Files));
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHWEB Web Poll Completed")) << hubLog.toStdString();

    // A download that fails (the hub's import folder is missing) fails the hub's task;
    // the store's zips stay on the server for the next poll.
    list(hub, "MISSING.TSK", {"PELLHWEB MANUAL=12 IMPORTPATH=" + hub.data + "/missing"});
    for (const QString& n : kStoreZips) ASSERT_TRUE(zolTest::writeAll(store.data + "/" + n, stZip(n)));
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    EXPECT_EQ(run(hub, "MISSING.TSK"), 1) << output.toStdString();
    EXPECT_EQ(QDir(ftp->file("IN")).entryList(QDir::Files, QDir::Name), kStoreZips);

    // The server is down: the store's session fails, and so does the run.
    ftp->stop();
    EXPECT_EQ(run(store, "SEND.TSK"), 1) << output.toStdString();
    const QString storeLog = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(storeLog.contains("PELLSWEB No Web Poll Completed")) << storeLog.toStdString();
}

TEST_F(WebRoad, OverTheSftpSiteWithTheHubsCallList) {
    if (!zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
    setUpSftpSites();
    ASSERT_FALSE(HasFailure());
    list(store, "SEND.TSK", {"PELLSWEB"});
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHWEB"});
    list(store, "RECV.TSK", {"SALLRCV"});
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    // Only encrypted copies travel.
    EXPECT_EQ(ssh->files(), (QStringList{"STDP121714300012.ZIP.ZOL", "STSA121714300012.ZIP.ZOL"}));
    EXPECT_NE(zolTest::readAll(ssh->file("STDP121714300012.ZIP.ZOL")).left(3000), stZip("STDP121714300012.ZIP"));
    ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHWEB Begin Web Auto Exchange Mode")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLHWEB New SFTP Host Key Recorded: 127.0.0.1 SHA256:")) << hubLog.toStdString();
    ASSERT_EQ(runLogged(store, "RECV.TSK"), 0) << lastLog.toStdString();
    expectTheRoadWent(ssh->files());

    // A download that fails (the hub's import folder is missing) fails the hub's task
    // over SFTP as over FTP; the store's zips stay on the server for the next poll.
    list(hub, "MISSING.TSK", {"PELLHWEB MANUAL=12 IMPORTPATH=" + hub.data + "/missing"});
    for (const QString& n : kStoreZips) ASSERT_TRUE(zolTest::writeAll(store.data + "/" + n, stZip(n)));
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    EXPECT_EQ(run(hub, "MISSING.TSK"), 1) << output.toStdString();
    const QString failedLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(failedLog.contains("PELLHWEB No Web Poll Completed")) << failedLog.toStdString();
    EXPECT_EQ(ssh->files(), (QStringList{"STDP121714300012.ZIP.ZOL", "STSA121714300012.ZIP.ZOL"}));

    // The server is down: the store's fetch fails, and so does the run.
    ssh->stop();
    EXPECT_EQ(run(store, "RECV.TSK"), 1) << output.toStdString();
    const QString storeLog = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(storeLog.contains("SALLRCV  Unable To Fetch Files - Connect error")) << storeLog.toStdString();
}

TEST_F(WebRoad, AZipTheHubCannotDecryptFailsThePollAndWaitsForTheRightKeys) {
    if (!zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
    setUpSftpSites();
    ASSERT_FALSE(HasFailure());
    // The hub was given another file key than the store's (the store uses the built-in one).
    const auto keyed = [&](const QString& key) {
        QFile f(hub.config + "/ZOL Settings.conf");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(("FileKey.SFTP=" + key + "\r\n").toUtf8());
    };
    keyed("00112233445566778899AABBCCDDEEFF");
    list(store, "SEND.TSK", {"PELLSWEB"});
    list(hub, "HUB.TSK", {"PELLHWEB MANUAL=12"});
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    const QStringList onServer = {"STDP121714300012.ZIP.ZOL", "STSA121714300012.ZIP.ZOL"};
    ASSERT_EQ(ssh->files(), onServer);
    EXPECT_EQ(run(hub, "HUB.TSK"), 1) << output.toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    const QString errors = QString::fromLatin1(zolTest::readAll(hub.program + "/ErrSFTP.txt"));
    for (const QString& zol : onServer) {
        EXPECT_TRUE(hubLog.contains("Not Decrypted: " + zol + " - The File Keys May Differ")) << hubLog.toStdString();
        EXPECT_FALSE(hubLog.contains("Received: " + zol)) << hubLog.toStdString();
        EXPECT_TRUE(errors.contains("Decrypt error: " + zol + " could not be decrypted - the two sites' file keys")) << errors.toStdString();
    }
    EXPECT_TRUE(hubLog.contains("PELLHWEB No Web Poll Completed")) << hubLog.toStdString();
    // Nothing is lost: the .ZOL files stay here for someone to look at, and on the server.
    EXPECT_EQ(exchangeFiles(hub.data), QStringList{});
    EXPECT_EQ(QDir(hub.data).entryList({"*.ZIP.ZOL"}, QDir::Files, QDir::Name), onServer);
    EXPECT_EQ(ssh->files(), onServer);

    // With the store's key the next poll takes them whole.
    QString conf = QString::fromUtf8(zolTest::readAll(hub.config + "/ZOL Settings.conf"));
    conf.remove(QRegularExpression("FileKey\\.SFTP=[^\r\n]*\r?\n"));
    ASSERT_TRUE(zolTest::writeAll(hub.config + "/ZOL Settings.conf", conf.toUtf8()));
    ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
    for (const QString& n : kStoreZips) EXPECT_EQ(zolTest::readAll(hub.data + "/" + n), stZip(n)) << n.toStdString();
    EXPECT_EQ(QDir(hub.data).entryList({"*.ZIP.ZOL"}, QDir::Files), QStringList{});
    EXPECT_EQ(ssh->files(), QStringList{});
}

TEST_F(WebRoad, APollOfOneStoreOverTheFtpSiteLeavesAnotherStoresFiles) {
    if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
    setUpFtpSites();
    ASSERT_FALSE(HasFailure());
    expectAPollOfStore12ToLeaveStore13s(
        [&](const QString& name) { ASSERT_TRUE(zolTest::writeAll(ftp->file("IN/" + name), stZip(name))); },
        [&] { return QDir(ftp->file("IN")).entryList(QDir::Files, QDir::Name); }, "");
}

TEST_F(WebRoad, APollOfOneStoreOverTheSftpSiteLeavesAnotherStoresFiles) {
    if (!zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
    setUpSftpSites();
    ASSERT_FALSE(HasFailure());
    // An SFTP store sends every ST zip of its folder, store 13's too.
    expectAPollOfStore12ToLeaveStore13s(
        [&](const QString& name) { ASSERT_TRUE(zolTest::writeAll(store.data + "/" + name, stZip(name))); },
        [&] { return ssh->files(); }, ".ZOL");
}

TEST_F(WebRoad, TheSharedFolderTasksCopyOnlyTheNamedStoresZips) {
    setUpSites("S");
    ASSERT_FALSE(HasFailure());
    for (const QString& n : {"HBDP121714300012.ZIP", "HBDP121714300013.ZIP"}) ASSERT_TRUE(zolTest::writeAll(hub.data + "/" + n, stZip(n)));
    ASSERT_TRUE(zolTest::writeAll(store.data + "/STSA121714300013.ZIP", stZip("STSA121714300013.ZIP")));
    list(hub, "HUB.TSK", {"PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
    list(store, "SEND.TSK", {"PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
    ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    EXPECT_EQ(exchangeFiles(hub.data), (QStringList{"HBDP121714300013.ZIP", "STDP121714300012.ZIP", "STSA121714300012.ZIP"}));
    EXPECT_EQ(exchangeFiles(store.data), (QStringList{"HBDP121714300012.ZIP", "STSA121714300013.ZIP"}));
}

// A package of a name that one not yet imported already has (a bundle of user files sent
// on two nights before the store takes the first, as two stores' direct transfers of one
// minute are named alike too) never takes the older one's place on any road: over the
// FTP site (the server's copy was renamed aside, fetched and never imported), over the
// SFTP site (the server's copy was removed) and through the shared folder (the newer one
// waited a night behind it), the store takes both: the first night's file and the second's.
class WebRoadEvery : public WebRoad, public testing::WithParamInterface<const char*> {};

TEST_P(WebRoadEvery, APackageOfANameNotYetImportedNeverTakesItsPlace) {
    struct Road {
        const char* method;
        QStringList hubSends, storeTakes;
    };
    const QList<Road> roads = {
        {"I", {"PELLHWEB MANUAL=12"}, {"PELLSWEB", "SALLRCV"}},
        {"F", {"PELLHWEB MANUAL=12"}, {"SALLRCV"}},
        {"S", {"PELLHSVR TOSTORE=12 IMPORTPATH=<store>"}, {"SALLRCV"}},
    };
    for (const Road& road : roads) {
        if (QString(road.method) != GetParam()) continue;
        SCOPED_TRACE(road.method);
        const QString method = road.method;
        if (method == "I" && !zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
        if (method == "F" && !zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
        if (method == "I") setUpFtpSites();
        else if (method == "F") setUpSftpSites();
        else setUpSites("S");
        ASSERT_FALSE(HasFailure());
        for (const QString& n : kStoreZips) QFile::remove(store.data + "/" + n);
        QStringList sends;
        for (const QString& l : road.hubSends) sends << QString(l).replace("<store>", store.data);
        // The hub's user files: A.TXT one night, B.TXT the next, each night's bundle named
        // HBUF0012.ZIP.
        const QString forms = tmp.file("forms");
        ASSERT_TRUE(QDir().mkpath(forms));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/UFILES.UFL", (forms + "/*.TXT\r\n").toUtf8()));
        list(hub, "FILES.TSK", {"HFILESND TOSTORE=12"});
        list(hub, "SEND.TSK", sends);
        list(store, "RECV.TSK", road.storeTakes);
        ASSERT_TRUE(zolTest::writeAll(forms + "/A.TXT", "the first night's"));
        ASSERT_EQ(runLogged(hub, "FILES.TSK"), 0) << lastLog.toStdString();
        ASSERT_TRUE(QFile::exists(hub.data + "/HBUF0012.ZIP"));
        ASSERT_EQ(runLogged(hub, "SEND.TSK"), 0) << lastLog.toStdString();
        ASSERT_FALSE(QFile::exists(hub.data + "/HBUF0012.ZIP"));
        ASSERT_TRUE(QFile::remove(forms + "/A.TXT"));
        ASSERT_TRUE(zolTest::writeAll(forms + "/B.TXT", "the second night's"));
        ASSERT_EQ(runLogged(hub, "FILES.TSK"), 0) << lastLog.toStdString();
        ASSERT_EQ(runLogged(hub, "SEND.TSK"), 0) << lastLog.toStdString();
        ASSERT_EQ(runLogged(store, "RECV.TSK"), 0) << lastLog.toStdString();
        const QString storeLog = QString::fromLatin1(zolTest::readAll(store.data + "/PELLLOG.ZOL"));
        EXPECT_EQ(zolTest::readAll(store.data + "/A.TXT"), "the first night's") << storeLog.toStdString();
        EXPECT_EQ(zolTest::readAll(store.data + "/B.TXT"), "the second night's") << storeLog.toStdString();
        EXPECT_TRUE(QDir(store.data).entryList({"HB*"}, QDir::Files).isEmpty())
            << QDir(store.data).entryList({"HB*"}, QDir::Files).join(' ').toStdString();
        EXPECT_TRUE(QDir(hub.data).entryList({"HB*"}, QDir::Files).isEmpty())
            << QDir(hub.data).entryList({"HB*"}, QDir::Files).join(' ').toStdString();
        if (method == "I") EXPECT_TRUE(QDir(ftp->file("IN")).entryList(QDir::Files).isEmpty());
        if (method == "F") EXPECT_TRUE(ssh->files().isEmpty()) << ssh->files().join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, WebRoadEvery, testing::Values("I", "F", "S"), [](const auto& info) {
    return std::string(info.param) == "I" ? "Ftp" : std::string(info.param) == "F" ? "Sftp" : "SharedFolder";
});

// A store's receive-all over the SFTP site takes every package of the hub's that waits in
// its folder, not only what its own fetch brought: one a killed run fetched (the server let
// it go) is imported by the next run.
TEST_F(WebRoad, AnSftpStoresReceiveAllTakesAPackageAlreadyWaitingInItsFolder) {
    if (!zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
    setUpSftpSites();
    ASSERT_FALSE(HasFailure());
    list(hub, "DEPT.TSK", {"HDEPTSND TOSTORE=12"});
    ASSERT_EQ(runLogged(hub, "DEPT.TSK"), 0) << lastLog.toStdString();
    const QStringList zips = QDir(hub.data).entryList({"HBDP*0012.ZIP"}, QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    ASSERT_TRUE(QFile::rename(hub.data + "/" + zips[0], store.data + "/" + zips[0]));
    list(store, "RECV.TSK", {"SALLRCV"});
    ASSERT_EQ(runLogged(store, "RECV.TSK"), 0) << lastLog.toStdString();
    EXPECT_EQ(departments(store).join('\n').toStdString(), departments(hub).join('\n').toStdString());
    EXPECT_EQ(departments(store).size(), 3);
    EXPECT_FALSE(QFile::exists(store.data + "/" + zips[0]));
}

// The shared-folder task with a folder it cannot serve fails with the folder named and
// touches nothing: one folder for both paths (the task-list editor writes it so when the
// export path is copied from the import path), where the zips waiting were removed as
// "copied before", and a missing export or import folder.
TEST_F(WebRoad, TheSharedFolderTaskWithAFolderItCannotServeFailsAndRemovesNothing) {
    setUpSites("S");
    ASSERT_FALSE(HasFailure());
    const QString waiting = "HBDP121714300012.ZIP";
    struct Case {
        const char* what;
        Site* site;
        QString line, folder, said;
    };
    const QList<Case> cases = {
        {"one folder for both at the hub", &hub, "PELLHSVR TOSTORE=12 EXPORTPATH=" + store.data + " IMPORTPATH=" + store.data,
         store.data + "/", "Is Also The Import Folder of Store 0012"},
        {"one folder for both at the store", &store, "PELLSSVR FROMSTORE=12 EXPORTPATH=" + hub.data + " IMPORTPATH=" + hub.data,
         hub.data + "/", "Is Also The Import Folder of Hub"},
        {"a missing export folder", &hub, "PELLHSVR TOSTORE=12 EXPORTPATH=" + hub.data + "/gone IMPORTPATH=" + store.data,
         hub.data + "/gone/", "Cannot Be Reached"},
        {"a missing import folder", &hub, "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data + "/gone", store.data + "/gone/",
         "Cannot Be Reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zolTest::writeAll(store.data + "/" + waiting, stZip(waiting)));
        ASSERT_TRUE(zolTest::writeAll(hub.data + "/STSA121714300012.ZIP", stZip("STSA121714300012.ZIP")));
        QFile::remove(c.site->data + "/PELLLOG.ZOL");
        list(*c.site, "SVR.TSK", {c.line});
        EXPECT_EQ(run(*c.site, "SVR.TSK"), 1) << output.toStdString();
        const QString log = QString::fromLatin1(zolTest::readAll(c.site->data + "/PELLLOG.ZOL"));
        EXPECT_TRUE(log.contains("Unable To Copy To ")) << log.toStdString();
        EXPECT_TRUE(log.contains("[" + c.folder + "] " + c.said)) << log.toStdString();
        EXPECT_FALSE(log.contains("Before - The Copy Here Removed")) << log.toStdString();
        EXPECT_EQ(zolTest::readAll(store.data + "/" + waiting), stZip(waiting));
        EXPECT_TRUE(QFile::exists(hub.data + "/STSA121714300012.ZIP"));
    }
}

TEST_F(WebRoad, TheHubsCallListOverTheFtpSiteUsesTheHubsOwnTransport) {
    if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
    setUpFtpSites();
    ASSERT_FALSE(HasFailure());
    // The last row of the hub's Stores table is a TCP store: reading it (for the call list)
    // must not change the transport of the walk, which is the hub's own row's.
    exec(hub, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod, PollAfter, "
              "PollBefore) VALUES ('  99', 'Store 99', 'Su Mo Tu We Th Fr Sa', 3, 0, 0, 0, 'T', '0000', '2359')");
    list(store, "SEND.TSK", {"PELLSWEB"});
    list(hub, "HUB.TSK", {"HDEPTSND TOSTORE=12", "PELLHWEB"});
    list(store, "RECV.TSK", {"PELLSWEB", "SALLRCV"});
    ASSERT_EQ(runLogged(store, "SEND.TSK"), 0) << lastLog.toStdString();
    ASSERT_EQ(runLogged(hub, "HUB.TSK"), 0) << lastLog.toStdString();
    const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
    EXPECT_TRUE(hubLog.contains("PELLHWEB Begin Web Auto Exchange Mode")) << hubLog.toStdString();
    EXPECT_TRUE(hubLog.contains("PELLHWEB Hub Web Poll Completed")) << hubLog.toStdString();
    ASSERT_EQ(runLogged(store, "RECV.TSK"), 0) << lastLog.toStdString();
    expectTheRoadWent(QDir(ftp->file("IN")).entryList(QDir::Files));
    if (HasFailure()) ADD_FAILURE() << hubLog.toStdString() << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
}

// The hub's unattended web run with a site nobody answers and a Stores row of its own
// without polling times: the walk ends after the row's Max Tries passes (3), each wait
// as long as its line says (the setting WebRetrySeconds, here 1 second), the store that
// was not reached is named and the run fails; its lock is given back, so the next run
// starts (and ends the same way).
TEST_F(WebRoad, AnUnreachableSiteEndsTheHubsUnattendedRunAfterItsTries) {
    makeSite(hub, "hub", false);
    ASSERT_FALSE(HasFailure());
    seed(hub, 1, "H", "I");
    logonFile(hub, quint16(zolLoopback::freePort()));  // nobody listens there
    {
        QFile f(hub.config + "/ZOL Settings.conf");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n[PELL]\r\nWebRetrySeconds=1\r\n");
    }
    list(hub, "HUB.TSK", {"PELLHWEB"});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(hub.data + "/PELLLOG.ZOL");
        // The guard only: the run ends after two one-second waits.
        EXPECT_EQ(zolTest::runProgram(zolTest::zolPellProgram(), siteArgs(hub, "HUB.TSK"), output, siteEnv(hub), 90000), 1)
            << output.toStdString();
        const QString log = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
        QStringList web;
        for (const QString& l : log.split("\r\n", Qt::SkipEmptyParts))
            if (l.mid(15, 8) == "PELLHWEB") web << l.mid(24);
        EXPECT_TRUE(web.contains(" - No polling window in the hub's own Stores row: the walk ends after 3 passes over "
                                 "the call list (its Max Tries)"))
            << log.toStdString();
        EXPECT_EQ(web.count("Failed to connect. Retry  in 1 second..."), 2) << log.toStdString();
        EXPECT_EQ(web.count("Failed to connect."), 1) << log.toStdString();
        EXPECT_TRUE(web.filter("minutes").isEmpty()) << log.toStdString();
        EXPECT_TRUE(web.contains(" - Store #12 Was Not Reached")) << log.toStdString();
        EXPECT_EQ(web.mid(web.size() - 2), (QStringList{"End Auto Exchange Mode", "No Web Poll Completed"})) << log.toStdString();
        EXPECT_TRUE(log.contains("One or More Tasks Failed")) << log.toStdString();
    }
}

}  // namespace
