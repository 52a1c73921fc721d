// The SFTP-site transport against a real OpenSSH sshd on loopback, and its file
// encryption against the openssl command: the same bytes both ways, a damaged file that
// fails and stays, the pattern download, an encrypted upload fetched back unchanged, a
// refused login whose password shows nowhere, and a host whose key changed.
#include "common/rk_Registry.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellSFTP.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "zolSshServer.h"
#include "zolStoredZip.h"
#include "zolTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <memory>

namespace Ops = pellWeb_wMabry_Ops;

namespace {

// An unusual text, so that finding its bytes in a file, log line or status line can only mean that
// the password itself was written there.
const QString kSftpPassword = QStringLiteral("Wr0ng-SFTP-Pw-77412");
// 32 hex digits are 16 bytes, half of what AES-256 takes. The openssl command fills a short -K
// value with zero bytes, so a transport that matches its output must extend the key in the same
// way.
const QString kKey = QStringLiteral("00112233445566778899AABBCCDDEEFF");
const QString kIV = QStringLiteral("0F0E0D0C0B0A09080706050403020100");

// Keeps the status lines in the order they were added, so a test can look for one by its exact
// text or count those of a kind.
class SftpMemoryStatus : public pellStatusList {
public:
    void addStatusLine(const QString& line) override { lines << line; }
    QStringList lines;
};

// Test contents that differ by name and are the same on every call, so the expected bytes can be
// made again instead of kept. The name comes first, then each byte follows from its position:
// after the 12 characters of HBDP0012.ZIP comes 12 * 13 + 5 = 161. A size below the name's length
// cuts the name, and size 0 gives no bytes.
QByteArray sftpZipBytes(const QString& name, int size = 1000) {
    QByteArray b = name.toLatin1();
    while (b.size() < size) b += char(b.size() * 13 + 5);
    return b.left(size);
}

// A real zip of about `size` bytes: a site takes a download only when it is a sound one.
QByteArray sftpRealZip(const QString& name, int size = 1000) {
    // The one entry is named after the zip, HBDP0012.EXP in HBDP0012.ZIP. The size counts the
    // entry's bytes, so the zip itself comes out somewhat larger.
    return zolStoredZip(QFileInfo(name).completeBaseName().toLatin1() + ".EXP", sftpZipBytes(name, size));
}

// openssl enc with the given arguments over `in`; the output bytes, or empty with *ok false.
QByteArray openssl(const QStringList& args, const QString& in, bool* ok) {
    QProcess p;
    // Without -out the command writes its result to standard output, which is what is read back
    // below. The caller's arguments choose the direction: openssl enc encrypts unless they hold
    // -d.
    p.start(QStringLiteral("openssl"), QStringList{"enc", "-aes-256-cbc"} + args + QStringList{"-in", in});
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// The transport and the upload code keep their settings, hooks and status list outside any object,
// so each test must begin and end with a reset. The server is not started here, which lets the
// encryption tests run where sshd is not installed.
class SftpTest : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"prog", "export", "import"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        // ErrSFTP.txt and debug.txt are written into the program folder, so it has to point at
        // this test's own folder before any transport call.
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", tmp.file("prog"));
        pellSFTP::reset();
        Ops::reset();
        Ops::Hooks h;
        // The hook holds this fixture and the status list below is one of its members, so neither
        // may be called once the fixture is destroyed.
        h.log = [this](const QString& text) { logLines << text; };
        h.yield = [] {};
        Ops::SetHooks(h);
        Ops::SetStatusList(&status);
        // Store 12 is the 0012 that ends the package names throughout these tests.
        zolDBRK_Common::gCommonRec.StoreNumber = 12;
        zolDBRK_Store::gStoreRec.PollMethod = "F";
    }
    void TearDown() override {
        pellSFTP::reset();
        Ops::reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
    }
    // Settings for the test's server, logging in with its user key.
    void useServer(bool withKey = true) {
        // Current() gives the live settings by reference, so these assignments take effect without
        // a save or a load. The server must already be started, since its port and user are read
        // here.
        pellSFTP::Settings& s = pellSFTP::Current();
        s.server = "127.0.0.1";
        s.port = QString::number(server->port());
        s.userName = server->user();
        s.password = kSftpPassword;
        // An empty key file leaves the password as the only way to log in.
        s.keyFile = withKey ? server->userKey() : QString();
        // The file lies in the test's own folder and does not exist at first, so the first
        // connection of each test meets an unknown host.
        s.knownHosts = tmp.file("known_hosts");
    }
    bool startServer() {
        // Returns before the server object is made, so the pointer is still null when sshd is
        // missing. When the start itself fails the object exists and its output can be shown.
        if (!zolSshServer::available()) return false;
        server = std::make_unique<zolSshServer>();
        return server->start();
    }
    // An ASSERT needs a function that returns void. A failed write is reported but ends only this
    // helper, and the calling test runs on.
    void put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(path, bytes)); }
    QString errText() { return QString::fromLatin1(zolTest::readAll(tmp.file("prog/ErrSFTP.txt"))); }
    // Hidden files are not listed. A test that must rule those out too lists the folder itself
    // with QDir::Hidden.
    QStringList local(const QString& folder) { return QDir(tmp.file(folder)).entryList(QDir::Files, QDir::Name); }

    zolTest::TempDir tmp;
    std::unique_ptr<zolSshServer> server;
    SftpMemoryStatus status;
    QStringList logLines;
};

