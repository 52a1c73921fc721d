// The store's item import through the dispatcher: HBIV packages built byte by byte from
// the 328-byte item layout, merged into a store that already holds items; the hand-over
// switches, the re-key of rows that clash, the alternate vendors, the COMMON slot, and a
// package killed half way.
#include "storeImportFixture.h"
#include "zolProcess.h"
#include "common/rk_Packed.h"
#include <QSqlError>
#include "storeimport/pellStore_Rcv_Inventory.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

using namespace storeImportTest;
using zolDBRK_Inventory::gInventoryRec;

namespace {

// The fields of an item these tests look at; the rest stay blank (texts) or zero.
struct Item {
    QByteArray sl, itemId, desc = "Item", vendor = "ACME", dept = "001.000.000";
    qint64 price = 0, cost = 0, avgCost = 0, price2 = 0;  // ten-thousandths
    float qty = 0;
    qint16 minQ = 0, onOrder = 0, region = 0;
    qint32 maxQ = 0, recordNum = 0;
    QByteArray tax = "T", status = " ", lastSold, storeRef, locFront, locBack, hasSold = "Y", poll = "Y";
};

// One packed item record at the layout's offsets.
QByteArray packed(const Item& it) {
    QByteArray b(328, ' ');
    auto text = [&](int at, int width, const QByteArray& v) { b.replace(at, width, v.leftJustified(width, ' ', true)); };
    auto i16 = [&](int at, qint16 v) { qToLittleEndian(v, b.data() + at); };
    auto i32 = [&](int at, qint32 v) { qToLittleEndian(v, b.data() + at); };
    auto cur = [&](int at, qint64 v) { qToLittleEndian(v, b.data() + at); };
    text(0, 8, it.sl);
    text(8, 25, it.itemId);
    text(33, 30, it.desc);
    text(85, 1, it.hasSold);
    text(86, 15, it.vendor);
    cur(101, it.price);
    cur(109, it.cost);
    qToLittleEndian(it.qty, b.data() + 117);
    i16(121, it.minQ);
    i32(123, it.maxQ);
    i16(127, 1);
    text(129, 1, it.tax);
    text(130, 11, it.dept);
    i16(142, it.onOrder);
    cur(144, it.avgCost);
    text(154, 1, it.poll);
    i16(204, it.region);
    cur(206, 0);
    text(214, 8, it.lastSold);
    text(222, 1, it.status);
    text(234, 30, it.storeRef);
    text(264, 8, it.locFront);
    text(272, 8, it.locBack);
    i32(280, it.recordNum);
    cur(304, it.price2);
    for (int at : {312, 322}) i16(at, 0);
    for (int at : {314, 318, 324}) i32(at, 0);
    return b;
}

// A row of invt12 as the table holds it (texts without trailing blanks).
struct Row {
    QString sl, itemId, desc, dept;
    qint64 price = 0, price2 = 0, cost = 0, avgCost = 0;
    double qty = 0;
    int minQ = 0, maxQ = 0, onOrder = 0, region = 0;
    QString tax, status, lastSold, storeRef, locFront, locBack, hasSold, poll, notUsed;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << '{' << r.sl.toStdString() << '|' << r.itemId.toStdString() << '|' << r.desc.toStdString() << '|'
              << r.dept.toStdString() << "| price " << r.price << '/' << r.price2 << " cost " << r.cost << " avg "
              << r.avgCost << " qty " << r.qty << " min/max " << r.minQ << '/' << r.maxQ << " order " << r.onOrder
              << " region " << r.region << " tax " << r.tax.toStdString() << " status " << r.status.toStdString()
              << " sold " << r.lastSold.toStdString() << " ref " << r.storeRef.toStdString() << " loc "
              << r.locFront.toStdString() << '/' << r.locBack.toStdString() << " has " << r.hasSold.toStdString()
              << " poll " << r.poll.toStdString() << " notused [" << r.notUsed.toStdString() << "]}";
}

// The store's row values of an item made from `it` (what the store row holds).
Row rowOf(const Item& it) {
    Row r;
    r.sl = QString::fromLatin1(it.sl);
    r.itemId = QString::fromLatin1(it.itemId);
    r.desc = QString::fromLatin1(it.desc);
    r.dept = QString::fromLatin1(it.dept);
    r.price = it.price, r.price2 = it.price2, r.cost = it.cost, r.avgCost = it.avgCost;
    r.qty = it.qty, r.minQ = it.minQ, r.maxQ = it.maxQ, r.onOrder = it.onOrder, r.region = it.region;
    r.tax = QString::fromLatin1(it.tax).trimmed(), r.status = QString::fromLatin1(it.status).trimmed();
    r.lastSold = QString::fromLatin1(it.lastSold), r.storeRef = QString::fromLatin1(it.storeRef);
    r.locFront = QString::fromLatin1(it.locFront), r.locBack = QString::fromLatin1(it.locBack);
    r.hasSold = QString::fromLatin1(it.hasSold), r.poll = QString::fromLatin1(it.poll);
    return r;
}

// What the store holds before the hub's file arrives.
Item storeItem() {
    Item s;
    s.sl = "100001", s.itemId = "ABC-1", s.desc = "Store's old text", s.dept = "009.000.000";
    s.price = 19990000, s.price2 = 17990000, s.cost = 9000000, s.avgCost = 9500000;
    s.qty = 42.5f, s.minQ = 3, s.maxQ = 90, s.onOrder = 12, s.region = 4;
    s.tax = "S", s.status = " ", s.lastSold = "20261201", s.storeRef = "Back room", s.locFront = "A-01";
    s.locBack = "Z-99", s.hasSold = "Y", s.poll = "N";  // uploaded already
    s.recordNum = 500;
    return s;
}
// The hub's record of the same item: every field differs from the store's.
Item hubItem() {
    Item h;
    h.sl = "100001", h.itemId = "ABC-1", h.desc = "Caf\xe9 \x93Grande\x94 Mug", h.dept = "002.000.000";
    h.price = 24990000, h.price2 = 22990000, h.cost = 11000000, h.avgCost = 11500000;
    h.qty = 7, h.minQ = 5, h.maxQ = 50, h.onOrder = 1, h.region = 2;
    h.tax = "N", h.status = " ", h.lastSold = "20250101", h.storeRef = "Hub ref", h.locFront = "H-1";
    h.locBack = "H-2", h.hasSold = "N", h.poll = "Y";
    h.recordNum = 500;
    return h;
}

// `base` under record number `num`, stock number `sl`, item code `id` and text `desc`.
Item keyed(Item base, qint32 num, const QByteArray& sl, const QByteArray& id, const QByteArray& desc) {
    base.recordNum = num, base.sl = sl, base.itemId = id, base.desc = desc;
    return base;
}

class Inventory : public StoreImportTest {
protected:
    void SetUp() override {
        StoreImportTest::SetUp();
        if (IsSkipped()) return;
        registerItemTables();
        zolDBRK_Common::InitTable(R::tblCommon, dataPath);
        zolDBRK_Inventory::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
        zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("12"));
        ASSERT_TRUE(M::OpenTable(R::tblInventory));
        M::gsDBDataPath = dataPath;
    }
    void TearDown() override {
        if (!IsSkipped())
            for (int t : {R::tblInventory, R::tblInventoryVendors, R::tblCommon}) R::registry().Unregister(t);
        StoreImportTest::TearDown();
    }
    static void registerItemTables() {
        R::Register(R::tblCommon, zolDBRK_Common::module());
        R::Register(R::tblInventory, zolDBRK_Inventory::module());
        R::Register(R::tblInventoryVendors, zolDBRK_Inventory_Vendors::module());
        R::registry().install();
    }
    // Puts rows into the store's item table as the store's own programs would.
    void seed(const std::vector<Item>& items) {
        for (const Item& it : items) {
            zolDBRK_Inventory::ClearRecord();
            const QByteArray bytes = packed(it);
            rk_Packed::Reader reader(bytes);
            ASSERT_TRUE(zolDBRK_Inventory::module().Unpack(reader));
            ASSERT_TRUE(M::InsertRecord(R::tblInventory)) << it.sl.toStdString();
        }
    }
    bool importItems(const QString& switches = {}) {
        return dispatch(QStringLiteral("SINVTRCV"), QStringLiteral("STORE=12 IMPORTPATH=") + inPath +
                                                        (switches.isEmpty() ? QString() : QLatin1Char(' ') + switches));
    }
    void package(const std::vector<Item>& items, const QString& name = QStringLiteral("HBIV121714300012.ZIP")) {
        QByteArray payload;
        for (const Item& it : items) payload += packed(it);
        makeZip(in(name), {{QStringLiteral("HBIV0012.EXP"), payload}});
    }
    void killedPackageLeavesTheItemsAsBefore(const char* killAt);
    // Runs the import in a child killed (SIGKILL) at `killAt`, a line it prints once it
    // stands there, then connects again.
    void killChildImportAt(const char* killAt) {
        M::reset();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZOL_INVTIMP_CHILD_DIR"), dir.path());
        env.insert(QStringLiteral("ZOL_INVTIMP_ENGINE"), GetParam());
        env.insert(QStringLiteral("ZOL_INVTIMP_DB"), dbName);
        env.insert(QStringLiteral("ZOL_INVTIMP_KILL_AT"), QString::fromLatin1(killAt));
        QByteArray out;
        ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("InventoryChild.Imports"), env, killAt, 0, out));
        configure(GetParam(), dbName);
        connect();
        registerItemTables();
    }
    // Imports the package by `kind` (with or without its pages, of `pageSize` records), which
    // holds one record the database refuses; the folder is emptied afterwards.
    void importWithOneRefused(pellStore_Rcv_Frame::Kind kind, bool pages, int pageSize) {
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        pellStore_Rcv_Inventory::ReadParameters();
        if (!pages) kind.pages = nullptr;
        kind.pageSize = pageSize;
        pellStore_Rcv_Frame::StoreImport imp(kind);
        imp.ReadParameters();
        EXPECT_FALSE(imp.ImportFile()) << "the refused record keeps the package";
        EXPECT_EQ(imp.FailedRecords(), 1);
        for (const QString& e : entries(inPath)) QFile::remove(in(e));
    }
    // The store's items made `store` afresh, then `hub`'s package imported by the item kind
    // as importWithOneRefused imports it, with nothing shown before.
    void importAfresh(const std::vector<Item>& store, const std::vector<Item>& hub, bool pages, int pageSize) {
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
        forgetTakenPackages();
        seed(store);
        package(hub);
        display.processLines.clear();
        display.allActivity.clear();
        importWithOneRefused(pellStore_Rcv_Inventory::kind(), pages, pageSize);
    }
    // After a package with one refused record: the payload kept as `error`, the result
    // line of its pass (`what`) with its count, the failure shown once and the record
    // `shown` once.
    void expectOneRecordFailed(const QString& error, const char* failure, const QString& shown, const QString& what) {
        EXPECT_TRUE(QFile::exists(in(error))) << "the package is kept";
        QFile::remove(in(error));
        EXPECT_TRUE(display.processLines.contains("No " + what + " Imported (1 record failed)"))
            << display.processLines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(display.allActivity.filter(QString::fromLatin1(failure)).size(), 1)
            << display.allActivity.filter(QStringLiteral("Failed")).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(display.allActivity.filter(shown).size(), 1) << "each record shown once";
    }
    struct Vendor {
        qint32 recordNum;
        QByteArray apCode, itemId, catalogId, cost;
    };
    // The store's own alternate vendor rows.
    void seedVendors(const std::vector<Vendor>& vendors) {
        for (const Vendor& v : vendors) {
            zolDBRK_Inventory_Vendors::ClearRecord();
            auto& r = zolDBRK_Inventory_Vendors::gInventoryVendorsRec;
            r.RecordNum = v.recordNum;
            r.APCode = QString::fromLatin1(v.apCode);
            r.ItemID = QString::fromLatin1(v.itemId);
            r.CatalogID = QString::fromLatin1(v.catalogId);
            r.Cost = qRound64(v.cost.toDouble() * 10000);
            ASSERT_TRUE(M::InsertRecord(R::tblInventoryVendors)) << v.recordNum;
        }
    }
    void vendorPackage(const std::vector<Vendor>& vendors) {
        QByteArray text;
        for (const Vendor& v : vendors)
            text += "[ALT VENDOR]\r\n" + QByteArray::number(v.recordNum) + "\r\n" + v.apCode + "\r\n" + v.itemId + "\r\n" +
                    v.catalogId + "\r\n" + v.cost + "\r\n";
        makeZip(in(QStringLiteral("HBAV121714300012.ZIP")), {{QStringLiteral("HBAV0012.EXP"), text}});
    }
    // The vendor rows, in the order of their record numbers and vendor codes.
    QStringList vendorRows() {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT RecordNum, APCode, ItemID, CatalogID, Cost FROM InvtVendors12 "
                                          "ORDER BY RecordNum, APCode")))
            << q.lastError().text().toStdString();
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                             q.value(3).toString().trimmed())
                        .arg(q.value(4).toDouble());
        return rows;
    }
    // The database refuses to store (insert or update) the item of stock number `sl`.
    void refuseItem(const QString& sl) {
        QSqlQuery q(M::goConnection());
        if (GetParam() == QLatin1String("PSQL")) {
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION zol_refuse_one() RETURNS trigger AS $$ BEGIN IF NEW.sl = '") +
                               sl + QStringLiteral("' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT OR UPDATE ON invt12 FOR EACH ROW "
                                              "EXECUTE FUNCTION zol_refuse_one()")));
        } else {
            for (const char* op : {"INSERT", "UPDATE"})
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON invt12 WHEN NEW.SL = '%2' BEGIN "
                                                  "SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(QLatin1String(op), sl)))
                    << q.lastError().text().toStdString();
        }
    }
    std::map<int, Row> items() {
        std::map<int, Row> out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT RecordNum, SL, ItemID, Description, DeptCode, Price, Price2, Cost, AvgCost, QtyOnHand, MinQ, MaxQ, "
            "OnOrder, RegionID, TaxCode, Status, LastSold, StoreRef, LocFront, LocBack, HasSold, Poll, NotUsed "
            "FROM invt12")))
            << q.lastError().text().toStdString();
        auto text = [&](int i) {
            QString s = q.value(i).toString();
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            return s;
        };
        auto money = [&](int i) { return qRound64(q.value(i).toDouble() * 10000); };
        while (q.next()) {
            Row r{text(1), text(2), text(3), text(4), money(5), money(6), money(7), money(8), q.value(9).toDouble(),
                  q.value(10).toInt(), q.value(11).toInt(), q.value(12).toInt(), q.value(13).toInt(), text(14),
                  text(15), text(16), text(17), text(18), text(19), text(20), text(21), text(22)};
            out[q.value(0).toInt()] = r;
        }
        return out;
    }
};

