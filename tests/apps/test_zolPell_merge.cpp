// Rows both sites change (users, customers), zolPell run as the program at the hub (store 1)
// and store 12 night after night, with the hub's receive missed and the hub editing between
// its send and its receive: a field is replaced only by a change made to it, judged against
// what the two sites last agreed; a field both changed is settled alike at both sites and the
// value given up is logged with its row and field.
#include "zolTwoSitesFixture.h"

#include <gtest/gtest.h>

namespace {

class zolPellMerge : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        makeHubAndStore(GetParam() == QLatin1String("PSQL"));
        if (HasFailure()) return;
        list(hub, "HUB.TSK", {"HNAMESND TOSTORE=12 SENDNOTES=Y", "HCODESND TOSTORE=12", pathItem("PELLHSVR TOSTORE=12 IMPORTPATH=", store.data)});
        list(store, "STORE.TSK",
             {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y", "SNAMESND FROMSTORE=12 SENDNOTES=Y", "SCODESND FROMSTORE=12",
              pathItem("PELLSSVR FROMSTORE=12 IMPORTPATH=", hub.data)});
        list(hub, "RECEIVE.TSK", {"HALLRCV"});
        exec(hub, "INSERT INTO Names (NameID, ARCode, PHONE, ADDRESS2, CITY, BALANCE, STORENUM, POLL) VALUES "
                  "(7, 'C001', '555-0100', 'Suite 1', 'Springfield', 0, 12, 'Y')");
        exec(hub, "INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('N', 'C001', '0001', 60, "
                  "'Deliver to the back door')");
        exec(store, "INSERT INTO SalesCode (UserID, SalesCode, StoreNumber, FullName, Status, ResetQ1, ResetQ2, ResetQ3) "
                    "VALUES (1, 'ADMIN', 12, 'Manager', 'A', 0, 0, 0)");
        // A first night: each site takes in the other's rows.
        night();
    }

    // One run; its log kept; nothing may fail.
    void runAt(Site& site, const char* taskList) {
        QFile::remove(site.data + "/PELLLOG.ZOL");
        const int status = run(site, taskList);
        const QString log = QString::fromLatin1(zolTest::readAll(site.data + "/PELLLOG.ZOL"));
        logs[&site] += log;
        EXPECT_EQ(status, 0) << taskList << ":\n" << log.toStdString();
        EXPECT_FALSE(log.contains("Failed")) << taskList << ":\n" << log.toStdString();
    }
    // The README's night: the hub sends, the store receives and sends, the hub receives
    // (unless `hubReceives` is false: that run is missed).
    void night(bool hubReceives = true, const std::function<void()>& betweenSendAndReceive = {}) {
        runAt(hub, "HUB.TSK");
        if (betweenSendAndReceive) betweenSendAndReceive();
        runAt(store, "STORE.TSK");
        if (hubReceives) runAt(hub, "RECEIVE.TSK");
    }
    QString user(const Site& s, const QString& column) {
        return read(s, "SELECT " + column + " FROM SalesCode WHERE SalesCode = 'ADMIN' AND StoreNumber = 12").value(0, "(none)");
    }
    QString customer(const Site& s, const QString& column) {
        return read(s, "SELECT " + column + " FROM Names WHERE ARCode = 'C001'").value(0, "(none)");
    }
    QString note(const Site& s) {
        return read(s, "SELECT NOTETEXT FROM Notes WHERE FILECODE = 'N' AND REFCODE = 'C001' AND LINENUM = '0001'")
            .value(0, "(none)")
            .trimmed();
    }
    std::map<const Site*, QString> logs;
};

// The hub's receive is missed one night; the next day the hub makes store 12's ADMIN
// inactive, and then takes in what waited (the missed receive run by hand, or the next
// night's): the store's whole set of users, made before it knew, changes nothing at the hub.
TEST_P(zolPellMerge, AUserTheHubChangedAfterAMissedReceiveStaysAsTheHubMadeIt) {
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(user(hub, "Status"), "A");
    night(false);
    exec(hub, "UPDATE SalesCode SET Status = 'I' WHERE SalesCode = 'ADMIN' AND StoreNumber = 12");
    runAt(hub, "RECEIVE.TSK");
    EXPECT_EQ(user(hub, "Status"), "I");
    night();
    EXPECT_EQ(user(hub, "Status"), "I");
    EXPECT_EQ(user(store, "Status"), "I");
    night();
    EXPECT_EQ(user(hub, "Status"), "I");
    EXPECT_EQ(user(store, "Status"), "I");
}

