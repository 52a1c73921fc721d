// A PostgreSQL batch that updates only the rows whose number it changes, telling which of its
// keys found a row: a row of an equal number (also a stored NULL against 0) is left alone, a
// row of another number is written over, a key of no row is found by none, and a refused row
// leaves the table as it was; a row another session changes while the batch waits for it is
// left as that session wrote it, and the batch says it could not write it.
#include "recordsFixture.h"
#include "testTableModule.h"
#include "updateRowsFixture.h"

#include "common/zolError.h"
#include "records/zolBatch.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <future>
#include <thread>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;

class ChangedRows : public TestModuleTest {};

TEST_P(ChangedRows, OnlyTheRowsOfAnotherNumberAreWrittenAndEachKeyTellsWhetherItFoundOne) {
    if (!isPg()) GTEST_SKIP() << "the folded update is PostgreSQL's";
    storeUpdateBase(5);
    ASSERT_GE(M::Execute(QStringLiteral("UPDATE TestRows SET Weight = NULL WHERE Id = 3")), 0);
    const QStringList columns = updateColumnsOf(1);  // Name, Memo, Weight, Id
    const auto row = [](int id, double weight) {
        return QVariantList{QStringLiteral("new"), QStringLiteral("new"), weight, id};
    };
    const std::vector<QVariantList> rows{row(1, 0.5), row(2, 0.75), row(3, 0), row(9, 2), row(5, 1), row(4, 0.5)};
    const QStringList against{QStringLiteral("0.5"), QStringLiteral("0.75"), QStringLiteral("0"),
                              QStringLiteral("2"),   QStringLiteral("1.0000"), QStringLiteral("0.5001")};
    const std::vector<char> found = M::UpdateChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), against, rows);
    EXPECT_EQ(found, (std::vector<char>{1, 1, 1, 0, 1, 1}));
    const std::map<int, QString> names = storedNames();
    EXPECT_EQ(names, (std::map<int, QString>{{1, QStringLiteral("old")},
                                             {2, QStringLiteral("new")},
                                             {3, QStringLiteral("old")},
                                             {4, QStringLiteral("new")},  // a number the column may round: another all the same
                                             {5, QStringLiteral("new")}}));

    // A row the column's check refuses: none of the batch is kept.
    storeUpdateBase(3);
    bool refused = false;
    try {
        M::UpdateChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), {QStringLiteral("1"), QStringLiteral("-1")},
                                    {row(1, 1), row(2, -1)});
    } catch (const zolRuntimeError&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(storedNames(), (std::map<int, QString>{{1, QStringLiteral("old")}, {2, QStringLiteral("old")}, {3, QStringLiteral("old")}}));
}

// Sent, the batch runs on the server while the caller goes on; a statement the caller runs
// meanwhile waits for it and sees its writes, and the batch's finding (or refusal) is still
// the caller's to take.
TEST_P(ChangedRows, ABatchSentIsFoundAfterAnotherStatementRanMeanwhile) {
    if (!isPg()) GTEST_SKIP() << "the folded update is PostgreSQL's";
    storeUpdateBase(3);
    const QStringList columns = updateColumnsOf(1);
    const auto row = [](int id, double weight) {
        return QVariantList{QStringLiteral("new"), QStringLiteral("new"), weight, id};
    };
    const std::map<int, QString> before{{1, QStringLiteral("old")}, {2, QStringLiteral("old")}, {3, QStringLiteral("old")}};
    M::ChangedRowsStatement batch = M::MakeChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"),
                                                              {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0.5")},
                                                              {row(1, 2), row(7, 2), row(3, 0.5)});
    EXPECT_EQ(storedNames(), before) << "made, nothing runs";
    M::SendChangedRowsFinding(batch);
    EXPECT_EQ(storedNames(), (std::map<int, QString>{{1, QStringLiteral("new")}, {2, QStringLiteral("old")}, {3, QStringLiteral("old")}}));
    EXPECT_EQ(M::ChangedRowsFound(batch), (std::vector<char>{1, 0, 1}));

    storeUpdateBase(3);
    M::ChangedRowsStatement refused = M::MakeChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"),
                                                                {QStringLiteral("1"), QStringLiteral("-1")}, {row(1, 1), row(2, -1)});
    M::SendChangedRowsFinding(refused);
    EXPECT_EQ(storedNames(), before);
    EXPECT_THROW(M::ChangedRowsFound(refused), zolRuntimeError);
    // The connection goes on as after a refusal found at once.
    EXPECT_EQ(M::UpdateChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), {QStringLiteral("1")}, {row(2, 1)}),
              std::vector<char>{1});
    EXPECT_EQ(storedNames(), (std::map<int, QString>{{1, QStringLiteral("old")}, {2, QStringLiteral("new")}, {3, QStringLiteral("old")}}));

    // Sent inside a transaction that ends before it is found: its rows go with the
    // transaction, and nothing is told of them as found.
    storeUpdateBase(3);
    ASSERT_TRUE(M::BeginTrans());
    M::ChangedRowsStatement undone = M::MakeChangedRowsFinding(T, columns, 1, QStringLiteral("Weight"), {QStringLiteral("3")},
                                                               {row(3, 3)});
    M::SendChangedRowsFinding(undone);
    ASSERT_TRUE(M::AbortTrans());
    EXPECT_THROW(M::ChangedRowsFound(undone), zolRuntimeError);
    EXPECT_EQ(storedNames(), before);
}

