// HXFRSND: a store's file holds the flagged sent lines from the hub to it and the lines it
// issued, each with its item's lines from the hub's item table, read back with Info-ZIP;
// store numbers match by value; only the lines written move on, and only after the zip.
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "exchange/pellMain.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_Transfers.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

using namespace hubExportTest;
namespace X = zolDBRK_InvtXfer;
namespace I = zolDBRK_Inventory;

namespace {

// Ends each value with CR LF, an empty value included, so the number of values in golden() is the
// number of lines in the file.
QByteArray lines(std::initializer_list<QByteArray> values) {
    QByteArray out;
    for (const QByteArray& v : values) out += v + "\r\n";
    return out;
}

}  // namespace

// Five lines cover the cases for store 12: one from the hub to it, one it issued to another store,
// one it issued to the hub, one from the hub without the flag, and one store 7 issued to it. Three
// of them belong in the store's file.
class TransfersExport : public HubExportTest {
protected:
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        X::module().reset();
        I::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 0);  // the hub is store 0
        // The hub's number is held here as well as in the record above, and both are set to 0 so
        // that the two agree.
        pellMain::gsHubStoreNumber = QStringLiteral("0");
        I::InitTable(R::tblInventory, dataPath, QStringLiteral("0"));
        I::ClearRecord();
        // Item 5 is what most of the transfer lines refer to; number 99 has no item here and leads
        // to the not-found text in golden().
        I::gInventoryRec.RecordNum = 5;
        I::gInventoryRec.SL = QStringLiteral("0000005");
        I::gInventoryRec.ItemID = QStringLiteral("W-5");
        I::gInventoryRec.Description = QStringLiteral("Blue Widget \xE9");
        I::gInventoryRec.SubDescription = QStringLiteral("Large");
        I::gInventoryRec.DeptCode = QStringLiteral("HW");
        I::gInventoryRec.VendorCode = QStringLiteral("ACME");
        I::gInventoryRec.Serialized = QStringLiteral("Y");
        ASSERT_TRUE(M::DBOperation(R::tblInventory, opInsert, 0));
        X::module().InitTable(R::tblInvtXfer, {dataPath});
        line("00001X0000", "0", "12", 5, 2.5f, "Y", 0);     // hub to 12, flagged
        line("00001X0012", "12", "7", 99, 1.0f, "Y", 3);    // 12 to 7, an item the hub lacks
        // The padded 0012 must be taken as store 12, and it still goes out as stored.
        line("00002X0012", "0012", "0", 5, 4.0f, "Y", 0);   // 12 to the hub
        line("00002X0000", "0", "12", 5, 1.0f, " ", 0);     // hub to 12, not flagged
        line("00001X0007", "7", "12", 5, 1.0f, "Y", 0);     // 7 to 12: store 7's to send
        writeStoreList("  12 08:00 3\r\n");
    }
    void TearDown() override {
        // This global outlives the test, so it is emptied for the tests that follow; a skipped
        // SetUp never set it.
        if (!IsSkipped()) pellMain::gsHubStoreNumber.clear();
        HubExportTest::TearDown();
    }
    // Item 5 gets the code W-5, other numbers GONE. ClearRecord comes first so that nothing from
    // the line before goes along.
    void line(const char* id, const char* from, const char* to, qint32 item, float qty, const char* poll, qint32 spare1) {
        X::module().ClearRecord();
        X::module().setFieldValue(QStringLiteral("XferID"), QLatin1String(id));
        X::module().setFieldValue(QStringLiteral("FromStore"), QLatin1String(from));
        X::module().setFieldValue(QStringLiteral("ToStore"), QLatin1String(to));
        X::gInvtXferRec.InvUID = item;
        X::gInvtXferRec.Spare1 = spare1;
        X::module().setFieldValue(QStringLiteral("ItemID"), item == 5 ? QStringLiteral("W-5") : QStringLiteral("GONE"));
        X::gInvtXferRec.QtyOnXfer = qty;
        X::module().setFieldValue(QStringLiteral("PO"), QStringLiteral("PO1"));
        X::module().setFieldValue(QStringLiteral("Issued"), QStringLiteral("20261214"));
        X::module().setFieldValue(QStringLiteral("Updated"), QStringLiteral("20261215"));
        X::module().setFieldValue(QStringLiteral("SCode"), QStringLiteral("MGR"));
        X::module().setFieldValue(QStringLiteral("Status"), QStringLiteral("S"));
        X::gInvtXferRec.LineCount = 1;
        X::module().setFieldValue(QStringLiteral("Poll"), QLatin1String(poll));
        ASSERT_TRUE(M::DBOperation(R::tblInvtXfer, opInsert, 0));
    }
    // Status and flag of each line, in the order inserted.
    QStringList states() {
        // An entry reads id=status and flag: SY is sent and flagged, while S has a blank flag that
        // trimming removes. Sorting by id puts 00001X0007 before 00001X0012.
        QStringList out;
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT XferID, Status, Poll FROM INVTXFER ORDER BY XferID")));
        while (q.next())
            out << q.value(0).toString().trimmed() + QLatin1Char('=') + q.value(1).toString().trimmed() +
                       q.value(2).toString().trimmed();
        return out;
    }
    QString zipPath() const { return outPath + QStringLiteral("/HBXF") + stamp() + QStringLiteral("0012.ZIP"); }
    // Twenty lines to a section. R marks the line coming to the store from the hub, T the two it
    // issued. The item number has a blank on both sides, the other numbers one in front. An
    // unknown item sends the not-found text unpadded, three empty or blank lines and N in place of
    // the item's five values.
    static QByteArray golden() {
        return lines({"[TRANSFER]", "00001X0000", "0   ", " 5 ", fixed("W-5", 15), " 0", " 2.5", "12  ", fixed("PO1", 8),
                      "20261214", "20261215", fixed("MGR", 8), "R", " 1", " 0", fixed("Blue Widget \xE9", 30),
                      fixed("Large", 20), fixed("HW", 11), fixed("ACME", 15), "Y"}) +
               lines({"[TRANSFER]", "00001X0012", "12  ", " 99 ", fixed("GONE", 15), " 0", " 1", "7   ", fixed("PO1", 8),
                      "20261214", "20261215", fixed("MGR", 8), "T", " 1", " 3", "*** Item Not Found ***", "", " ", " ",
                      "N"}) +
               lines({"[TRANSFER]", "00002X0012", "0012", " 5 ", fixed("W-5", 15), " 0", " 4", "0   ", fixed("PO1", 8),
                      "20261214", "20261215", fixed("MGR", 8), "T", " 1", " 0", fixed("Blue Widget \xE9", 30),
                      fixed("Large", 20), fixed("HW", 11), fixed("ACME", 15), "Y"});
    }
};

