// A TCP polling session against a scripted peer on loopback: the peer runs in a thread of
// its own with a blocking socket and speaks the wire as an old or hostile peer would; the
// session runs on the test's thread as the program runs it.
#include "common/rk_Registry.h"
#include "transport/TcpPollSession.h"
#include "zolTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

namespace P = TcpPollProtocol;

// The peer's end of the wire: blocking reads through the protocol's own reader.
class Wire {
public:
    explicit Wire(QTcpSocket& s) : s_(s) {}
    // The next line, or "<closed>" when the link ended first.
    QByteArray line() {
        for (;;) {
            if (auto l = r_.takeLine()) return *l;
            if (!more()) return "<closed>";
        }
    }
    QByteArray bytes(qint64 n) {
        r_.beginFile(n);
        QByteArray out;
        while (r_.inFile()) {
            out += r_.takeFileBytes();
            if (r_.inFile() && !more()) break;
        }
        return out;
    }
    void send(const QByteArray& b) {
        s_.write(b);
        s_.waitForBytesWritten(30000);
    }
    // Lines up to (and with) the first holding `text`, each followed by "|".
    QByteArray linesUntil(const QByteArray& text) {
        QByteArray all;
        for (;;) {
            const QByteArray l = line();
            all += l + "|";
            if (l.contains(text) || l == "<closed>") return all;
        }
    }

private:
    bool more() {
        if (s_.bytesAvailable() == 0 && !s_.waitForReadyRead(60000)) return false;
        r_.append(s_.readAll());
        return true;
    }
    QTcpSocket& s_;
    P::Reader r_;
};

// Runs `script` in a thread of its own, connected to the session's port.
class ScriptedPeer {
public:
    ScriptedPeer(quint16 port, std::function<void(Wire&)> script) {
        thread_ = std::thread([port, script] {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (!s.waitForConnected(30000)) return;
            Wire w(s);
            script(w);
            s.disconnectFromHost();
            if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(2000);
        });
    }
    ~ScriptedPeer() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// The answerer's side of a calling store's session: each file taken and confirmed, an
// empty batch of its own, `atEnd` on "{END SESSION". What it heard, each line followed by
// "|" and each file's bytes as "<size>" (with the bytes when fewer than 8).
QByteArray answerCallersBatch(Wire& w, const std::function<void()>& atEnd = {}) {
    QByteArray heard;
    for (;;) {
        const QByteArray l = w.line();
        heard += l + "|";
        if (l.startsWith("{BYTESEND=")) {
            const QByteArray b = w.bytes(l.mid(10).toLongLong());
            heard += "<" + QByteArray::number(b.size()) + (b.size() < 8 ? ":" + b : QByteArray()) + ">|";
            w.send("END TRANSFER\r\n");
        }
        if (l == "{START SEND") w.send("{START RECEIVE\r\n{END TASK\r\n");
        if (l == "{END SESSION" && atEnd) atEnd();
        if (l == "{END SESSION" || l == "<closed>") return heard;
    }
}

class TcpPollSessionTest : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"prog", "out", "in"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 tmp.file("prog"));
    }

    std::unique_ptr<TcpPollSession> makeSession(const QString& store = QStringLiteral("12")) {
        TcpPollSession::Site site;
        site.storeNumber = store;
        site.version = QStringLiteral("2009.1");
        site.exportFolder = tmp.file("out");
        site.importFolder = tmp.file("in");
        site.patterns = QStringLiteral("ST*0012.ZIP*; HBXD*.ZIP");
        site.taskCode = QStringLiteral("PELLSTCP");
        TcpPollSession::Hooks h;
        h.link.pause = [this](int ms) { pauses << ms; };
        h.status = [this](const QString& text, bool, bool logged) {
            shown << text;
            if (logged) logged_ << text;
        };
        auto s = std::make_unique<TcpPollSession>(site, h);
        s->setOwnHbxdNumber(QStringLiteral("0012"));
        return s;
    }
    // Listens on a free loopback port and returns it.
    quint16 listen(TcpPollSession& s) {
        EXPECT_TRUE(s.link().listen(0));
        return s.link().listeningPort();
    }
    bool accept(TcpPollSession& s) {
        return s.WaitForCaller([](const QHostAddress&) { return true; }, {});
    }
    QStringList files(const char* folder) const { return QDir(tmp.file(folder)).entryList(QDir::Files, QDir::Name); }
    void put(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(tmp.file("out/" + name), bytes)); }

    zolTest::TempDir tmp;
    QList<int> pauses;
    QStringList shown, logged_;
};

