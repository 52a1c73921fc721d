#pragma once
// The TCP road tests' two real zolPell sites and what stands between them: a site's
// folders, settings and database, started unattended on a task line; free ports a Stores
// row can hold; and a relay that hands each caller on to the answerer, records both ways
// and can hold the stream or cut it. Needs the zolPell target built.
#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zolTcpSites {

// Listens on a free loopback port that a store row can hold: the Stores table keeps the
// port in a SMALLINT, which refuses anything above 32767 on every engine (and the ports
// the system hands out lie above it).
inline bool listenForStoreRow(QTcpServer& s) {
    const int span = 32767 - 20000;
    // Each call starts further on: a port handed out and let go must not come back at once.
    static int next = static_cast<int>(QCoreApplication::applicationPid() * 7919 % span);
    const int first = next;
    next = (next + 97) % span;
    for (int n = 0; n < span; ++n)
        if (s.listen(QHostAddress::LocalHost, static_cast<quint16>(20000 + (first + n) % span))) return true;
    return false;
}

inline quint16 freePort() {
    QTcpServer s;
    if (!listenForStoreRow(s)) return 0;
    return s.serverPort();
}

// One site: data folder (with zol.db and the export and import folders), settings folder
// and program folder, all under the test's temporary folder.
struct Site {
    QString name, data, config, prog, out, in;
    // "ZOL Settings" / PELL values: the wire's fixed pauses are skipped, so a session
    // takes as long as its bytes do.
    QMap<QString, QString> pell{{"TcpPauses", "N"}};

    void make(const QString& root, const QString& siteName) {
        name = siteName;
        data = root + "/" + name;
        config = root + "/" + name + "-config";
        prog = root + "/" + name + "-program";
        out = data + "/out";
        in = data + "/in";
        for (const QString& d : {data, config, prog, out, in}) QDir().mkpath(d);
        zolTest::writeAll(data + "/zol.db", {});
        writeSettings();
    }
    void writeSettings() const {
        QByteArray ini = "[DATABASE]\nEngine=SQLITE\nDBName=zol.db\nDATAPATH=" + data.toUtf8() + "\nSTATION=1\n\n[PATHS]\nProgramFolder=" +
                         prog.toUtf8() + "\nSafeFolder=" + data.toUtf8() + "-safe\n";
        ini += "\n[PELL]\n";
        for (auto it = pell.begin(); it != pell.end(); ++it) ini += it.key().toUtf8() + "=" + it.value().toUtf8() + "\n";
        zolTest::writeAll(config + "/ZOL Settings.conf", ini);
    }
    std::unique_ptr<QProcess> start(const QString& tasks) const {
        zolTest::writeAll(data + "/T.TSK", "TCP run\r\n" + tasks.toLatin1() + "\r\n");
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProgram(zolTest::binaryDir() + "/bin/zolPell");
        p->setArguments({"/MODE=UA", "/TASKFILE=T.TSK", "/DATAPATH=" + data, "/STATION=1"});
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start();
        return p;
    }
    QString log() const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }
    bool sql(const QString& statement) const {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tcp-" + name);
            db.setDatabaseName(data + "/zol.db");
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(statement);
                if (!ok) ADD_FAILURE() << q.lastError().text().toStdString() << " in " << statement.toStdString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("tcp-" + name);
        return ok;
    }
    // The first column of the first row a query gives ("<none>" without a row).
    QString value(const QString& query) const {
        QString v = "<none>";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tcp-" + name);
            db.setDatabaseName(data + "/zol.db");
            QSqlQuery q(db);
            if (db.open() && q.exec(query) && q.next()) v = q.value(0).toString();
            db.close();
        }
        QSqlDatabase::removeDatabase("tcp-" + name);
        return v;
    }
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

// Forwards the connections of callers to `target`, one after another, keeping what went
// each way on each. It never paces the stream by the clock: a test holds the stream going
// up (caller to answerer) once a given number of bytes has passed, and kills or cuts at
// that point, so what a side has seen is the same on any machine.
class Relay {
public:
    explicit Relay(quint16 target) : target_(target) { listenForStoreRow(server_); }
    quint16 port() const { return server_.serverPort(); }