// This has to be a macro: the skip and the assertion both work by returning from the function they
// stand in, which must be the test body itself. From a helper they would leave the helper and the
// test would go on without a server.
#define REQUIRE_SSHD()                                                                                  \
    do {                                                                                                \
        if (!zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";       \
        ASSERT_TRUE(startServer()) << (server ? server->output().toStdString() : std::string());        \
    } while (0)

TEST_F(SftpTest, OurZolFileIsOpensslsAndEachDecryptsTheOther) {
    for (const bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn ? "built-in key" : "key settings");
        // Clears the key settings, so the first pass runs with none set and must fall back to the
        // built-in key and vector. The second pass sets its own.
        pellSFTP::reset();
        const QString key = builtIn ? pellSFTP::kDefaultFileKey : kKey;
        const QString iv = builtIn ? pellSFTP::kDefaultFileIV : kIV;
        if (!builtIn) {
            pellSFTP::Current().fileKey = key;
            pellSFTP::Current().fileIV = iv;
        }
        // Sizes around the block: the padding adds a whole block to an exact multiple.
        for (const int size : {0, 15, 16, 1000, 70001}) {
            SCOPED_TRACE(size);
            const QString zip = tmp.file("export/HBDP0012.ZIP");
            put(zip, sftpZipBytes("HBDP0012.ZIP", size));
            ASSERT_TRUE(pellSFTP::EncryptFile(zip)) << pellSFTP::LastError().toStdString();
            bool ok = false;
            // Key and vector are fixed and no salt is involved, so equal input gives equal output
            // and the two files can be compared byte for byte. The padding makes 16 bytes of 0 and
            // of 15, 32 of 16, 1008 of 1000 and 70016 of 70001.
            const QByteArray theirs = openssl({"-K", key, "-iv", iv}, zip, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(zolTest::readAll(zip + ".ZOL"), theirs);
            EXPECT_EQ(openssl({"-d", "-K", key, "-iv", iv}, zip + ".ZOL", &ok), sftpZipBytes("HBDP0012.ZIP", size));
            EXPECT_TRUE(ok);
            // Theirs decrypted by us.
            put(tmp.file("import/STSA0012.ZIP.ZOL"), theirs);
            // The target is the name without .ZOL, in the same folder.
            ASSERT_TRUE(pellSFTP::DecryptFile(tmp.file("import/STSA0012.ZIP.ZOL")));
            EXPECT_EQ(zolTest::readAll(tmp.file("import/STSA0012.ZIP")), sftpZipBytes("HBDP0012.ZIP", size));
            EXPECT_TRUE(QFile::exists(zip)) << "the source stays for the kill list";
            // Removed so that the next size cannot read this round's result.
            QFile::remove(tmp.file("import/STSA0012.ZIP"));
        }
    }
    // The defaults were said once in the log; no key or vector text reached a file or line.
    EXPECT_EQ(logLines.filter("built-in key").size(), 1);
    const QString debug = QString::fromLatin1(zolTest::readAll(tmp.file("prog/debug.txt")));
    // The figure for an encryption is the size of the encrypted file, 16 for the sources of 0 and
    // 15 bytes. For a decryption it is the size of the plain result, here 70001.
    EXPECT_TRUE(debug.contains("Encrypt " + tmp.file("export/HBDP0012.ZIP.ZOL") + " 16 bytes")) << debug.toStdString();
    EXPECT_TRUE(debug.contains("Decrypt " + tmp.file("import/STSA0012.ZIP") + " 70001 bytes"));
    // Compared without regard to case, because the same hex digits could be written in either.
    for (const QString& secret : {kKey, kIV, pellSFTP::kDefaultFileKey, pellSFTP::kDefaultFileIV})
        EXPECT_FALSE(debug.contains(secret, Qt::CaseInsensitive) || logLines.join("").contains(secret, Qt::CaseInsensitive));
}

TEST_F(SftpTest, ATruncatedZolFailsToDecryptAndStays) {
    const QString zip = tmp.file("import/HBDP0012.ZIP");
    put(zip, sftpZipBytes("HBDP0012.ZIP"));
    ASSERT_TRUE(pellSFTP::EncryptFile(zip));
    // With the source gone, a zip found in the folder afterwards could only have come from the
    // decryption.
    QFile::remove(zip);
    const QByteArray whole = zolTest::readAll(zip + ".ZOL");
    // 1000 bytes encrypt to 1008, and 5 fewer leave 1003, which is no multiple of the 16-byte
    // block. The last block is incomplete and the decryption cannot finish.
    put(zip + ".ZOL", whole.left(whole.size() - 5));
    EXPECT_FALSE(pellSFTP::DecryptFile(zip + ".ZOL"));
    EXPECT_EQ(local("import"), QStringList{"HBDP0012.ZIP.ZOL"}) << "no partial zip, no temporary file";
    // A name without .ZOL has no target of its own.
    EXPECT_FALSE(pellSFTP::DecryptFile(tmp.file("import/HBDP0012.ZIP.BAK")));
}

TEST_F(SftpTest, AKeyOrVectorThatIsNot32HexDigitsFailsTheEncryption) {
    const QString zip = tmp.file("export/HBDP0012.ZIP");
    put(zip, "zip");
    // Each row spoils just one of the two values and keeps the other valid, so the refusal can be
    // put down to that value. Too short, too long and a character that is no hex digit are each
    // refused, not padded or cut.
    for (const auto& [key, iv] : std::vector<std::pair<QString, QString>>{
             {"C7E94AB3F28D65E5B9A4D3C8F27E2A6", kIV},      // 31 digits
             {kKey, "9D4E7B2C5A8F3E6D9C2B7A4F5E8D3C6BAA"},  // 34 digits
             {"C7E94AB3F28D65E5B9A4D3C8F27E2A6G", kIV},     // not hex
         }) {
        pellSFTP::Current().fileKey = key;
        pellSFTP::Current().fileIV = iv;
        EXPECT_FALSE(pellSFTP::EncryptFile(zip)) << key.toStdString() << " " << iv.toStdString();
        // A refused key must not leave even an empty .ZOL, which a later upload could take for a
        // package.
        EXPECT_FALSE(QFile::exists(zip + ".ZOL"));
    }
}

TEST_F(SftpTest, SettingsAreKeptWithTheSecretsSealed) {
    pellSFTP::Settings& s = pellSFTP::Current();
    s.server = "sftp.example";
    s.port = "2222";
    s.userName = "store12";
    s.password = kSftpPassword;
    s.method = "P";
    s.fileKey = kKey;
    ASSERT_TRUE(pellSFTP::SaveSettings());
    const QString stored = rk_Registry::GetSetting(rk_Registry::kZolSettings, "PELL", "Password.SFTP");
    EXPECT_FALSE(stored.contains(kSftpPassword));
    EXPECT_FALSE(rk_Registry::GetSetting(rk_Registry::kZolSettings, "PELL", "FileKey.SFTP").contains(kKey));
    // A clear value from an older installation is used, and sealed in place.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "FileIV.SFTP", kIV);
    // Drops the values held in memory, so what is read after this must have come from the stored
    // settings.
    pellSFTP::reset();
    pellSFTP::LoadSettings();
    EXPECT_EQ(pellSFTP::Current().server, "sftp.example");
    EXPECT_EQ(pellSFTP::Current().port, "2222");
    EXPECT_FALSE(rk_Registry::GetSetting(rk_Registry::kZolSettings, "PELL", "FileIV.SFTP").contains(kIV));
    const QString zip = tmp.file("export/HBDP0012.ZIP");
    put(zip, sftpZipBytes("x"));
    ASSERT_TRUE(pellSFTP::EncryptFile(zip));
    bool ok = false;
    // The key was stored sealed by SaveSettings and the vector was stored clear and then sealed by
    // the load. Output equal to openssl's with the clear values shows that both were read back
    // right.
    EXPECT_EQ(zolTest::readAll(zip + ".ZOL"), openssl({"-K", kKey, "-iv", kIV}, zip, &ok));
}

TEST_F(SftpTest, ABlankPortLoadsTheSettingsAndTheConnectFailsIntoErrSftp) {
    // Only the server is stored and the port stays blank in memory. Finding the address in
    // Current() after Connect therefore shows that Connect loaded the settings itself.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "Server.SFTP", "127.0.0.1");
    EXPECT_FALSE(pellSFTP::Connect());
    EXPECT_EQ(pellSFTP::Current().server, "127.0.0.1");
    const QStringList lines = errText().split("\r\n", Qt::SkipEmptyParts);
    // An ASSERT, because the next line reads the second entry and would go past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith("Connect error")) << lines.at(1).toStdString();
}

TEST_F(SftpTest, AnEncryptedZipSentAndFetchedBackIsByteIdentical) {
    REQUIRE_SSHD();
    useServer();
    const QStringList zips = {"STSA0012.ZIP", "STDP0012.ZIP"};
    for (const QString& n : zips) put(tmp.file("export/" + n), sftpRealZip(n, 5000));
    // A copy of the name on the server waits for its receiver: it is never replaced, and
    // the new one takes the next free name.
    put(server->file("STDP0012.ZIP.ZOL"), "an older copy, kept");
    ASSERT_TRUE(pellSFTP::Connect()) << errText().toStdString();
    EXPECT_TRUE(Ops::UploadFiles(tmp.file("export"), "ST*0012.ZIP", false));
    // A plain name takes a stamp of the clock's minute.
    const QStringList onServer = server->files();
    // The indexes below take the list in name order. A stamp begins with its month, 01 to 12, so
    // the plain STDP0012 comes before any stamped STDP name.
    ASSERT_EQ(onServer.size(), 3) << onServer.join(' ').toStdString() << " (no ~ file left behind)";
    EXPECT_EQ(onServer[0], "STDP0012.ZIP.ZOL");
    EXPECT_TRUE(QRegularExpression("^STDP\\d{8}0012\\.ZIP\\.ZOL$").match(onServer[1]).hasMatch()) << onServer[1].toStdString();
    EXPECT_EQ(onServer[2], "STSA0012.ZIP.ZOL");
    EXPECT_EQ(zolTest::readAll(server->file("STDP0012.ZIP.ZOL")), "an older copy, kept");
    // Once sent, neither the zip nor the .ZOL made from it stays in the export folder.
    EXPECT_TRUE(local("export").isEmpty()) << local("export").join(",").toStdString();
    // The line gives the local .ZOL, and adds the name on the server because that differs from the
    // one asked for.
    EXPECT_TRUE(status.lines.contains("\tSent: " + tmp.file("export/STDP0012.ZIP.ZOL") + " As " + onServer[1]))
        << status.lines.join("\n").toStdString();
    // The older copy is plain text that would not decrypt. It makes room for the new package,
    // which gets its plain name back so that the download yields STDP0012.ZIP, the name compared
    // below.
    QFile::remove(server->file("STDP0012.ZIP.ZOL"));
    QFile::rename(server->file(onServer[1]), server->file("STDP0012.ZIP.ZOL"));
    // What lies on the server must not be the readable zip.
    EXPECT_NE(zolTest::readAll(server->file("STSA0012.ZIP.ZOL")), sftpRealZip("STSA0012.ZIP", 5000));
    QString names;
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("ST*0012.ZIP.ZOL", tmp.file("import"), names), 2);
    QStringList got = names.split('\r');  // in the server's listing order
    got.sort();
    EXPECT_EQ(got, (QStringList{"STDP0012.ZIP.ZOL", "STSA0012.ZIP.ZOL"})) << names.toStdString();
    for (const QString& n : zips) EXPECT_EQ(zolTest::readAll(tmp.file("import/" + n)), sftpRealZip(n, 5000));
    EXPECT_EQ(local("import"), (QStringList{"STDP0012.ZIP", "STSA0012.ZIP"}));
    // A package that was received and decrypted is removed from the server.
    EXPECT_TRUE(server->files().isEmpty());
    // The upload and the download both used this host, but its key is recorded only at the first
    // meeting.
    EXPECT_TRUE(logLines.filter("New SFTP Host Key Recorded: 127.0.0.1 SHA256:").size() == 1) << logLines.join("\n").toStdString();
}

TEST_F(SftpTest, ThePatternDownloadTakesOnlyTheStoresHubFiles) {
    REQUIRE_SSHD();
    useServer();
    const QString zip = tmp.file("export/HBDP0012.ZIP");
    put(zip, sftpRealZip("HBDP0012.ZIP"));
    // Made with the transport's own encryption, so the download can turn it back into a sound zip.
    // The other three files hold plain text and would fail if they were fetched.
    ASSERT_TRUE(pellSFTP::EncryptFile(zip));
    QFile::copy(zip + ".ZOL", server->file("HBDP0012.ZIP.ZOL"));
    put(server->file("HBDP0013.ZIP.ZOL"), "13");
    put(server->file("STSA0012.ZIP.ZOL"), "st");
    put(server->file("HB.ZOL"), "short");
    QString names;
    // No Connect comes before this call: the pattern download opens the connection itself when
    // there is none.
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("HB*0012.ZIP.ZOL", tmp.file("import"), names), 1) << errText().toStdString();
    EXPECT_EQ(names, "HBDP0012.ZIP.ZOL");
    EXPECT_EQ(local("import"), QStringList{"HBDP0012.ZIP"});
    EXPECT_EQ(zolTest::readAll(tmp.file("import/HBDP0012.ZIP")), sftpRealZip("HBDP0012.ZIP"));
    EXPECT_EQ(server->files(), (QStringList{"HB.ZOL", "HBDP0013.ZIP.ZOL", "STSA0012.ZIP.ZOL"}));
    EXPECT_TRUE(status.lines.contains("\tReceived: HBDP0012.ZIP.ZOL"));
}

