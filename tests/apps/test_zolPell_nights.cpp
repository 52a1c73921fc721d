// Nights of the exchange road, zolPell run as the program at the hub (store 1) and store 12
// as a night runs them: the hub sends (HUB.TSK), the store takes in what arrived and then
// sends its own changes (STORE.TSK: SALLRCV first, then its uploads, then the copy into the
// hub's folder), the hub takes in what the store sent (RECEIVE.TSK: HALLRCV). What a site
// changes during the day must survive the night at both sites, whichever side changed it,
// and whatever the order the nights give (each run on a clock of its own, ZOL_CLOCK), a site
// ends with the newest of what the other site set.
#include "zolTwoSitesFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class zolPellNights : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(hub, "HUB.TSK",
             {"HNAMESND TOSTORE=12 SENDNOTES=Y", "HINVTSND TOSTORE=12 FROMSTORE=1 SENDNOTES=Y", "HUPCSND TOSTORE=12",
              "HCODESND TOSTORE=12", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SNAMESND FROMSTORE=12 SENDNOTES=Y",
              "SINVTSND FROMSTORE=12", "SCODESND FROMSTORE=12", pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
    }
    void TearDown() override {
        qunsetenv("ZOL_CLOCK");
        zolTwoSites::TearDown();
    }
    // A run of a list with the sites' clock at `when` (day of January 2027, hh:mm): a store
    // that misses a night, a send repeated within its minute, a later send of the same night.
    void runAt(const Site& s, const char* taskList, int day, const char* hhmm) {
        qputenv("ZOL_CLOCK", QString("2027-01-%1T%2:00").arg(day, 2, 10, QChar('0')).arg(hhmm).toLatin1());
        QFile::remove(s.data + "/PELLLOG.ZOL");
        run(s, taskList);
        const QString log = QString::fromLatin1(zolTest::readAll(s.data + "/PELLLOG.ZOL"));
        logs += "== " + QString(taskList) + " at the " + s.name + ", day " + QString::number(day) + " " + hhmm + "\n" + log;
        EXPECT_FALSE(log.contains("Save Failed")) << taskList << ":\n" << log.toStdString();
    }
    QString logs;
    // The night of `day` at its usual hours: the hub sends, the store takes in and sends, the
    // hub takes in.
    void nightOn(int day) {
        runAt(hub, "HUB.TSK", day, "20:00");
        runAt(store, "STORE.TSK", day, "21:00");
        runAt(hub, "RECEIVE.TSK", day, "22:00");
    }
    // The hub's tables of items made by a first run, and item 100001 at 10.00 marked to go.
    void hubWithAMug() {
        runAt(hub, "HUB.TSK", 1, "08:00");
        exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Poll) "
                  "VALUES ('100001', 'MUG', 'Mug', 1, 10, 0, 1, '', 'Y')");
    }

    void night() {
        for (const auto& [site, taskList] : {std::pair{&hub, "HUB.TSK"}, {&store, "STORE.TSK"}, {&hub, "RECEIVE.TSK"}}) {
            QFile::remove(site->data + "/PELLLOG.ZOL");
            const int status = run(*site, taskList);
            const QString log = QString::fromLatin1(zolTest::readAll(site->data + "/PELLLOG.ZOL"));
            // A night with nothing of a kind to send or take in ends non-zero; it is the rows
            // that tell what the night did.
            (void)status;
            ASSERT_FALSE(log.contains("Save Failed")) << taskList << ":\n" << log.toStdString();
        }
    }

    // A customer as both sites are compared: what the store keys in and the hub's balance.
    QStringList customer(const Site& s, const QString& code) {
        return read(s, "SELECT NameID, ADDRESS, PHONE, NOTES, BALANCE FROM Names WHERE ARCode = '" + code + "'");
    }
    QStringList notes(const Site& s, const QString& code) {
        return read(s, "SELECT LINENUM, NOTETEXT FROM Notes WHERE FILECODE = 'N' AND REFCODE = '" + code +
                           "' ORDER BY LINENUM");
    }
    QString poll(const Site& s, const QString& code) {
        const QStringList p = read(s, "SELECT POLL FROM Names WHERE ARCode = '" + code + "'");
        return p.isEmpty() ? QString("(none)") : p.first();
    }
};

