// The call list and the polling status, on a real Stores table (SQLite and PostgreSQL).
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCallList.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellPolling_Status_ops.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QSqlQuery>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace S = pellPolling_Status_ops;

// Values for one row of Stores. Tests fill it by position, so the field order matters; a store
// that doesn't name maxTrys gets 3.
struct Row {
    QString number, method, after, before, ip;
    int maxTrys = 3;
    QString lastDate, lastTime;
};

// Runs each test once per database engine. The modules under test keep their state in globals, so
// SetUp and TearDown both clear them, or one test's stores and status would reach the next.
class PollingStatus : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        pellGlobal::Reset();
        S::reset();
        pellCallList::reset();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        goDataPath().setDataPath(dir.path());
        // The raw pointer is only for access. Ownership passes to install through the unique_ptr,
        // so the fixture must not delete it.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        zolEngineTest::configureDatabase(GetParam(), dir.path(), QStringLiteral("zolpoll"));
        // The tables have to be registered, and the database configured, before OpenAllTables can
        // open them.
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        // display is a member and dies with the fixture, so the display it replaces is kept and
        // put back in TearDown; otherwise the global would point at a destroyed object.
        pellDisplayInstalled = pellDisplay::install(&display);
        zolDBRK_Store::module().reset();
        zolDBRK_Common::module().reset();
        // The hook notes the length of each pause in milliseconds, which lets tests compare
        // exactly which pauses were asked for.
        S::SetPauseForTests([this](int ms) { pauses << ms; });
    }
    void TearDown() override {
        pellDisplay::install(pellDisplayInstalled);
        S::reset();
        pellCallList::reset();
        ZolDBRK_MSDE::reset();
        // TearDown runs even when SetUp ends early, so previous may still be null here.
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
    }
    // Number is stored exactly as given, so callers pad it to four characters themselves. A failed
    // ASSERT here leaves only this helper; the test goes on.
    void add(const Row& r) {
        ASSERT_EQ(ZolDBRK_MSDE::Execute(
                      QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollMethod, PollAfter, PollBefore, IPAddress, "
                                     "MaxTrys, LastDate, LastTime, Attempts, Hub, Port, Comment) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '')"),
                      {r.number, QStringLiteral("Store ") + r.number.trimmed(), r.method, r.after, r.before, r.ip,
                       r.maxTrys, r.lastDate, r.lastTime}),
                  1);
    }
    QString column(const QString& number, const char* name) {
        QSqlQuery q(ZolDBRK_MSDE::goConnection());
        q.prepare(QStringLiteral("SELECT %1 FROM Stores WHERE StoreNumber = ?").arg(QLatin1String(name)));
        q.addBindValue(number);
        if (!q.exec() || !q.next()) return QStringLiteral("<none>");
        return q.value(0).toString();
    }
    QString logText() const { return QString::fromLatin1(zolTest::readAll(dir.file("PELLLOG.ZOL"))); }

    zolTest::TempDir dir;
    // A window on screen in an attended run: the pauses apply.
    pellMemoryDisplay display{true};
    pellDisplay* pellDisplayInstalled = nullptr;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    QList<int> pauses;
};

