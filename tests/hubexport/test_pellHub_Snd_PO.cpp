// HPOSND: per store, from that store's numbered tables, the sent-out and unhandled orders
// as "[PO Head]" and "[PO Line]" sections under the stamped zip name; the heads written
// and their lines closed only after the zip, in one transaction; a Stop or a failed zip
// changes no status; a store text that is no store number names no table.
#include "hubSectionsFixture.h"
#include "zolPutAside.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

using namespace hubExportTest;
namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;

class PurchaseOrdersExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        H::module().reset();
        L::module().reset();
        H::module().InitTable(R::tblPOHeader, {dataPath, QStringLiteral("12")});
        L::module().InitTable(R::tblPOLine, {dataPath, QStringLiteral("12")});
        // PO1 pending with two lines, PO2 open without lines, PO3 not sent out, PO4 handled.
        head(QStringLiteral("PO1"), QStringLiteral("P"), QStringLiteral("Y"));
        head(QStringLiteral("PO2"), QString(), QStringLiteral("Y"));
        head(QStringLiteral("PO3"), QString(), QString());
        head(QStringLiteral("PO4"), QStringLiteral("C"), QStringLiteral("Y"));
        line(QStringLiteral("PO1"), 2);
        line(QStringLiteral("PO1"), 1);
        line(QStringLiteral("PO3"), 1);
    }
    void head(const QString& po, const QString& status, const QString& sentOut) {
        H::module().reset();
        H::module().setFieldValue(QStringLiteral("PO"), po);
        H::module().setFieldValue(QStringLiteral("VendorPONum"), QStringLiteral("V-") + po);
        H::module().setFieldValue(QStringLiteral("SENTOUT"), sentOut);
        H::module().setFieldValue(QStringLiteral("VENDORCODE"), QStringLiteral("ACME"));
        H::module().setFieldValue(QStringLiteral("ORDERDATE"), QStringLiteral("20261201"));
        H::gPOHeaderRec.TOTAL = 125000;  // 12.5
        H::module().setFieldValue(QStringLiteral("STATUS"), status);
        H::gPOHeaderRec.Store = 12;
        H::gPOHeaderRec.ShipUID = 7;
        H::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("Y"));
        ASSERT_TRUE(M::DBOperation(R::tblPOHeader, opInsert, 0));
    }
    void line(const QString& po, qint16 number) {
        L::module().reset();
        L::module().setFieldValue(QStringLiteral("PO"), po);
        L::gPOLineRec.LineNum = number;
        L::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("ITEM%1").arg(number));
        L::gPOLineRec.Quantity2Order = 3;
        L::gPOLineRec.Cost = 25000;       // 2.5
        L::gPOLineRec.LineTotal = 75000;  // 7.5
        L::gPOLineRec.Store = 12;
        L::gPOLineRec.InvUID = 70 + number;  // one line per item
        L::gPOLineRec.OnOrder = 3;
        L::gPOLineRec.Spare = 99;  // not sent
        ASSERT_TRUE(M::DBOperation(R::tblPOLine, opInsert, 0));
    }
    static QByteArray headSection(const QByteArray& po, const QByteArray& status) {
        QByteArray s = "[PO Head]\r\n" + fixedBytes(po, 8) + "\r\n" + fixedBytes("V-" + po, 12) + "\r\nY\r\n" +
                       fixedBytes("ACME", 15) + "\r\n" + fixedBytes("", 15) + "\r\n" + fixedBytes("", 8) + "\r\n \r\n" +
                       fixedBytes("", 8) + "\r\n20261201\r\n 12.5\r\n" + fixedBytes("", 8) + "\r\n" + status + "\r\n \r\n 12\r\n";
        for (int width : {8, 8, 2, 8, 15, 16}) s += fixedBytes("", width) + "\r\n";
        return s + " 7 \r\nY\r\n" + fixedBytes("", 19) + "\r\n";
    }
    static QByteArray lineSection(const QByteArray& po, int number) {
        return "[PO Line]\r\n" + fixedBytes(po, 8) + "\r\n " + QByteArray::number(number) + " \r\n" +
               fixedBytes("ITEM" + QByteArray::number(number), 15) + "\r\n" + fixedBytes("", 8) + "\r\n" + fixedBytes("", 8) +
               "\r\n 3\r\n 2.5 \r\n 7.5 \r\n 0\r\n" + fixedBytes("", 8) + "\r\n \r\n 12 \r\n 7" + QByteArray::number(number) + "\r\n 3 \r\n 0 \r\n \r\n" +
               fixedBytes("", 19) + "\r\n";
    }
    QStringList statuses(const QString& table = QStringLiteral("POHeader12")) {
        return column(table, QStringLiteral("PO || '=' || Status"), QStringLiteral("PO"));
    }
    QStringList lineStatuses() {
        return column(QStringLiteral("POLine12"), QStringLiteral("PO || LineNum || '=' || Status"), QStringLiteral("PO, LineNum"));
    }
};