// A customer the store made reaches the hub, which sends it back in its next package: the
// store's change of the next day is neither undone by that package nor kept from the hub.
// A change the hub makes to a customer the store leaves alone still reaches the store; where
// both change the same customer, the store's keyed-in values win (the hub takes them from
// every upload) and the hub's own figures (balance, number) win (the hub keeps them).
TEST_P(zolPellNights, AStoresChangeToItsOwnCustomerSurvivesTheHubsEchoOfIt) {
    ASSERT_FALSE(HasFailure());
    const QString mine = "S3UBVIBFZWIZCBN", hubs = "HUBCUST", both = "BOTHCUST";
    exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
                "(7, '" + mine + "', '1 Old Road', '555-0100', 'N', 0, 12, 'Y'), "
                "(8, '" + both + "', '2 Old Road', '555-0200', 'N', 0, 12, 'Y')");
    exec(store, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                "('N', '" + mine + "', '0001', 60, 'Old note')");
    exec(hub, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
              "(3, '" + hubs + "', '3 Hub Road', '555-0300', 'N', 0, 1, 'Y')");
    night();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(customer(hub, mine), QStringList{"7|1 Old Road|555-0100|N|0"});
    ASSERT_EQ(customer(store, hubs), QStringList{"3|3 Hub Road|555-0300|N|0"});
    ASSERT_EQ(notes(hub, mine), QStringList{"0001|Old note"});

    // The day: the store changes its customers, the hub changes its own and one of the store's.
    exec(store, "UPDATE Names SET ADDRESS = '9 New Street', PHONE = '555-0199', NOTES = 'Y', POLL = 'Y' "
                "WHERE ARCode IN ('" + mine + "', '" + both + "')");
    exec(store, "UPDATE Notes SET NOTETEXT = 'New note' WHERE REFCODE = '" + mine + "'");
    exec(store, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                "('N', '" + mine + "', '0002', 60, 'Second line')");
    exec(hub, "UPDATE Names SET PHONE = '555-0333', POLL = 'Y' WHERE ARCode = '" + hubs + "'");
    exec(hub, "UPDATE Names SET ADDRESS = '8 Hub Street', BALANCE = 40, POLL = 'Y' WHERE ARCode = '" + both + "'");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(customer(store, mine), QStringList{"7|9 New Street|555-0199|Y|0"});
    EXPECT_EQ(customer(hub, mine), QStringList{"7|9 New Street|555-0199|Y|0"});
    EXPECT_EQ(notes(store, mine), (QStringList{"0001|New note", "0002|Second line"}));
    EXPECT_EQ(notes(hub, mine), (QStringList{"0001|New note", "0002|Second line"}));
    EXPECT_EQ(customer(store, hubs), QStringList{"3|3 Hub Road|555-0333|N|0"});
    EXPECT_EQ(customer(hub, both), QStringList{"8|9 New Street|555-0199|Y|40"});

    // The hub sends back what it took in; the store, which changed nothing since, takes it,
    // and both sites then hold the same customers with nothing left to send.
    night();
    ASSERT_FALSE(HasFatalFailure());
    for (const QString& code : {mine, hubs, both}) {
        EXPECT_EQ(customer(store, code), customer(hub, code)) << code.toStdString();
        EXPECT_NE(poll(store, code), "Y") << code.toStdString();
    }
    EXPECT_EQ(customer(store, both), QStringList{"8|9 New Street|555-0199|Y|40"});
    EXPECT_EQ(notes(store, mine), notes(hub, mine));
}

// The hub sends its own items, which a store's upload never changes (the hub keeps each
// store's items in a table of that store's). An item the store changed during the day and the
// hub changed too is merged at the store, the hub's text with the store's own place; that
// place, not yet uploaded, still goes to the hub's table of the store's items.
TEST_P(zolPellNights, AStoresChangeToAnItemTheHubAlsoChangedStillGoesUp) {
    ASSERT_FALSE(HasFailure());
    // The hub's first send makes its table of items.
    run(hub, "HUB.TSK");
    exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Poll) "
              "VALUES ('100001', 'MUG', 'Mug', 1, 2.5, 0, 1, '', 'Y')");
    night();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(read(store, "SELECT Description, LocFront, Poll FROM invt12"), QStringList{"Mug||N"});

    exec(store, "UPDATE invt12 SET LocFront = 'A-07', Poll = 'Y' WHERE SL = '100001'");
    exec(hub, "UPDATE invt1 SET Description = 'Blue mug', Poll = 'Y' WHERE SL = '100001'");
    night();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(store, "SELECT Description, LocFront FROM invt12"), QStringList{"Blue mug|A-07"});
    EXPECT_EQ(read(hub, "SELECT Description, LocFront FROM invt0012"), QStringList{"Blue mug|A-07"});
    EXPECT_NE(read(store, "SELECT Poll FROM invt12"), QStringList{"Y"}) << "sent";
}

