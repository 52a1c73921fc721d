// A selection handed over a page at a time: the same rows in the same order as the one
// statement, whatever the page's size, stopped where the caller stops, inside the caller's
// transaction or in one of its own that it ends, and a refusal logged with the connection
// left usable.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/zolError.h"
#include "records/zolSqlStatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

namespace {

constexpr int kPagedRows = 50;
const QString kPagedSelect = QStringLiteral("SELECT Code, Name, Id FROM TestRows WHERE Grp = ? ORDER BY Name, Code DESC");

QString pagedRowText(const zolSqlStatement& row) {
    return row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') +
           row.value(2).toString();
}

}  // namespace

class RowsInPages : public TestModuleTest {
protected:
    void SetUp() override {
        TestModuleTest::SetUp();
        if (IsSkipped()) return;
        // Names that tie (the codes then decide), texts with a comma and a quote, and rows of
        // another group that the condition leaves out.
        for (int i = 0; i < kPagedRows + 5; ++i)
            M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES (?, ?, ?, ?)"),
                       {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("N,'%1").arg(i % 7),
                        i < kPagedRows ? 3 : 4, i + 1});
    }
    static QStringList oneStatement() {
        QStringList rows;
        EXPECT_TRUE(M::ReadRows(kPagedSelect, {3}, [&](const zolSqlStatement& row) {
            rows << pagedRowText(row);
            return true;
        }));
        return rows;
    }
    static QStringList inPages(int pageRows, qsizetype stopAfter = -1, bool* ok = nullptr) {
        QStringList rows;
        const bool read = M::ReadRowsInPages(kPagedSelect, {3}, pageRows, [&](const zolSqlStatement& row) {
            rows << pagedRowText(row);
            return rows.size() != stopAfter;
        });
        if (ok) *ok = read;
        else EXPECT_TRUE(read);
        return rows;
    }
    // What another connection to the same database sees: rows written and committed.
    qint64 committedRows() const {
        if (!isPg()) return -1;
        const QString name = QStringLiteral("pages-other");
        qint64 n = -1;
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(M::goConnection(), name);
            EXPECT_TRUE(other.open()) << other.lastError().text().toStdString();
            QSqlQuery q(other);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM TestRows")) && q.next()) n = q.value(0).toLongLong();
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
        return n;
    }
};

TEST_P(RowsInPages, EveryPageSizeGivesTheOneStatementsRowsInItsOrder) {
    const QStringList want = oneStatement();
    ASSERT_EQ(want.size(), kPagedRows);
    for (const int pageRows : {1, 7, 25, kPagedRows, kPagedRows + 1, 5000}) {
        SCOPED_TRACE(pageRows);
        EXPECT_EQ(inPages(pageRows), want);
        EXPECT_FALSE(M::InTransaction());
    }
}

TEST_P(RowsInPages, OnAServerThePagesComeAFetchAtATime) {
    if (!isPg()) GTEST_SKIP() << "SQLite steps through the one statement";
    qint64 pid = 0;
    ASSERT_TRUE(M::ReadRows(QStringLiteral("SELECT pg_backend_pid()"), {}, [&](const zolSqlStatement& row) {
        pid = row.value(0).toLongLong();
        return false;
    }));
    // While the second page is handed over, the server's last statement on the engine's
    // connection is the fetch of that page.
    const QString name = QStringLiteral("pages-watch");
    QString seen;
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(M::goConnection(), name);
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        int rows = 0;
        EXPECT_TRUE(M::ReadRowsInPages(kPagedSelect, {3}, 7, [&](const zolSqlStatement&) {
            if (++rows == 10) {
                QSqlQuery q(other);
                q.prepare(QStringLiteral("SELECT query FROM pg_stat_activity WHERE pid = ?"));
                q.addBindValue(pid);
                if (q.exec() && q.next()) seen = q.value(0).toString();
            }
            return true;
        }));
        EXPECT_EQ(rows, kPagedRows);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_TRUE(seen.startsWith(QStringLiteral("FETCH FORWARD 7 "), Qt::CaseInsensitive)) << seen.toStdString();
}