TEST_F(SftpTest, AFileThatDoesNotDecryptFailsAndStaysEncryptedHereAndOnTheServer) {
    REQUIRE_SSHD();
    useServer();
    // These 21 bytes are no multiple of the 16-byte block, so the decryption fails whatever the
    // key is.
    put(server->file("HBDP0012.ZIP.ZOL"), "not an encrypted file");
    ASSERT_TRUE(pellSFTP::Connect());
    EXPECT_FALSE(pellSFTP::DownloadFile(tmp.file("import"), "HBDP0012.ZIP.ZOL"));
    EXPECT_EQ(local("import"), QStringList{"HBDP0012.ZIP.ZOL"});
    EXPECT_EQ(server->files(), QStringList{"HBDP0012.ZIP.ZOL"});
    EXPECT_TRUE(status.lines.contains("\tNot Decrypted: HBDP0012.ZIP.ZOL - The File Keys May Differ"))
        << status.lines.join("\n").toStdString();
    EXPECT_TRUE(errText().contains("Decrypt error: HBDP0012.ZIP.ZOL could not be decrypted - the two sites' file keys"))
        << errText().toStdString();
    // A name that is not bare never becomes a local file.
    EXPECT_FALSE(pellSFTP::DownloadFile(tmp.file("import"), "../HBDP0012.ZIP.ZOL"));
}

