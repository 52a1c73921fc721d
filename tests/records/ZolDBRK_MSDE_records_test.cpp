// Record operations through a table module written on the frame, on SQLite and on
// PostgreSQL alike: keyed reads, walks in key order, writes, the error logs, the registry.
#include "recordsFixture.h"
#include "testTableModule.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>

using namespace recordsTest;
namespace M = ZolDBRK_MSDE;
namespace P = pellDBRK_Interface;
using testTableModule::gTestRec;

namespace {

constexpr int kById = 7;  // the test module's key on Id alone

struct Row {
    QString Code, Name, Sub;
    qint16 Grp;
    qint32 Seq, Id;
};

// 60 rows whose keys repeat on every segment count, with case and trailing-blank twins.
std::vector<Row> walkRows() {
    const QStringList codes = {QStringLiteral("abc"), QStringLiteral("ABC  "), QStringLiteral("abd"), QStringLiteral("b"),
                               QStringLiteral("B"), QStringLiteral("c9"), QStringLiteral("abc")};
    const QStringList subs = {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("y")};
    const QStringList names = {QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("Bob"), QStringLiteral("Ann")};
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({codes[i % 7], names[i % 4], subs[(i / 3) % 3], static_cast<qint16>(i % 3), (i / 9) % 2, 1000 + (i * 37) % 60});
    return rows;
}

void fill(const Row& r) {
    testTableModule::frame().ClearRecord();
    auto& f = testTableModule::frame();
    f.setFieldValue(QStringLiteral("Code"), r.Code);
    f.setFieldValue(QStringLiteral("Name"), r.Name);
    f.setFieldValue(QStringLiteral("Sub"), r.Sub);
    gTestRec.Grp = r.Grp;
    gTestRec.Seq = r.Seq;
    gTestRec.Id = r.Id;
}

int textCompare(QString a, QString b) {
    while (a.endsWith(QLatin1Char(' '))) a.chop(1);
    while (b.endsWith(QLatin1Char(' '))) b.chop(1);
    return a.compare(b, Qt::CaseInsensitive);
}

// The key columns of key k as comparable values of the record / a row.
QVariantList keyOf(int k, const QString& code, const QString& name, qint16 grp, const QString& sub, qint32 seq) {
    switch (k) {
    case 0: return {code};
    case 1: return {grp, code};
    case 2: return {grp, sub, code};
    case 3: return {grp, sub, seq, code};
    default: return {grp, sub, seq, name, code};
    }
}

int compareKeys(const QVariantList& a, const QVariantList& b) {
    for (int i = 0; i < a.size(); ++i) {
        int c;
        if (a[i].metaType().id() == QMetaType::QString) c = textCompare(a[i].toString(), b[i].toString());
        else c = a[i].toLongLong() < b[i].toLongLong() ? -1 : (a[i].toLongLong() > b[i].toLongLong() ? 1 : 0);
        if (c) return c;
    }
    return 0;
}

QVariantList recordKey(int k) {
    return keyOf(k, gTestRec.Code, gTestRec.Name, gTestRec.Grp, gTestRec.Sub, gTestRec.Seq);
}

}  // namespace

class Records : public TestModuleTest {
protected:
    void insertAll(const std::vector<Row>& rows) {
        ASSERT_TRUE(M::BeginTrans());  // one disk sync for all of them
        for (const Row& r : rows) {
            fill(r);
            ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << sqlErrLog().toStdString();
        }
        ASSERT_TRUE(M::EndTrans());
    }
    // Walks the table in key k with first/next (or last/previous), returning the Ids.
    std::vector<int> walk(int k, bool forward, bool checkOrder = true) {
        std::vector<int> ids;
        bool ok = M::DBOperation(T, forward ? opGetFirst : opGetLast, k);
        QVariantList last;
        while (ok && ids.size() < 500) {
            ids.push_back(gTestRec.Id);
            const QVariantList key = recordKey(k);
            if (checkOrder && !last.isEmpty()) {
                const int c = compareKeys(last, key);
                EXPECT_TRUE(forward ? c <= 0 : c >= 0) << "key order broken at Id " << gTestRec.Id;
            }
            last = key;
            ok = M::DBOperation(T, forward ? opGetNext : opGetPrevious, k);
        }
        return ids;
    }
};

TEST_P(Records, WalksVisitEveryRowOnceInBothDirectionsForOneToFiveSegments) {
    const auto rows = walkRows();
    insertAll(rows);
    std::vector<int> all;
    for (const Row& r : rows) all.push_back(r.Id);
    std::sort(all.begin(), all.end());
    for (int k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        std::vector<int> fwd = walk(k, true), back = walk(k, false);
        std::vector<int> sorted = fwd;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, all) << "every row exactly once, forward";
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, fwd) << "backward is the forward walk reversed";
        // The step codes behave as the get codes.
        ASSERT_TRUE(M::DBOperation(T, opStepFirst, k));
        EXPECT_EQ(gTestRec.Id, fwd.front());
        ASSERT_TRUE(M::DBOperation(T, opStepNext, k));
        EXPECT_EQ(gTestRec.Id, fwd[1]);
        ASSERT_TRUE(M::DBOperation(T, opStepPrevious, k));
        EXPECT_EQ(gTestRec.Id, fwd[0]);
        ASSERT_TRUE(M::DBOperation(T, opStepLast, k));
        EXPECT_EQ(gTestRec.Id, fwd.back());
    }
    EXPECT_TRUE(prompter->shown.empty());
}