// ---- The merge switches ----------------------------------------------------------------------------

struct MergeCase {
    const char* name;
    const char* switches;                     // the task line's keys
    std::function<void(Item& hub)> change;    // how the hub's record differs besides its values
    std::function<void(Row& want, const Row& store, const Row& hub)> expect;  // from the store row
};

// The rows every same-item case starts from: the hub's fields, the store's kept ones.
void sameItemBase(Row& w, const Row& s, const Row& h) {
    w = h;
    for (auto f : {&Row::lastSold, &Row::storeRef, &Row::locFront, &Row::locBack, &Row::hasSold, &Row::tax}) w.*f = s.*f;
    w.qty = s.qty, w.onOrder = s.onOrder, w.region = s.region;
    w.price = s.price, w.price2 = s.price2, w.cost = s.cost, w.avgCost = s.avgCost, w.minQ = s.minQ, w.maxQ = s.maxQ;
}

TEST_P(Inventory, TheHandOverSwitchesAndTheStatusDecideEachGroup) {
    const std::vector<MergeCase> cases = {
        {"no switch: the store keeps its counts and prices", "", nullptr, sameItemBase},
        {"HUBPRICE=Y: both prices from the hub", "HUBPRICE=Y", nullptr,
         [](Row& w, const Row& s, const Row& h) { sameItemBase(w, s, h); w.price = h.price, w.price2 = h.price2; }},
        {"HUBPRICE=y is not on", "HUBPRICE=y", nullptr, sameItemBase},
        {"HUBPRICE=N is not on", "HUBPRICE=N", nullptr, sameItemBase},
        {"HUBACT=Y: the cost only", "HUBACT=Y", nullptr,
         [](Row& w, const Row& s, const Row& h) { sameItemBase(w, s, h); w.cost = h.cost; }},
        {"HUBCOST=Y: the average cost only", "HUBCOST=Y", nullptr,
         [](Row& w, const Row& s, const Row& h) { sameItemBase(w, s, h); w.avgCost = h.avgCost; }},
        {"HUBMINMAX=Y and HUBTAX=Y", "HUBMINMAX=Y HUBTAX=Y", nullptr,
         [](Row& w, const Row& s, const Row& h) {
             sameItemBase(w, s, h);
             w.minQ = h.minQ, w.maxQ = h.maxQ, w.tax = h.tax;
         }},
        {"every switch on", "HUBPRICE=Y HUBCOST=Y HUBACT=Y HUBMINMAX=Y HUBTAX=Y HUBNEW=Y", nullptr,
         [](Row& w, const Row& s, const Row& h) {
             w = h;
             for (auto f : {&Row::lastSold, &Row::storeRef, &Row::locFront, &Row::locBack, &Row::hasSold}) w.*f = s.*f;
             w.qty = s.qty, w.onOrder = s.onOrder, w.region = s.region;
         }},
        {"status D at the hub: the hub's eight stock values, the store's prices", "",
         [](Item& h) { h.status = "D"; },
         [](Row& w, const Row& s, const Row& h) {
             sameItemBase(w, s, h);
             for (auto f : {&Row::lastSold, &Row::storeRef, &Row::locFront, &Row::locBack, &Row::hasSold}) w.*f = h.*f;
             w.qty = h.qty, w.onOrder = h.onOrder, w.region = h.region;
         }},
        {"item code in other letters: the same item", "", [](Item& h) { h.itemId = "abc-1"; }, sameItemBase},
        {"item code changed, same record number and SL: the same item, stock and prices stay", "",
         [](Item& h) { h.itemId = "ABC-1-NEW"; }, sameItemBase},
        {"stock number changed, same record number and item code: the same item, stock and prices stay", "",
         [](Item& h) { h.sl = "100001A"; }, sameItemBase},
        {"stock number changed, item code in other letters: the same item", "",
         [](Item& h) { h.sl = "100001A", h.itemId = "abc-1"; }, sameItemBase},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
        forgetTakenPackages();
        const Item store = storeItem();
        Item hub = hubItem();
        if (c.change) c.change(hub);
        seed({store});
        package({hub});
        EXPECT_TRUE(importItems(QString::fromLatin1(c.switches)));
        Row want;
        Row hubRow = rowOf(hub);
        hubRow.desc = QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug");
        c.expect(want, rowOf(store), hubRow);
        want.poll = QStringLiteral("N");
        want.notUsed = QString();
        const auto got = items();
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got.begin()->first, 500);
        EXPECT_EQ(got.begin()->second, want);
        EXPECT_EQ(entries(inPath), QStringList()) << "the package imported and gone";
    }
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("100001   ") +
                                             QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug").leftJustified(30)))
        << "the stock number as stored and the description at full width:\n"
        << display.allActivity.filter(QStringLiteral("100001")).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Inventory Imported")));
}