TEST_F(SftpTest, AWrongKeyWhosePaddingChecksIsNoReceiptAndTheFilesStayHereAndOnTheServer) {
    REQUIRE_SSHD();
    useServer();
    const QString otherKey = "FFEEDDCCBBAA99887766554433221100";
    auto useKey = [](const QString& key) {
        pellSFTP::Current().fileKey = key;
        pellSFTP::Current().fileIV = kIV;
    };
    // Zips encrypted with one key, read back with another: the padding of about one in 256
    // still checks, and the padding alone once passed for a good decryption. Three such
    // files and two whose padding fails go to the server.
    QStringList padded, unpadded;
    // About 256 tries are needed for each file whose padding checks, so some 770 for three, and
    // the limit of 20000 only keeps the loop from running on for ever. Contents and keys are
    // fixed, so every run picks the same names.
    for (int i = 0; i < 20000 && padded.size() < 3; ++i) {
        const QString name = QString("HB%1P0012.ZIP").arg(i);
        const QString zip = tmp.file("export/" + name);
        put(zip, sftpRealZip(name, 100 + i % 300));
        useKey(kKey);
        ASSERT_TRUE(pellSFTP::EncryptFile(zip));
        useKey(otherKey);
        // DecryptFile can return true here though the result is no zip, as it goes by the padding.
        // Whether the result is a sound package is decided by the download, which the rest of this
        // test relies on.
        const bool paddingChecks = pellSFTP::DecryptFile(zip + ".ZOL");
        QFile::remove(zip);
        QStringList& into = paddingChecks ? padded : unpadded;
        // Keeps the first three whose padding checks and the first two whose padding fails. The
        // others are deleted, so the export folder does not fill up.
        if (into.size() < (paddingChecks ? 3 : 2)) {
            into << name;
            ASSERT_TRUE(QFile::rename(zip + ".ZOL", server->file(name + ".ZOL")));
        } else {
            QFile::remove(zip + ".ZOL");
        }
    }
    ASSERT_EQ(padded.size(), 3);
    const QStringList all = QStringList(padded + unpadded);
    QStringList onServer;
    for (const QString& n : all) onServer << n + ".ZOL";
    onServer.sort();
    // Starts the error file afresh, so the count of messages below covers the download and not the
    // trial decryptions above.
    QFile::remove(tmp.file("prog/ErrSFTP.txt"));
    QString names;
    bool failed = false;
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("HB*0012.ZIP.ZOL", tmp.file("import"), names, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(names.isEmpty()) << names.toStdString();
    // Kept here as they came and on the server, each failure in ErrSFTP.txt.
    EXPECT_EQ(server->files(), onServer);
    // Hidden files are listed too, so a partial zip or a temporary file under any name would show.
    EXPECT_EQ(QDir(tmp.file("import")).entryList(QDir::Files | QDir::Hidden, QDir::Name), onServer);
    const QString err = errText();
    for (const QString& n : padded)
        EXPECT_TRUE(err.contains("Decrypt error: " + n + ".ZOL could not be decrypted into a sound package")) << err.toStdString();
    // One message for each file, whether its padding failed or its result was no sound zip.
    EXPECT_EQ(err.count("the two sites' file keys"), all.size()) << err.toStdString();
    EXPECT_EQ(status.lines.filter("\tNot Decrypted: ").size(), all.size());
    // With the right key every one is received whole.
    useKey(kKey);
    // The copies kept from the failed attempt still lie in the import folder under the same names
    // and must not stop the files from being received now.
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("HB*0012.ZIP.ZOL", tmp.file("import"), names), all.size()) << errText().toStdString();
    // The size is worked out again from the number in the name. HB and P0012.ZIP take 11
    // characters, so of the 14 in HB417P0012.ZIP the middle 3 give 417, and the size is 100 + 417
    // % 300 = 217.
    for (const QString& n : all) EXPECT_EQ(zolTest::readAll(tmp.file("import/" + n)), sftpRealZip(n, 100 + n.mid(2, n.size() - 11).toInt() % 300));
    EXPECT_TRUE(server->files().isEmpty());
}

