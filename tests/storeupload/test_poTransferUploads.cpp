// The store's purchase-order, purchase-request, completed-transfer and direct-transfer
// uploads through the dispatcher: their sections line by line as the layouts have them,
// and one table of upload cases (which heads and lines go up in which order, which flags
// are set afterwards, which zips are made).
#include "storeUploadFixture.h"

#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Store.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace storeUploadTest;

namespace {

namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;
namespace X = zolDBRK_InvtXfer;

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// What a payload carries, in order: "H:<PO>" per head, "L:<PO>/<line>" per line and
// "T:<XferID>" per transfer line.
QStringList sectionsOf(const QByteArray& payload) {
    const QStringList lines = pellRecordCodec::SplitLines(payload);
    QStringList out;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == QLatin1String("[PO Head]")) out << "H:" + lines[i + 1].trimmed();
        else if (lines[i] == QLatin1String("[PO Line]") && i + 2 < lines.size())
            out << "L:" + lines[i + 1].trimmed() + "/" + lines[i + 2].trimmed();
        else if (lines[i] == QLatin1String("[TRANSFER]")) out << "T:" + lines[i + 1].trimmed();
    }
    return out;
}

class POUploads : public ExchangeTest {
protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        H::module().InitTable(R::tblPOHeader, {dataPath});
        L::module().InitTable(R::tblPOLine, {dataPath});
        X::module().InitTable(R::tblInvtXfer, {dataPath});
        zolDBRK_Inventory::InitTable(R::tblInventory, dataPath, QStringLiteral("0"));
        for (int t : {R::tblPOHeader, R::tblPOLine, R::tblInvtXfer, R::tblInventory}) ASSERT_TRUE(M::OpenTable(t));
    }
    void head(const QString& po, qint16 store, const QString& poll, const QString& sentOut, const QString& status,
              const QString& type) {
        H::module().ClearRecord();
        H::gPOHeaderRec.PO = po;
        H::gPOHeaderRec.VendorPONum = QStringLiteral("V-") + (po.trimmed().isEmpty() ? QStringLiteral("BLANK") : po);
        H::gPOHeaderRec.VENDORCODE = QStringLiteral("ACME");
        H::gPOHeaderRec.SENTOUT = sentOut;
        H::gPOHeaderRec.STATUS = status;
        H::gPOHeaderRec.POTYPE = type;
        H::gPOHeaderRec.Store = store;
        H::gPOHeaderRec.POLL = poll;
        ASSERT_TRUE(M::InsertRecord(R::tblPOHeader)) << po.toStdString();
    }
    void line(const QString& po, qint16 number, const QString& poll) {
        L::module().ClearRecord();
        L::gPOLineRec.PO = po;
        L::gPOLineRec.LineNum = number;
        L::gPOLineRec.ARCode = QStringLiteral("ITEM-") + QString::number(number);
        L::gPOLineRec.Store = 12;
        L::gPOLineRec.InvUID = number;  // one line per item of an order
        L::gPOLineRec.Poll = poll;
        ASSERT_TRUE(M::InsertRecord(R::tblPOLine)) << po.toStdString();
    }
    void transfer(const QString& id, const QString& to, qint32 invUid, const QString& status, const QString& poll) {
        X::module().ClearRecord();
        X::gInvtXferRec.XferID = id;
        X::gInvtXferRec.FromStore = QStringLiteral("12");
        X::gInvtXferRec.ToStore = to;
        X::gInvtXferRec.InvUID = invUid;
        X::gInvtXferRec.ItemID = QStringLiteral("W-5");
        X::gInvtXferRec.QtyReceived = 5;
        X::gInvtXferRec.QtyOnXfer = 2.5f;
        X::gInvtXferRec.PO = QStringLiteral("PO1");
        X::gInvtXferRec.Issued = QStringLiteral("20261201");
        X::gInvtXferRec.Updated = QStringLiteral("20261202");
        X::gInvtXferRec.SCode = QStringLiteral("CLERK");
        X::gInvtXferRec.Status = status;
        X::gInvtXferRec.LineCount = 1;
        X::gInvtXferRec.Poll = poll;
        X::gInvtXferRec.Spare2 = QStringLiteral("DIRECT FROM STORE 12 OK");
        ASSERT_TRUE(M::InsertRecord(R::tblInvtXfer)) << id.toStdString();
    }
    bool run(const QString& task, const QString& parameters) {
        return dispatch(task, parameters + QStringLiteral(" EXPORTPATH=") + xPath);
    }
    QByteArray payloadOf(const QString& zip, const QString& entry) {
        const auto entries = unzipEntries(x(zip));
        EXPECT_EQ(entries.size(), 1u) << zip.toStdString();
        return entries.count(entry) ? entries.at(entry) : QByteArray();
    }
    // Sorted here: engines place the head without a number apart from the others.
    QStringList heads() {
        QStringList out = rows(QStringLiteral("SELECT PO, SENTOUT, POLL FROM POHeader"));
        out.sort();
        return out;
    }
    QStringList lines() { return rows(QStringLiteral("SELECT PO, LineNum, Poll FROM POLine ORDER BY PO, LineNum")); }
    QStringList transfers() { return rows(QStringLiteral("SELECT XferID, Status, Poll FROM INVTXFER ORDER BY XferID")); }
};