TEST_P(Records, WalkSeesRowsWrittenDuringTheWalk) {
    for (int i = 0; i < 6; ++i) {
        fill({QStringLiteral("K%1").arg(i * 2, 2, 10, QLatin1Char('0')), QStringLiteral("N"), QStringLiteral("s"), 1, 1, i});
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    }
    ASSERT_TRUE(M::DBOperation(T, opGetFirst, 0));
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K02"));
    const TestRecord at = gTestRec;
    fill({QStringLiteral("K03"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 50});
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    gTestRec = at;
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K03")) << "a row inserted during the walk is visited";
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K04"));
    ASSERT_TRUE(M::DBOperation(T, opDelete, 0));
    ASSERT_TRUE(M::ExecuteSQL(QStringLiteral("DELETE FROM TestRows WHERE Code = ?"), {QStringLiteral("K06")}) == 1);
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K08")) << "a row deleted during the walk is not";
    ASSERT_TRUE(M::DBOperation(T, opGetPrevious, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K03"));
    // A key the caller moves moves the walk.
    testTableModule::frame().setFieldValue(QStringLiteral("Code"), QStringLiteral("K00"));
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("K02"));
}

TEST_P(Records, KeyedReadsFindTheFirstRowInKeyOrderWhoseSegmentsAllCompare) {
    const auto rows = walkRows();
    insertAll(rows);
    struct Case { int op; const char* name; };
    const Case ops[] = {{opGetEqual, "="}, {opGetGreater, ">"}, {opGetGreaterOrEqual, ">="}, {opGetLess, "<"},
                        {opGetLessOrEqual, "<="}};
    const Row probes[] = {{QStringLiteral("ABC"), QStringLiteral("ann"), QStringLiteral("X"), 1, 0, 0},
                          {QStringLiteral("b"), QStringLiteral("Bob"), QStringLiteral("y"), 2, 1, 0},
                          {QStringLiteral("zz"), QStringLiteral("Ann"), QStringLiteral("x"), 0, 0, 0}};
    for (int k = 0; k <= 4; ++k)
        for (const Case& c : ops)
            for (const Row& probe : probes) {
                SCOPED_TRACE(std::string(c.name) + " key " + std::to_string(k) + " " + probe.Code.toStdString());
                const QVariantList want = keyOf(k, probe.Code, probe.Name, probe.Grp, probe.Sub, probe.Seq);
                // Brute force: rows whose every segment compares, first in key order
                // (last for < and <=).
                std::vector<QVariantList> hits;
                for (const Row& r : rows) {
                    const QVariantList key = keyOf(k, r.Code, r.Name, r.Grp, r.Sub, r.Seq);
                    bool all = true;
                    for (int i = 0; i < key.size() && all; ++i) {
                        const int cmp = compareKeys({key[i]}, {want[i]});
                        const QString op = QString::fromLatin1(c.name);
                        all = op == QLatin1String("=") ? cmp == 0 : op == QLatin1String(">") ? cmp > 0
                            : op == QLatin1String(">=") ? cmp >= 0 : op == QLatin1String("<") ? cmp < 0 : cmp <= 0;
                    }
                    if (all) hits.push_back(key);
                }
                const bool desc = c.op == opGetLess || c.op == opGetLessOrEqual;
                std::sort(hits.begin(), hits.end(), [&](auto& a, auto& b) {
                    return desc ? compareKeys(a, b) > 0 : compareKeys(a, b) < 0;
                });
                fill(probe);
                QString sql;
                const bool found = M::DBOperation(T, c.op, k, false, 0, &sql);
                ASSERT_EQ(found, !hits.empty()) << sql.toStdString();
                EXPECT_FALSE(sql.isEmpty()) << "the statement that ran is handed back";
                if (found) EXPECT_EQ(compareKeys(recordKey(k), hits.front()), 0);
                else EXPECT_EQ(compareKeys(recordKey(k), want), 0) << "a miss leaves the record as it was";
            }
}

TEST_P(Records, DuplicateInsertIsQuietAndOtherErrorsAreLoggedAndBoxed) {
    fill({QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 7});
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    M::gsDBMessage.clear();
    EXPECT_FALSE(M::DBOperation(T, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_TRUE(sqlErrLog().isEmpty());
    gTestRec.Id = 8;
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key")) << "a good insert leaves the message";

    gTestRec.Id = 9;
    gTestRec.Weight = -1;  // refused by the table's CHECK
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("pw Hunter2"));
    EXPECT_FALSE(M::DBOperation(T, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QString());
    ASSERT_EQ(prompter->shown.size(), 1u);
    EXPECT_EQ(prompter->shown[0].text,
              QStringLiteral("An error occurred in executing SQL. View SQLERR.log in datapath for details."));
    const QList<QByteArray> lines = sqlErrLog().split('\n');
    ASSERT_EQ(lines.size(), 3) << sqlErrLog().toStdString();  // two lines, each ended by CR LF
    EXPECT_TRUE(lines[0].contains(" [EXE FAIL]")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" Description: "));
    EXPECT_TRUE(lines[0].contains(" Source: "));
    EXPECT_TRUE(lines[1].startsWith("INSERT INTO TestRows (Code,"));
    EXPECT_TRUE(lines[1].contains("?"));
    EXPECT_FALSE(sqlErrLog().contains("Hunter2")) << "values never reach the log";
}

TEST_P(Records, AnInsertBlanksALoneQuoteAnUpdateKeepsItAndTheKeyFindsBoth) {
    fill({QStringLiteral("Q1"), QStringLiteral("O'Brien"), QStringLiteral("s"), 1, 1, 1});
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("O'Brien's"));
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    EXPECT_EQ(gTestRec.Name.trimmed(), QStringLiteral("O'Brien")) << "building a statement never changes the record";
    testTableModule::frame().ClearRecord();
    testTableModule::frame().setFieldValue(QStringLiteral("Name"), QStringLiteral("O'Brien"));
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 5)) << "found again by the key it was stored under";
    EXPECT_EQ(gTestRec.Name, QStringLiteral("O Brien             "));
    EXPECT_EQ(gTestRec.Memo, QStringLiteral("O'Brien's           "));
    // An update stores the apostrophe itself (a pair still stands for one), in a key's
    // column too; only the insert's value list blanks a lone one. The key finds the row by
    // the values it was updated with.
    testTableModule::frame().setFieldValue(QStringLiteral("Name"), QStringLiteral("D'Arcy"));
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("D'Arcy ''Jr''"));
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    EXPECT_EQ(gTestRec.Memo.trimmed(), QStringLiteral("D'Arcy ''Jr''")) << "the update leaves the record";
    testTableModule::frame().setFieldValue(QStringLiteral("Name"), QStringLiteral("D'Arcy"));
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 5));
    EXPECT_EQ(gTestRec.Name.trimmed(), QStringLiteral("D'Arcy"));
    EXPECT_EQ(gTestRec.Memo.trimmed(), QStringLiteral("D'Arcy 'Jr'"));
    EXPECT_EQ(gTestRec.Id, 1);
}