TEST_F(SftpTest, AListedNameThatIsNotBareIsRefusedAndStaysOnTheServer) {
    REQUIRE_SSHD();
    useServer();
    // Both names start with HB and end with 0012.ZIP.ZOL, so they fit the pattern and it is the
    // check of the name itself that must refuse them.
    put(server->file("HB..0012.ZIP.ZOL"), "hostile");
    put(server->file("HB\"X0012.ZIP.ZOL"), "quoted");
    QString names;
    bool failed = false;
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("HB*0012.ZIP.ZOL", tmp.file("import"), names, &failed), 0);
    // A count of 0 alone would look like a server with nothing to fetch. The flag tells the caller
    // that files were there and were not taken.
    EXPECT_TRUE(failed);
    EXPECT_EQ(status.lines.filter("\tRefused File: ").size(), 2) << status.lines.join("\n").toStdString();
    EXPECT_EQ(server->files().size(), 2);
    EXPECT_TRUE(local("import").isEmpty());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"known_hosts"}) << "nothing written beside the target folder";
}

TEST_F(SftpTest, AWrongLoginIsRefusedAndItsPasswordIsInNoFile) {
    REQUIRE_SSHD();
    useServer(false);  // the password alone, which this server never takes
    put(tmp.file("export/STDP0012.ZIP"), sftpZipBytes("STDP0012.ZIP"));
    EXPECT_FALSE(pellSFTP::Connect());
    EXPECT_FALSE(Ops::UploadFiles(tmp.file("export"), "ST*0012.ZIP", false));
    EXPECT_TRUE(server->files().isEmpty());
    EXPECT_TRUE(QFile::exists(tmp.file("export/STDP0012.ZIP")));
    // The refused upload must leave the zip for the next attempt and no encrypted copy beside it.
    EXPECT_FALSE(QFile::exists(tmp.file("export/STDP0012.ZIP.ZOL")));
    EXPECT_TRUE(errText().contains("error code: 67")) << errText().toStdString();  // login denied
    // Saves the password as well, so the search below also covers its stored form.
    pellSFTP::SaveSettings();
    const QByteArray needle = kSftpPassword.toLatin1();
    // The search covers the test's folder with its logs, the user's configuration folder and the
    // server's files, hidden ones and subfolders included.
    for (const QString& root : {tmp.path(), qEnvironmentVariable("XDG_CONFIG_HOME"), server->folder()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            EXPECT_FALSE(zolTest::readAll(f).contains(needle)) << f.toStdString();
        }
    }
    EXPECT_FALSE(logLines.join("\n").contains(kSftpPassword));
    EXPECT_FALSE(status.lines.join("\n").contains(kSftpPassword));
}

