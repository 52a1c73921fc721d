// The item history: the database's row number and primary key on a new table and on an
// older one (its rows kept and numbered), the widening of an old 15-wide ItemID once the
// table holds rows, and the history row AddFromInventory makes of the current item.
#include "tablesFixture.h"

#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtHistory.h"

#include <QDateTime>

using namespace tablesTest;
using zolDBRK_InvtHistory::gInvtHistoryRec;
namespace IH = zolDBRK_InvtHistory;

// Drives the item history table through its life: created new, upgraded from an older layout, and
// filled by AddFromInventory. InitTable brings the table to its current shape and may be called
// again without changing it further. AddFromInventory then builds a row from the global inventory
// record, the store and user globals and the clock, and inserts it. The tests read rows back
// through gInvtHistoryRec or plain SQL. As all of that state is global, the fixture clears most of
// it around each test.
class InvtHistory : public TablesTest {
protected:
    static constexpr int kT = R::tblInvtHistory;
    void SetUp() override {
        TablesTest::SetUp();
        if (IsSkipped()) return;
        openEngine();
        R::registry().install();
        IH::module().reset();
        zolDBRK_Inventory::module().reset();
        gsStore.clear();
        gsUserID.clear();
    }
    // Takes the fixed clock away and empties the store and user, so one test's settings do not
    // reach the next. Googletest calls TearDown even when SetUp skipped the test.
    void TearDown() override {
        IH::setClockForTests({});
        gsStore.clear();
        gsUserID.clear();
        TablesTest::TearDown();
    }
    QStringList uniqueIDs() { return column(QStringLiteral("SELECT UniqueID FROM InvtHistory ORDER BY UniqueID")); }
    // Compares names without regard to case, since engines differ in the case they report. With no
    // matching column it returns -1, which cannot pass for either width the tests expect.
    int itemIDWidth() {
        for (const zolColumnInfo& c : M::Columns(QStringLiteral("InvtHistory")))
            if (c.name.compare(QLatin1String("ItemID"), Qt::CaseInsensitive) == 0) return c.width;
        return -1;
    }
    // The table of an older program: the 19 columns without UniqueID, ItemID `itemWidth` wide,
    // with `rows` rows.
    void buildOldTable(int itemWidth, int rows) {
        // Derives the old layout from the module's own column text, so the other columns stay in
        // step with it. This depends on the exact wording: if the ItemID text no longer matched,
        // replace would change nothing and the table would silently have the new width.
        QString cols = IH::module().columns;
        cols = cols.left(cols.indexOf(QLatin1String(", UniqueID")));
        cols.replace(QStringLiteral("ItemID CHAR(25)"), QStringLiteral("ItemID CHAR(%1)").arg(itemWidth));
        exec(QStringLiteral("Create Table InvtHistory (") + cols + QStringLiteral(")"));
        exec(QStringLiteral("Create Index idx_0 On InvtHistory (InvUID, DateChange)"));
        // Row 2, for example, becomes SL2, dated 20250102, with item OLD-2 and InvUID 2. The
        // single digit put into the date limits this to nine rows.
        for (int i = 1; i <= rows; ++i)
            exec(QStringLiteral("INSERT INTO InvtHistory (SL, Operation, SCode, DateChange, Time, QtyOnHand, TaxCode, "
                                "DeptCode, Store, ItemID, ChangeType, AllowDiscount, NonDecrement, InvUID, PriceCode, "
                                "Spare2) VALUES (?, 'Us', 'ANN', ?, 905, 1, 'T', 'D', 4, ?, 'H', 'Y', 'N', ?, ' ', ' ')"),
                 {QStringLiteral("SL%1").arg(i), QStringLiteral("2025010%1").arg(i), QStringLiteral("OLD-%1").arg(i), i});
    }
};