TEST_P(TransfersExport, TheStoresLinesGoOutWithTheirItemsThenOnlyTheWrittenLinesMoveOn) {
    // unzip gives a reading of the zip independent of this program's own code, so the test is
    // skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "Info-ZIP unzip missing";
    // This text must not appear in the new payload: unlike the sales codes export, a leftover file
    // is replaced here, not added to.
    zolTest::writeAll(outPath + QStringLiteral("/HBXF0012.EXP"), QByteArray("an older payload"));
    EXPECT_TRUE(dispatch(QStringLiteral("HXFRSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBXF" + stamp() + "0012.ZIP"}) << "the payload went into the zip";
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipPath()});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.readAllStandardOutput().trimmed(), QByteArray("HBXF0012.exp")) << "the lower-case extension stays";
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zipPath(), QStringLiteral("HBXF0012.exp")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
    const QByteArray got = unzip.readAllStandardOutput();
    EXPECT_EQ(got, golden()) << got.toStdString();
    // Lines for a store go to C and lose the flag; the one for the hub goes to W and keeps it. The
    // unflagged line and store 7's line stay as they were.
    EXPECT_EQ(states(), (QStringList{"00001X0000=C", "00001X0007=SY", "00001X0012=C", "00002X0000=S", "00002X0012=WY"}));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Store #12 Transfers Exported")))
        << display.processLines.join('|').toStdString();
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("00001X0012: 12   -> 7    *** Item Not Found *** 1")));
}

TEST_P(TransfersExport, StoreNumbersMatchByValueWhateverTheirForm) {
    for (const char* store : {"0012", "12", "  12"}) {
        SCOPED_TRACE(store);
        // The pass before moved the lines on, so they are set back to sent and flagged; 00002X0000
        // is left out so that it stays unflagged and the count stays at 3.
        M::Execute(QStringLiteral("UPDATE INVTXFER SET Status = 'S', Poll = 'Y' WHERE XferID <> '00002X0000'"));
        dispatch(QStringLiteral("HXFRSND"), QStringLiteral("TOSTORE=") + QLatin1String(store) +
                                                QStringLiteral(" EXPORTPATH=") + outPath);
        const auto e = zipEntries(zipPath());
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e.begin()->first, QStringLiteral("HBXF0012.exp"));
        EXPECT_EQ(e.begin()->second.count("[TRANSFER]"), 3);
        EXPECT_EQ(display.status[0], QStringLiteral("Exporting Store #12 Inventory Transfer..."));
        EXPECT_TRUE(display.processLines.contains(QStringLiteral("Store #12 Transfers Exported")))
            << display.processLines.join('|').toStdString();
        EXPECT_TRUE(log().contains("Store #12 Transfers Exported\r\n"));
        EXPECT_FALSE(log().contains("Store #0012")) << log().toStdString();
        QFile::remove(zipPath());
    }
}