// Of four stores, store 3 drops out for its other letter and store 1 because it is this site,
// which leaves 2 and 12 in that order.
TEST_P(PollingStatus, CallListTakesTheOtherStoresOfTheLetter) {
    add({"   1", "T", "100", "600", "10.0.0.1"});
    add({"   2", "T", "2200", "0600", "store-two.example.com.au.local", 12});  // 30 characters
    add({"   3", "I", "100", "600", "10.0.0.3"});
    add({"  12", "T", "0030", "0500", "10.0.0.12", 5});
    zolDBRK_Common::gCommonRec.StoreNumber = 1;  // this site is store 1, also "T"
    ASSERT_TRUE(pellCallList::SelectStoresToPoll("T"));
    ASSERT_EQ(pellCallList::goPollList.size(), 2);
    ASSERT_EQ(pellCallList::gaPollStores.size(), 2u);
    const auto& two = *pellCallList::goPollList.value(0);
    EXPECT_EQ(two.Store(), "0002");
    EXPECT_EQ(two.StartTime(), "2200");
    EXPECT_EQ(two.EndTime(), "0600");
    EXPECT_EQ(two.MaxTrys(), "1");  // 12 kept as its first character
    // The phone field is 25 characters wide: the 30-character address loses its last five
    // ("local"), and a shorter one such as store 12's is filled with blanks.
    EXPECT_EQ(two.Phone(), "store-two.example.com.au.");
    const auto& twelve = *pellCallList::goPollList.value(1);
    EXPECT_EQ(twelve.Store(), "0012");
    EXPECT_EQ(twelve.StartTime(), "0030");
    EXPECT_EQ(twelve.MaxTrys(), "5");
    EXPECT_EQ(twelve.Phone(), QString("10.0.0.12").leftJustified(25));
    // Both lists hold the same object, so a change made through one is seen through the other.
    EXPECT_EQ(pellCallList::gaPollStores[1].get(), pellCallList::goPollList.value(1).get());

    // A selection that finds nothing must also empty the list left by the previous one.
    EXPECT_FALSE(pellCallList::SelectStoresToPoll("S"));
    EXPECT_TRUE(pellCallList::goPollList.isEmpty());
    EXPECT_EQ(display.activity.last(), "No Stores Found To Poll");
    EXPECT_TRUE(logText().contains("No Stores Found To Poll"));
}

TEST_P(PollingStatus, ManualStoreWrittenWithOrWithoutLeadingZerosSavesTheSameRow) {
    add({"  12", "T", "100", "600", ""});
    for (const QString& manual : {QStringLiteral("0012"), QStringLiteral("12")}) {
        // A fresh status for each spelling, so the second round can't pass on what the first left
        // in memory; the Comment is cleared below for the same reason.
        S::goPolling_Status = PollingStatusRecord{};
        S::SetManualStatus(manual, "20261214", 930);
        EXPECT_TRUE(S::SaveStorePolling(manual, manual)) << manual.toStdString();
        EXPECT_EQ(column("  12", "Comment").trimmed(), "Manual: 12/14/2026") << manual.toStdString();
        ZolDBRK_MSDE::Execute(QStringLiteral("UPDATE Stores SET Comment = '' WHERE StoreNumber = '  12'"));
    }
    // The key is right-aligned in four characters: leading zeros go, so "0012" becomes "12" and
    // then two blanks and "12". A lone "0" keeps its digit, and a blank inside the number is
    // dropped.
    EXPECT_EQ(S::StoreKey("0012"), "  12");
    EXPECT_EQ(S::StoreKey(" 12 "), "  12");
    EXPECT_EQ(S::StoreKey("0"), "   0");
    EXPECT_EQ(S::StoreKey("A 1"), "  A1");
}

TEST_P(PollingStatus, AutomaticMarksReachTheRow) {
    add({"   7", "T", "100", "600", "", 3, "20261201", "0815    "});
    QString last;
    // The store number is the second argument here but the first in SaveStorePolling.
    ASSERT_TRUE(S::LoadStorePolling("", "7", last));
    EXPECT_EQ(last, "   7");
    EXPECT_EQ(S::goPolling_Status.LastDate, "20261201");
    EXPECT_EQ(S::goPolling_Status.LastTime, "0815");
    EXPECT_EQ(S::goPolling_Status.Attempts, "0");
    EXPECT_EQ(pauses, (QList<int>{1000}));

    // The fifth attempt is recorded as 3, because the count stops at the row's MaxTrys.
    S::MarkFailure("", "No answer", "20261214", 5);  // MaxTrys 3
    EXPECT_EQ(S::goPolling_Status.Attempts, "3");
    EXPECT_EQ(S::goPolling_Status.Success, "N");
    EXPECT_EQ(S::goPolling_Status.Message, QString("No answer").leftJustified(20));
    ASSERT_TRUE(S::SaveStorePolling("7", ""));
    EXPECT_EQ(column("   7", "Attempts"), "3");
    EXPECT_EQ(column("   7", "success"), "N");
    EXPECT_EQ(column("   7", "AttemptDate"), "20261214");
    EXPECT_EQ(column("   7", "Comment").trimmed(), "No answer");

    // The same store again keeps the status; a success then copies Attempts "0" as 1.
    S::goPolling_Status.Attempts = "0";
    // "0007" and "7" lead to the same key, so this counts as the same store.
    ASSERT_TRUE(S::LoadStorePolling("", "0007", last));
    EXPECT_EQ(S::goPolling_Status.Success, "N");
    // 3600 to 3725 is 125 seconds, hence 00:02:05 below.
    S::goPolling_Status.StartSeconds = 3600;
    S::goPolling_Status.EndSeconds = 3600 + 2 * 60 + 5;
    S::MarkSuccess("20261215", 930);
    EXPECT_EQ(S::goPolling_Status.Elapsed, "00:02:05");
    // The time is filled on the right to four characters, not given a leading zero.
    EXPECT_EQ(S::goPolling_Status.LastTime, "930 ");
    ASSERT_TRUE(S::SaveStorePolling("7", ""));
    EXPECT_EQ(column("   7", "Attempts"), "1");
    EXPECT_EQ(column("   7", "success"), "Y");
    EXPECT_EQ(column("   7", "LastDate"), "20261215");
    EXPECT_EQ(column("   7", "LastTime").trimmed(), "930");
}