// The merged row still holds the store's own counts, places and prices: a change of them not
// yet uploaded keeps its send mark and goes to the hub, one by one and a page at a time alike.
// A row already uploaded, and a new item, are as the hub sent them.
TEST_P(Inventory, AnItemChangedHereSinceItsLastUploadKeepsItsSendMark) {
    Item changed = storeItem();
    changed.poll = "y";
    const Item sent = keyed(storeItem(), 501, "100002", "ABC-2", "Sent");
    const std::vector<Item> hub = {hubItem(), keyed(hubItem(), 501, "100002", "ABC-2", "Hub 501"),
                                   keyed(hubItem(), 502, "100003", "ABC-3", "New")};
    for (const bool pages : {false, true}) {
        SCOPED_TRACE(pages ? "a page" : "one by one");
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
        forgetTakenPackages();
        seed({changed, sent});
        package(hub);
        pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + inPath;
        pellStore_Rcv_Inventory::ReadParameters();
        pellStore_Rcv_Frame::Kind kind = pellStore_Rcv_Inventory::kind();
        if (!pages) kind.pages = nullptr;
        pellStore_Rcv_Frame::StoreImport imp(kind);
        imp.ReadParameters();
        EXPECT_TRUE(imp.ImportFile());
        const auto got = items();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got.at(500).poll, QStringLiteral("Y"));
        EXPECT_EQ(got.at(500).qty, 42.5) << "the store's count, still to go up";
        EXPECT_EQ(got.at(500).desc, QStringLiteral("Café “Grande” Mug"));
        EXPECT_EQ(got.at(501).poll, QStringLiteral("N"));
        EXPECT_EQ(got.at(502).poll, QStringLiteral("N"));
    }
}

