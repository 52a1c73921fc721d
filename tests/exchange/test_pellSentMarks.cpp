// The rows a run sent, kept across its stores and marked sent at its end, on a real
// Stores table on SQLite and PostgreSQL: texts, row identities and texts that only look
// like row identities each name exactly their own rows, and a row that no longer holds what
// was sent keeps its mark.
#include "common/rk_Prompt.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellSendFiles.h"
#include "exchange/pellSentMarks.h"
#include "exchange/pellTables.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Store.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace M = ZolDBRK_MSDE;

class SentRowsMarks : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        pellGlobal::Reset();
        M::reset();
        M::setRegistry(nullptr);
        goDataPath().setDataPath(dir.path());
        previous = rk_Prompt::install(std::make_unique<rk_Prompt::ScriptedPrompter>());
        zolEngineTest::configureDatabase(GetParam(), dir.path(), QStringLiteral("zolpell"));
        M::giTableCount = 43;
        ASSERT_TRUE(M::OpenDatabase());
        QString name;
        M::OpenConnection(name);
        pellTables::gp_RegisterAll();
        zolDBRK_Store::module().reset();
        zolDBRK_Store::module().InitTable(pellGlobal::kStoresTable, {dir.path()});
        M::Execute(QStringLiteral("DELETE FROM Stores"));
        // Each row's name is its key here; every row is marked ("Mo" to send).
        int n = 0;
        for (const char* key : {"Store 1", "Store 2", "(1,2)", "(01,2)", "(0,3)", "Store 4"}) {
            ++n;
            ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, "
                                                "Port) VALUES (?, ?, 'Mo', 0, 0, 0, 0)"),
                                 {QStringLiteral("%1").arg(n, 4), QString::fromLatin1(key)}),
                      1);
        }
    }
    void TearDown() override {
        M::reset();
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
    }
    // The names of the rows whose mark was reset, in name order.
    QStringList sentNames() {
        QStringList names;
        M::ReadRows(QStringLiteral("SELECT Name FROM Stores WHERE PollDays = 'Tu' ORDER BY Name"), {},
                    [&](const zolSqlStatement& row) {
                        names << row.value(0).toString().trimmed();
                        return true;
                    });
        names.sort();
        return names;
    }
    bool reset(pellSentMarks::SentRows& sent, const QString& keyColumn) {
        return sent.Reset(pellGlobal::kStoresTable, keyColumn, QStringLiteral("PollDays"), QStringLiteral("Mo"),
                          QStringLiteral("Tu"));
    }

    // The print of each row as a selection reads it, by its name (trimmed) and by its row
    // identity.
    std::map<QString, pellSentMarks::Print> prints() {
        std::map<QString, pellSentMarks::Print> out;
        const QString id = pellSendFiles::KeyColumn(QString());
        const auto& columns = M::Columns(QStringLiteral("Stores"));
        M::ReadRows(QStringLiteral("SELECT *, ") + id + QStringLiteral(" FROM Stores"), {}, [&](const zolSqlStatement& row) {
            zolDBRK_Store::module().LoadFromStatement(row, pellGlobal::kStoresTable, columns);
            const pellSentMarks::Print p = pellSentMarks::RowPrint(zolDBRK_Store::module());
            out[QStringLiteral("name ") + zolDBRK_Store::module().fieldValue(QStringLiteral("Name")).toString().trimmed()] = p;
            out[QStringLiteral("identity ") + row.value(row.columnCount() - 1).toString()] = p;
            return true;
        });
        return out;
    }
    void add(pellSentMarks::SentRows& sent, const QVariant& key, bool identity = false) {
        if (printed.empty()) printed = prints();
        sent.Add(key, printed[(identity ? QStringLiteral("identity ") : QStringLiteral("name ")) + key.toString().trimmed()]);
    }

    zolTest::TempDir dir;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    std::map<QString, pellSentMarks::Print> printed;
};

// Texts, a text of a row identity's form and one that only looks like it: each goes back as
// the very text that came, and only what every store received is reset.
TEST_P(SentRowsMarks, TextKeysReceivedByEveryStoreAreReset) {
    pellSentMarks::SentRows sent;
    sent.BeginStore();
    for (const char* k : {"Store 1", "(1,2)", "(01,2)", "(0,3)", "Store 4   "}) add(sent, QString::fromLatin1(k));
    sent.EndStore();
    sent.BeginStore();
    for (const char* k : {"Store 4", "(0,3)", "(01,2)", "Store 2", "(1,2)"}) add(sent, QString::fromLatin1(k));
    sent.EndStore();
    ASSERT_TRUE(reset(sent, QStringLiteral("Name")));
    EXPECT_EQ(sentNames(), (QStringList{"(0,3)", "(01,2)", "(1,2)", "Store 4"}));
}

// Texts of characters beyond ASCII (a Windows-1252 letter and sign, a character of the
// whole 16 bits) go back as the very texts that came, and only their own rows are reset,
// whether one store received them or two.
TEST_P(SentRowsMarks, TextsBeyondAsciiNameTheirOwnRows) {
    const QString names[] = {QStringLiteral("Stor\u00e9 7"), QStringLiteral("\u20ac 8"), QStringLiteral("\u4e2d\u00ff 9"),
                             QStringLiteral("\u20ad 8"), QStringLiteral("Store \u007f")};
    int n = 6;
    for (const QString& name : names) {
        ++n;
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, "
                                            "Port) VALUES (?, ?, 'Mo', 0, 0, 0, 0)"),
                             {QStringLiteral("%1").arg(n, 4), name}),
                  1);
    }
    for (const int stores : {1, 2}) {
        SCOPED_TRACE(stores);
        ASSERT_GE(M::Execute(QStringLiteral("UPDATE Stores SET PollDays = 'Mo'")), 1);
        printed.clear();
        pellSentMarks::SentRows sent;
        sent.BeginStore();
        for (const QString& k : {names[0], names[1], names[2], names[4], QStringLiteral("Store 1")}) add(sent, k);
        sent.EndStore();
        if (stores == 2) {
            sent.BeginStore();
            for (const QString& k : {names[4], names[2], names[3], names[1], QStringLiteral("Store 1")}) add(sent, k);
            sent.EndStore();
        }
        ASSERT_TRUE(reset(sent, QStringLiteral("Name")));
        QStringList want = stores == 1 ? QStringList{names[0], names[1], names[2], names[4], QStringLiteral("Store 1")}
                                       : QStringList{names[1], names[2], names[4], QStringLiteral("Store 1")};
        want.sort();
        EXPECT_EQ(sentNames(), want);
    }
}