// ---- The sections, line by line --------------------------------------------------------------

TEST_P(POUploads, AHeadAndItsLineAreWrittenInTheLayoutsLineByLine) {
    H::module().ClearRecord();
    POHeaderRecord& h = H::gPOHeaderRec;
    h.PO = "A1", h.VendorPONum = "V-A1", h.SENTOUT = "N", h.VENDORCODE = "ACME", h.WHO = "ANN", h.ETADATE = "20261220";
    h.REMARKS = "R", h.SCODE = "CLERK", h.ORDERDATE = "20261201", h.TOTAL = 12505000, h.CHANGEDATE = "20261202";
    h.POTYPE = "O", h.Store = 12, h.SHIPDATE = "20261215", h.CANCELDATE = "20261231", h.CostCenter = "CC";
    h.ApprovedBy = "BOSS", h.BillTo = "HQ", h.ShippingMethod = "TRUCK", h.ShipUID = 0, h.POLL = "Y";
    ASSERT_TRUE(M::InsertRecord(R::tblPOHeader));
    L::module().ClearRecord();
    POLineRecord& l = L::gPOLineRec;
    l.PO = "A1", l.LineNum = 1, l.ARCode = "ITEM-1", l.SCode = "CLERK", l.OrderDate = "20261201", l.Quantity2Order = 3;
    l.Cost = 22500, l.LineTotal = 67500, l.Tags = 0.5f, l.ChangeDate = "20261202", l.Store = 12, l.InvUID = 471;
    l.Spare = 9, l.OnOrder = 3, l.Received = 0, l.Poll = "Y";
    ASSERT_TRUE(M::InsertRecord(R::tblPOLine));

    EXPECT_TRUE(run(QStringLiteral("SPOSND"), QStringLiteral("FROMSTORE=12")));
    const QStringList headLines{"[PO Head]", "A1      ", "V-A1        ", "N", fixed("ACME", 15), fixed("ANN", 15), "20261220", "R",
                                "CLERK   ", "20261201", " 1250.5", "20261202", " ", "O", " 12", "20261215", "20261231", "CC",
                                "BOSS    ", fixed("HQ", 15), fixed("TRUCK", 16), " 0 ", "Y", blanks(19)};
    // The flagged line goes up with its flag cleared, as it stands once sent; Spare is not carried.
    const QStringList lineLines{"[PO Line]", "A1      ", " 1 ", fixed("ITEM-1", 15), "CLERK   ", "20261201", " 3", " 2.25 ",
                                " 6.75 ", " .5", "20261202", " ", " 12 ", " 471", " 3 ", " 0 ", " ", blanks(19)};
    ASSERT_EQ(headLines.size(), 24);
    ASSERT_EQ(lineLines.size(), 18);
    EXPECT_EQ(payloadOf("STPO" + stamp() + "0012.ZIP", QStringLiteral("STPO0012.EXP")), crlf(headLines + lineLines));
    EXPECT_TRUE(shown(QStringLiteral("Store #12 Purchase Orders Exported")));
    EXPECT_TRUE(activity(QStringLiteral("POHeader: A1       Vencode: ") + fixed("ACME", 15)));
}

