/*
 * Provides tests with throwaway folders, settings and PostgreSQL databases, along with small file
 * helpers. The current settings folder and the names of the databases made are kept for the whole
 * process: freshSettings replaces the folder, createPgDatabase adds a name after each success, and
 * cleanUpAfterTests releases both. That cleanup belongs after the last test, since it drops
 * databases even while connections to them are open. The cluster is described by environment
 * variables, and without a host there the PostgreSQL parts do nothing.
 */
#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace zolTest {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/zoltest-XXXXXX")) {}

QString TempDir::file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

void forgetTakenPackages(const QString& dataFolder) {
    const QDir dir(dataFolder);
    // The names are listed in full before the first removal, and QDir matches these patterns
    // without regard to case.
    for (const QString& name : dir.entryList({QStringLiteral("ZIPTAKEN*.ZOL"), QStringLiteral("ZIPSEQ*.ZOL")}, QDir::Files))
        QFile::remove(dir.filePath(name));
}

namespace {
// Owned here; null before the first freshSettings and after the cleanup.
QTemporaryDir* currentSettings = nullptr;
// The databases this process made on the cluster, dropped when its tests end: a whole run
// makes one per test, and kept they would fill a small machine's disk.
QStringList& madeDatabases() {
    static QStringList names;
    return names;
}
}  // namespace

void freshSettings() {
    // Deleting the object removes the previous folder with its files, so no setting of an earlier
    // test survives.
    delete currentSettings;
    currentSettings = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zolcfg-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", currentSettings->path().toLocal8Bit());
    // QSettings reads the folder once per process unless told again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, currentSettings->path());
    // QSettings keeps a path for each format, so both have to be moved.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, currentSettings->path());
}

std::optional<PgServer> pgServer() {
    const QByteArray host = qgetenv("ZOL_TEST_PGHOST");
    if (host.isEmpty()) return std::nullopt;
    PgServer s;
    s.host = QString::fromLocal8Bit(host);
    const QByteArray port = qgetenv("ZOL_TEST_PGPORT");
    // Without the variable the port keeps the default of PgServer; a text that is no number
    // becomes 0.
    if (!port.isEmpty()) s.port = port.toInt();
    s.user = QString::fromLocal8Bit(qgetenv("ZOL_TEST_PGUSER"));
    if (s.user.isEmpty()) s.user = QStringLiteral("zol");
    return s;
}

QString createPgDatabase(const QString& prefix) {
    const auto s = pgServer();
    if (!s) return {};
    // Twelve of the UUID's 32 hex digits keep parallel runs apart: "Exch" becomes something like
    // "exch_3f2a9c01b7de". Lower case matters because PostgreSQL folds unquoted names to it, while
    // the statements here quote theirs.
    const QString name = (prefix + QLatin1Char('_') +
                          QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    const QString conn = QStringLiteral("zoltest-admin-") + name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(s->host);
        db.setPort(s->port);
        db.setUserName(s->user);
        // A session needs an existing database to connect to before it can create another.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            ADD_FAILURE() << "cannot reach the PostgreSQL cluster: " << db.lastError().text().toStdString();
            return {};
        }
        QSqlQuery q(db);
        // template0 accepts an encoding that differs from the cluster's default; template1 may
        // refuse it.
        if (!q.exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name))) {
            ADD_FAILURE() << "CREATE DATABASE failed: " << q.lastError().text().toStdString();
            return {};
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    // Noted only after success, so the cleanup drops nothing this process did not make.
    madeDatabases().append(name);
    return name;
}

void cleanUpAfterTests() {
    delete currentSettings;
    // Null again, so a second cleanup or a later freshSettings does not delete it twice.
    currentSettings = nullptr;
    const auto s = pgServer();
    if (!s || madeDatabases().isEmpty()) return;
    const QString conn = QStringLiteral("zoltest-admin-cleanup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(s->host);
        db.setPort(s->port);
        db.setUserName(s->user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            // FORCE ends the connections a test left open (a program it ran, the engine's own).
            for (const QString& name : madeDatabases())
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // With the list empty, a repeated call returns before it opens a connection.
    madeDatabases().clear();
}

// Both folders are fixed when the tests are built, so a build folder moved afterwards is not
// followed.
QString sourceDir() { return QStringLiteral(ZOL_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(ZOL_BINARY_DIR); }

}  // namespace zolTest
