// The transfer order through the print preview, saved as PDF and read with pdftotext: the
// title at the sending store, the receiving store and the hub, the four header lines, and
// "_____" for a line not received.
#include "../../common/ui/printPreview_helpers.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/ui/fwrPickListPrint.h"
#include "zolTest.h"

#include <QFileDialog>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using fwrTransferLines::gTransferLines;

// The order is printed from module globals alone: SetUp fills them and opens no table, and
// TearDown clears them so that the next test does not print this one's lines.
class PickListPrint : public ::testing::Test {
protected:
    void SetUp() override {
        fwrGlobal::reset();
        fwrTransferLines::reset();
        zolDBRK_Common::module().reset();
        gsUserID = QStringLiteral("CLERK1");
        fwrGlobal::gsSourceStore = QStringLiteral("12");
        fwrGlobal::gsDestinationStore = QStringLiteral("3");
        fwrTransferLines::gp_ResetLines();
        // Lines are numbered from 1 and element 0 stays unused, so two lines need three elements.
        gTransferLines.resize(3);
        auto line = [](TransferLine& l, const char* sl, const char* item, float sent, float received) {
            fwrTransferLines::gpXferItem_LineItem_clear(l);
            l.SL = QLatin1String(sl);
            l.ItemID = QLatin1String(item);
            l.Description = QStringLiteral("Claw hammer");
            l.SubDescription = QStringLiteral("16 oz");
            l.QtyOnXfer = sent;
            l.QtyReceived = received;
            l.Issued = QStringLiteral("20261203");
        };
        line(gTransferLines[1], "00001234", "HAM-16", 5, 3);
        line(gTransferLines[2], "00005678", "SAW-22", 2.5f, 0);
    }
    void TearDown() override {
        fwrGlobal::reset();
        fwrTransferLines::reset();
        zolDBRK_Common::module().reset();
        gsUserID.clear();
    }
    // The order printed at this store, saved through the preview's Save As.
    QString printedAt(int store) {
        // This number decides the title. Store 12 equals gsSourceStore and sends, store 3 equals
        // gsDestinationStore and receives, and store 0 is neither, so no title is printed.
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(store);
        const QString pdf = dir.file(QStringLiteral("order%1.pdf").arg(store));
        // Both handlers are armed before the call that opens their window, because a modal window
        // does not return to its caller until it is closed. The file dialog's handler is set
        // inside the preview's, just before Save As, and reject() then closes the preview so that
        // printing can return.
        whenModal<frmRKPRNT_PREVIEW>([pdf](frmRKPRNT_PREVIEW* p) {
            whenModal<QFileDialog>([pdf](QFileDialog* d) { chooseFile(d, pdf); });
            p->cmdSave_Click();
            p->reject();
        });
        fwrPickListPrint::gp_PrintTransferOrder(QStringLiteral("00001X0012"), nullptr);
        return pdfPageText(pdf, 1);
    }
    zolTest::TempDir dir;
};

TEST_F(PickListPrint, TitleByTheStoreThatPrints) {
    const struct {
        int store;
        const char* title;  // nullptr: none
    } cases[] = {{12, "TRANSFER ORDER"}, {3, "TRANSFER ORDER (RECEIVED)"}, {0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        const QString text = printedAt(c.store);
        ASSERT_FALSE(text.isEmpty());
        if (c.title) {
            // The pattern must fill a whole line, so "TRANSFER ORDER (RECEIVED)" cannot pass for
            // "TRANSFER ORDER". The title is escaped because its parentheses would otherwise form
            // a group.
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\s*%1\\s*$")
                                                             .arg(QRegularExpression::escape(QLatin1String(c.title))),
                                                         QRegularExpression::MultilineOption)))
                << text.toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral("TRANSFER ORDER"))) << text.toStdString();
        }
    }
}

TEST_F(PickListPrint, HeaderLinesAndRows) {
    const QString text = printedAt(12);
    auto has = [&](const QString& pattern) {
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n" << text.toStdString();
    };
    // Gaps are matched with \s+, since the number of blanks between two columns in the extracted
    // text depends on the page layout.
    has(QStringLiteral("Transfer No:\\s+00001X0012"));
    has(QStringLiteral("Issued Date:\\s+12/03/2026"));
    has(QStringLiteral("Issued By:\\s+CLERK1"));
    // Store numbers are padded to four digits: "12" is printed as 0012 and "3" as 0003.
    has(QStringLiteral("Issued From:\\s+Store 0012 => Store 0003"));
    has(QStringLiteral("Line\\s+S/L\\s+ItemID\\s+Description\\s+Sub-Desc\\s+Qty Xfer\\.\\s+Qty Rec\\."));
    // The stock number 00001234 is shown with a point before its last digit. The line end closes
    // the pattern, so nothing may follow the 3 received.
    has(QStringLiteral("1\\s+0000123\\.4\\s+HAM-16\\s+Claw hammer\\s+16 oz\\s+5\\s+3\\s*\\n"));
    has(QStringLiteral("2\\s+0000567\\.8\\s+SAW-22\\s+Claw hammer\\s+16 oz\\s+2\\.5\\s+_____"));
}

}  // namespace
