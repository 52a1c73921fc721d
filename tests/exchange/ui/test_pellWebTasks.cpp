// The web poll tasks PELLHWEB and PELLSWEB on a real Stores table (SQLite) against a
// real vsftpd on loopback: the hub's manual walk and automatic exchange, the retries of
// one store, the store's session, and the task results that a failed poll must carry.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCallList.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHub_Web.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellStore_Web.h"
#include "exchange/ui/frmWeb.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "transport/pellSFTP.h"
#include "transport/pellExportFiles_Ops.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "../transport/zolFtpServer.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

namespace Web = pellWeb_wMabry_Ops;

struct StoreRow {
    QString number, method;
    int maxTrys = 1;
    QString after = QStringLiteral("0100"), before = QStringLiteral("2300");
};

// Collects what a task reports. A line is stored before onLine runs, and the task waits for the
// hook to return, so a test can change something in the middle of a run, between two steps of the
// task.
class Lines : public pellStatusList {
public:
    void addStatusLine(const QString& line) override {
        lines << line;
        if (onLine) onLine(line);
    }
    void clearStatusLines() override { lines.clear(); }
    QStringList lines;
    std::function<void(const QString&)> onLine;
};

// The tasks take their input from globals and files: the parameters, this site's number, the
// Stores table, PELLWEB.SET and the export folder. SetUp resets the globals and starts a server; a
// test then calls writeLogon(), add() and put() as needed before runTask(), and checks the status
// lines, the server folder and the log afterwards.
class WebTasks : public testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp here, yet googletest still runs TearDown, which is why previous is
        // tested there before it is put back.
        if (!zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
        zolTest::freshSettings();
        pellGlobal::Reset();
        pellCallList::reset();
        pellPolling_Status_ops::reset();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        for (const char* d : {"prog", "export", "import"}) QDir(dir.path()).mkpath(QLatin1String(d));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.file("prog"));
        goDataPath().setDataPath(dir.path());
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        zolEngineTest::configureDatabase("SQLITE", dir.path(), QStringLiteral("zolweb"));
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        installed = pellDisplay::install(&display);
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        // This site is store 1 unless a test sets another number, which it must do before
        // writeLogon(), as the logon line is filed under it.
        zolDBRK_Common::gCommonRec.StoreNumber = 1;
        Web::reset();
        pellSFTP::reset();
        pellHub_Web::reset();
        // Cuts the pause after a failed connection to 50 ms, so that a test can sit through
        // several of them; the status line quotes the value.
        pellHub_Web::SetRetryPauseForTests(50);
        Web::SetConnectPauseForTests(0);
        Web::SetClockForTests([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 30)); });
        // This clock is held against the polling window, and noon keeps the default one open.
        // Tests that need the window to end install a clock that moves on to 13:00.
        pellPell_Ops::SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(12, 0)); });
        pellPolling_Status_ops::SetPauseForTests([](int) {});
        server = std::make_unique<zolFtpServer>();
        ASSERT_TRUE(server->start());
        QDir(server->root()).mkdir("IN");
    }
    void TearDown() override {
        pellDisplay::install(installed);
        Web::reset();
        pellSFTP::reset();
        pellHub_Web::reset();
        pellCallList::reset();
        pellPolling_Status_ops::reset();
        // Some tests install clocks that refer to their own local variables, so the clock must not
        // stay in place beyond the test.
        pellPell_Ops::SetClock({});
        ZolDBRK_MSDE::reset();
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        resetGoDataPath();
    }
    // Store numbers are written right-justified in four places, "12" as "  12". The address stays
    // empty in the row because the one polled comes from PELLWEB.SET.
    void add(const StoreRow& r) {
        ASSERT_EQ(ZolDBRK_MSDE::Execute(
                      QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollMethod, PollAfter, PollBefore, IPAddress, "
                                     "MaxTrys, Attempts, Hub, Port, Comment) VALUES (?, ?, ?, ?, ?, '', ?, 0, 0, 0, '')"),
                      {r.number.rightJustified(4), QStringLiteral("Store ") + r.number, r.method, r.after, r.before, r.maxTrys}),
                  1);
    }
    // One logon line for this site: ReadLogonInfo takes it for any store polled.
    void writeLogon(quint16 port) {
        // Needs a server that has been started, for its port, and StoreNumber already set, since
        // both go into the line.
        Web::LogonInfo i;
        i.store = QString::number(zolDBRK_Common::gCommonRec.StoreNumber);
        i.folder = "IN";
        i.address = "127.0.0.1";
        i.userId = "anonymous";
        i.password = "guest";
        i.port = QString::number(port);
        i.actConnect = "0";
        ASSERT_TRUE(Web::SaveLogonFile(dir.file("PELLWEB.SET"), {}, i));
    }
    // Sets the globals that the task reads, then runs the hub's or the store's task and returns
    // its result. U and UA are the unattended modes; in mode B a failed connection leads to a
    // question, so such a run needs queued answers.
    bool runTask(const QString& code, const QString& mode, const QString& params) {
        pellGlobal::goPoll_Parameter.Mode = mode;
        pellGlobal::gbUnattended = mode == "U" || mode == "UA";
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = code + " DATAPATH=" + dir.path() + " EXPORTPATH=" + dir.file("export") +
                                       " IMPORTPATH=" + dir.file("import") + " " + params;
        Web::SetStatusList(&status);
        return code == "PELLHWEB" ? pellHub_Web::RunTask() : pellStore_Web::RunTask();
    }
    void put(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(path, bytes)); }
    // Folders are not listed, so one made under a name from refusing() does not show up here;
    // sorting by name makes the result comparable with a literal list.
    QStringList serverFiles() const { return QDir(server->file("IN")).entryList(QDir::Files, QDir::Name); }
    // The name an upload of `name` takes on the server while it is sent: a folder of that
    // name makes the server refuse it.
    static QString refusing(const QString& name) { return pellExportFiles_Ops::OwnedRemoteTemp(name); }
    QStringList local(const QString& folder) const { return QDir(dir.file(folder)).entryList(QDir::Files, QDir::Name); }
    QString logText() const { return QString::fromLatin1(zolTest::readAll(dir.file("PELLLOG.ZOL"))); }

    zolTest::TempDir dir;
    pellMemoryDisplay display;
    pellDisplay* installed = nullptr;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    std::unique_ptr<zolFtpServer> server;
    Lines status;
};