TEST_P(PollingStatus, MissingStoreIsNotFoundAndNothingIsSaved) {
    QString last = "x";
    EXPECT_FALSE(S::LoadStorePolling("", "44", last));
    // A failed load leaves the caller's last store as it was.
    EXPECT_EQ(last, "x");
    EXPECT_EQ(pauses, (QList<int>{2000}));
    EXPECT_FALSE(S::SaveStorePolling("44", ""));
    // With a store in the first argument MarkFailure changes nothing: the message stays the
    // earlier one, 20 characters long, and Success stays empty.
    S::MarkFailure("12", "ignored", "20261214", 2);
    EXPECT_EQ(S::goPolling_Status.Message, "M-POLL: Receiving st");
    EXPECT_TRUE(S::goPolling_Status.Success.isEmpty());
}

// The pauses after the row is read are for a person watching the poll: an unattended run
// (modes "U" and "UA") or a run without a window reads the row, found or not, and goes
// straight on, as it does after a status line.
TEST_P(PollingStatus, TheRowsPausesAreTakenOnlyWhereAPersonWatches) {
    add({"   7", "T", "100", "600", "", 3, "20261201", "0815    "});
    pellMemoryDisplay noWindow(false);
    // The expected pauses for a store that is found and for one that is missing, under one mode
    // and display.
    struct Case {
        const char* mode;
        pellDisplay* display;
        std::vector<int> found, missing;
    };
    // QList's own comparison hands memcmp a null pointer for a list never filled.
    const auto taken = [this] { return std::vector<int>(pauses.cbegin(), pauses.cend()); };
    const Case cases[] = {
        {"B", &display, {1000}, {2000}},
        {"P", &display, {1000}, {2000}},
        {"U", &display, {}, {}},
        {"UA", &display, {}, {}},
        {"B", &noWindow, {}, {}},
        {"B", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.display == &display ? " with a window" : " without a window"));
        pellGlobal::goPoll_Parameter.Mode = QLatin1String(c.mode);
        pellDisplay::install(c.display);
        QString last;
        // Cleared before each load, so the two lists of pauses are compared separately.
        pauses.clear();
        EXPECT_TRUE(S::LoadStorePolling("", "7", last));
        EXPECT_EQ(last, "   7");
        EXPECT_EQ(taken(), c.found);
        pauses.clear();
        EXPECT_FALSE(S::LoadStorePolling("", "44", last));
        EXPECT_EQ(taken(), c.missing);
    }
    // noWindow is local and is gone before TearDown runs, so the fixture's display goes back in
    // first.
    pellDisplay::install(&display);
}

INSTANTIATE_TEST_SUITE_P(Engines, PollingStatus, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names.
                             return i.param == QLatin1String("PSQL") ? std::string("PostgreSQL") : std::string("SQLite");
                         });

// From 23:59 (86340) to 00:01 (60) the end is smaller than the start, so a day of 86400 is added:
// 86460 - 86340 = 120 seconds.
TEST(PollingTiming, ElapsedAcrossMidnightCountsTheDay) {
    S::goPolling_Status.StartSeconds = 23 * 3600 + 59 * 60;
    S::goPolling_Status.EndSeconds = 60;
    EXPECT_EQ(S::ElapsedText(), "00:02:00");
    // There is no fixture here to clear the global status afterwards.
    S::reset();
}

}  // namespace
