// A direct transfer between two stores, end to end, with the real programs: zolFwr on a
// virtual X display keyed from outside with xdotool, zolPell run unattended. At store 12 a
// manager logs in, makes a new transfer to store 3 with two typed codes and quantities,
// accepts it with F10 and Yes (store 12's stock falls, the lines wait as "D"), prints the
// transfer order and saves it from the preview as a PDF (checked with pdftotext). zolPell
// at store 12 exports the "D" lines for store 3 and copies the zip into store 3's folder;
// zolPell at store 3 imports them. At store 3 a manager logs in, receives the transfer and
// accepts it with F10: store 3's stock rises by the quantities and the lines are "C".
// Both stores run on SQLite, each with its own data and settings folders. Screenshots of
// the steps land in the build's tests folder (zolFwr_road/*.png). Skipped when Xvfb,
// xdotool, the screenshot tools or pdftotext are missing.
#include "common/zolFormats.h"
#include "zolFwrRoadFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace zolFwrRoadTest;

class zolFwrRoad : public testing::Test, protected Stores {
protected:
    void SetUp() override { setUpStores("SQLITE", "zolFwr_road", {"pdftotext"}); }
};

TEST_F(zolFwrRoad, StoreTwelveSendsTwoItemsAndStoreThreeReceivesThem) {
    // ---- Store 12: the new transfer, issued at once, printed and saved as a PDF ----
    const QString pdf = tmp.file("transfer-order.pdf");
    QString xferID;
    {
        zolXvfb x;
        const QString main = startAt(x, s12, "12");
        ASSERT_FALSE(main.isEmpty());
        ASSERT_FALSE(issueAt12(x, main).isEmpty());
        ASSERT_TRUE(answer(x, "Ferrow", {"y"}, "12-6-print-question"));
        const QString preview = x.waitForWindow("Print Preview");
        ASSERT_FALSE(preview.isEmpty()) << "no print preview: " << x.output().toStdString();
        x.shot("12-7-preview");
        x.key(preview, {"F7"});
        const QString save = x.waitForWindow("Save As");
        ASSERT_FALSE(save.isEmpty()) << "no Save As";
        // The file name box has the focus; a whole path replaces the folder shown.
        x.key(save, {"ctrl+a"});
        x.type(save, pdf);
        x.shot("12-8-save-as");
        x.key(save, {"Return"});
        EXPECT_TRUE(x.waitForNoWindow("Save As"));
        EXPECT_TRUE(x.waitForWindow("Print Preview", 2000) == preview) << "the preview closed with the save";
        x.key(preview, {"Escape"});
        EXPECT_TRUE(x.waitForNoWindow("Print Preview")) << "Esc left the preview open";
        exitAfter(x, "Polling Transfer", "12-9-list-after");
    }

    // Two "D" lines from 12 to 3, the stock gone from store 12.
    const QStringList sent = lines(s12);
    ASSERT_FALSE(sent.isEmpty());
    xferID = sent[0].section('|', 0, 0);
    EXPECT_FALSE(xferID.isEmpty());
    expectLines(sent, xferID, {0, 0}, {"D", "D"});
    {
        const auto at = stock(s12);
        for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at12 - i.moved) << i.itemID;
    }

    // The printed order as the PDF holds it.
    {
        QString text;
        ASSERT_TRUE(QFileInfo::exists(pdf)) << "no PDF was saved";
        ASSERT_EQ(zolTest::runProgram(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdf, "-"}, text), 0) << text.toStdString();
        for (const QString& want : {QString("TRANSFER ORDER"), "Transfer No: " + xferID.trimmed(), QString("Issued By: MGR"),
                                    QString("Store 0012 => Store 0003"), QString("Qty Xfer.")})
            EXPECT_TRUE(text.simplified().contains(want)) << want.toStdString() << "\n" << text.toStdString();
        for (const Item& i : kItems) {
            const QRegularExpression row(QString("%1\\s+%2\\s+%3\\s+%4\\s+_____")
                                             .arg(QRegularExpression::escape(zolFormats::gfs_FormatSL(i.sl)),
                                                  i.itemID, i.description)
                                             .arg(i.moved));
            EXPECT_TRUE(text.contains(row)) << row.pattern().toStdString() << "\n" << text.toStdString();
        }
    }

    // ---- zolPell carries the "D" lines ----
    carryTo3();
    ASSERT_FALSE(HasFailure());
    {
        expectLines(lines(s3), xferID, {0, 0}, {"R", "R"});
        const auto at = stock(s3);
        for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3) << "nothing moves before the receipt";
    }

    // ---- Store 3: Receive, F10 ----
    receiveAt3("3");
    ASSERT_FALSE(HasFailure());
    expectLines(lines(s3), xferID, {kItems[0].moved, kItems[1].moved}, {"C", "C"});
    const auto at = stock(s3);
    for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3 + i.moved) << i.itemID;
    // Store 12 is as the issue left it.
    const auto at12 = stock(s12);
    for (const Item& i : kItems) EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID;
}

}  // namespace

namespace {

class zolFwrTyped : public testing::Test, protected Stores {
protected:
    void SetUp() override { setUpStores("SQLITE", "zolFwr_typed"); }
};

// What a clerk types in "Enter Item to add to Transfer" finds its item: an item ID, and a
// stock number as stored (20000011, shown 2000001.1). Each becomes a line; no "Item Not
// Found" box stops the entry.
TEST_F(zolFwrTyped, ATypedItemIDAndStockNumberEachFindTheirItem) {
    zolXvfb x;
    x.start(shots);
    ASSERT_FALSE(HasFailure());
    x.env().insert("XDG_CONFIG_HOME", s12.config);
    x.startProgram(fwr, {"/TVSC=MGR"});
    const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
    ASSERT_FALSE(main.isEmpty()) << "no transfer list: " << x.output().toStdString();
    x.key(main, {"alt+n"});
    ASSERT_TRUE(answer(x, "Select Stores", {"Down", "F10"}));
    const QString editor = x.waitForWindow("Polling Transfer");
    ASSERT_FALSE(editor.isEmpty()) << "no transfer editor: " << x.output().toStdString();
    for (const auto& [typed, qty] : {std::pair{"A100", "2"}, {"20000011", "3"}}) {
        x.type(editor, typed);
        x.key(editor, {"Return"});
        x.type(editor, qty);
        x.key(editor, {"Return"});
    }
    x.shot("typed-lines");
    EXPECT_TRUE(x.windows("Item Not Found").isEmpty()) << "a typed code was not found";
    x.key(editor, {"F10"});
    ASSERT_TRUE(answer(x, "Save Order and Transfer", {"n"}));
    ASSERT_TRUE(answer(x, "Ferrow", {"n"}));
    exitAfter(x, "Polling Transfer", "typed-list-after");
    const QStringList saved = rows(s12, "SELECT InvUID, CAST(QtyOnXfer AS FLOAT), Status FROM %XFER ORDER BY LineCount");
    EXPECT_EQ(saved, (QStringList{"21|2|A", "22|3|A"}));
}

}  // namespace