TEST_P(Inventory, ANewItemArrivesWithNothingCountedAndBlankStockNumbersChangeNothing) {
    Item blank = hubItem();
    blank.sl = "", blank.recordNum = 9, blank.itemId = "BLANK";
    package({hubItem(), blank});
    EXPECT_TRUE(importItems(QStringLiteral("HUBPRICE=N")));
    Row want = rowOf(hubItem());
    want.desc = QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug");
    want.qty = 0, want.onOrder = 0, want.region = 0;
    want.lastSold = want.storeRef = want.locFront = want.locBack = QString();
    want.hasSold = QStringLiteral("N"), want.poll = QStringLiteral("N");
    EXPECT_EQ(items(), (std::map<int, Row>{{500, want}}));

    // A file of blank stock numbers only: nothing changes, the payload is kept.
    package({blank});
    EXPECT_FALSE(importItems());
    EXPECT_EQ(items(), (std::map<int, Row>{{500, want}}));
    EXPECT_TRUE(QFile::exists(in(QStringLiteral("HBIV0012.ERROR"))));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Imported")));
}

// ---- Re-keying -----------------------------------------------------------------------------------------

TEST_P(Inventory, AStockNumberUnderAnotherRecordNumberIsMovedWithItsOwnValues) {
    Item store = storeItem();
    store.recordNum = 77;
    Item other = storeItem();
    other.sl = "200002", other.itemId = "OTHER", other.recordNum = 78, other.desc = "Other";
    seed({store, other});
    Item hub = hubItem();  // record number 500, stock number 100001, item code ABC-1-HUB
    hub.itemId = "ABC-1-HUB";
    package({hub});
    EXPECT_TRUE(importItems());
    Row moved = rowOf(store);
    moved.itemId = QStringLiteral("ABC-1-HUB");
    EXPECT_EQ(items(), (std::map<int, Row>{{500, moved}, {78, rowOf(other)}}))
        << "the row keeps its description, prices, stock and poll flag under the hub's record number";

    // The next package finds the item by its record number and merges it.
    package({hub}, QStringLiteral("HBIV121814300012.ZIP"));
    EXPECT_TRUE(importItems());
    Row merged;
    Row hubRow = rowOf(hub);
    hubRow.desc = QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug");
    sameItemBase(merged, moved, hubRow);
    merged.poll = QStringLiteral("N");
    EXPECT_EQ(items()[500], merged);
}

TEST_P(Inventory, ARecordNumberOfAnotherItemTakesTheHubsItemAndTheClashingRowGoes) {
    Item holder = storeItem();  // record number 500, another item
    holder.sl = "300003", holder.itemId = "HOLDER";
    Item clash = storeItem();  // holds the hub's stock number under record number 61
    clash.recordNum = 61, clash.itemId = "CLASH", clash.desc = "Clash";
    Item keep = storeItem();
    keep.recordNum = 62, keep.sl = "400004", keep.itemId = "KEEP", keep.desc = "Keep";
    seed({holder, clash, keep});
    package({hubItem()});
    EXPECT_TRUE(importItems());
    Row want = rowOf(hubItem());
    want.desc = QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug");
    want.qty = 0, want.onOrder = 0, want.region = 0;
    want.lastSold = want.storeRef = want.locFront = want.locBack = QString();
    want.hasSold = QStringLiteral("N"), want.poll = QStringLiteral("N");
    EXPECT_EQ(items(), (std::map<int, Row>{{500, want}, {62, rowOf(keep)}}));
    EXPECT_TRUE(zolTest::readAll(progPath + QStringLiteral("/DeleteRecall.txt")).contains("CLASH") ||
                zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).contains("CLASH"))
        << "the deleted row is logged";
}

TEST_P(Inventory, AChangedStockNumberKeepsTheStoresFiguresAndTheRowHoldingItGoes) {
    Item store = storeItem();  // record number 500, stock number 100001, item code ABC-1
    Item holder = storeItem();  // holds the stock number the hub now gives record 500
    holder.recordNum = 61, holder.sl = "100001A", holder.itemId = "HOLDER", holder.desc = "Holder";
    Item keep = storeItem();
    keep.recordNum = 62, keep.sl = "400004", keep.itemId = "KEEP", keep.desc = "Keep";
    seed({store, holder, keep});
    Item hub = hubItem();
    hub.sl = "100001A";
    package({hub});
    EXPECT_TRUE(importItems());
    Row want;
    Row hubRow = rowOf(hub);
    hubRow.desc = QStringLiteral("Caf\u00e9 \u201cGrande\u201d Mug");
    sameItemBase(want, rowOf(store), hubRow);
    want.poll = QStringLiteral("N");
    want.notUsed = QString();
    EXPECT_EQ(items(), (std::map<int, Row>{{500, want}, {62, rowOf(keep)}}))
        << "record 500 takes the new stock number with the store's counts, places and prices";
    EXPECT_TRUE(zolTest::readAll(progPath + QStringLiteral("/DeleteRecall.txt")).contains("HOLDER") ||
                zolTest::readAll(dataPath + QStringLiteral("/DeleteRecall.txt")).contains("HOLDER"))
        << "the deleted row is logged";
}

