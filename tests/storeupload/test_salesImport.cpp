// The hub's sales import (HSALERCV) through the dispatcher (which counts the task done
// whatever became of the files: the result lines and the kept .ERROR tell): both table
// pairs and the hub numbers, the same file again, the own-site fold, refused and damaged
// files, a package killed half way, and one table of account postings.
#include "salesFixture.h"

#include "exchange/pellGlobal.h"
#include "storeupload/pellHub_Rcv_Sales.h"
#include "zolProcess.h"

#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace salesTest;

namespace {

// A sale block of a file: the head with its line count, then its lines.
QByteArray block(Head h, const std::vector<Line>& lines) {
    h.spare = qint64(lines.size()) * 10000;
    QByteArray b = h.bytes();
    for (const Line& l : lines) b += l.bytes();
    return b;
}

class SalesImport : public SalesTest {
protected:
    SalesImport() : SalesTest(true) {}
    bool import(const QString& parameters = {}) {
        return dispatch(QStringLiteral("HSALERCV"), parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    void package(const QString& name, const QByteArray& payload, const QString& store = QStringLiteral("0002")) {
        makeZip(x(name), {{"STSA" + store + ".EXP", payload}});
    }
    QStringList hubHeads() {
        return rows(QStringLiteral("SELECT HubUID, Store, SALEID, Invoice, Poll, ") + cents("TotalSale") +
                    QStringLiteral(", ") + cents("Spare") + QStringLiteral(" FROM SALESHUBHEAD ORDER BY HubUID"));
    }
    QStringList hubLines() {
        return rows(QStringLiteral("SELECT HubUID, LineNum, StoreNum, SaleID, ") + cents("LineTotal") +
                    QStringLiteral(" FROM SALEHUBITEM ORDER BY HubUID, LineNum"));
    }
    QStringList storeHeads(const QString& t) {
        return rows(QStringLiteral("SELECT SALEID, Invoice, ") + cents("TotalSale") + QStringLiteral(", ") + cents("Spare") +
                    QStringLiteral(", HubUID FROM ") + t + QStringLiteral(" ORDER BY SALEID"));
    }
    QStringList storeLines(const QString& t) {
        return rows(QStringLiteral("SELECT SaleID, LineNum, ") + cents("LineTotal") + QStringLiteral(", Poll FROM ") + t +
                    QStringLiteral(" ORDER BY SaleID, LineNum"));
    }
};

TEST_P(SalesImport, ANewSaleLandsInBothPairsNumberedOneAndTheSameFileAgainChangesNoNumber) {
    customer("C001", 100000);
    Head h{.saleId = 40, .invoice = "S40", .arCode = "C001", .total = 250000, .tenders = {{.type = 0, .amount = 250000}}};
    const auto lines = linesOf(h, 3);
    package("STSA121415300002.ZIP", block(h, lines));
    EXPECT_TRUE(import());
    EXPECT_EQ(hubHeads(), QStringList{"1|2|40|S40|Y|2500|0"});
    EXPECT_EQ(hubLines(), (QStringList{"1|1|2|40|1000", "1|2|2|40|2000", "1|3|2|40|3000"}));
    EXPECT_EQ(storeHeads("SALESHEAD0002"), QStringList{"40|S40|2500|0|0"});
    EXPECT_EQ(storeLines("SALESITEM0002"), (QStringList{"40|1|1000|Y", "40|2|2000|Y", "40|3|3000|Y"}));
    EXPECT_EQ(history(), QStringList{"2|S40|20261214|2500||C001|Y|N"});
    EXPECT_EQ(customers(), QStringList{"C001|3500|3500|6000|Y"});
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HSALERCV.LST")));
    EXPECT_TRUE(shown(QStringLiteral("Store #0002 Invoices Imported")));
    EXPECT_TRUE(activity(QStringLiteral("Store - 0002 S40    ")));

    // Again, its total changed: updated in place under its number, posted once.
    h.total = 260000;
    package("STSA121509000002.ZIP", block(h, lines));
    EXPECT_TRUE(import());
    EXPECT_EQ(hubHeads(), QStringList{"1|2|40|S40|Y|2600|0"});
    EXPECT_EQ(hubLines().size(), 3);
    EXPECT_EQ(storeHeads("SALESHEAD0002"), QStringList{"40|S40|2600|0|0"});
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(customers(), QStringList{"C001|3500|3500|6000|Y"});
}

// New sales are inserted at once and read only when refused; a package mixing new sales,
// sales already there and new sales whose lines are there already (left by an earlier run)
// stores every row in place, numbers only the new ones, and never numbers one twice.
TEST_P(SalesImport, NewSalesAmongKnownOnesAndLinesLeftBehindAreStoredInPlace) {
    const Head known{.saleId = 2, .invoice = "K2"};
    package("STSA121415300002.ZIP", block(known, linesOf(known, 2)));
    ASSERT_TRUE(import());
    // Lines of sale 5 are in both pairs already, in the hub under the number sale 5 is to get.
    const Head left{.saleId = 5, .invoice = "L5"};
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, dataPath, QStringLiteral("0002"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, dataPath, QStringLiteral("0"));
    ASSERT_TRUE(M::OpenTable(R::tblSalesItem) && M::OpenTable(R::tblSalesHubItem));
    for (Line l : linesOf(left, 2)) {
        l.lineTotal = 990000;
        insertPacked(R::tblSalesItem, zolDBRK_SalesItem::module(R::tblSalesItem), l.bytes());
        l.hubUid = 5;
        insertPacked(R::tblSalesHubItem, zolDBRK_SalesItem::module(R::tblSalesHubItem), l.bytes());
    }

    const Head a{.saleId = 1, .invoice = "N1"}, b{.saleId = 3, .invoice = "N3"}, c{.saleId = 4, .invoice = "N4"};
    Head knownAgain = known;
    knownAgain.total = 70000;
    package("STSA121509000002.ZIP", block(a, linesOf(a, 1)) + block(knownAgain, linesOf(known, 2)) + block(b, linesOf(b, 1)) +
                                        block(c, linesOf(c, 1)) + block(left, linesOf(left, 3)));
    EXPECT_TRUE(import());
    EXPECT_EQ(rows("SELECT HubUID, SALEID, " + cents("TotalSale") + " FROM SALESHUBHEAD ORDER BY HubUID"),
              (QStringList{"1|2|700", "2|1|0", "3|3|0", "4|4|0", "5|5|0"}));
    EXPECT_EQ(hubLines(), (QStringList{"1|1|2|2|1000", "1|2|2|2|2000", "2|1|2|1|1000", "3|1|2|3|1000", "4|1|2|4|1000",
                                       "5|1|2|5|1000", "5|2|2|5|2000", "5|3|2|5|3000"}));
    EXPECT_EQ(storeLines("SALESITEM0002"),
              (QStringList{"1|1|1000|Y", "2|1|1000|Y", "2|2|2000|Y", "3|1|1000|Y", "4|1|1000|Y", "5|1|1000|Y", "5|2|2000|Y",
                           "5|3|3000|Y"}));
    EXPECT_EQ(files(xPath), QStringList{});
}

TEST_P(SalesImport, TheOwnNewSalesAreFoldedFirstAndTheStoresSalesNumberedAfterThem) {
    // The hub's own store 1 has sales 100 to 105 (103 voided); 100 to 102 are consolidated.
    for (qint32 id = 100; id <= 105; ++id) {
        const Head own{.saleId = id, .invoice = "H" + QByteArray::number(id), .store = 1, .status = id == 103 ? 'V' : ' '};
        sale(QStringLiteral("1"), own, linesOf(own, 2));
    }
    for (qint32 id = 100; id <= 102; ++id) {
        zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, dataPath, QStringLiteral("0"));
        ASSERT_TRUE(M::OpenTable(R::tblSalesHubHead));
        zolDBRK_SalesHead::ClearRecord();
        insertPacked(R::tblSalesHubHead, zolDBRK_SalesHead::module(R::tblSalesHubHead),
                     Head{.saleId = id, .invoice = "H" + QByteArray::number(id), .store = 1, .poll = ' ',
                          .hubUid = id - 99}
                         .bytes());
    }
    const Head s{.saleId = 9, .invoice = "S9"};
    package("STSA121415300002.ZIP", block(s, linesOf(s, 1)));
    EXPECT_TRUE(import());
    EXPECT_EQ(rows("SELECT HubUID, Store, SALEID, Poll FROM SALESHUBHEAD ORDER BY HubUID"),
              (QStringList{"1|1|100|", "2|1|101|", "3|1|102|", "4|1|104|", "5|1|105|", "6|2|9|Y"}));
    EXPECT_EQ(rows("SELECT HubUID, LineNum, SaleID FROM SALEHUBITEM ORDER BY HubUID, LineNum"),
              (QStringList{"4|1|104", "4|2|104", "5|1|105", "5|2|105", "6|1|9"}));
    EXPECT_EQ(rows("SELECT SALEID, Poll, HubUID FROM SALESHEAD1 ORDER BY SALEID"),
              (QStringList{"100|Y|0", "101|Y|0", "102|Y|0", "103|Y|0", "104||4", "105||5"}));
    EXPECT_EQ(rows("SELECT SaleID, LineNum, Poll FROM SALESITEM1 WHERE SaleID >= 104 ORDER BY SaleID, LineNum"),
              (QStringList{"104|1|", "104|2|", "105|1|", "105|2|"}));
    EXPECT_TRUE(activity(QStringLiteral("HUB - H104   ")));
}

TEST_P(SalesImport, ForgedStoresAreRefusedWhileTheOtherSalesOfThePackageAreStored) {
    const Head good{.saleId = 1, .invoice = "G1"};
    const Head otherHead{.saleId = 2, .invoice = "F2", .store = 3};
    const Head otherLine{.saleId = 3, .invoice = "F3"};
    std::vector<Line> forgedLines = linesOf(otherLine, 2);
    forgedLines[1].store = 5;
    const Head after{.saleId = 4, .invoice = "G4"};
    package("STSA121415300002.ZIP",
            block(good, linesOf(good, 1)) + block(otherHead, linesOf(otherHead, 1)) + block(otherLine, forgedLines) +
                block(after, linesOf(after, 1)));
    import();
    EXPECT_EQ(storeHeads("SALESHEAD0002"), (QStringList{"1|G1|0|0|0", "4|G4|0|0|0"}));
    EXPECT_EQ(rows("SELECT Store, SALEID FROM SALESHUBHEAD ORDER BY SALEID"), (QStringList{"2|1", "2|4"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM"), QStringList{"2"});
    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});
    EXPECT_TRUE(log().contains("Inv.F2 (sale 2): the head is of store 3, not of store 0002 - refused")) << log().toStdString();
    EXPECT_TRUE(log().contains("Inv.F3 (sale 3): a line is of store 5, not of store 0002 - refused")) << log().toStdString();
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Invoices Imported (2 records failed)")));
}

// Sales are saved a page at a time; a page the database refuses is saved again sale by
// sale, so the outcome is the one of saving each sale alone: a sale refused in the middle
// (its invoice is another sale's) is rolled back alone, shown in its turn and gives its
// number back, and a sale that comes twice is written over by its second block.
TEST_P(SalesImport, ASaleRefusedInsideAPageIsRolledBackAloneAndASaleTwiceIsWrittenInTurn) {
    const Head a{.saleId = 1, .invoice = "A1"}, twin{.saleId = 2, .invoice = "A1"}, c{.saleId = 3, .invoice = "A3"};
    package("STSA121415300002.ZIP", block(a, linesOf(a, 2)) + block(twin, linesOf(twin, 1)) + block(c, linesOf(c, 1)));
    EXPECT_FALSE(import());
    EXPECT_EQ(storeHeads("SALESHEAD0002"), (QStringList{"1|A1|0|0|0", "3|A3|0|0|0"}));
    EXPECT_EQ(rows("SELECT HubUID, SALEID FROM SALESHUBHEAD ORDER BY HubUID"), (QStringList{"1|1", "2|3"}));
    EXPECT_EQ(hubLines(), (QStringList{"1|1|2|1|1000", "1|2|2|1|2000", "2|1|2|3|1000"}));
    EXPECT_EQ(storeLines("SALESITEM0002"), (QStringList{"1|1|1000|Y", "1|2|2000|Y", "3|1|1000|Y"}));
    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});
    EXPECT_TRUE(shown(QStringLiteral("No Store #0002 Invoices Imported (1 record failed)")));
    const QStringList& lines = display.allActivity;
    const qsizetype refused = lines.indexOf(QStringLiteral("Export File Error: Inv.A1      Not Imported"));
    ASSERT_GE(refused, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Store - 0002 A1     ")), 2);
    EXPECT_LT(lines.indexOf(QStringLiteral("Store - 0002 A1     ")), refused);
    EXPECT_GT(lines.indexOf(QStringLiteral("Store - 0002 A3     ")), refused);

    // A sale twice in one package, the second time with more lines and another total.
    QFile::remove(x(QStringLiteral("STSA0002.ERROR")));
    const Head d{.saleId = 5, .invoice = "D5", .total = 10000}, e{.saleId = 6, .invoice = "D6"};
    Head dAgain = d;
    dAgain.total = 20000;
    package("STSA121509000002.ZIP", block(d, linesOf(d, 1)) + block(e, linesOf(e, 1)) + block(dAgain, linesOf(d, 2)));
    EXPECT_TRUE(import());
    EXPECT_EQ(rows("SELECT HubUID, SALEID, " + cents("TotalSale") + " FROM SALESHUBHEAD ORDER BY HubUID"),
              (QStringList{"1|1|0", "2|3|0", "3|5|200", "4|6|0"}));
    EXPECT_EQ(rows("SELECT HubUID, LineNum, SaleID FROM SALEHUBITEM WHERE HubUID > 2 ORDER BY HubUID, LineNum"),
              (QStringList{"3|1|5", "3|2|5", "4|1|6"}));
    EXPECT_EQ(rows("SELECT SALEID, " + cents("TotalSale") + " FROM SALESHEAD0002 WHERE SALEID > 3 ORDER BY SALEID"),
              (QStringList{"5|200", "6|0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002 WHERE SaleID = 5"), QStringList{"2"});
    EXPECT_EQ(files(xPath), QStringList{});
}

// A page of sales already there: a text the file blanks is blanked, a value it changes is
// changed, in both pairs, and a sale it does not change stays as it is.
TEST_P(SalesImport, APageOfKnownSalesWritesWhatTheFileChanges) {
    const Head a{.saleId = 1, .invoice = "K1", .total = 10000, .reference = "REF-1"}, b{.saleId = 2, .invoice = "K2"};
    package("STSA121415300002.ZIP", block(a, linesOf(a, 2)) + block(b, linesOf(b, 1)));
    ASSERT_TRUE(import());
    Head aAgain = a;
    aAgain.reference = "";
    aAgain.total = 30000;
    std::vector<Line> aLines = linesOf(a, 2);
    aLines[1].lineTotal = 770000;
    package("STSA121509000002.ZIP", block(aAgain, aLines) + block(b, linesOf(b, 1)));
    ASSERT_TRUE(import());
    for (const char* t : {"SALESHEAD0002", "SALESHUBHEAD"})
        EXPECT_EQ(rows(QStringLiteral("SELECT SALEID, Reference, ") + cents("TotalSale") + QStringLiteral(" FROM ") +
                       QLatin1String(t) + QStringLiteral(" ORDER BY SALEID")),
                  (QStringList{"1||300", "2||0"}))
            << t;
    EXPECT_EQ(hubLines(), (QStringList{"1|1|2|1|1000", "1|2|2|1|7700", "2|1|2|2|1000"}));
    EXPECT_EQ(storeLines("SALESITEM0002"), (QStringList{"1|1|1000|Y", "1|2|7700|Y", "2|1|1000|Y"}));
}

// More sales than a page holds, some of them there already: every page stored in place,
// the new ones numbered on in the file's order, and every one of them posted once.
TEST_P(SalesImport, SalesOverSeveralPagesAreNumberedInTheFilesOrderAndEachPostedOnce) {
    customer("C001");
    // Past a page of either engine.
    constexpr qint32 kSales = 2200;
    QByteArray first, second;
    for (qint32 id = 1; id <= kSales; ++id) {
        const Head h{.saleId = id, .invoice = "P" + QByteArray::number(id), .arCode = "C001", .total = 10000,
                     .tenders = {{.type = 0, .amount = 10000}}};
        if (id % 2 == 0) first += block(h, linesOf(h, 1));
        second += block(h, linesOf(h, 1 + id % 3));
    }
    package("STSA121415300002.ZIP", first);
    ASSERT_TRUE(import());
    package("STSA121509000002.ZIP", second);
    ASSERT_TRUE(import());
    // The even sales kept the numbers 1 to 1100; the odd ones took 1101 on, in sale order.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHUBHEAD WHERE (SALEID % 2 = 0 AND HubUID = SALEID / 2) OR "
                   "(SALEID % 2 = 1 AND HubUID = 1100 + (SALEID + 1) / 2)"),
              QStringList{"2200"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM i JOIN SALESHUBHEAD h ON h.HubUID = i.HubUID AND h.SALEID = i.SaleID"),
              QStringList{"4400"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002"), QStringList{"4400"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002"), QStringList{"2200"});
    EXPECT_EQ(rows("SELECT COUNT(*), " + cents("SUM(Amount)") + " FROM ConsolidatedSales"), (QStringList{"2200|220000"}));
}

// A page whose sales are new to both pairs, then one where the hub lacks sales the store's
// pair holds: each table gets exactly its own new rows, the store's copy with the file's
// HubUID, the hub's with the numbers it gives.
TEST_P(SalesImport, NewRowsOfAPageGoToEachPairWithItsOwnNumbers) {
    // Two lines a sale, each carrying the file's own HubUID as the head does.
    const auto filedLines = [](const Head& h) {
        std::vector<Line> lines = linesOf(h, 2);
        for (Line& l : lines) l.hubUid = h.hubUid;
        return lines;
    };
    QByteArray file;
    for (qint32 id = 1; id <= 10; ++id) {
        const Head h{.saleId = id, .invoice = "N" + QByteArray::number(id), .hubUid = 7000 + id};
        file += block(h, filedLines(h));
    }
    package("STSA121415300002.ZIP", file);
    ASSERT_TRUE(import());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHUBHEAD WHERE HubUID = SALEID"), QStringList{"10"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM WHERE HubUID = SaleID"), QStringList{"20"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002 WHERE HubUID = 7000 + SALEID"), QStringList{"10"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002 WHERE HubUID = 7000 + SaleID"), QStringList{"20"});