// The hub's walks, one case a row: the task line, the run mode, the Stores rows, what
// lies in the export folder, and what must (and must not) come of it.
TEST_F(WebTasks, TheHubsWalkCases) {
    struct Case {
        const char* name;
        QString mode, params;
        QList<StoreRow> rows;
        QStringList exported;
        bool result;
        QStringList shown;      // lines of the status list, in this order
        QStringList notShown;   // lines that must not be there
        QStringList onServer;   // the server folder after the task
        QStringList serverHas = {};  // the server folder before it
    };
    // In the fourth row store 1 is this site and 14 has method S, so 12 and 13 are walked. Store
    // 13 fails and makes the result false, but the walk runs to its end and the file for 12 is
    // sent. In the sixth row store 12 may be tried three times and needs one.
    const QList<Case> cases = {
        {"MANUAL=12 polls only 12", "B", "MANUAL=12", {{"1", "I"}, {"12", "I"}, {"13", "I"}},
         {"HBDP0012.ZIP", "HBDP0013.ZIP"}, true,
         {"Begin Manual Web Mode", "Polling Store #12", "File Transfer - Successful", "End Manual Web Mode"},
         {"Polling Store #13"}, {"HBDP0012.ZIP"}},
        {"a T store 12 is not polled, and the task says so and fails", "B", "MANUAL=12",
         {{"1", "I"}, {"12", "T"}, {"13", "I"}}, {"HBDP0012.ZIP"}, false,
         {" - Store #12 Is Not A Web Store Of The Stores Table (FTP \"I\" or SFTP \"F\")", "End Manual Web Mode"},
         {"Polling Store #12", "Begin Manual Web Mode"}, {}},
        {"MANUAL= naming no store fails the same", "B", "MANUAL=99", {{"1", "I"}, {"12", "I"}}, {"HBDP0012.ZIP"}, false,
         {" - Store #99 Is Not A Web Store Of The Stores Table (FTP \"I\" or SFTP \"F\")", "End Manual Web Mode"},
         {"Polling Store #12"}, {}},
        {"mode B walks every web store without MANUAL=", "B", "", {{"1", "I"}, {"12", "I"}, {"13", "F"}, {"14", "S"}},
         {"HBDP0012.ZIP"}, false,  // store 13's SFTP site is not set up
         {"Polling Store #12", "Polling Store #13", "End Manual Web Mode"}, {"Polling Store #14", "Polling Store #1"},
         {"HBDP0012.ZIP"}},
        {"an empty call list only ends", "UA", "", {{"1", "I"}, {"12", "T"}}, {"HBDP0012.ZIP"}, true, {},
         {"Begin Web Auto Exchange Mode"}, {}},
        {"UPLOAD=N DNLOAD=N succeeds", "UA", "UPLOAD=N DNLOAD=N", {{"1", "I"}, {"12", "I", 3}}, {"HBDP0012.ZIP"}, true,
         {"Begin Web Auto Exchange Mode", "1 of 3 for Store #12", "Hub Web Poll Completed", "No More Stores To Poll"},
         {"2 of 3 for Store #12"}, {}},
        // (The server refuses the upload: a folder stands where it would go.)
        {"a failed try with the session open does not ask again", "B", "MANUAL=12", {{"1", "I"}, {"12", "I", 3}},
         {"HBDP0012.ZIP"}, false, {"Polling Store #12", "File Transfer - Failed", "End Manual Web Mode"}, {},
         {"HBDP0012.ZIP03040506OLD"}, {"HBDP0012.ZIP03040506OLD", refusing("HBDP0012.ZIP")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // googletest sets up once for the whole test, so the loop does it by hand to give each
        // case its own server and freshly reset globals. dir is a member and stays the same
        // folder, and with it the log that is read after the loop.
        TearDown();
        SetUp();
        writeLogon(server->port());
        for (const StoreRow& r : c.rows) add(r);
        for (const QString& n : c.exported) put(dir.file("export/" + n), n.toLatin1());
        // A leading "~" marks a name from refusing(), which is made as a folder so that the upload
        // is refused; other names become plain files.
        for (const QString& n : c.serverHas)
            if (n.startsWith('~')) ASSERT_TRUE(QDir().mkpath(server->file("IN/" + n)));
            else put(server->file("IN/" + n), "held");
        EXPECT_EQ(runTask("PELLHWEB", c.mode, c.params), c.result) << status.lines.join("\n").toStdString();
        // The lines must appear in this order, with others allowed between them. The position
        // moves past each hit, and a line that is not found leaves it where it was, so the rest
        // are still checked.
        qsizetype at = 0;
        for (const QString& line : c.shown) {
            const qsizetype found = status.lines.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << "\n" << status.lines.join("\n").toStdString();
            if (found >= 0) at = found + 1;
        }
        // contains() compares whole lines, so "Polling Store #1" is not found in "Polling Store
        // #12".
        for (const QString& line : c.notShown) EXPECT_FALSE(status.lines.contains(line)) << line.toStdString();
        EXPECT_EQ(serverFiles(), c.onServer);
        EXPECT_EQ(display.process, c.result ? "Web Poll Completed" : "No Web Poll Completed");
        EXPECT_TRUE(prompter->shown.empty()) << "a usable connection is never asked about";
    }
    // The empty call list's only trace is in the log.
    EXPECT_TRUE(logText().contains("End Auto Exchange Mode"));
}

// A PELLWEB.SET line that cannot be read ("[STORE]1e999", a tag in a line over 32,767
// characters) raised Overflow in the middle of the hub's manual walk, which ended it for
// every later store. The line is reported once, naming the file and the line, and every
// store is still polled.
TEST_F(WebTasks, AnUnreadableLogonLineEndsNoWalk) {
    writeLogon(server->port());
    // The good line is kept and written back behind the two bad ones, so it is reached only if
    // both are passed over. 1e999 is beyond the range of a double, and 40,000 characters are over
    // the 32,767 limit.
    const QByteArray site = zolTest::readAll(dir.file("PELLWEB.SET"));
    put(dir.file("PELLWEB.SET"), "[STORE]1e999 [ADDRESS]huge \r\n[STORE]0007 [ADDRESS]" + QByteArray(40000, 'a') +
                                     " \r\n" + site);
    for (const StoreRow& r : QList<StoreRow>{{"1", "I"}, {"5", "I"}, {"12", "I"}}) add(r);
    for (const char* n : {"HBDP0005.ZIP", "HBDP0012.ZIP"}) put(dir.file(QStringLiteral("export/") + n), n);
    EXPECT_TRUE(runTask("PELLHWEB", "B", "")) << status.lines.join("\n").toStdString();
    EXPECT_TRUE(status.lines.contains("Polling Store #5"));
    EXPECT_TRUE(status.lines.contains("Polling Store #12"));
    EXPECT_EQ(serverFiles(), (QStringList{"HBDP0005.ZIP", "HBDP0012.ZIP"}));
    const QString file = QDir::toNativeSeparators(dir.file("PELLWEB.SET"));
    // Stores 5 and 12 are both polled, yet there is one message for each bad line and not a new
    // pair for the second store.
    EXPECT_EQ(prompter->texts(), (QStringList{file + ", line 1, cannot be read (Overflow). The line is passed over.",
                                              file + ", line 2, cannot be read (Overflow). The line is passed over."}));
    EXPECT_TRUE(logText().contains(file + ", line 2, cannot be read (Overflow). The line is passed over."));
}

TEST_F(WebTasks, AStoreThatSucceedsOnItsSecondTryShowsBothTries) {
    writeLogon(server->port());
    add({"1", "I"});
    add({"12", "I", 3});
    put(dir.file("export/HBDP0012.ZIP"), "new");
    // The server refuses the upload while a folder stands where it goes: the first try
    // fails; the folder then goes, and the second try sends.
    const QString refused = server->file("IN/" + refusing("HBDP0012.ZIP"));
    ASSERT_TRUE(QDir().mkpath(refused));
    // The first "Not Sent" line removes the folder while the task is still at work, so the second
    // try finds the way free. The path is copied into the hook, which is a member's field and
    // outlives this local.
    status.onLine = [refused](const QString& line) {
        if (line.startsWith("\tNot Sent: ")) QDir(refused).removeRecursively();
    };
    EXPECT_TRUE(runTask("PELLHWEB", "UA", ""));
    const QStringList tries = status.lines.filter(" for Store #");
    // Store 12 may be tried three times; the success on the second leaves the third unused.
    EXPECT_EQ(tries, (QStringList{"1 of 3 for Store #12", "2 of 3 for Store #12"}));
    EXPECT_GT(status.lines.indexOf("Hub Web Poll Completed"), status.lines.indexOf("2 of 3 for Store #12"))
        << status.lines.join("\n").toStdString();
    EXPECT_EQ(zolTest::readAll(server->file("IN/HBDP0012.ZIP")), "new");
}

TEST_F(WebTasks, AStoreThatFailsEveryTryStaysAndFailsTheTask) {
    writeLogon(server->port());
    // The hub's own row carries the end of the window, 1300; store 12 keeps the wider default.
    add({"1", "I", 1, "0100", "1300"});
    add({"12", "I", 2});
    put(dir.file("export/HBDP0012.ZIP"), "new");
    ASSERT_TRUE(QDir().mkpath(server->file("IN/" + refusing("HBDP0012.ZIP"))));  // the server refuses the upload
    // The polling window ends while the store keeps failing.
    int calls = 0;
    // The first six looks at the clock give 12:00, the seventh and later ones 13:00. The store
    // never succeeds and stays on the call list, so it is the clock that ends the walk.
    pellPell_Ops::SetClock([&calls] { return QDateTime(QDate(2026, 3, 4), QTime(++calls > 6 ? 13 : 12, 0)); });
    EXPECT_FALSE(runTask("PELLHWEB", "UA", ""));
    EXPECT_EQ(pellCallList::goPollList.size(), 1);
    EXPECT_FALSE(status.lines.contains("Hub Web Poll Completed"));
    EXPECT_EQ(display.process, "No Web Poll Completed");
    EXPECT_TRUE(logText().contains("End Auto Exchange Mode"));
}

TEST_F(WebTasks, TheAutomaticModeWaitsAfterAFailedConnectionUntilCancelOrTheWindowsEnd) {
    server->stop();
    writeLogon(server->port());
    add({"1", "I", 1, "0100", "1300"});
    add({"12", "I", 3});
    add({"13", "I", 3});
    // The window ends after a few looks at the clock: every entry failed to connect.
    int looks = 0;
    pellPell_Ops::SetClock([&looks] { return QDateTime(QDate(2026, 3, 4), QTime(++looks > 8 ? 13 : 12, 0)); });
    EXPECT_FALSE(runTask("PELLHWEB", "UA", ""));
    EXPECT_GE(status.lines.count("Failed to connect. Retry  in 50 ms..."), 2);
    // A failed connection is not counted as a try: no "1 of 3" line appears, and both stores are
    // still on the call list at the end.
    EXPECT_TRUE(status.lines.filter(" for Store #").isEmpty());
    EXPECT_EQ(pellCallList::goPollList.size(), 2);
    EXPECT_EQ(status.lines.last(), "No More Stores To Poll");

    // Cancel ends the five-minute wait at once, and the walk with it.
    pellPell_Ops::SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(12, 0)); });
    pellHub_Web::SetRetryPauseForTests(5 * 60 * 1000);
    // The flag is set while the wait is being announced, so the wait begins with the cancel
    // already given. The limit of 30 seconds below lies far under the five minutes the full pause
    // would take.
    status.onLine = [](const QString& line) {
        if (line.startsWith("Failed to connect")) Web::gbWebCancel = true;
    };
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(runTask("PELLHWEB", "UA", ""));
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(status.lines.count("Failed to connect. Retry  in 5 minutes..."), 1);
    EXPECT_TRUE(status.lines.filter("No Store Polled").isEmpty()) << "one wait, not two";
    EXPECT_FALSE(status.lines.contains("No More Stores To Poll"));
}