TEST_P(Inventory, ARowIsNeverDeletedWithoutItsMove) {
    // The stock number's row would move to record number 900 with the item code that
    // another row holds: the move cannot be inserted, so the row stays where it was.
    Item r = storeItem();
    r.recordNum = 10, r.sl = "A1", r.itemId = "X1";
    Item y = storeItem();
    y.recordNum = 11, y.sl = "B1", y.itemId = "Z1", y.desc = "Y";
    seed({r, y});
    Item hub = hubItem();
    hub.recordNum = 900, hub.sl = "A1", hub.itemId = "Z1";
    Item fine = hubItem();
    fine.recordNum = 901, fine.sl = "C1", fine.itemId = "C1";
    package({hub, fine});
    EXPECT_FALSE(importItems()) << "a package kept as .ERROR fails the task";
    const auto got = items();
    EXPECT_EQ(got.size(), 3u);
    ASSERT_TRUE(got.count(10));
    EXPECT_EQ(got.at(10), rowOf(r)) << "the row with its stock is still there";
    EXPECT_EQ(got.at(11), rowOf(y));
    EXPECT_TRUE(got.count(901)) << "the other records of the package are saved";
    EXPECT_TRUE(QFile::exists(in(QStringLiteral("HBIV0012.ERROR")))) << "the package with a failed record is kept";
    EXPECT_TRUE(log().contains("Inventory Item [A1")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Imported (1 record failed)")))
        << display.processLines.join(QLatin1Char('\n')).toStdString();
}

// ---- Alternate vendors -----------------------------------------------------------------------------------

TEST_P(Inventory, AlternateVendorsUpdateTheItemsFirstRowOrAddOne) {
    zolDBRK_Inventory_Vendors::ClearRecord();
    zolDBRK_Inventory_Vendors::gInventoryVendorsRec.RecordNum = 500;
    zolDBRK_Inventory_Vendors::gInventoryVendorsRec.APCode = QStringLiteral("OLDVEND");
    zolDBRK_Inventory_Vendors::gInventoryVendorsRec.ItemID = QStringLiteral("ABC-1");
    ASSERT_TRUE(M::InsertRecord(R::tblInventoryVendors));
    // A line before the first section is passed over (a line between two sections would be
    // a value pushed out of the one before: that section is refused).
    const QByteArray sections = "junk line\r\n"
                                "[ALT VENDOR]\r\n500\r\nNEWVEND        \r\nABC-1\r\nCAT-9\r\n12.5\r\n"
                                "[ALT VENDOR]\r\n501\r\nO'Brien Supply\r\nXYZ\r\nC\x80T\r\n3\r\n"
                                "[ALT VENDOR]\r\n502\r\n   \r\nBLANK\r\nB\r\n1\r\n";
    makeZip(in(QStringLiteral("HBAV121714300012.ZIP")), {{QStringLiteral("HBAV0012.EXP"), sections}});
    importItems();
    EXPECT_EQ(vendorRows(), (QStringList{QStringLiteral("500|NEWVEND|ABC-1|CAT-9|12.5"),
                                 QStringLiteral("501|O'Brien Supply|XYZ|C\u20acT|3")}))
        << "the item's row updated, not doubled; a blank vendor code passed over";
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("500 NEWVEND        ")));
    EXPECT_EQ(display.processLines.filter(QStringLiteral(" Imported")),
              (QStringList{QStringLiteral("No Inventory Imported"), QStringLiteral("Inventory Alternate Vendors Imported")}))
        << "no items, then the vendors imported";
}

// ---- COMMON ----------------------------------------------------------------------------------------------

TEST_P(Inventory, TheCommonSlotComesBackToThisStationEvenWithoutAPackage) {
    const QString other = dir.file(QStringLiteral("other"));
    QDir().mkpath(other);
    for (bool withPackage : {false, true}) {
        SCOPED_TRACE(withPackage ? "a package" : "no package");
        if (withPackage) package({hubItem()});
        dispatch(QStringLiteral("SINVTRCV"),
                 QStringLiteral("STORE=12 DATAPATH=") + other + QStringLiteral(" IMPORTPATH=") + inPath);
        EXPECT_TRUE(M::gTableDefs().at(R::tblCommon).FilePath.startsWith(QDir::toNativeSeparators(dataPath + "/")))
            << M::gTableDefs().at(R::tblCommon).FilePath.toStdString();
    }
}

// ---- A package killed half way ------------------------------------------------------------------------------

// The child is killed at `killAt`: a line it prints once it stands there.
void Inventory::killedPackageLeavesTheItemsAsBefore(const char* killAt) {
    const int kRecords = 3000;
    std::vector<Item> before;
    for (int i = 0; i < 200; ++i) {
        Item s = storeItem();
        s.recordNum = 1000 + i, s.sl = "S" + QByteArray::number(i), s.itemId = "I" + QByteArray::number(i);
        s.desc = "Before " + QByteArray::number(i);
        before.push_back(s);
    }
    seed(before);
    std::vector<Item> hub;
    for (int i = 0; i < kRecords; ++i) {
        Item h = hubItem();
        // The first 200 re-key the store's rows (new record numbers), the rest are new.
        h.recordNum = 5000 + i, h.sl = "S" + QByteArray::number(i), h.itemId = "I" + QByteArray::number(i);
        h.desc = "Hub " + QByteArray::number(i);
        hub.push_back(h);
    }
    package(hub);
    const auto rowsBefore = items();
    const QByteArray zip = zolTest::readAll(in(QStringLiteral("HBIV121714300012.ZIP")));

    ASSERT_NO_FATAL_FAILURE(killChildImportAt(killAt));
    EXPECT_EQ(items(), rowsBefore) << "every store row as before: none deleted, moved or added";
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBIV121714300012.ZIP"))), zip) << "the package for the next run";

    zolDBRK_Inventory::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
    EXPECT_TRUE(importItems());
    const auto after = items();
    EXPECT_EQ(after.size(), size_t(kRecords));
    EXPECT_EQ(after.at(5000).qty, 42.5) << "the re-keyed row kept its stock";
}

// Half way through the package's records.
TEST_P(Inventory, AKilledPackageLeavesTheItemsAsBefore) { killedPackageLeavesTheItemsAsBefore("ZOL-CHILD-HALFWAY"); }

// While a page's batched writes stand unreleased inside the package's transaction.
TEST_P(Inventory, AKillDuringAPagesBatchedWriteLeavesTheItemsAsBefore) {
    killedPackageLeavesTheItemsAsBefore("ZOL-CHILD-PAGE-WRITTEN");
}

// The alternate vendors' page likewise: killed while its batched write stands unreleased.
TEST_P(Inventory, AKillDuringAVendorPagesBatchedWriteLeavesTheVendorsAsBefore) {
    const int kRecords = 3000;
    std::vector<Vendor> before, hub;
    for (int i = 0; i < 200; ++i) before.push_back({1000 + i, "OLD", "I" + QByteArray::number(i), "C", "1"});
    seedVendors(before);
    for (int i = 0; i < kRecords; ++i)
        hub.push_back({1000 + i, "HUB" + QByteArray::number(i % 7), "I" + QByteArray::number(i), "CAT", "2.5"});
    vendorPackage(hub);
    const QStringList rowsBefore = vendorRows();
    const QByteArray zip = zolTest::readAll(in(QStringLiteral("HBAV121714300012.ZIP")));

    ASSERT_NO_FATAL_FAILURE(killChildImportAt("ZOL-CHILD-PAGE-WRITTEN"));
    EXPECT_EQ(vendorRows(), rowsBefore) << "every vendor row as before";
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBAV121714300012.ZIP"))), zip) << "the package for the next run";

    zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("12"));
    importItems();
    const QStringList after = vendorRows();
    EXPECT_EQ(after.size(), kRecords);
    EXPECT_TRUE(after.contains(QStringLiteral("1000|HUB0|I0|CAT|2.5"))) << "the store's row updated";
}