TEST_P(PurchaseOrdersExport, TheStoresOpenOrdersGoOutAndAreClosedAfterTheZip) {
    // PO3 is sent out while the file is written: it was not in the file and stays open.
    display.onActivity = [](const QString& line) {
        if (line == QLatin1String("Exporting PO's")) M::Execute(QStringLiteral("UPDATE POHeader12 SET SENTOUT = 'Y' WHERE PO = 'PO3'"));
    };
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBPO" + stamp() + "0012.ZIP"});
    EXPECT_EQ(stampedPayload(QStringLiteral("HBPO"), QStringLiteral("0012")),
              headSection("PO1", "S") + lineSection("PO1", 1) + lineSection("PO1", 2) + headSection("PO2", " "));
    EXPECT_EQ(statuses(), (QStringList{"PO1=C", "PO2=C", "PO3=", "PO4=C"}));
    EXPECT_EQ(column(QStringLiteral("POHeader12"), QStringLiteral("SENTOUT"), QStringLiteral("PO")).at(2), QStringLiteral("Y"));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=C", "PO12=C", "PO31="}));
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHeader0012"))) << "no new, empty table for the store text";
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Store #12 Purchase Orders...")) << "the store's own header";
    EXPECT_TRUE(hasResult(QStringLiteral("Store #12 Purchase Orders Exported")));
    EXPECT_FALSE(hasResult(QStringLiteral("Purchase Orders Exported")));
}

// More open orders than are held at once: each goes once, in PO order across the pages,
// followed by its own lines, and each is closed.
TEST_P(PurchaseOrdersExport, MoreOrdersThanAPageGoInOrderWithTheirLines) {
    M::Execute(QStringLiteral("DELETE FROM POHeader12"));
    M::Execute(QStringLiteral("DELETE FROM POLine12"));
    QByteArray expected;
    QStringList closed;
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= 1203; ++i) {
        const QString po = QStringLiteral("Q%1").arg(i, 5, 10, QLatin1Char('0'));
        head(po, i % 2 ? QStringLiteral("P") : QString(), QStringLiteral("Y"));
        line(po, 1);
        expected += headSection(po.toLatin1(), i % 2 ? "S" : " ") + lineSection(po.toLatin1(), 1);
        closed << po + "=C";
    }
    ASSERT_TRUE(M::EndTrans());
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBPO"), QStringLiteral("0012")), expected);
    EXPECT_EQ(statuses(), closed);
}

// The lines of a page of heads are read together: each still follows its own head, found
// by the number as the table compares it (whatever its letters' case), in line order, and
// a line of a head not sent stays out.
TEST_P(PurchaseOrdersExport, APagesLinesFollowTheirOwnHeads) {
    head(QStringLiteral("PO5"), QString(), QStringLiteral("Y"));
    line(QStringLiteral("po5"), 3);
    line(QStringLiteral("PO2"), 2);
    line(QStringLiteral("PO5"), 1);
    line(QStringLiteral("PO3"), 2);
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBPO"), QStringLiteral("0012")),
              headSection("PO1", "S") + lineSection("PO1", 1) + lineSection("PO1", 2) + headSection("PO2", " ") +
                  lineSection("PO2", 2) + headSection("PO5", " ") + lineSection("PO5", 1) + lineSection("po5", 3));
    EXPECT_EQ(statuses(), (QStringList{"PO1=C", "PO2=C", "PO3=", "PO4=C", "PO5=C"}));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=C", "PO12=C", "PO22=C", "PO31=", "PO32=", "PO51=C", "po53=C"}));
}

// A line whose number the table's collation alone finds equal to its head's (full-width
// letters compare as their plain forms on PostgreSQL, not on SQLite): it still goes with
// the head where the table says it belongs, and is closed with it; nothing is lost.
TEST_P(PurchaseOrdersExport, ALineTheCollationAloneMatchesStaysWithItsHead) {
    head(QStringLiteral("PO5"), QString(), QStringLiteral("Y"));
    line(QStringLiteral("PO5"), 1);
    line(QStringLiteral("\uFF30\uFF2F5"), 2);
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    const QByteArray before = headSection("PO1", "S") + lineSection("PO1", 1) + lineSection("PO1", 2) +
                              headSection("PO2", " ") + headSection("PO5", " ") + lineSection("PO5", 1);
    const bool pg = GetParam() == QLatin1String("PSQL");
    EXPECT_EQ(stampedPayload(QStringLiteral("HBPO"), QStringLiteral("0012")), pg ? before + lineSection("??5", 2) : before);
    const QStringList closed{"PO11=C", "PO12=C", "PO31=", "PO51=C", QStringLiteral("\uFF30\uFF2F52=") + (pg ? "C" : "")};
    EXPECT_EQ(lineStatuses(), closed);
}

