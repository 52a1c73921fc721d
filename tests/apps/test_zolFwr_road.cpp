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
#include "common/rk_Conv.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolFwrStore.h"
#include "zolProcess.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

// The two items both stores hold (the chain's item numbers are the same everywhere).
struct Item {
    qint32 uid;
    const char* sl;
    const char* itemID;
    const char* description;
    float at12, at3;  // on hand before the transfer
    int moved;        // typed as the quantity
};
const Item kItems[] = {{21, "10000011", "A100", "Blue mugs", 20, 5, 7}, {22, "20000011", "B200", "Red plates", 10, 0, 4}};

class zolFwrRoad : public testing::Test {
protected:
    void SetUp() override {
        if (const QString t = zolXvfb::missingTool({"pdftotext"}); !t.isEmpty())
            GTEST_SKIP() << t.toStdString() << " is not installed (scripts/setup installs it); skipped";
        fwr = zolTest::binaryDir() + "/bin/zolFwr";
        // The sanitizer build makes the logic tests only, not the windowed program.
        if (!QFileInfo(fwr).isExecutable()) GTEST_SKIP() << "zolFwr is not built: " << fwr.toStdString();
        ASSERT_TRUE(QFileInfo(zolTest::zolPellProgram()).isExecutable()) << "zolPell is not built";
        shots = zolTest::binaryDir() + "/tests/zolFwr_road";
        s12.make(tmp, "store12", 12);
        s3.make(tmp, "store3", 3);
        seed(s12);
        seed(s3);
    }

    // The store's COMMON row, the chain's stores (the hub is store 1), a manager who may
    // run, change and receive (password "Secret12") and the two items.
    void seed(zolFwrStore& s) {
        s.open();
        ASSERT_FALSE(HasFailure());
        s.addChainStores();
        s.addUser(101, "MGR", true, "Secret12");
        for (const Item& i : kItems) {
            zolDBRK_Inventory::ClearRecord();
            auto& r = zolDBRK_Inventory::gInventoryRec;
            r.RecordNum = i.uid;
            r.SL = i.sl;
            r.ItemID = i.itemID;
            r.Description = i.description;
            r.QtyOnHand = s.number == 12 ? i.at12 : i.at3;
            r.Cost = rk_Conv::CCur(2.5);
            r.Price = rk_Conv::CCur(4.75);
            ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
        }
        xferTable[s.number] = table(F::fwrInvtXfer);
        s.close();
    }

    static QString table(int t) { return M::gTableDefs().at(t).TableName; }

    // What the test reads back of a store, through its record engine: the items' stock by
    // item number, and the transfer lines "XferID|From|To|InvUID|OnXfer|Received|Status".
    std::map<qint32, float> stock(zolFwrStore& s) {
        std::map<qint32, float> out;
        s.open();
        for (const Item& i : kItems)
            if (zolDBRK_Inventory::ReadByRecordNum(i.uid)) out[i.uid] = zolDBRK_Inventory::gInventoryRec.QtyOnHand;
        s.close();
        return out;
    }
    // The lines are read by a connection of the test's own, which writes nothing: zolFwr may
    // be running on the database.
    QStringList lines(const zolFwrStore& s) {
        const QString sql = "SELECT XferID, FromStore, ToStore, InvUID, QtyOnXfer, QtyReceived, Status FROM " + xferTable.at(s.number) +
                            " ORDER BY XferID, LineCount";
        QStringList rows;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "road-read");
            d.setDatabaseName(s.data + "/zol.db");
            d.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
            EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            while (q.next()) {
                QStringList v;
                for (int c = 0; c < q.record().count(); ++c)
                    v << (c == 4 || c == 5 ? QString::number(q.value(c).toDouble()) : q.value(c).toString().trimmed());
                rows << v.join('|');
            }
        }
        QSqlDatabase::removeDatabase("road-read");
        return rows;
    }

    // The two lines of the transfer, one per item in order, as `rows` should hold them
    // (`received`: the quantities are received too).
    void expectLines(const QStringList& rows, const QString& xferID, bool received, const char* status) {
        ASSERT_EQ(rows.size(), static_cast<int>(std::size(kItems))) << rows.join('\n').toStdString();
        for (size_t k = 0; k < std::size(kItems); ++k)
            EXPECT_EQ(rows[static_cast<int>(k)].toStdString(), QString("%1|12|3|%2|%3|%4|%5")
                                                                   .arg(xferID)
                                                                   .arg(kItems[k].uid)
                                                                   .arg(kItems[k].moved)
                                                                   .arg(received ? kItems[k].moved : 0)
                                                                   .arg(status)
                                                                   .toStdString());
    }

    // zolPell at a store, unattended, on a task list in its data folder.
    int pell(const zolFwrStore& s, const QStringList& tasks, QString& output) {
        zolTest::writeAll(s.data + "/ROAD.TSK", ("A list\r\n" + tasks.join("\r\n") + "\r\n").toLatin1());
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_HOME", s.config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return zolTest::runProgram(zolTest::zolPellProgram(),
                                   {"/MODE=UA", "/TASKFILE=ROAD.TSK", "/DATAPATH=" + s.data, "/STATION=1"}, output, env,
                                   180000);
    }

    // zolFwr at a store on the display, up to its main window after the manager's login.
    QString startAt(zolXvfb& x, const zolFwrStore& s, const QString& shotPrefix) {
        x.start(shots);
        if (HasFailure()) return {};
        x.env().insert("XDG_CONFIG_HOME", s.config);
        x.startProgram(fwr, {});
        const QString login = x.waitForWindow("Login: Ferrow");
        if (login.isEmpty()) x.shot(shotPrefix + "-no-login");
        EXPECT_FALSE(login.isEmpty()) << "no login window (" << (x.running() ? "running" : "ended") << "; "
                                      << x.shownWindows().toStdString() << "): " << x.output().toStdString();
        if (login.isEmpty()) return {};
        x.type(login, "MGR");
        x.key(login, {"Tab"});
        x.type(login, "Secret12");
        x.shot(shotPrefix + "-1-login");
        x.key(login, {"Return"});
        EXPECT_TRUE(x.waitForNoWindow("Login: Ferrow")) << "Return left the login open";
        // A machine without a printer says so once, before the main window.
        const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
        EXPECT_FALSE(main.isEmpty()) << "no main window: " << x.output().toStdString();
        x.shot(shotPrefix + "-2-list");
        return main;
    }
    // Waits for a window, keys it, and waits for it to go; False (with a failure) otherwise.
    bool answer(zolXvfb& x, const QString& name, const QStringList& keys, const QString& shotName = {}) {
        const QString id = x.waitForWindow(name);
        if (id.isEmpty()) {
            ADD_FAILURE() << "no window \"" << name.toStdString() << "\": " << x.output().toStdString();
            return false;
        }
        if (!shotName.isEmpty()) x.shot(shotName, id);
        x.key(id, keys);
        if (!x.waitForNoWindow(name)) {
            ADD_FAILURE() << "\"" << name.toStdString() << "\" stayed open after " << keys.join(' ').toStdString();
            return false;
        }
        return true;
    }
    // After the accept: the editor has gone, the list is back; Esc there ends the program with 0.
    void exitAfter(zolXvfb& x, const QString& editorTitle, const QString& shotName) {
        EXPECT_TRUE(x.waitForNoWindow(editorTitle)) << "the editor stayed open after the accept";
        const QString list = x.waitForWindow("Transfer");
        ASSERT_FALSE(list.isEmpty()) << "no list after the editor: " << x.output().toStdString();
        x.shot(shotName);
        x.key(list, {"Escape"});
        EXPECT_EQ(x.finish(), 0) << x.output().toStdString();
    }

    zolTest::TempDir tmp;
    zolFwrStore s12, s3;
    QString fwr, shots;
    std::map<int, QString> xferTable;  // each store's transfer table, by store number
};