    exec(QStringLiteral("DELETE FROM SALESHUBHEAD WHERE SALEID IN (3, 4)"));
    exec(QStringLiteral("DELETE FROM SALEHUBITEM WHERE SaleID IN (3, 4)"));
    for (qint32 id = 11; id <= 12; ++id) {
        const Head h{.saleId = id, .invoice = "N" + QByteArray::number(id), .hubUid = 7000 + id};
        file += block(h, filedLines(h));
    }
    package("STSA121509000002.ZIP", file);
    ASSERT_TRUE(import());
    EXPECT_EQ(rows("SELECT SALEID, HubUID FROM SALESHUBHEAD WHERE SALEID IN (3, 4, 11, 12) ORDER BY SALEID"),
              (QStringList{"3|11", "4|12", "11|13", "12|14"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM i JOIN SALESHUBHEAD h ON h.HubUID = i.HubUID AND h.SALEID = i.SaleID"),
              QStringList{"24"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALEHUBITEM"), QStringList{"24"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHEAD0002 WHERE HubUID = 7000 + SALEID"), QStringList{"12"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002 WHERE HubUID = 7000 + SaleID"), QStringList{"24"});
}

// Over more heads than a walk reads at a time, sales on a customer the hub keeps, on one
// it does not, and on none: each kept customer's sales are posted once, in number order
// (their lines summed into the totals), and no other sale leaves a history row; each
// account sale on a customer the hub does not keep is said and left waiting for it, which
// fails nothing.
TEST_P(SalesImport, OnlyTheSalesOfKeptCustomersArePostedAcrossTheWalksPages) {
    customer("C001", 0);
    customer("C002", 10000);
    QByteArray file;
    static const char* const kCodes[] = {"C001", "X999", "", "C002", "C001", "Q"};
    for (qint32 id = 1; id <= 1300; ++id) {
        const Head h{.saleId = id, .invoice = "W" + QByteArray::number(id), .arCode = kCodes[id % 6], .total = 10000,
                     .tenders = {{.type = 0, .amount = 10000}}};
        file += block(h, linesOf(h, 1 + id % 2));
    }
    package("STSA121415300002.ZIP", file);
    EXPECT_TRUE(import());
    const QString waits = QStringLiteral("] not found - posted to the account once the customer is at the hub");
    QStringList missing;
    for (const QString& l : display.allActivity)
        if (l.endsWith(waits)) missing << l;
    QStringList wantMissing;
    for (qint32 id = 1; id <= 1300; ++id)
        if (id % 6 == 1 || id % 6 == 5)
            wantMissing << QStringLiteral("Inv.W%1 (sale %1 of store 2): customer [%2").arg(id).arg(QLatin1String(kCodes[id % 6])) +
                               waits;
    EXPECT_EQ(missing, wantMissing);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESHUBHEAD WHERE Spare <> 0"), QStringList{QString::number(wantMissing.size())});
    // C001: the sales with id % 6 == 0 or 4; C002: id % 6 == 3.
    int c001 = 0, c002 = 0;
    qint64 c001Lines = 0, c002Lines = 0;
    for (qint32 id = 1; id <= 1300; ++id) {
        const qint64 lines = id % 2 ? 3000 : 1000;  // linesOf: 10.00, 20.00 ... in cents
        if (id % 6 == 0 || id % 6 == 4) ++c001, c001Lines += lines;
        if (id % 6 == 3) ++c002, c002Lines += lines;
    }
    EXPECT_EQ(rows("SELECT ARCode, COUNT(*), " + cents("SUM(Amount)") + " FROM ConsolidatedSales GROUP BY ARCode ORDER BY ARCode"),
              (QStringList{QStringLiteral("C001|%1|%2").arg(c001).arg(c001 * 100),
                           QStringLiteral("C002|%1|%2").arg(c002).arg(c002 * 100)}));
    EXPECT_EQ(customers(), (QStringList{QStringLiteral("C001|%1|%1|%2|Y").arg(c001 * 100).arg(c001Lines),
                                        QStringLiteral("C002|%1|%1|%2|Y").arg(100 + c002 * 100).arg(c002Lines)}));
    // Posted in number order: the activity lines of the posting follow the hub numbers.
    std::vector<int> posted;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QStringLiteral("HUB - C00"))) posted.push_back(l.split(QLatin1Char('W')).last().trimmed().toInt());
    ASSERT_EQ(posted.size(), size_t(c001 + c002));
    EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
    EXPECT_EQ(posted.front(), 3);
    EXPECT_EQ(posted.back(), 1300);
}

TEST_P(SalesImport, ACorruptHeadEndsTheFileAndACutBlockIsNeverStored) {
    const Head a{.saleId = 0, .invoice = "Z0"};
    const Head corrupt{.saleId = 111111112, .invoice = "BAD"};
    const Head later{.saleId = 5, .invoice = "L5"};
    package("STSA121415300002.ZIP", block(a, linesOf(a, 1)) + block(corrupt, {}) + block(later, linesOf(later, 1)));
    import();
    EXPECT_EQ(storeHeads("SALESHEAD0002"), QStringList{"0|Z0|0|0|0"}) << "the sale before stays; nothing after is read";
    EXPECT_TRUE(log().contains("Export File Error: Corrupt Sales import file Store 0002")) << log().toStdString();
    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});