TEST_P(InvtHistory, ANewTableIsKeyedByTheNumberTheDatabaseGivesEachRow) {
    IH::InitTable(kT, dataPath);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    const TableDef& d = M::gTableDefs().at(kT);
    EXPECT_EQ(d.TableName, QStringLiteral("InvtHistory"));
    EXPECT_EQ(d.FilePath, QDir::toNativeSeparators(dataPath + QStringLiteral("/InvtHistory.ZOL")));
    const QStringList cols = columnsOf(QStringLiteral("InvtHistory"));
    ASSERT_EQ(cols.size(), 20);
    EXPECT_EQ(cols.last(), QStringLiteral("uniqueid"));
    EXPECT_EQ(primaryKeyOf(QStringLiteral("InvtHistory")), QStringList{QStringLiteral("uniqueid")});
    // The constraint's name can be looked up in pg_constraint on PostgreSQL alone, so this check
    // is limited to that engine.
    if (isPg())
        EXPECT_EQ(column(QStringLiteral("SELECT lower(conname) FROM pg_constraint WHERE contype = 'p' AND "
                                        "conrelid = 'invthistory'::regclass")),
                  QStringList{QStringLiteral("pk_invthistory")});
    // The filter keeps an index that the engine makes for the primary key out of the count.
    EXPECT_EQ(indexesOf(QStringLiteral("InvtHistory")).filter(QStringLiteral("idx_")).size(), 6);
    // UniqueID must stay out of the insert, because the database assigns it; 18 commas separate 19
    // values.
    EXPECT_EQ(IH::module().InsertValues().count(QLatin1Char(',')), 18) << "19 values, none for UniqueID";

    QString type;
    for (int i = 0; i < 3; ++i) {
        // AddFromInventory writes the type it used back into this variable, so without clearing it
        // the second call would start with M instead of an empty type.
        type.clear();
        IH::AddFromInventory(QStringLiteral("Us"), type);
    }
    EXPECT_EQ(uniqueIDs(), (QStringList{"1", "2", "3"}));
    // A record whose TaxCode nothing filled goes in with an empty one.
    IH::module().reset();
    gInvtHistoryRec.TaxCode = QString();
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(uniqueIDs(), (QStringList{"1", "2", "3", "4"}));
    // A second InitTable must neither alter the schema nor number the rows again.
    const QStringList once = schema();
    IH::InitTable(kT, dataPath);
    EXPECT_EQ(schema(), once);
    EXPECT_EQ(uniqueIDs(), (QStringList{"1", "2", "3", "4"}));
}

