// The log viewer's table, filled without a window: a log of two days, filtered and not,
// dates in the site's style, the 12-hour time, skipped lines, and the date box's texts.
#include "exchange/pellLog.h"
#include "pellLogFixture.h"
#include "pellRunFixture.h"
#include "tables/zolDBRK_Common.h"

#include <QFileInfo>

using namespace pellLog;

namespace {

const QByteArray& kTwoDays = kLogOfTwoDays;

// The Common record is shared by the whole process, and its USEurope field decides how dates are
// shown and read. Resetting it around each test keeps a European site from turning the dates of
// the next.
class LogGridTest : public pellRunFixture {
protected:
    void SetUp() override {
        pellRunFixture::SetUp();
        zolDBRK_Common::module().reset();
    }
    void TearDown() override {
        zolDBRK_Common::module().reset();
        pellRunFixture::TearDown();
    }
    void writeLog(const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(dir.file("PELLLOG.ZOL"), bytes)); }
    // The data rows (between the heading and the empty last row).
    static QList<QStringList> dataRows(const LogMemoryGrid& g) { return g.cells.mid(1, g.rows() - 2); }
};

// The table starts with seven rows to show that the set-up brings it back to two: the heading and
// the empty last row.
TEST_F(LogGridTest, SetupGivesHeadingsWidthsAndTheEmptyLastRow) {
    LogMemoryGrid g;
    g.setRows(7);
    SetupLogGrid(g);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cells.at(0), (QStringList{"DATE", "TIME", "EVENT"}));
    EXPECT_EQ(g.cells.at(1), (QStringList{"", "", ""}));
    EXPECT_EQ(g.widths, (QList<int>{1100, 1000, 6000}));
}

TEST_F(LogGridTest, SplitTakesThePartsByPosition) {
    QString date, time;
    EXPECT_EQ(SplitLogLine("20260312 14:05 SDEPTRCV Imported", date, time), "SDEPTRCV Imported");
    EXPECT_EQ(date, "20260312");
    EXPECT_EQ(time, "14:05");
    // A line cut off inside the time gives what there is: characters 9 and 10 make "14", and
    // nothing lies at position 15, where the event begins.
    EXPECT_EQ(SplitLogLine("20260312 14", date, time), "");
    EXPECT_EQ(time, "14");
}

TEST_F(LogGridTest, UnfilteredTwoDaysDateOnEachDaysFirstRowAndOpensAtTheLastDay) {
    writeLog(kTwoDays);
    LogMemoryGrid g;
    ASSERT_TRUE(LoadLogGrid(g, ""));
    // Only a day's first row carries its date; its other rows hold one blank there, while the
    // empty last row holds empty texts.
    const QList<QStringList> expected = {
        {"03/11/2026", "09:58 PM", "PELLPOLL Pell for Windows"},
        {" ", "10:01 PM", "HDEPTSND Departments Exported"},
        {"03/12/2026", "08:00 AM", "SALLRCV  Receiving"},
        {" ", "02:05 PM", "SDEPTRCV Departments Imported Caf\u00e9"},
        {" ", "11:59 PM", "PELLPOLL Tasks Completed"},
    };
    EXPECT_EQ(dataRows(g), expected);
    EXPECT_EQ(g.cells.last(), (QStringList{"", "", ""}));
    // Row 0 is the heading and rows 1 and 2 belong to 11 March, which makes row 3 the first of 12
    // March.
    EXPECT_EQ(g.topRow, 3) << "the first row of 12 March is the top row";
    // The progress bar ran over the file's characters and went back to 0.
    EXPECT_EQ(g.progressMax, kTwoDays.size());
    ASSERT_FALSE(g.progress.isEmpty());
    EXPECT_EQ(g.progress.last(), 0);
    // The last value is the return to 0, so the end of the run is the one before it. Eight line
    // ends of two bytes take 16 off the file's size; the table has five rows, so lines without a
    // row move the bar too.
    EXPECT_EQ(g.progress.at(g.progress.size() - 2), kTwoDays.size() - 2 * 8);  // line ends not counted
}

