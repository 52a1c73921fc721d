// SPRCCRCV: HBPC packages of tab-separated lines: the lines copied to PRCC<store>.LST
// byte for byte, and with UPDATEXFR=Y applied to invt<TOSTORE> between the item's "Us"
// and "Uf" history rows; a line that cannot be applied is a failed record of its own.
#include "hubRecordsFixture.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtHistory.h"

using namespace storeImportTest;
namespace I = zolDBRK_Inventory;

// Runs price change packages through the import and checks what each leaves in four places: the
// item rows of invt12, their history rows, the list file, and the folder the package came from.
// SetUp gives each test the same two items and a fixed history clock. An empty inbound folder
// afterwards means the package was used up, while HBPC0012.ERROR means that something in it
// failed, even if other lines were applied.
class PriceChanges : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        // The history rows carry the date of the change; with the clock fixed they can be compared
        // as 20261217.
        zolDBRK_InvtHistory::setClockForTests(QDateTime(QDate(2026, 12, 17), QTime(1, 30)));
        I::InitTable(R::tblInventory, dataPath, QStringLiteral("12"));
        zolDBRK_InvtHistory::InitTable(R::tblInvtHistory, dataPath);
        item(501, "100001", 20000, 39900);
        item(502, "100002", 10000, 19900);
    }
    void TearDown() override {
        // The clock override outlives the test object, so it is cleared here or later tests would
        // run on the fixed date.
        zolDBRK_InvtHistory::setClockForTests({});
        HubRecordsTest::TearDown();
    }
    // Amounts are whole ten-thousandths: a price of 39900 reads back as 3.99. The record is shared
    // between inserts, so it is cleared first to keep one item's values out of the next. A failed
    // insert is a fatal failure in SetUp, and the test body is then not run.
    void item(qint32 recordNum, const char* sl, qint64 cost, qint64 price) {
        I::ClearRecord();
        I::gInventoryRec.RecordNum = recordNum;
        I::module().setFieldValue(QStringLiteral("SL"), QLatin1String(sl));
        I::module().setFieldValue(QStringLiteral("ItemID"), QStringLiteral("ID-") + QLatin1String(sl));
        I::gInventoryRec.Cost = cost;
        I::gInventoryRec.Price = price;
        // No change line carries an average cost, so 1.5 must still be there after every update.
        I::gInventoryRec.AvgCost = 15000;
        I::module().setFieldValue(QStringLiteral("Status"), QStringLiteral(" "));
        I::module().setFieldValue(QStringLiteral("Poll"), QStringLiteral("N"));
        ASSERT_TRUE(M::InsertRecord(R::tblInventory));
    }
    QStringList items() {
        return rowsOf(QStringLiteral("SELECT SL, Cost, Price, AvgCost, Status, Poll FROM invt12 ORDER BY SL"));
    }
    // Ordering by UniqueID shows each "Us" row ahead of its "Uf" row, which an order by item would
    // not guarantee.
    QStringList historyRows() {
        return rowsOf(QStringLiteral("SELECT SL, Operation, ChangeType, LastCost, Price, Store, InvUID, DateChange "
                                     "FROM InvtHistory ORDER BY UniqueID"));
    }
    QString list() const { return dataPath + QStringLiteral("/PRCC0012.LST"); }
    // Every entry gets a CR LF, the last one too, and an empty entry becomes a blank line. An
    // empty list would still give one CR LF, so the empty payload test passes an empty byte array
    // instead.
    static QByteArray lines(const QList<QByteArray>& l) { return l.join("\r\n") + "\r\n"; }
};

TEST_P(PriceChanges, WithoutUpdateXfrTheLinesAreOnlyCopied) {
    // The bytes e9 and 80 must reach the list unchanged, while the display shows them decoded as
    // an accented e and a euro sign. The blank and the three-field line are no failure here,
    // because the field count matters only when lines are applied.
    const QByteArray payload = lines({"100001\tCaf\xe9's \x80\t3.5\t4.99\tx\tN", "", "100002\tonly\tthree"});
    package("HBPC", payload);

    // A small "y" does not switch the update on: the items keep their values and no history is
    // written.
    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=y")));

    EXPECT_EQ(zolTest::readAll(list()), payload);
    EXPECT_EQ(items(), (QStringList{"100001|2|3.99|1.5||N", "100002|1|1.99|1.5||N"}));
    EXPECT_EQ(historyRows(), QStringList());
    EXPECT_TRUE(hasActivity(QStringLiteral("100001\tCaf\u00e9's \u20ac\t3.5\t4.99\tx\tN")));
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Price Changes Imported")));
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Price Changes..."));
}

