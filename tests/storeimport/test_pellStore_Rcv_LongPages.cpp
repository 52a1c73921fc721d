// Whole pages of new rows, each page written many rows to a statement: a refused record
// anywhere in a page (inside a statement of many rows, at its edge, in the page's last
// short statements) is rolled back alone, counted and shown after its own activity line,
// and every other record of the page, before and after it, is stored as saved one by one.
#include "hubRecordsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "tables/zolDBRK_Upc.h"

#include <set>

using namespace storeImportTest;

class LongPages : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtQuantity::module().InitTable(R::tblInvtQuantity, {dataPath});
        zolDBRK_Upc::module().InitTable(R::tblUpc, {dataPath, QStringLiteral("12")});
    }
};

TEST_P(LongPages, ARefusedRecordAnywhereInAPageOfNewRowsIsRolledBackAloneAndTheRestStored) {
    // Records 1 to 2300 (three pages, the last one short); the refused ones are too big for
    // the column: the first of a page, inside and at the edges of a statement, the last.
    const std::set<int> refused{1, 130, 256, 257, 999, 1000, 1001, 2290, 2300};
    QByteArray payload;
    for (int n = 1; n <= 2300; ++n) payload += packedQuantity(n, 12, refused.count(n) ? 100000000000LL : 10000 * n);
    package("HBIQ", payload);

    EXPECT_FALSE(import(QStringLiteral("SQTYRCV")));

    const QStringList stored = rowsOf(QStringLiteral("SELECT InvUID, Quantity FROM InvtQuantity ORDER BY InvUID"));
    QStringList expected;
    for (int n = 1; n <= 2300; ++n)
        if (!refused.count(n)) expected << QString::number(n) + QLatin1Char('|') + QString::number(n);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(log().count("Save Failed"), qsizetype(refused.size())) << log().toStdString();
    for (int n : refused)
        EXPECT_TRUE(log().contains(QByteArray("Inventory Qty [") + QByteArray::number(n) + " Store 12] Save Failed\r\n")) << n;
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Inventory Qty Imported (9 records failed)")));
    EXPECT_EQ(entries(inPath), QStringList{"HBIQ0012.ERROR"});
}

TEST_P(LongPages, TheLinesOfAPageOfNewRowsComeInTheirRecordsTurnAroundARefusal) {
    // Bar codes, each shown as read; one the table refuses in the middle of the second
    // statement of the page.
    refuseCode(QStringLiteral("UPC12"), QStringLiteral("0000200"));
    QByteArray payload;
    QStringList lines;
    for (int n = 1; n <= 300; ++n) {
        const QByteArray upc = QByteArray::number(n).rightJustified(7, '0');
        payload += packedUpc("1001", upc, "L" + QByteArray::number(n), 1);
        lines << QString::fromLatin1(upc).leftJustified(15) + QStringLiteral(" L") + QString::number(n);
        if (n == 200) lines << QStringLiteral("UPC [0000200        ] Save Failed (0)");
    }
    package("HBUP", payload);

    EXPECT_FALSE(import(QStringLiteral("SUPCRCV")));

    QStringList shown;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QLatin1Char('0')) || l.startsWith(QLatin1String("UPC ["))) shown << l.trimmed();
    for (QString& l : lines) l = l.trimmed();
    EXPECT_EQ(shown, lines);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM UPC12 WHERE SL = '1001'")), QStringList{QStringLiteral("299")});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No UPC'S Imported (1 record failed)")));
}

ZOL_ON_EVERY_ENGINE(LongPages);