// A look for another key between the read of a row and its update ("is this number
// taken?"), in every form a read takes: when it finds nothing, the row read stays the
// current row and the record stays as the caller left it, so the update writes that row.
TEST_P(Records, AReadThatFindsNothingLeavesTheRowReadAndTheRecord) {
    insertAll(walkRows());  // Ids 1000 to 1059
    const QString table = M::gTableDefs().at(T).TableName;
    const QString byId = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Id = ?");
    const struct {
        const char* what;
        std::function<bool()> look;
    } cases[] = {
        {"get equal on a number nobody holds", [] { gTestRec.Id = 424242; return M::DBOperation(T, opGetEqual, 7); }},
        {"get greater past the last", [] { gTestRec.Id = 1059; return M::DBOperation(T, opGetGreater, 7); }},
        {"get less before the first", [] { gTestRec.Id = 1000; return M::DBOperation(T, opGetLess, 7); }},
        {"get equal on a two-segment key", [] {
             gTestRec.Grp = 9;
             return M::DBOperation(T, opGetEqual, 1);
         }},
        {"get next from the last", [] { gTestRec.Id = 1059; return M::DBOperation(T, opGetNext, 7); }},
        {"get previous from the first", [] { gTestRec.Id = 1000; return M::DBOperation(T, opGetPrevious, 7); }},
        {"the caller's statement", [&] {
             QString sql = byId;
             return M::DBOperation(T, opBySQL, 0, false, 0, &sql, {424242});
         }},
        {"a keyed read with the caller's statement", [&] {
             QString sql = byId;
             return M::DBOperation(T, opGetEqual, 7, false, 0, &sql, {424242});
         }},
        {"a walk of the caller's statement", [&] { return M::OpenBySQL(byId, T, false, {424242}); }},
    };
    qint32 marker = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++marker;
        auto& f = testTableModule::frame();
        gTestRec.Id = 1005;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
        const auto row = gTestRec;
        EXPECT_FALSE(c.look());
        const QByteArray looked = f.Pack();
        EXPECT_FALSE(c.look()) << "the same look again";
        EXPECT_EQ(f.Pack(), looked) << "the record holds what the caller put in, nothing the read found";
        EXPECT_EQ(M::GetFieldValue(T, QStringLiteral("Id")).toInt(), 1005) << "the row read is still current";
        // The caller puts its row back into the record and changes it: the row read takes it.
        gTestRec = row;
        gTestRec.Seq = marker;
        ASSERT_TRUE(M::DBOperation(T, opUpdate, 0)) << sqlErrLog().toStdString();
        QString where = QStringLiteral("TestRows WHERE Seq = ?");
        EXPECT_EQ(M::CountRows(T, where, {marker}), 1);
        QString both = QStringLiteral("TestRows WHERE Id = ? AND Seq = ?");
        EXPECT_EQ(M::CountRows(T, both, {1005, marker}), 1);
    }
    EXPECT_EQ(M::CountRows(T), 60);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// A walk that reaches its end stays on the last row it read, with or without the rows
// read ahead inside a transaction; a walk after a look that found nothing goes on from
// the row read, as if there had been no look.
TEST_P(Records, AWalkAfterAReadThatFoundNothingGoesOnFromTheRowRead) {
    insertAll(walkRows());
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        if (inTransaction) ASSERT_TRUE(M::BeginTrans());
        bool ok = M::DBOperation(T, opGetFirst, 7);
        qint32 last = 0;
        for (; ok; ok = M::DBOperation(T, opGetNext, 7)) last = gTestRec.Id;
        ASSERT_EQ(last, 1059);
        EXPECT_EQ(gTestRec.Id, 1059);
        gTestRec.Seq = inTransaction ? 902 : 901;
        ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
        QString both = QStringLiteral("TestRows WHERE Id = ? AND Seq = ?");
        EXPECT_EQ(M::CountRows(T, both, {1059, gTestRec.Seq}), 1);
        if (inTransaction) ASSERT_TRUE(M::EndTrans());
    }
    // On a key that repeats (Code): the row after the one read, the row read's twins included.
    for (const qint32 id : {1005, 1012, 1030}) {
        SCOPED_TRACE(id);
        gTestRec.Id = id;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
        const auto row = gTestRec;
        ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
        const qint32 expected = gTestRec.Id;
        gTestRec.Id = id;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
        gTestRec.Id = 424242;
        EXPECT_FALSE(M::DBOperation(T, opGetEqual, 7));
        gTestRec = row;
        ASSERT_TRUE(M::DBOperation(T, opGetNext, 0));
        EXPECT_EQ(gTestRec.Id, expected);
    }
    // A key the caller moved to a value no row holds walks on from that value.
    gTestRec.Id = 1005;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    ASSERT_EQ(M::ExecuteSQL(QStringLiteral("DELETE FROM TestRows WHERE Id = ?"), {1010}, M::ExecMode::Data), 1);
    gTestRec.Id = 1010;
    EXPECT_FALSE(M::DBOperation(T, opGetEqual, 7));
    ASSERT_TRUE(M::DBOperation(T, opGetNext, 7));
    EXPECT_EQ(gTestRec.Id, 1011);
}

