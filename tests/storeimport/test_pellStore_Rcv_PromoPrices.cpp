// The store's promotion import through the dispatcher: HBPP packages built from the
// "[PROMO]" layout, each promotion written over the row of its number or added.
#include "storeSectionsFixture.h"
#include "tables/zolDBRK_PromoPricing.h"

using namespace storeImportTest;
using zolDBRK_PromoPricing::gPromoPricingRec;

namespace {

constexpr int kPromo = R::tblPromoPricing;

// Gives a date as days since 30 December 1899, with the time as a fraction of a day: 14.5 hours
// add about 0.604.
double oleDate(int y, int m, int d, double hours = 0) { return QDate(1899, 12, 30).daysTo(QDate(y, m, d)) + hours / 24; }

// The values follow the order of the layout, so their positions matter. Store 12, the start date
// and the inventory number 501 are the same for every promotion; only the item, department, end,
// change and number vary.
QByteArray promo(const char* sl, const QString& dept, const char* end, const char* change, int uniqueId) {
    return section("HBPP", QStringLiteral("PROMO"),
                   {QStringLiteral("12"), QString(QLatin1String(sl)).leftJustified(8), dept.leftJustified(11),
                    QStringLiteral("12/1/2026"), QLatin1String(end), QStringLiteral("12/17/2026"),
                    QLatin1String(change), QStringLiteral("1"), QStringLiteral("Y"), QStringLiteral("0"),
                    QStringLiteral("501"), QString::number(uniqueId)});
}

}  // namespace

// Imports promotions over two rows that agree in store, item and start date and differ in their
// number. Only a match by number can pick the right one. Results are read through the table module
// into the shared record, which the tests then inspect field by field.
class PromoPrices : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_PromoPricing::InitTable(kPromo, dataPath);
        ASSERT_TRUE(M::OpenTable(kPromo));
        // Two promotions of item A starting the same day.
        for (int id : {10, 11}) {
            // The record is shared with the import and with row(), so it is cleared before each
            // insert.
            zolDBRK_PromoPricing::module().ClearRecord();
            gPromoPricingRec.Store = 12;
            gPromoPricingRec.SL = QStringLiteral("A       ");
            gPromoPricingRec.StartDate = oleDate(2026, 12, 1);
            gPromoPricingRec.EndDate = oleDate(2026, 12, 10);
            // Changes are ten-thousandths, so the rows hold 10 and 11 and can be told apart.
            gPromoPricingRec.PriceChange = id * 10000;
            gPromoPricingRec.UniqueID = id;
            ASSERT_TRUE(M::DBOperation(kPromo, opInsert, 2));
        }
    }
    // The row of a number as the table module loads it; false when there is none.
    bool row(int uniqueId) {
        // A row found replaces the contents of the shared record. When none is found the record is
        // not loaded and keeps older values, so callers must assert the result before reading
        // fields.
        const bool found = M::OpenBySQL(QStringLiteral("SELECT * FROM PromoPrices WHERE UniqueID = ?"), kPromo, false,
                                        {uniqueId});
        if (found) zolDBRK_PromoPricing::module().LoadRecord(kPromo);
        return found;
    }
};

TEST_P(PromoPrices, APromotionIsWrittenOverTheRowOfItsNumberOrAdded) {
    // Number 11 exists and is updated to 2.5, stored as 25000; number 12 is new and is added with
    // -.75, stored as -7500.
    makeZip(in(QStringLiteral("HBPP121714300012.ZIP")),
            {{QStringLiteral("HBPP0012.EXP"), promo("A", "", "12/31/2026 2:30:00 PM", "2.5", 11) +
                                                  promo("B", QStringLiteral("CAF\u00c9'S"), "1/5/2027", "-.75", 12)}});
    EXPECT_TRUE(import12("SPPRCRCV"));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_EQ(display.processLines.last(), QStringLiteral("Promo Pricing Imported"));
    EXPECT_EQ(shown(QStringLiteral("Item ")), (QStringList{QStringLiteral("Item Update"), QStringLiteral("Item Insert")}));

    ASSERT_TRUE(row(10));
    // Matching by item and start date could have hit this row instead of number 11.
    EXPECT_EQ(gPromoPricingRec.PriceChange, 100000) << "the other promotion of the item and day is untouched";
    EXPECT_EQ(gPromoPricingRec.EndDate, oleDate(2026, 12, 10));
    ASSERT_TRUE(row(11));
    EXPECT_EQ(gPromoPricingRec.PriceChange, 25000);
    EXPECT_DOUBLE_EQ(gPromoPricingRec.EndDate, oleDate(2026, 12, 31, 14.5)) << "the time of day kept";
    EXPECT_EQ(gPromoPricingRec.Invuid, 501);
    ASSERT_TRUE(row(12));
    EXPECT_EQ(gPromoPricingRec.SL, QStringLiteral("B       "));
    // Six characters padded to the column's eleven. The accent and the apostrophe check that the
    // text survives both decoding and the SQL.
    EXPECT_EQ(gPromoPricingRec.Dept, QStringLiteral("CAF\u00c9'S     "));
    EXPECT_EQ(gPromoPricingRec.PriceChange, -7500);
    EXPECT_EQ(gPromoPricingRec.StartDate, oleDate(2026, 12, 1));
    // Two rows at the start and one added: the update made no second row 11.
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM PromoPrices")), QStringList{"3"});
}

INSTANTIATE_TEST_SUITE_P(Engines, PromoPrices, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