TEST_F(SftpTest, AHostWhoseKeyChangedIsRefusedAndNothingMoves) {
    REQUIRE_SSHD();
    useServer();
    ASSERT_TRUE(pellSFTP::Connect()) << errText().toStdString();
    EXPECT_TRUE(zolTest::readAll(tmp.file("known_hosts")).startsWith("127.0.0.1 ssh-ed25519 "));
    // The same server again is known.
    ASSERT_TRUE(pellSFTP::Connect());
    // The second connection found the key it had recorded and added no further line.
    EXPECT_EQ(logLines.filter("New SFTP Host Key Recorded").size(), 1);
    ASSERT_TRUE(server->start(true)) << server->output().toStdString();  // a new host key, same port
    // One file waits on each side, so a transfer in either direction would show in the lists at
    // the end.
    put(server->file("HBDP0012.ZIP.ZOL"), "waits");
    put(tmp.file("export/STDP0012.ZIP"), sftpZipBytes("STDP0012.ZIP"));
    EXPECT_FALSE(pellSFTP::Connect());
    EXPECT_TRUE(errText().contains("differs from the one recorded")) << errText().toStdString();
    // The refusal is logged with the fingerprint as well as written to ErrSFTP.txt.
    EXPECT_FALSE(logLines.filter("SFTP Host Key Changed - Connection Refused: 127.0.0.1 SHA256:").isEmpty());
    QString names;
    EXPECT_EQ(pellSFTP::DownloadMatchingFiles("HB*0012.ZIP.ZOL", tmp.file("import"), names), 0);
    EXPECT_FALSE(Ops::UploadFiles(tmp.file("export"), "ST*0012.ZIP", false));
    EXPECT_EQ(server->files(), QStringList{"HBDP0012.ZIP.ZOL"});
    EXPECT_TRUE(local("import").isEmpty());
}

