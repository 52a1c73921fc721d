// The order of packages over nights that are not all alike, zolPell run as the program at the
// hub (store 1) and store 12, each run on a clock of its own (ZOL_CLOCK): a store that misses
// a night, a send repeated within its minute, a later send of the same night. Whatever the
// order the nights give, a site ends with the newest of what the other site set, and a row
// the sending site changed is never set back by what the other site sends in return.
#include "zolTwoSitesFixture.h"

#include <gtest/gtest.h>

namespace {

class zolPellOrder : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        const bool pg = GetParam() == QLatin1String("PSQL");
        makeSite(hub, "hub", pg);
        makeSite(store, "store", pg);
        if (HasFailure()) return;
        seed(hub, 1, "H");
        seed(store, 12, "N");
        list(hub, "HUB.TSK",
             {"HINVTSND TOSTORE=12 FROMSTORE=1 SENDNOTES=Y", "HUPCSND TOSTORE=12", "HCODESND TOSTORE=12",
              "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SCODESND FROMSTORE=12",
              "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
    }
    void TearDown() override {
        qunsetenv("ZOL_CLOCK");
        zolTwoSites::TearDown();
    }
    // A run of a list with both sites' clocks at `when` (day of January 2027, hh:mm).
    void runAt(const Site& s, const char* taskList, int day, const char* hhmm) {
        qputenv("ZOL_CLOCK", QString("2027-01-%1T%2:00").arg(day, 2, 10, QChar('0')).arg(hhmm).toLatin1());
        QFile::remove(s.data + "/PELLLOG.ZOL");
        run(s, taskList);
        const QString log = QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL"));
        logs += "== " + QString(taskList) + " at the " + s.name + ", day " + QString::number(day) + " " + hhmm + "\n" + log;
        EXPECT_FALSE(log.contains("Save Failed")) << taskList << ":\n" << log.toStdString();
    }
    QString logs;
};

// The hub's price of an item changes on a night the store misses, again in a send repeated
// within the same minute, and once more a minute later; its user's name changes on the
// missed night. The store then runs two nights: it ends with the last price, and the
// user's whole table that the store sends back each night carries the hub's newer name
// back to the hub instead of the older one.
TEST_P(zolPellOrder, TheNewestPackageIsTheLastAppliedAfterAMissedNightAndASendRepeatedInItsMinute) {
    ASSERT_FALSE(HasFailure());
    runAt(hub, "HUB.TSK", 1, "08:00");  // makes the hub's tables of items
    exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Poll) "
              "VALUES ('100001', 'MUG', 'Mug', 1, 10, 0, 1, '', 'Y')");
    exec(hub, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, ShortCut, FullName, Status, ResetQ1, ResetQ2, ResetQ3) "
              "VALUES (7, 'CLERK7', 12, 'K7', 'Ann First', 'A', 0, 0, 0)");
    // Night 1: the store's machine is off; what the hub sent waits in its folder.
    runAt(hub, "HUB.TSK", 1, "20:00");
    runAt(hub, "RECEIVE.TSK", 1, "22:00");
    // Day 2: the hub changes both; its night sends three times, twice within one minute.
    exec(hub, "UPDATE invt1 SET Price = 15, Poll = 'Y' WHERE SL = '100001'");
    exec(hub, "UPDATE SalesCode SET FullName = 'Ann Second' WHERE SalesCode = 'CLERK7'");
    runAt(hub, "HUB.TSK", 2, "20:00");
    exec(hub, "UPDATE invt1 SET Price = 16, Poll = 'Y' WHERE SL = '100001'");
    runAt(hub, "HUB.TSK", 2, "20:00");
    exec(hub, "UPDATE invt1 SET Price = 17, Poll = 'Y' WHERE SL = '100001'");
    runAt(hub, "HUB.TSK", 2, "20:01");
    runAt(store, "STORE.TSK", 2, "21:00");
    runAt(hub, "RECEIVE.TSK", 2, "22:00");
    // Night 3: nothing changed; whatever was kept back goes now.
    runAt(hub, "HUB.TSK", 3, "20:00");
    runAt(store, "STORE.TSK", 3, "21:00");
    runAt(hub, "RECEIVE.TSK", 3, "22:00");

    EXPECT_EQ(read(store, "SELECT Price FROM invt12 WHERE SL = '100001'"), QStringList{"17"}) << logs.toStdString();
    EXPECT_EQ(read(hub, "SELECT FullName FROM SalesCode WHERE SalesCode = 'CLERK7'"), QStringList{"Ann Second"})
        << logs.toStdString();
    EXPECT_EQ(read(store, "SELECT FullName FROM SalesCode WHERE SalesCode = 'CLERK7'"), QStringList{"Ann Second"})
        << logs.toStdString();
    // Nothing is left waiting or put aside where no run takes it.
    for (const Site* s : {&hub, &store})
        EXPECT_TRUE(QDir(s->data).entryList({"*OLD", "*.ERROR"}, QDir::Files).isEmpty())
            << s->name.toStdString() << ": " << QDir(s->data).entryList({"*OLD", "*.ERROR"}, QDir::Files).join(' ').toStdString();
}

// An item given a bar code and a note on a night the store misses, then a new stock number
// (its note and bar code moved with it) the next day: the store takes the two nights in
// the order the hub made them, and ends with the note and the bar code under the new
// number only, no save failing on the way.
TEST_P(zolPellOrder, AnItemRenumberedAfterAMissedNightKeepsItsNotesAndBarCodesUnderTheNewNumber) {
    ASSERT_FALSE(HasFailure());
    runAt(hub, "HUB.TSK", 1, "08:00");  // makes the hub's tables of items
    exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Notes, Poll) "
              "VALUES ('00000001', 'MUG', 'Mug', 1, 10, 0, 1, '', 'Y', 'Y')");
    exec(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('I', '00000001', '0001', 60, 'Handle')");
    exec(hub, "INSERT INTO UPC1 (SL, UPC, LABEL, POLL, InvUID) VALUES ('00000001', '0999', 'Mug code', 'Y', 1)");
    runAt(hub, "HUB.TSK", 1, "20:00");  // the store's machine is off
    exec(hub, "UPDATE invt1 SET SL = '00000091', Poll = 'Y' WHERE RecordNum = 1");
    exec(hub, "UPDATE Notes SET REFCODE = '00000091' WHERE FILECODE = 'I' AND REFCODE = '00000001'");
    exec(hub, "UPDATE UPC1 SET SL = '00000091', POLL = 'Y' WHERE SL = '00000001'");
    runAt(hub, "HUB.TSK", 2, "20:00");
    runAt(store, "STORE.TSK", 2, "21:00");
    EXPECT_EQ(read(store, "SELECT SL FROM invt12"), QStringList{"00000091"}) << logs.toStdString();
    EXPECT_EQ(read(store, "SELECT REFCODE, NOTETEXT FROM Notes WHERE FILECODE = 'I'"), QStringList{"00000091|Handle"})
        << logs.toStdString();
    EXPECT_EQ(read(store, "SELECT SL, UPC FROM UPC12"), QStringList{"00000091|0999"}) << logs.toStdString();
    EXPECT_TRUE(QDir(store.data).entryList({"*.ERROR"}, QDir::Files).isEmpty())
        << QDir(store.data).entryList({"*.ERROR"}, QDir::Files).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellOrder, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
