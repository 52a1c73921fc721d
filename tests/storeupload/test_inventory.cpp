// The item upload and the hub's item import: the STIV payload as the store's rows hold
// them, each store's items in the hub's table of that store (named with four digits
// however the store was given), a rejected item in the "[INVENTORY]" report.
#include "storeUploadFixture.h"

#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Inventory.h"

using namespace storeUploadTest;

namespace {

class ItemsTest : public ExchangeTest {
protected:
    explicit ItemsTest(bool hub = false) : ExchangeTest(hub) {}
    void items(const QString& store, const std::vector<Item>& list) {
        zolDBRK_Inventory::InitTable(kInv, dataPath, store);
        ASSERT_TRUE(M::OpenTable(kInv));
        QByteArray all;
        for (const Item& it : list) all += it.bytes();
        insertPacked(kInv, zolDBRK_Inventory::module(), all);
    }
    QStringList itemRows(const QString& table) {
        return rows(QStringLiteral("SELECT RecordNum, SL, Description, Poll, NotUsed FROM ") + table +
                    QStringLiteral(" ORDER BY RecordNum"));
    }
};

class ItemUpload : public ItemsTest {};

TEST_P(ItemUpload, TheChangedItemsGoAsTheTableHoldsThemAndAreMarkedSent) {
    const Item a{.sl = "1000001", .itemId = "A1", .desc = "Apples", .price = 12500, .qty = 3.5f, .recordNum = 7};
    const Item b{.sl = "1000002", .itemId = "B1", .desc = "Bread", .recordNum = 3, .poll = "N"};
    const Item c{.sl = "1000003", .itemId = "C1", .desc = "Cheese", .price = -10000, .recordNum = 2};
    items(QStringLiteral("2"), {a, b, c});
    EXPECT_TRUE(dispatch(QStringLiteral("SINVTSND"), QStringLiteral("FROMSTORE=2 SENDNOTES=Y EXPORTPATH=") + xPath));
    const QString zip = "STIV" + stamp() + "0002.ZIP";
    ASSERT_EQ(files(xPath), QStringList{zip});
    const QByteArray payload = unzipEntries(x(zip)).at(QStringLiteral("STIV0002.EXP"));
    EXPECT_EQ(payload.size(), 2 * 328);
    EXPECT_EQ(payload, c.bytes() + a.bytes()) << "in record-number order, Poll as stored";
    EXPECT_EQ(itemRows(QStringLiteral("invt2")), (QStringList{"2|1000003|Cheese|N|", "3|1000002|Bread|N|", "7|1000001|Apples|N|"}));
    EXPECT_TRUE(shown(QStringLiteral("Inventory Exported")));

    // Nothing changed since: no zip, and the result line says so.
    for (const QString& f : files(xPath)) QFile::remove(x(f));
    EXPECT_TRUE(dispatch(QStringLiteral("SINVTSND"), QStringLiteral("FROMSTORE=2 EXPORTPATH=") + xPath));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("No Inventory Exported")));
}