// The star is no free wildcard: the store is read from the four digits before .ZIP and not
// searched for in the name. STSA00120099.ZIP.ZOL holds 0012 but belongs to store 99 and is left
// alone, while a stamp between kind and store, as in STSA121714300012.ZIP.ZOL, does no harm.
TEST(SftpPattern, TheListingRuleComparesTheEndsTheFirstTwoCharactersAndTheStore) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // Letter case does not count, and a name too short to hold a store is simply no match.
    for (const Case& c : std::vector<Case>{
             {"HBDP0012.ZIP.ZOL", "HB*0012.ZIP.ZOL", true},
             {"hbdp0012.zip.zol", "HB*0012.ZIP.ZOL", true},
             {"HBDP0013.ZIP.ZOL", "HB*0012.ZIP.ZOL", false},
             {"STSA0012.ZIP.ZOL", "HB*0012.ZIP.ZOL", false},
             {"STSA0012.ZIP.ZOL", "ST*0012.ZIP.ZOL", true},
             // The hub's poll of store 12 leaves store 99's files for store 99's poll.
             {"STSA0099.ZIP.ZOL", "ST*0012.ZIP.ZOL", false},
             {"STSA121714300012.ZIP.ZOL", "ST*0012.ZIP.ZOL", true},
             {"STSA00120099.ZIP.ZOL", "ST*0012.ZIP.ZOL", false},
             // A pattern that names no store takes every store's.
             {"STSA0099.ZIP.ZOL", "ST*.ZIP.ZOL", true},
             {"STSA0012.ZIP", "ST*0012.ZIP.ZOL", false},
             {"ST.ZOL", "ST*0012.ZIP.ZOL", false},
         })
        EXPECT_EQ(pellSFTP::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