TEST_P(POUploads, ATransferLineIsWrittenInTheUploadAndTheDirectLayouts) {
    transfer(QStringLiteral("00001X0012"), QStringLiteral("13"), 1234, QStringLiteral("S"), QStringLiteral("Y"));
    transfer(QStringLiteral("00002X0012"), QStringLiteral("13"), 1234, QStringLiteral("D"), QStringLiteral("Y"));
    transfer(QStringLiteral("00003X0012"), QStringLiteral("13"), 99, QStringLiteral("S"), QStringLiteral("Y"));
    zolDBRK_Inventory::module().ClearRecord();
    zolDBRK_Inventory::gInventoryRec.SL = QStringLiteral("W-5");
    zolDBRK_Inventory::gInventoryRec.RecordNum = 1234;
    zolDBRK_Inventory::gInventoryRec.Description = QStringLiteral("WIDGET");
    ASSERT_TRUE(M::InsertRecord(R::tblInventory));
    EXPECT_TRUE(run(QStringLiteral("SXFRSND"), QStringLiteral("FROMSTORE=12")));
    EXPECT_TRUE(run(QStringLiteral("SXFDSND"), QStringLiteral("TOSTORE=13")));
    const QStringList common{"12  ", "W-5            ", " 5", " 2.5", "13  ", "PO1     ", "20261201", "20261202", "CLERK   "};
    const QStringList upload = QStringList{"[TRANSFER]", "00001X0012"} + QStringList{common[0], " 1234 "} + common.mid(1) +
                               QStringList{"S", " 1", "Y"};
    const QStringList direct = QStringList{"[TRANSFER]", "00002X0012"} + QStringList{common[0], " 1234"} + common.mid(1) +
                               QStringList{"D", " 1", "Y", "DIRECT FROM STORE 12 OK"};
    ASSERT_EQ(upload.size(), 15);
    ASSERT_EQ(direct.size(), 16);
    QStringList other = upload;
    other[1] = "00003X0012", other[3] = " 99 ";
    EXPECT_EQ(payloadOf("STXF" + stamp() + "0012.ZIP", QStringLiteral("STXF0012.EXP")), crlf(upload + other));
    EXPECT_EQ(payloadOf("HBXD" + stamp() + "0013.ZIP", QStringLiteral("HBXD0013.EXP")), crlf(direct));
    // The item's description from this site's item table; blank for a number it lacks.
    EXPECT_TRUE(activity(QStringLiteral("00001X0012: 12   -> 13   ") + fixed("WIDGET", 30) + QStringLiteral(" 2.5")))
        << display.allActivity.join(" | ").toStdString();
    EXPECT_TRUE(activity(QStringLiteral("00003X0012: 12   -> 13   ") + blanks(30) + QStringLiteral(" 2.5")));
}

// ---- One table of upload cases ------------------------------------------------------------------

struct PoTransferUploadCase {
    const char* name;
    const char* task;
    QString parameters;
    QStringList storeList;  // STORES.LST lines, when the case has one
    // Each zip made (its stamp written as "*") with what its payload carries.
    std::vector<std::pair<QString, QStringList>> zips;
    QStringList headsAfter, linesAfter, transfersAfter;
    QStringList resultLines;
};

