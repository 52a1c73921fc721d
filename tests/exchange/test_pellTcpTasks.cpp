// The TCP tasks PELLSTCP and PELLHTCP as the dispatcher runs them, on a real Stores table
// (SQLite), against a scripted peer on loopback; the masked parameter line; the automatic
// call's walk over the call list.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCallList.h"
#include "exchange/pellExchangeTasks.h"
#include "exchange/pellHub_TCP.h"
#include "exchange/pellPell_Ops.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellPolling_Status_ops.h"
#include "exchange/pellRemote_wWinsock.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolEngineFixture.h"
#include "pellRunFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

namespace W = pellRemote_wWinsock;

// Port 0 lets the system choose an unused port. The server is gone when the function returns, so
// nobody listens on the port: a test can let the task listen there, or call it to get a refusal.
quint16 freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// What a call to the answerer came to.
enum class Call { NoListener, TurnedAway, Heard };

// Calls `port` from `from` and waits for the answerer's "CONNECT" (the time-outs are guards).
Call callFor(QTcpSocket& s, const QString& from, quint16 port) {
    if (!s.bind(QHostAddress(from))) return Call::NoListener;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(30000)) return Call::NoListener;
    QByteArray got;
    // The greeting may arrive in pieces, so the bytes are gathered until the whole line is there.
    // A link closed before that and a wait that runs out both count as turned away.
    while (!got.contains("CONNECT\r\n")) {
        if (!s.waitForReadyRead(30000)) return Call::TurnedAway;
        got += s.readAll();
    }
    return Call::Heard;
}

// As callFor; False when it could not connect or was turned away first.
bool callAndHearConnect(QTcpSocket& s, const QString& from, quint16 port) { return callFor(s, from, port) == Call::Heard; }

// A caller that ends the session at once ("{END SESSION").
bool callAndEnd(const QString& from, quint16 port) {
    QTcpSocket s;
    if (!callAndHearConnect(s, from, port)) return false;
    s.write("{END SESSION\r\n");
    s.waitForBytesWritten(30000);
    // The answerer's own hang-up is awaited, so it can read the end of the session before this
    // socket is destroyed. The result is true once the greeting was heard, whatever these last
    // waits give.
    s.waitForDisconnected(30000);
    return true;
}

// Runs a TCP task in the test's own thread through the dispatcher, on a Stores table kept in the
// test's folder. The call blocks until the task ends, so a test that needs a peer plays it in a
// second thread and joins that thread before it checks what the peer saw.
class TcpTask : public pellRunFixture {
protected:
    void SetUp() override {
        pellRunFixture::SetUp();
        pellExchangeTasks::gp_RegisterTasks();
        for (const char* d : {"prog", "out", "in"}) QDir(dir.path()).mkpath(d);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.file("prog"));
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        // The database must be configured and the tables registered before they are opened; the
        // record modules are reset after that, so that each test starts with no row left over from
        // the one before.
        zolEngineTest::configureDatabase("SQLITE", dir.path(), "zoltcp");
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        pellPolling_Status_ops::reset();
        // Pauses return at once and the wait between tries is 0 seconds, so tests that go through
        // several tries don't last as long as real ones. Both are process-wide, which is why
        // TearDown handles them again.
        pellPolling_Status_ops::SetPauseForTests([](int) {});
        W::SetRetrySecondsForTests(0);
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        // The prompter that was installed before is kept here, and TearDown hands it back.
        old = rk_Prompt::install(std::move(p));
    }
    void TearDown() override {
        rk_Prompt::install(std::move(old));
        pellPolling_Status_ops::reset();
        W::SetRetrySecondsForTests(10);
        ZolDBRK_MSDE::reset();
        pellRunFixture::TearDown();
    }
    // Sets who this site is in the common record. With "N" the hub's task is refused; with "H" or
    // "Y" it runs.
    void site(int number, const char* multiStore) {
        zolDBRK_Common::gCommonRec.StoreNumber = qint16(number);
        zolDBRK_Common::gCommonRec.MultiStore = multiStore;
    }
    // Store numbers are given as four characters filled with blanks on the left, such as "  12".
    // The port goes into a signed 16-bit column value, so one above 32767 is stored as a negative
    // number: 50000 becomes -15536. MaxTrys is 1 and Attempts 0. An assertion that fails here ends
    // only this helper, not the test that called it.
    void row(const QString& number, int hub, quint16 port, const QString& ip, const QString& method = "T") {
        ASSERT_EQ(ZolDBRK_MSDE::Execute("INSERT INTO Stores (StoreNumber, Name, PollMethod, IPAddress, MaxTrys, Attempts, Hub, "
                                        "Port, Comment) VALUES (?, 'x', ?, ?, 1, 0, ?, ?, '')",
                                        {number, method, ip, hub, qint16(port)}),
                  1);
    }
    // The task reads its parameters from the globals, so both are set before the dispatch. The
    // parameter line begins with the task code, as a line of a task list does.
    bool run(const QString& code, const QString& line) {
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = code + " " + line;
        return pellTask::DispatchTask(code);
    }
    QString logText() const { return QString::fromLatin1(log()); }
    // The leading blank lets this be appended straight to other parameters.
    QString folders() const { return " EXPORTPATH=" + dir.file("out") + " IMPORTPATH=" + dir.file("in"); }

    std::unique_ptr<rk_Prompt::Prompter> old;
};