    // A last block whose lines end early: refused, nothing of it stored.
    const Head cut{.saleId = 8, .invoice = "C8"};
    QByteArray bytes = block(later, linesOf(later, 1)) + block(cut, linesOf(cut, 3));
    bytes.chop(100);
    package("STSA121509000002.ZIP", bytes);
    import();
    EXPECT_EQ(storeHeads("SALESHEAD0002"), (QStringList{"0|Z0|0|0|0", "5|L5|0|0|0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SALESITEM0002 WHERE SaleID = 8"), QStringList{"0"});
    EXPECT_TRUE(log().contains("Invoices: the last sale of STSA0002.EXP (Inv.C8     ) is cut short by the end of the file"))
        << log().toStdString();
}

TEST_P(SalesImport, ATenderTextShiftsEverythingBehindIt) {
    Head h{.saleId = 3, .invoice = "T3", .total = 10000, .reference = "REF-3", .description = "Sale"};
    h.tenders = {{.type = 1, .amount = 10000, .ref = "cash", .spare = "ABCD"}};
    const QByteArray bytes = block(h, linesOf(h, 1));
    ASSERT_EQ(bytes.size(), 538 + 4 + 231);
    package("STSA121415300002.ZIP", bytes);
    EXPECT_TRUE(import());
    EXPECT_EQ(rows("SELECT SALEID, Invoice, Taxed, Reference, Description, TendType1, TendRef1 FROM SALESHEAD0002"),
              QStringList{"3|T3|Y|REF-3|Sale|1|cash"});
    EXPECT_EQ(storeLines("SALESITEM0002"), QStringList{"3|1|1000|Y"});
}

TEST_P(SalesImport, TheFirstStoreSaleOfAnEmptyTableIsNumberedOneAndPosted) {
    customer("C9");
    const Head h{.saleId = 1, .invoice = "E1", .arCode = "C9", .total = 50000, .tenders = {{.type = 0, .amount = 50000}}};
    package("STSA121415300002.ZIP", block(h, linesOf(h, 1)));
    EXPECT_TRUE(import(QStringLiteral("FROMSTORE=2")));
    EXPECT_EQ(rows("SELECT HubUID FROM SALESHUBHEAD"), QStringList{"1"});
    EXPECT_EQ(customers(), QStringList{"C9|500|500|1000|Y"});
    EXPECT_TRUE(shown(QStringLiteral("Store #2 Invoices Imported")));
}

// ---- Account posting ---------------------------------------------------------------------

struct PostingCase {
    const char* name;
    Head head;
    std::vector<Line> lines;
    QStringList history;  // the row written (blank: none)
    QString customer;     // the customer's row afterwards
    QString recurDesc{};
};

Head onAccount(const QByteArray& inv, qint64 total, const QByteArray& description = "",
               const QByteArray& reference = "") {
    return Head{.saleId = qint32(inv.mid(1).toInt()), .invoice = inv, .arCode = "C001", .total = total,
                .tenders = {{.type = 1, .amount = 0, .ref = "x"}, {.type = 0, .amount = total, .ref = "acct"}},
                .reference = reference, .description = description};
}

std::vector<PostingCase> postingCases() {
    Head roa = onAccount("P3", 500000, "ROA", "Receive on acct");
    roa.tenders = {{.type = 2, .amount = 500000, .ref = "CHK 77"}};
    Head roaCheck = roa;
    roaCheck.reference = "anything";
    Head roaCash = roaCheck;
    roaCash.tenders = {{.type = 1, .amount = 500000, .ref = "till"}};
    // A payment carries the pseudo item of payments on account, no merchandise.
    std::vector<Line> roaLines = linesOf(roa, 1);
    roaLines[0].invUid = 3;
    Head payroll = onAccount("P6", 300000, "PAYROL");
    payroll.tenders = {};
    std::vector<Line> payLines = linesOf(payroll, 1);
    payLines[0].invUid = 2;
    payLines[0].lineTotal = 300000;
    payLines[0].reference = "Payroll June 2026 wk2";
    std::vector<Line> payOther = payLines;
    payOther[0].invUid = 44;
    Head paidOut = onAccount("P8", 70000, "Paid Out");
    return {
        {"an account tender", onAccount("P1", 250000), {}, {"2|P1|20261214|2500||C001|Y|N"}, "C001|3500|3500|3000|Y"},
        {"a return on account", onAccount("P2", -100000), {}, {"2|P2|20261214|-1000|Returned Sale|C001|Y|N"},
         "C001|0|0|3000|Y"},
        {"ROA with Receive on", roa, roaLines, {"2|P3|20261214|-5000|Receive on acct|C001|Y|N"}, "C001|-4000|-4000|0|Y"},
        {"ROA without it: the tender's description and reference", roaCheck, roaLines,
         {"2|P3|20261214|-5000|Check:CHK 77|C001|Y|N"}, "C001|-4000|-4000|0|Y"},
        {"ROA paid in cash: the tender's description", roaCash, roaLines, {"2|P3|20261214|-5000|Cash|C001|Y|N"},
         "C001|-4000|-4000|0|Y"},
        {"PAYROL on item 2", payroll, payLines, {"2|P6|20261214|-3000|Payroll June 20|C001|Y|N"}, "C001|-2000|-2000|0|Y"},
        {"PAYROL on another item", payroll, payOther, {}, "C001|1000|1000|0|N"},
        {"Paid Out", paidOut, {}, {"2|P8|20261214|700|Paid Out|C001|Y|N"}, "C001|1700|1700|3000|Y"},
        {"Recurring", onAccount("P9", 120000, "Recurring", "Gym fee"), {}, {"2|P9|20261214|1200|Gym fee|C001|Y|N"},
         "C001|2200|2200|3000|Y"},
        {"the customer's recurring text", onAccount("P10", 120000, "Sale", "Club dues"), {},
         {"2|P10|20261214|1200|Club dues|C001|Y|N"}, "C001|2200|2200|3000|Y", "Club dues"},
    };
}

TEST_P(SalesImport, EachPostingCaseWritesItsHistoryRowAndMovesTheCustomer) {
    zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {dataPath});
    zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
    for (const PostingCase& c : postingCases()) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ConsolidatedSales"));
        exec(QStringLiteral("DELETE FROM Names"));
        customer("C001", 100000, c.recurDesc);
        const std::vector<Line> lines = c.lines.empty() ? linesOf(c.head, 2) : c.lines;
        package(QStringLiteral("STSA121415300002.ZIP"), block(c.head, lines));
        import();
        EXPECT_EQ(history(), c.history);
        EXPECT_EQ(customers(), QStringList{c.customer});
        exec(QStringLiteral("DELETE FROM SALESHUBHEAD"));
        exec(QStringLiteral("DELETE FROM SALEHUBITEM"));
        exec(QStringLiteral("DELETE FROM SALESHEAD0002"));
        exec(QStringLiteral("DELETE FROM SALESITEM0002"));
    }
}