TEST_P(POUploads, UploadCases) {
    // Heads as they stand before each case ("PO|SENTOUT|POLL" in PO order).
    const QStringList headsBefore{"|N|Y", "A0|N|", "A1|N|Y", "A2|Y|", "A2X|N|Y", "A3|N|Y"};
    const QStringList linesBefore{"A0|1|N", "A1|1|Y", "A1|2|N", "A2|1|N", "A2X|1|Y", "A3|1|Y"};
    const QStringList transfersBefore{"00001X0012|S|Y", "00002X0012|S|N", "00003X0012|D|Y", "00004X0012|D|Y",
                                      "00005X0012|D|Y"};
    const QStringList pollWalk{"H:A1", "L:A1/1", "L:A1/2", "H:A3", "L:A3/1"};
    const QStringList pollHeads{"|N|Y", "A0|N|", "A1|Y|", "A2|Y|", "A2X|N|Y", "A3|Y|"};
    const QStringList pollLines{"A0|1|N", "A1|1|", "A1|2|N", "A2|1|N", "A2X|1|Y", "A3|1|"};
    const std::vector<PoTransferUploadCase> cases{
        // A2 is not flagged; A2X of store 13 between A1 and A3 is passed over and keeps its
        // flag, and so does the head without a number; A3 still goes.
        {"poll walk", "SPOSND", "FROMSTORE=12", {}, {{"STPO*0012.ZIP", pollWalk}}, pollHeads, pollLines, transfersBefore,
         {"Store #12 Purchase Orders Exported"}},
        {"SENDALL=y is the poll walk", "SPOSND", "STORE=0012 SENDALL=y", {}, {{"STPO*0012.ZIP", pollWalk}}, pollHeads,
         pollLines, transfersBefore, {"Store #0012 Purchase Orders Exported"}},
        // Every head of the store in STATUS, PO order, as stored; only POLL is cleared.
        {"send all", "SPOSND", "FROMSTORE=12 SENDALL=Y", {},
         {{"STPO*0012.ZIP", {"H:A1", "L:A1/1", "L:A1/2", "H:A2", "L:A2/1", "H:A3", "L:A3/1", "H:A0", "L:A0/1"}}},
         {"|N|Y", "A0|N|", "A1|N|", "A2|Y|", "A2X|N|Y", "A3|N|"}, linesBefore, transfersBefore,
         {"Store #12 Purchase Orders Exported"}},
        {"a store list of two stores", "SPOSND", "", {"  12    0 ", "  13    0 "},
         {{"STPO*0012.ZIP", pollWalk}, {"STPO*0013.ZIP", {"H:A2X", "L:A2X/1"}}},
         {"|N|Y", "A0|N|", "A1|Y|", "A2|Y|", "A2X|Y|", "A3|Y|"}, {"A0|1|N", "A1|1|", "A1|2|N", "A2|1|N", "A2X|1|", "A3|1|"},
         transfersBefore, {"Store #12 Purchase Orders Exported", "Store #13 Purchase Orders Exported"}},
        {"a store with nothing flagged", "SPOSND", "FROMSTORE=14", {}, {}, headsBefore, linesBefore, transfersBefore,
         {"No Store #14 Purchase Orders Exported"}},
        // The requests not yet sent; the poll flags stay.
        {"requests", "SPREQSND", "FROMSTORE=12", {}, {{"STPO*0012.ZIP", {"H:A1", "L:A1/1", "L:A1/2"}}},
         {"|N|Y", "A0|N|", "A1|Y|Y", "A2|Y|", "A2X|N|Y", "A3|N|Y"}, linesBefore, transfersBefore,
         {"Purchase Requests Exported"}},
        {"FILE=y is the requests", "SPREQSND", "FROMSTORE=12 FILE=y", {}, {{"STPO*0012.ZIP", {"H:A1", "L:A1/1", "L:A1/2"}}},
         {"|N|Y", "A0|N|", "A1|Y|Y", "A2|Y|", "A2X|N|Y", "A3|N|Y"}, linesBefore, transfersBefore,
         {"Purchase Requests Exported"}},
        {"requests with FILE=Y", "SPREQSND", "FROMSTORE=12 FILE=Y", {},
         {{"STPO*0012.ZIP", {"H:A1", "L:A1/1", "L:A1/2", "H:A2", "L:A2/1", "H:A3", "L:A3/1", "H:A0", "L:A0/1"}}},
         {"|N|Y", "A0|Y|", "A1|Y|Y", "A2|Y|", "A2X|N|Y", "A3|Y|Y"}, linesBefore, transfersBefore,
         {"Purchase Requests Exported"}},
        {"no requests", "SPREQSND", "FROMSTORE=14", {}, {}, headsBefore, linesBefore, transfersBefore,
         {"No Purchase Requests Exported"}},
        // Only the flagged line in "S" goes up and is completed; the other stays "S".
        {"transfers", "SXFRSND", "FROMSTORE=12", {}, {{"STXF*0012.ZIP", {"T:00001X0012"}}}, headsBefore, linesBefore,
         {"00001X0012|C|", "00002X0012|S|N", "00003X0012|D|Y", "00004X0012|D|Y", "00005X0012|D|Y"},
         {"Store #12 Completed Transfers Exported", "Completed Transfers Exported"}},
        {"transfers with SENDALL=Y", "SXFRSND", "FROMSTORE=12 SENDALL=Y", {}, {}, headsBefore, linesBefore, transfersBefore,
         {"No Store #12 Completed Transfers Exported", "No Completed Transfers Exported"}},
        // The receiving store by number: 0013 finds the line held as 13.
        {"direct to one store", "SXFDSND", "TOSTORE=0013", {}, {{"HBXD*0013.ZIP", {"T:00003X0012"}}}, headsBefore,
         linesBefore, {"00001X0012|S|Y", "00002X0012|S|N", "00003X0012|C|", "00004X0012|D|Y", "00005X0012|D|Y"},
         {"Store #0013 Transfers Direct Store to Store Exported"}},
        {"direct to a store with none", "SXFDSND", "TOSTORE=15", {}, {}, headsBefore, linesBefore, transfersBefore,
         {"No Store #15 Transfers Direct Store to Store Exported"}},
        // A task-line store that is no store number is refused where it enters: nothing is
        // selected or written, the task fails with the line "Invalid Store [1X]" (below).
        {"direct to no store", "SXFDSND", "TOSTORE=1X", {}, {}, headsBefore, linesBefore, transfersBefore, {}},
    };
    for (const PoTransferUploadCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"POHeader", "POLine", "INVTXFER"}) exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        for (const QString& f : files(xPath)) QFile::remove(x(f));
        display.processLines.clear();
        pellGlobal::gbCancel = false;
        head(QString(), 12, "Y", "N", "", "O");
        head("A0", 12, "", "N", "C", "O");
        head("A1", 12, "Y", "N", "", "S");
        head("A2", 12, "", "Y", "", "S");
        head("A2X", 13, "Y", "N", "", "S");
        head("A3", 12, "Y", "N", "", "O");
        for (const auto& [po, number, poll] : std::vector<std::tuple<QString, qint16, QString>>{
                 {"A3", 1, "Y"}, {"A1", 2, "N"}, {"A1", 1, "Y"}, {"A2", 1, "N"}, {"A2X", 1, "Y"}, {"A0", 1, "N"}})
            line(po, number, poll);
        transfer(QStringLiteral("00001X0012"), QStringLiteral("13"), 1234, QStringLiteral("S"), QStringLiteral("Y"));
        transfer(QStringLiteral("00002X0012"), QStringLiteral("13"), 5, QStringLiteral("S"), QStringLiteral("N"));
        transfer(QStringLiteral("00003X0012"), QStringLiteral("13"), 6, QStringLiteral("D"), QStringLiteral("Y"));
        transfer(QStringLiteral("00004X0012"), QStringLiteral("14"), 7, QStringLiteral("D"), QStringLiteral("Y"));
        transfer(QStringLiteral("00005X0012"), QStringLiteral("0"), 8, QStringLiteral("D"), QStringLiteral("Y"));
        const QString list = progPath + QStringLiteral("/STORES.LST");
        QFile::remove(list);
        if (!c.storeList.isEmpty()) ASSERT_TRUE(zolTest::writeAll(list, crlf(c.storeList)));

        run(QLatin1String(c.task), c.parameters);
        QStringList expectedFiles;
        for (const auto& [zip, sections] : c.zips) {
            const QString name = QString(zip).replace(QLatin1Char('*'), stamp());
            expectedFiles << name;
            const QString entry = zip.left(4) + zip.right(8).left(4) + QStringLiteral(".EXP");
            EXPECT_EQ(sectionsOf(payloadOf(name, entry)), sections) << name.toStdString();
        }
        expectedFiles.sort();
        EXPECT_EQ(files(xPath), expectedFiles);
        QStringList headsAfter = c.headsAfter;
        headsAfter.sort();
        EXPECT_EQ(heads(), headsAfter);
        EXPECT_EQ(lines(), c.linesAfter);
        EXPECT_EQ(transfers(), c.transfersAfter);
        QStringList results;
        for (const QString& p : display.processLines)
            if (p.endsWith(QLatin1String("Exported"))) results << p;
        EXPECT_EQ(results, c.resultLines);
    }
    EXPECT_TRUE(log().contains("SXFDSND  Invalid Store [1X]\r\n")) << log().toStdString();
}