TEST_F(TcpTask, TheLoggedParameterLineHidesSecrets) {
    // A masked value becomes four stars whatever its length, so the log doesn't tell how long it
    // was. Keys that end in PW or PASSWORD are masked in either case of letters, while PWD= and
    // HUBPHONE= keep their values.
    EXPECT_EQ(W::MaskSecrets("PELLSTCP TVPW=abc HUBPHONE=h DBPW=x2 FTPPASSWORD=y Password=z PWD=keep"),
              "PELLSTCP TVPW=**** HUBPHONE=h DBPW=**** FTPPASSWORD=**** Password=**** PWD=keep");
    site(12, "N");
    pellGlobal::gbUnattended = true;
    // Nobody listens on this port, so the call to the hub fails and the task gets as far as
    // logging its failure.
    const quint16 closed = freePort();
    EXPECT_FALSE(run("PELLSTCP", "CALLHUB=Y HUBPHONE=127.0.0.1 PORTNUM=" + QString::number(closed) + " TVPW=secret" + folders()));
    EXPECT_TRUE(logText().contains("PELLSTCP PELLSTCP CALLHUB=Y HUBPHONE=127.0.0.1 PORTNUM=" + QString::number(closed) +
                                   " TVPW=****"))
        << logText().toStdString();
    // The whole log is searched, not just the parameter line, so a secret written by a later
    // message would fail here too.
    EXPECT_FALSE(logText().contains("secret"));
    EXPECT_TRUE(logText().contains("PELLSTCP Unable to Connect"));
    // Unattended: nobody is asked to call again.
    EXPECT_EQ(pellGlobal::gsConnectionType, "TCP");
}

TEST_F(TcpTask, OnlyTheHubMayRunTheHubsTask) {
    site(12, "N");
    // No Stores row is needed: the refusal is the last thing logged, and nothing has reached the
    // display by then.
    EXPECT_FALSE(run("PELLHTCP", "MANUAL=13" + folders()));
    EXPECT_TRUE(logText().endsWith("PELLHTCP Can't Continue - Not Registered As Hub\r\n")) << logText().toStdString();
    EXPECT_TRUE(display.activity.isEmpty());
}

TEST_F(TcpTask, TheListeningHubTakesItsPortFromItsOwnRow) {
    site(1, "H");
    // The two rows differ in their port, so the port that answers shows which row the hub used.
    const quint16 own = freePort(), other = freePort();
    row("   1", 1, own, "127.0.0.1");
    row("  12", 0, other, "127.0.0.1");
    // An earlier task left store 12's row in the store record.
    zolDBRK_Store::gStoreRec.StoreNumber = "  12";
    // Reading store 12's row makes it the current record. A task that took the port from there
    // without looking up its own row would listen on `other`, and `reached` would be 2.
    ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opGetEqual, 0));
    std::atomic<int> reached{0};
    std::thread caller([&] {
        // Until the hub listens (a minute at most, a guard only).
        for (int i = 0; i < 1200 && !reached; ++i) {
            // A port without a listener fails quickly, so each round tries both ports and then
            // rests 50 ms. `reached` stays 0 when neither ever answers.
            if (callAndEnd("127.0.0.1", own)) reached = 1;
            else if (callAndEnd("127.0.0.1", other)) reached = 2;
            else QThread::msleep(50);
        }
    });
    EXPECT_TRUE(run("PELLHTCP", "CALLIN=Y" + folders()));
    caller.join();
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(logText().contains("PELLHTCP Store #12 Called")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("PELLHTCP End Auto Call In TCP Mode"));
}

