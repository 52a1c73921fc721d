// Stock is conserved whatever the clerks do: the hub (store 1) and stores 12 and 3, two
// stations each, on one engine. Seeded random steps drive zolFwr's transfer engine through
// the routines its windows call (the list's rows and refusals, New with typed items, F6
// with its status list, Edit and Receive from copies loaded earlier at either station,
// F4 on their lines and F10 or Esc answered Yes from those copies, "Issue To" typed (another
// store, the sending store, no number) before the save, receipts in full, short and at 0,
// Delete, Send Again at every site (the hub, the sending and the receiving store, with the
// source store the site's last transfer left, as the list's window has it), the transfer
// methods Polling and Direct-Editable, "Transfer Now?" answered either way); between them the real zolPell
// carries what each site exports (SXFDSND, SXFRSND, HXFRSND and the shared-folder copies)
// and imports it (SXFDRCV, SXFRRCV, HXFRRCV), a site's run now and then missed. After
// every step, for each item across the three sites:
//   on hand + on the road (what left a sending store under a line and has not been
//   received for it) is what the chain began with;
//   no line is received beyond what was issued for it, nor offered for receipt when
//   nothing is on the road for it;
//   a line its receiving store holds is not one its sending store can take back;
//   a line carried or deleted at its sending store, or completed at its receiving store,
//   is never moved back there;
// and after each full carriage every line with stock on the road is either still in its
// sending store's hands (Active: it can be issued or deleted there) or waiting to be
// received at its receiving store.
//
// ZOL_CONSERVATION_SEED sets the first seed (47 unless set; the run prints each), ZOL_CONSERVATION_SEEDS
// how many seeds run (3), ZOL_CONSERVATION_STEPS the clerks' steps of each (45). The default
// seeds hold, among others, F4 in an edit window left open over a line carried meanwhile
// (47) and Send Again at the hub of a transfer it received (49).
#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "lookup/rk_DataGrid.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_Store.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"
#include "transfer/fwrTransferLines.h"
#include "transfer/fwrTransferList.h"
#include "transfer/fwrTransferSave.h"
#include "transfer/zolDBRK_InvtXfer_ops.h"
#include "transferedit/fwrQtyAdjust.h"
#include "transferedit/fwrTransferItems.h"
#include "zolFwrStore.h"
#include "zolProcess.h"
#include "zolTest.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
namespace L = fwrTransferList;
namespace S = fwrTransferSave;
namespace T = fwrTransferItems;
using fwrTransferLines::gTransferLines;

// The items every site holds, by item number, and what each site has of them at first.
struct ConsItem {
    qint32 uid;
    const char* sl;
    const char* itemID;
    int onHand[3];  // hub, store 12, store 3
};
const ConsItem kConsItems[] = {{21, "10000011", "A100", {30, 30, 30}}, {22, "20000011", "B200", {30, 30, 30}}};

