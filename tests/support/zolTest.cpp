#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace zolTest {

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/zoltest-XXXXXX")) {}

QString TempDir::file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

void freshSettings() {
    static QTemporaryDir* current = nullptr;
    delete current;
    current = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zolcfg-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", current->path().toLocal8Bit());
    // QSettings reads the folder once per process unless told again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, current->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, current->path());
}

std::optional<PgServer> pgServer() {
    const QByteArray host = qgetenv("ZOL_TEST_PGHOST");
    if (host.isEmpty()) return std::nullopt;
    PgServer s;
    s.host = QString::fromLocal8Bit(host);
    const QByteArray port = qgetenv("ZOL_TEST_PGPORT");
    if (!port.isEmpty()) s.port = port.toInt();
    s.user = QString::fromLocal8Bit(qgetenv("ZOL_TEST_PGUSER"));
    if (s.user.isEmpty()) s.user = QStringLiteral("zol");
    return s;
}

QString createPgDatabase(const QString& prefix) {
    const auto s = pgServer();
    if (!s) return {};
    const QString name = (prefix + QLatin1Char('_') +
                          QUuid::createUuid().toString(QUuid::Id128).left(12)).toLower();
    const QString conn = QStringLiteral("zoltest-admin-") + name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(s->host);
        db.setPort(s->port);
        db.setUserName(s->user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            ADD_FAILURE() << "cannot reach the PostgreSQL cluster: " << db.lastError().text().toStdString();
            return {};
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(name))) {
            ADD_FAILURE() << "CREATE DATABASE failed: " << q.lastError().text().toStdString();
            return {};
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return name;
}

QString sourceDir() { return QStringLiteral(ZOL_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(ZOL_BINARY_DIR); }

}  // namespace zolTest
