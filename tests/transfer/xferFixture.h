/*
 * Opens a store's site for the transfer tests and gives them short ways to put rows into the
 * tables and to read them back. The add helpers go through the program's own table modules: reset
 * the module, fill its global record, insert. They therefore overwrite the record the program
 * itself works with, and a test must not count on its old content after such a call. The readers
 * use plain SQL on the same connection instead, so they report what the tables hold and leave
 * those records alone.
 */
#pragma once
// A zolFwr site with its tables open (store 12 unless told), and the rows the transfer
// tests start from and read back: items, transfer lines and POHistory rows.
#include "fwrFixture.h"

#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"
#include "tables/zolDBRK_Store.h"

#include <QSqlQuery>
#include <QVariant>
#include <map>

namespace fwrTest {

// One transfer line as the tests read it back.
struct StoredLine {
    qint32 invUID = 0;
    QString status, poll, from, to, po;
    double qtyOnXfer = 0, qtyReceived = 0;
    int lineCount = 0;
};
// One POHistory row as the tests read it back.
struct StoredHistory {
    QString po, status, vendor, arCode;
    qint32 invUID = 0;
    double unitQty = 0;
};

// An ASSERT in a void helper ends only that helper. A failed insert marks the test as failed, but
// the test body still goes on with its next statement.
class XferSite : public FwrSite {
protected:
    void SetUp() override {
        FwrSite::SetUp();
        // A skip in the base SetUp returns only from the base, so it has to be asked for here
        // before any table is opened.
        if (IsSkipped()) return;
        openSite(12);
    }
    void openSite(int store, const QString& multiStore = QStringLiteral(" ")) {
        seedCommon(store, multiStore);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        gsUserID = QStringLiteral("CLERK1");
    }
    // Costs are in ten-thousandths: 20000 is 2.00. The ItemID keeps the blanks of the stock
    // number, so "    101 " gives "ID    101 ".
    void addItem(qint32 recordNum, const QString& sl, float qty, qint64 cost = 20000) {
        zolDBRK_Inventory::module().reset();
        auto& i = zolDBRK_Inventory::gInventoryRec;
        i.RecordNum = recordNum;
        i.SL = sl;
        i.ItemID = QStringLiteral("ID") + sl;
        i.Description = QStringLiteral("Item ") + sl;
        i.QtyOnHand = qty;
        i.Cost = cost;
        // Both costs are equal, so a total over these items is the same whichever of the two it is
        // built from.
        i.AvgCost = cost;
        i.Price = cost * 2;
        ASSERT_TRUE(M::DBOperation(F::fwrInventory, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // A Stores row (hub: 1 marks the hub).
    void addStore(const char* number, const char* name, qint16 hub) {
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = QLatin1String(number);
        zolDBRK_Store::gStoreRec.Name = QLatin1String(name);
        zolDBRK_Store::gStoreRec.Hub = hub;
        ASSERT_TRUE(M::DBOperation(F::fwrStore, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // The defaults describe a line sent from store 12 to store 3 of which nothing has been
    // received.
    void addLine(const QString& xferID, qint32 invUID, float qty, const QString& status, const QString& from = "12",
                 const QString& to = "3", float received = 0) {
        zolDBRK_InvtXfer::module().reset();
        auto& x = zolDBRK_InvtXfer::gInvtXferRec;
        x.XferID = xferID;
        x.InvUID = invUID;
        x.QtyOnXfer = qty;
        x.QtyReceived = received;
        x.Status = status;
        x.FromStore = from;
        x.ToStore = to;
        x.Issued = QStringLiteral("20261201");
        x.SCode = QStringLiteral("CLERK1");
        ASSERT_TRUE(M::DBOperation(F::fwrInvtXfer, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void addHistory(const QString& po, qint32 invUID, float unitQty, const QString& status, const QString& arCode = {}) {
        zolDBRK_POHistory::module().reset();
        auto& h = zolDBRK_POHistory::gPOHistoryRec;
        h.PONumber = po;
        h.InvUID = invUID;
        h.UnitQty = unitQty;
        h.Status = status;
        h.ARCode = arCode;
        // The counter gives every added row its own number, and history() sorts by it within an
        // item, so rows of one item come back in the order they were added. It starts from 0 again
        // in each test, as gtest builds a new fixture object.
        h.UniqueID = ++historyCount;
        ASSERT_TRUE(M::DBOperation(F::fwrPOHistory, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    // Returns the first column of the result, with the parameters bound to the question marks in
    // order. A failed statement is reported with EXPECT, because ASSERT cannot be used in a
    // function that returns a value, and the list then comes back empty.
    QVariantList column(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q(M::goConnection());
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QVariantList out;
        while (q.next()) out << q.value(0);
        return out;
    }
    // Reads store 12's stock table whichever store was opened. A missing item gives -9999, which
    // cannot be mistaken for an item with no stock.
    double qty(qint32 recordNum) {
        const QVariantList v = column(QStringLiteral("SELECT QtyOnHand FROM invt12 WHERE RecordNum = ?"), {recordNum});
        return v.isEmpty() ? -9999 : v.first().toDouble();
    }
    // The transfer's lines by item.
    std::map<qint32, StoredLine> lines(const QString& xferID) {
        QSqlQuery q(M::goConnection());
        q.prepare(QStringLiteral("SELECT InvUID, Status, Poll, FromStore, ToStore, PO, QtyOnXfer, QtyReceived, LineCount "
                                 "FROM INVTXFER WHERE XferID = ?"));
        q.addBindValue(xferID);
        EXPECT_TRUE(q.exec());
        std::map<qint32, StoredLine> out;
        while (q.next()) {
            StoredLine l;
            l.invUID = q.value(0).toInt();
            // Text is trimmed so that tests compare the value and not the blanks that pad a
            // fixed-width column.
            l.status = q.value(1).toString().trimmed();
            l.poll = q.value(2).toString().trimmed();
            l.from = q.value(3).toString().trimmed();
            l.to = q.value(4).toString().trimmed();
            l.po = q.value(5).toString().trimmed();
            l.qtyOnXfer = q.value(6).toDouble();
            l.qtyReceived = q.value(7).toDouble();
            l.lineCount = q.value(8).toInt();
            // The map can hold one row for an item, so a second one is reported here before it
            // replaces the first.
            EXPECT_EQ(out.count(l.invUID), 0u) << "one row per line";
            out[l.invUID] = l;
        }
        return out;
    }
    std::vector<StoredHistory> history(const QString& table = QStringLiteral("POHistory12")) {
        QSqlQuery q(M::goConnection());
        // A table name cannot be bound as a parameter, so it is joined into the text.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT PONumber, Status, VendorCode, ARCode, InvUID, UnitQty FROM ") + table +
                           QStringLiteral(" ORDER BY InvUID, UniqueID")));
        std::vector<StoredHistory> out;
        // The braces fill StoredHistory by position: the SELECT list must keep the order of its
        // members, and two swapped text columns would still compile.
        while (q.next())
            out.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                           q.value(2).toString().trimmed(), q.value(3).toString().trimmed(), q.value(4).toInt(),
                           q.value(5).toDouble()});
        return out;
    }
    int historyCount = 0;
};

}  // namespace fwrTest