int consEnvNumber(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// One station's editor, loaded and not yet accepted: what the window holds.
struct ConsEditor {
    bool open = false;
    qint16 mode = 0;
    QString xferID, from, to, poRequest;
    bool storeToStore = false;
    QVector<TransferLine> lines;
};

struct ConsSite {
    zolFwrStore store;
    bool hub = false;
    QString lastSource;  // the source store the site's last opened transfer left behind
    QString inventory, xfer, history;  // its tables
    ConsEditor editors[2];
};

// A line of the chain as its sites' tables tell it.
struct ConsLine {
    QString xferID;
    int from = 0, to = 0;
    qint32 uid = 0;
    float issued = 0, received = 0;
    QString atSender, atReceiver;  // its status at each end ("" where there is no row)
};

class StockConservation : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        if (!QFileInfo(zolTest::zolPellProgram()).isExecutable()) GTEST_SKIP() << "zolPell is not built";
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    }
    void TearDown() override {
        if (previous) rk_Prompt::install(std::move(previous));
        fwrTransferLines::reset();
        fwrGlobal::reset();
        gbHubSite = false;
    }

    // ---- The sites ------------------------------------------------------------------
    void makeSites() {
        tmp = std::make_unique<zolTest::TempDir>();
        const int numbers[3] = {1, 12, 3};
        for (int k = 0; k < 3; ++k) {
            ConsSite& c = sites[k];
            c = ConsSite{};
            c.hub = k == 0;
            c.store.make(*tmp, QStringLiteral("site%1").arg(numbers[k]), numbers[k], GetParam());
            c.store.open(c.hub ? QStringLiteral("H") : QStringLiteral("N"));
            if (failedSinceSeed()) return;
            c.store.addChainStores();
            c.store.addUser(101, "MGR", true, "Secret12");
            for (const ConsItem& i : kConsItems) {
                zolDBRK_Inventory::ClearRecord();
                auto& r = zolDBRK_Inventory::gInventoryRec;
                r.RecordNum = i.uid;
                r.SL = i.sl;
                r.ItemID = i.itemID;
                r.Description = i.itemID;
                r.QtyOnHand = static_cast<float>(i.onHand[k]);
                r.Cost = rk_Conv::CCur(2.5);
                r.Price = rk_Conv::CCur(4.75);
                ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
            }
            c.inventory = M::gTableDefs().at(F::fwrInventory).TableName;
            c.xfer = M::gTableDefs().at(F::fwrInvtXfer).TableName;
            c.history = M::gTableDefs().at(F::fwrPOHistory).TableName;
            c.store.close();
        }
    }
    ConsSite& siteOf(int store) { return sites[store == 1 ? 0 : store == 12 ? 1 : 2]; }

    // zolFwr's state at a site as its start-up leaves it, the transfer method chosen.
    void enter(ConsSite& c, qint16 method = 0) {
        c.store.open();
        gbHubSite = c.hub;
        gsUserID = QStringLiteral("MGR");
        fwrGlobal::gsHubStoreNumber = zolDBRK_Store::HubStoreNumber(F::fwrStore);
        fwrGlobal::gbMayEditTransfers = fwrGlobal::gbMayReceive = true;
        fwrGlobal::gbStorePathsDefined = true;
        fwrGlobal::giTransferType = method;
        fwrGlobal::gbUpdateHubQOH = false;
        prompter->answers.clear();
    }
    void leave(ConsSite& c) {
        fwrTransferLines::reset();
        c.store.close();
    }
    int thisStore() const { return zolDBRK_Common::gCommonRec.StoreNumber; }

    // An editor's copy made the current window's, and back.
    void restore(const ConsEditor& e) {
        fwrGlobal::gsXferID = e.xferID;
        fwrGlobal::gsSourceStore = e.from;
        fwrGlobal::gsDestinationStore = e.to;
        fwrGlobal::gbStoreToStore = e.storeToStore;
        fwrGlobal::gsStorePOReq = e.poRequest;
        T::giMode = e.mode;
        gTransferLines = e.lines;
    }
    void keep(ConsEditor& e, qint16 mode) {
        e.open = true;
        e.mode = mode;
        e.xferID = fwrGlobal::gsXferID;
        e.from = fwrGlobal::gsSourceStore;
        e.to = fwrGlobal::gsDestinationStore;
        e.storeToStore = fwrGlobal::gbStoreToStore;
        e.poRequest = fwrGlobal::gsStorePOReq;
        e.lines = gTransferLines;
    }

    // ---- The clerks' steps ------------------------------------------------------------
    int pick(int n) { return n <= 0 ? 0 : static_cast<int>(rng.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    // F6 on line i: the quantity typed and, now and then, the status list's "S-Sent".
    void adjustOut(int i, int qty, bool chooseSent) {
        fwrTransferLines::gTransferLineEdit = gTransferLines[i];
        fwrQtyAdjust::ReadItem();
        const QStringList entries = fwrQtyAdjust::StatusEntries(gTransferLines[i].Status);
        if (chooseSent && entries.contains(QStringLiteral("S-Sent"))) fwrTransferLines::gTransferLineEdit.Status = "S";
        if (!fwrQtyAdjust::Accept(0, QString::number(qty))) return;
        T::TakeEditedLine(i);
    }
    // F10 of modes 1 and 2 (or Esc answered Yes, the same save), "Transfer Now?" answered;
    // now and then "Issue To" typed just before: another store, the sending store or no
    // number, taken as the window takes it before any save. A refused text leaves the
    // window open with its box; the clerk types the destination shown back and saves.
    QString accept(qint16 mode, bool yes) {
        QString typed;
        if (chance(30)) {
            const QString texts[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("3"),
                                     fwrGlobal::gsSourceStore, QStringLiteral("x")};
            typed = texts[pick(5)];
            const QString refusal = T::TakeTypedIssueTo(typed);
            typed = QStringLiteral(" Issue To %1%2").arg(typed, refusal.isEmpty() ? "" : " refused");
        }
        prompter->answers.clear();
        prompter->queueAnswer(yes ? rk_Prompt::Answer::Yes : rk_Prompt::Answer::No);
        S::Accept(mode, fwrGlobal::gsStorePOReq, {});
        return typed;
    }
    // F4 on line i of the open copy, answered Yes.
    QString deleteLine(int i) {
        if (i < 1 || i > fwrTransferLines::UBound() || gTransferLines[i].SL.isEmpty()) return {};
        const QString refusal = T::DeleteLine(i);
        return refusal.isEmpty() ? QStringLiteral(" F4") : QStringLiteral(" F4 refused");
    }

    // New at a site: the other store chosen, one or both items typed with a quantity, F6
    // now and then, F10.
    QString newTransfer(ConsSite& c) {
        const qint16 method = chance(35) ? 2 : 0;
        enter(c, method);
        QStringList others;
        for (const ConsSite& o : sites)
            if (&o != &c) others << QString::number(o.store.number);
        fwrGlobal::gsSourceStore = c.lastSource = QString::number(c.store.number);
        fwrGlobal::gsDestinationStore = others[pick(2)];
        QString why;
        const QString counter = zolDBRK_InvtXfer_ops::NextTransferNumber(F::fwrInvtXfer, &why);
        EXPECT_FALSE(counter.isEmpty()) << why.toStdString();
        fwrGlobal::gsXferID = zolDBRK_InvtXfer_ops::MakeXferID(counter);
        fwrGlobal::gbStoreToStore =
            L::IsStoreToStore(fwrGlobal::gsSourceStore, fwrGlobal::gsDestinationStore, fwrGlobal::gsHubStoreNumber);
        T::gp_Open(S::modeNew);
        for (const ConsItem& i : kConsItems) {
            if (&i != &kConsItems[0] && chance(50)) continue;
            T::gp_SetSinglePick(QLatin1String(i.sl), 1 + pick(6));
            T::gpXferItem_wNewItems_populate();
        }
        const bool sent = chance(30);
        if (sent || chance(20)) adjustOut(1, 1 + pick(6), sent);
        const bool yes = chance(60);
        QString what = QStringLiteral("new %1 at %2 to %3%4%5")
                           .arg(fwrGlobal::gsXferID.trimmed())
                           .arg(c.store.number)
                           .arg(fwrGlobal::gsDestinationStore)
                           .arg(method == 2 ? " Direct-Editable" : "")
                           .arg(sent ? " F6 S-Sent" : "");
        what += accept(S::modeNew, yes) + (yes ? ", Yes" : ", No");
        leave(c);
        return what;
    }

    // Edit or Receive opened at a station from the list's row: its lines loaded into the
    // station's editor, which stays open for a later step. Another station's open transfer
    // is preferred, so that copies go stale.
    QString openEditor(ConsSite& c, int station, bool receive) {
        enter(c);
        const QString here = QString::number(thisStore());
        std::vector<L::Row> rows;
        for (const L::Row& r : L::ReadTransfers(here, here, fwrGlobal::gsHubStoreNumber)) {
            const QString refusal = receive ? L::ReceiveRefusal(r, thisStore()) : L::EditRefusal(r, thisStore(), false);
            if (refusal.isEmpty() && r.incoming == receive) rows.push_back(r);
        }
        if (rows.empty()) {
            leave(c);
            return {};
        }
        L::Row row = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
        const ConsEditor& other = c.editors[1 - station];
        if (other.open && chance(75))
            for (const L::Row& r : rows)
                if (r.xferID == other.xferID.trimmed()) row = r;
        fwrGlobal::gsXferID = row.xferID;
        fwrGlobal::gsSourceStore = c.lastSource = row.fromStore;
        fwrGlobal::gsDestinationStore = row.toStore;
        fwrGlobal::gbStoreToStore = L::IsStoreToStore(row.fromStore, row.toStore, fwrGlobal::gsHubStoreNumber);
        const qint16 mode = receive ? S::modeReceive : S::modeEdit;
        T::gp_Open(mode);
        const QString status = receive ? QStringLiteral("R") : zolDBRK_InvtXfer_ops::gfs_OverallStatus(row.xferID);
        const bool loaded = T::LoadTransferLines(row.xferID, status);
        if (loaded) keep(c.editors[station], mode);
        // Often the other station's clerk opens the same transfer at once.
        ConsEditor& second = c.editors[1 - station];
        const bool both = loaded && !second.open && chance(50);
        if (both) second = c.editors[station];
        leave(c);
        return loaded ? QStringLiteral("%1 %2 opened at %3 station %4%5")
                            .arg(receive ? "Receive" : "Edit", row.xferID)
                            .arg(c.store.number)
                            .arg(station + 1)
                            .arg(both ? " and at the other station" : "")
                      : QString();
    }

    // The station's open editor accepted: an edit with quantities changed now and then,
    // or a receipt in full, short or at 0, line by line.
    QString acceptEditor(ConsSite& c, int station) {
        ConsEditor& e = c.editors[station];
        if (!e.open) return {};
        enter(c);
        restore(e);
        e.open = false;
        QString what = QStringLiteral("%1 %2 accepted at %3 station %4")
                           .arg(e.mode == S::modeReceive ? "Receive" : "Edit", e.xferID.trimmed())
                           .arg(c.store.number)
                           .arg(station + 1);
        if (e.mode == S::modeReceive) {
            for (int i = 1; i <= fwrTransferLines::UBound(); ++i) {
                fwrTransferLines::gTransferLineEdit = gTransferLines[i];
                const int toCome = static_cast<int>(fwrQtyAdjust::StillToCome());
                const int how = pick(3);  // 0 all, 1 short, 2 none yet
                if (how == 0 || toCome <= 0) {
                    what += " all";
                    continue;
                }
                const int qty = how == 2 ? 0 : pick(toCome);
                fwrQtyAdjust::CheckIn(QString::number(qty));
                fwrQtyAdjust::Accept(1, QString::number(qty));
                gTransferLines[i] = fwrTransferLines::gTransferLineEdit;
                T::mbChanged = true;
                what += QStringLiteral(" %1").arg(qty);
            }
            S::Accept(S::modeReceive, {}, {});
        } else {
            if (fwrTransferLines::UBound() > 1 && chance(25)) what += deleteLine(1 + pick(fwrTransferLines::UBound()));
            for (int i = 1; i <= fwrTransferLines::UBound(); ++i) {
                if (gTransferLines[i].SL.isEmpty() || !T::EditRefusal(i).isEmpty() || !chance(40)) continue;
                const bool sent = chance(30);
                adjustOut(i, std::max<int>(static_cast<int>(gTransferLines[i].QtyReceived), 1 + pick(6)), sent);
                what += sent ? " F6 S-Sent" : " F6";
            }
            const bool yes = chance(50);
            what += (chance(30) ? QStringLiteral(" Esc, Yes") : QStringLiteral(" F10")) + accept(S::modeEdit, yes);
            what += yes ? ", Yes" : ", No";
        }
        leave(c);
        return what;
    }

    // F4 in a station's open edit window, answered Yes, on one of its lines: the copy, stale
    // or not, stays open with what is left of it (Esc answered No, later, writes nothing).
    QString deleteInEditor(ConsSite& c, int station) {
        ConsEditor& e = c.editors[station];
        if (!e.open || e.mode != S::modeEdit) return {};
        enter(c);
        restore(e);
        QString what = deleteLine(1 + pick(std::max(1, fwrTransferLines::UBound())));
        if (!what.isEmpty()) {
            keep(e, e.mode);
            what = QStringLiteral("Edit %1 at %2 station %3:%4").arg(e.xferID.trimmed()).arg(c.store.number).arg(station + 1).arg(what);
        }
        leave(c);
        return what;
    }

    // Delete in the list on one of its rows, as its button does: the row's refusal, the
    // engine's, then the delete.
    QString deleteRow(ConsSite& c) {
        enter(c);
        const QString here = QString::number(thisStore());
        const std::vector<L::Row> rows = L::ReadTransfers(here, here, fwrGlobal::gsHubStoreNumber);
        QString what;
        if (!rows.empty()) {
            const L::Row& row = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
            what = QStringLiteral("Delete %1 at %2").arg(row.xferID).arg(c.store.number);
            if (!L::DeleteRefusal(row).isEmpty() || !zolDBRK_InvtXfer_ops::DeleteRefusal(row.xferID).isEmpty()) {
                what += " refused";
            } else {
                QString why;
                zolDBRK_InvtXfer_ops::DeleteTransfer(row.xferID, &why);
                if (!why.isEmpty()) what += " refused while deleting";
            }
        }
        leave(c);
        return what;
    }

    // Send Again of one completed transfer of the last 30 days, as the list's window offers
    // it: with the source store the site's last transfer left, and, at the hub, the view
    // store chosen in its list (the hub or a store).
    QString sendAgain(ConsSite& c) {
        enter(c);
        const QString here = QString::number(thisStore());
        const QString view = c.hub ? QString::number(sites[pick(3)].store.number) : here;
        const QString source = c.lastSource.isEmpty() ? here : c.lastSource;
        const std::vector<L::Row> rows =
            L::ReadOutgoingTransfers(true, view, source, fwrGlobal::gsHubStoreNumber, QDate::currentDate());
        QString what;
        if (!rows.empty()) {
            const L::Row& row = rows[static_cast<size_t>(pick(static_cast<int>(rows.size())))];
            EXPECT_TRUE(L::SendAgain(row.xferID, fwrGlobal::gsHubStoreNumber));
            what = QStringLiteral("Send Again %1 at %2 (viewing %3)").arg(row.xferID).arg(c.store.number).arg(view);
        }
        leave(c);
        return what;
    }

    // ---- zolPell ------------------------------------------------------------------------
    int pell(const ConsSite& c, const QStringList& tasks) {
        zolTest::writeAll(c.store.data + "/CONS.TSK", ("A list\r\n" + tasks.join("\r\n") + "\r\n").toLatin1());
        QProcessEnvironment env;
        env.insert("XDG_CONFIG_HOME", c.store.config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QString out;
        const int rc = zolTest::runProgram(zolTest::zolPellProgram(),
                                           {"/MODE=UA", "/TASKFILE=CONS.TSK", "/DATAPATH=" + c.store.data, "/STATION=1"},
                                           out, env, 120000);
        ++pellRuns;
        return rc;
    }
    // Everything a site sends, exported and copied into its receivers' folders.
    void exportAt(const ConsSite& c) {
        QStringList tasks;
        const QString n = QString::number(c.store.number);
        for (const ConsSite& o : sites) {
            if (&o == &c) continue;
            const QString to = QString::number(o.store.number);
            if (c.hub) {
                tasks << "HXFRSND TOSTORE=" + to << "PELLHSVR TOSTORE=" + to + " IMPORTPATH=" + o.store.data;
            } else if (!o.hub) {
                tasks << "SXFDSND TOSTORE=" + to << "PELLHSVR TOSTORE=" + to + " IMPORTPATH=" + o.store.data;
            }
        }
        if (!c.hub) tasks << "SXFRSND STORE=" + n << "PELLSSVR FROMSTORE=" + n + " IMPORTPATH=" + sites[0].store.data;
        pell(c, tasks);
    }
    void importAt(const ConsSite& c) { pell(c, c.hub ? QStringList{"HXFRRCV"} : QStringList{"SXFDRCV", "SXFRRCV"}); }
    // A night's carriage; `missing`: the percentage of site runs missed. A site whose import
    // was missed imports what waits for it before anything is sent again: every run here
    // falls in one minute, and a second package of the same name held back behind one not
    // yet imported is the exchange frame's own matter, not the transfers'.
    void carry(int missing) {
        for (int k = 0; k < 3; ++k)
            if (importMissed[k]) importAt(sites[k]);
        for (const ConsSite& c : sites)
            if (!chance(missing)) exportAt(c);
        for (int k = 0; k < 3; ++k) {
            importMissed[k] = chance(missing);
            if (!importMissed[k]) importAt(sites[k]);
        }
    }

    // ---- What the tables say ------------------------------------------------------------
    QList<QStringList> query(const ConsSite& c, const QString& sql) {
        QList<QStringList> out;
        {
            QSqlDatabase d = c.store.reader("cons-read");
            QSqlQuery q(d);
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            while (q.next()) {
                QStringList v;
                for (int k = 0; k < q.record().count(); ++k) v << q.value(k).toString().trimmed();
                out << v;
            }
        }
        QSqlDatabase::removeDatabase("cons-read");
        return out;
    }
    std::map<qint32, double> onHand() {
        std::map<qint32, double> out;
        for (const ConsSite& c : sites)
            for (const QStringList& r : query(c, "SELECT RecordNum, CAST(QtyOnHand AS FLOAT) FROM " + c.inventory))
                out[r[0].toInt()] += r[1].toDouble();
        return out;
    }
    // Every line of the chain that has a row at its sending or receiving store, or
    // history under its transfer.
    std::vector<ConsLine> chainLines() {
        std::map<std::pair<QString, qint32>, ConsLine> lines;
        std::map<QString, std::pair<int, int>> stores;  // PO -> from, to
        std::map<std::pair<QString, int>, std::map<qint32, QString>> status;  // (xfer, site) -> uid -> status
        for (const ConsSite& c : sites)
            for (const QStringList& r :
                 query(c, "SELECT XferID, FromStore, ToStore, InvUID, Status FROM " + c.xfer)) {
                const QString po = zolDBRK_InvtXfer::TransferPO(r[0]);
                stores[po] = {r[1].toInt(), r[2].toInt()};
                ConsLine& l = lines[{po, r[3].toInt()}];
                l.xferID = r[0];
                l.from = r[1].toInt();
                l.to = r[2].toInt();
                l.uid = r[3].toInt();
                if (c.store.number == l.from) l.atSender = r[4];
                if (c.store.number == l.to) l.atReceiver = r[4];
            }
        for (const ConsSite& c : sites)
            for (const QStringList& r : query(c, "SELECT PONumber, InvUID, Status, CAST(SUM(UnitQty) AS FLOAT) FROM " +
                                                     c.history + " GROUP BY PONumber, InvUID, Status")) {
                const auto s = stores.find(r[0]);
                if (s == stores.end()) continue;
                ConsLine& l = lines[{r[0], r[1].toInt()}];
                if (r[2] == "X" && c.store.number == s->second.first) l.issued += -r[3].toFloat();
                if (r[2] == "R" && c.store.number == s->second.second) l.received += r[3].toFloat();
            }
        std::vector<ConsLine> out;
        for (auto& [key, l] : lines) out.push_back(l);
        return out;
    }
    // The invariant; the first break found (with every line) as a failure.
    bool conserved(const std::map<qint32, double>& start, const QString& step, bool carried) {
        const std::vector<ConsLine> all = chainLines();
        std::map<qint32, double> total = onHand();
        QStringList broken;
        for (const ConsLine& l : all) {
            const float road = l.issued - l.received;
            total[l.uid] += std::max(0.0f, road);
            const QString name = QStringLiteral("%1 item %2 (%3 -> %4, issued %5, received %6, %7 at the sender, %8 at "
                                                "the receiver)")
                                     .arg(l.xferID)
                                     .arg(l.uid)
                                     .arg(l.from)
                                     .arg(l.to)
                                     .arg(l.issued)
                                     .arg(l.received)
                                     .arg(l.atSender.isEmpty() ? "none" : l.atSender)
                                     .arg(l.atReceiver.isEmpty() ? "none" : l.atReceiver);
            if (l.received > l.issued) broken << "received beyond what was issued: " + name;
            if (l.atReceiver == "R" && road <= 0) broken << "offered for receipt with nothing on the road: " + name;
            if (l.issued > 0 && (l.atReceiver == "R" || l.atReceiver == "C") && l.atSender == "A")
                broken << "held at the receiver and Active (to be given back) at the sender: " + name;
            // A line carried or deleted at its sending store, or completed at its receiving
            // store, is never made Active or waiting again there (Send Again sends a carried
            // line once more).
            const QString key = l.xferID + "/" + QString::number(l.uid);
            const QString wasAtSender = seenAtSender.value(key), wasAtReceiver = seenAtReceiver.value(key);
            if ((wasAtSender == "C" && !QStringList{"C", "S", "D"}.contains(l.atSender)) ||
                (wasAtSender == "X" && l.atSender != "X"))
                broken << "moved back at the sender from " + wasAtSender + ": " + name;
            if (wasAtReceiver == "C" && l.atReceiver != "C") broken << "moved back at the receiver from C: " + name;
            seenAtSender[key] = l.atSender;
            seenAtReceiver[key] = l.atReceiver;
            if (carried && road > 0 && l.atSender != "A" && l.atReceiver != "R")
                broken << "stuck: on the road, neither Active at the sender nor waiting to be received: " + name;
        }
        for (const auto& [uid, qty] : start)
            if (total[uid] != qty)
                broken << QStringLiteral("item %1: on hand and on the road %2, the chain began with %3")
                              .arg(uid)
                              .arg(total[uid])
                              .arg(qty);
        if (broken.isEmpty()) return true;
        QString logs;
        if (qEnvironmentVariableIsSet("ZOL_CONSERVATION_LOGS"))
            for (const ConsSite& c : sites)
                logs += "\n---- " + c.store.name + " PELLLOG.ZOL\n" +
                        QString::fromLatin1(zolTest::readAll(c.store.data + "/PELLLOG.ZOL"));
        ADD_FAILURE() << logs.toStdString() << "\nseed " << seed << ", after " << step.toStdString() << ":\n  "
                      << broken.join("\n  ").toStdString() << "\nsteps:\n  " << steps.join("\n  ").toStdString();
        return false;
    }

    // The failures of this test so far: a seed's run stops at its own first one.
    static int failures() {
        const testing::TestResult* r = testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed() ? 1 : 0;
        return n;
    }
    bool failedSinceSeed() const { return failures() > failuresAtSeed; }

    // One seed's run; False once the invariant broke.
    bool runSeed(quint32 s, int stepCount) {
        seed = s;
        failuresAtSeed = failures();
        rng.seed(s);
        steps.clear();
        for (bool& m : importMissed) m = false;
        seenAtSender.clear();
        seenAtReceiver.clear();
        makeSites();
        if (failedSinceSeed()) return false;
        const std::map<qint32, double> start = onHand();
        for (int n = 1; n <= stepCount; ++n) {
            ConsSite& c = sites[pick(3)];
            const int station = pick(2);
            QString what;
            switch (pick(16)) {
            case 0: case 1: case 2: what = newTransfer(c); break;
            case 3: case 4: case 5: case 6: {
                // At the first site, from a random one on, whose list offers such a row.
                const bool receive = chance(40);
                const int from = pick(3);
                for (int k = 0; k < 3 && what.isEmpty(); ++k) what = openEditor(sites[(from + k) % 3], station, receive);
                break;
            }
            case 7: case 8: case 9: {
                // One of the editors left open, wherever it is.
                std::vector<std::pair<ConsSite*, int>> open;
                for (ConsSite& o : sites)
                    for (int k = 0; k < 2; ++k)
                        if (o.editors[k].open) open.emplace_back(&o, k);
                if (!open.empty()) {
                    const auto& [site, k] = open[static_cast<size_t>(pick(static_cast<int>(open.size())))];
                    what = acceptEditor(*site, k);
                }
                break;
            }
            case 10: what = deleteRow(c); break;
            case 11: case 12: what = sendAgain(c); break;
            case 13: {
                // F4 in an edit window left open, wherever it is.
                for (int k = 0; k < 3 && what.isEmpty(); ++k) what = deleteInEditor(sites[(pick(3) + k) % 3], station);
                break;
            }
            default:
                carry(25);
                what = "a carriage";
                break;
            }
            if (failedSinceSeed()) return false;
            if (what.isEmpty()) continue;
            steps << QStringLiteral("%1. %2").arg(n).arg(what);
            if (!conserved(start, what, false)) return false;
            if (n % 9 == 0 || n == stepCount) {
                carry(0);
                steps << QStringLiteral("%1. a full carriage").arg(n);
                if (!conserved(start, "a full carriage", true)) return false;
            }
        }
        if (qEnvironmentVariableIsSet("ZOL_CONSERVATION_TRACE"))
            std::printf("%s\n", qPrintable(steps.join("\n")));
        return true;
    }

    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
    std::unique_ptr<zolTest::TempDir> tmp;
    ConsSite sites[3];
    QRandomGenerator rng;
    quint32 seed = 0;
    QStringList steps;
    int pellRuns = 0;
    int failuresAtSeed = 0;
    bool importMissed[3] = {};
    QHash<QString, QString> seenAtSender, seenAtReceiver;  // each line's status when last looked at
};

TEST_P(StockConservation, NoClerkOrCarriageMakesOrLosesStock) {
    const quint32 first = static_cast<quint32>(consEnvNumber("ZOL_CONSERVATION_SEED", 47));
    const int seeds = consEnvNumber("ZOL_CONSERVATION_SEEDS", 3);
    const int stepCount = consEnvNumber("ZOL_CONSERVATION_STEPS", 45);
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < seeds; ++k) {
        const quint32 s = first + static_cast<quint32>(k);
        std::printf("[ seed %u ] %d steps on %s (ZOL_CONSERVATION_SEED=%u replays it)\n", s, stepCount,
                    qPrintable(GetParam()), s);
        std::fflush(stdout);
        // Each seed starts from fresh sites: a break is told, and the next seed still runs.
        runSeed(s, stepCount);
    }
    std::printf("[ conservation ] %d seed(s), %d zolPell runs, %lld ms\n", seeds, pellRuns,
                static_cast<long long>(t.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(Engines, StockConservation, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& info) {
                             return std::string(info.param == "PSQL" ? "PostgreSQL" : "SQLite");
                         });

}  // namespace