INSTANTIATE_TEST_SUITE_P(Engines, Inventory, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// The child of the kill test: runs the item import and stops dead half way through.
// A save that fails (the database refuses every new item) is logged once, not by the
// module and again by the frame.
TEST_P(Inventory, AFailedSaveIsLoggedOnce) {
    QSqlQuery q(M::goConnection());
    if (GetParam() == QLatin1String("PSQL")) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION zol_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                          "'refused'; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON invt12 FOR EACH ROW EXECUTE "
                                          "FUNCTION zol_refuse()")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON invt12 BEGIN SELECT "
                                          "RAISE(ABORT, 'refused'); END")));
    }
    package({hubItem()});
    importItems();
    int lines = 0;
    for (const QString& l : display.allActivity) lines += l.contains(QStringLiteral("Insert Failed Err")) ? 1 : 0;
    EXPECT_EQ(lines, 1) << display.allActivity.join(QStringLiteral(" | ")).toStdString();
}

// ---- Pages ---------------------------------------------------------------------------------------------

// The record of a page the database refuses: of the store's 300 records, the package's 2500.
struct RefusedCase {
    const char* name;
    int refused;  // its record number
    const char* failure;
};
const std::vector<RefusedCase> kRefusedCases = {{"a new record refused on insert", 1234, "] Insert Failed Err"},
                                                {"a record of the store refused on update", 150, "] Update Failed Err"}};

// A page whose one record the database refuses: that record is rolled back alone, counted
// and shown, every other record of the page (and of the package) is stored.
TEST_P(Inventory, ARefusedRecordOfAPageIsRolledBackAloneAndTheRestStored) {
    for (const RefusedCase& c : kRefusedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
        forgetTakenPackages();
        QSqlQuery(M::goConnection()).exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_INSERT"));
        QSqlQuery(M::goConnection()).exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_UPDATE"));
        QSqlQuery(M::goConnection()).exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_one ON invt12"));
        QSqlQuery(M::goConnection()).exec(QStringLiteral("DROP FUNCTION IF EXISTS zol_refuse_one()"));
        display.allActivity.clear();
        display.processLines.clear();
        std::vector<Item> store, hub;
        for (int n = 1; n <= 300; ++n) {
            const QByteArray k = QByteArray::number(n);
            store.push_back(keyed(storeItem(), n, "P" + k, "ID" + k, "Store " + k));
        }
        seed(store);
        for (int n = 1; n <= 2500; ++n) {
            const QByteArray k = QByteArray::number(n);
            hub.push_back(keyed(hubItem(), n, "P" + k, "ID" + k, "Hub " + k));
        }
        const auto before = items();
        refuseItem(QStringLiteral("P%1").arg(c.refused));
        package(hub);
        EXPECT_FALSE(importItems());
        const auto got = items();
        EXPECT_EQ(got.size(), c.refused <= 300 ? 2500u : 2499u);
        if (c.refused <= 300) EXPECT_EQ(got.at(c.refused), before.at(c.refused)) << "the refused row as it was";
        else EXPECT_FALSE(got.count(c.refused));
        for (int n : {1, c.refused - 1, c.refused + 1, 300, 301, 1000, 1001, 2500}) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(got.count(n));
            Row want;
            Row hubRow = rowOf(hub[size_t(n - 1)]);
            if (n <= 300) sameItemBase(want, rowOf(store[size_t(n - 1)]), hubRow);
            else {
                want = hubRow;
                want.qty = 0, want.onOrder = 0, want.region = 0;
                want.lastSold = want.storeRef = want.locFront = want.locBack = QString();
                want.hasSold = QStringLiteral("N");
            }
            want.poll = QStringLiteral("N");
            want.desc = QStringLiteral("Hub %1").arg(n);
            EXPECT_EQ(got.at(n), want);
        }
        expectOneRecordFailed(QStringLiteral("HBIV0012.ERROR"), c.failure, QStringLiteral("Hub 2000"), QStringLiteral("Inventory"));
    }
}

// A page whose batched insert the database refused leaves nothing of that batch behind:
// the pages after it are written as pages again (each passes the page-written point) and
// every record but the refused one is stored.
TEST_P(Inventory, ThePagesAfterARefusedBatchAreWrittenAsPages) {
    ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
    std::vector<Item> hub;
    for (int n = 1; n <= 2500; ++n) {
        const QByteArray k = QByteArray::number(n);
        hub.push_back(keyed(hubItem(), n, "P" + k, "ID" + k, "Hub " + k));
    }
    refuseItem(QStringLiteral("P234"));
    package(hub);
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] { ++pages; });
    EXPECT_FALSE(importItems());
    pellStore_Rcv_Frame::setPageWrittenHook({});
    EXPECT_EQ(pages, 2) << "the second and third pages, the first redone record by record";
    const auto got = items();
    EXPECT_EQ(got.size(), 2499u);
    EXPECT_FALSE(got.count(234));
    for (int n : {1, 233, 235, 1000, 1001, 2500}) EXPECT_TRUE(got.count(n)) << n;
}

// Items over several pages and a tail too short for an item: every whole item is stored and
// shown in the file's order, then the tail is reported and the package kept.
TEST_P(Inventory, EveryWholeItemIsStoredInOrderAndAShortTailIsReported) {
    ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM invt12")), 0);
    constexpr int kItems = 2345;
    std::vector<Item> hub;
    QByteArray payload;
    for (int n = 1; n <= kItems; ++n) {
        const QByteArray k = QByteArray::number(n);
        hub.push_back(keyed(hubItem(), n, "P" + k, "ID" + k, "Hub " + k));
        payload += packed(hub.back());
    }
    payload += packed(hub.front()).left(100);
    makeZip(in(QStringLiteral("HBIV121714300012.ZIP")), {{QStringLiteral("HBIV0012.EXP"), payload}});

    EXPECT_FALSE(importItems());
    EXPECT_EQ(items().size(), size_t(kItems));
    const QStringList& lines = display.allActivity;
    const auto find = [&](const QString& text, qsizetype from) {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return qsizetype(-1);
    };
    qsizetype at = 0;
    for (int n = 1; n <= kItems; ++n) {
        at = find(QStringLiteral("P%1").arg(n).leftJustified(8) + QStringLiteral(" Hub %1 ").arg(n), at);
        ASSERT_GE(at, 0) << n;
    }
    EXPECT_GT(find(QStringLiteral("Inventory: the last 100 bytes of HBIV0012.EXP are not a whole record of 328 bytes - "
                                  "not imported"),
                   at),
              at);
    EXPECT_TRUE(QFile::exists(in(QStringLiteral("HBIV0012.ERROR")))) << "the package is kept";
}

