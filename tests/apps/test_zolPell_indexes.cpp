// A table and its indexes, on the real zolPell and either engine: a first start killed
// (SIGKILL) while it makes the tables leaves each table with every index it declares or
// not at all, and the next start makes the rest; a start makes any declared index an
// existing table lacks, with a line in its log; a unique index that the rows refuse
// ends the start (exit 3) with the rows that repeat its key named. Needs the zolPell
// program built (ctest runs after the whole build).
#include "zolEngineFixture.h"
#include "zolTwoSitesFixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using zolTest::KillOutcome;
using Catalogue = std::map<QString, QStringList>;  // table -> its indexes, names in lower case

class TableIndexes : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override { ZOL_REQUIRE_ENGINE(GetParam()); }
    bool onPg() const { return GetParam() == QLatin1String("PSQL"); }

    // Every table of the site's database with the indexes the catalogue lists for it.
    Catalogue catalogue(const Site& s) {
        Catalogue out;
        const QString tables = s.pg ? "SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"
                                    : "SELECT name FROM sqlite_master WHERE type = 'table'";
        for (const QString& t : read(s, tables)) out[t.toLower()];
        const QString indexes = s.pg ? "SELECT tablename || '|' || indexname FROM pg_indexes WHERE schemaname = current_schema()"
                                     : "SELECT tbl_name || '|' || name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL";
        for (const QString& row : read(s, indexes)) out[row.section('|', 0, 0).toLower()] << row.section('|', 1).toLower();
        for (auto& [table, names] : out) names.sort();
        return out;
    }
    // The number of tables and indexes the site's database holds (what its first start has
    // committed so far).
    int objects(const Site& s) {
        const QString sql = s.pg ? "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'i')"
                                 : "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'index')";
        const QStringList n = read(s, sql);
        return n.isEmpty() ? 0 : n.front().toInt();
    }
    void closeConnection(const Site& s) {
        const QString name = "road-" + s.name;
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    QString sqlErrLog(const Site& s) const { return QString::fromLatin1(zolTest::readAll(s.data + "/SQLERR.log")); }
    QString pellLog(const Site& s) const { return QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL")); }

    // A store (12) after its first and second starts: every table of the store made,
    // its own item table (invt12) too.
    void makeStore(Site& s, const QString& name) {
        makeSite(s, name, onPg());
        if (HasFailure()) return;
        seed(s, 12, "N");
        ASSERT_TRUE(zolTest::writeAll(s.data + "/START.TSK", "A list\r\n"));  // no task: a start alone
        ASSERT_EQ(run(s, "START.TSK"), 0) << pellLog(s).toStdString();
        QFile::remove(s.data + "/SQLERR.log");
    }
    Site site;
};

// ---- A first start killed while it makes the tables ------------------------------------------

// Slow (a first start per point): left out of the sanitizer pass.
TEST_P(TableIndexes, KillsDuringTheFirstStartLeaveEachTableWithAllItsIndexesOrNone) {
    // The uninterrupted first start: what every start after a kill must come to.
    Site reference;
    makeSite(reference, "reference-" + GetParam(), onPg());
    ASSERT_FALSE(HasFailure());
    const Catalogue whole = catalogue(reference);
    int total = 0;
    for (const auto& [table, names] : whole) total += 1 + int(names.size());
    ASSERT_GT(total, 100) << "tables and indexes of a first start";
    closeConnection(reference);

    // Points by how many tables and indexes the killed start has committed.
    QElapsedTimer took;
    took.start();
    int point = 0;
    for (const int committed : {1, total / 8, total / 3, total / 2, total * 3 / 4})
      // A look that found the start busy committing comes again a moment later, and on a
      // loaded machine the start may make every table in that moment: such a kill tested
      // nothing, and the point is tried again (three times at most).
      for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("killed past " + std::to_string(committed) + " of " + std::to_string(total) +
                     " tables and indexes, attempt " + std::to_string(attempt));
        Site s;
        makeSite(s, "killed-" + GetParam() + QString::number(++point), onPg(), false);
        ASSERT_FALSE(HasFailure());
        // SQLite: the count is taken under a read lock, kept through the kill once the point
        // is reached, so the start commits nothing past what the count saw; a count that
        // would wait for the start's commit is taken at the next look instead (a waiting
        // reader backs off for tens of milliseconds, and the start is past any point by then).
        QSqlDatabase poll;
        if (!s.pg) {
            poll = QSqlDatabase::addDatabase("QSQLITE", "poll-" + s.name);
            poll.setDatabaseName(s.data + "/zol.db");
            poll.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            ASSERT_TRUE(poll.open());
        }
        const auto reached = [&] {
            if (s.pg) return objects(s) >= committed;
            QSqlQuery q(poll);
            if (!q.exec("BEGIN")) return false;
            if (q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'index')") && q.next() &&
                q.value(0).toInt() >= committed)
                return true;
            q.finish();
            q.exec("COMMIT");
            return false;
        };
        const KillOutcome outcome = killRunWhen(s, "NEW.TSK", reached);
        if (!s.pg) {
            QSqlQuery(poll).exec("COMMIT");
            poll.close();
            poll = QSqlDatabase();
            QSqlDatabase::removeDatabase("poll-" + s.name);
        }
        // A start that ended between two looks (a loaded machine) was not killed: tried again.
        if (outcome == KillOutcome::Ended && attempt < 3) {
            closeConnection(s);
            continue;
        }
        ASSERT_EQ(outcome, KillOutcome::Killed)
            << output.toStdString() << pellLog(s).toStdString() << sqlErrLog(s).toStdString() << objects(s);
        // Each table the killed start left has every index it declares.
        const Catalogue left = catalogue(s);
        if (left.size() == whole.size() && attempt < 3) {
            closeConnection(s);
            continue;
        }
        for (const auto& [table, names] : left) {
            ASSERT_TRUE(whole.count(table)) << table.toStdString();
            EXPECT_EQ(names, whole.at(table)) << table.toStdString() << " was left without some of its indexes";
        }
        EXPECT_LT(left.size(), whole.size()) << "the start was killed after it made every table";
        closeConnection(s);
        // The next start makes the rest (and ends 1: a site without its company row has
        // no store list for the task list).
        EXPECT_EQ(run(s, "NEW.TSK"), 1) << pellLog(s).toStdString();
        EXPECT_EQ(catalogue(s), whole);
        closeConnection(s);
        if (HasFailure()) return;
        break;
      }
    std::printf("[ measure  ] first start killed (%s): 5 kill points in %lld ms\n", qPrintable(GetParam()),
                static_cast<long long>(took.elapsed()));
}

