// The hub's imports of the stores' purchase orders, purchase requests and completed
// transfers through the dispatcher: closed rows kept, the store's numbered copies
// whatever the package's name, a sent transfer received, a transfer the hub received
// never offered again, refused stores, failed writes that keep their package, and a
// package killed half way.
#include "storeUploadFixture.h"

#include "exchange/pellGlobal.h"
#include "tables/zolDBRK_Common.h"
#include "zolProcess.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <tuple>

using namespace storeUploadTest;

namespace {

namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;
namespace X = zolDBRK_InvtXfer;

// A "[PO Head]" section as a store writes it (the value lines of the layout in order).
QByteArray poHead(const QString& po, int store, const QString& vendor, const QString& status = " ") {
    return crlf({"[PO Head]", fixed(po, 8), fixed("V-" + po, 12), "Y", fixed(vendor, 15), fixed("ANN", 15), "20261220", " ",
                 "CLERK   ", "20261201", " 100.5", "20261202", status, "O", " " + QString::number(store), "20261215",
                 "20261231", "  ", "BOSS    ", fixed("HQ", 15), fixed("TRUCK", 16), " 0 ", "Y", QString(19, ' ')});
}

QByteArray poLine(const QString& po, int number, int quantity, const QString& status = " ") {
    return crlf({"[PO Line]", fixed(po, 8), " " + QString::number(number) + " ", fixed("ITEM", 15), "CLERK   ", "20261201",
                 " " + QString::number(quantity), " 2.25 ", " 4.5 ", " 0", "20261202", status, " 12 ",
                 " " + QString::number(470 + number), " 2 ", " 0 ",
                 "Y", QString(19, ' ')});
}

QByteArray transferSection(const QString& id, const QString& from, int invUid, float qty, const QString& status,
                           const QString& to = QStringLiteral("13"), const QString& item = QStringLiteral("W-5")) {
    return crlf({"[TRANSFER]", fixed(id, 10), fixed(from, 4), " " + QString::number(invUid) + " ", fixed(item, 15), " 0",
                 " " + QString::number(qty), fixed(to, 4), "PO1     ", "20261201", "20261203", "CLERK   ", status, " 1", "Y"});
}

class POImports : public ExchangeTest {
protected:
    POImports() : ExchangeTest(true) {}
    void SetUp() override {
        ExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        X::module().InitTable(R::tblInvtXfer, {dataPath});
    }
    bool import(const QString& task, const QString& parameters = {}) {
        return dispatch(task, parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    // Rows of the store's copies: "PO|VENDORCODE|STATUS" and "PO|LineNum|Quantity2Order|Status".
    QStringList heads(const QString& table) {
        return rows(QStringLiteral("SELECT PO, VENDORCODE, STATUS, Store FROM ") + table + QStringLiteral(" ORDER BY PO"));
    }
    QStringList lines(const QString& table) {
        return rows(QStringLiteral("SELECT PO, LineNum, Quantity2Order, Status FROM ") + table +
                    QStringLiteral(" ORDER BY PO, LineNum"));
    }
    QStringList transfers() {
        return rows(QStringLiteral("SELECT XferID, InvUID, QtyOnXfer, Status, Poll FROM INVTXFER ORDER BY XferID, InvUID"));
    }
    bool tableExists(const QString& name) { return M::TableExists(name); }
    // Seeds store 12's copy as the hub holds it.
    void seedCopy() {
        H::module().InitTable(R::tblPOHeader, {dataPath, QStringLiteral("12")});
        L::module().InitTable(R::tblPOLine, {dataPath, QStringLiteral("12")});
        ASSERT_TRUE(M::OpenTable(R::tblPOHeader));
        ASSERT_TRUE(M::OpenTable(R::tblPOLine));
        for (const auto& [po, status] : std::vector<std::pair<QString, QString>>{{"C1", "C"}, {"O1", ""}}) {
            H::module().ClearRecord();
            H::gPOHeaderRec.PO = po, H::gPOHeaderRec.VendorPONum = "V-" + po, H::gPOHeaderRec.VENDORCODE = "OLD";
            H::gPOHeaderRec.STATUS = status, H::gPOHeaderRec.Store = 12;
            ASSERT_TRUE(M::InsertRecord(R::tblPOHeader));
        }
        for (const auto& [po, number, status] :
             std::vector<std::tuple<QString, int, QString>>{{"C1", 1, ""}, {"C1", 2, "X"}, {"O1", 1, ""}}) {
            L::module().ClearRecord();
            L::gPOLineRec.PO = po, L::gPOLineRec.LineNum = qint16(number), L::gPOLineRec.Quantity2Order = 1;
            L::gPOLineRec.InvUID = 470 + number;  // one line per item of an order
            L::gPOLineRec.Status = status;
            ASSERT_TRUE(M::InsertRecord(R::tblPOLine));
        }
    }
};

TEST_P(POImports, AClosedHeadKeepsItsValuesWhileItsLinesAreWrittenIntoTheStoresCopy) {
    seedCopy();
    makeZip(x("STPO121415300012.ZIP"),
            {{"STPO0012.EXP", poHead("C1", 12, "NEW") + poLine("C1", 1, 5) + poLine("C1", 2, 5) + poLine("C1", 3, 5) +
                                  poHead("O1", 12, "NEW") + poLine("O1", 1, 7) + poHead("N1", 12, "NEW") + poLine("N1", 1, 9) +
                                  poHead("", 12, "NONE") + poLine("", 1, 9)}});
    EXPECT_TRUE(import(QStringLiteral("HPORCV")));
    // C1 is closed at the hub; its line 2 too ("X"); its other lines are written.
    EXPECT_EQ(heads("POHeader12"), (QStringList{"C1|OLD|C|12", "N1|NEW||12", "O1|NEW||12"}));
    EXPECT_EQ(lines("POLine12"), (QStringList{"C1|1|5|", "C1|2|1|X", "C1|3|5|", "N1|1|9|", "O1|1|7|"}));
    EXPECT_FALSE(tableExists(QStringLiteral("POHeader0012"))) << "the copy the hub's export reads";
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #0012 Purchase Orders Imported")));
    EXPECT_TRUE(log().contains("HPORCV   Store #0012 Purchase Orders Imported\r\n"));
    EXPECT_TRUE(log().endsWith("HPORCV   Purchase Orders Imported\r\n")) << "the run's own line, last";

    // A purchase request package overwrites whatever the copy holds; after it, the one a road
    // gave the next free name (a stamp and the store: the store's) because it found the
    // first still waiting.
    makeZip(x("STRP0012.ZIP"), {{"STRP0012.EXP", poHead("C1", 12, "REQUEST") + poLine("C1", 2, 8)}});
    makeZip(x("STRP121415300012.ZIP"), {{"STRP0012.EXP", poHead("Z9", 12, "STAMPED")}});
    // Digits that are no store number: reported, left alone, and no table is named by them;
    // a package waits that was not imported, so the run has not done its work.
    makeZip(x("STRP1214153000012.ZIP"), {{"STRP0012.EXP", poHead("Z8", 12, "NO STORE")}});
    EXPECT_FALSE(import(QStringLiteral("HPREQRCV")));
    EXPECT_EQ(heads("POHeader12"), (QStringList{"C1|REQUEST||12", "N1|NEW||12", "O1|NEW||12", "Z9|STAMPED||12"}));
    EXPECT_EQ(lines("POLine12").at(1), QStringLiteral("C1|2|8|"));
    EXPECT_TRUE(shown(QStringLiteral("Store #12 Purchase Orders Imported")));
    EXPECT_FALSE(log().contains(" HPREQRCV Purchase Orders Imported")) << "requests have no line of the run's own";
    EXPECT_EQ(files(xPath), QStringList{"STRP1214153000012.ZIP"});
    EXPECT_TRUE(log().contains("STRP1214153000012.ZIP Not Imported - Its Name Holds No Store Number")) << log().toStdString();
    EXPECT_FALSE(log().contains("STRP121415300012.ZIP Not Imported")) << log().toStdString();
    EXPECT_FALSE(tableExists(QStringLiteral("POHeader1214153000012")));
}

TEST_P(POImports, EveryPackageNameOfTheStoreLandsInTheSameNumberedCopy) {
    makeZip(x("STPO121415300012.ZIP"), {{"STPO0012.EXP", poHead("A1", 12, "ACME") + poLine("A1", 1, 1)}});
    EXPECT_TRUE(import(QStringLiteral("HPORCV"), QStringLiteral("FROMSTORE=0012")));
    makeZip(x("STPO121415310012.ZIP"), {{"STPO0012.EXP", poHead("A2", 12, "ACME")}});
    EXPECT_TRUE(import(QStringLiteral("HPORCV"), QStringLiteral("FROMSTORE=12")));
    makeZip(x("STRP0012.ZIP"), {{"STRP0012.EXP", poHead("A3", 12, "ACME")}});
    EXPECT_TRUE(import(QStringLiteral("HPREQRCV"), QStringLiteral("FROMSTORE=12")));
    EXPECT_EQ(heads("POHeader12"), (QStringList{"A1|ACME||12", "A2|ACME||12", "A3|ACME||12"}));
    EXPECT_EQ(lines("POLine12"), QStringList{"A1|1|1|"});
    EXPECT_EQ(files(xPath), QStringList{});
}

TEST_P(POImports, ForgedStoresAndFailedWritesKeepThePackageWhileTheRestIsStored) {
    seedCopy();
    // F1 names store 13 in store 12's package; G1 is the copy's under another store
    // (the number is unique: its insert fails); W1 is good.
    H::module().ClearRecord();
    H::gPOHeaderRec.PO = "G1", H::gPOHeaderRec.VendorPONum = "V-G1-OLD", H::gPOHeaderRec.Store = 14;
    ASSERT_TRUE(M::InsertRecord(R::tblPOHeader));
    makeZip(x("STPO121415300012.ZIP"), {{"STPO0012.EXP", poHead("F1", 13, "FORGED") + poLine("F1", 1, 1) +
                                                             poHead("G1", 12, "OTHER") + poHead("W1", 12, "GOOD") +
                                                             poLine("W1", 1, 3)}});
    EXPECT_FALSE(import(QStringLiteral("HPORCV")));
    EXPECT_EQ(heads("POHeader12"), (QStringList{"C1|OLD|C|12", "G1|||14", "O1|OLD||12", "W1|GOOD||12"}));
    EXPECT_EQ(lines("POLine12"), (QStringList{"C1|1|1|", "C1|2|1|X", "O1|1|1|", "W1|1|3|"}));
    EXPECT_EQ(files(xPath), QStringList{"STPO0012.ERROR"});
    EXPECT_TRUE(shown(QStringLiteral("No Store #0012 Purchase Orders Imported (3 records failed)")))
        << display.processLines.join(" | ").toStdString();
    EXPECT_TRUE(log().contains("PO [F1      ] is of store 13, not of store 0012 - refused")) << log().toStdString();
    EXPECT_TRUE(log().contains("PO [G1      ] Insert Failed")) << log().toStdString();

    // A transfer line from another store than the package's.
    makeZip(x("STXF121415300012.ZIP"), {{"STXF0012.EXP", transferSection("00001X0013", "13", 1, 1, "S") +
                                                             transferSection("00002X0012", "12", 2, 1, "S")}});
    EXPECT_FALSE(import(QStringLiteral("HXFRRCV")));
    EXPECT_EQ(transfers(), QStringList{"00002X0012|2|1|R|"});
    EXPECT_TRUE(log().contains("Transfer [00001X0013] Refused")) << log().toStdString();
}

TEST_P(POImports, ASentTransferIsReceivedAndALineThereIsOverwritten) {
    ASSERT_TRUE(M::OpenTable(R::tblInvtXfer));
    X::module().ClearRecord();
    X::gInvtXferRec.XferID = "00001X0012", X::gInvtXferRec.FromStore = "12", X::gInvtXferRec.ToStore = "13";
    X::gInvtXferRec.InvUID = 1234, X::gInvtXferRec.QtyOnXfer = 1, X::gInvtXferRec.Status = "S", X::gInvtXferRec.Poll = "Y";
    ASSERT_TRUE(M::InsertRecord(R::tblInvtXfer));
    // The block of an older file form is passed over.
    const QByteArray legacy = crlf({"[PO Head]", "PO1", "ACME", "20261201", "1", "2", "3", "[TRANSFER]"});
    makeZip(x("STXF121415300012.ZIP"), {{"STXF0012.EXP", legacy + transferSection("00001X0012", "12", 1234, 5, "S") +
                                                             transferSection("00002X0012", "0012", 77, 2.5, "C")}});
    EXPECT_TRUE(import(QStringLiteral("HXFRRCV"))) << display.allActivity.join(" | ").toStdString();
    EXPECT_EQ(transfers(), (QStringList{"00001X0012|1234|5|R|", "00002X0012|77|2.5||"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #0012 Completed Transfers Imported")));

    // A package of "[PO Head]" blocks only stores nothing and is kept.
    makeZip(x("STXF121415310012.ZIP"), {{"STXF0012.EXP", crlf({"[PO Head]", "PO1", "ACME", "20261201", "1", "2", "3", "4"})}});
    EXPECT_FALSE(import(QStringLiteral("HXFRRCV")));
    EXPECT_EQ(files(xPath), QStringList{"STXF0012.ERROR"});
}

// A run killed between a package's commit and its note in the book of packages taken meets
// the very packages again unnoted: orders, requests and transfers applied again end as once,
// every column of every row.
TEST_P(POImports, PackagesAppliedAgainUnnotedEndAsOnce) {
    seedCopy();
    const std::vector<std::pair<QString, QByteArray>> packages{
        {"STPO121415300012.ZIP", poHead("C1", 12, "NEW") + poLine("C1", 1, 5) + poHead("N1", 12, "NEW") + poLine("N1", 1, 9)},
        {"STRP0012.ZIP", poHead("R1", 12, "REQUEST") + poLine("R1", 2, 8)},
        {"STXF121415300012.ZIP", transferSection("00001X0012", "12", 1234, 5, "S") +
                                     transferSection("00002X0012", "0012", 77, 2.5, "C", "  13")},
    };
    const auto place = [&] {
        for (const auto& [name, payload] : packages)
            makeZip(x(name), {{name.left(4) + QStringLiteral("0012.EXP"), payload}});
    };
    const auto whole = [&] {
        QStringList out;
        for (const char* t : {"POHeader12", "POLine12", "INVTXFER"})
            for (const QString& row : rows(QStringLiteral("SELECT * FROM ") + QLatin1String(t))) out << QLatin1String(t) + row;
        out.sort();
        return out;
    };
    const auto importAll = [&] {
        return import(QStringLiteral("HPORCV")) && import(QStringLiteral("HPREQRCV")) && import(QStringLiteral("HXFRRCV"));
    };
    place();
    ASSERT_TRUE(importAll()) << log().toStdString();
    const QStringList once = whole();
    for (const QString& book : QDir(dataPath).entryList({QStringLiteral("ZIPTAKEN*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(dataPath + QLatin1Char('/') + book));
    place();
    EXPECT_TRUE(importAll()) << log().toStdString();
    EXPECT_EQ(whole(), once);
    EXPECT_EQ(files(xPath), QStringList{});
}

// A store's transfer to the hub that the hub has received (all or part), sent again by the
// store (Send Again puts its completed lines back to "S"): a line received whole stays
// completed, one received in part waits only for the rest (what came in kept on it), both
// shown and logged; a line not received yet, and a line for another store, are written over
// as before; another store's transfer with the same PO number received at the hub is not
// this line's. So in a page and record by record.
TEST_P(POImports, ALineTheHubReceivedIsNeverOfferedForReceiptAgain) {
    auto& common = zolDBRK_Common::gCommonRec;
    const qint32 storeBefore = common.StoreNumber;
    const auto restore = qScopeGuard([&] { common.StoreNumber = storeBefore; });
    common.StoreNumber = 1;  // the hub's own store: its receipts are in POHistory1
    zolDBRK_POHistory::module().InitTable(R::tblPOHistory, {dataPath, QStringLiteral("1")});
    ASSERT_TRUE(M::OpenTable(R::tblPOHistory));
    ASSERT_TRUE(M::OpenTable(R::tblInvtXfer));
    struct Round {
        const char* name;
        bool refusedLine;
    };
    for (const Round& round : {Round{"a page", false}, Round{"record by record", true}}) {
        SCOPED_TRACE(round.name);
        exec(QStringLiteral("DELETE FROM INVTXFER"));
        exec(QStringLiteral("DELETE FROM POHistory1"));
        QFile::remove(dataPath + QStringLiteral("/PELLLOG.ZOL"));
        display.allActivity.clear();
        display.processLines.clear();
        // As the hub left store 12's lines when it received them: 5 of 5, 3 of 7, one line
        // still waiting, and a line for store 13 the hub only recorded.
        for (const auto& [uid, received, onXfer, to, status] :
             {std::tuple{700, 5, 5, "   1", "C"}, {701, 3, 7, "   1", "C"}, {702, 0, 2, "   1", "R"}, {703, 0, 6, "  13", "C"}})
            exec(storeImportTest::transferLineInsert("00004X0012", "  12", to, uid, received, onXfer, status));
        int unique = 0;
        for (const auto& [uid, qty, arCode] :
             {std::tuple{700, 5, "00004X0012"}, {701, 3, "00004X0012"}, {702, 2, "00004X0112"}, {703, 6, "00004X0112"}})
            exec(storeImportTest::receiptRowInsert("POHistory1", "00004X12", uid, qty, "12", arCode, ++unique));
        // Sent again: as store 12 holds them, nothing received; the waiting line's quantity
        // changed.
        // A refused line first sends the page back before it wrote anything: every line is
        // then saved record by record.
        QByteArray payload = round.refusedLine ? transferSection("00005X0013", "13", 704, 1, "S", "1", "ITEM-704") : "";
        payload += transferSection("00004X0012", "12", 700, 5, "S", "1", "ITEM-700") +
                   transferSection("00004X0012", "12", 701, 7, "S", "1", "ITEM-701") +
                   transferSection("00004X0012", "12", 702, 4, "S", "1", "ITEM-702") +
                   transferSection("00004X0012", "12", 703, 6, "S", "13", "ITEM-703");
        makeZip(x("STXF121415300012.ZIP"), {{"STXF0012.EXP", payload}});
        EXPECT_EQ(import(QStringLiteral("HXFRRCV")), !round.refusedLine) << display.allActivity.join(" | ").toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT InvUID, CAST(QtyReceived AS REAL), CAST(QtyOnXfer AS REAL), Status FROM "
                                      "INVTXFER ORDER BY InvUID")),
                  (QStringList{"700|5|5|C", "701|3|7|R", "702|0|4|R", "703|0|6|R"}));
        const QString logged = QString::fromLatin1(log());
        for (const char* text : {"Transfer InvtXfer[00004X0012] ITEM-700 Already Received Here: Not Received Again",
                                 "Transfer InvtXfer[00004X0012] ITEM-701 Received Here 3 of 7: Only The Rest Pending Receive"}) {
            EXPECT_EQ(display.allActivity.count(QLatin1String(text)), 1) << text;
            EXPECT_TRUE(logged.contains(QLatin1String(text))) << text << "\n" << logged.toStdString();
        }
        for (const char* item : {"ITEM-702", "ITEM-703"})
            EXPECT_FALSE(logged.contains(QLatin1String(item))) << logged.toStdString();
        EXPECT_EQ(files(xPath), round.refusedLine ? QStringList{"STXF0012.ERROR"} : QStringList{});
        for (const QString& f : files(xPath)) QFile::remove(x(f));
    }
}

// ---- A package killed half way ----------------------------------------------------------------

TEST_P(POImports, AKilledPackageLeavesTheCopyAsBeforeAndTheZipInPlace) {
    seedCopy();
    QByteArray payload;
    for (int i = 0; i < 1500; ++i) {
        const QString po = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
        payload += poHead(po, 12, "KILLED") + poLine(po, 1, i);
    }
    payload += poHead("O1", 12, "CHANGED");
    makeZip(x("STPO121509000012.ZIP"), {{"STPO0012.EXP", payload}});
    const QStringList headsBefore = heads("POHeader12"), linesBefore = lines("POLine12");
    const QByteArray zip = zolTest::readAll(x("STPO121509000012.ZIP"));

    ASSERT_TRUE(killHubImportHalfWay(QStringLiteral("HPORCV")));
    EXPECT_EQ(heads("POHeader12"), headsBefore) << "no head of the killed package stays";
    EXPECT_EQ(lines("POLine12"), linesBefore);
    EXPECT_EQ(zolTest::readAll(x("STPO121509000012.ZIP")), zip) << "the package for the next run";

    EXPECT_TRUE(import(QStringLiteral("HPORCV")));
    EXPECT_EQ(heads("POHeader12").size(), 1502);
    EXPECT_EQ(files(xPath), QStringList{});
}

ZOL_ON_EVERY_ENGINE(POImports);

}  // namespace