// A prompter that also acts when it is asked (the person doing something meanwhile).
class ActingPrompter : public rk_Prompt::ScriptedPrompter {
public:
    // The hook runs before the answer is returned, so whatever it changes is already in force when
    // the task acts on that answer.
    rk_Prompt::Answer ask(const rk_Prompt::Box& box) override {
        if (onAsk) onAsk(box);
        return ScriptedPrompter::ask(box);
    }
    std::function<void(const rk_Prompt::Box&)> onAsk;
};

// "Yes, try again" in the manual walk answers for the store asked about: store 12 failed
// (No), store 13 failed, then went on its second try (Yes, the server back meanwhile);
// the walk still fails for store 12.
TEST_F(WebTasks, ATryAgainAnswersForItsOwnStoreOnly) {
    auto* acting = new ActingPrompter;
    // This destroys the scripted prompter that SetUp installed, so the test has to go through
    // acting from here on. TearDown still puts previous back.
    rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(acting));
    writeLogon(server->port());
    // Kept because the server must come back on the same port: the logon line already names it.
    const int port = server->port();
    server->stop();
    add({"1", "I"});
    add({"12", "I"});
    add({"13", "I"});
    put(dir.file("export/HBDP0013.ZIP"), "for 13");
    int asked = 0;
    // The second question is the one about store 13. The server is started while it is being
    // asked, and IN is made again, so the Yes that follows meets a working site.
    acting->onAsk = [&](const rk_Prompt::Box&) {
        if (++asked == 2) {
            ASSERT_TRUE(server->start(true, true, port));
            QDir(server->root()).mkdir("IN");
        }
    };
    acting->queueAnswer(rk_Prompt::Answer::No);
    acting->queueAnswer(rk_Prompt::Answer::Yes);
    EXPECT_FALSE(runTask("PELLHWEB", "B", "")) << status.lines.join("\n").toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(status.lines.filter("Polling Store #13").size(), 2);
    EXPECT_EQ(serverFiles(), QStringList{"HBDP0013.ZIP"}) << "store 13 went on its second try";
    EXPECT_EQ(display.process, "No Web Poll Completed");
}