// The hub changes a user between its send and its receive: the store's set, made from what
// the hub had sent, does not take the change back.
TEST_P(zolPellMerge, AHubEditBetweenItsSendAndItsReceiveStays) {
    ASSERT_FALSE(HasFailure());
    night(true, [this] { exec(hub, "UPDATE SalesCode SET FullName = 'Night Manager' WHERE SalesCode = 'ADMIN' AND StoreNumber = 12"); });
    EXPECT_EQ(user(hub, "FullName"), "Night Manager");
    night();
    EXPECT_EQ(user(hub, "FullName"), "Night Manager");
    EXPECT_EQ(user(store, "FullName"), "Night Manager");
}

// Day 1 the store changes C001's phone; that night the hub's receive is missed; day 2 the hub
// changes C001's second address line. Both changes stand at both sites.
TEST_P(zolPellMerge, ACustomerChangedAtBothSitesOnDifferentFieldsKeepsBothChanges) {
    ASSERT_FALSE(HasFailure());
    exec(store, "UPDATE Names SET PHONE = '555-0199', POLL = 'Y' WHERE ARCode = 'C001'");
    night(false);
    exec(hub, "UPDATE Names SET ADDRESS2 = 'Suite 9', POLL = 'Y' WHERE ARCode = 'C001'");
    night();
    night();
    for (const Site* s : {&hub, &store}) {
        EXPECT_EQ(customer(*s, "PHONE"), "555-0199") << s->name.toStdString();
        EXPECT_EQ(customer(*s, "ADDRESS2"), "Suite 9") << s->name.toStdString();
    }
}

// One field of a customer changed at both sites on one day: the store's keyed-in value stands
// at both sites (the store keeps it, the hub takes it), and each site logs the value it gave up
// with the row and the field. Changed on different days with the hub's receive missed between
// (each site sent its change before it saw the other's): the same.
TEST_P(zolPellMerge, OneFieldOfACustomerChangedAtBothSitesIsTheStoresAtBothAndLogged) {
    ASSERT_FALSE(HasFailure());
    exec(hub, "UPDATE Names SET CITY = 'Hub Town', POLL = 'Y' WHERE ARCode = 'C001'");
    exec(store, "UPDATE Names SET CITY = 'Store Town', POLL = 'Y' WHERE ARCode = 'C001'");
    night();
    night();
    EXPECT_EQ(customer(hub, "CITY"), "Store Town");
    EXPECT_EQ(customer(store, "CITY"), "Store Town");
    EXPECT_TRUE(logs[&store].contains("customers [C001] CITY: changed at both sites - the store's <Store Town> kept, the hub's "
                                      "<Hub Town> given up"))
        << logs[&store].toStdString();
    // The store settled it before it sent: the hub meets no conflict.
    EXPECT_FALSE(logs[&hub].contains("changed at both sites")) << logs[&hub].toStdString();

    exec(store, "UPDATE Names SET CITY = 'Store Day One', POLL = 'Y' WHERE ARCode = 'C001'");
    night(false);
    exec(hub, "UPDATE Names SET CITY = 'Hub Day Two', POLL = 'Y' WHERE ARCode = 'C001'");
    night();
    night();
    EXPECT_EQ(customer(hub, "CITY"), "Store Day One");
    EXPECT_EQ(customer(store, "CITY"), "Store Day One");
    // Each had sent its change before it saw the other's: both meet the conflict.
    EXPECT_TRUE(logs[&hub].contains("customers [C001] CITY: changed at both sites - store 12's <Store Day One> kept, the "
                                    "hub's <Hub Day Two> given up"))
        << logs[&hub].toStdString();
    EXPECT_TRUE(logs[&store].contains("customers [C001] CITY: changed at both sites - the store's <Store Day One> kept, the "
                                      "hub's <Hub Day Two> given up"))
        << logs[&store].toStdString();
}