TEST_P(TransfersExport, AFailedZipOrAStopChangesNoLine) {
    // An unimported zip named after the payload that cannot be put aside.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBXF0012.ZIP"), clock));
    EXPECT_FALSE(dispatch(QStringLiteral("HXFRSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const QStringList unchanged{"00001X0000=SY", "00001X0007=SY", "00001X0012=SY", "00002X0000=S", "00002X0012=SY"};
    EXPECT_EQ(states(), unchanged);
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Store #12 Transfers Exported")));
    // What the failed run left is removed, so that the empty list checked at the end speaks for
    // the stopped run alone.
    for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);

    // The Stop comes at the store's second line, after 00001X0000 was already taken, so a change
    // made line by line would show in states().
    display.onActivity = [](const QString& l) {
        if (l.startsWith(QLatin1String("00001X0012"))) pellGlobal::RequestStop();
    };
    EXPECT_FALSE(dispatch(QStringLiteral("HXFRSND"), QStringLiteral("EXPORTPATH=") + outPath));
    display.onActivity = nullptr;
    EXPECT_EQ(states(), unchanged);
    EXPECT_EQ(files(outPath), QStringList{}) << "what the stopped store was given is discarded";
}

TEST_P(TransfersExport, NoLineForTheStoreWritesNoFile) {
    // Having nothing to send counts as success here, in contrast to a failed zip or a Stop, which
    // return false.
    EXPECT_TRUE(dispatch(QStringLiteral("HXFRSND"), QStringLiteral("TOSTORE=9 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Store #9 Transfers Exported")));
    EXPECT_EQ(states(), (QStringList{"00001X0000=SY", "00001X0007=SY", "00001X0012=SY", "00002X0000=S", "00002X0012=SY"}));
}

// More lines than several pages hold, the table's order not theirs (lines written over
// since, lines not to send among them): each goes out once, in the table's order, and each
// moves on.
TEST_P(TransfersExport, LinesOfManyPagesGoOutOnceEachInTheTablesOrder) {
    const bool pg = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
    const QString numbers = pg ? QStringLiteral("SELECT x FROM generate_series(1, 12003) AS x")
                               : QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 12003) "
                                                "SELECT x FROM n");
    // Six digits with leading zeros, so 1 becomes B000001 and the ids are of one length on both
    // engines.
    const QString id = pg ? QStringLiteral("lpad(CAST(x AS text), 6, '0')") : QStringLiteral("printf('%06d', x)");
    // Each seventh line is unflagged and must not go out: 12003 / 7 is 1714, which leaves 10289 to
    // send.
    M::Execute(QStringLiteral("INSERT INTO INVTXFER (XferID, FromStore, InvUID, Spare1, ItemID, QtyReceived, QtyOnXfer, "
                              "ToStore, PO, Issued, Updated, SCode, Status, LineCount, Poll, Spare2, Spare3) "
                              "SELECT 'B' || ") +
               id +
               QStringLiteral(", '0', 5, 0, 'W-5', 0, 1, '12', 'PO1', '20261214', '20261215', 'MGR', 'S', 1, "
                              "CASE WHEN x % 7 = 0 THEN ' ' ELSE 'Y' END, ' ', ' ' FROM (") +
               numbers + QStringLiteral(") AS s"));
    // Lines written over: on a server they now stand after the others.
    M::Execute(QStringLiteral("UPDATE INVTXFER SET QtyOnXfer = 2 WHERE SUBSTR(XferID, 1, 1) = 'B' AND "
                              "CAST(SUBSTR(XferID, 2) AS INTEGER) % 1000 = 1"));
    // Read before the export, because the updates it makes change the status this query selects by
    // and, on PostgreSQL, the place of a row. The three lines of SetUp that belong to store 12
    // come in too, making 10292.
    QStringList expected;
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT XferID FROM INVTXFER WHERE Poll = 'Y' AND Status = 'S' AND "
                                      "XferID <> '00001X0007' ORDER BY ") +
                       M::dialect().rowIdentity()));
    while (q.next()) expected << q.value(0).toString().trimmed();
    // Guards against a query that finds too little, since two short or empty lists could still
    // agree.
    ASSERT_GT(expected.size(), 10000);

    EXPECT_TRUE(dispatch(QStringLiteral("HXFRSND"), QStringLiteral("EXPORTPATH=") + outPath));
    const auto e = zipEntries(zipPath());
    ASSERT_EQ(e.size(), 1u);
    // Splitting at the line feed leaves the carriage return on each piece, so the marker is
    // compared with it and the id trimmed of it. The loop stops one early so that the next piece
    // exists.
    const QList<QByteArray> got = e.begin()->second.split('\n');
    QStringList sent;
    for (qsizetype i = 0; i + 1 < got.size(); ++i)
        if (got[i] == "[TRANSFER]\r") sent << QString::fromLatin1(got[i + 1]).trimmed();
    // Comparing whole lists catches a line missing, sent twice or out of order at a page's edge.
    EXPECT_EQ(sent, expected);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM INVTXFER WHERE SUBSTR(XferID, 1, 1) = 'B' AND Status = 'C'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12003 - 12003 / 7);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfersExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
