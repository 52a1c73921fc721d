#pragma once
// Stores 12 and 3 (and, when asked, the hub, store 1) for a transfer's road with the real
// programs: zolFwr on a virtual X display keyed from outside with xdotool, zolPell run
// unattended. Each site has its own data and settings folders and its own database
// (SQLite, or the run's PostgreSQL cluster); each holds the two items below, the chain's
// stores (the hub is store 1) and a manager who may run, change and receive (password
// "Secret12"). Skipped when Xvfb, xdotool, the screenshot tools or `tools` are missing, or
// zolFwr is not built.
#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolFwrStore.h"
#include "zolProcess.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace zolFwrRoadTest {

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
inline const Item kItems[] = {{21, "10000011", "A100", "Blue mugs", 20, 5, 7}, {22, "20000011", "B200", "Red plates", 10, 0, 4}};

class Stores {
protected:
    // Makes and seeds both stores on `engine`; `shotFolder` names the screenshots' folder.
    void setUpStores(const QString& engine, const char* shotFolder, const QStringList& tools = {}) {
        QString why;
        fwr = zolFwrOnDisplay(why, tools);
        if (fwr.isEmpty()) GTEST_SKIP() << why.toStdString();
        ZOL_REQUIRE_ENGINE(engine);
        ASSERT_TRUE(QFileInfo(zolTest::zolPellProgram()).isExecutable()) << "zolPell is not built";
        shots = zolTest::binaryDir() + "/tests/" + shotFolder;
        s12.make(tmp, "store12", 12, engine);
        s3.make(tmp, "store3", 3, engine);
        seed(s12);
        seed(s3);
    }
    // The hub as a third site, after setUpStores: its company row marks it the hub; it
    // holds store 3's stock of the items.
    void setUpHub(const QString& engine) {
        hub.make(tmp, "hub", 1, engine);
        hub.open(QStringLiteral("H"));
        hub.close();
        seed(hub);
    }

    // The store's COMMON row, the chain's stores, the manager and the two items.
    void seed(zolFwrStore& s) {
        s.open();
        ASSERT_FALSE(::testing::Test::HasFailure());
        s.addChainStores();
        s.addUser(101, "MGR", true, "Secret12");
        for (const Item& i : kItems) {
            zolDBRK_Inventory::ClearRecord();
            auto& r = zolDBRK_Inventory::gInventoryRec;
            r.RecordNum = i.uid;
            r.SL = i.sl;
            r.ItemID = i.itemID;
            r.Description = i.description;
            r.QtyOnHand = s.number == 12 ? i.at12 : i.at3;  // the hub as store 3
            r.Cost = rk_Conv::CCur(2.5);
            r.Price = rk_Conv::CCur(4.75);
            ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
        }
        tableOf[s.number] = {M::gTableDefs().at(F::fwrInvtXfer).TableName, M::gTableDefs().at(F::fwrPOHistory).TableName};
        s.close();
    }

    // What the test reads back of a store, through its record engine: the items' stock by
    // item number.
    std::map<qint32, float> stock(zolFwrStore& s) {
        std::map<qint32, float> out;
        s.open();
        for (const Item& i : kItems)
            if (zolDBRK_Inventory::ReadByRecordNum(i.uid)) out[i.uid] = zolDBRK_Inventory::gInventoryRec.QtyOnHand;
        s.close();
        return out;
    }
    // The chain's stock of each item: what stores 12 and 3 have on hand and what is on the
    // road between them, the stock that left store 12 under a transfer (its issue rows) and
    // has not arrived at store 3 (that transfer's receipt rows there), never below nothing.
    // No road may change it: stock only moves.
    std::map<qint32, float> chainStock() {
        std::map<qint32, float> out = stock(s12);
        for (const auto& [uid, qty] : stock(s3)) out[uid] += qty;
        const QString sum = "SELECT PONumber, InvUID, CAST(SUM(UnitQty) AS FLOAT) FROM %HISTORY WHERE Status = '%1' "
                            "GROUP BY PONumber, InvUID";
        std::map<std::pair<QString, qint32>, float> road;
        // Issue rows carry what left as a negative quantity, receipt rows what came in.
        for (auto [s, status] : {std::pair{&s12, "X"}, {&s3, "R"}})
            for (const QString& r : rows(*s, sum.arg(status)))
                road[{r.section('|', 0, 0), r.section('|', 1, 1).toInt()}] -= r.section('|', 2).toFloat();
        for (const auto& [line, qty] : road) out[line.second] += std::max(0.0f, qty);
        return out;
    }