// The hub's price of an item changes on a night the store misses, again in a send repeated
// within the same minute, and once more a minute later; its user's name changes on the
// missed night. The store then runs two nights: it ends with the last price, and the
// user's whole table that the store sends back each night carries the hub's newer name
// back to the hub instead of the older one.
TEST_P(zolPellNights, TheNewestPackageIsTheLastAppliedAfterAMissedNightAndASendRepeatedInItsMinute) {
    ASSERT_FALSE(HasFailure());
    hubWithAMug();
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
    nightOn(3);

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

// A package arrives again after it was taken in (a sender that died before it saw the
// receipt sends it once more, an SFTP server that kept it hands it over again), or a
// package lost on its way comes late: none is applied over what a newer one set, at the
// store (the hub's items) or at the hub (the store's customers). The very package taken in
// before is removed; the packages made after the lost one wait for it, said, and go in
// after it when it comes.
TEST_P(zolPellNights, APackageThatComesAgainOrLateIsNeverAppliedOverANewerOne) {
    ASSERT_FALSE(HasFailure());
    QTemporaryDir kept;
    ASSERT_TRUE(kept.isValid());
    // The zips of `pattern` now in the site's folder, copied aside into `into`.
    const auto keep = [&](const Site& s, const QString& pattern, const QString& into) {
        QDir().mkpath(kept.filePath(into));
        const QStringList names = QDir(s.data).entryList({pattern}, QDir::Files);
        for (const QString& n : names) QFile::copy(s.data + "/" + n, kept.filePath(into) + "/" + n);
        return names;
    };
    const auto bringBack = [&](const Site& s, const QString& from) {
        for (const QString& n : QDir(kept.filePath(from)).entryList(QDir::Files))
            QFile::copy(kept.filePath(from) + "/" + n, s.data + "/" + n);
    };
    hubWithAMug();
    exec(store, "INSERT INTO Names (NameID, ARCode, ADDRESS, PHONE, NOTES, BALANCE, STORENUM, POLL) VALUES "
                "(7, 'C7', 'First Street', '555-0100', 'N', 0, 12, 'Y')");
    // Night 1, whose packages are kept aside as they arrived.
    runAt(hub, "HUB.TSK", 1, "20:00");
    ASSERT_FALSE(keep(store, "HBIV*0012.ZIP", "first-at-store").isEmpty());
    runAt(store, "STORE.TSK", 1, "21:00");
    ASSERT_FALSE(keep(hub, "STNA*0012.ZIP", "first-at-hub").isEmpty());
    runAt(hub, "RECEIVE.TSK", 1, "22:00");
    // Day 2: a send of the morning is lost on its way; the night's sends arrive.
    exec(hub, "UPDATE invt1 SET Price = 12, Poll = 'Y' WHERE SL = '100001'");
    runAt(hub, "HUB.TSK", 2, "08:00");
    ASSERT_FALSE(keep(store, "HBIV*0012.ZIP", "lost-at-store").isEmpty());
    for (const QString& n : QDir(store.data).entryList({"HB*0012.ZIP"}, QDir::Files)) QFile::remove(store.data + "/" + n);
    exec(hub, "UPDATE invt1 SET Price = 15, Poll = 'Y' WHERE SL = '100001'");
    exec(store, "UPDATE Names SET ADDRESS = 'Second Street', Poll = 'Y' WHERE ARCode = 'C7'");
    nightOn(2);
    ASSERT_EQ(read(store, "SELECT Price FROM invt12 WHERE SL = '100001'"), QStringList{"10"}) << logs.toStdString();
    ASSERT_TRUE(logs.contains("Waits For Package 2 of HBIV0012 from S0001")) << logs.toStdString();
    ASSERT_EQ(read(hub, "SELECT ADDRESS FROM Names WHERE ARCode = 'C7'"), QStringList{"Second Street"}) << logs.toStdString();
    // Night 3: the first night's packages come again, and the lost one comes late.
    bringBack(store, "first-at-store");
    bringBack(store, "lost-at-store");
    bringBack(hub, "first-at-hub");
    logs.clear();
    runAt(store, "STORE.TSK", 3, "21:00");
    runAt(hub, "RECEIVE.TSK", 3, "22:00");

    EXPECT_EQ(read(store, "SELECT Price FROM invt12 WHERE SL = '100001'"), QStringList{"15"}) << logs.toStdString();
    EXPECT_EQ(read(hub, "SELECT ADDRESS FROM Names WHERE ARCode = 'C7'"), QStringList{"Second Street"}) << logs.toStdString();
    // What came again is gone; what came late went in before what waited for it.
    for (const Site* s : {&hub, &store})
        EXPECT_TRUE(QDir(s->data).entryList({"ST*0012.ZIP", "HB*0012.ZIP", "*.ERROR"}, QDir::Files).isEmpty())
            << s->name.toStdString() << ": "
            << QDir(s->data).entryList({"ST*0012.ZIP", "HB*0012.ZIP", "*.ERROR"}, QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(logs.contains("Imported Before - Removed")) << logs.toStdString();
}

// An item given a bar code and a note on a night the store misses, then a new stock number
// (its note and bar code moved with it) the next day: the store takes the two nights in
// the order the hub made them, and ends with the note and the bar code under the new
// number only, no save failing on the way.
TEST_P(zolPellNights, AnItemRenumberedAfterAMissedNightKeepsItsNotesAndBarCodesUnderTheNewNumber) {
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

// A bar code the hub gives to another item, the store having sent it under the first one:
// each site's import finds the code under the old stock number (a table holds a code once)
// and moves it to the new one, the hub's copy of the store's codes too once the store sends
// it back, with no save failing and no package kept aside.
TEST_P(zolPellNights, ABarCodeGivenToAnotherItemMovesAtTheStoreAndInTheHubsCopyOfIt) {
    ASSERT_FALSE(HasFailure());
    list(store, "STORE.TSK", {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SUPCSND FROMSTORE=12",
                              pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
    runAt(hub, "HUB.TSK", 1, "08:00");  // makes the hub's tables of items
    exec(hub, "INSERT INTO invt1 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, LocFront, Poll) VALUES "
              "('00000001', 'MUG', 'Mug', 1, 10, 0, 1, '', 'Y'), ('00000002', 'CUP', 'Cup', 2, 8, 0, 1, '', 'Y')");
    exec(hub, "INSERT INTO UPC1 (SL, UPC, LABEL, POLL, InvUID) VALUES ('00000001', '0999', 'Mug code', 'Y', 1)");
    runAt(hub, "HUB.TSK", 1, "20:00");
    runAt(store, "STORE.TSK", 1, "21:00");
    // The store's label of the code reaches the hub's copy of the store's codes.
    exec(store, "UPDATE UPC12 SET LABEL = 'Our mug code', POLL = 'Y' WHERE UPC = '0999'");
    runAt(store, "STORE.TSK", 1, "21:30");
    runAt(hub, "RECEIVE.TSK", 1, "22:00");
    ASSERT_EQ(read(hub, "SELECT SL, UPC, LABEL FROM UPC0012"), QStringList{"00000001|0999|Our mug code"}) << logs.toStdString();

    exec(hub, "UPDATE UPC1 SET SL = '00000002', InvUID = 2, LABEL = 'Cup code', POLL = 'Y' WHERE UPC = '0999'");
    nightOn(2);
    EXPECT_EQ(read(store, "SELECT SL, UPC, LABEL, InvUID FROM UPC12"), QStringList{"00000002|0999|Cup code|2"}) << logs.toStdString();
    EXPECT_EQ(read(hub, "SELECT SL, UPC, LABEL, InvUID FROM UPC0012"), QStringList{"00000002|0999|Cup code|2"}) << logs.toStdString();
    EXPECT_FALSE(logs.contains("Failed")) << logs.toStdString();
    for (const Site* s : {&hub, &store})
        EXPECT_TRUE(QDir(s->data).entryList({"*.ERROR"}, QDir::Files).isEmpty())
            << s->name.toStdString() << ": " << QDir(s->data).entryList({"*.ERROR"}, QDir::Files).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellNights, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