TEST(SalesPosting, ALayawayPaidOffTakesItsFullDescriptionAndRoundsToCents) {
    SalesItemRecord l1{};
    l1.InvUID = 2;
    l1.LineTotal = 125550;
    l1.Reference = QStringLiteral("Layaway 77         ");
    SalesHeadRecord r{};
    r.Description = QStringLiteral("Layaway Complet");
    r.TotalSale = 250000;
    const pellHub_Rcv_Sales::Movement m = pellHub_Rcv_Sales::SalesImport::AccountMovement(r, &l1, {});
    EXPECT_TRUE(m.any);
    EXPECT_EQ(m.amount, -125600) << "rounded to cents, halves away from zero";
    EXPECT_EQ(m.paymentDesc, QStringLiteral("Layaway Complet"));
    r.Description = QStringLiteral("Layaway Comple ");
    EXPECT_FALSE(pellHub_Rcv_Sales::SalesImport::AccountMovement(r, &l1, {}).any) << "not the full fifteen characters";
}

// ---- A package killed half way ----------------------------------------------------------------

TEST_P(SalesImport, AKilledPackageLeavesSalesHistoryAndBalancesAsBefore) {
    customer("C001", 100000);
    const Head first = onAccount("P1", 250000);
    package("STSA121415300002.ZIP", block(first, linesOf(first, 2)));
    ASSERT_TRUE(import());
    QByteArray payload;
    for (qint32 id = 10; id < 1510; ++id) {
        Head h = onAccount("P" + QByteArray::number(id), 10000);
        payload += block(h, linesOf(h, 2));
    }
    package("STSA121509000002.ZIP", payload);
    const QStringList heads = hubHeads(), lines = hubLines(), hist = history(), names = customers(),
                      own = storeHeads("SALESHEAD0002");
    const QByteArray zip = zolTest::readAll(x(QStringLiteral("STSA121509000002.ZIP")));

    M::reset();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZOL_SALESIMP_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_SALESIMP_ENGINE"), GetParam());
    env.insert(QStringLiteral("ZOL_SALESIMP_DB"), dbName);
    QByteArray out;
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("SalesImportChild.Imports"), env, "ZOL-CHILD-HALFWAY", 0, out));

    configure(GetParam(), dbName);
    connect();
    for (const auto& [t, m] : tables()) R::Register(t, *m);
    for (const auto& [t, m] : salesTables()) R::Register(t, *m);
    R::registry().install();
    EXPECT_EQ(hubHeads(), heads);
    EXPECT_EQ(hubLines(), lines);
    EXPECT_EQ(history(), hist);
    EXPECT_EQ(customers(), names);
    EXPECT_EQ(storeHeads("SALESHEAD0002"), own);
    EXPECT_EQ(zolTest::readAll(x(QStringLiteral("STSA121509000002.ZIP"))), zip) << "the package for the next run";

    EXPECT_TRUE(import());
    EXPECT_EQ(hubHeads().size(), 1501);
    EXPECT_EQ(history().size(), 1501);
    EXPECT_EQ(customers(), QStringList{"C001|153500|153500|4503000|Y"});
    EXPECT_EQ(files(xPath), QStringList{});
}