// With no row read before, a read that finds nothing leaves nothing to update or delete.
TEST_P(Records, AnUpdateWithNoRowReadFails) {
    insertAll(walkRows());
    ASSERT_GT(M::ExecuteSQL(QStringLiteral("DELETE FROM TestRows"), {}, M::ExecMode::Data), 0);
    ASSERT_TRUE(M::OpenTable(T));
    EXPECT_FALSE(M::DBOperation(T, opGetFirst, 7));
    fill({QStringLiteral("N1"), QStringLiteral("New"), QStringLiteral("s"), 1, 1, 7});
    EXPECT_FALSE(M::DBOperation(T, opGetEqual, 7));
    EXPECT_FALSE(M::DBOperation(T, opUpdate, 0));
    EXPECT_FALSE(M::DBOperation(T, opDelete, 0));
    EXPECT_EQ(M::CountRows(T), 0);
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    EXPECT_EQ(M::CountRows(T), 1);
}

TEST_P(Records, UpdateAndDeleteActOnTheCurrentRowOnly) {
    insertAll(walkRows());
    gTestRec.Id = 1005;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    gTestRec.Seq = 77;
    gTestRec.Price = rk_Conv::CCur(12.3456);
    gTestRec.Stamp = rk_Conv::DateTimeToOle(QDate(2024, 2, 29), QTime(13, 45, 10));
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    testTableModule::frame().ClearRecord();
    gTestRec.Id = 1005;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    EXPECT_EQ(gTestRec.Seq, 77);
    EXPECT_EQ(gTestRec.Price, rk_Conv::CCur(12.3456));
    EXPECT_EQ(rk_Conv::DateText(gTestRec.Stamp), QStringLiteral("2/29/2024 1:45:10 PM"));
    // A read that finds nothing leaves the row read current: an update after it writes
    // that row, never another.
    gTestRec.Id = 424242;
    EXPECT_FALSE(M::DBOperation(T, opGetEqual, 7));
    gTestRec.Id = 1005;
    gTestRec.Seq = 78;
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    EXPECT_EQ(M::CountRows(T), 60);
    QString where = QStringLiteral("TestRows WHERE Id = ?");
    EXPECT_EQ(M::CountRows(T, where, {424242}), 0);
    where = QStringLiteral("TestRows WHERE Seq = ?");
    EXPECT_EQ(M::CountRows(T, where, {78}), 1);
    where = QStringLiteral("TestRows WHERE Id = ? AND Seq = ?");
    EXPECT_EQ(M::CountRows(T, where, {1005, 78}), 1);
    // Delete removes exactly the row read.
    gTestRec.Id = 1005;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    ASSERT_TRUE(M::DBOperation(T, opDelete, 0));
    where = QStringLiteral("TestRows WHERE Id = ?");
    EXPECT_EQ(M::CountRows(T, where, {1005}), 0);
    EXPECT_EQ(M::CountRows(T), 59);
    EXPECT_TRUE(zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).isEmpty())
        << "only the item table's deletes are logged";
}

TEST_P(Records, RawModeWorksOnTheCurrentRow) {
    insertAll(walkRows());
    gTestRec.Id = 1010;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    const TestRecord before = gTestRec;
    M::SetFieldIfChanged(T, 5, 555);  // Seq
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0, true));
    EXPECT_EQ(gTestRec.Seq, before.Seq) << "raw update leaves the module record alone";
    // Raw keyed read by column ordinal, with the value of the current row.
    gTestRec.Id = 0;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 5, true));
    EXPECT_EQ(M::GetFieldValue(T, 6).toInt(), 1010);
    EXPECT_EQ(gTestRec.Id, 0) << "raw reads do not load the record";
    EXPECT_EQ(M::GetFieldName(T, 5).toLower(), QStringLiteral("seq"));
}

TEST_P(Records, SetFieldIfChangedWritesOverNull) {
    ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Id) VALUES (?, ?)"), {QStringLiteral("N1"), 3}), 1);
    gTestRec.Id = 3;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 7));
    EXPECT_TRUE(M::GetFieldValue(T, 2).isNull());
    testTableModule::frame().setFieldValue(QStringLiteral("Memo"), QStringLiteral("filled"));
    gTestRec.Seq = 0;  // NULL column, value 0: differs too
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    QString where = QStringLiteral("TestRows WHERE Memo = ? AND Seq = ?");
    EXPECT_EQ(M::CountRows(T, where, {QStringLiteral("filled"), 0}), 1);
}

// A record read and stored back with another field changed keeps a text made only of
// blanks and line breaks or tabs: only blanks are no part of a text.
TEST_P(Records, ARecordStoredBackKeepsATextOfBlanksAndLineBreaks) {
    const QStringList texts = {QStringLiteral(" \r\n"), QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral(" \t "),
                               QStringLiteral("\n  "), QStringLiteral("   ")};
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO TestRows (Code, Id, Memo, Seq) VALUES (?, ?, ?, 1)"),
                             {QStringLiteral("W%1").arg(i), 40 + i, texts.at(i)}),
                  1);
    for (int i = 0; i < texts.size(); ++i) {
        gTestRec.Id = 40 + i;
        ASSERT_TRUE(M::DBOperation(T, opGetEqual, kById));
        gTestRec.Seq = 2;
        ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    }
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Id, Memo, Seq FROM TestRows WHERE Id >= 40 ORDER BY Id")));
    int n = 0;
    while (q.next()) {
        const QString text = texts.at(q.value(0).toInt() - 40);
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_EQ(rk_Conv::RTrim(q.value(1).toString()), rk_Conv::RTrim(text));
        EXPECT_EQ(q.value(2).toInt(), 2);
        ++n;
    }
    EXPECT_EQ(n, texts.size());
}