TEST_F(TcpPollSessionTest, HostileNamesAndSizesWriteNothingAndTheGoodFileAfterThemArrives) {
    auto s = makeSession();
    const quint16 port = listen(*s);
    QByteArray acks;
    ScriptedPeer peer(port, [&](Wire& w) {
        QByteArray all = "CONNECT\r\n{START RECEIVE\r\n";
        for (const char* name : {"..\\ZOL.INI", "/etc/x.ZIP", "C:A.ZIP", "A/B.ZIP", "A\rB.ZIP", "..\\..\\ST0012.ZIP"})
            all += QByteArray("{FILE=") + name + "\r\n{BYTESEND=4\r\nEVIL";
        for (const char* size : {"-5", "2147483648", "12abc", ""})
            all += QByteArray("{FILE=BAD0012.ZIP\r\n{BYTESEND=") + size + "\r\n";
        // Everything in one write: the receiver must cut it itself.
        all += "{FILE=ST0012.ZIP\r\n{BYTESEND=6\r\nAB\r\nCD{END TASK\r\n{END SESSION\r\n";
        w.send(all);
        acks = w.linesUntil("<closed>");
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_TRUE(P::Answer(*s, false));
    s->CloseTcp();
    peer.join();
    EXPECT_EQ(files("in"), QStringList{"ST0012.ZIP"});
    EXPECT_EQ(zolTest::readAll(tmp.file("in/ST0012.ZIP")), QByteArray("AB\r\nCD"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(acks, "END TRANSFER|<closed>|");
    EXPECT_TRUE(logged_.contains("Refused File: ..\\ZOL.INI")) << logged_.join("|").toStdString();
    EXPECT_TRUE(logged_.contains("Refused File: A\rB.ZIP"));
    EXPECT_TRUE(logged_.contains("Refused File Size: 2147483648"));
}

TEST_F(TcpPollSessionTest, ABatchGoesOutFramedAndLeavesOnlyWhenThePeerConfirmedEachFile) {
    put("ST20261214093000012.ZIP", "xyz");
    put("ST20261215000000012.ZIP", "");
    put("ST0012.ZIP12140930OLD", QByteArray(P::kPieceBytes + 1, 'q'));
    put("HBXD0012.ZIP", "own");
    put("HBXD0013.ZIP", "7");
    // Store 13's, stamped at 00:12 on 12/14: the stamp's digits are not its store's.
    put("HBXD121400120013.ZIP", "8");
    auto s = makeSession();
    const quint16 port = listen(*s);
    QByteArray heard;
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("CONNECT\r\n");
        heard = answerCallersBatch(w);
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_TRUE(P::RunCallSession(*s));
    s->CloseTcp();
    peer.join();
    EXPECT_EQ(heard.toStdString(),
              "STORE=12|{START RECEIVE|"
              "{FILE=ST0012.ZIP12140930OLD|{BYTESEND=102401|<102401>|END TRANSFER|"
              "{FILE=ST20261214093000012.ZIP|{BYTESEND=3|<3:xyz>|END TRANSFER|"
              "{FILE=ST20261215000000012.ZIP|{BYTESEND=0|<0:>|END TRANSFER|"
              "{FILE=HBXD0013.ZIP|{BYTESEND=1|<1:7>|END TRANSFER|"
              "{FILE=HBXD121400120013.ZIP|{BYTESEND=1|<1:8>|END TRANSFER|"
              "{END TASK|{START SEND|{END SESSION|");
    EXPECT_EQ(files("out"), QStringList{"HBXD0012.ZIP"});
    // The wire's rhythm: 2000 ms after each name and each size.
    EXPECT_EQ(pauses.mid(0, 5), (QList<int>{500, 2000, 2000, 5, 2000}));
}

TEST_F(TcpPollSessionTest, AFileThePeerNeverConfirmsStaysAndTheBatchFails) {
    put("ST0012.ZIP", "abc");
    auto s = makeSession();
    const quint16 port = listen(*s);
    ScriptedPeer peer(port, [&](Wire& w) {
        EXPECT_EQ(w.linesUntil("{BYTESEND="), "STORE=12|{START RECEIVE|{FILE=ST0012.ZIP|{BYTESEND=3|");
        EXPECT_EQ(w.bytes(3), "abc");
        // Gone without "END TRANSFER".
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_FALSE(P::RunCallSession(*s));
    peer.join();
    EXPECT_EQ(files("out"), QStringList{"ST0012.ZIP"});
    EXPECT_TRUE(logged_.contains("Unable To Send File: " + tmp.file("out") + "/ST0012.ZIP")) << logged_.join("|").toStdString();
    EXPECT_TRUE(logged_.contains("File Transfer - Failed"));
}

TEST_F(TcpPollSessionTest, AFileCutShortLeavesNothingBehind) {
    put("HB0012.ZIP", "old copy stays");
    auto s = makeSession();
    const quint16 port = listen(*s);
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("{START RECEIVE\r\n{FILE=HB0012.ZIP\r\n{BYTESEND=1000\r\n");
        w.send(QByteArray(10, 'z'));
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_FALSE(P::Answer(*s, false));
    peer.join();
    EXPECT_EQ(files("in"), QStringList{});
}

// A package of that name waits unimported: it keeps its place and the new one takes the
// next free name of its kind and store; the very bytes again are placed once.
TEST_F(TcpPollSessionTest, AWholeFileNeverReplacesOneOfThatName) {
    ASSERT_TRUE(zolTest::writeAll(tmp.file("in/HBDP121714300012.ZIP"), "old"));
    auto s = makeSession();
    const quint16 port = listen(*s);
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("{START RECEIVE\r\n{FILE=hbdp121714300012.zip\r\n{BYTESEND=3\r\nnew{END TASK\r\n{END SESSION\r\n");
        w.linesUntil("<closed>");
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_TRUE(P::Answer(*s, false));
    s->CloseTcp();
    peer.join();
    EXPECT_EQ(files("in"), (QStringList{"HBDP121714300012.ZIP", "hbdp121714310012.zip"}));  // in the sender's case
    EXPECT_EQ(zolTest::readAll(tmp.file("in/HBDP121714300012.ZIP")), "old");
    EXPECT_EQ(zolTest::readAll(tmp.file("in/hbdp121714310012.zip")), "new");
}

TEST_F(TcpPollSessionTest, TheAnswererRepliesWithItsNumberAndVersion) {
    auto s = makeSession(QStringLiteral("12"));
    const quint16 port = listen(*s);
    QByteArray heard;
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("CONNECT\r\n{SEND STORE\r\n{SEND VERSION\r\n{MANUAL\r\n{START SEND\r\n");
        heard = w.linesUntil("{END TASK");
        w.send("{END SESSION\r\n");
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_TRUE(P::Answer(*s, false));
    peer.join();
    EXPECT_EQ(heard, "STORE=12|VERSION=2009.1|{END TASK|");
    EXPECT_TRUE(shown.contains("Manual Polling Session"));
    EXPECT_TRUE(logged_.contains("File Transfer - No Files Found To Send"));
}

TEST_F(TcpPollSessionTest, TheHubEndsTheCallWhenAnotherStoreAnswers) {
    ASSERT_TRUE(zolTest::writeAll(tmp.file("out/HB0012.ZIP"), "hub"));
    auto s = makeSession(QStringLiteral("1"));
    const quint16 port = listen(*s);
    QByteArray heard;
    ScriptedPeer peer(port, [&](Wire& w) {
        EXPECT_EQ(w.line(), "{SEND STORE");
        w.send("CONNECT\r\nSTORE=0013\r\n");
        heard = w.linesUntil("<closed>");
    });
    ASSERT_TRUE(accept(*s));
    const P::HubSessionResult r = P::RunHubSession(*s, 12);
    s->CloseTcp();
    peer.join();
    EXPECT_FALSE(r.storeChecked);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(heard, "<closed>|");  // no files and no "{END SESSION"
    EXPECT_TRUE(logged_.contains("Store Mismatch: 13/12"));
    EXPECT_TRUE(shown.contains("Call Canceled: Store Not Responding"));
    EXPECT_EQ(files("out"), QStringList{"HB0012.ZIP"});
}

TEST_F(TcpPollSessionTest, APeerThatTalksButNeverGivesItsNumberIsGivenUpAfterTenSeconds) {
    auto s = makeSession(QStringLiteral("1"));
    const quint16 port = listen(*s);
    // The peer talks for far longer than the wait (at least a minute, longer on a slow
    // machine): a session that gives up while it still talks gave up on its own clock, not
    // on the chatter's end.
    std::atomic<bool> stop{false}, talkedOut{false};
    ScriptedPeer peer(port, [&](Wire& w) {
        for (int i = 0; i < 1200 && !stop; ++i) {
            w.send("CONNECT\r\n");
            QThread::msleep(50);
        }
        if (!stop) talkedOut = true;
    });
    ASSERT_TRUE(accept(*s));
    QElapsedTimer t;
    t.start();
    const P::HubSessionResult r = P::RunHubSession(*s, 12);
    const qint64 took = t.elapsed();
    const bool stillTalking = !talkedOut;
    stop = true;
    s->CloseTcp();
    peer.join();
    EXPECT_FALSE(r.storeChecked);
    EXPECT_GE(took, P::kReplyTimeoutMs - 100);
    EXPECT_TRUE(stillTalking) << "the session waited for the peer to fall silent (" << took << " ms)";
}

TEST_F(TcpPollSessionTest, ACallerTheCheckRefusesIsToldAndTheWaitGoesOn) {
    auto s = makeSession();
    const quint16 port = listen(*s);
    int calls = 0;
    QStringList refusedFrom;
    QByteArray second;
    std::thread t([&] {
        QTcpSocket first;
        first.connectToHost(QStringLiteral("127.0.0.1"), port);
        first.waitForConnected(30000);
        first.waitForDisconnected(30000);
        ScriptedPeer p(port, [&](Wire& w) {
            w.send("{SEND STORE\r\n");
            second = w.line();
            w.send("{END SESSION\r\n");
        });
    });
    ASSERT_TRUE(s->WaitForCaller([&](const QHostAddress&) { return ++calls > 1; },
                                 [&](const QHostAddress& a) { refusedFrom << a.toString(); }));
    EXPECT_TRUE(P::Answer(*s, false));
    t.join();
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(refusedFrom.size(), 1);
    EXPECT_TRUE(refusedFrom[0].endsWith("127.0.0.1")) << refusedFrom[0].toStdString();
    EXPECT_EQ(second, "STORE=12");
}

TEST_F(TcpPollSessionTest, AFileThePeerMayNotLeaveIsNotWrittenAndWhatItLeftCanBeTakenBack) {
    auto s = makeSession(QStringLiteral("1"));
    QStringList asked;
    s->setMayKeep([&](const QString& name) {
        asked << name;
        return name.contains("0012");
    });
    const quint16 port = listen(*s);
    QByteArray acks;
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("{START RECEIVE\r\n{FILE=STSA0012.ZIP\r\n{BYTESEND=2\r\n12{FILE=STSA0013.ZIP\r\n{BYTESEND=2\r\n13"
               "{FILE=STCO0012.ZIP\r\n{BYTESEND=1\r\nc{END TASK\r\n");
        acks = w.linesUntil("<closed>");
    });
    // A package of the same name waits for the import.
    zolTest::writeAll(tmp.file("in/STSA0012.ZIP"), "waiting");
    ASSERT_TRUE(accept(*s));
    EXPECT_FALSE(P::ReceiveBatch(*s));
    EXPECT_EQ(asked, (QStringList{"STSA0012.ZIP", "STSA0013.ZIP", "STCO0012.ZIP"}));
    // What came is held beside its place until the session is known to be the peer's.
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STSA0012.ZIP")), "waiting");
    EXPECT_EQ(QDir(tmp.file("in")).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // The peer is refused after all: what it left goes, and the waiting package stays.
    s->RemoveReceived();
    s->CloseTcp();
    peer.join();
    EXPECT_EQ(acks, "END TRANSFER|END TRANSFER|<closed>|");
    EXPECT_EQ(QDir(tmp.file("in")).entryList(QDir::Files | QDir::Hidden), QStringList{"STSA0012.ZIP"});
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STSA0012.ZIP")), "waiting");
    for (const char* name : {"/STSA0012.ZIP", "/STCO0012.ZIP"})
        EXPECT_TRUE(logged_.contains("Discarded File: " + tmp.file("in") + name + " - The Caller Was Refused"))
            << logged_.join("|").toStdString();
}

TEST_F(TcpPollSessionTest, WhatAPeerThatWasNotRefusedSentIsPlacedWhenTheSessionCloses) {
    auto s = makeSession(QStringLiteral("1"));
    const quint16 port = listen(*s);
    QByteArray acks;
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("{START RECEIVE\r\n{FILE=STSA121714300012.ZIP\r\n{BYTESEND=3\r\nnew{FILE=STCO0012.ZIP\r\n{BYTESEND=1\r\nc"
               "{END TASK\r\n");
        acks = w.linesUntil("<closed>");
    });
    zolTest::writeAll(tmp.file("in/STSA121714300012.ZIP"), "waiting");
    ASSERT_TRUE(accept(*s));
    EXPECT_TRUE(P::ReceiveBatch(*s));
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STSA121714300012.ZIP")), "waiting");
    s->CloseTcp();
    peer.join();
    EXPECT_EQ(acks, "END TRANSFER|END TRANSFER|<closed>|");
    // The package waiting under its name keeps it; the new one takes the next free name.
    EXPECT_EQ(QDir(tmp.file("in")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"STCO0012.ZIP", "STSA121714300012.ZIP", "STSA121714310012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STSA121714300012.ZIP")), "waiting");
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STSA121714310012.ZIP")), "new");
    EXPECT_EQ(zolTest::readAll(tmp.file("in/STCO0012.ZIP")), "c");
}

TEST_F(TcpPollSessionTest, APeerThatPlacesAtTheEndHasAFileDeletedOnlyOnceItNamedItAsPlaced) {
    put("STSA0012.ZIP", "sa");
    put("STCO0012.ZIP", "co");
    auto s = makeSession();
    const quint16 port = listen(*s);
    QStringList outDuring;
    ScriptedPeer peer(port, [&](Wire& w) {
        w.send("CONNECT\r\nPLACES AT END\r\n");
        answerCallersBatch(w, [&] {
            // Only one of the two was placed here.
            outDuring = QDir(tmp.file("out")).entryList(QDir::Files, QDir::Name);
            w.send("PLACED=STSA0012.ZIP\r\nFILES PLACED\r\n");
        });
    });
    ASSERT_TRUE(accept(*s));
    EXPECT_FALSE(P::RunCallSession(*s));
    s->CloseTcp();
    peer.join();
    // Confirmed by "END TRANSFER", both were still here at the session's end.
    EXPECT_EQ(outDuring, (QStringList{"STCO0012.ZIP", "STSA0012.ZIP"}));
    EXPECT_EQ(files("out"), QStringList{"STCO0012.ZIP"});
    EXPECT_TRUE(logged_.contains("Kept For The Next Call: " + tmp.file("out/STCO0012.ZIP"))) << logged_.join("\n").toStdString();
}

TEST_F(TcpPollSessionTest, WhatAKilledSessionHeldIsPlacedWhenItsSenderLetItGoAndDroppedOtherwise) {
    const QString in = tmp.file("in");
    auto held = [&](const char* name, const char* hex) { return QDir::toNativeSeparators(in + "/~" + name + "." + hex + ".tmp"); };
    zolTest::writeAll(held("STSA0012.ZIP", "1a2b"), "let go");
    zolTest::writeAll(held("STCO0012.ZIP", "3c"), "kept by its sender");
    zolTest::writeAll(in + "/STCO0012.ZIP", "waiting");
    // The part-written copy of a file whose bytes were still coming.
    zolTest::writeAll(in + "/~~STIN0012.ZIP.4d.tmp.5e.tmp", "half");
    // A line that names no held copy of its place is not this program's.
    zolTest::writeAll(in + "/OTHER.TXT", "other");
    const QByteArray list = "P\t" + held("STSA0012.ZIP", "1a2b").toUtf8() + "\t" + (in + "/STSA0012.ZIP").toUtf8() +
                            "\nW\t" + held("STCO0012.ZIP", "3c").toUtf8() + "\t" + (in + "/STCO0012.ZIP").toUtf8() +
                            "\nW\t" + held("STIN0012.ZIP", "4d").toUtf8() + "\t" + (in + "/STIN0012.ZIP").toUtf8() +
                            "\nP\t" + (in + "/OTHER.TXT").toUtf8() + "\t" + (in + "/STXX0012.ZIP").toUtf8() + "\n";
    ASSERT_TRUE(zolTest::writeAll(TcpPollSession::HeldListPath(), list));
    QStringList told;
    EXPECT_EQ(TcpPollSession::FinishKilledSession([&](const QString& t) { told << t; }), 2);
    EXPECT_EQ(QDir(in).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"OTHER.TXT", "STCO0012.ZIP", "STSA0012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(in + "/STSA0012.ZIP"), "let go");
    EXPECT_EQ(zolTest::readAll(in + "/STCO0012.ZIP"), "waiting");
    EXPECT_EQ(told, (QStringList{"Received " + QDir::toNativeSeparators(in + "/STSA0012.ZIP"),
                                 "Dropped File: " + QDir::toNativeSeparators(in + "/STCO0012.ZIP") + " - Its Sender Keeps It"}));
    EXPECT_FALSE(QFile::exists(TcpPollSession::HeldListPath()));
    // Nothing left to settle.
    EXPECT_EQ(TcpPollSession::FinishKilledSession({}), 0);
}

TEST_F(TcpPollSessionTest, APortThatStaysTakenIsLoggedOnceAMinuteWithTheCountOfFailures) {
    qint64 now = 0;
    TcpPollSession::Site site;
    site.taskCode = QStringLiteral("PELLHTCP");
    TcpPollSession::Hooks h;
    h.clockMs = [&] { return now; };
    h.status = [this](const QString& text, bool, bool logged) {
        shown << text;
        if (logged) logged_ << text;
    };
    TcpPollSession s(site, h);
    auto squatter = std::make_unique<QTcpServer>();
    ASSERT_TRUE(squatter->listen(QHostAddress::Any, 0));
    const quint16 port = squatter->serverPort();
    const QString failed = "Unable To Listen On Port " + QString::number(port) + " - port in use";
    // Every 10 s for 70 s: the first failure is logged, the one a minute on with the six
    // since; the last one is told when the port is free again.
    for (int i = 0; i <= 7; ++i) {
        now = i * 10000;
        EXPECT_FALSE(s.ListenTcp(port));
    }
    EXPECT_EQ(shown.filter(failed).size(), 8);
    EXPECT_EQ(logged_, (QStringList{failed, failed + " (6 More Times)"}));
    squatter.reset();
    now = 80000;
    ASSERT_TRUE(s.ListenTcp(port));
    EXPECT_EQ(logged_, (QStringList{failed, failed + " (6 More Times)", failed + " (1 More Time)"}));
    s.CloseTcp();
    EXPECT_EQ(logged_.size(), 3);
}

TEST_F(TcpPollSessionTest, ConnectingToAPortNobodyListensOnFailsAfterTheTries) {
    auto s = makeSession();
    ASSERT_TRUE(s->link().listen(0));
    const quint16 port = s->link().listeningPort();
    s->CloseTcp();
    EXPECT_FALSE(s->ConnectTcp(QStringLiteral("127.0.0.1"), port, 3));
    EXPECT_TRUE(logged_.contains("PELLSTCP Unable to Connect"));
}

}  // namespace