// Items whose keys meet (rows to re-key or delete, an item twice in a page, a clash the
// database refuses) end exactly as they end saved one by one, across pages of any size.
TEST_P(Inventory, PagesEndAsRecordByRecordDoes) {
    std::vector<Item> store;
    for (int n = 1; n <= 50; ++n) {
        Item s = storeItem();
        s.recordNum = n, s.sl = "S" + QByteArray::number(n), s.itemId = "I" + QByteArray::number(n);
        s.desc = "Store " + QByteArray::number(n), s.qty = float(n);
        store.push_back(s);
    }
    Item other = storeItem();
    other.recordNum = 60, other.sl = "X60", other.itemId = "Y60", other.desc = "Other";
    store.push_back(other);
    // Inserted with the quotes of its stock number and item code blanked.
    Item quoted = storeItem();
    quoted.recordNum = 70, quoted.sl = "S'70", quoted.itemId = "I'70", quoted.qty = 70;
    store.push_back(quoted);
    std::vector<Item> hub;
    auto add = [&](qint32 num, const QByteArray& sl, const QByteArray& id, const QByteArray& status = " ") {
        Item h = hubItem();
        h.recordNum = num, h.sl = sl, h.itemId = id, h.status = status;
        h.desc = "Hub " + QByteArray::number(num) + ' ' + sl;
        hub.push_back(h);
    };
    for (int n = 1; n <= 12; ++n) add(n, "S" + QByteArray::number(n), "I" + QByteArray::number(n), n % 3 ? " " : "D");
    add(21, "S22", "I21");        // the item of its record number takes S22 (its counts kept); the row of S22 goes
    add(100, "S30", "NEW100");    // the store's S30 moves to record number 100
    add(101, "NEW101", "i31");    // the item code of row 31, in other letters: that row moves
    add(102, "NEW102", "NEW102");
    add(103, "NEW102", "NEW103"); // the stock number the item before it took
    add(5, "S5", "I5-AGAIN");     // an item twice in the package
    add(60, "X60", "I45");        // an item code that row 45 holds: refused
    add(0, "ZERO", "ZERO");       // record number 0
    for (int n = 200; n <= 215; ++n) add(n, "N" + QByteArray::number(n), "NI" + QByteArray::number(n));
    add(13, "S14", "I13");        // after the new ones: S14's row goes, 13 takes S14 with its own counts
    add(14, "S14", "I14");        // its record number's row was just deleted
    add(70, "S'70", "I'70");      // the same item as the row that holds "S 70": updated, the quotes kept

    importAfresh(store, hub, false, 1);
    const auto oneByOne = items();
    ASSERT_GE(oneByOne.size(), 60u);
    ASSERT_TRUE(oneByOne.count(70));
    EXPECT_EQ(oneByOne.at(70).sl, QStringLiteral("S'70"));
    EXPECT_EQ(oneByOne.at(70).itemId, QStringLiteral("I'70"));
    EXPECT_EQ(oneByOne.at(70).qty, 70.0) << "the store's count kept: the item was updated, not replaced";
    for (int pageSize : {1000, 7, 1}) {
        SCOPED_TRACE(pageSize);
        importAfresh(store, hub, true, pageSize);
        EXPECT_EQ(items(), oneByOne);
    }
}

// Into a store that holds no item yet, later pages meet the rows earlier pages wrote: an item
// again under its record number, stock number or item code (in other letters, with blanks
// before it or a quote where the row holds a blank), the row of another item's record number,
// and a refused item, after which a page is saved record by record. Every page size ends the
// package as saving one by one ends it: the same rows, the same lines in the same order.
TEST_P(Inventory, IntoAnEmptyStoreLaterPagesFindTheItemsEarlierPagesWrote) {
    std::vector<Item> hub;
    auto add = [&](qint32 num, const QByteArray& sl, const QByteArray& id) {
        Item h = keyed(hubItem(), num, sl, id, "Hub " + QByteArray::number(num) + ' ' + sl);
        h.qty = float(num);
        hub.push_back(h);
    };
    for (int n = 1; n <= 12; ++n) add(n, "A" + QByteArray::number(n), "B" + QByteArray::number(n));
    add(20, "Q'20", "Q'20");      // stored with its quotes blanked
    for (int n = 21; n <= 26; ++n) add(n, "A" + QByteArray::number(n), "B" + QByteArray::number(n));
    // First the keys no unique index tells apart from an earlier item's, then the repeats it
    // refuses in a batch (its page then saved record by record).
    add(31, "NEW31", "  b4");     // item 4's code, blanks before it and other letters: that row moves
    add(32, "Q 20", "NEW32");     // the stock number the quoted item's row holds
    add(30, "a3", "NEW30");       // item 3's stock number in other letters: its row moves to 30
    add(1, "A1", "B1-AGAIN");     // the first item again: updated
    add(5, "X5", "NEW5");         // record number 5 holds another item, whose row takes this one
    add(33, "R33", "NEW33");      // refused
    add(34, "A6", "NEW34");       // after the refusal: item 6's stock number
    add(7, "A7", "B7-AGAIN");
    for (int n = 40; n <= 45; ++n) add(n, "A" + QByteArray::number(n), "B" + QByteArray::number(n));
    add(46, "A8", "NEW46");       // item 8's stock number: its row moves to 46
    add(47, "NEW47", "b40");      // item 40's code in other letters: its row moves to 47
    refuseItem(QStringLiteral("R33"));

    importAfresh({}, hub, false, 1);
    const auto oneByOne = items();
    const QStringList shown = display.allActivity;
    ASSERT_TRUE(oneByOne.count(1) && oneByOne.count(30) && oneByOne.count(31) && oneByOne.count(46) && oneByOne.count(47));
    EXPECT_EQ(oneByOne.at(1).itemId, QStringLiteral("B1-AGAIN"));
    EXPECT_EQ(oneByOne.count(3), 0u) << "item 3's row moved to record number 30";
    EXPECT_EQ(oneByOne.at(30).sl, QStringLiteral("a3"));
    EXPECT_EQ(oneByOne.count(33), 0u);
    EXPECT_EQ(oneByOne.count(8) + oneByOne.count(40), 0u) << "rows 8 and 40 moved";
    for (int pageSize : {1000, 7, 3, 1}) {
        SCOPED_TRACE(pageSize);
        importAfresh({}, hub, true, pageSize);
        EXPECT_EQ(items(), oneByOne);
        EXPECT_EQ(display.allActivity, shown);
    }
}

