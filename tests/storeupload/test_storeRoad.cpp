// The store's uploads end to end, zolPell run as a program at two sites: store 12 sends
// its punches, items, bar codes and receipt history and copies the zips into the hub's
// folder (STIMESND, SINVTSND, SUPCSND, SPHSTSND, PELLSSVR); the hub imports what arrived
// (HALLRCV), and every package again as a hub killed before noting them meets them: each
// ends as once. Needs the zolPell program built (ctest runs after the whole build).
#include "zolTwoSitesFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <map>

#include <gtest/gtest.h>

namespace {

class StoreRoad : public zolTwoSites {
protected:
    void roundTrip(bool storeOnPg, bool hubOnPg) {
        makeSite(hub, "hub", hubOnPg);
        makeSite(store, "store", storeOnPg);
        ASSERT_FALSE(HasFailure());
        seed(hub, 1, "H");
        seed(store, 12, "N");
        const QStringList uploads{"STIMESND FROMSTORE=12", "SINVTSND FROMSTORE=12", "SUPCSND FROMSTORE=12",
                                  "SPHSTSND FROMSTORE=12"};
        // A first run finds nothing to send and makes the store's own tables.
        list(store, "STORE.TSK", uploads);
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString();
        exec(store, "INSERT INTO ClockInOut (SCode, dtDateTime, InOut, Store, Poll, Shift, Spare) VALUES "
                    "('ANN', '2026-12-14 06:00:00', 'I', 12, 'Y', 1, ''), ('ANN', '2026-12-14 14:30:00', 'O', 12, 'Y', 1, ''), "
                    "('BOB', '2026-12-14 07:15:00', 'I', 12, 'Y', 2, '')");
        exec(store, "INSERT INTO invt12 (SL, ItemID, Description, RecordNum, Price, QtyOnHand, QTYINPACK, Poll) VALUES "
                    "('1000001', 'A1', 'Apples', 7, 1.25, 30, 1, 'Y'), ('1000002', 'B1', 'Bread', 8, 2.5, 12, 1, 'Y')");
        exec(store, "INSERT INTO UPC12 (SL, UPC, LABEL, POLL, InvUID) VALUES ('1000001', '0001', 'Apples', 'Y', 7), "
                    "('1000002', '0002', 'Bread', 'Y', 8)");
        exec(store, "INSERT INTO POHistory12 (DateReceived, PONumber, InvUID, Spare, UnitQty, UnitCost, Pack, Poll, UniqueID) "
                    "VALUES ('20261214', 'PO1', 7, 0, 30, 0.8, 1, 'Y', 1), ('20261214', 'PO1', 8, 0, 12, 1.5, 1, 'Y', 2)");
        list(store, "STORE.TSK", QStringList(uploads) << "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data);
        list(hub, "HUB.TSK", {"HALLRCV"});
        ASSERT_EQ(run(store, "STORE.TSK"), 0) << output.toStdString()
                                              << zolTest::readAll(store.data + "/PELLLOG.ZOL").toStdString();
        std::map<QString, QByteArray> sent;
        for (const QString& f : QDir(hub.data).entryList({QStringLiteral("ST*.ZIP")}, QDir::Files))
            sent[f] = zolTest::readAll(hub.data + QLatin1Char('/') + f);
        ASSERT_EQ(sent.size(), 4u);
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString() << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        // The hub killed between each package's commit and its note in the book of packages
        // taken meets every package again unnoted: each applied again ends as once.
        const QStringList tables{"ClockInOut", "invt0012", "UPC0012", "POHistory0012"};
        const QStringList once = wholeTables(hub, tables);
        for (const QString& book : QDir(hub.data).entryList({QStringLiteral("ZIPTAKEN*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(hub.data + QLatin1Char('/') + book));
        for (const auto& [name, bytes] : sent) ASSERT_TRUE(zolTest::writeAll(hub.data + QLatin1Char('/') + name, bytes));
        ASSERT_EQ(run(hub, "HUB.TSK"), 0) << output.toStdString() << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
        EXPECT_EQ(wholeTables(hub, tables), once);
    }
    QStringList wholeTables(const Site& site, const QStringList& tables) {
        QStringList out;
        for (const QString& t : tables)
            for (const QString& row : read(site, QStringLiteral("SELECT * FROM ") + t)) out << t + QLatin1Char(':') + row;
        out.sort();
        return out;
    }
    void check() {
        EXPECT_EQ(read(hub, "SELECT SCode, InOut, Store, Shift FROM ClockInOut ORDER BY SCode, InOut"),
                  read(store, "SELECT SCode, InOut, Store, Shift FROM ClockInOut ORDER BY SCode, InOut"));
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM ClockInOut"), QStringList{"3"});
        EXPECT_EQ(read(hub, "SELECT RecordNum, SL, ItemID, Description, Price, QtyOnHand FROM invt0012 ORDER BY RecordNum"),
                  read(store, "SELECT RecordNum, SL, ItemID, Description, Price, QtyOnHand FROM invt12 ORDER BY RecordNum"));
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM invt0012"), QStringList{"2"});
        EXPECT_EQ(read(hub, "SELECT SL, UPC, LABEL, InvUID FROM UPC0012 ORDER BY UPC"),
                  read(store, "SELECT SL, UPC, LABEL, InvUID FROM UPC12 ORDER BY UPC"));
        EXPECT_EQ(read(hub, "SELECT UniqueID, PONumber, InvUID, UnitQty FROM POHistory0012 ORDER BY UniqueID"),
                  read(store, "SELECT UniqueID, PONumber, InvUID, UnitQty FROM POHistory12 ORDER BY UniqueID"));
        EXPECT_EQ(read(hub, "SELECT COUNT(*) FROM POHistory0012"), QStringList{"2"});
        for (const char* sql : {"SELECT DISTINCT Poll FROM ClockInOut", "SELECT DISTINCT Poll FROM invt12",
                                "SELECT DISTINCT POLL FROM UPC12", "SELECT DISTINCT Poll FROM POHistory12"})
            EXPECT_EQ(read(store, sql), QStringList{"N"}) << sql;
        EXPECT_TRUE(exchangeFiles(store.data).isEmpty()) << exchangeFiles(store.data).join(' ').toStdString();
        EXPECT_TRUE(exchangeFiles(hub.data).isEmpty()) << exchangeFiles(hub.data).join(' ').toStdString();
        const QString hubLog = QString::fromLatin1(zolTest::readAll(hub.data + "/PELLLOG.ZOL"));
        EXPECT_TRUE(hubLog.contains("Store #0012 Time Clock Entries Imported")) << hubLog.toStdString();
        EXPECT_TRUE(hubLog.contains("Store #0012 PO History B Imported")) << hubLog.toStdString();
    }
};

TEST_F(StoreRoad, TheHubHoldsTheStoresRowsAndTheStoresMarksAreCleared) {
    roundTrip(false, false);
    ASSERT_FALSE(HasFailure());
    check();
}

TEST_F(StoreRoad, BothSitesOnPostgreSql) {
    ZOL_REQUIRE_PG();
    roundTrip(true, true);
    ASSERT_FALSE(HasFailure());
    check();
}

}  // namespace
