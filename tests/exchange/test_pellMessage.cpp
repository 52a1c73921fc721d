/*
 * Pins the texts that exchange tasks show and log: store number formatting, digit extraction, and
 * the header, progress, result and save-failed lines. The fixture tests set the shared pellGlobal
 * state first, mainly gsTaskCode, then call a message function and compare the display's fields
 * with the bytes of the log. The expected log lines carry one constant time stamp, so they hold
 * only while the fixture's clock stands still.
 */
#include "exchange/pellMessage.h"
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "pellRunFixture.h"

using namespace pellMessage;

TEST(pellMessageFormat, FormatStoreNumber) {
    // A number is padded to at least four digits, zero being the exception with three. The sign
    // stands in front of the digits and is not counted among them, so -5 gives "-0005".
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"12", "0012"},
        {"7", "0007"},
        {"0012", "0012"},
        {"12  ", "0012"},         // a fixed-length field: trailing blanks go
        {"  12", "0012"},         // leading blanks belong to the number
        {"12345", "12345"},       // five digits stay five
        {"0", "000"},             // the mask's "#" writes nothing for a zero
        {"", ""},
        {"    ", ""},
        {"ST12", "ST12"},         // not a number: unchanged
        {"12X", "12X"},
        {"1 2", "1 2"},
        {"-5", "-0005"},
        {"12.5", "0013"},         // rounded to a whole number, a half away from zero
        {"12.4", "0012"},
        {"1E3", "1000"},
        {".", "."},
        {"1,234", "1234"},
    };
    // The input is printed in quotes so that a failing case with leading or trailing blanks can be
    // recognised.
    for (const auto& c : cases) EXPECT_EQ(FormatStoreNumber(c.in), c.out) << '"' << c.in.toStdString() << '"';
    EXPECT_EQ(FormatStoreNumber(qint64(12)), "0012");
    EXPECT_EQ(FormatStoreNumber(qint64(0)), "000");
    EXPECT_EQ(FormatStoreNumber(qint64(123456)), "123456");
    EXPECT_EQ(FormatStoreNumber(qint64(-12)), "-0012");
}

// Digits are gathered from anywhere in the text and read as one number, so "A1B2C3" gives 123 and
// "ST0012" loses its leading zeros. Text without digits gives "0", which a caller cannot tell from
// "0000".
TEST(pellMessageFormat, DigitsValue) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"ST0012", "12"}, {"HBDP0012", "12"}, {"0012", "12"}, {"12345", "12345"}, {"0000", "0"},
        {"", "0"},        {"STORE", "0"},     {"A1B2C3", "123"}, {" 7 ", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitsValue(c.in), c.out) << '"' << c.in.toStdString() << '"';
}

class pellMessageTest : public pellRunFixture {};

TEST_F(pellMessageTest, ResultLineShownAndLogged) {
    // The code fills an eight-character column in the log: HKITSND has seven, hence the two blanks
    // before the text below, against one after SDEPTRCV.
    pellGlobal::gsTaskCode = "HKITSND";
    ShowTaskResult("Inventory Kits", "Exported", true);
    EXPECT_EQ(display.process, "Inventory Kits Exported");
    ShowTaskResult("Inventory Kits", "Exported", false);
    EXPECT_EQ(display.process, "No Inventory Kits Exported");
    EXPECT_EQ(log(), QByteArray("20260307 09:05 HKITSND  Inventory Kits Exported\r\n"
                                "20260307 09:05 HKITSND  No Inventory Kits Exported\r\n"));
    // The activity list keeps every result line, so it still tells them once the result
    // line has moved on.
    EXPECT_EQ(display.activity, (QStringList{"Inventory Kits Exported", "No Inventory Kits Exported"}));
    ClearResultLine();
    EXPECT_EQ(display.process, "");
    EXPECT_EQ(display.activity.size(), 2);
}