TEST_P(InvtHistory, AnOlderTableGetsTheNumberAndKeyKeepingItsRowsAndItsWidenedItemID) {
    buildOldTable(15, 3);
    // Taken before the upgrade and ordered by SL, as the old table has no UniqueID to sort by.
    const QStringList before = rowsOf(QStringLiteral("InvtHistory"), QStringLiteral("SL"));
    IH::InitTable(kT, dataPath);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    EXPECT_EQ(primaryKeyOf(QStringLiteral("InvtHistory")), QStringList{QStringLiteral("uniqueid")});
    EXPECT_EQ(column(QStringLiteral("SELECT UniqueID || ':' || rtrim(SL) FROM InvtHistory ORDER BY UniqueID")),
              (QStringList{"1:SL1", "2:SL2", "3:SL3"}));
    QStringList after;
    // Fields 0 to 18 are the 19 old columns; this drops the new UniqueID at the end, which the
    // earlier list does not have.
    for (const QString& row : rowsOf(QStringLiteral("InvtHistory"), QStringLiteral("SL")))
        after << row.section(QLatin1Char('|'), 0, 18);
    EXPECT_EQ(after.size(), 3);
    // value(i) gives an empty string for a missing row, so a lost row shows up as a failed
    // comparison and not as a read past the end.
    for (int i = 0; i < 3; ++i)  // every value kept (the item code now read at its new width)
        EXPECT_EQ(after.value(i).section(QLatin1Char('|'), 0, 11).trimmed(), before.value(i).section(QLatin1Char('|'), 0, 11).trimmed());
    EXPECT_EQ(itemIDWidth(), 25);
    QString type = QStringLiteral("H");
    // A code of 25 characters needs the widened column. Its row must get number 4, so the
    // database's counting goes on after the three old rows.
    zolDBRK_Inventory::gInventoryRec.ItemID = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    IH::AddFromInventory(QStringLiteral("Uf"), type);
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(ItemID) FROM InvtHistory WHERE UniqueID = 4")),
              QStringList{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")});

    const QStringList once = schema();
    IH::InitTable(kT, dataPath);
    EXPECT_EQ(schema(), once);
    // The upgrade has to run without putting a message in front of the user.
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(InvtHistory, AnOldItemIDIsWidenedOnlyOnceTheTableHoldsRows) {
    // The row number is there already; only the item code is old.
    buildOldTable(15, 0);
    exec(QStringLiteral("DROP TABLE InvtHistory"));
    QString cols = IH::module().columns;
    // The full column list is used here, UniqueID included, so the width is the one thing left for
    // InitTable to change.
    cols.replace(QStringLiteral("ItemID CHAR(25)"), QStringLiteral("ItemID CHAR(15)"));
    exec(QStringLiteral("Create Table InvtHistory (") + cols + QStringLiteral(")"));
    IH::InitTable(kT, dataPath);
    EXPECT_EQ(itemIDWidth(), 15) << "an empty table is left alone";
    QString type;
    // This single row is what makes the next InitTable behave differently from the one before it.
    IH::AddFromInventory(QStringLiteral("Us"), type);
    IH::InitTable(kT, dataPath);
    EXPECT_EQ(itemIDWidth(), 25);
    // The row that set off the widening must still be there afterwards.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM InvtHistory")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(InvtHistory, AddFromInventoryLogsTheCurrentItem) {
    // The store number to fall back on when gsStore gives no usable one.
    zolDBRK_Common::gCommonRec.StoreNumber = 6;
    IH::InitTable(kT, dataPath);
    auto& item = zolDBRK_Inventory::gInventoryRec;
    zolDBRK_Inventory::ClearRecord();
    item.SL = QStringLiteral("1234567A");
    item.ItemID = QStringLiteral("WIDGET-BLUE").leftJustified(25);
    item.RecordNum = 4711;
    item.Cost = 12340;
    item.AvgCost = 11110;
    item.Price = 29900;
    item.QtyOnHand = 7.5f;
    item.TaxCode = QStringLiteral("T");
    item.DeptCode = QStringLiteral("001.002.003");
    item.AllowDiscounts = QStringLiteral("Y");
    item.NonDecrement = QStringLiteral("N");
    item.PriceFactor = QStringLiteral("1.25  ");
    gInvtHistoryRec.PriceCode = QStringLiteral("Z");  // whatever the record held before
    // 09:05:41 is stored as 905, hours times 100 plus minutes, with the seconds dropped; the date
    // becomes 20260314.
    IH::setClockForTests(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 41)));

    struct Case { const char* store; const char* user; const char* type; qint16 wantStore; const char* wantCode; const char* wantType; };
    // Store 12 is taken as it is, while an empty one, Main, which is no number, and 99999, which
    // is above the 32767 a qint16 holds, all give 6. SUPERVISOR9 is cut to its first eight
    // characters, and an empty type becomes M.
    for (const Case& c : {Case{"", "", "", 6, "", "M"}, Case{"12", "SUPERVISOR9", "H", 12, "SUPERVIS", "H"},
                          Case{"Main", "ANN", "", 6, "ANN", "M"}, Case{"99999", "", "", 6, "", "M"}}) {
        SCOPED_TRACE(std::string(c.store) + "/" + c.type);
        gsStore = QLatin1String(c.store);
        gsUserID = QLatin1String(c.user);
        QString type = QLatin1String(c.type);
        IH::AddFromInventory(QStringLiteral("Us"), type);
        EXPECT_EQ(type, QLatin1String(c.wantType)) << "the caller's variable";
        // Loads the newest row from the table over the record AddFromInventory filled, so the
        // checks below judge what was stored. Blanks in the expected values are the padding of
        // fixed-width columns.
        ASSERT_TRUE(M::DBOperation(kT, opStepLast, -1)) << sqlErrLog().toStdString();
        EXPECT_EQ(gInvtHistoryRec.Operation, QStringLiteral("Us    "));
        EXPECT_EQ(gInvtHistoryRec.ChangeType, QLatin1String(c.wantType));
        EXPECT_EQ(gInvtHistoryRec.Time, 905);
        EXPECT_EQ(gInvtHistoryRec.DateChange, QStringLiteral("20260314"));
        EXPECT_EQ(gInvtHistoryRec.InvUID, 4711);
        EXPECT_EQ(gInvtHistoryRec.PriceCode, QStringLiteral(" "));
        EXPECT_EQ(gInvtHistoryRec.Store, c.wantStore);
        EXPECT_EQ(gInvtHistoryRec.SCode, QString::fromLatin1(c.wantCode).leftJustified(8));
        EXPECT_EQ(gInvtHistoryRec.SL, QStringLiteral("1234567A"));
        EXPECT_EQ(gInvtHistoryRec.ItemID.trimmed(), QStringLiteral("WIDGET-BLUE"));
        // The item's Cost is logged as LastCost; the two records use different names for it.
        EXPECT_EQ(gInvtHistoryRec.LastCost, 12340);
        EXPECT_EQ(gInvtHistoryRec.AvgCost, 11110);
        EXPECT_EQ(gInvtHistoryRec.Price, 29900);
        // 7.5 has an exact binary form, so comparing for equality holds after the trip through the
        // database.
        EXPECT_EQ(gInvtHistoryRec.QtyOnHand, 7.5f);
        EXPECT_EQ(gInvtHistoryRec.TaxCode, QStringLiteral("T"));
        EXPECT_EQ(gInvtHistoryRec.DeptCode, QStringLiteral("001.002.003"));
        EXPECT_EQ(gInvtHistoryRec.AllowDiscount, QStringLiteral("Y"));
        EXPECT_EQ(gInvtHistoryRec.NonDecrement, QStringLiteral("N"));
        // The price factor has no column of its own name here; it goes into Spare2, filled with
        // blanks to 19.
        EXPECT_EQ(gInvtHistoryRec.Spare2, QStringLiteral("1.25").leftJustified(19));
    }
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM InvtHistory")), QStringList{QStringLiteral("4")});
}

