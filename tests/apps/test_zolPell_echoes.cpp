// Rows that go to a store and come back (the store changes them, or sends its whole table),
// zolPell run as the program at the hub (store 1) and store 12, night after night: what the
// hub owns follows the hub whatever the store's mark, and a text the files cannot carry whole
// is said in the log and never written back over the row that was sent.
#include "zolTwoSitesFixture.h"

#include <gtest/gtest.h>

namespace {

class zolPellEchoes : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(hub, "HUB.TSK", {"HNAMESND TOSTORE=12", "HCODESND TOSTORE=12", "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y", "SNAMESND FROMSTORE=12", "SCODESND FROMSTORE=12",
              "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
    }

    void night() {
        for (const auto& [site, taskList] : {std::pair{&hub, "HUB.TSK"}, {&store, "STORE.TSK"}, {&hub, "RECEIVE.TSK"}}) {
            QFile::remove(site->data + "/PELLLOG.ZOL");
            run(*site, taskList);
            const QString log = QString::fromLatin1(zolTest::readAll(site->data + "/PELLLOG.ZOL"));
            logs[site] += log;
            ASSERT_FALSE(log.contains("Save Failed")) << taskList << ":\n" << log.toStdString();
        }
    }
    QStringList customer(const Site& s, const QString& code) {
        return read(s, "SELECT NameID, ADDRESS, POLL FROM Names WHERE ARCode = '" + code + "'");
    }
    // A text as the site's database holds it, as UTF-8.
    QString fullName(const Site& s, const QString& code) {
        return read(s, "SELECT FullName FROM SalesCode WHERE SalesCode = '" + code + "'").value(0, "(none)");
    }

    std::map<const Site*, QString> logs;
};

// The hub renumbers a customer the store changed the same day: the store's keyed-in change
// stays and goes up, and the number is the hub's at both sites from that night on.
TEST_P(zolPellEchoes, TheHubsNumberWinsForACustomerTheStoreChanged) {
    ASSERT_FALSE(HasFailure());
    exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, BALANCE, STORENUM, POLL) VALUES (480, 'C1', '1 Old Road', 0, 12, 'Y')");
    night();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(customer(hub, "C1").value(0).section('|', 0, 1), "480|1 Old Road");

    exec(hub, "UPDATE Names SET NameID = 500, POLL = 'Y' WHERE ARCode = 'C1'");
    exec(store, "UPDATE Names SET ADDRESS = '9 New Street', POLL = 'Y' WHERE ARCode = 'C1'");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(customer(store, "C1").value(0).section('|', 0, 1), "500|9 New Street");
    EXPECT_EQ(customer(hub, "C1").value(0).section('|', 0, 1), "500|9 New Street");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(customer(store, "C1").value(0).section('|', 0, 1), "500|9 New Street");
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM Names"), QStringList{"1"});
}

// A user's name with a letter the files lack (Ω) and an emoji goes to the store as "?": the
// hub's log says which field of which user, and the store's whole table of users, sent back,
// leaves the hub's own row as it was.
TEST_P(zolPellEchoes, ATextTheFilesCannotCarryIsSaidAndNeverWrittenBackOverTheSender) {
    ASSERT_FALSE(HasFailure());
    const QString name = QString::fromUtf8("Ωmega \xF0\x9F\x98\x80 Clerk");
    QSqlQuery q(db(hub));
    ASSERT_TRUE(q.prepare("INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
                          "VALUES (7, 'OMEGA', 12, ?, 0, 0, 0)")) << q.lastError().text().toStdString();
    q.addBindValue(name);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(fullName(store, "OMEGA"), "?mega ?? Clerk");
    EXPECT_TRUE(logs[&hub].contains("FullName of [")) << logs[&hub].toStdString();
    EXPECT_TRUE(logs[&hub].contains("holds a character the files cannot carry")) << logs[&hub].toStdString();
    EXPECT_EQ(fullName(hub, "OMEGA"), name);
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(fullName(hub, "OMEGA"), name);
    EXPECT_EQ(fullName(store, "OMEGA"), "?mega ?? Clerk");
}

// A customer and a user keyed in at the store with a letter the files lack (Ł) in their code:
// the store sends neither, says so with the row, and keeps them marked; the hub makes no
// "?UKASZ". A "?UKASZ" an older site made and sends under the customer's number is the
// store's own customer come back: the store keeps its row, number and code, and moves
// nothing aside.
TEST_P(zolPellEchoes, AKeyTheFilesCannotCarryIsRefusedWhereItIsSentAndNeverMovesARowAside) {
    ASSERT_FALSE(HasFailure());
    const QString code = QString::fromUtf8("ŁUKASZ");
    for (const char* sql : {"INSERT INTO Names (NameID, ARCode, ADDRESS, BALANCE, STORENUM, POLL) VALUES (41, ?, '1 Road', 0, 12, 'Y')",
                            "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, ResetQ1, ResetQ2, ResetQ3) "
                            "VALUES (9, ?, 12, 'Clerk', 0, 0, 0)"}) {
        QSqlQuery q(db(store));
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        q.addBindValue(code);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, BALANCE, STORENUM, POLL) VALUES (42, 'PLAIN', '2 Road', 0, 12, 'Y')");
    night();
    ASSERT_FALSE(HasFatalFailure());
    const QString& storeLog = logs[&store];
    EXPECT_TRUE(storeLog.contains("Names: [NameID 41, ARCode ?UKASZ] not sent: its ARCode holds a character the files "
                                  "cannot carry (U+0141)"))
        << storeLog.toStdString();
    EXPECT_TRUE(storeLog.contains("] not sent: its SalesCode holds a character the files cannot carry (U+0141)"))
        << storeLog.toStdString();
    EXPECT_FALSE(storeLog.contains("sent as ?")) << storeLog.toStdString();
    EXPECT_EQ(read(hub, "SELECT ARCode FROM Names ORDER BY ARCode"), QStringList{"PLAIN"});
    EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM SalesCode WHERE SalesCode LIKE '%UKASZ'"), QStringList{"0"});
    EXPECT_EQ(read(store, "SELECT NameID, POLL FROM Names ORDER BY NameID"), (QStringList{"41|Y", "42|N"}));

    // An older site's "?UKASZ" under number 41, sent down.
    exec(hub, "INSERT INTO Names (NameID, ARCode, ADDRESS, BALANCE, STORENUM, POLL) VALUES (41, '?UKASZ', '1 Road', 0, 12, 'Y')");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(store, "SELECT NameID FROM Names ORDER BY NameID"), (QStringList{"41", "42"}));
    EXPECT_EQ(read(store, "SELECT COUNT(*) FROM Names WHERE ARCode = '?UKASZ'"), QStringList{"0"});
    QSqlQuery q(db(store));
    ASSERT_TRUE(q.prepare("SELECT NameID FROM Names WHERE ARCode = ?"));
    q.addBindValue(code);
    ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toInt(), 41);
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellEchoes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
