// The hub's bar-code and receipt-history imports: each store's rows in the hub's table of
// that store, upserts by their keys, a refused code or receipt reported with its key.
#include "storeUploadFixture.h"

using namespace storeUploadTest;

namespace {

// Packs a store's records under the names the hub's imports look for, runs an import task and
// reads back that store's table as text rows. Each test lays down packages, imports them, then
// compares rows, messages and the files left in the exchange folder.
class HubCodes : public ExchangeTest {
protected:
    HubCodes() : ExchangeTest(true) {}
    void package(const QString& name, const QByteArray& payload) {
        // The entry inside the zip drops the time stamp from the package's name:
        // STUP121415300002.ZIP gives STUP plus the 0002 before .ZIP, so STUP0002.EXP. A name must
        // therefore end in a four-digit store number and a three-letter extension.
        makeZip(x(name), {{name.left(4) + name.right(8).left(4) + QStringLiteral(".EXP"), payload}});
    }
    bool import(const QString& task, const QString& parameters = {}) {
        // The blank before IMPORTPATH keeps it apart from any parameter given ahead of it.
        return dispatch(task, parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    QStringList codes(const QString& table) {
        // Sorted by UPC, the rows compare the same whatever order the import stored them in.
        return rows(QStringLiteral("SELECT SL, UPC, LABEL, POLL, InvUID FROM ") + table + QStringLiteral(" ORDER BY UPC"));
    }
    QStringList receipts(const QString& table) {
        return rows(QStringLiteral("SELECT UniqueID, PONumber, InvUID, UnitQty, Poll FROM ") + table +
                    QStringLiteral(" ORDER BY UniqueID"));
    }
};

TEST_P(HubCodes, EachStoresBarCodesGoToItsOwnTable) {
    package(QStringLiteral("STUP121415300002.ZIP"), packedUpc("1000001", "0001", "One", 'N', 1) + packedUpc("1000002", "0002", "Two", 'N', 2));
    package(QStringLiteral("STUP121415300003.ZIP"), packedUpc("3000001", "0001", "Other store", 'N', 9));
    // Both packages carry UPC 0001, so a shared table would let one store's record overwrite the
    // other's.
    EXPECT_TRUE(import(QStringLiteral("HUPCRCV")));
    EXPECT_EQ(codes(QStringLiteral("UPC0002")), (QStringList{"1000001|0001|One|N|1", "1000002|0002|Two|N|2"}));
    EXPECT_EQ(codes(QStringLiteral("UPC0003")), QStringList{"3000001|0001|Other store|N|9"});
    EXPECT_TRUE(activity(QStringLiteral("0001            1000001. "))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Store #0003 UPC Imported")));
    // Beside every payload read, the empty report the store's UPC package leaves.
    EXPECT_EQ(files(xPath), (QStringList{"STUP0002.ERR", "STUP0003.ERR"}));
    EXPECT_EQ(QFileInfo(x(QStringLiteral("STUP0002.ERR"))).size(), 0);

    // Again with FROMSTORE=2: the label updated in the same table; a code the table holds
    // under another stock number moves to the record's; a code the table refuses is named,
    // the package kept.
    refuseInserts(QStringLiteral("UPC0002"), QStringLiteral("rtrim(NEW.UPC) = '0003'"));
    package(QStringLiteral("STUP121509000002.ZIP"), packedUpc("1000001", "0001", "One again", 'N', 1) +
                                                        packedUpc("1000009", "0002", "Moved", 'N', 5) +
                                                        packedUpc("1000003", "0003", "Refused", 'N', 3));
    EXPECT_FALSE(import(QStringLiteral("HUPCRCV"), QStringLiteral("FROMSTORE=2")));
    // The upsert goes by UPC: 0002 keeps its single row while its SL turns from 1000002 into
    // 1000009 and its InvUID from 2 into 5.
    EXPECT_EQ(codes(QStringLiteral("UPC0002")), (QStringList{"1000001|0001|One again|N|1", "1000009|0002|Moved|N|5"}));
    EXPECT_TRUE(activity(QStringLiteral("UPC Item [0003           ] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
    // One refused record is enough for the "No Store" message and a false result, though the other
    // two records were stored.
    EXPECT_TRUE(shown(QStringLiteral("No Store #2 UPC Imported (1 record failed)")));
    // STUP0003.ERR is left from the first import, as no package of store 3 came this time.
    EXPECT_EQ(files(xPath), (QStringList{"STUP0002.ERR", "STUP0002.ERROR", "STUP0003.ERR"}));
}

TEST_P(HubCodes, EachStoresReceiptsGoToItsOwnTableAndAFailedSaveIsReported) {
    package(QStringLiteral("STPB121415300002.ZIP"), packedReceipt("PO1", 1, 2, 10000, 'Y', 11) + packedReceipt("PO2", 3, 4, 30000, 'Y', 13));
    package(QStringLiteral("STPB121415300003.ZIP"), packedReceipt("PO9", 7, 1, 10000, 'Y', 11));
    EXPECT_TRUE(import(QStringLiteral("HPHSTRCV")));
    EXPECT_EQ(receipts(QStringLiteral("POHistory0002")), (QStringList{"11|PO1|1|2|Y", "13|PO2|3|4|Y"}));
    // UniqueID 11 exists in both stores, for different orders, so it identifies a receipt only
    // within its own store's table.
    EXPECT_EQ(receipts(QStringLiteral("POHistory0003")), QStringList{"11|PO9|7|1|Y"});
    EXPECT_TRUE(activity(QStringLiteral("PO1       \t1"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 PO History B Imported")));

    // A receipt the hub's table refuses is reported with its key; the other is updated.
    {
        // The inner braces end this query before the import works on the connection.
        QSqlQuery q(M::goConnection());
        // PostgreSQL triggers must call a function, while SQLite takes the body inline. Either
        // trigger fires before every insert, even one that would become an update on conflict, so
        // PO1 gets through only as a plain UPDATE.
        if (GetParam() == QLatin1String("PSQL")) {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION zol_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                              "'refused'; END $$ LANGUAGE plpgsql")));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POHistory0002 FOR EACH ROW EXECUTE "
                                              "FUNCTION zol_refuse()")));
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON POHistory0002 BEGIN SELECT "
                                              "RAISE(ABORT, 'refused'); END")));
        }
    }
    package(QStringLiteral("STPB121509000002.ZIP"), packedReceipt("PO1", 1, 5, 10000, 'Y', 11) + packedReceipt("PO3", 4, 1, 10000, 'Y', 14));
    EXPECT_FALSE(import(QStringLiteral("HPHSTRCV")));
    // Receipt 11 goes from quantity 2 to 5, 13 stays because the package doesn't mention it, and
    // 14 is missing because its insert was refused.
    EXPECT_EQ(receipts(QStringLiteral("POHistory0002")), (QStringList{"11|PO1|1|5|Y", "13|PO2|3|4|Y"}));
    EXPECT_TRUE(activity(QStringLiteral("PO History [PO3/14] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("PO History [PO3/14] Insert Failed")) << log().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 PO History B Imported (1 record failed)")));
    // Unlike the bar-code import, the receipt import leaves no .ERR beside its payloads, so the
    // refused package's .ERROR is the only file.
    EXPECT_EQ(files(xPath), QStringList{"STPB0002.ERROR"});
}

ZOL_ON_EVERY_ENGINE(HubCodes);

}  // namespace
