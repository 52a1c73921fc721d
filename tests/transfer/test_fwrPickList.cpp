// The transfer order's texts without a window: rows, header lines with day-first dates,
// a transfer without lines, and the question after Accept.
#include "common/rk_Prompt.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrPickList.h"
#include "transfer/fwrTransferLines.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using fwrTransferLines::gTransferLines;

// Checks the texts of a transfer order and the question after Accept, with neither a window nor a
// database open. SetUp puts the stores, the user and an empty list of lines into globals, and a
// scripted prompter in place of the real one; a case then fills in lines or queues answers and
// compares the results. TearDown puts the earlier prompter back and clears the store, line and
// user globals, since they outlive the case.
class PickList : public ::testing::Test {
protected:
    void SetUp() override {
        fwrGlobal::reset();
        fwrTransferLines::reset();
        zolDBRK_Common::module().reset();
        // The install below takes ownership; this plain pointer is kept to queue answers and read
        // the boxes, and is good until TearDown installs the earlier prompter.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        fwrGlobal::gsSourceStore = QStringLiteral("5");
        fwrGlobal::gsDestinationStore = QStringLiteral("0012");
        gsUserID = QStringLiteral("AB");
        fwrTransferLines::gp_ResetLines();
    }
    void TearDown() override {
        rk_Prompt::install(std::move(previous));
        fwrGlobal::reset();
        fwrTransferLines::reset();
        gsUserID.clear();
    }
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

TEST_F(PickList, ATransferWithoutLinesHasHeaderLinesAndNoRows) {
    EXPECT_EQ(fwrPickList::RowTexts(), QStringList());
    EXPECT_EQ(fwrPickList::HeaderLines("00003X0005"),
              (QStringList{"Transfer No:\t00003X0005", "Issued Date:\t  ", "Issued By:\tAB",
                           "Issued From:\tStore 0005 => Store 0012"}));
}

TEST_F(PickList, RowsAndDayFirstDates) {
    zolDBRK_Common::gCommonRec.USEurope = QStringLiteral("E");
    gTransferLines.resize(12);
    for (int i = 1; i <= 11; ++i) {
        auto& l = gTransferLines[i];
        l.SL = QStringLiteral("0000%1").arg(i, 4, 10, QLatin1Char('0'));
        l.ItemID = QStringLiteral("I%1").arg(i);
        l.QtyOnXfer = 1.25f * i;
        l.QtyReceived = i == 11 ? 7 : 0;
        l.Issued = QStringLiteral("20261203");
    }
    const QStringList rows = fwrPickList::RowTexts();
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[0], "1|0000000.1|I1|||1.25|_____\r");
    EXPECT_EQ(rows[10], "11|0000001.1|I11|||13.75|7\r");
    EXPECT_EQ(fwrPickList::HeaderLines("x")[1], "Issued Date:\t03/12/2026");
}

TEST_F(PickList, TheQuestionAfterAccept) {
    int printed = 0;
    auto print = [&] { ++printed; };
    EXPECT_FALSE(fwrPickList::AskPrintOrder(true, print)) << "printed in this window: not asked";
    EXPECT_TRUE(prompter->shown.empty());
    // Queued only now, because the call above shows no box that could take an answer.
    prompter->queueAnswer(rk_Prompt::Answer::No);
    EXPECT_FALSE(fwrPickList::AskPrintOrder(false, print));
    prompter->queueAnswer(rk_Prompt::Answer::Yes);
    EXPECT_TRUE(fwrPickList::AskPrintOrder(false, print));
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(prompter->shown.size(), 2u);
    EXPECT_TRUE(prompter->shown[0].text.endsWith("Print Transfer Order?"));
    EXPECT_EQ(prompter->shown[0].buttons, rk_Prompt::Buttons::YesNo);
}

}  // namespace