TEST_P(Records, EveryOperationCode) {
    insertAll(walkRows());
    struct Case { int op; bool result; };
    for (const Case& c : {Case{opOpen, true}, Case{opClose, true}, Case{27, true}, Case{opBeginTrans, true},
                          Case{opEndTrans, true}}) {
        EXPECT_EQ(M::DBOperation(T, c.op, 0), c.result) << c.op;
    }
    M::gTableDefs()[T].Status = 5;
    EXPECT_TRUE(M::DBOperation(T, opAbortTrans, 0));
    EXPECT_EQ(M::gTableDefs()[T].Status, 0);
    EXPECT_EQ(M::OperationName(21), QStringLiteral("21"));
    EXPECT_EQ(M::OperationName(24), M::OperationName(6));
    EXPECT_EQ(M::OperationName(99), QString());
    // First in natural order with key -1; BySQL loads nothing into the record.
    EXPECT_TRUE(M::DBOperation(T, opStepFirst, -1));
    gTestRec.Id = -5;
    QString sql = QStringLiteral("SELECT * FROM TestRows WHERE Id = ?");
    EXPECT_TRUE(M::DBOperation(T, opBySQL, 0, false, 0, &sql, {1020}));
    EXPECT_EQ(gTestRec.Id, -5);
    EXPECT_EQ(M::GetFieldValue(T, QStringLiteral("Id")).toInt(), 1020);
    // A key the module does not know fails the read.
    EXPECT_FALSE(M::DBOperation(T, opGetEqual, 99));
    EXPECT_FALSE(M::DBOperation(T, opGetNext, 99));
    EXPECT_FALSE(M::DBOperation(T, opGetFirst, 99));
    EXPECT_TRUE(prompter->shown.empty());
    // Get Last with key -1 orders by the first column.
    ASSERT_TRUE(M::DBOperation(T, opGetLast, -1));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("c9"));
    // A caller's statement replaces the built one; "<=" appends DESC to its ORDER BY.
    QString own = QStringLiteral("SELECT * FROM TestRows WHERE Code <= ? ORDER BY Code");
    ASSERT_TRUE(M::DBOperation(T, opGetLessOrEqual, 0, false, 0, &own, {QStringLiteral("abz")}));
    EXPECT_EQ(own, QStringLiteral("SELECT * FROM TestRows WHERE Code <= ? ORDER BY Code DESC"));
    EXPECT_EQ(gTestRec.Code.trimmed(), QStringLiteral("abd"));
    // post flag: the read's result stands.
    gTestRec.Id = 1001;
    EXPECT_TRUE(M::DBOperation(T, opGetEqual, 7, false, 1));
}