TEST_F(WebTasks, AServerThatIsDownFailsTheHubAndTheStore) {
    server->stop();
    writeLogon(server->port());
    add({"1", "I"});
    add({"12", "I"});
    put(dir.file("export/HBDP0012.ZIP"), "x");
    EXPECT_FALSE(runTask("PELLHWEB", "UA", "MANUAL=12"));
    EXPECT_TRUE(prompter->shown.empty()) << "mode UA never asks";
    EXPECT_FALSE(runTask("PELLSWEB", "U", ""));
    // Interactive: the question, answered No.
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    prompter->queueAnswer(rk_Prompt::Answer::No);
    EXPECT_FALSE(runTask("PELLHWEB", "B", "MANUAL=12"));
    // The Yes leads to a second poll of store 12, which fails as well and asks again; the No ends
    // it. That makes two questions and two "Polling Store #12" lines.
    EXPECT_EQ(prompter->texts(), (QStringList{"Do You Want To Try Again?", "Do You Want To Try Again?"}));
    EXPECT_EQ(status.lines.filter("Polling Store #12").size(), 2);
    EXPECT_EQ(local("export"), QStringList{"HBDP0012.ZIP"});
}

TEST_F(WebTasks, TheStoreSendsItsZipsAndFetchesItsHubFiles) {
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
    writeLogon(server->port());
    add({"12", "I"});
    zolDBRK_Store::gStoreRec.PollMethod = "I";
    // The store sends STDP0012 and HBXD0007 and leaves STDP0013, which carries another store's
    // number. From the server it takes HBDP0012 and leaves HBDP0013. What is sent or fetched is
    // gone from its old place, as the three folder lists below check.
    for (const char* n : {"STDP0012.ZIP", "HBXD0007.ZIP"}) put(dir.file(QString("export/") + n), n);
    put(dir.file("export/STDP0013.ZIP"), "not ours");
    put(server->file("IN/HBDP0012.ZIP"), "for 12");
    put(server->file("IN/HBDP0013.ZIP"), "for 13");
    EXPECT_TRUE(runTask("PELLSWEB", "B", ""));
    EXPECT_EQ(serverFiles(), (QStringList{"HBDP0013.ZIP", "HBXD0007.ZIP", "STDP0012.ZIP"}));
    EXPECT_EQ(local("import"), QStringList{"HBDP0012.ZIP"});
    EXPECT_EQ(local("export"), QStringList{"STDP0013.ZIP"});
    EXPECT_EQ(status.lines.first(), "Begin Store's Web Poll");
    EXPECT_EQ(status.lines.last(), "End Store's Web Poll");
    // UPLOAD=N DNLOAD=N connects, disconnects and succeeds.
    status.lines.clear();
    EXPECT_TRUE(runTask("PELLSWEB", "U", "UPLOAD=N DNLOAD=N STARTTIME=01:00"));
    EXPECT_TRUE(status.lines.contains("Store #12 Polling Web"));
    EXPECT_TRUE(status.lines.contains("Disconnecting From Web Site"));
    EXPECT_EQ(local("export"), QStringList{"STDP0013.ZIP"});
    // A missing logon line ends the poll as failed.
    QFile::remove(dir.file("PELLWEB.SET"));
    EXPECT_FALSE(runTask("PELLSWEB", "B", ""));
    EXPECT_TRUE(status.lines.contains("Log On Info is missing for Store #12"));
}