TEST_F(TcpTask, TheStoreAnswersOnlyItsHub) {
    site(12, "N");
    const quint16 port = freePort();
    // The hub's row decides who may call: its address is 127.0.0.3. Its port is 0 because the
    // store only listens here and never calls the hub.
    row("   1", 1, 0, "127.0.0.3");
    row("  12", 0, port, "");
    std::atomic<bool> refused{false}, served{false};
    std::thread caller([&] {
        // Each call is made again until the store listens (a minute at most, a guard only):
        // the first from elsewhere must be turned away once it connects.
        Call first = Call::NoListener;
        for (int i = 0; i < 1200 && first == Call::NoListener; ++i) {
            // Each try needs a new socket, since the one before is already bound and may have
            // failed.
            QTcpSocket s;
            if ((first = callFor(s, "127.0.0.1", port)) == Call::NoListener) QThread::msleep(50);
        }
        // Only a link that was made and then closed without the greeting counts as refused. Had
        // the tries run out with no listener, this would stay false.
        refused = first == Call::TurnedAway;
        for (int i = 0; i < 1200 && !served; ++i)
            if (!(served = callAndEnd("127.0.0.3", port))) QThread::msleep(50);
    });
    // One run covers both calls: the refused one must not end the waiting, and the run ends after
    // the hub's session.
    EXPECT_TRUE(run("PELLSTCP", folders()));
    caller.join();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(served);
    EXPECT_TRUE(logText().contains("PELLSTCP Call Refused From 127.0.0.1")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("PELLSTCP End Manual Answer Mode"));
}

// A store answering one call on `port` as store `number`: it sends no files and takes none.
void answerOnceAs(quint16 port, const QByteArray& number, std::atomic<bool>& listening, QByteArray& heard) {
    QTcpServer server;
    // The flag is raised only once the port is open, so the test can start the hub without the
    // risk of calling too early.
    listening = server.listen(QHostAddress::LocalHost, port);
    if (!listening || !server.waitForNewConnection(30000)) return;
    // The socket is also a child of the server. Being declared later it is destroyed first and
    // leaves the server's children, so it is not deleted twice.
    std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
    s->write("CONNECT\r\n");
    QByteArray buffer;
    for (;;) {
        if (!s->waitForReadyRead(20000)) return;
        // One read may hold part of a line or several lines. Complete lines are taken off the
        // front with their two end characters, and the rest waits in the buffer for the next read.
        buffer += s->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 2);
            heard += line + "|";
            if (line == "{SEND STORE") s->write("STORE=" + number + "\r\n");
            // Asked to send, the store opens its batch and closes it at once, which is how it says
            // that it has no files.
            if (line == "{START SEND") s->write("{START RECEIVE\r\n{END TASK\r\n");
            // Returning destroys the socket and so closes the link from this side.
            if (line == "{END SESSION") return;
            s->flush();
        }
    }
}