// A store of more heads than are held at once: every head goes once, in STATUS, PO order
// across the pages, each followed by its own lines, and each is marked sent.
TEST_P(POUploads, MoreHeadsThanAPageGoInTheirOrderWithTheirLines) {
    const char* statuses[] = {"", "C", "O"};
    QStringList expected, sentOut;
    std::vector<std::pair<QString, QString>> order;
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= 1203; ++i) {
        const QString po = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString status = QLatin1String(statuses[(i * 7) % 3]);
        head(po, 12, "", "N", status, "S");
        line(po, 2, "N");
        line(po, 1, "N");
        order.emplace_back(status, po);
        sentOut << po + "|Y|";
    }
    head("Q1", 13, "", "N", "", "S");  // another store's, between none of them
    ASSERT_TRUE(M::EndTrans());
    std::sort(order.begin(), order.end());
    for (const auto& [status, po] : order) expected << "H:" + po << "L:" + po + "/1" << "L:" + po + "/2";

    ASSERT_TRUE(run(QStringLiteral("SPREQSND"), QStringLiteral("FROMSTORE=12")));
    const QString zip = QStringLiteral("STPO") + stamp() + QStringLiteral("0012.ZIP");
    EXPECT_EQ(sectionsOf(payloadOf(zip, QStringLiteral("STPO0012.EXP"))), expected);
    sentOut << "Q1|N|";
    sentOut.sort();
    EXPECT_EQ(heads(), sentOut);
}