TEST_F(WebTasks, TheWebWindowShowsTheSessionAndCancelStopsAfterTheFileInHand) {
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
    writeLogon(server->port());
    add({"12", "I"});
    zolDBRK_Store::gStoreRec.PollMethod = "I";
    const QStringList zips = {"STAA0012.ZIP", "STBB0012.ZIP", "STCC0012.ZIP"};
    for (const QString& n : zips) put(dir.file("export/" + n), n.toLatin1());
    frmWeb::gp_Install({});
    pellHub_Web::SetClosePauseForTests(0);
    QString title, method;
    QStringList shown;
    bool cancelEnabledAtLoad = true;
    // The window is made inside runTask(), so this hook is how the test reaches it. It notes the
    // title, the method and the state of Cancel on loading, then follows the rows as they are
    // added.
    frmWeb::gOnLoadForTests = [&](frmWeb& w) {
        title = w.windowTitle();
        method = w.gsCurrentPollingMethod;
        cancelEnabledAtLoad = w.cancelButton()->isEnabled();
        QObject::connect(w.statusList()->model(), &QAbstractItemModel::rowsInserted, &w, [&w, &shown] {
            const QString line = w.statusList()->item(w.statusList()->count() - 1)->text();
            shown << line;
            // The click comes with the line that reports the first file as sent. STAA0012 is
            // therefore on the server, while STBB0012 and STCC0012 stay in the export folder.
            if (line.startsWith("\tSent: ") && w.cancelButton()->isEnabled()) w.cancelButton()->click();
        });
    };
    runTask("PELLSWEB", "B", "");
    // The hook is static and refers to variables of this test, so it is cleared as soon as the run
    // is over.
    frmWeb::gOnLoadForTests = {};
    EXPECT_EQ(title, "STORE Web Communication");
    EXPECT_EQ(method, "FTP");
    EXPECT_FALSE(cancelEnabledAtLoad);
    EXPECT_EQ(shown.first(), "Begin Store's Web Poll");
    EXPECT_TRUE(shown.contains("Web Session Canceled")) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.filter("File Transfer - ").isEmpty()) << "a cancelled transfer has no closing line";
    EXPECT_EQ(serverFiles(), QStringList{"STAA0012.ZIP"});
    EXPECT_EQ(local("export"), (QStringList{"STBB0012.ZIP", "STCC0012.ZIP"}));
    EXPECT_TRUE(logText().contains("Web Session Canceled by "));
    EXPECT_TRUE(status.lines.isEmpty()) << "the window held the lines while it was up";
}

}  // namespace