TEST_P(Records, TransactionsAndSavepointsAreReal) {
    fill({QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    ASSERT_TRUE(M::DBOperation(T, opBeginTrans, 0));
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    ASSERT_TRUE(M::DBOperation(T, opAbortTrans, 0));
    EXPECT_EQ(M::CountRows(T), 0);
    ASSERT_TRUE(M::DBOperation(T, opBeginTrans, 0));
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    ASSERT_TRUE(M::SavepointBegin(QStringLiteral("rec2")));
    EXPECT_FALSE(M::DBOperation(T, opInsert, 0)) << "duplicate";
    ASSERT_TRUE(M::SavepointRollback(QStringLiteral("rec2")));
    ASSERT_TRUE(M::SavepointRelease(QStringLiteral("rec2")));
    gTestRec.Id = 2;
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << "the transaction goes on after a refused row";
    ASSERT_TRUE(M::DBOperation(T, opEndTrans, 0));
    EXPECT_EQ(M::CountRows(T), 2);
    EXPECT_FALSE(M::SavepointBegin(QStringLiteral("x; DROP TABLE TestRows")));
}

// An import's shape: one transaction, a savepoint per record, an insert guarded inside it.
// Each record's savepoint is released, rolled back or left to the end, and every record
// keeps or loses exactly its own rows, and a transaction undone whole leaves nothing behind
// for the next.
TEST_P(Records, RecordSavepointsKeepOrLoseOnlyTheirOwnRows) {
    fill({QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    const auto insert = [](int id) {
        gTestRec.Id = id;
        return M::DBOperation(T, opInsert, 0);
    };
    ASSERT_TRUE(M::BeginTrans());
    for (int id = 1; id <= 6; ++id) {
        ASSERT_TRUE(M::BeginTrans()) << id;
        ASSERT_TRUE(insert(id)) << id;
        if (id == 3) EXPECT_FALSE(insert(id)) << "a duplicate is refused inside the record";
        if (id % 3 == 2) ASSERT_TRUE(M::AbortTrans()) << id;  // records 2 and 5 undone
        else ASSERT_TRUE(M::EndTrans()) << id;
    }
    // A record with a savepoint of its own inside, released, then the record undone.
    ASSERT_TRUE(M::BeginTrans());
    ASSERT_TRUE(M::SavepointBegin(QStringLiteral("part")));
    ASSERT_TRUE(insert(7));
    ASSERT_TRUE(M::SavepointRelease(QStringLiteral("part")));
    ASSERT_TRUE(M::AbortTrans());
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(M::CountRows(T), 4);
    for (int id = 1; id <= 7; ++id) {
        gTestRec.Id = id;
        EXPECT_EQ(M::DBOperation(T, opGetEqual, kById), id == 1 || id == 3 || id == 4 || id == 6) << id;
    }
    // A transaction undone whole right after a record was released; the next one's first
    // record savepoint begins cleanly.
    ASSERT_TRUE(M::BeginTrans());
    ASSERT_TRUE(M::BeginTrans());
    ASSERT_TRUE(insert(8));
    ASSERT_TRUE(M::EndTrans());
    ASSERT_TRUE(M::AbortTrans());
    ASSERT_TRUE(M::BeginTrans());
    ASSERT_TRUE(M::BeginTrans()) << "a new transaction's first savepoint";
    ASSERT_TRUE(insert(9));
    ASSERT_TRUE(M::EndTrans());
    ASSERT_TRUE(M::EndTrans());
    EXPECT_EQ(M::CountRows(T), 5);
}

// A record refused inside an import's transaction leaves the server's session as it found
// it: the statements dropped with the record's undoing are freed on the server, not kept
// there for the rest of the session (a set more for every record refused) nor refused by a
// transaction still in its failed state.
TEST_P(Records, ARecordUndoneAfterARefusalLeavesNoStatementOnTheServer) {
    if (!isPg()) GTEST_SKIP() << "a server's statements only";
    fill({QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) warnings << text;
    });
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const auto serverStatements = [] {
        qint64 n = -1;
        EXPECT_TRUE(M::ReadRows(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"), {},
                                [&n](const zolSqlStatement& row) {
                                    n = row.int64Value(0);
                                    return true;
                                }));
        return n;
    };
    // The row read, then a statement the server refuses.
    const auto readAndRefuse = [] {
        gTestRec.Id = 1;
        EXPECT_TRUE(M::DBOperation(T, opGetEqual, kById));
        bool ran = true;
        M::ExecuteSQL(QStringLiteral("SELECT 1 / (Id - 1) FROM ") + M::gTableDefs().at(T).TableName, {},
                      M::ExecMode::Data, &ran);
        EXPECT_FALSE(ran);
    };
    const auto refuseRecords = [&](int count) {
        ASSERT_TRUE(M::BeginTrans());
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(M::BeginTrans()) << i;
            readAndRefuse();
            ASSERT_TRUE(M::AbortTrans()) << i;
        }
        ASSERT_TRUE(M::EndTrans());
    };
    refuseRecords(2);
    const qint64 afterTwo = serverStatements();
    refuseRecords(20);
    EXPECT_EQ(serverStatements(), afterTwo) << "the statements of the records undone stay on the server";
    // A transaction whose statement was refused outside any savepoint, ended: the server
    // undoes it, and its statements go as well.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(M::BeginTrans());
        readAndRefuse();
        EXPECT_FALSE(M::EndTrans()) << "a transaction the server undid is not reported as committed";
    }
    EXPECT_EQ(serverStatements(), afterTwo);
    EXPECT_EQ(M::CountRows(T), 1);
    EXPECT_FALSE(warnings.join(QLatin1Char('\n')).contains(QLatin1String("free statement"))) << warnings.join(QLatin1Char('\n')).toStdString();
}

// An import into an empty table reads each record's row by its key before it writes it.
// The reads go through the key's index once the table has grown, however empty it was when
// they were first planned: not a table's worth of rows read per record.
TEST_P(Records, KeyedReadsOfATableAnImportFillsUseItsIndex) {
    if (!isPg()) GTEST_SKIP() << "a server's plans only";
    fill({QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    ASSERT_TRUE(QSqlQuery(M::goConnection()).exec(QStringLiteral("ANALYZE TestRows")));  // known empty
    constexpr int kRows = 2000;
    ASSERT_TRUE(M::BeginTrans());
    for (int id = 1; id <= kRows; ++id) {
        gTestRec.Id = id;
        ASSERT_FALSE(M::DBOperation(T, opGetEqual, kById)) << id;
        gTestRec.Id = id;
        ASSERT_TRUE(M::DBOperation(T, opInsert, 0)) << id;
    }
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT seq_tup_read FROM pg_stat_xact_user_tables WHERE relname = 'testrows'")));
    ASSERT_TRUE(q.next());
    const qint64 scanned = q.value(0).toLongLong();
    ASSERT_TRUE(M::EndTrans());
    // While the table is small a whole-table read is the cheaper plan; planned once for
    // the empty table, every record's read would go on reading it whole (kRows² / 2 rows).
    EXPECT_LT(scanned, qint64(kRows) * kRows / 10) << "rows read by whole-table scans";
    EXPECT_EQ(M::CountRows(T), kRows);
}

// An import that goes by pages reads each page's keys in one statement and writes its new
// rows in one batch: the batches' rows count as the records' do, so the page reads are
// planned again as the batches fill the table (at the 64th row and every doubling after).
TEST_P(Records, RowsABatchInsertsPlanTheStatementsAgain) {
    if (!isPg()) GTEST_SKIP() << "a server's plans only";
    fill({QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    constexpr int kPages = 10, kPageRows = 50;
    std::vector<quint64> ages;  // the plan age after each page
    ASSERT_TRUE(M::BeginTrans());
    for (int page = 0; page < kPages; ++page) {
        QVariantList keys;
        std::vector<QVariantList> rows;
        for (int id = page * kPageRows + 1; id <= (page + 1) * kPageRows; ++id) {
            keys << QStringLiteral("C%1").arg(id);
            rows.push_back({QStringLiteral("C%1").arg(id), id});
        }
        QVariantList params;
        const QString sql = QStringLiteral("SELECT Id FROM TestRows WHERE ") +
                            M::AnyOf(QStringLiteral("Code"), keys, QStringLiteral("bpchar"), kPageRows, params);
        int found = 0;
        ASSERT_TRUE(M::ReadRows(sql, params, [&](const zolSqlStatement&) { return ++found, true; })) << page;
        ASSERT_EQ(found, 0) << page;
        M::WriteRows(T, M::RowsWrite::Insert, {QStringLiteral("Code"), QStringLiteral("Id")}, rows);
        ages.push_back(zolSqlStatement::planAge());
    }
    // An update adds no row.
    M::WriteRows(T, M::RowsWrite::Update, {QStringLiteral("Name"), QStringLiteral("Id")}, {{QStringLiteral("X"), 1}});
    const quint64 afterUpdate = zolSqlStatement::planAge();
    ASSERT_TRUE(M::EndTrans());
    // Rows 50, 100 (past 64), 150 (past 128), 200, 250, 300 (past 256), 350 ... 500.
    const std::vector<bool> passes{false, true, true, false, false, true, false, false, false, false};
    for (int page = 1; page < kPages; ++page)
        EXPECT_EQ(ages[size_t(page)] > ages[size_t(page - 1)], passes[size_t(page)]) << "page " << page;
    EXPECT_EQ(afterUpdate, ages.back());
    EXPECT_EQ(M::CountRows(T), kPages * kPageRows);
}

TEST_P(Records, ItemIdComparesWithoutLeadingBlanksOnlyAsAnIdentifier) {
    fill({QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    testTableModule::frame().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("  ab12"));
    ASSERT_TRUE(M::DBOperation(T, opInsert, 0));
    testTableModule::frame().ClearRecord();
    testTableModule::frame().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("AB12"));
    QString sql;
    ASSERT_TRUE(M::DBOperation(T, opGetEqual, 6, false, 0, &sql));
    EXPECT_TRUE(sql.contains(QLatin1String("ltrim(ItemID)"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_EQ(gTestRec.Id, 1);
}

TEST_P(Records, ExecuteSqlToleratesRefusedStatementsOnlyInUpgradeMode) {
    bool ok = true;
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("ALTER TABLE TestRows ADD Code CHAR (3)"), {}, M::ExecMode::Upgrade, &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(prompter->shown.empty());
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("ALTER TABLE TestRows ADD Extra CHAR (3)"), {}, M::ExecMode::Upgrade, &ok), -1);
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE NoSuchTable SET a = ?"), {1}, M::ExecMode::Data, &ok), M::kExecuteFailed);
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompter->shown.size(), 1u);
    EXPECT_TRUE(sqlErrLog().contains("UPDATE NoSuchTable SET a = ?"));
    insertAll(walkRows());
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE TestRows SET Seq = ? WHERE Grp = ?"), {9, 2}, M::ExecMode::Data, &ok), 20);
}

TEST_P(Records, DeletesOfTheItemTableAreLoggedForRecall) {
    P::Register(P::tblInventory, testTableModule::frame());
    testTableModule::frame().InitTable(P::tblInventory, {dataPath, QString(), QStringLiteral("Invt12")});
    fill({QStringLiteral("D"), QStringLiteral("It's"), QStringLiteral("s"), 1, 1, 1});
    ASSERT_TRUE(M::DBOperation(P::tblInventory, opInsert, 0));
    ASSERT_TRUE(M::DBOperation(P::tblInventory, opGetEqual, 7));
    gsUserID = QStringLiteral("CLERK7");
    ASSERT_TRUE(M::DBOperation(P::tblInventory, opDelete, 0));
    gsUserID.clear();
    const QList<QByteArray> lines = zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(" CLERK7  ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("INSERT INTO Invt12 VALUES('D         ','It s                ',")) << lines[1].toStdString();
    // A statement naming Invt and DELETE (in capitals) logs the item record first.
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("DELETE FROM Invt12 WHERE Id = ?"), {1}), 0);
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).count('\n'), 4);
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("delete from Invt12 WHERE Id = ?"), {1}), 0);
    EXPECT_EQ(zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).count('\n'), 4);
}

