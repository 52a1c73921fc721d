// The settings row: its record layout, what a load makes of each column, and what an
// insert stores.
#include "tablesFixture.h"

#include "common/rk_Packed.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_Common::gCommonRec;

namespace {

// Reads a little-endian number at any byte offset, aligned or not, as the packed record needs.
// Nothing checks the bounds: offset plus the size of T must lie within the array.
template <typename T>
T at(const QByteArray& b, int offset) {
    return qFromLittleEndian<T>(b.constData() + offset);
}

}  // namespace

TEST(CommonRecordLayout, PackedInRecordOrderWithTheReservedEntries) {
    zolDBRK_Common::module().reset();
    CommonRecord& r = gCommonRec;
    r.ProgramVersion = QStringLiteral("7.1");
    r.MandatoryName = QStringLiteral("M");
    r.RequestedTicket = 0x01020304;
    // The first and the last of the ten entries are filled, so both the start of the block and the
    // step of 17 bytes (15 of text and two flags) are checked.
    r.SpareEntries[0].Text = QStringLiteral("first spare");
    r.SpareEntries[0].FlagA = QStringLiteral("A");
    r.SpareEntries[9].FlagB = QStringLiteral("Z");
    r.MaxStations = 9;
    r.StoreNumber = 12;
    r.MultiStore = QStringLiteral("H");
    r.TaxRate5 = 5.5f;
    r.TaxRate6 = 6.25f;
    r.BreakPoint = 123456;  // 12.3456
    r.NickelAdjust = QStringLiteral("N");
    r.StartupFee = 250000;  // 25.0000
    r.Spare = QStringLiteral("end");

    const QByteArray b = zolDBRK_Common::module().Pack();
    ASSERT_EQ(b.size(), 756);
    // Texts are padded with blanks to their width, here three characters and seven blanks.
    EXPECT_EQ(b.mid(0, 10), QByteArray("7.1       "));
    EXPECT_EQ(b.mid(157, 1), QByteArray("M"));
    EXPECT_EQ(at<qint32>(b, 158), 0x01020304);
    EXPECT_EQ(b.mid(162, 17), QByteArray("first spare    A "));
    // The tenth entry starts at 162 + 9 * 17 = 315 and ends at 332, where MaxStations begins.
    EXPECT_EQ(b.mid(162 + 9 * 17, 17), QByteArray(16, ' ') + "Z");
    EXPECT_EQ(at<qint16>(b, 332), 9) << "MaxStations follows the ten reserved entries";
    EXPECT_EQ(at<qint16>(b, 383), 12);
    EXPECT_EQ(b.mid(400, 1), QByteArray("H"));
    EXPECT_EQ(at<float>(b, 419), 5.5f);
    EXPECT_EQ(at<float>(b, 423), 6.25f) << "TaxRate6 stands right after TaxRate5";
    EXPECT_EQ(at<qint64>(b, 427), 123456);
    // ... NickelAdjust, then StartupFee, with column 74 no longer between them.
    EXPECT_EQ(b.mid(580, 1), QByteArray("N"));
    EXPECT_EQ(at<qint64>(b, 581), 250000);
    // Spare is the last field and 65 wide, so it fills the record from byte 691 to 756.
    EXPECT_EQ(b.right(65), QByteArray("end") + QByteArray(62, ' '));
    // Without the reserved entries the column fields take 586 bytes.
    EXPECT_EQ(zolDBRK_Common::module().PackedSize() - 10 * 17, 586);

    // And back.
    zolDBRK_Common::module().reset();
    // The reset before this makes the values below come from the bytes and not from what was set
    // at the top.
    rk_Packed::Reader rd(b);
    ASSERT_TRUE(zolDBRK_Common::module().Unpack(rd));
    // Unpacking keeps the padding, so the text comes back 15 wide.
    EXPECT_EQ(gCommonRec.SpareEntries[0].Text, QStringLiteral("first spare    "));
    EXPECT_EQ(gCommonRec.SpareEntries[9].FlagB, QStringLiteral("Z"));
    EXPECT_EQ(gCommonRec.TaxRate6, 6.25f);
    EXPECT_EQ(gCommonRec.BreakPoint, 123456);
    EXPECT_EQ(gCommonRec.StartupFee, 250000);
    EXPECT_EQ(gCommonRec.Spare, QStringLiteral("end").leftJustified(65));
    // Packing again compares every byte, and so also the fields not looked at one by one.
    EXPECT_EQ(zolDBRK_Common::module().Pack(), b);
}

class Common : public TablesTest {};

