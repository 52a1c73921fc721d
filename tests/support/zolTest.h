#pragma once
// Test helpers shared by every test executable.
#include <QString>
#include <QTemporaryDir>
#include <QByteArray>
#include <optional>

namespace zolTest {

// A fresh temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString file(const QString& name) const;
private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// Removes the books of the packages a site in `dataFolder` took in (ZIPTAKEN*.ZOL, and of
// their makers' orders, ZIPSEQ*.ZOL): a test
// that starts a case over from empty tables reads the very same package again, as a
// fresh site would.
void forgetTakenPackages(const QString& dataFolder);

// Points the per-user settings ("ZOL Settings" and friends) at a fresh empty folder.
// Each test process starts with one; call it again to start a test from empty settings.
void freshSettings();

// The PostgreSQL cluster of this run, from ZOL_TEST_PGHOST / ZOL_TEST_PGPORT /
// ZOL_TEST_PGUSER (set by scripts/test). Empty when no cluster was given.
struct PgServer {
    QString host;   // socket folder or host name
    int port = 5432;
    QString user;
};
std::optional<PgServer> pgServer();

// Creates a new, empty PostgreSQL database with a unique name on the run's cluster
// and returns its name; empty when there is no cluster.
QString createPgDatabase(const QString& prefix = QStringLiteral("zoltest"));
// Drops the databases createPgDatabase made in this process and removes its settings
// folder; main() calls it once the tests have run.
void cleanUpAfterTests();

// The folder holding the source tree and the build tree.
QString sourceDir();
QString binaryDir();

}  // namespace zolTest

// Skips a PostgreSQL test, saying so in the output, when the run has no cluster.
#define ZOL_REQUIRE_PG()                                                                  \
    do {                                                                                  \
        if (!::zolTest::pgServer())                                                       \
            GTEST_SKIP() << "PostgreSQL: no cluster given (ZOL_TEST_PGHOST unset); skipped"; \
    } while (0)
// The same for a test whose engine is a parameter ("SQLITE" or "PSQL").
#define ZOL_REQUIRE_ENGINE(engine)                                 \
    do {                                                           \
        if ((engine) == QLatin1String("PSQL")) ZOL_REQUIRE_PG();   \
    } while (0)