    // Bytes going up stop after `bytes` of the current connection (-1: never).
    void holdUpAt(qint64 bytes) { holdAt_ = bytes; }
    bool holding() const { return a_ && holdAt_ >= 0 && up.size() >= holdAt_; }
    void release() { holdAt_ = -1; }
    int connections() const { return connections_; }

    void pump() {
        if (!a_ && server_.hasPendingConnections()) {
            a_.reset(server_.nextPendingConnection());
            a_->setParent(nullptr);
            b_.reset();
            up.clear();
            down.clear();
            pendingUp_.clear();
            pendingDown_.clear();
            ++connections_;
            since_.start();
        }
        if (!a_) return;
        if (!b_) {
            // The answerer may not be listening yet: try again until it is.
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, target_);
            if (s->waitForConnected(200)) b_ = std::move(s);
            else if (since_.elapsed() > 120000) close();
            if (!b_) return;
        }
        pendingUp_ += a_->readAll();
        pendingDown_ += b_->readAll();
        forward(pendingUp_, *b_, up, holdAt_);
        forward(pendingDown_, *a_, down, -1);
        const bool aGone = a_->state() != QAbstractSocket::ConnectedState && a_->bytesAvailable() == 0;
        const bool bGone = b_->state() != QAbstractSocket::ConnectedState && b_->bytesAvailable() == 0;
        if ((aGone && pendingUp_.isEmpty()) || (bGone && pendingDown_.isEmpty()) || (aGone && bGone)) close();
    }
    // The answerer died before it took the call on: the caller's connection ends, as a
    // call to a port nobody listens on would.
    void answererGone() {
        if (a_ && !b_) close();
    }
    // The link breaks: what was not handed on is lost and both sides are reset.
    void cut() {
        for (auto* s : {a_.get(), b_.get()})
            if (s) s->abort();
        a_.reset();
        b_.reset();
    }
    // Both ends are closed once what was handed on has gone; the next caller is taken.
    void close() {
        for (auto* s : {a_.get(), b_.get()})
            if (s) {
                s->flush();
                s->disconnectFromHost();
            }
        if (a_) closing_.push_back(std::move(a_));
        if (b_) closing_.push_back(std::move(b_));
    }

    QByteArray up, down;  // the current (or last) connection: caller to answerer, answerer to caller

private:
    static void forward(QByteArray& pending, QTcpSocket& to, QByteArray& record, qint64 limit) {
        if (pending.isEmpty() || to.state() != QAbstractSocket::ConnectedState) return;
        qint64 n = pending.size();
        if (limit >= 0) n = std::min<qint64>(n, std::max<qint64>(limit - record.size(), 0));
        if (n == 0) return;
        to.write(pending.constData(), n);
        to.flush();
        record += pending.left(n);
        pending.remove(0, n);
    }

    QTcpServer server_;
    quint16 target_;
    qint64 holdAt_ = -1;
    int connections_ = 0;
    std::unique_ptr<QTcpSocket> a_, b_;
    std::vector<std::unique_ptr<QTcpSocket>> closing_;
    QByteArray pendingUp_, pendingDown_;
    QElapsedTimer since_;
};

// The first start creates every table of a site's database; its log goes.
inline void firstStart(const Site& s) {
    auto p = s.start("");
    p->waitForFinished(120000);
    QFile::remove(s.data + "/PELLLOG.ZOL");
}

// The COMMON rows of the hub (store 1) and of store 12.
inline void commonRowsOfHubAndStore12(const Site& hub, const Site& store) {
    ASSERT_TRUE(hub.sql("DELETE FROM COMMON"));
    ASSERT_TRUE(hub.sql("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Hub', 1, 'H', 0)"));
    ASSERT_TRUE(store.sql("DELETE FROM COMMON"));
    ASSERT_TRUE(store.sql("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) VALUES ('1', 'Store 12', 12, 'N', 0)"));
}

// The Stores rows of the hub (its port %1) and of store 12 (its port %2, tried `tries`
// times), both TCP at 127.0.0.1.
inline QString storesRows(int tries) {
    return QStringLiteral(
               "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod, IPAddress) VALUES "
               "('   1', 'Head office', 'Su Mo Tu We Th Fr Sa', 1, 0, 1, %1, 'T', '127.0.0.1'), "
               "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', ") +
           QString::number(tries) + QStringLiteral(", 0, 0, %2, 'T', '127.0.0.1')");
}

}  // namespace zolTcpSites
