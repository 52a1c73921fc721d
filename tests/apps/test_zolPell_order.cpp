// The order of a sender's packages at its receiver, zolPell run at the hub (store 1) and
// store 12 with the clocks a chain really has (ZOL_CLOCK per run): a store that comes back
// days behind the hub, a date corrected backwards, New Year between the nights. A package
// is known by who made it and its place in its maker's order, never by a clock: the
// receiver ends with the newest of what its sender set, takes the very package again as
// taken, waits for a missing one and then says so every night, and keeps aside, said every
// night until a person acts, one that does not fit.
#include "zolTwoSitesFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class zolPellOrder : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(hub, "HUB.TSK", {"HINVTSND TOSTORE=12 FROMSTORE=1", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        list(store, "STORE.TSK", {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y"});
        list(store, "UP.TSK", {"SNAMESND FROMSTORE=12", pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
        // The first run makes the hub's item tables.
        runAt(hub, "HUB.TSK", "2026-12-01T08:00");
        exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Poll) "
                  "VALUES ('100001', 'MUG', 'Mug', 1, 1, 0, 1, '', 'N')");
    }
    void TearDown() override {
        qunsetenv("ZOL_CLOCK");
        zolTwoSites::TearDown();
    }
    // A run of a list with the site's clock at `when` (yyyy-MM-ddThh:mm); its exit status.
    int runAt(const Site& s, const char* taskList, const QString& when) {
        qputenv("ZOL_CLOCK", when.toLatin1());
        QFile::remove(s.data + "/PELLLOG.ZOL");
        const int status = run(s, taskList);
        lastLog = QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL"));
        logs += "== " + QString(taskList) + " at the " + s.name + ", " + when + ": " + QString::number(status) + "\n" + lastLog;
        return status;
    }
    // The hub sets the mug's price and sends it at `when`.
    void hubSends(int price, const QString& when) {
        exec(hub, QString("UPDATE invt1 SET Price = %1, Poll = 'Y' WHERE SL = '100001'").arg(price));
        runAt(hub, "HUB.TSK", when);
    }
    QStringList price() { return read(store, "SELECT Price FROM invt12 WHERE SL = '100001'"); }
    QStringList waiting(const Site& s, const QString& pattern) { return QDir(s.data).entryList({pattern}, QDir::Files); }
    // The item zips now waiting at the store, moved into `into` (lost on the road, for now).
    QStringList takeAway(const QString& into) {
        QDir().mkpath(into);
        const QStringList names = waiting(store, "HBIV*0012.ZIP");
        for (const QString& n : names) EXPECT_TRUE(QFile::rename(store.data + "/" + n, into + "/" + n));
        return names;
    }
    void bringBack(const QString& from) {
        for (const QString& n : QDir(from).entryList(QDir::Files)) EXPECT_TRUE(QFile::rename(from + "/" + n, store.data + "/" + n));
    }
    QString logs, lastLog;
};

// The hub changes the mug on three nights; the store, off those nights, comes back with a
// clock behind the hub's (two days, across New Year, three days), and takes in the three
// packages at once: it ends with the last price, and nothing is left waiting or aside.
TEST_P(zolPellOrder, AStoreWhoseClockIsDaysBehindTheHubsEndsWithTheHubsLastChange) {
    ASSERT_FALSE(HasFailure());
    struct Case {
        const char* what;
        QStringList hubNights;
        QString storeClock;
    };
    const Case cases[] = {
        {"two days behind", {"2026-12-27T20:00", "2026-12-28T20:00", "2026-12-29T20:00"}, "2026-12-27T23:30"},
        {"across New Year", {"2026-12-30T20:00", "2026-12-31T20:00", "2027-01-01T20:00"}, "2026-12-30T23:30"},
        {"three days behind", {"2027-01-08T20:00", "2027-01-09T20:00", "2027-01-10T20:00"}, "2027-01-07T23:30"},
    };
    int price = 1;
    for (const Case& c : cases) {
        logs.clear();
        for (const QString& night : c.hubNights) hubSends(++price, night);
        ASSERT_EQ(waiting(store, "HBIV*0012.ZIP").size(), 3) << c.what << "\n" << logs.toStdString();
        EXPECT_EQ(runAt(store, "STORE.TSK", c.storeClock), 0) << c.what << "\n" << logs.toStdString();
        EXPECT_EQ(this->price(), QStringList{QString::number(price)}) << c.what << "\n" << logs.toStdString();
        EXPECT_TRUE(waiting(store, "HBIV*").isEmpty()) << c.what << ": " << waiting(store, "HBIV*").join(' ').toStdString();
    }
}