TEST_P(Records, AnUnwritableLogNeverFailsTheOperation) {
    goDataPath().setDataPath(dataPath + QStringLiteral("/no/such/folder"));
    bool ok = true;
    EXPECT_EQ(M::ExecuteSQL(QStringLiteral("UPDATE NoSuchTable SET a = ?"), {1}, M::ExecMode::Data, &ok), M::kExecuteFailed);
    EXPECT_FALSE(ok);
    EXPECT_EQ(prompter->shown.size(), 1u);
    fill({QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("s"), 1, 1, 1});
    EXPECT_TRUE(M::DBOperation(T, opInsert, 0));
    goDataPath().setDataPath(dataPath);
}

TEST_P(Records, OpenBySqlWalksItsRowsAndUpdatesThemInPlace) {
    insertAll(walkRows());
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT * FROM TestRows WHERE Grp = ? ORDER BY Id"), T, false, {1}));
    zolRowSet& rs = M::goTableRS(T);
    EXPECT_EQ(rs.RecordCount(), 20);
    int n = 0;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        P::LoadRecord(T);
        EXPECT_EQ(gTestRec.Grp, 1);
        gTestRec.Seq = 40 + n++;
        ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    }
    QString where = QStringLiteral("TestRows WHERE Seq >= ?");
    EXPECT_EQ(M::CountRows(T, where, {40}), 20);
    // A caller's TOP 1 statement gives an updatable row too.
    ASSERT_TRUE(M::OpenBySQL(QStringLiteral("SELECT TOP 1 * FROM TestRows WHERE Id = ?"), T, false, {1001}));
    P::LoadRecord(T);
    gTestRec.Seq = 99;
    ASSERT_TRUE(M::DBOperation(T, opUpdate, 0));
    where = QStringLiteral("TestRows WHERE Seq = ?");
    EXPECT_EQ(M::CountRows(T, where, {99}), 1);
    EXPECT_FALSE(M::OpenBySQL(QStringLiteral("SELECT * FROM TestRows WHERE Grp = ?"), T, false, {7}));
    EXPECT_FALSE(M::OpenBySQL(QStringLiteral("SELECT * FROM Nowhere"), T));
    EXPECT_EQ(prompter->shown.size(), 1u);
}

TEST_P(Records, OpenAllTablesOpensEveryModuleThatExists) {
    ZolDBRK_MSDE::reset();
    P::registry().clear();
    P::Register(P::tblDept, testTableModule::frame());
    gbHubSite = false;
    ASSERT_TRUE(P::OpenAllTables());
    EXPECT_EQ(M::gTableDefs().size(), 45u);
    EXPECT_TRUE(M::TableExists(QStringLiteral("TestRows")));
    EXPECT_EQ(M::gTableDefs()[P::tblDept].TableName, QStringLiteral("TestRows"));
    EXPECT_FALSE(gbHubSite);
    EXPECT_FALSE(P::ReadCommonRecord()) << "no Common module yet";
    EXPECT_FALSE(P::ReadStationRecord());
    EXPECT_TRUE(P::OpenTableByNumber(P::tblDept));
    P::CloseAllTables();
    EXPECT_EQ(P::InsertValues(22), QString());
    P::LoadRecord(17);
    P::SetKey(99, 0);
    EXPECT_TRUE(P::ReopenAllTables());
    // A second start upgrades instead of creating.
    ASSERT_TRUE(P::OpenAllTables());
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
}