TEST_P(RowsInPages, StoppedRowsEndTheReadAndItsOwnTransaction) {
    const QStringList want = oneStatement();
    // In the middle of a page, and at a page's last row.
    for (const qsizetype stop : {qsizetype(3), qsizetype(14)}) {
        SCOPED_TRACE(stop);
        bool ok = false;
        EXPECT_EQ(inPages(7, stop, &ok), want.mid(0, stop));
        EXPECT_TRUE(ok);
    }
    // Nothing is left open: a write after the read is committed at once, as outside a read.
    M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES ('Z1', 'z', 9, 900)"));
    EXPECT_FALSE(M::InTransaction());
    if (isPg()) EXPECT_EQ(committedRows(), kPagedRows + 6);
    EXPECT_EQ(inPages(7), want);
}

TEST_P(RowsInPages, InsideTheCallersTransactionItSeesItsRowsAndLeavesItOpen) {
    ASSERT_TRUE(M::BeginTrans());
    M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES ('A0', 'N,''0', 3, 800)"));
    const QStringList want = oneStatement();
    ASSERT_EQ(want.size(), kPagedRows + 1);
    EXPECT_EQ(want.filter(QStringLiteral("|800")).size(), 1);
    EXPECT_EQ(inPages(6, 4), want.mid(0, 4));
    // Read again in the same transaction: the first read's cursor is gone.
    EXPECT_EQ(inPages(6), want);
    EXPECT_TRUE(M::InTransaction());
    if (isPg()) EXPECT_EQ(committedRows(), kPagedRows + 5);
    ASSERT_TRUE(M::AbortTrans());
    EXPECT_EQ(inPages(6), oneStatement());
    EXPECT_EQ(oneStatement().size(), kPagedRows);
}

TEST_P(RowsInPages, AnErrorRaisedByTheCallerLeavesNoReadOpen) {
    const auto raiseAt = [](int at) {
        int rows = 0;
        EXPECT_THROW(M::ReadRowsInPages(kPagedSelect, {3}, 7,
                                        [&](const zolSqlStatement&) -> bool {
                                            if (++rows == at) throw zolRuntimeError(5, QStringLiteral("raised"));
                                            return true;
                                        }),
                     zolRuntimeError);
    };
    raiseAt(9);
    // Outside a transaction: a write after it is committed at once.
    M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES ('Z3', 'z', 9, 902)"));
    EXPECT_FALSE(M::InTransaction());
    if (isPg()) EXPECT_EQ(committedRows(), kPagedRows + 6);
    // Inside the caller's: the same read again finds no cursor of the first in its way.
    ASSERT_TRUE(M::BeginTrans());
    raiseAt(3);
    EXPECT_EQ(inPages(7), oneStatement());
    EXPECT_TRUE(M::EndTrans());
}

TEST_P(RowsInPages, OnAServerAWriteWhileTheReadsOwnTransactionIsOpenIsRefusedNotCarriedByIt) {
    if (!isPg()) GTEST_SKIP() << "SQLite steps through the one statement, in no transaction of the read's";
    // Something run while the rows are handed over (a task reached through a yield) writes
    // without a transaction of its own: refused, so that it is neither committed with the
    // read nor lost with its rollback.
    int rows = 0;
    EXPECT_THROW(M::ReadRowsInPages(kPagedSelect, {3}, 7,
                                    [&](const zolSqlStatement&) -> bool {
                                        if (++rows == 9)
                                            M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) "
                                                                      "VALUES ('Z4', 'z', 9, 903)"));
                                        return true;
                                    }),
                 zolRuntimeError);
    EXPECT_FALSE(M::InTransaction());
    EXPECT_EQ(committedRows(), kPagedRows + 5);
    // The connection goes on: the same write now is committed at once.
    M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES ('Z4', 'z', 9, 903)"));
    EXPECT_EQ(committedRows(), kPagedRows + 6);
    EXPECT_EQ(inPages(7), oneStatement());
}

TEST_P(RowsInPages, ARefusedSelectionIsLoggedAndTheConnectionGoesOn) {
    int rows = 0;
    EXPECT_FALSE(M::ReadRowsInPages(QStringLiteral("SELECT NoSuchColumn FROM TestRows ORDER BY Code"), {}, 5,
                                    [&](const zolSqlStatement&) { return ++rows > 0; }));
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(sqlErrLog().contains("NoSuchColumn"));
    EXPECT_FALSE(M::InTransaction());
    M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Name, Grp, Id) VALUES ('Z2', 'z', 9, 901)"));
    if (isPg()) EXPECT_EQ(committedRows(), kPagedRows + 6);
    EXPECT_EQ(inPages(9), oneStatement());
}

ZOL_ON_EVERY_ENGINE(RowsInPages);