// A sender's date corrected backwards: the hub's from 27 to 25 December, a store's the same
// way. The change sent after the correction is the newest and is applied, that night and
// the nights after, the run exits 0 and nothing is kept aside.
TEST_P(zolPellOrder, APackageMadeAfterItsSendersClockWasSetBackIsApplied) {
    ASSERT_FALSE(HasFailure());
    // The hub's item to the store.
    hubSends(2, "2026-12-27T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-27T21:00"), 0) << logs.toStdString();
    hubSends(3, "2026-12-25T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-27T21:30"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"3"}) << logs.toStdString();
    hubSends(4, "2026-12-26T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-28T21:00"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"4"}) << logs.toStdString();
    EXPECT_TRUE(waiting(store, "HBIV*").isEmpty()) << waiting(store, "HBIV*").join(' ').toStdString();

    // The store's customer to the hub.
    exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
                "(7, 'C7', 'First Street', '555-0100', 'N', 0, 12, 'Y')");
    runAt(store, "UP.TSK", "2026-12-27T21:00");
    EXPECT_EQ(runAt(hub, "RECEIVE.TSK", "2026-12-27T22:00"), 0) << logs.toStdString();
    exec(store, "UPDATE Names SET ADDRESS = 'Second Street', Poll = 'Y' WHERE ARCode = 'C7'");
    runAt(store, "UP.TSK", "2026-12-25T21:00");
    EXPECT_EQ(runAt(hub, "RECEIVE.TSK", "2026-12-27T22:30"), 0) << logs.toStdString();
    EXPECT_EQ(read(hub, "SELECT ADDRESS FROM Names WHERE ARCode = 'C7'"), QStringList{"Second Street"}) << logs.toStdString();
    EXPECT_TRUE(waiting(hub, "STNA*").isEmpty()) << waiting(hub, "STNA*").join(' ').toStdString();
}

// A package brought again after 33 others of its kind were taken in, beyond what the
// receiver remembers of its digests: it was applied, and is removed as such, the run exit 0.
TEST_P(zolPellOrder, APackageBroughtAgainAfterThirtyThreeOthersIsRemovedAsTaken) {
    ASSERT_FALSE(HasFailure());
    QTemporaryDir kept;
    ASSERT_TRUE(kept.isValid());
    hubSends(2, "2026-12-27T20:00");
    for (const QString& n : waiting(store, "HBIV*0012.ZIP")) QFile::copy(store.data + "/" + n, kept.filePath(n));
    ASSERT_EQ(runAt(store, "STORE.TSK", "2026-12-27T21:00"), 0) << logs.toStdString();
    for (int i = 0; i < 33; ++i) hubSends(3 + i, QString("2026-12-28T20:%1").arg(i, 2, 10, QChar('0')));
    ASSERT_EQ(runAt(store, "STORE.TSK", "2026-12-28T21:00"), 0) << logs.toStdString();
    ASSERT_EQ(price(), QStringList{"35"}) << logs.toStdString();
    for (const QString& n : QDir(kept.path()).entryList(QDir::Files)) QFile::copy(kept.filePath(n), store.data + "/" + n);
    logs.clear();
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-29T21:00"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"35"}) << logs.toStdString();
    EXPECT_TRUE(lastLog.contains("Imported Before - Removed")) << logs.toStdString();
    EXPECT_TRUE(waiting(store, "HBIV*").isEmpty()) << waiting(store, "HBIV*").join(' ').toStdString();
}