// The poll walk over more flagged lines than are marked in one statement: exactly the
// flagged lines of the heads sent lose their flag; an unflagged line and the line of a head
// not sent keep theirs.
TEST_P(POUploads, ThePollWalkClearsExactlyTheFlagsItSent) {
    QStringList expected;
    ASSERT_TRUE(M::BeginTrans());
    for (int i = 1; i <= 260; ++i) {
        const QString po = QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'));
        head(po, 12, "Y", "N", "", "S");
        line(po, 1, "Y");
        line(po, 2, i % 3 ? "Y" : "N");
        expected << po + "|1|" << po + "|2|" + (i % 3 ? "" : "N");
    }
    head("G0001", 13, "Y", "N", "", "S");  // another store's head: its line stays flagged
    line("G0001", 1, "Y");
    expected << "G0001|1|Y";
    ASSERT_TRUE(M::EndTrans());
    ASSERT_TRUE(run(QStringLiteral("SPOSND"), QStringLiteral("FROMSTORE=12")));
    EXPECT_EQ(lines(), expected);
}

// A failed zip leaves every flag for the next run, which sends the same heads again.
TEST_P(POUploads, AFailedZipLeavesEveryFlag) {
    head("A1", 12, "Y", "N", "", "O");
    line("A1", 1, "Y");
    transfer(QStringLiteral("00001X0012"), QStringLiteral("13"), 1234, QStringLiteral("D"), QStringLiteral("Y"));
    // The stamped zip's name is taken by a folder: the zip cannot be made.
    ASSERT_TRUE(QDir(xPath).mkpath("STPO" + stamp() + "0012.ZIP"));
    ASSERT_TRUE(QDir(xPath).mkpath("HBXD" + stamp() + "0013.ZIP"));
    EXPECT_FALSE(run(QStringLiteral("SPOSND"), QStringLiteral("FROMSTORE=12")));
    EXPECT_FALSE(run(QStringLiteral("SXFDSND"), QStringLiteral("TOSTORE=13")));
    EXPECT_EQ(heads(), QStringList{"A1|N|Y"});
    EXPECT_EQ(lines(), QStringList{"A1|1|Y"});
    EXPECT_EQ(transfers(), QStringList{"00001X0012|D|Y"});
    EXPECT_TRUE(shown(QStringLiteral("No Store #12 Purchase Orders Exported")));
}

