// HPRLCSND: the whole price-level table as "[PRICE LEVEL]" sections in the order of item
// code and level, the same to every store, made afresh and zipped under the plain name.
#include "hubExportFixture.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_PriceLevel.h"
#include "tables/zolDBRK_PriceLevels.h"

using namespace hubExportTest;
namespace PL = zolDBRK_PriceLevels;

namespace {

// The section of a price level as the layout gives it, CR LF.
QByteArray priceLevelSection(const QByteArray& sl, const QByteArray& level, const QByteArray& amount, const QByteArray& method,
                   const QByteArray& dept, const QByteArray& vendor, const QByteArray& all) {
    return "[PRICE LEVEL]\r\n" + sl.leftJustified(8, ' ') + "\r\n" + level.leftJustified(3, ' ') + "\r\n" + amount + "\r\n" +
           method + "\r\n" + dept.leftJustified(11, ' ') + "\r\n" + vendor.leftJustified(15, ' ') + "\r\n" + all + "\r\n";
}

}  // namespace

class PriceLevel : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        PL::module().reset();
        PL::InitTable(R::tblPriceLevels, dataPath);
    }
    void level(const QString& sl, const QString& lvl, float amount, qint16 method, const QString& dept,
               const QString& vendor, const QString& status, qint32 id) {
        auto& m = PL::module();
        m.reset();
        m.setFieldValue(QStringLiteral("SL"), sl);
        m.setFieldValue(QStringLiteral("Level"), lvl);
        PL::gPriceLevelsRec.Amount = amount;
        PL::gPriceLevelsRec.Method = method;
        m.setFieldValue(QStringLiteral("DeptCode"), dept);
        m.setFieldValue(QStringLiteral("Vendor"), vendor);
        m.setFieldValue(QStringLiteral("AllItems"), QStringLiteral("N"));
        m.setFieldValue(QStringLiteral("Status"), status);
        PL::gPriceLevelsRec.UniqueID = id;
        ASSERT_TRUE(M::DBOperation(R::tblPriceLevels, opInsert, 0));
    }
    QByteArray entry(const QString& folder, const QString& store) {
        const auto e = zipEntries(folder + QStringLiteral("/HBPL") + store + QStringLiteral(".ZIP"));
        return e.size() == 1 && e.begin()->first == QStringLiteral("HBPL") + store + QStringLiteral(".EXP")
                   ? e.begin()->second
                   : QByteArray("<no single entry>");
    }
};

// The layout's golden section (ABC, level 1, 12.5, method 2, no department, vendor ACME,
// N); a blank EXPORTPATH= puts the zip into the data folder.
TEST_P(PriceLevel, TheGoldenSectionInTheDataFolder) {
    level(QStringLiteral("ABC"), QStringLiteral("1"), 12.5f, 2, {}, QStringLiteral("ACME"), {}, 1);
    EXPECT_TRUE(dispatch(QStringLiteral("HPRLCSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=")));
    EXPECT_TRUE(files(dataPath).contains(QStringLiteral("HBPL0012.ZIP"))) << files(dataPath).join(' ').toStdString();
    EXPECT_FALSE(files(dataPath).contains(QStringLiteral("HBPL0012.EXP")));
    EXPECT_EQ(entry(dataPath, QStringLiteral("0012")),
              QByteArray("[PRICE LEVEL]\r\nABC     \r\n1  \r\n 12.5 \r\n2\r\n           \r\nACME           \r\nN\r\n"));
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("ABC      1   12.5")));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Price Level..."));
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Hub Send Price Level"));
    EXPECT_TRUE(log().contains("HPRLCSND Price Level Exported\r\n")) << log().toStdString();
}

// Every store of the list gets every row, whatever its status, in item and level order; an
// older .EXP of a store is replaced, never added to.
TEST_P(PriceLevel, EveryStoreGetsTheWholeTableAfresh) {
    level(QStringLiteral("B"), QStringLiteral("2"), 0.5f, 1, {}, {}, QStringLiteral("D"), 3);
    level(QStringLiteral("B"), QStringLiteral("1"), 3.0f, 1, {}, {}, {}, 2);
    level(QString(), QStringLiteral("1"), -2.25f, 3, QStringLiteral("001.000.000"), {}, {}, 4);
    writeStoreList("  12\r\n   1\r\n");
    zolTest::writeAll(outPath + QStringLiteral("/HBPL0012.EXP"), QByteArray("[PRICE LEVEL]\r\nstale\r\n"));
    EXPECT_TRUE(dispatch(QStringLiteral("HPRLCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBPL0001.ZIP", "HBPL0012.ZIP"}));
    const QByteArray want = priceLevelSection("", "1", "-2.25 ", "3", "001.000.000", "", "N") + priceLevelSection("B", "1", " 3 ", "1", "", "", "N") +
                            priceLevelSection("B", "2", " .5 ", "1", "", "", "N");
    EXPECT_EQ(entry(outPath, QStringLiteral("0012")), want);
    EXPECT_EQ(entry(outPath, QStringLiteral("0001")), want);
}

TEST_P(PriceLevel, AnEmptyTableSendsNothing) {
    writeStoreList("  12\r\n  15\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HPRLCSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Price Level Exported")));
    EXPECT_TRUE(log().contains("HPRLCSND No Price Level Exported\r\n")) << log().toStdString();
}

ZOL_ON_EVERY_ENGINE(PriceLevel);