// A package lost on the road: the ones after it wait in place, said, for three nights, and
// are then said as a failure every night; a person applies the newest without it by the
// name the README gives (…APPLY…), and the nights pass again.
TEST_P(zolPellOrder, AMissingPackageIsWaitedForThenSaidEveryNightUntilAPersonActs) {
    ASSERT_FALSE(HasFailure());
    QTemporaryDir road;
    ASSERT_TRUE(road.isValid());
    hubSends(2, "2026-12-27T20:00");
    ASSERT_EQ(runAt(store, "STORE.TSK", "2026-12-27T21:00"), 0) << logs.toStdString();
    hubSends(3, "2026-12-28T20:00");
    ASSERT_EQ(takeAway(road.path()).size(), 1);
    hubSends(4, "2026-12-29T20:00");
    const QStringList after = waiting(store, "HBIV*0012.ZIP");
    ASSERT_EQ(after.size(), 1);
    for (int night = 1; night <= 5; ++night) {
        const int status = runAt(store, "STORE.TSK", QString("2026-12-%1T21:00").arg(28 + night));
        EXPECT_EQ(status, night <= 3 ? 0 : 1) << "night " << night << "\n" << logs.toStdString();
        EXPECT_TRUE(lastLog.contains("Waits For Package 2 of HBIV0012 from S0001")) << logs.toStdString();
        EXPECT_EQ(lastLog.contains("Bring It, or Apply This One Without It"), night > 3) << logs.toStdString();
        EXPECT_EQ(price(), QStringList{"2"}) << logs.toStdString();
    }
    // The person applies the newest without the lost one.
    ASSERT_TRUE(QFile::rename(store.data + "/" + after.first(), store.data + "/HBIVAPPLY0012.ZIP"));
    logs.clear();
    EXPECT_EQ(runAt(store, "STORE.TSK", "2027-01-03T21:00"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"4"}) << logs.toStdString();
    EXPECT_EQ(runAt(store, "STORE.TSK", "2027-01-04T21:00"), 0) << logs.toStdString();
    EXPECT_FALSE(lastLog.contains("Waits For")) << logs.toStdString();
}