// An item the database refuses inside a page's batches (a new item, with later items of
// the page under its record number and its item code, and updates batched after it) ends
// the package exactly as saving one by one ends it: the same rows, and the same lines shown
// in the same order.
TEST_P(Inventory, ARefusalInsideABatchEndsAsRecordByRecordDoes) {
    std::vector<Item> store;
    for (int n = 1; n <= 20; ++n) {
        const QByteArray k = QByteArray::number(n);
        store.push_back(keyed(storeItem(), n, "S" + k, "I" + k, "Store " + k));
    }
    std::vector<Item> hub;
    auto add = [&](qint32 num, const QByteArray& sl, const QByteArray& id) {
        hub.push_back(keyed(hubItem(), num, sl, id, "Hub " + QByteArray::number(num) + ' ' + sl));
    };
    for (int n = 1; n <= 10; ++n) add(n, "S" + QByteArray::number(n), "I" + QByteArray::number(n));
    for (int n = 200; n <= 215; ++n) add(n, "N" + QByteArray::number(n), "NI" + QByteArray::number(n));
    for (int n = 11; n <= 20; ++n) add(n, "S" + QByteArray::number(n), "I" + QByteArray::number(n));
    add(240, "N240", "NI210");   // the refused item's code: free, as the refused item never came
    add(210, "N210B", "NI241");  // the refused item's record number, under another stock number
    add(3, "S3", "I3-AGAIN");    // an item updated before, again
    refuseItem(QStringLiteral("N210"));

    importAfresh(store, hub, false, 1);
    const auto oneByOne = items();
    const QStringList shown = display.allActivity;
    ASSERT_EQ(oneByOne.size(), 20u + 16u - 1u + 2u);
    ASSERT_TRUE(oneByOne.count(240) && oneByOne.count(210));
    EXPECT_EQ(oneByOne.at(210).sl, QStringLiteral("N210B"));
    for (int pageSize : {1000, 13, 7, 1}) {
        SCOPED_TRACE(pageSize);
        importAfresh(store, hub, true, pageSize);
        EXPECT_EQ(items(), oneByOne);
        EXPECT_EQ(display.allActivity, shown);
    }
}

// A page of alternate vendors whose one record the database refuses: that record is rolled
// back alone, counted and shown, every other one is stored.
TEST_P(Inventory, ARefusedVendorOfAPageIsRolledBackAloneAndTheRestStored) {
    QSqlQuery q(M::goConnection());
    for (const RefusedCase& c : kRefusedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM InvtVendors12")), 0);
        display.allActivity.clear();
        display.processLines.clear();
        std::vector<Vendor> store, hub;
        for (int n = 1; n <= 300; ++n)
            store.push_back({n, "V" + QByteArray::number(n), "ID" + QByteArray::number(n), "C", "1"});
        seedVendors(store);
        for (int n = 1; n <= 2500; ++n) hub.push_back({n, "V" + QByteArray::number(n), "ID" + QByteArray::number(n), "CAT", "3"});
        const QString refused = QStringLiteral("V%1").arg(c.refused);
        if (GetParam() == QLatin1String("PSQL")) {
            q.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_vendor ON invtvendors12"));
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE OR REPLACE FUNCTION zol_refuse_vendor() RETURNS trigger AS $$ BEGIN IF "
                                              "NEW.apcode = '") +
                               refused + QStringLiteral("' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_vendor BEFORE INSERT OR UPDATE ON invtvendors12 FOR EACH "
                                              "ROW EXECUTE FUNCTION zol_refuse_vendor()")));
        } else {
            for (const char* op : {"INSERT", "UPDATE"}) {
                q.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_vendor_%1").arg(QLatin1String(op)));
                ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse_vendor_%1 BEFORE %1 ON InvtVendors12 WHEN "
                                                  "trim(NEW.APCode) = '%2' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(QLatin1String(op), refused)))
                    << q.lastError().text().toStdString();
            }
        }
        vendorPackage(hub);
        EXPECT_FALSE(importItems());
        const QStringList got = vendorRows();
        EXPECT_EQ(got.size(), c.refused <= 300 ? 2500 : 2499);
        EXPECT_EQ(got.contains(QStringLiteral("%1|V%1|ID%1|C|1").arg(c.refused)), c.refused <= 300)
            << "the refused row as it was";
        for (int n : {1, c.refused - 1, c.refused + 1, 300, 301, 1000, 1001, 2500})
            EXPECT_TRUE(got.contains(QStringLiteral("%1|V%1|ID%1|CAT|3").arg(n))) << n;
        expectOneRecordFailed(QStringLiteral("HBAV0012.ERROR"), c.failure, QStringLiteral("2000 V2000"),
                              QStringLiteral("Inventory Alternate Vendors"));
    }
}

// Vendors whose record numbers meet (several store rows of one item, an item twice in the
// package, a vendor code the unique index refuses) end exactly as saved one by one.
TEST_P(Inventory, VendorPagesEndAsRecordByRecordDoes) {
    std::vector<Vendor> store = {{1, "A", "I1", "C", "1"}, {2, "A", "I2", "C", "1"}, {2, "B", "I2", "C", "2"},
                                 {3, "Z", "I3", "C", "1"}, {4, "A", "I4", "C", "1"}, {9, "Q", "I9", "C", "1"}};
    std::vector<Vendor> hub = {
        {1, "NEW1", "I1", "K", "5"},    // a new vendor code on the item's one row
        {2, "NEW2", "I2", "K", "5"},    // the first of two rows updated
        {5, "N5", "I5", "K", "5"},      // a new item's vendor
        {5, "M5", "I5", "K", "6"},      // the same item again: its row just written is updated
        {3, "A", "I3", "K", "7"},       // the vendor code row 1 held before
        {6, "Q", "I9", "K", "1"},       // the item code and vendor code of row 9: refused
        {4, "A", "I4", "K", "8"},       // the item's one row under the same codes
    };
    for (int n = 100; n < 120; ++n) hub.push_back({n, "V", "I" + QByteArray::number(n), "K", "1"});
    hub.push_back({1, "LAST", "I1", "K", "9"});  // the first item again, pages later
    auto run = [&](bool pages, int pageSize) {
        ASSERT_GE(M::ExecuteSQL(QStringLiteral("DELETE FROM InvtVendors12")), 0);
        seedVendors(store);
        vendorPackage(hub);
        importWithOneRefused(pellStore_Rcv_Inventory::vendorKind(), pages, pageSize);
    };
    run(false, 1);
    const QStringList oneByOne = vendorRows();
    ASSERT_GE(oneByOne.size(), 25);
    for (int pageSize : {1000, 3, 1}) {
        SCOPED_TRACE(pageSize);
        run(true, pageSize);
        EXPECT_EQ(vendorRows(), oneByOne);
    }
}

TEST(InventoryChild, Imports) {
    QString base;
    if (!openChildRun("ZOL_INVTIMP", base)) GTEST_SKIP() << "run by the kill test only";
    R::Register(R::tblCommon, zolDBRK_Common::module());
    R::Register(R::tblInventory, zolDBRK_Inventory::module());
    R::Register(R::tblInventoryVendors, zolDBRK_Inventory_Vendors::module());
    R::registry().install();
    if (qgetenv("ZOL_INVTIMP_KILL_AT") != "ZOL-CHILD-PAGE-WRITTEN") return runChildImportToHalfway(base, "SINVTRCV", 1500);
    // Stopped dead while the second page's batched write stands unreleased.
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] {
        if (++pages == 2) {
            std::printf("ZOL-CHILD-PAGE-WRITTEN\n");
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        }
    });
    runChildImportToHalfway(base, "SINVTRCV", -1);
}

}  // namespace