TEST_P(InvtHistory, AddFromInventoryNeverFailsItsCaller) {
    // No table: the insert is refused and reported, and the caller goes on.
    M::gTableDefs().at(kT).TableName = QStringLiteral("InvtHistory");
    QString type;
    EXPECT_NO_THROW(IH::AddFromInventory(QStringLiteral("Us"), type));
    // The type is filled in for the caller even though the insert fails.
    EXPECT_EQ(type, QStringLiteral("M"));
    EXPECT_FALSE(sqlErrLog().isEmpty());
}

TEST_P(InvtHistory, ASalesCodeColumnLongerThanTheFieldReadsBackAsItsFirstEight) {
    IH::InitTable(kT, dataPath);
    QString type;
    IH::AddFromInventory(QStringLiteral("Uf"), type);
    // Plain SQL puts twelve characters into the column, past the eight that AddFromInventory would
    // write.
    exec(QStringLiteral("UPDATE InvtHistory SET SCode = 'ABCDEFGHIJKL', TaxCode = 'X'"));
    ASSERT_TRUE(M::DBOperation(kT, opStepFirst, -1));
    EXPECT_EQ(gInvtHistoryRec.SCode, QStringLiteral("ABCDEFGH"));
    // The columns read after the shortened one must still land in their own fields, the database's
    // row number among them.
    EXPECT_EQ(gInvtHistoryRec.TaxCode, QStringLiteral("X"));
    EXPECT_EQ(gInvtHistoryRec.UniqueID, 1);
}

ZOL_ON_EVERY_ENGINE(InvtHistory);