    // The rows of a statement at a store, through a connection of the test's own that writes
    // nothing (zolFwr may be running on the database): each row's values joined by "|",
    // texts trimmed, numbers as plain numbers. `%XFER` and `%HISTORY` name the store's
    // transfer and POHistory tables.
    QStringList rows(const zolFwrStore& s, QString sql) {
        sql.replace("%XFER", tableOf.at(s.number).first).replace("%HISTORY", tableOf.at(s.number).second);
        QStringList out;
        {
            QSqlDatabase d = s.reader("road-read");
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            while (q.next()) {
                QStringList v;
                for (int c = 0; c < q.record().count(); ++c) {
                    const QVariant value = q.value(c);
                    const bool number = value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float;
                    v << (number ? QString::number(value.toDouble()) : value.toString().trimmed());
                }
                out << v.join('|');
            }
        }
        QSqlDatabase::removeDatabase("road-read");
        return out;
    }
    // The transfer lines "XferID|From|To|InvUID|OnXfer|Received|Status".
    QStringList lines(const zolFwrStore& s) {
        return rows(s, "SELECT XferID, FromStore, ToStore, InvUID, CAST(QtyOnXfer AS FLOAT), CAST(QtyReceived AS FLOAT), "
                       "Status FROM %XFER ORDER BY XferID, LineCount");
    }
    // The two lines of the transfer from store 12 to store `to`, one per item in order, as
    // `rows` should hold them; `received[k]`: what item k's line says was received.
    void expectLines(const QStringList& got, const QString& xferID, const std::vector<int>& received,
                     const std::vector<const char*>& status, int to = 3) {
        ASSERT_EQ(got.size(), static_cast<int>(std::size(kItems))) << got.join('\n').toStdString();
        for (size_t k = 0; k < std::size(kItems); ++k)
            EXPECT_EQ(got[static_cast<int>(k)].toStdString(), QString("%1|12|%6|%2|%3|%4|%5")
                                                                  .arg(xferID)
                                                                  .arg(kItems[k].uid)
                                                                  .arg(kItems[k].moved)
                                                                  .arg(received[k])
                                                                  .arg(status[k])
                                                                  .arg(to)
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
    // zolPell carries store 12's direct lines to store 3: exported and copied at store 12,
    // imported at store 3.
    void carryTo3() {
        QString out;
        ASSERT_EQ(pell(s12, {"SXFDSND TOSTORE=3", "PELLHSVR TOSTORE=3 IMPORTPATH=" + s3.data}, out), 0)
            << out.toStdString() << zolTest::readAll(s12.data + "/PELLLOG.ZOL").toStdString();
        for (const QString& row : lines(s12)) EXPECT_TRUE(row.endsWith("|C")) << row.toStdString();
        ASSERT_EQ(pell(s3, {"SXFDRCV"}, out), 0) << out.toStdString() << zolTest::readAll(s3.data + "/PELLLOG.ZOL").toStdString();
    }
    // zolPell carries store 12's completed transfers to the hub: uploaded and copied at
    // store 12, imported at the hub.
    void carryToHub() {
        QString out;
        ASSERT_EQ(pell(s12, {"SXFRSND STORE=12", "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data}, out), 0)
            << out.toStdString() << zolTest::readAll(s12.data + "/PELLLOG.ZOL").toStdString();
        for (const QString& row : lines(s12)) EXPECT_TRUE(row.endsWith("|C")) << row.toStdString();
        ASSERT_EQ(pell(hub, {"HXFRRCV"}, out), 0) << out.toStdString()
                                                  << zolTest::readAll(hub.data + "/PELLLOG.ZOL").toStdString();
    }

    // zolFwr at a store on the display, up to its main window after the manager's login.
    QString startAt(zolXvfb& x, const zolFwrStore& s, const QString& shotPrefix) {
        x.start(shots);
        if (::testing::Test::HasFailure()) return {};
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
    // Waits for a window, keys it, and waits for that window to go (another of the same
    // name may follow it); False (with a failure) otherwise. A window to be shot is first
    // waited for on the screen.
    bool answer(zolXvfb& x, const QString& name, const QStringList& keys, const QString& shotName = {}) {
        const QString id = x.waitForWindow(name);
        if (id.isEmpty()) {
            ADD_FAILURE() << "no window \"" << name.toStdString() << "\": " << x.output().toStdString();
            return false;
        }
        if (!shotName.isEmpty()) {
            // What the clerk is asked must read on the screen, not only in the window.
            EXPECT_GT(x.waitForPainted(id), 1) << "\"" << name.toStdString() << "\" is one flat colour on the screen ("
                                               << shotName.toStdString() << ".png)";
            x.shot(shotName, id);
        }
        x.key(id, keys);
        QElapsedTimer t;
        t.start();
        while (x.windows(name).contains(id)) {
            if (t.elapsed() > zolXvfb::kGuardMs) {
                ADD_FAILURE() << "\"" << name.toStdString() << "\" stayed open after " << keys.join(' ').toStdString();
                return false;
            }
            QThread::msleep(100);
        }
        return true;
    }
    // At store 12, in its transfer list: a new transfer to store `to` (3, or the hub 1)
    // with the two items typed with their quantities, accepted with F10 and Yes ("Transfer
    // Now?"); left at the print-out's question. The editor's window name.
    QString issueAt12(zolXvfb& x, const QString& main, int to = 3) {
        x.key(main, {"alt+n"});
        // At a store the sending store is this one; the destination list holds the hub,
        // store 3 and store 12 in that order, the hub first.
        const QString stores = x.waitForWindow("Select Stores");
        EXPECT_FALSE(stores.isEmpty()) << "no store selection";
        if (stores.isEmpty()) return {};
        if (to == 3) x.key(stores, {"Down"});
        x.shot(QString("12-%1-select-stores").arg(to), stores);
        x.key(stores, {"F10"});
        EXPECT_TRUE(x.waitForNoWindow("Select Stores")) << "F10 left the store selection open";
        const QString editor = x.waitForWindow("Polling Transfer");
        EXPECT_FALSE(editor.isEmpty()) << "no transfer editor: " << x.output().toStdString();
        if (editor.isEmpty()) return {};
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
        if (!answer(x, "Save Order and Transfer", {"y"}, "12-5-transfer-now")) return {};
        return "Polling Transfer";
    }
    // Store 12's zolFwr started, a new transfer to store `to` issued (issueAt12), its
    // print-out declined and the program closed; the transfer's XferID ("" after a failure),
    // the screenshots named from `shotPrefix`.
    QString issuedAt12(const QString& shotPrefix, int to = 3) {
        {
            zolXvfb x;
            const QString main = startAt(x, s12, shotPrefix);
            if (main.isEmpty() || issueAt12(x, main, to).isEmpty() || !answer(x, "Ferrow", {"n"})) return {};
            exitAfter(x, "Polling Transfer", shotPrefix + "-list-after");
        }
        if (::testing::Test::HasFailure()) return {};
        const QStringList sent = lines(s12);
        EXPECT_FALSE(sent.isEmpty()) << "no transfer line at store 12";
        return sent.isEmpty() ? QString() : sent[0].section('|', 0, 0);
    }
    // At store 3 (or `s`): zolFwr started, the incoming transfer (the list's only row,
    // selected) opened with Receive and accepted with F10, then the print-out declined.
    // `edit` runs in the editor before the accept; `boxes` message boxes the accept shows
    // before the print-out's question are shot and answered with Return.
    void receiveAt3(const QString& shotPrefix, const std::function<void(zolXvfb&, const QString&)>& edit = {},
                    int boxes = 0) {
        receiveAt(s3, shotPrefix, edit, boxes);
    }
    void receiveAt(const zolFwrStore& s, const QString& shotPrefix,
                   const std::function<void(zolXvfb&, const QString&)>& edit = {}, int boxes = 0) {
        zolXvfb x;
        const QString main = startAt(x, s, shotPrefix);
        ASSERT_FALSE(main.isEmpty());
        x.key(main, {"alt+r"});
        const QString editor = x.waitForWindow("RECEIVING Transfer Order");
        ASSERT_FALSE(editor.isEmpty()) << "no receiving editor: " << x.output().toStdString();
        x.shot(shotPrefix + "-3-receiving");
        if (edit) edit(x, editor);
        if (::testing::Test::HasFailure()) return;
        x.key(editor, {"F10"});
        for (int b = 1; b <= boxes; ++b)
            ASSERT_TRUE(answer(x, "Ferrow", {"Return"}, shotPrefix + "-4-box-" + QString::number(b)));
        ASSERT_TRUE(answer(x, "Ferrow", {"n"}, shotPrefix + "-5-print-question"));
        exitAfter(x, "RECEIVING Transfer Order", shotPrefix + "-6-list-after");
    }
    // For receiveAt's `edit`: the editor's current line (the first) adjusted to `qty`
    // received, its quantity window shot as `shotName`.
    static std::function<void(zolXvfb&, const QString&)> receiveOnly(int qty, const QString& shotName) {
        return [qty, shotName](zolXvfb& x, const QString& editor) {
            x.key(editor, {"F3"});
            const QString adjust = x.waitForWindow("Adjust Transfer Quantity");
            ASSERT_FALSE(adjust.isEmpty()) << "no quantity adjustment: " << x.output().toStdString();
            x.type(adjust, QString::number(qty));
            x.shot(shotName, adjust);
            x.key(adjust, {"F10"});
            ASSERT_TRUE(x.waitForNoWindow("Adjust Transfer Quantity"));
        };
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
    zolFwrStore s12, s3, hub;
    QString fwr, shots;
    std::map<int, std::pair<QString, QString>> tableOf;  // each store's transfer and POHistory tables
};

// The road through the hub on the engine the test is run for (its parameter): stores 12
// and 3 and the hub, the screenshots in `shotFolder`, each named "<engine>-<prefix><step>".
class HubRoad : public ::testing::TestWithParam<QString>, protected Stores {
protected:
    void setUpRoad(const char* shotFolder, const char* shotPrefix) {
        prefix_ = QLatin1String(shotPrefix);
        setUpStores(GetParam(), shotFolder);
        if (IsSkipped() || HasFatalFailure()) return;
        setUpHub(GetParam());
    }
    QString shot(const char* step) const { return GetParam() + QLatin1Char('-') + prefix_ + QLatin1String(step); }

private:
    QString prefix_;
};

}  // namespace zolFwrRoadTest