// An order is closed whole, only when its head and every one of its lines still hold what
// went: one changed after the file was written stays open and goes again as it now stands.
TEST_P(PurchaseOrdersExport, AnOrderChangedAfterItWasWrittenStaysOpenAndGoesAgain) {
    for (int n = 5; n <= 8; ++n) {
        head(QStringLiteral("PO%1").arg(n), QString(), QStringLiteral("Y"));
        line(QStringLiteral("PO%1").arg(n), 1);
    }
    display.onActivity = [&](const QString& l) {
        if (!l.startsWith(QLatin1String("Zipping:"))) return;
        display.onActivity = {};
        M::Execute(QStringLiteral("UPDATE POLine12 SET Quantity2Order = 9 WHERE PO = 'PO1' AND LineNum = 2"));  // a line
        M::Execute(QStringLiteral("UPDATE POHeader12 SET VENDORCODE = 'OTHER' WHERE PO = 'PO5'"));  // a head
        line(QStringLiteral("PO6"), 2);                                                            // a line added
        M::Execute(QStringLiteral("DELETE FROM POLine12 WHERE PO = 'PO7'"));                         // its line gone
    };
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    EXPECT_EQ(statuses(), (QStringList{"PO1=P", "PO2=C", "PO3=", "PO4=C", "PO5=", "PO6=", "PO7=", "PO8=C"}));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=", "PO12=", "PO31=", "PO51=", "PO61=", "PO62=", "PO81=C"}));

    clearExportFolder();
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("MANUAL=0012 EXPORTPATH=") + outPath));
    QByteArray changed = lineSection("PO1", 2);
    changed.replace("\r\n 3\r\n 2.5 ", "\r\n 9\r\n 2.5 ");
    QByteArray other = headSection("PO5", " ");
    other.replace("ACME           ", "OTHER          ");
    EXPECT_EQ(stampedPayload(QStringLiteral("HBPO"), QStringLiteral("0012")),
              headSection("PO1", "S") + lineSection("PO1", 1) + changed + other + lineSection("PO5", 1) +
                  headSection("PO6", " ") + lineSection("PO6", 1) + lineSection("PO6", 2) + headSection("PO7", " "));
    EXPECT_EQ(statuses(), (QStringList{"PO1=C", "PO2=C", "PO3=", "PO4=C", "PO5=C", "PO6=C", "PO7=C", "PO8=C"}));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=C", "PO12=C", "PO31=", "PO51=C", "PO61=C", "PO62=C", "PO81=C"}));
}

TEST_P(PurchaseOrdersExport, AStopOrAFailedZipChangesNoStatus) {
    // An unimported zip that cannot be put aside: the store's zip cannot be made.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBPO0012.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_FALSE(files(outPath).contains("HBPO" + stamp() + "0012.ZIP"));
    EXPECT_TRUE(hasResult(QStringLiteral("No Store #12 Purchase Orders Exported")));
    EXPECT_EQ(statuses(), (QStringList{"PO1=P", "PO2=", "PO3=", "PO4=C"}));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=", "PO12=", "PO31="}));

    clearExportFolder();
    stopAt(QStringLiteral("POheader: PO1      VenCode: ACME           "));
    EXPECT_FALSE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{}) << "the stopped store's file is discarded";
    EXPECT_EQ(statuses(), (QStringList{"PO1=P", "PO2=", "PO3=", "PO4=C"}));
    EXPECT_EQ(lineStatuses(), (QStringList{"PO11=", "PO12=", "PO31="}));
}

TEST_P(PurchaseOrdersExport, EveryOtherListedStoreReadsItsOwnTables) {
    writeStoreList("   1\r\n   3\r\n  12\r\n");
    EXPECT_TRUE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBPO" + stamp() + "0012.ZIP"});
    EXPECT_TRUE(M::TableExists(QStringLiteral("POHeader3"))) << "created, empty";
    EXPECT_FALSE(M::TableExists(QStringLiteral("POHeader1"))) << "the hub's own store is passed over";
    EXPECT_TRUE(hasResult(QStringLiteral("No Store #3 Purchase Orders Exported")));
    EXPECT_TRUE(hasResult(QStringLiteral("Store #12 Purchase Orders Exported")));
    EXPECT_EQ(M::gTableDefs().at(R::tblPOHeader).TableName, QStringLiteral("POHeader")) << "back at the hub's own";
}

TEST_P(PurchaseOrdersExport, AStoreTextThatIsNoNumberNamesNoTable) {
    M::Execute(QStringLiteral("CREATE TABLE Victim (x INTEGER)"));
    EXPECT_FALSE(dispatch(QStringLiteral("HPOSND"), QStringLiteral("TOSTORE=1;DROP_TABLE_Victim EXPORTPATH=") + outPath));
    EXPECT_TRUE(M::TableExists(QStringLiteral("Victim")));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(log().contains("Invalid Store [1;DROP_TABLE_Victim]")) << log().toStdString();
    EXPECT_EQ(statuses(), (QStringList{"PO1=P", "PO2=", "PO3=", "PO4=C"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrdersExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