// The hub's book of what it sent is lost, then put back from an older copy: the hub's next
// packages are applied, never taken for ones the store has seen. A package made before the
// book was renewed that comes after the new ones is kept aside and said every night until
// a person removes it.
TEST_P(zolPellOrder, ASendersBookLostOrPutBackNeverReusesANumberAndALatePackageIsKeptAsideForAPerson) {
    ASSERT_FALSE(HasFailure());
    QTemporaryDir road, copy;
    ASSERT_TRUE(road.isValid() && copy.isValid());
    const QString book = hub.data + "/ZIPSTAMP.ZOL";
    hubSends(2, "2026-12-27T20:00");
    ASSERT_TRUE(QFile::copy(book, copy.filePath("ZIPSTAMP.ZOL")));
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-27T21:00"), 0) << logs.toStdString();
    hubSends(3, "2026-12-28T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-28T21:00"), 0) << logs.toStdString();
    // Put back from the copy of the first night.
    ASSERT_TRUE(QFile::remove(book));
    ASSERT_TRUE(QFile::copy(copy.filePath("ZIPSTAMP.ZOL"), book));
    hubSends(4, "2026-12-29T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-29T21:00"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"4"}) << logs.toStdString();
    // Sent, then held on the road; the book lost; the next one arrives first.
    hubSends(5, "2026-12-30T20:00");
    ASSERT_EQ(takeAway(road.path()).size(), 1);
    ASSERT_TRUE(QFile::remove(book));
    hubSends(6, "2026-12-31T20:00");
    EXPECT_EQ(runAt(store, "STORE.TSK", "2026-12-31T21:00"), 0) << logs.toStdString();
    EXPECT_EQ(price(), QStringList{"6"}) << logs.toStdString();
    bringBack(road.path());
    for (int night = 1; night <= 2; ++night) {
        EXPECT_EQ(runAt(store, "STORE.TSK", QString("2027-01-0%1T21:00").arg(night)), 1) << logs.toStdString();
        EXPECT_TRUE(lastLog.contains(night == 1 ? "Sender's Book Was Renewed - Kept as HBIV0012.ERROR"
                                                : "HBIV0012.ERROR Kept Aside For a Person"))
            << logs.toStdString();
        EXPECT_EQ(price(), QStringList{"6"}) << logs.toStdString();
    }
    const QStringList aside = waiting(store, "HBIV*.ERROR");
    ASSERT_EQ(aside.size(), 1) << logs.toStdString();
    ASSERT_TRUE(QFile::remove(store.data + "/" + aside.first()));
    EXPECT_EQ(runAt(store, "STORE.TSK", "2027-01-03T21:00"), 0) << logs.toStdString();
    EXPECT_TRUE(lastLog.contains("No Longer Kept Aside")) << logs.toStdString();
    EXPECT_EQ(runAt(store, "STORE.TSK", "2027-01-04T21:00"), 0) << logs.toStdString();
    EXPECT_FALSE(lastLog.contains("Kept Aside")) << logs.toStdString();
}

// Stores 13 and 14 send direct transfers to store 12, store 14's clock five minutes slow:
// its transfer, stamped before store 13's and arriving after store 13's was taken in, is
// taken in too (each sender's order is its own), and both reach store 12, the runs exit 0.
TEST_P(zolPellOrder, DirectTransfersOfTwoStoresWithClocksApartBothReachTheirStore) {
    ASSERT_FALSE(HasFailure());
    Site s13, s14;
    for (auto [s, number] : {std::pair{&s13, 13}, {&s14, 14}}) {
        makeSite(*s, "store" + QString::number(number), GetParam() == QLatin1String("PSQL"));
        ASSERT_FALSE(HasFailure());
        seed(*s, number, "N");
        list(*s, "DIRECT.TSK", {"SXFDSND TOSTORE=12", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        // A transfer of five mugs to store 12, sent directly.
        runAt(*s, "DIRECT.TSK", "2026-12-27T08:00");
        exec(*s, QString("INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, ToStore, "
                         "PO, Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) VALUES ('X%1', '%1', 1, 0, "
                         "'MUG', 0, 5, '12', '', '', '', '', 'D', 1, 'Y', '', '')")
                     .arg(number));
    }
    list(store, "DIRECTIN.TSK", {"SXFDRCV"});
    EXPECT_EQ(runAt(s13, "DIRECT.TSK", "2026-12-27T22:00"), 0) << logs.toStdString();
    EXPECT_EQ(runAt(store, "DIRECTIN.TSK", "2026-12-27T22:02"), 0) << logs.toStdString();
    EXPECT_EQ(runAt(s14, "DIRECT.TSK", "2026-12-27T21:55"), 0) << logs.toStdString();
    EXPECT_EQ(runAt(store, "DIRECTIN.TSK", "2026-12-27T22:04"), 0) << logs.toStdString();
    EXPECT_EQ(read(store, "SELECT XferID, TRIM(FromStore) FROM INVTXFER ORDER BY XferID"), (QStringList{"X13|13", "X14|14"}))
        << logs.toStdString();
    EXPECT_TRUE(waiting(store, "HBXD*").isEmpty()) << waiting(store, "HBXD*").join(' ').toStdString();
    for (const QString& name : {QString("road-store13"), QString("road-store14")})
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name).close();
            QSqlDatabase::removeDatabase(name);
        }
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellOrder, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