// On SQLite the engine's reads share one read transaction, whose lock holds back another
// program's write. It ends at the next turn of the event loop, unless a yield between reads
// keeps it over its own turn; then at the turn after, when the loop waits, and within a
// fifth of a second while the program stays busy or sleeps outside the loop.
TEST_P(Records, TheReadTransactionEndsAtTheNextTurnOrWhenKeptWithinAFifthOfASecond) {
    if (GetParam() != QLatin1String("SQLITE")) GTEST_SKIP() << "a PostgreSQL reader holds no writer back";
    insertAll({{QStringLiteral("A"), QStringLiteral("Alpha"), {}, 1, 1, 1}});
    // The other program, on its own connection, gives up at once on a lock.
    const QString otherName = QStringLiteral("anotherProgram");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
        other.setDatabaseName(dataPath + QStringLiteral("/zol.db"));
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(other.open());
        const auto otherWrites = [&] {
            QSqlQuery q(other);
            return q.exec(QStringLiteral("UPDATE TestRows SET Memo = 'other'"));
        };
        ASSERT_TRUE(otherWrites()) << "nothing holds the file before the engine reads";
        QElapsedTimer sinceRead;
        const auto read = [&] {
            sinceRead.start();
            ASSERT_TRUE(M::DBOperation(T, opGetFirst, 0));
            ASSERT_EQ(gTestRec.Code.trimmed(), QStringLiteral("A"));
        };

        read();
        EXPECT_FALSE(otherWrites()) << "held between reads";
        QCoreApplication::processEvents();
        EXPECT_TRUE(otherWrites()) << "a turn of the event loop";

        read();
        M::KeepReadOverNextYield();
        QCoreApplication::processEvents();
        const bool written = otherWrites();
        if (sinceRead.elapsed() < 150) EXPECT_FALSE(written) << "kept over the yield's turn";
        QCoreApplication::processEvents();
        EXPECT_TRUE(otherWrites()) << "the turn after";

        read();
        M::KeepReadOverNextYield();
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
        EXPECT_TRUE(otherWrites()) << "the program waited";

        // Busy: kept over every yield, and sleeps outside the event loop.
        read();
        while (sinceRead.elapsed() < 300) {
            M::KeepReadOverNextYield();
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        EXPECT_TRUE(otherWrites()) << "a fifth of a second passed";
        read();
    }
    QSqlDatabase::removeDatabase(otherName);
}

INSTANTIATE_TEST_SUITE_P(Engines, Records, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

TEST(EscapeQuotes, PairsStandForOneQuoteAndNulsCut) {
    struct Case { QString in; bool doubling; QString out; };
    const Case cases[] = {
        {QStringLiteral("O'Brien"), true, QStringLiteral("O'Brien")},
        {QStringLiteral("O'Brien"), false, QStringLiteral("O Brien")},
        {QStringLiteral("O''Brien"), false, QStringLiteral("O'Brien")},
        {QStringLiteral("O''Brien's"), false, QStringLiteral("O'Brien s")},
        {QString(20, QChar(0)), false, QString(20, QLatin1Char(' '))},
        {QStringLiteral("abc") + QChar(0) + QStringLiteral("xyz"), false, QStringLiteral("abc")},
    };
    for (const Case& c : cases) EXPECT_EQ(M::EscapeQuotes(c.in, c.doubling), c.out) << c.in.toStdString();
}

// Quotes and NULs together, neither, and each with doubling on and off: a text is cut at its
// first NUL before its quotes are read, so a quote after the NUL is gone and a pair split by
// it is a lone quote.
TEST(EscapeQuotes, QuotesAndNulsTogetherOrNeither) {
    struct Case { QString in; bool doubling; QString out; };
    const QChar nul(0);
    const QString q = QStringLiteral("'");
    const Case cases[] = {
        {QString(), true, QString()},
        {QStringLiteral("plain text  "), true, QStringLiteral("plain text  ")},
        {QStringLiteral("plain text  "), false, QStringLiteral("plain text  ")},
        {QStringLiteral("end'"), false, QStringLiteral("end ")},
        {QStringLiteral("end'"), true, QStringLiteral("end'")},
        {QStringLiteral("''"), false, QStringLiteral("'")},
        {QStringLiteral("''"), true, QStringLiteral("'")},
        {QStringLiteral("'''"), true, QStringLiteral("''")},
        {QStringLiteral("'''"), false, QStringLiteral("' ")},
        {QStringLiteral("a") + q + nul + q + QStringLiteral("b"), false, QStringLiteral("a ")},
        {QStringLiteral("a") + q + nul + q + QStringLiteral("b"), true, QStringLiteral("a'")},
        {QStringLiteral("a''") + nul, false, QStringLiteral("a'")},
        {QStringLiteral("x") + nul + nul, true, QStringLiteral("x")},
        {nul + QStringLiteral("abc"), true, QString()},
        {QString(2, nul) + q, false, QString()},
        {QString(3, nul), true, QStringLiteral("   ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::EscapeQuotes(c.in, c.doubling), c.out)
            << QString(c.in).replace(nul, QStringLiteral("\\0")).toStdString() << (c.doubling ? " doubling" : "");
}

TEST(Frame, PackedRecordAndTextWidths) {
    auto& f = testTableModule::frame();
    f.ClearRecord();
    f.setFieldValue(QStringLiteral("Code"), QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(gTestRec.Code, QStringLiteral("ABCDEFGHIJ"));
    gTestRec.Weight = 10.0f;
    gTestRec.Price = rk_Conv::CCur(1.5);
    gTestRec.Grp = -1;
    const QByteArray packed = f.Pack();
    EXPECT_EQ(packed.size(), f.PackedSize());
    EXPECT_EQ(packed.size(), 10 + 20 + 20 + 2 + 4 + 4 + 4 + 4 + 8 + 8 + 10);
    EXPECT_EQ(packed.mid(50, 2), QByteArray::fromHex("ffff"));
    EXPECT_EQ(packed.mid(64, 4), QByteArray::fromHex("00002041"));
    EXPECT_EQ(packed.mid(68, 8), QByteArray::fromHex("983a000000000000"));
    const TestRecord saved = gTestRec;
    f.ClearRecord();
    rk_Packed::Reader r(packed);
    ASSERT_TRUE(f.Unpack(r));
    EXPECT_EQ(gTestRec.Code, saved.Code);
    EXPECT_EQ(gTestRec.Price, saved.Price);
    EXPECT_EQ(gTestRec.Weight, 10.0f);
}