TEST_F(pellMessageTest, LookingForLinesReachTheActivityListUnlogged) {
    pellGlobal::gsTaskCode = "HDEPTSND";
    pellLog::ShowLookingFor("Departments");
    EXPECT_EQ(display.process, "Looking For Departments...");
    EXPECT_EQ(display.activity, QStringList{"Looking For Departments..."});
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(pellMessageTest, HeaderClearsTheActivityOnlyInsideAListRun) {
    display.activity = {"earlier"};
    ShowTaskHeader("Exporting Departments", "HUB");
    EXPECT_EQ(display.status[0], "Exporting Departments...");
    EXPECT_EQ(display.status[1], "HUB");
    EXPECT_EQ(display.activity, QStringList{"earlier"});
    // A nonzero index stands for a task inside a list run: the header now replaces "earlier" and
    // becomes the first entry.
    pellGlobal::giTaskIndex = 3;
    ShowTaskHeader("Importing Departments", "STORE");
    EXPECT_EQ(display.activity, QStringList{"Importing Departments..."}) << "a list's task begins its list with its header";
    EXPECT_EQ(display.status[0], "Importing Departments...");
    EXPECT_EQ(display.status[1], "STORE");
    EXPECT_TRUE(log().isEmpty());  // a header is not logged
    display.activity = {"x"};
    ClearActivity();
    EXPECT_TRUE(display.activity.isEmpty());
}

TEST_F(pellMessageTest, SaveFailedShowsAndLogsTheStatus) {
    pellGlobal::gsTaskCode = "SDEPTRCV";
    // A reference, because ShowSaveFailed reads the shared table itself; the copy is put back
    // before the checks.
    auto& defs = ZolDBRK_MSDE::gTableDefs();
    const auto saved = defs;
    defs.resize(40);
    defs[17].Status = 0;
    defs[18].Status = -4;
    ShowSaveFailed("Departments", 17);
    ShowSaveFailed("Inventory", 18);
    // Index 99 lies beyond the 40 entries, and the line is still expected, with status 0.
    ShowSaveFailed("Nowhere", 99);
    defs = saved;
    EXPECT_EQ(display.activity, (QStringList{"Import [Departments] Save Failed (0)", "Import [Inventory] Save Failed (-4)",
                                             "Import [Nowhere] Save Failed (0)"}));
    // 62 is the length of the first line alone: 24 characters of stamp and code, 36 of text and 2
    // of line end.
    EXPECT_EQ(log().left(62), QByteArray("20260307 09:05 SDEPTRCV Import [Departments] Save Failed (0)\r\n"));
}

TEST_F(pellMessageTest, WithoutADisplayTheLinesStillReachTheLog) {
    pellDisplay::install(nullptr);
    pellGlobal::gsTaskCode = "SSALESND";
    ShowTaskHeader("Exporting Sales", "STORE");
    pellLog::ShowActivity("Sales Found", true);
    ShowTaskResult("Sales", "Exported", true);
    EXPECT_EQ(log(), QByteArray("20260307 09:05 SSALESND Sales Found\r\n"
                                "20260307 09:05 SSALESND Sales Exported\r\n"));
}

TEST_F(pellMessageTest, StatusPausesOnlyForAWindowOutsideUnattendedRuns) {
    // The in-memory display is no window: no pause.
    EXPECT_FALSE(pellDisplay::pauseApplies());
    pellMemoryDisplay window(true);
    pellDisplay::install(&window);
    EXPECT_TRUE(pellDisplay::pauseApplies());
    pellGlobal::goPoll_Parameter.Mode = "UA";
    EXPECT_FALSE(pellDisplay::pauseApplies());
    // The mode goes back to B so that gbUnattended is tried on its own.
    pellGlobal::goPoll_Parameter.Mode = "B";
    pellGlobal::gbUnattended = true;
    EXPECT_FALSE(pellDisplay::pauseApplies());
    // The registry value forces either way.
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "StatusPauses", "Y");
    // Y wins although the run is still unattended; N wins below although an attended window would
    // pause.
    EXPECT_TRUE(pellDisplay::pauseApplies());
    pellGlobal::gbUnattended = false;
    rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PELL", "StatusPauses", "N");
    EXPECT_FALSE(pellDisplay::pauseApplies());
    // The local window is about to be destroyed, so it must not stay installed.
    pellDisplay::install(&display);
}