// A sale whose account posting the history cannot hold (more than its DECIMAL(15,4) takes)
// refuses its package whole, with the reason: no sale of it stored, nothing posted, the
// package kept aside, the run failed.
TEST_P(SalesImport, ASaleWhosePostingCannotBeStoredRefusesItsPackageWhole) {
    customer("C001", 100000);
    const Head fine = onAccount("P1", 250000);
    const Head huge = onAccount("P2", Q_INT64_C(20000000000000000));  // 2,000,000,000,000.00
    package("STSA121415300002.ZIP", block(fine, linesOf(fine, 1)) + block(huge, linesOf(huge, 1)));

    EXPECT_FALSE(import());
    EXPECT_EQ(hubHeads(), QStringList());
    EXPECT_EQ(customers(), QStringList{"C001|1000|1000|0|N"}) << "nothing posted";
    EXPECT_EQ(files(xPath), QStringList{"STSA0002.ERROR"});
    EXPECT_TRUE(log().contains("Inv.P2")) << log().toStdString();
    EXPECT_FALSE(log().contains("Invoices Imported\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(SalesImport);

// The child of the kill test: runs the hub's sales import and stops dead half way.
TEST(SalesImportChild, Imports) {
    const QByteArray root = qgetenv("ZOL_SALESIMP_CHILD_DIR");
    if (root.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    const QString base = QString::fromLocal8Bit(root);
    ASSERT_TRUE(openChildDatabase(base, QString::fromLocal8Bit(qgetenv("ZOL_SALESIMP_ENGINE")),
                                  QString::fromLocal8Bit(qgetenv("ZOL_SALESIMP_DB"))));
    for (const auto& [t, m] : salesTables()) R::Register(t, *m);
    R::registry().install();
    zolDBRK_Common::gCommonRec.StoreNumber = 1;
    RecordingDisplay display;
    int lines = 0;
    // Half way through the package's sales, and again half way through their posting.
    display.onActivity = [&](const QString& line) {
        if (!line.startsWith(QLatin1String("HUB - C001"))) return;
        if (++lines == 700) {
            std::printf("ZOL-CHILD-HALFWAY\n");
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        }
    };
    runChildHubTask(QStringLiteral("HSALERCV"), base, display);
    std::printf("ZOL-CHILD-DONE\n");
}

}  // namespace