TEST_F(zolFwrRoad, StoreTwelveSendsTwoItemsAndStoreThreeReceivesThem) {
    // ---- Store 12: the new transfer, issued at once, printed and saved as a PDF ----
    const QString pdf = tmp.file("transfer-order.pdf");
    QString xferID;
    {
        zolXvfb x;
        const QString main = startAt(x, s12, "12");
        ASSERT_FALSE(main.isEmpty());
        x.key(main, {"alt+n"});
        // At a store the sending store is this one; the destination list holds the hub,
        // store 3 and store 12 in that order, the hub first.
        const QString stores = x.waitForWindow("Select Stores");
        ASSERT_FALSE(stores.isEmpty()) << "no store selection";
        x.key(stores, {"Down"});
        x.shot("12-3-select-stores", stores);
        x.key(stores, {"F10"});
        ASSERT_TRUE(x.waitForNoWindow("Select Stores")) << "F10 left the store selection open";
        const QString editor = x.waitForWindow("Polling Transfer");
        ASSERT_FALSE(editor.isEmpty()) << "no transfer editor: " << x.output().toStdString();
        for (const Item& i : kItems) {
            x.type(editor, i.itemID);
            x.key(editor, {"Return"});
            x.type(editor, QString::number(i.moved));
            x.key(editor, {"Return"});
        }
        x.shot("12-4-editor-two-lines");
        // Nothing is written before the accept.
        EXPECT_TRUE(lines(s12).isEmpty());
        x.key(editor, {"F10"});
        ASSERT_TRUE(answer(x, "Save Order and Transfer", {"y"}, "12-5-transfer-now"));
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
    expectLines(sent, xferID, false, "D");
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
    QString out;
    ASSERT_EQ(pell(s12, {"SXFDSND TOSTORE=3", "PELLHSVR TOSTORE=3 IMPORTPATH=" + s3.data}, out), 0)
        << out.toStdString() << zolTest::readAll(s12.data + "/PELLLOG.ZOL").toStdString();
    for (const QString& row : lines(s12)) EXPECT_TRUE(row.endsWith("|C")) << row.toStdString();
    ASSERT_EQ(pell(s3, {"SXFDRCV"}, out), 0) << out.toStdString() << zolTest::readAll(s3.data + "/PELLLOG.ZOL").toStdString();
    {
        expectLines(lines(s3), xferID, false, "R");
        const auto at = stock(s3);
        for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3) << "nothing moves before the receipt";
    }

    // ---- Store 3: Receive, F10 ----
    {
        zolXvfb x;
        const QString main = startAt(x, s3, "3");
        ASSERT_FALSE(main.isEmpty());
        // The incoming transfer is the list's only row, selected.
        x.key(main, {"alt+r"});
        const QString editor = x.waitForWindow("RECEIVING Transfer Order");
        ASSERT_FALSE(editor.isEmpty()) << "no receiving editor: " << x.output().toStdString();
        x.shot("3-3-receiving");
        x.key(editor, {"F10"});
        ASSERT_TRUE(answer(x, "Ferrow", {"n"}, "3-4-print-question"));
        exitAfter(x, "RECEIVING Transfer Order", "3-5-list-after");
    }
    expectLines(lines(s3), xferID, true, "C");
    const auto at = stock(s3);
    for (const Item& i : kItems) EXPECT_EQ(at.at(i.uid), i.at3 + i.moved) << i.itemID;
    // Store 12 is as the issue left it.
    const auto at12 = stock(s12);
    for (const Item& i : kItems) EXPECT_EQ(at12.at(i.uid), i.at12 - i.moved) << i.itemID;
}

}  // namespace
