// Promotions: the new table, its keys (key 5 ends with the end date), the values an insert
// stores (the zero date, lone quotes), Null columns, and an older table left alone.
#include "tablesFixture.h"
#include "common/rk_Conv.h"
#include "tables/zolDBRK_PromoPricing.h"

#include <QDate>
#include <QFile>
#include <QDateTime>

using namespace tablesTest;
namespace PP = zolDBRK_PromoPricing;

namespace {
constexpr int kPromoPricingTable = R::tblPromoPricing;
}

class PromoPricing : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        PP::module().reset();
    }
};

TEST_P(PromoPricing, ANewTableHasTwelveColumnsAndTenIndexes) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(columnsOf(QStringLiteral("PromoPrices")),
              (QStringList{"store", "sl", "dept", "startdate", "enddate", "changedate", "pricechange", "changetype", "poll",
                           "groupid", "invuid", "uniqueid"}));
    EXPECT_EQ(indexesOf(QStringLiteral("PromoPrices")).size(), 10);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(PromoPricing, KeyFiveIsGroupItemAndEndDate) {
    ASSERT_TRUE(R::OpenAllTables());
    auto& m = PP::module();
    const std::vector<std::vector<int>> expected = {{1, 4}, {2, 4}, {1, 3}, {2, 3}, {9, 4},
                                                    {9, 1, 4}, {9, 3}, {10, 4}, {10, 3}};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(keyOrdinals(m, kPromoPricingTable, k), expected[k]) << k;
    EXPECT_EQ(keyOrdinals(m, kPromoPricingTable, 9), std::vector<int>{-1});
    EXPECT_EQ(keyOrdinals(m, kPromoPricingTable, -1), std::vector<int>{-1});

    PP::gPromoPricingRec.GroupID = 3;
    m.setFieldValue(QStringLiteral("SL"), QStringLiteral("ABC"));
    const QDateTime end(QDate(2026, 12, 31), QTime(18, 0));
    PP::gPromoPricingRec.EndDate = rk_Conv::DateTimeToOle(end);
    PP::gPromoPricingRec.StartDate = rk_Conv::DateTimeToOle(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    m.SetKey(kPromoPricingTable, 5);
    EXPECT_EQ(M::gvKeyValue[1].toLongLong(), 3);
    EXPECT_EQ(M::gvKeyValue[2].toString(), QStringLiteral("ABC     "));
    EXPECT_EQ(M::gvKeyValue[3].toDateTime(), end);
}

// What an insert stores: a date never set is 30 December 1899 at midnight, a lone quote of
// SL, Dept or Poll a blank; the row reads back so.
TEST_P(PromoPricing, InsertStoresTheZeroDateAndBlanksLoneQuotes) {
    ASSERT_TRUE(R::OpenAllTables());
    auto& m = PP::module();
    m.setFieldValue(QStringLiteral("SL"), QStringLiteral("O'K"));
    m.setFieldValue(QStringLiteral("Dept"), QStringLiteral("D'X"));
    m.setFieldValue(QStringLiteral("Poll"), QStringLiteral("'"));
    PP::gPromoPricingRec.Store = 12;
    PP::gPromoPricingRec.EndDate = rk_Conv::DateTimeToOle(QDateTime(QDate(2026, 12, 31), QTime(18, 0)));
    PP::gPromoPricingRec.PriceChange = -15000;
    PP::gPromoPricingRec.Invuid = 77;
    PP::gPromoPricingRec.UniqueID = 5;
    ASSERT_TRUE(M::DBOperation(kPromoPricingTable, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(PP::gPromoPricingRec.SL, QStringLiteral("O'K     ")) << "the record keeps its quote";
    EXPECT_EQ(column(QStringLiteral("SELECT StartDate FROM PromoPrices")).value(0).left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
              QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(SL) || '|' || rtrim(Dept) || '|' || coalesce(rtrim(Poll), 'Null') || '|' || PriceChange "
                            "FROM PromoPrices")),
              QStringList{isPg() ? QStringLiteral("O K|D X||-1.50") : QStringLiteral("O K|D X||-1.5")});
    m.reset();
    m.setFieldValue(QStringLiteral("SL"), QStringLiteral("O K"));
    ASSERT_TRUE(M::DBOperation(kPromoPricingTable, opGetFirst, 0));
    EXPECT_EQ(PP::gPromoPricingRec.StartDate, 0.0);
    EXPECT_EQ(PP::gPromoPricingRec.PriceChange, -15000);
}

// A Null UniqueID loads as 0 (never the row before's number, which the stores would take
// the promotion in by); a Null Dept loads as blanks instead of stopping the read.
TEST_P(PromoPricing, NullColumnsLoadAsBlanksOrZero) {
    ASSERT_TRUE(R::OpenAllTables());
    exec(QStringLiteral("INSERT INTO PromoPrices (Store, SL, Dept, EndDate, Invuid, UniqueID) VALUES "
                        "(1, 'A', 'D1', '2026-12-31 00:00:00', 1, 17), (1, 'B', NULL, '2026-12-31 00:00:00', 2, NULL)"));
    ASSERT_TRUE(M::DBOperation(kPromoPricingTable, opGetFirst, 0));
    EXPECT_EQ(PP::gPromoPricingRec.UniqueID, 17);
    ASSERT_TRUE(M::DBOperation(kPromoPricingTable, opGetNext, 0));
    EXPECT_EQ(PP::gPromoPricingRec.SL, QStringLiteral("B       "));
    EXPECT_EQ(PP::gPromoPricingRec.UniqueID, 0);
    EXPECT_EQ(PP::gPromoPricingRec.Dept, QString(11, QLatin1Char(' ')));
    EXPECT_EQ(PP::gPromoPricingRec.StartDate, 0.0);
}

TEST_P(PromoPricing, AnOlderTableIsLeftAsItIs) {
    openEngine();
    exec(QStringLiteral("Create Table PromoPrices (Store SMALLINT, SL CHAR (8), Dept CHAR (11), StartDate DATETIME)"));
    const QStringList columns = columnsOf(QStringLiteral("PromoPrices"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(columnsOf(QStringLiteral("PromoPrices")), columns);
    // Of the indexes it lacks, those over columns it has are made.
    EXPECT_EQ(indexesOf(QStringLiteral("PromoPrices")), (QStringList{"promoprices_idx_2", "promoprices_idx_3"}));
}

// A group number beyond its SMALLINT column is refused alike on every engine, also in the
// table of a site made before the column carried its check; the largest group is stored.
TEST_P(PromoPricing, AGroupBeyondItsColumnIsRefusedAlsoInAnOlderSitesTable) {
    ASSERT_TRUE(R::OpenAllTables());
    auto& m = PP::module();
    int unique = 0;
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "made before the checks" : "made now");
        exec(QStringLiteral("DELETE FROM PromoPrices"));
        if (older) madeBeforeTheColumnChecks(QStringLiteral("PromoPrices"));
        for (qint32 group : {40000, -32769, 32767}) {
            QFile::remove(dataPath + QStringLiteral("/SQLERR.log"));
            m.reset();
            m.setFieldValue(QStringLiteral("SL"), QStringLiteral("ABC"));
            PP::gPromoPricingRec.Store = 12;
            PP::gPromoPricingRec.GroupID = group;
            PP::gPromoPricingRec.Invuid = 77;
            PP::gPromoPricingRec.UniqueID = ++unique;
            const bool fits = group == 32767;
            EXPECT_EQ(M::DBOperation(kPromoPricingTable, opInsert, 0), fits) << group << sqlErrLog().toStdString();
            EXPECT_EQ(sqlErrLog().contains("smallint out of range"), !fits) << group << sqlErrLog().toStdString();
        }
        EXPECT_EQ(column(QStringLiteral("SELECT GroupID FROM PromoPrices")), QStringList{QStringLiteral("32767")});
    }
}

ZOL_ON_EVERY_ENGINE(PromoPricing);