ZOL_ON_EVERY_ENGINE(ChangedRows);

// Every stored column of every row, as text ("<null>" for NULL), by Id.
static std::vector<QStringList> everyColumnById() {
    std::vector<QStringList> out;
    QSqlQuery q(M::goConnection());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT Id, Code, Name, Memo, Weight FROM TestRows ORDER BY Id")));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 5; ++i) row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out.push_back(row);
    }
    return out;
}

TEST_P(ChangedRows, StoresEachValueAsThePlainBatchedUpdateStoresIt) {
    if (!isPg()) GTEST_SKIP() << "the folded update is PostgreSQL's";
    const QStringList columns = updateColumnsOf(2);  // Name, Memo, Weight, Code, Id
    // Texts the rows' carriage must not change (quotes, backslashes, the marks of a list, a
    // word the database reads as no value, blanks, a Null), numbers the column rounds, and
    // keys in another case and with blanks after them, which find their rows all the same.
    const std::vector<QVariantList> rows{
        {QStringLiteral("a \"quoted\" name"), QStringLiteral("back\\slash"), 1.25, QStringLiteral("c1"), 1},
        {QStringLiteral("{braces},commas"), QStringLiteral("NULL"), 0.1, QStringLiteral("C2  "), 2},
        {QStringLiteral("   "), QVariant(), 3.14159, QStringLiteral("C3"), 3},
        {QString(), QStringLiteral("\\\""), 2, QStringLiteral("c4"), 4},
        {QStringLiteral("nobody"), QStringLiteral("nobody"), 7, QStringLiteral("C9"), 9},
    };
    QStringList against;
    for (size_t r = 0; r < rows.size(); ++r) against << QStringLiteral("99");

    storeUpdateBase(5);
    M::UpdateRows(T, columns, 2, rows);
    const std::vector<QStringList> plain = everyColumnById();

    storeUpdateBase(5);
    const std::vector<char> found = M::UpdateChangedRowsFinding(T, columns, 2, QStringLiteral("Weight"), against, rows);
    EXPECT_EQ(found, (std::vector<char>{1, 1, 1, 1, 0}));
    EXPECT_EQ(everyColumnById(), plain);
    ASSERT_EQ(plain.size(), size_t(5));
    EXPECT_EQ(plain[4].at(2).trimmed(), QStringLiteral("old"));  // a row no key found stays
}

// Another session holds row 2 changed but not yet committed when the batch reads it; it
// commits once the batch waits for the row's lock. The batch must leave that session's row
// as it was written (not write over it from the version it read) and raise, so that the
// caller's savepoint takes the page back and saves it again record by record.
TEST_P(ChangedRows, ARowAnotherSessionChangesWhileTheBatchWaitsIsLeftToThatSession) {
    if (!isPg()) GTEST_SKIP() << "the folded update is PostgreSQL's";
    // Rows enough that each row is reached through its row id, not by a scan of the table.
    storeUpdateBase(5000);
    ASSERT_TRUE(QSqlQuery(M::goConnection()).exec(QStringLiteral("ANALYZE TestRows")));
    const auto pg = *zolTest::pgServer();
    std::promise<bool> holding;
    std::future<bool> held = holding.get_future();
    std::promise<void> batchDone;
    std::shared_future<void> done = batchDone.get_future().share();
    std::thread other([&] {
        const QString name = QStringLiteral("otherSession");
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            d.setHostName(pg.host);
            d.setPort(pg.port);
            d.setUserName(pg.user);
            d.setDatabaseName(dbName);
            d.setConnectOptions(QStringLiteral("options='-c search_path=zol,public'"));
            QSqlQuery q(d);
            const bool ok = d.open() && q.exec(QStringLiteral("BEGIN")) &&
                            q.exec(QStringLiteral("UPDATE TestRows SET Memo = 'other', Weight = 7 WHERE Id = 2"));
            holding.set_value(ok);
            if (ok) {
                // The batch's session waits on this one's row lock: commit, and the batch goes on.
                QSqlQuery waiting(d);
                while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                    if (waiting.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                    "AND datname = current_database()")) &&
                        waiting.next() && waiting.value(0).toInt() > 0)
                        break;
                    QThread::msleep(2);
                }
                q.exec(QStringLiteral("COMMIT"));
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    ASSERT_TRUE(held.get()) << "the other session could not change row 2";
    const auto row = [](int id) { return QVariantList{QStringLiteral("new"), QStringLiteral("new"), 3, id}; };
    bool refused = false;
    try {
        M::UpdateChangedRowsFinding(T, updateColumnsOf(1), 1, QStringLiteral("Weight"),
                                    {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("3")}, {row(1), row(2), row(3)});
    } catch (const zolRuntimeError&) {
        refused = true;
    }
    batchDone.set_value();
    other.join();
    EXPECT_TRUE(refused);
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Name, Memo, Weight FROM TestRows WHERE Id = 2")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("old"));
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("other"));
    EXPECT_EQ(q.value(2).toDouble(), 7);
}