// Checks values that do not fit their field or are missing from the row, next to plain ones.
TEST_P(Common, LoadTakesEachColumnIntoItsField) {
    ASSERT_TRUE(R::OpenAllTables());
    struct Case {
        int fullBackTime;
        const char* expectFullBackTime;
    };
    // FullBackTime is a number in the table and one character in the record: 12 keeps only its
    // first digit, and 0 gives the digit and not a blank.
    for (const Case& c : {Case{7, "7"}, Case{12, "1"}, Case{0, "0"}}) {
        SCOPED_TRACE(c.fullBackTime);
        // Each pass inserts DupID 1 again, which would be a duplicate key if the row of the pass
        // before were still there.
        exec(QStringLiteral("DELETE FROM COMMON"));
        exec(QStringLiteral("INSERT INTO COMMON (DupID, FullBackTime, ShippingSL1, TaxRate5, TaxRate6, StoreNumber, "
                            "MinPercent) VALUES ('1', ?, 'ABCDEFGHI', 5, 6.5, 3, 2.75)"),
             {c.fullBackTime});
        zolDBRK_Common::module().reset();
        ASSERT_TRUE(R::ReadCommonRecord());
        EXPECT_EQ(gCommonRec.FullBackTime, QLatin1String(c.expectFullBackTime));
        // Nine letters went into the statement; the field is eight wide.
        EXPECT_EQ(gCommonRec.ShippingSL1, QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(gCommonRec.TaxRate6, 6.5f);
        EXPECT_EQ(gCommonRec.TaxRate5, 5.0f);
        EXPECT_EQ(gCommonRec.StoreNumber, 3);
        // The record counts ten-thousandths: 2.75 * 10000 = 27500.
        EXPECT_EQ(gCommonRec.MinPercent, 27500);
        // The insert gave no Cname, and the field still comes back at its full width in blanks.
        EXPECT_EQ(gCommonRec.Cname, QString(40, QLatin1Char(' ')));
    }
}

// Follows fractions of up to four decimals from the record into the columns and back into the
// record.
TEST_P(Common, InsertKeepsTheDecimalsOfFeesAndPercents) {
    ASSERT_TRUE(R::OpenAllTables());
    gCommonRec.DupID = QStringLiteral("1");
    gCommonRec.StartupFee = 123456;   // 12.3456
    gCommonRec.CancelFee = 9950;      // 0.995
    gCommonRec.MinPercent = 25000;    // 2.5
    gCommonRec.NoTaxOnFirst = 1100;   // 0.11
    gCommonRec.BreakPoint = 1000050;  // 100.005
    ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0)) << sqlErrLog().toStdString();
    // Multiplying in the statement shows the column's own value before any load converts it. The
    // small tolerance allows for floating-point arithmetic.
    EXPECT_NEAR(column(QStringLiteral("SELECT StartupFee * 10000 FROM COMMON")).value(0).toDouble(), 123456.0, 1e-6);
    EXPECT_NEAR(column(QStringLiteral("SELECT CancelFee * 10000 FROM COMMON")).value(0).toDouble(), 9950.0, 1e-6);
    EXPECT_NEAR(column(QStringLiteral("SELECT MinPercent * 10000 FROM COMMON")).value(0).toDouble(), 25000.0, 1e-6);
    EXPECT_NEAR(column(QStringLiteral("SELECT NoTaxOnFirst * 10000 FROM COMMON")).value(0).toDouble(), 1100.0, 1e-6);
    // Cleared first, or the values set above would satisfy the checks without a read.
    zolDBRK_Common::module().reset();
    ASSERT_TRUE(R::ReadCommonRecord());
    EXPECT_EQ(gCommonRec.StartupFee, 123456);
    EXPECT_EQ(gCommonRec.CancelFee, 9950);
    EXPECT_EQ(gCommonRec.MinPercent, 25000);
    EXPECT_EQ(gCommonRec.NoTaxOnFirst, 1100);
    // The comparison is exact, so a load has to round: 100.005 has no exact binary form, and
    // cutting off its product with 10000 could give 1000049.
    EXPECT_EQ(gCommonRec.BreakPoint, 1000050);
}

TEST_P(Common, InsertTurnsALoneQuoteIntoABlankAndStoresFullBackTimeAsItsNumber) {
    ASSERT_TRUE(R::OpenAllTables());
    gCommonRec.DupID = QStringLiteral("1");
    gCommonRec.Cname = QStringLiteral("O'Brien's Hardware");
    gCommonRec.FullBackTime = QStringLiteral("7");
    gCommonRec.TaxRate6 = 8.25f;
    ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Cname) FROM COMMON")), QStringList{QStringLiteral("O Brien s Hardware")});
    // Adding 1 in the statement uses the column as a number: 7 becomes 8.
    EXPECT_EQ(column(QStringLiteral("SELECT FullBackTime + 1 FROM COMMON")), QStringList{QStringLiteral("8")});
    // 8.25 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(column(QStringLiteral("SELECT TaxRate6 FROM COMMON")).value(0).toDouble(), 8.25);
    EXPECT_TRUE(gCommonRec.Cname.startsWith(QLatin1String("O'Brien's"))) << "building the statement leaves the record";
}

TEST_P(Common, SecondRowWithTheSameDupIDIsADuplicateKey) {
    ASSERT_TRUE(R::OpenAllTables());
    gCommonRec.DupID = QStringLiteral("1");
    ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0));
    // The second row differs in its store, which leaves DupID as the only cause of the clash.
    gCommonRec.StoreNumber = 4;
    EXPECT_FALSE(M::DBOperation(R::tblCommon, opInsert, 0));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    // The refused insert must leave the first row as the only one.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM COMMON")), QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Engines, Common, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