class ItemImport : public ItemsTest {
protected:
    ItemImport() : ItemsTest(true) {}
    void package(const QString& name, const std::vector<Item>& list) {
        QByteArray payload;
        for (const Item& it : list) payload += it.bytes();
        makeZip(x(name), {{name.left(4) + name.right(8).left(4) + QStringLiteral(".EXP"), payload}});
    }
    bool import(const QString& parameters = {}) {
        return dispatch(QStringLiteral("HINVTRCV"), parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    // The reject report's section of an item as the hub writes it: the marker and 24
    // value lines, CR LF each; its numbers in the signed-blank form (a blank or a minus,
    // the digits, nothing after them).
    static QByteArray rejectSection(const QByteArray& sl, const QByteArray& itemId, const QByteArray& desc,
                                    const QByteArray& price) {
        const QList<QByteArray> lines{"[INVENTORY]", sl.leftJustified(8, ' '), itemId.leftJustified(25, ' '),
                                      desc.leftJustified(30, ' '), QByteArray(20, ' '), " ", " ", " ",
                                      QByteArray(15, ' '), price, " 0", " 0", " 0", " 0", " 1", " ",
                                      QByteArray(11, ' '), QByteArray(6, ' '), " 0", " 0", " ", " ", "Y", " ", " "};
        return lines.join("\r\n") + "\r\n";
    }
};

TEST_P(ItemImport, EachStoresItemsGoToItsOwnTableUpdatedNeverDoubled) {
    package(QStringLiteral("STIV121415300002.ZIP"),
            {{.sl = "1000001", .itemId = "A", .desc = "Apples", .recordNum = 7, .poll = "N"}, {.sl = "1000009", .itemId = "N", .desc = "No number"}});
    package(QStringLiteral("STIV121415300003.ZIP"), {{.sl = "3000001", .desc = "Crackers", .recordNum = 4}});
    EXPECT_TRUE(import());
    EXPECT_EQ(itemRows(QStringLiteral("invt0002")), QStringList{"7|1000001|Apples|Y|"}) << "marked for the consolidation";
    EXPECT_EQ(itemRows(QStringLiteral("invt0003")), QStringList{"4|3000001|Crackers|Y|"});
    // Each store's report of its package: nothing was rejected.
    EXPECT_EQ(files(xPath), (QStringList{"STIV0002.ERR", "STIV0003.ERR"}));
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STIV0002.ERR"))), QByteArray());
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Inventory Imported")));

    // FROMSTORE=2 fills the same table as the run over every store.
    package(QStringLiteral("STIV121509000002.ZIP"), {{.sl = "1000001", .itemId = "A", .desc = "Green apples", .recordNum = 7},
                                                      {.sl = "1000002", .itemId = "P", .desc = "Pears", .recordNum = 8}});
    EXPECT_TRUE(import(QStringLiteral("FROMSTORE=2")));
    EXPECT_TRUE(shown(QStringLiteral("Store #2 Inventory Imported")));
    EXPECT_EQ(itemRows(QStringLiteral("invt0002")), (QStringList{"7|1000001|Green apples|Y|", "8|1000002|Pears|Y|"}));
    EXPECT_FALSE(M::TableExists(QStringLiteral("invt2")));
}

TEST_P(ItemImport, ARejectedItemIsReportedAndKeepsItsPackageWhileTheRestIsStored) {
    // The second item takes a stock number the package gave another record number; the
    // fourth has a blank one, as the third.
    package(QStringLiteral("STIV121415300002.ZIP"), {{.sl = "10000012", .itemId = "A", .desc = "Apples", .recordNum = 7},
                                                      {.sl = "10000012", .itemId = "X", .desc = "Clash", .price = 25000, .recordNum = 9, .poll = "N"},
                                                      {.sl = "", .itemId = "B1", .desc = "Blank one", .recordNum = 10},
                                                      {.sl = "", .itemId = "B2", .desc = "Blank two", .recordNum = 11}});
    // An earlier package of the store, imported first.
    package(QStringLiteral("STIV121409000002.ZIP"), {{.sl = "1000005", .itemId = "E", .desc = "Earlier", .recordNum = 12}});
    EXPECT_FALSE(import());
    EXPECT_EQ(itemRows(QStringLiteral("invt0002")),
              (QStringList{"7|10000012|Apples|Y|", "10||Blank one|Y|", "12|1000005|Earlier|Y|"}));
    EXPECT_EQ(files(xPath), (QStringList{"STIV0002.ERR", "STIV0002.ERROR"}));
    EXPECT_TRUE(activity(QStringLiteral("Inventory Item [1000001.2] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(activity(QStringLiteral("Inventory Item [       . ] Insert Failed"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Inventory Imported (2 records failed)")));

    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STIV0002.ERR"))),
              rejectSection("10000012", "X", "Clash", " 2.5") + rejectSection("", "B2", "Blank two", " 0"));
}

TEST_P(ItemImport, EveryPackageReadLeavesTheReportOfItsOwnRejectsEmptyWhenThereWereNone) {
    ASSERT_TRUE(zolTest::writeAll(x(QStringLiteral("STIV0002.ERR")), "the report of an earlier night"));
    package(QStringLiteral("STIV121415300002.ZIP"), {{.sl = "1000001", .itemId = "A", .desc = "Apples", .recordNum = 7}});
    EXPECT_TRUE(import());
    EXPECT_EQ(files(xPath), QStringList{"STIV0002.ERR"});
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STIV0002.ERR"))), QByteArray()) << "replaced by an empty report";

    // Two packages of the store: the report left is the second's, whichever had rejects.
    package(QStringLiteral("STIV121509000002.ZIP"), {{.sl = "1000001", .itemId = "D", .desc = "Double", .recordNum = 8}});
    package(QStringLiteral("STIV121510000002.ZIP"), {{.sl = "1000002", .itemId = "P", .desc = "Pears", .recordNum = 9}});
    EXPECT_FALSE(import());
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STIV0002.ERR"))), QByteArray());
    package(QStringLiteral("STIV121511000002.ZIP"), {{.sl = "1000003", .itemId = "F", .desc = "Figs", .price = -12345, .recordNum = 10}});
    package(QStringLiteral("STIV121512000002.ZIP"), {{.sl = "1000003", .itemId = "G", .desc = "Grapes", .price = -5000, .recordNum = 11}});
    EXPECT_FALSE(import());
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STIV0002.ERR"))), rejectSection("1000003", "G", "Grapes", "-.5"));
}

ZOL_ON_EVERY_ENGINE(ItemUpload);
ZOL_ON_EVERY_ENGINE(ItemImport);

}  // namespace