// A customer's note line and the customer itself, each changed at one site (on one day, and
// with the hub's receive missed between the two changes): the note goes wherever it was
// changed, and the customer's change with it; the lines a site did not change never take
// another site's change back. A note line changed at both sites is the store's at both.
TEST_P(zolPellMerge, ACustomersNoteChangedAtOneSiteStaysAsThatSiteMadeIt) {
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(note(store), "Deliver to the back door");
    struct Case {
        const char* what;
        bool storeFirst;        // the store's changes come first (else the hub's)
        bool missedBetween;     // the hub's receive is missed between the two sites' changes
        const char* hubNote;    // the hub's new text of the note (null: the hub leaves it)
        const char* storeNote;  // the store's (null: the store leaves it)
        const char* expected;
    };
    const Case cases[] = {
        {"the hub's note after the store's edit of its customer, one day", true, false, "Ring twice", nullptr, "Ring twice"},
        {"the hub's note after the store's edit of its customer, a missed night between", true, true, "Ring the bell",
         nullptr, "Ring the bell"},
        {"the store's note after the hub's edit of its customer", false, false, nullptr, "Call ahead", "Call ahead"},
        {"the note at both sites", true, false, "Ring once", "Leave with the neighbour", "Leave with the neighbour"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString phone = QStringLiteral("555-02%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString suite = QStringLiteral("Suite %1").arg(n + 10);
        const auto setNote = [this](const Site& s, const char* text) {
            if (text)
                exec(s, QStringLiteral("UPDATE Notes SET NOTETEXT = '%1' WHERE FILECODE = 'N' AND REFCODE = 'C001' AND "
                                       "LINENUM = '0001'").arg(QLatin1String(text)));
        };
        const auto storeEdits = [&] {
            exec(store, "UPDATE Names SET PHONE = '" + phone + "', POLL = 'Y' WHERE ARCode = 'C001'");
            setNote(store, c.storeNote);
        };
        const auto hubEdits = [&] {
            exec(hub, "UPDATE Names SET ADDRESS2 = '" + suite + "', POLL = 'Y' WHERE ARCode = 'C001'");
            setNote(hub, c.hubNote);
        };
        if (c.storeFirst) storeEdits(); else hubEdits();
        if (c.missedBetween) night(false);
        if (c.storeFirst) hubEdits(); else storeEdits();
        night();
        night();
        for (const Site* s : {&hub, &store}) {
            EXPECT_EQ(note(*s), QLatin1String(c.expected)) << s->name.toStdString();
            EXPECT_EQ(customer(*s, "PHONE"), phone) << s->name.toStdString();
            EXPECT_EQ(customer(*s, "ADDRESS2"), suite) << s->name.toStdString();
        }
    }
    EXPECT_TRUE(logs[&store].contains("customer notes [N C001 0001] NOTETEXT: changed at both sites - the store's <Leave with "
                                      "the neighbour> kept, the hub's <Ring once> given up"))
        << logs[&store].toStdString();
}

// A user's field changed at both sites on different days, each site sending its change before
// it saw the other's (the hub's receive missed between): both sites settle on the hub's.
TEST_P(zolPellMerge, AUsersFieldChangedAtBothSitesBeforeEitherSawTheOtherIsTheHubsAtBoth) {
    ASSERT_FALSE(HasFailure());
    exec(store, "UPDATE SalesCode SET StaffDept = 'Store dept' WHERE SalesCode = 'ADMIN' AND StoreNumber = 12");
    night(false);
    exec(hub, "UPDATE SalesCode SET StaffDept = 'Hub dept' WHERE SalesCode = 'ADMIN' AND StoreNumber = 12");
    night();
    night();
    EXPECT_EQ(user(hub, "StaffDept"), "Hub dept");
    EXPECT_EQ(user(store, "StaffDept"), "Hub dept");
    EXPECT_TRUE(logs[&store].contains("users [ADMIN 12] StaffDept: changed at both sites - the hub's <Hub dept> kept, the "
                                      "store's <Store dept> given up"))
        << logs[&store].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, zolPellMerge, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
