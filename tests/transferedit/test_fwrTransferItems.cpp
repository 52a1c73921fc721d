// The transfer editor's rules on a real database: picks and typed codes becoming lines,
// loading by status, deleting, editing, sorting, the "Issue To" store; the adjustment's
// checks, the selection criteria and one item's quantities in all stores.
#include "editFixture.h"

#include "lookup/GridSetUpBackOffice.h"
#include "transferedit/fwrQtyAdjust.h"
#include "transferedit/fwrRanges.h"
#include "transferedit/fwrShowQty.h"

namespace {

using namespace fwrTest;
namespace T = fwrTransferItems;
using fwrTransferLines::gTransferLines;

// Every test below runs once for each engine named at the end of the file.
class TransferItems : public EditSite {};

TEST_P(TransferItems, PicksBecomeLinesAndTheSameItemAddsToItsLine) {
    pick({{"101", 5}, {"102", 2}});
    EXPECT_EQ(shownLines(), (QStringList{"101 5", "102 2"}));
    EXPECT_EQ(T::miLineCount, 2);
    // 5 at 2.00 and 2 at 1.50 make 13.00.
    EXPECT_EQ(T::mcGrandTotal, rk_Conv::CCur(13.0));
    const TransferLine& first = gTransferLines[1];
    EXPECT_EQ(first.Status, "A");
    EXPECT_EQ(first.FromStore, "12");
    EXPECT_EQ(first.ToStore, "3");
    EXPECT_EQ(first.SCode, "CLERK1");
    EXPECT_EQ(first.LineCount, 1);
    // BaseQty is what the line held before the last addition, so it is 0 on a line just made.
    EXPECT_EQ(first.BaseQty, 0);
    // The same item again, by its shown stock number: no second line, its place kept.
    pick({{"    101. ", 3}});
    EXPECT_EQ(shownLines(), (QStringList{"101 8", "102 2"}));
    // The line held 5 before 3 were added, and 8 at 2.00 give the extended cost of 16.00.
    EXPECT_EQ(gTransferLines[1].BaseQty, 5);
    EXPECT_EQ(gTransferLines[1].ExtCost, rk_Conv::CCur(16.0));
    EXPECT_EQ(rk_DataGrid::gLookupSelections.size(), 1u) << "the picks are emptied";
}

TEST_P(TransferItems, PicksWithoutQuantityOrItemAddNothing) {
    // Four picks that must be dropped: one without quantity, one without code and two whose codes
    // match no item.
    pick({{"101", 0}, {"", 4}, {"NOSUCH", 2}, {"999", 1}});
    EXPECT_TRUE(shownLines().isEmpty());
    EXPECT_EQ(T::miLineCount, 0) << "no line with InvUID 0";
    // The empty first line is still there, so the upper bound stays 1 although nothing was added.
    EXPECT_EQ(fwrTransferLines::UBound(), 1);
    pick({{"102", -2}, {"ID    103 ", 1}});
    EXPECT_EQ(shownLines(), (QStringList{"102 -2", "103 1"})) << "a negative pick is taken; an ItemID finds its item";
}

TEST_P(TransferItems, SinglePickKeepsFourDecimalsOfTheAbsoluteValue) {
    EXPECT_DOUBLE_EQ(T::PickedQuantity("-2.5"), 2.5);
    // The fifth decimal is rounded, not cut: 1.23456 gives 1.2346. Text that is no number counts
    // as 0, and a pick of 0 adds no line.
    EXPECT_DOUBLE_EQ(T::PickedQuantity("1.23456"), 1.2346);
    EXPECT_DOUBLE_EQ(T::PickedQuantity("abc"), 0);
    // A single pick is only set aside here; the populate call turns it into a line just as it does
    // with a list of picks.
    T::gp_SetSinglePick("    101. ", 2);
    T::gpXferItem_wNewItems_populate();
    EXPECT_EQ(shownLines(), QStringList{"101 2"});
}

TEST_P(TransferItems, LoadOpensOnlyTheLinesOfTheStatus) {
    addLine("00004X0012", 101, 5, "A");
    addLine("00004X0012", 102, 2, "C");
    // The table rounds this to 1.24, which the quantity and the total below rely on.
    addLine("00004X0012", 103, 1.235f, "A");
    addLine("00005X0012", 102, 9, "A");
    T::gp_Open(2);
    fwrGlobal::gbStoreToStore = false;
    ASSERT_TRUE(T::LoadTransferLines("00004X0012", "A"));
    EXPECT_EQ(shownLines(), (QStringList{"101 5", "103 1.24"}));
    EXPECT_EQ(gTransferLines[2].BaseQty, gTransferLines[2].QtyOnXfer) << "mode 2 starts from the loaded quantity";
    EXPECT_EQ(gTransferLines[1].QtyReceived, 0) << "store 12 sends";
    EXPECT_EQ(gTransferLines[2].LineCount, 2);
    // 5 at 2.00 and 1.24 at 3.00 make 13.72.
    EXPECT_EQ(T::mcGrandTotal, rk_Conv::CCur(10.0 + 3.0 * 1.24)) << "the table keeps two decimals";
    EXPECT_EQ(fwrGlobal::gsXferID, "00004X0012");
    // Values reach the statement bound: a quote is part of the number, not of the SQL.
    T::gp_Open(2);
    EXPECT_FALSE(T::LoadTransferLines("00004X0012' OR 'a'='a", "A"));
    EXPECT_FALSE(T::LoadTransferLines("00004X0012", "A' OR 'a'='a"));
    // A load that finds nothing leaves the freshly opened transfer without lines.
    EXPECT_EQ(T::miLineCount, 0);
}

TEST_P(TransferItems, ReceivingStartsFromTheQuantitySent) {
    addLine("00007X0003", 101, 6, "R", "3", "12");
    // Sent again after 3 of its 7 were received here: 3 received before, 4 to come.
    addLine("00007X0003", 102, 7, "R", "3", "12");
    // The earlier receipt carries the full transfer number in ARCode; its PONumber is written in a
    // shorter form.
    addHistory("00007X03", 102, 3, "R", "00007X0003");
    T::gp_Open(4);
    ASSERT_TRUE(T::LoadTransferLines("00007X0003", "R"));
    // Nothing came before for this line, so all 6 sent are proposed as received and BaseQty stays
    // 0.
    EXPECT_EQ(gTransferLines[1].QtyReceived, 6);
    EXPECT_EQ(gTransferLines[1].BaseQty, 0);
    EXPECT_EQ(gTransferLines[2].QtyReceived, 7);
    EXPECT_EQ(gTransferLines[2].BaseQty, 3);
    // The adjustment works on gTransferLineEdit, a copy, so the line in the list does not change
    // until the edit is taken over.
    fwrTransferLines::gTransferLineEdit = gTransferLines[2];
    // 7 sent less the 3 received before leaves 4.
    EXPECT_EQ(fwrQtyAdjust::StillToCome(), 4);
    ASSERT_TRUE(fwrQtyAdjust::Accept(1, "4"));
    EXPECT_EQ(fwrTransferLines::gTransferLineEdit.QtyReceived, 7) << "the quantity typed and what came before";
}

TEST_P(TransferItems, DeleteRenumbersLowersTheTotalAndMarksTheStoredRow) {
    addLine("00001X0012", 102, 2, "A");
    T::gp_Open(2);
    ASSERT_TRUE(T::LoadTransferLines("00001X0012", "A"));
    pick({{"101", 1}, {"103", 1}});
    ASSERT_EQ(shownLines(), (QStringList{"102 2", "101 1", "103 1"}));
    const qint64 before = T::mcGrandTotal;
    EXPECT_EQ(T::DeleteLine(1), "");
    EXPECT_EQ(shownLines(), (QStringList{"101 1", "103 1"}));
    // The deleted line was 2 at 1.50, so the total falls by 3.00.
    EXPECT_EQ(T::mcGrandTotal, before - rk_Conv::CCur(3.0));
    EXPECT_EQ(T::miLineCount, 2);
    EXPECT_TRUE(T::mbChanged);
    // Deleting does not remove the stored row. It is marked with status V and line number -1, and
    // this happens at once, before any save.
    EXPECT_EQ(lines("00001X0012").at(102).status, "V");
    EXPECT_EQ(lines("00001X0012").at(102).lineCount, -1);
    EXPECT_EQ(lines("00001X0012").at(102).poll, "") << "its Poll untouched";
    // A line never saved leaves the table alone.
    EXPECT_EQ(T::DeleteLine(2), "");
    EXPECT_EQ(shownLines(), QStringList{"101 1"});
    EXPECT_EQ(lines("00001X0012").size(), 1u);
    EXPECT_EQ(T::DeleteLine(1), "");
    EXPECT_EQ(fwrTransferLines::UBound(), 1) << "never below one element";
    EXPECT_TRUE(shownLines().isEmpty());
}

TEST_P(TransferItems, ReceivedAndTransitLinesAreRefused) {
    pick({{"101", 5}});
    gTransferLines[1].QtyReceived = 1;
    // One piece received is enough to refuse the deletion, even while the status is still A.
    EXPECT_EQ(T::DeleteLine(1), T::kInTransit);
    // Neither the pick nor the refused deletion counts as a change.
    EXPECT_FALSE(T::mbChanged);
    // For editing it is the status that refuses: R and C are turned away and A is let through.
    for (const char* st : {"R", "C"}) {
        gTransferLines[1].Status = QLatin1String(st);
        EXPECT_EQ(T::EditRefusal(1), T::kInTransit) << st;
    }
    gTransferLines[1].Status = "A";
    EXPECT_EQ(T::EditRefusal(1), "");
}

TEST_P(TransferItems, EditFromFiveToThreeAtTwoLowersTheTotalByFour) {
    pick({{"101", 5}, {"102", 1}});
    const qint64 before = T::mcGrandTotal;
    // The order of an edit: copy the line out, let Accept write the new quantity into the copy,
    // then let TakeEditedLine put it back and correct the total. Here it goes from 11.50 to 7.50.
    fwrTransferLines::gTransferLineEdit = gTransferLines[1];
    ASSERT_TRUE(fwrQtyAdjust::Accept(0, "3"));
    T::TakeEditedLine(1);
    EXPECT_EQ(before - T::mcGrandTotal, rk_Conv::CCur(4.0));
}

TEST_P(TransferItems, SortingRenumbersInTheNewOrder) {
    pick({{"103", 1}, {"101", 1}, {"102", 1}});
    gTransferLines[1].Status = "S";  // "Sent ..."
    gTransferLines[2].Status = "A";  // "Active"
    gTransferLines[3].Status = "C";  // "Completed"
    // The argument is the grid's column number: 10 is Status and 4 is Description.
    T::SortLines(10);
    EXPECT_EQ(shownLines(), (QStringList{"101 1", "102 1", "103 1"}));
    // The lines have moved, so these indexes mean the new order: "banana" goes to 101, "Apple" to
    // 102 and "cherry" to 103.
    gTransferLines[1].Description = "banana";
    gTransferLines[2].Description = "Apple";
    gTransferLines[3].Description = "cherry";
    T::SortLines(4);
    EXPECT_EQ(shownLines(), (QStringList{"102 1", "101 1", "103 1"})) << "without regard to case";
}

TEST_P(TransferItems, IssueToTakesOnlyAnOfferedOtherStore) {
    // "44" is a number, but no Stores row has it, so it gets the same refusal as text. "12" is the
    // sending store itself. A refused entry leaves both the destination and the store-to-store
    // flag as they were.
    const struct {
        const char* typed;
        QString refusal;
        const char* destination;
        bool storeToStore;
    } cases[] = {
        {"abc", T::kValidNumber, "3", true}, {"-3", T::kValidNumber, "3", true}, {"44", T::kValidNumber, "3", true},
        {"12", T::kSameStore, "3", true},    {"1", "", "1", false},              {" 3", "", "3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both values are set again in each round, because the accepted "1" changes them.
        fwrGlobal::gsDestinationStore = "3";
        fwrGlobal::gbStoreToStore = true;
        EXPECT_EQ(T::TakeIssueTo(QLatin1String(c.typed)), c.refusal);
        EXPECT_EQ(fwrGlobal::gsDestinationStore, c.destination);
        EXPECT_EQ(fwrGlobal::gbStoreToStore, c.storeToStore) << "the hub is store 1";
    }
}

TEST_P(TransferItems, AdjustSentQuantity) {
    TransferLine& l = fwrTransferLines::gTransferLineEdit;
    l = TransferLine{};
    l.SL = "    101 ";
    l.QtyOnXfer = 10;
    l.QtyReceived = 4;
    l.Status = "A";
    // ReadItem finds the item by the line's stock number, fills in its InvUID and returns the
    // quantity on hand.
    const double onHand = fwrQtyAdjust::ReadItem();
    EXPECT_EQ(onHand, 8);
    EXPECT_EQ(l.InvUID, 101);
    using C = fwrQtyAdjust::Check;
    // 3 is less than the 4 already received, so it is refused and the line keeps its 10. 12 is
    // more than the 8 on hand, which gives a warning but is still accepted. 6 lies between the two
    // limits.
    EXPECT_EQ(fwrQtyAdjust::CheckOut("3", onHand), C::Refuse);
    EXPECT_FALSE(fwrQtyAdjust::Accept(0, "3"));
    EXPECT_EQ(l.QtyOnXfer, 10);
    EXPECT_EQ(fwrQtyAdjust::CheckOut("12", onHand), C::Warn);
    EXPECT_TRUE(fwrQtyAdjust::Accept(0, "12"));
    EXPECT_EQ(l.QtyOnXfer, 12);
    EXPECT_EQ(fwrQtyAdjust::CheckOut("x", onHand), C::NotNumber);
    EXPECT_EQ(fwrQtyAdjust::CheckOut("6", onHand), C::Ok);
    const struct {
        const char* status;
        QStringList entries;
        // Status P gets the same two entries as A but is not among them, so nothing is selected
        // and the index is -1.
        int selected;
    } lists[] = {{"A", {"A-Active", "S-Sent"}, 0}, {"C", {"C-Completed"}, 0}, {"V", {"V-Cancel"}, 0},
                 {"S", {"S-Sent"}, 0},            {"P", {"A-Active", "S-Sent"}, -1}};
    for (const auto& s : lists) {
        EXPECT_EQ(fwrQtyAdjust::StatusEntries(s.status), s.entries) << s.status;
        EXPECT_EQ(fwrQtyAdjust::StatusIndex(s.entries, s.status), s.selected) << s.status;
    }
}

TEST_P(TransferItems, AdjustReceivedQuantity) {
    TransferLine& l = fwrTransferLines::gTransferLineEdit;
    const struct {
        const char* typed;
        const char* status;
        fwrQtyAdjust::Check check;
    } cases[] = {{"7", "P", fwrQtyAdjust::Check::Ok},
                 {"10", "C", fwrQtyAdjust::Check::Ok},
                 {"12", "E", fwrQtyAdjust::Check::Warn}};
    for (const auto& c : cases) {
        // CheckIn also writes the status into the line, so each round starts from a new one. Of 10
        // sent, 7 gives P, 10 gives C and 12 gives E with a warning.
        l = TransferLine{};
        l.QtyOnXfer = 10;
        l.Status = "R";
        EXPECT_EQ(fwrQtyAdjust::StillToCome(), 10);
        EXPECT_EQ(fwrQtyAdjust::CheckIn(QLatin1String(c.typed)), c.check) << c.typed;
        EXPECT_EQ(l.Status, c.status) << c.typed;
    }
    // The first argument chooses the quantity: 0 for sent, 1 for received.
    EXPECT_TRUE(fwrQtyAdjust::Accept(1, "12"));
    EXPECT_EQ(l.QtyReceived, 12);
    EXPECT_TRUE(l.RcvChanged);
    // Part received before: what still comes, added to it.
    l = TransferLine{};
    l.QtyOnXfer = 10;
    l.BaseQty = 4;
    // 10 sent less 4 received before leaves 6. Typing 6 completes the line, and Accept stores 4 +
    // 6 = 10.
    EXPECT_EQ(fwrQtyAdjust::StillToCome(), 6);
    EXPECT_EQ(fwrQtyAdjust::CheckIn("6"), fwrQtyAdjust::Check::Ok);
    EXPECT_EQ(l.Status, "C");
    fwrQtyAdjust::Accept(1, "6");
    EXPECT_EQ(l.QtyReceived, 10);
}

TEST_P(TransferItems, SelectionCriteria) {
    // Values left over from an earlier use, which Open has to clear.
    GridSetUpBackOffice::gsLookupVendor = "OLD";
    fwrRanges::gsLookupDept = "001";
    fwrRanges::Open();
    EXPECT_TRUE(fwrRanges::NoFilter()) << "opening empties every filter";
    EXPECT_TRUE(fwrRanges::gbLookupSortBySL);
    EXPECT_FALSE(fwrRanges::Accept("NOPE", true)) << "unknown vendor";
    EXPECT_TRUE(fwrRanges::Accept("acme", false)) << "a known code in lower case";
    EXPECT_EQ(GridSetUpBackOffice::gsLookupVendor, "ACME");
    // The second argument says whether items without stock are included; false was passed just
    // above.
    EXPECT_FALSE(fwrRanges::gbIncludeZeroQOH);
    ASSERT_TRUE(fwrRanges::ReadVendor("ACME"));
    // The box shows the code in 15 columns and the name in 40. Accept has to take this whole text
    // back and find the code in it, as the next check shows.
    EXPECT_EQ(fwrRanges::VendorBoxText(), QString("ACME").leftJustified(15) + QString("Acme Supplies").leftJustified(40));
    EXPECT_TRUE(fwrRanges::Accept(fwrRanges::VendorBoxText(), true));
    EXPECT_EQ(GridSetUpBackOffice::gsLookupVendor, "ACME");
    // A blank vendor is accepted and means no filter, unlike an unknown one.
    EXPECT_TRUE(fwrRanges::Accept("   ", true));
    EXPECT_TRUE(fwrRanges::NoFilter());
    fwrRanges::Accept("acme", true);
    fwrRanges::Esc();
    EXPECT_TRUE(fwrRanges::NoFilter());
    EXPECT_FALSE(fwrRanges::gbLookupSortBySL);
}

TEST_P(TransferItems, QuantitiesInAllStores) {
    addStore("0005", "Quayside", 0);  // written with leading zeros
    // The quantities are entered out of order, so the result shows that the rows come sorted by
    // store number. Stores 0 and 2 have no Stores row and appear by number alone, store 5 finds
    // its name under "0005", and the row of item 102 must stay out.
    addQty(101, 5, 2.25);
    addQty(101, 1, 3);
    addQty(102, 3, 7);
    addQty(101, 2, 1);
    addQty(101, 0, 4);
    const std::vector<fwrShowQty::Row> rows = fwrShowQty::QtyRows(101);
    QStringList got;
    for (const auto& r : rows) got << r.store + "|" + r.quantity;
    EXPECT_EQ(got, (QStringList{"0|4", "1  Head Office|3", "2|1", "5  Quayside|2.25"}));
    EXPECT_TRUE(fwrShowQty::QtyRows(104).empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferItems, testing::Values(QString("SQLITE"), QString("PSQL")));

}  // namespace