TEST_F(TcpTask, TheAutomaticCallCallsEachTcpStoreWithAnAddress) {
    site(1, "H");
    pellHub_TCP::SetEndPauseForTests(0);
    const quint16 port = freePort();
    row("   1", 1, 0, "127.0.0.1");
    // Of the three stores only 12 can be called: 13 has no address, and 14 has another poll method
    // than "T". Since 12, 13 and 14 share one port and the peer takes a single call, a wrong call
    // would also show in what it heard.
    row("  12", 0, port, "127.0.0.1");
    row("  13", 0, port, "");
    row("  14", 0, port, "127.0.0.1", "S");
    std::atomic<bool> listening{false};
    QByteArray heard;
    std::thread store([&] { answerOnceAs(port, "12", listening, heard); });
    while (!listening) QThread::msleep(5);
    EXPECT_TRUE(run("PELLHTCP", folders()));
    store.join();
    // The full talk in order: the greeting, the question for the store number, the hub's own batch
    // without files, the request for the store's files, and the end. `heard` is read only after
    // the join, as the other thread writes it.
    EXPECT_EQ(heard, "CONNECT|PLACES AT END|{SEND STORE|{START RECEIVE|{END TASK|{START SEND|{END SESSION|");
    const QString log = logText();
    EXPECT_TRUE(log.contains("PELLHTCP Connection 1 of 1 to Store #12 at 127.0.0.1\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("PELLHTCP Skipping Store #13 - No IPAddress Number\r\n"));
    // A store with another poll method isn't even mentioned as skipped, unlike store 13.
    EXPECT_FALSE(log.contains("Store #14"));
    EXPECT_TRUE(log.endsWith("PELLHTCP End Auto Call Mode\r\n"));
    EXPECT_TRUE(display.activity.contains("No More Stores To Call"));
    EXPECT_EQ(pellCallList::goPollList.size(), 1);  // store 13 stays
    // The pause is process-wide and TearDown doesn't touch it, so it is set back here.
    pellHub_TCP::SetEndPauseForTests(2000);
}

TEST_F(TcpTask, AListenThatFailsIsTriedAgainUntilThePortIsFree) {
    site(12, "N");
    const quint16 port = freePort();
    row("   1", 1, 0, "127.0.0.1");
    row("  12", 0, port, "");
    std::atomic<bool> taken{false}, served{false};
    std::thread other([&] {
        QTcpServer squatter;
        // Listening on every address makes the store's own listen on this port fail.
        taken = squatter.listen(QHostAddress::Any, port);
        // The port stays taken until the store has found it so (a minute at most, a guard).
        QElapsedTimer held;
        held.start();
        while (taken && !logText().contains(" - port in use") && held.elapsed() < 60000) QThread::msleep(20);
        // The port must be given up before the calls begin; otherwise this thread would be calling
        // its own server.
        squatter.close();
        for (int i = 0; i < 1200 && !served; ++i) {
            served = callAndEnd("127.0.0.1", port);
            if (!served) QThread::msleep(50);
        }
    });
    while (!taken) QThread::msleep(5);
    // The run succeeds although its first listen failed, because a later try gets the port and
    // serves the call.
    EXPECT_TRUE(run("PELLSTCP", folders()));
    other.join();
    EXPECT_TRUE(served);
    EXPECT_TRUE(logText().contains("PELLSTCP Unable To Listen On Port " + QString::number(port) + " - port in use"))
        << logText().toStdString();
    // Nobody cancelled: a port that is taken is no cancel.
    EXPECT_FALSE(logText().contains("TCP Session Canceled")) << logText().toStdString();
    EXPECT_TRUE(display.activity.contains("Connecting Again In 0 Seconds..."));
}

TEST_F(TcpTask, AnUnattendedAnswerStopsWaitingWhenItsPollingWindowIsOver) {
    site(12, "N");
    pellGlobal::gbUnattended = true;
    // The clock stands at noon, while store 12's window runs from 01:00 to 06:00. It is therefore
    // over from the start, and the run must end by itself, as no caller ever comes.
    pellPell_Ops::SetClock([] { return QDateTime(QDate(2026, 3, 7), QTime(12, 0)); });
    row("   1", 1, 0, "127.0.0.1");
    // The row is written out here because row() doesn't set the polling window.
    ASSERT_EQ(ZolDBRK_MSDE::Execute("INSERT INTO Stores (StoreNumber, Name, PollMethod, IPAddress, MaxTrys, Attempts, Hub, "
                                    "Port, Comment, PollAfter, PollBefore) VALUES ('  12', 'x', 'T', '', 1, 0, 0, ?, '', "
                                    "'0100', '0600')",
                                    {qint16(freePort())}),
              1);
    EXPECT_FALSE(run("PELLSTCP", folders()));
    // The clock is process-wide and TearDown leaves it alone, so the fixed time is removed here.
    pellPell_Ops::SetClock({});
    EXPECT_TRUE(logText().contains("PELLSTCP Unable To Connect - No Answer")) << logText().toStdString();
    EXPECT_TRUE(logText().endsWith("PELLSTCP End Manual Answer Mode\r\n"));
}

TEST_F(TcpTask, AnUnattendedManualConnectionToAStoreThatDoesNotAnswerEndsAfterOneCycle) {
    // A hub whose MultiStore is "Y" keeps run mode "U" (only "H" makes it "UA").
    site(1, "Y");
    pellGlobal::goPoll_Parameter.Mode = "U";
    pellGlobal::gbUnattended = true;
    row("   1", 1, 0, "127.0.0.1");
    row("  12", 0, freePort(), "127.0.0.1");
    // The list goes on after the failed connection (its second line runs), and the run fails.
    const QByteArray line = "PELLHTCP MANUAL=12" + folders().toLatin1() + "\r\n";
    // The same line stands twice, so a second beginning in the log proves that the list went on
    // after the first failure.
    ASSERT_TRUE(zolTest::writeAll(dir.file("NIGHT.TSK"), "Night\r\n" + line + line));
    pellGlobal::gsTaskListPath = dir.path();
    pellGlobal::gsTaskListFile = "NIGHT.TSK";
    pellPollRun::reset();
    pellPollRun::SetTaskPauseForTests(0);
    // The list must be loaded before it can be run.
    ASSERT_TRUE(pellPollRun::ShowTaskList());
    EXPECT_EQ(pellPollRun::RunTaskList(), pellPollRun::Outcome::Failed);
    EXPECT_EQ(pellPollRun::ExitStatus(), 1);
    pellPollRun::reset();
    const QString log = logText();
    // Two lines give two beginnings and two failures. A task that kept calling on its own would
    // log more failures than that, or never return.
    EXPECT_EQ(log.count("PELLHTCP Begin TCP Manual Connection Mode"), 2) << log.toStdString();
    EXPECT_EQ(log.count("PELLHTCP PELLHTCP Unable to Connect"), 2) << log.toStdString();
    EXPECT_TRUE(log.contains("PELLPOLL One or More Tasks Failed")) << log.toStdString();
}

TEST_F(TcpTask, AnUnattendedAnswerWhosePortIsTakenSaysWhyAndEndsWithItsPollingWindow) {
    site(12, "N");
    pellGlobal::gbUnattended = true;
    QTcpServer squatter;
    // Port 0 picks a free port, and the server keeps it for the whole test, so each listen of the
    // store fails.
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, 0));
    const quint16 port = squatter.serverPort();
    row("   1", 1, 0, "127.0.0.1");
    ASSERT_EQ(ZolDBRK_MSDE::Execute("INSERT INTO Stores (StoreNumber, Name, PollMethod, IPAddress, MaxTrys, Attempts, Hub, "
                                    "Port, Comment, PollAfter, PollBefore) VALUES ('  12', 'x', 'T', '', 1, 0, 0, ?, '', "
                                    "'0100', '0600')",
                                    {qint16(port)}),
              1);
    // Inside the window until the store has failed to listen twice; then it is over.
    int failures = 0;
    // Time depends on what the display has shown, not on how fast the test runs. With fewer than
    // two failures it is 5:59, inside the window that ends at 0600; from the second on it is 6:00,
    // which already counts as over.
    pellPell_Ops::SetClock([&] {
        failures = int(display.activity.filter("port in use").size());
        return QDateTime(QDate(2026, 3, 7), failures >= 2 ? QTime(6, 0) : QTime(5, 59));
    });
    EXPECT_FALSE(run("PELLSTCP", folders()));
    // The clock refers to the local `failures`, so it must be removed before the test returns.
    pellPell_Ops::SetClock({});
    const QString log = logText();
    // The count is taken whenever the task asks for the time, so it may have passed two by the
    // last reading.
    EXPECT_GE(failures, 2);
    EXPECT_TRUE(log.contains("PELLSTCP Waiting For A Call Until 6:00 AM")) << log.toStdString();
    EXPECT_TRUE(log.contains("PELLSTCP Unable To Listen On Port " + QString::number(port) + " - port in use"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("PELLSTCP No Call Came Before The Polling Window Ended")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("PELLSTCP End Manual Answer Mode\r\n")) << log.toStdString();
}

// A hub that calls, starts a file and drops the link before its end.
bool callAndCut(const QString& from, quint16 port) {
    QTcpSocket s;
    if (!callAndHearConnect(s, from, port)) return false;
    // The file is announced with 1000 bytes but only 12 follow, so the store is still waiting for
    // 988 when the link goes.
    s.write("{START RECEIVE\r\n{FILE=HBBIG0012.ZIP\r\n{BYTESEND=1000\r\nonly a start");
    s.waitForBytesWritten(30000);
    // What was written is given time to leave first, because abort closes at once and throws away
    // anything still in the buffer.
    s.abort();
    return true;
}

TEST_F(TcpTask, TheStoreAnswersAgainAfterASessionWhoseLinkWasCut) {
    site(12, "N");
    const quint16 port = freePort();
    row("   1", 1, 0, "127.0.0.3");
    row("  12", 0, port, "");
    std::atomic<bool> cut{false}, served{false};
    std::thread hub([&] {
        // The store listens once it has started, and again after the cut: call until it does
        // (a minute at most, a guard only).
        for (int i = 0; i < 3000 && !cut; ++i)
            if (!(cut = callAndCut("127.0.0.3", port))) QThread::msleep(20);
        for (int i = 0; i < 3000 && !served; ++i)
            if (!(served = callAndEnd("127.0.0.3", port))) QThread::msleep(20);
    });
    // A single run takes both calls: the cut session fails, the store listens again, and the
    // complete session then ends the run with success.
    EXPECT_TRUE(run("PELLSTCP", folders()));
    hub.join();
    EXPECT_TRUE(cut);
    EXPECT_TRUE(served);
    const QString log = logText();
    EXPECT_TRUE(log.contains("PELLSTCP Session Failed - Waiting For The Next Call")) << log.toStdString();
    // Hidden files are listed too, so a partial file left under a dotted name would also be found.
    EXPECT_EQ(QDir(dir.file("in")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// ---- the automatic call's walk ----

class CallListWalk : public testing::Test {
protected:
    void SetUp() override {
        pellCallList::reset();
        // Keys 0 to 3 hold stores "0001" to "0004", so a key is one less than its store number.
        for (int i = 0; i < 4; ++i) {
            auto e = std::make_shared<clsStoreInfo>();
            e->setStore(QString("%1").arg(i + 1, 4, 10, QChar('0')));
            pellCallList::goPollList.insert(i, e);
        }
    }
    void TearDown() override { pellCallList::reset(); }
    QStringList left() const {
        QStringList out;
        for (const auto& e : pellCallList::goPollList) out << e->Store();
        return out;
    }
};

TEST_F(CallListWalk, RemainingEntriesAreWalkedAgainUntilAPassCallsNoStore) {
    QStringList visits;
    int calls2 = 0;
    pellCallList::WalkCallList(
        [&](int key, clsStoreInfo& e) {
            visits << QString::number(key);
            pellCallList::Visit v;
            if (e.Store() == "0002") {
                v.called = true;
                // False on the first call to store 0002 and true on the second, so it stays on the
                // list for one more pass.
                v.done = ++calls2 == 2;  // done on its second call
            } else if (e.Store() != "0004") {
                v.called = v.done = true;
            }
            return v;
        },
        [] { return false; });
    // The first pass visits 0, 1, 2 and 3, and stores 0001 and 0003 are done and leave. The second
    // visits 1 and 3, and 0002 is done. The third visits only 3, which is not called, so a pass
    // without a call ends the walk with 0004 still listed.
    EXPECT_EQ(visits.join(","), "0,1,2,3,1,3,3");
    EXPECT_EQ(left(), QStringList{"0004"});
}

TEST_F(CallListWalk, StopEndsTheWalkBeforeTheNextStore) {
    QStringList visits;
    bool stop = false;
    pellCallList::WalkCallList(
        [&](int key, clsStoreInfo&) {
            visits << QString::number(key);
            // The stop is raised during the visit to key 1. That visit is finished, and the walk
            // ends before key 2.
            stop = key == 1;
            // Called but not done, so neither visited store leaves the list and all four remain.
            return pellCallList::Visit{true, false, false};
        },
        [&] { return stop; });
    EXPECT_EQ(visits.join(","), "0,1");
    EXPECT_EQ(left().size(), 4);
}

TEST_F(CallListWalk, AWindowThatIsOverEndsTheWalk) {
    QStringList visits;
    pellCallList::WalkCallList(
        [&](int key, clsStoreInfo&) {
            visits << QString::number(key);
            // Each visit is called and done. The last value becomes true at key 2 and ends the
            // walk there, yet that store still leaves the list: 0001 to 0003 are gone and only
            // 0004, never visited, is left.
            return pellCallList::Visit{true, true, key == 2};
        },
        [] { return false; });
    EXPECT_EQ(visits.join(","), "0,1,2");
    EXPECT_EQ(left(), QStringList{"0004"});
}

}  // namespace