// Without TOSTORE= the store list is written anew from the Stores table and each store due
// today receives its own lines.
TEST_P(POUploads, DirectTransfersGoToEachStoreOfTheDaysList) {
    R::Register(pellGlobal::kStoresTable, zolDBRK_Store::module());
    R::registry().install();
    zolDBRK_Store::module().InitTable(pellGlobal::kStoresTable, {dataPath});
    for (const QString& n : {"  12", "  13", "  14", "  15"})
        exec(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port) "
                            "VALUES (?, ?, 'Su Mo Tu We Th Fr Sa', 0, 0, 0, 0)"),
             {n, QStringLiteral("Store ") + n.trimmed()});
    zolDBRK_Common::gCommonRec.StoreNumber = 12;
    transfer(QStringLiteral("00001X0012"), QStringLiteral("13"), 1, QStringLiteral("D"), QStringLiteral("Y"));
    transfer(QStringLiteral("00002X0012"), QStringLiteral("14"), 2, QStringLiteral("D"), QStringLiteral("Y"));
    transfer(QStringLiteral("00003X0012"), QStringLiteral("13"), 3, QStringLiteral("S"), QStringLiteral("Y"));
    EXPECT_TRUE(run(QStringLiteral("SXFDSND"), QString()));
    EXPECT_EQ(files(xPath), (QStringList{"HBXD" + stamp() + "0013.ZIP", "HBXD" + stamp() + "0014.ZIP"}));
    EXPECT_EQ(sectionsOf(payloadOf("HBXD" + stamp() + "0013.ZIP", QStringLiteral("HBXD0013.EXP"))), QStringList{"T:00001X0012"});
    EXPECT_EQ(sectionsOf(payloadOf("HBXD" + stamp() + "0014.ZIP", QStringLiteral("HBXD0014.EXP"))), QStringList{"T:00002X0012"});
    EXPECT_EQ(transfers(), (QStringList{"00001X0012|C|", "00002X0012|C|", "00003X0012|S|Y"}));
    EXPECT_TRUE(shown(QStringLiteral("Store #13 Transfers Direct Store to Store Exported")));
    EXPECT_TRUE(shown(QStringLiteral("No Store #15 Transfers Direct Store to Store Exported")));
    R::registry().Unregister(pellGlobal::kStoresTable);
}

ZOL_ON_EVERY_ENGINE(POUploads);

}  // namespace