TEST_P(PriceChanges, WithUpdateXfrEachItemTakesItsChangeBetweenItsHistoryRows) {
    // Counting from one, field 1 is the item, 3 the cost, 4 the price and 6 the flag. Six fields
    // are the least a line needs; the seventh on the second line is ignored.
    const QByteArray payload = lines({
        "100001\tx\t3.5\t4.99\tx\tN",      // cost, price, status "D", poll "Y"
        "100002\tx\t1.25\t2.5\tx\tY\textra",  // not "N": the status stays
        "999999\tx\t1\t1\tx\tN",           // not an item of this store: passed over
        "   ",                              // blanks: copied only
    });
    package("HBPC", payload);

    // The unknown item and the line of blanks do not count as failures, so the import still
    // succeeds.
    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));

    EXPECT_EQ(items(), (QStringList{"100001|3.5|4.99|1.5|D|Y", "100002|1.25|2.5|1.5||Y"}));
    // The "Us" row holds the cost and price before the change (2 and 3.99), the "Uf" row those
    // after it (3.5 and 4.99).
    EXPECT_EQ(historyRows(), (QStringList{"100001|Us|H|2|3.99|12|501|20261217", "100001|Uf|H|3.5|4.99|12|501|20261217",
                                          "100002|Us|H|1|1.99|12|502|20261217", "100002|Uf|H|1.25|2.5|12|502|20261217"}));
    EXPECT_EQ(zolTest::readAll(list()), payload);
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(PriceChanges, ALineThatCannotBeAppliedIsAFailedRecordOfItsOwn) {
    package("HBPC", lines({"100001\tx\t3.5\t4.99\tx\tN", "100002\tonly\tfour\tfields", "100002\tx\tthree\t2\tx\tN"}));

    // One failed line is enough to make the whole import report failure, though the good first
    // line stays applied.
    EXPECT_FALSE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));

    EXPECT_EQ(items(), (QStringList{"100001|3.5|4.99|1.5|D|Y", "100002|1|1.99|1.5||N"}));
    EXPECT_EQ(historyRows().size(), 2);
    EXPECT_EQ(entries(inPath), QStringList{"HBPC0012.ERROR"});
    EXPECT_TRUE(log().contains("Price Changes: line 2 of HBPC0012.EXP has 4 fields, not six - not applied\r\n"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("Price Changes: line 3 of HBPC0012.EXP has a cost that is no number [three] - not "
                               "applied\r\n"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Price Changes Imported (2 records failed)")));
    // Copying does not depend on applying: the two refused lines are in the list as well.
    EXPECT_EQ(zolTest::readAll(list()).count("\r\n"), 3) << "every line copied";
}

TEST_P(PriceChanges, AnAmountThatIsNoPlainNumberWithAPointIsAFailedRecord) {
    package("HBPC", lines({"100001\tx\t3,50\t4.99\tx\tN", "100002\tx\t1.25\t4,99\tx\tY",
                           "100001\tx\t1e2\t5\tx\tY", "100001\tx\t&H10\t5\tx\tY",
                           "100002\tx\t -.5 \t+7.\tx\tY"}));

    EXPECT_FALSE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));

    // Only the fifth line is applied: " -.5 " gives -0.5 and "+7." gives 7. The second line has a
    // good cost but a bad price, and neither is taken.
    EXPECT_EQ(items(), (QStringList{"100001|2|3.99|1.5||N", "100002|-0.5|7|1.5||Y"}))
        << "no item takes 350 or 499; a sign, blanks and a point without decimals are plain";
    // Both rows belong to the fifth line; a line refused for its amount writes no "Us" row.
    EXPECT_EQ(historyRows().size(), 2);
    EXPECT_TRUE(log().contains("Price Changes: line 1 of HBPC0012.EXP has a cost that is no number [3,50] - not "
                               "applied\r\n"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("line 2 of HBPC0012.EXP has a price that is no number [4,99]"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Price Changes Imported (4 records failed)")));
}

// The price is a valid number and, as ten-thousandths, 9e18 still fits a signed 64-bit integer
// (about 9.22e18). It therefore passes the number check and is refused only when the row is saved,
// after the "Us" row was written.
TEST_P(PriceChanges, ARefusedUpdateTakesItsFirstHistoryRowBackWithIt) {
    package("HBPC", lines({"100001\tx\t1\t900000000000000\tx\tN", "100002\tx\t1.25\t2.5\tx\tY"}));

    EXPECT_FALSE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));

    // The refusal undoes its own line only; the line after it is still applied.
    EXPECT_EQ(items(), (QStringList{"100001|2|3.99|1.5||N", "100002|1.25|2.5|1.5||Y"}));
    EXPECT_EQ(historyRows(), (QStringList{"100002|Us|H|1|1.99|12|502|20261217", "100002|Uf|H|1.25|2.5|12|502|20261217"}))
        << "the refused line left no history row";
    EXPECT_TRUE(log().contains("Price Changes: line 1 of HBPC0012.EXP [100001  ] Save Failed\r\n")) << log().toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBPC0012.ERROR"});
}

TEST_P(PriceChanges, AfterTwoPayloadsTheListHoldsTheSecondByteForByte) {
    // The older list is longer than either payload, so a file overwritten without being cut to
    // length would show its old tail.
    ASSERT_TRUE(zolTest::writeAll(list(), "an older list, longer than what follows\r\n\r\n\r\n"));
    package("HBPC", lines({"100001\tfirst\t1\t2\tx\tY", "100002\tfirst\t1\t2\tx\tY"}), "12171430");
    const QByteArray second = lines({"100001\tsecond \x93quoted\x94\t3\t4\tx\tY"});
    package("HBPC", second, "12171500");

    EXPECT_TRUE(import(QStringLiteral("SPRCCRCV")));

    // Each payload replaces the list rather than adding to it, so the first package's lines are
    // gone.
    EXPECT_EQ(zolTest::readAll(list()), second);
    EXPECT_EQ(entries(dataPath).filter(QStringLiteral("PRCC")), QStringList{"PRCC0012.LST"}) << "no temporary left";
}

TEST_P(PriceChanges, ATargetStoreThatIsNoNumberNamesNoTableAndNoFile) {
    package("HBPC", lines({"100001\tx\t3.5\t4.99\tx\tN"}));
    // The target store goes into both a table name and a file name, so it must be a number before
    // either is built.
    EXPECT_FALSE(dispatch(QStringLiteral("SPRCCRCV"),
                          QStringLiteral("STORE=12 TOSTORE=12/.. UPDATEXFR=Y IMPORTPATH=") + inPath));
    EXPECT_TRUE(hasActivity(QStringLiteral("Invalid Store [12/..]"))) << activity().toStdString();
    EXPECT_EQ(items(), (QStringList{"100001|2|3.99|1.5||N", "100002|1|1.99|1.5||N"}));
    EXPECT_EQ(entries(dataPath).filter(QStringLiteral("PRCC")), QStringList());
    // The package keeps its own name instead of becoming an .ERROR file, since the fault lies in
    // the parameters.
    EXPECT_EQ(entries(inPath), QStringList{"HBPC121714300012.ZIP"});
}

TEST_P(PriceChanges, AnEmptyPayloadEmptiesTheListAndEndsAsError) {
    // Old content is needed here: without it, an emptied list could not be told from one never
    // written.
    ASSERT_TRUE(zolTest::writeAll(list(), "old\r\n"));
    package("HBPC", QByteArray());
    EXPECT_FALSE(import(QStringLiteral("SPRCCRCV"), QStringLiteral("UPDATEXFR=Y")));
    EXPECT_EQ(zolTest::readAll(list()), QByteArray());
    EXPECT_EQ(entries(inPath), QStringList{"HBPC0012.ERROR"});
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceChanges, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