// The engine's row identities (SQLite's numbers, PostgreSQL's "(block,item)"), as the
// selection hands them over: the rows of every identity kept, and no other.
TEST_P(SentRowsMarks, RowIdentitiesNameTheirOwnRows) {
    const QString id = pellSendFiles::KeyColumn(QString());
    ASSERT_FALSE(id.isEmpty());
    std::vector<std::pair<QString, QVariant>> rows;
    M::ReadRows(QStringLiteral("SELECT Name, ") + id + QStringLiteral(" FROM Stores ORDER BY StoreNumber"), {},
                [&](const zolSqlStatement& row) {
                    rows.emplace_back(row.value(0).toString().trimmed(), row.value(1));
                    return true;
                });
    ASSERT_EQ(rows.size(), 6u);
    pellSentMarks::SentRows sent;
    sent.BeginStore();
    for (size_t i = 0; i < rows.size(); ++i)
        if (i != 1) add(sent, rows[i].second, true);
    sent.EndStore();
    ASSERT_FALSE(sent.Empty());
    ASSERT_TRUE(reset(sent, id));
    EXPECT_EQ(sentNames(), (QStringList{"(0,3)", "(01,2)", "(1,2)", "Store 1", "Store 4"}));
}

// A row changed after it was written (its mark set again to what it held), one deleted, one
// whose values differed between two stores: each keeps its mark; an unchanged row and
// one flagged again without a change are marked, found by a key or by the row identity.
// (The print of "(1,2)" in the second store stands for the row as it was read there.)
TEST_P(SentRowsMarks, ARowThatNoLongerHoldsWhatWasSentKeepsItsMark) {
    for (const bool byIdentity : {false, true}) {
        SCOPED_TRACE(byIdentity);
        ASSERT_GE(M::Execute(QStringLiteral("UPDATE Stores SET PollDays = 'Mo', MaxTrys = 0")), 1);
        printed.clear();
        const std::map<QString, pellSentMarks::Print> before = prints();
        std::map<QString, QVariant> identityOf;
        const QString id = pellSendFiles::KeyColumn(QString());
        M::ReadRows(QStringLiteral("SELECT Name, ") + id + QStringLiteral(" FROM Stores"), {}, [&](const zolSqlStatement& row) {
            identityOf[row.value(0).toString().trimmed()] = row.value(1);
            return true;
        });
        auto key = [&](const char* name) { return byIdentity ? identityOf[QString::fromLatin1(name)] : QVariant(QString::fromLatin1(name)); };
        pellSentMarks::SentRows sent;
        sent.BeginStore();
        for (const char* name : {"Store 1", "Store 2", "Store 4", "(0,3)", "(1,2)"}) add(sent, key(name), byIdentity);
        sent.EndStore();
        sent.BeginStore();
        for (const char* name : {"Store 1", "Store 2", "Store 4", "(0,3)"}) add(sent, key(name), byIdentity);
        // The second store got "(1,2)" as it stood after a change.
        sent.Add(key("(1,2)"), before.at(QStringLiteral("name (1,2)")) + 1);
        sent.EndStore();
        ASSERT_EQ(M::Execute(QStringLiteral("UPDATE Stores SET MaxTrys = 5, PollDays = 'Mo' WHERE Name = 'Store 2'")), 1);
        ASSERT_EQ(M::Execute(QStringLiteral("UPDATE Stores SET PollDays = 'Mo' WHERE Name = 'Store 4'")), 1);
        ASSERT_EQ(M::Execute(QStringLiteral("DELETE FROM Stores WHERE Name = '(0,3)'")), 1);
        ASSERT_TRUE(reset(sent, byIdentity ? id : QStringLiteral("Name")));
        // PostgreSQL gives a row a new identity with every update, the same values or not: a
        // row flagged again by identity there goes again.
        const bool moved = byIdentity && GetParam() == QLatin1String("PSQL");
        EXPECT_EQ(sentNames(), (moved ? QStringList{"Store 1"} : QStringList{"Store 1", "Store 4"}));
        ASSERT_EQ(M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, "
                                            "Port) VALUES ('   5', '(0,3)', 'Mo', 0, 0, 0, 0)")),
                  1);
    }
}

TEST(SentRowsTuples, ARowIdentityAndItsNumberGoBothWays) {
    EXPECT_EQ(pellSendFiles::TupleNumber(QStringLiteral("(3,7)")), (qint64(3) << 16) | 7);
    EXPECT_EQ(pellSendFiles::TupleText((qint64(4294967295) << 16) | 65535), QStringLiteral("(4294967295,65535)"));
    for (const char* other : {"3,7", "(3,7", "(a,1)", "(1,65536)", "(-1,2)", "(1,2,3)"})
        EXPECT_EQ(pellSendFiles::TupleNumber(QString::fromLatin1(other)), -1) << other;
}

INSTANTIATE_TEST_SUITE_P(Engines, SentRowsMarks, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