TEST_F(LogGridTest, EuropeanSitesShowTheDayFirstAndFilterByTheirOwnDateText) {
    writeLog(kTwoDays);
    zolDBRK_Common::gCommonRec.USEurope = "E";
    LogMemoryGrid g;
    ASSERT_TRUE(LoadLogGrid(g, "12/03/2026"));
    ASSERT_EQ(dataRows(g).size(), 3);
    EXPECT_EQ(dataRows(g).at(0).at(0), "12/03/2026");
    EXPECT_EQ(dataRows(g).at(1).at(0), " ");
    EXPECT_EQ(g.topRow, 1) << "a filtered table stays at its top";
    // The same text at a US site is 3 December: no line of the log.
    zolDBRK_Common::gCommonRec.USEurope = "";
    // The grid still holds the three rows of the load before; a filter that matches nothing must
    // clear them down to the heading and the empty row.
    EXPECT_FALSE(LoadLogGrid(g, "12/03/2026"));
    EXPECT_EQ(g.rows(), 2);
    ASSERT_TRUE(LoadLogGrid(g, "3/11/2026"));
    EXPECT_EQ(dataRows(g).size(), 2);
    EXPECT_EQ(dataRows(g).at(0).at(0), "03/11/2026");
}

TEST_F(LogGridTest, MissingEmptyAndUnmatchedLogsGiveTheBareTable) {
    LogMemoryGrid g;
    EXPECT_FALSE(LoadLogGrid(g, "")) << "no log";
    EXPECT_EQ(g.rows(), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.file("PELLLOG.ZOL"))) << "the viewer never writes the log";
    writeLog("");
    EXPECT_FALSE(LoadLogGrid(g, ""));
    EXPECT_EQ(g.rows(), 2);
    writeLog(kTwoDays);
    EXPECT_FALSE(LoadLogGrid(g, "03/13/2026"));
    EXPECT_EQ(g.rows(), 2);
    // A text that is no date becomes its own key, as "tuesday" does below, and matches no line.
    EXPECT_FALSE(LoadLogGrid(g, "not a date"));
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(zolTest::readAll(dir.file("PELLLOG.ZOL")), kTwoDays);
}

TEST(LogDateText, SiteStyleStepsAndFilterKeys) {
    zolDBRK_Common::module().reset();
    EXPECT_EQ(SiteDateText(QDate(2026, 3, 12)), "03/12/2026");
    EXPECT_EQ(StepDateText("03/12/2026", 1), "03/13/2026");
    EXPECT_EQ(StepDateText("02/28/2026", 1), "03/01/2026");
    EXPECT_EQ(StepDateText("01/01/2026", -1), "12/31/2025");
    EXPECT_EQ(StepDateText("13/01/2026", 1), "13/01/2026") << "not a date at a US site: unchanged";
    EXPECT_EQ(StepDateText("yesterday", 1), "yesterday");
    // Month and day are padded to two digits and the year 26 becomes 2026, which gives the form a
    // log line starts with.
    EXPECT_EQ(LogFilterKey("3/9/26"), "20260309");
    EXPECT_EQ(LogFilterKey(""), "");
    EXPECT_EQ(LogFilterKey("tuesday"), "tuesday");
    zolDBRK_Common::gCommonRec.USEurope = "E";
    EXPECT_EQ(SiteDateText(QDate(2026, 3, 12)), "12/03/2026");
    EXPECT_EQ(StepDateText("13/01/2026", 1), "14/01/2026");
    EXPECT_EQ(StepDateText("31/12/2026", 1), "01/01/2027");
    EXPECT_EQ(LogFilterKey("12/03/2026"), "20260312");
    zolDBRK_Common::module().reset();
}

}  // namespace