// ---- An existing table that lacks an index -----------------------------------------------------

TEST_P(TableIndexes, AStartMakesEveryDeclaredIndexThatAnExistingTableLacks) {
    makeStore(site, "store-" + GetParam());
    ASSERT_FALSE(HasFailure());
    const Catalogue whole = catalogue(site);
    const QStringList lost = {"common_idx_0", "names_idx_3", "names_idx_9", "invt12_idx_1", "invt12_idx_2", "invt12_idx_7"};
    for (const QString& index : lost) exec(site, "DROP INDEX " + index);
    ASSERT_NE(catalogue(site), whole);
    closeConnection(site);

    ASSERT_EQ(run(site, "START.TSK"), 0) << pellLog(site).toStdString();
    EXPECT_EQ(catalogue(site), whole);
    const QString log = pellLog(site);
    EXPECT_EQ(log.count(": made now."), lost.size()) << log.toStdString();
    EXPECT_EQ(sqlErrLog(site), QString());
    EXPECT_TRUE(log.contains("The table invt12 lacked its unique index idx_1 (SL): made now.")) << log.toStdString();
    EXPECT_TRUE(log.contains("The table Names lacked its index idx_9")) << log.toStdString();

    // Once made, a start makes nothing more.
    QFile::remove(site.data + "/PELLLOG.ZOL");
    closeConnection(site);
    ASSERT_EQ(run(site, "START.TSK"), 0) << pellLog(site).toStdString();
    EXPECT_FALSE(pellLog(site).contains("lacked")) << pellLog(site).toStdString();
}

TEST_P(TableIndexes, AUniqueIndexTheRowsRefuseEndsTheStartNamingTheRowsThatRepeatItsKey) {
    makeStore(site, "store-" + GetParam());
    ASSERT_FALSE(HasFailure());
    const Catalogue whole = catalogue(site);
    // The unique indexes that hold SL, gone, and rows that repeat it (the first of them
    // in the table's order, idx_1 on SL alone, is the one the start meets).
    for (const char* index : {"invt12_idx_1", "invt12_idx_3", "invt12_idx_4", "invt12_idx_5"})
        exec(site, QString("DROP INDEX ") + index);
    for (int n : {1, 2, 3})
        exec(site, QString("INSERT INTO invt12 (RecordNum, SL, ItemID, Description) VALUES (%1, '    1000', 'A%1', 'Item %1')")
                       .arg(n));
    closeConnection(site);

    EXPECT_EQ(run(site, "START.TSK"), 3) << pellLog(site).toStdString();
    const QString why = "The table invt12 lacked its unique index idx_1 (SL), and it cannot be made: more than one row "
                        "holds SL '    1000' (3 rows).";
    EXPECT_TRUE(pellLog(site).contains(why)) << pellLog(site).toStdString();
    EXPECT_TRUE(sqlErrLog(site).contains("[INDEX FAIL] " + why)) << sqlErrLog(site).toStdString();

    // The repeated rows gone, the next start makes the index and runs.
    exec(site, "DELETE FROM invt12 WHERE RecordNum > 1");
    closeConnection(site);
    EXPECT_EQ(run(site, "START.TSK"), 0) << pellLog(site).toStdString();
    EXPECT_EQ(catalogue(site), whole);
}

ZOL_ON_EVERY_ENGINE(TableIndexes);

}  // namespace
