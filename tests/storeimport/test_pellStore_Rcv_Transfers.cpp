// The store's transfer imports through the dispatcher: HBXF packages of the hub (19
// value lines) and HBXD packages of another store (15), built from their "[TRANSFER]"
// layouts; a known line written over only when a quantity differs.
#include "storeSectionsFixture.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_POHistory.h"

#include <QFile>
#include <tuple>

using namespace storeImportTest;

namespace {

// The values both sections begin with.
QStringList transferValues(const char* xferId, int invUid, const char* qtyOnXfer, const char* toStore,
                           const char* status) {
    return {QString(QLatin1String(xferId)).leftJustified(10), QStringLiteral("   1"), QStringLiteral(" %1 ").arg(invUid),
            QStringLiteral("ITEM-%1").arg(invUid).leftJustified(15), QStringLiteral(" 0"), QLatin1String(qtyOnXfer),
            QString(QLatin1String(toStore)).leftJustified(4), QStringLiteral("PO'1").leftJustified(8), QStringLiteral("20261215"),
            QStringLiteral("20261216"), QStringLiteral("CLERK").leftJustified(8), QLatin1String(status),
            QStringLiteral(" 1")};
}

QByteArray hubLine(const char* xferId, int invUid, const char* qty, const char* status) {
    QStringList v = transferValues(xferId, invUid, qty, "  12", status);
    v << QStringLiteral(" 0") << QStringLiteral("Caf\u00e9 cr\u00e8me 'fine'").leftJustified(30)
      << QStringLiteral("Sub").leftJustified(20) << QStringLiteral("001").leftJustified(11)
      << QStringLiteral("ACME").leftJustified(15) << QStringLiteral("Y");
    return section("HBXF", QStringLiteral("TRANSFER"), v);
}

QByteArray directLine(const char* xferId, int invUid, const char* qty, const char* toStore) {
    QStringList v = transferValues(xferId, invUid, qty, toStore, "D");
    v[2] = QStringLiteral(" %1").arg(invUid);
    v << QStringLiteral("Y") << QStringLiteral("DIRECT").leftJustified(23);
    return section("HBXD", QStringLiteral("TRANSFER"), v);
}

}  // namespace

class Transfers : public SectionImportTest {
protected:
    void SetUp() override {
        SectionImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zolDBRK_InvtXfer::module().InitTable(R::tblInvtXfer, {dataPath});
    }
    QStringList lines() {
        return select(QStringLiteral("SELECT XferID, InvUID, ToStore, CAST(QtyOnXfer AS REAL), Status, Poll, Spare2, "
                                     "SCode, PO FROM INVTXFER ORDER BY XferID, InvUID"));
    }
    void package(const char* code, const QByteArray& payload, const char* stamp = "12171430") {
        makeZip(in(QLatin1String(code) + QLatin1String(stamp) + QStringLiteral("0012.ZIP")),
                {{QLatin1String(code) + QStringLiteral("0012.EXP"), payload}});
    }
};

TEST_P(Transfers, TheHubsLinesAreReceivedAndWrittenOverOnlyWhenAQuantityDiffers) {
    const QByteArray sent = hubLine("00001X0001", 1234, " 5", "S") + hubLine("00001X0001", 1235, " 2.5", "T");
    struct Step {
        const char* what;
        QByteArray payload;
        QStringList want;
    };
    const std::vector<Step> steps = {
        {"\"S\" stored as \"R\", \"T\" kept", sent,
         {"00001X0001|1234|  12|5|R||Y|CLERK|PO'1", "00001X0001|1235|  12|2.5|T||Y|CLERK|PO'1"}},
        {"delivered again: the same quantities, nothing written", sent,
         {"00001X0001|1234|  12|5|R||Y|LOCAL|PO'1", "00001X0001|1235|  12|2.5|T||Y|LOCAL|PO'1"}},
        {"another quantity on transfer: the line written over, the PO's apostrophe kept", hubLine("00001X0001", 1234, " 7", "S"),
         {"00001X0001|1234|  12|7|R||Y|CLERK|PO'1", "00001X0001|1235|  12|2.5|T||Y|LOCAL|PO'1"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        package("HBXF", s.payload);
        EXPECT_TRUE(import12("SXFRRCV"));
        EXPECT_EQ(lines(), s.want);
        EXPECT_EQ(entries(inPath), QStringList());
        EXPECT_EQ(display.processLines.last(), QStringLiteral("Transfers Imported"));
        exec(QStringLiteral("UPDATE INVTXFER SET SCode = 'LOCAL'"));
    }
}

TEST_P(Transfers, ADirectLineIsReceivedOnlyByItsReceivingStore) {
    const QByteArray sent = directLine("00002X0007", 500, " 3", "12") + directLine("00002X0007", 501, " 1", "0012");
    const QStringList received{"00002X0007|500|  12|3|R|Y|DIRECT|CLERK|PO'1", "00002X0007|501|  12|1|R|Y|DIRECT|CLERK|PO'1"};
    package("HBXD", sent);
    // Delivered again as the very bytes (a zip made anew in another second holds other times).
    const QString zip = in(QStringLiteral("HBXD121714300012.ZIP"));
    const QByteArray bytes = zolTest::readAll(zip);
    EXPECT_TRUE(import12("SXFDRCV"));
    EXPECT_EQ(lines(), received) << "status \"R\" whatever was sent; poll and mark kept";
    EXPECT_EQ(shown(QStringLiteral("Saved")), QStringList(2, QStringLiteral("Transfer InvtXfer[00002X0007] Saved")));
    EXPECT_EQ(entries(inPath), QStringList());
    // Delivered twice: the very package is removed, its lines as the store has them since.
    exec(QStringLiteral("UPDATE INVTXFER SET SCode = 'KEPT'"));
    display.allActivity.clear();
    ASSERT_TRUE(zolTest::writeAll(zip, bytes));
    EXPECT_TRUE(import12("SXFDRCV"));
    EXPECT_EQ(select(QStringLiteral("SELECT DISTINCT SCode FROM INVTXFER")), QStringList{"KEPT"});
    EXPECT_EQ(shown(QStringLiteral("Saved")), QStringList());
    EXPECT_TRUE(log().contains("HBXD121714300012.ZIP Imported Before - Removed"));
    EXPECT_EQ(entries(inPath), QStringList());
    exec(QStringLiteral("UPDATE INVTXFER SET SCode = 'CLERK'"));

    package("HBXD", directLine("00003X0007", 600, " 1", "7") + directLine("00003X0007", 601, " 1", " 12"), "12171431");
    EXPECT_FALSE(import12("SXFDRCV"));
    EXPECT_EQ(lines().size(), 3) << "the line for store 12 taken, the one for store 7 not";
    EXPECT_EQ(select(QStringLiteral("SELECT InvUID FROM INVTXFER WHERE XferID = '00003X0007'")), QStringList{"601"});
    EXPECT_TRUE(log().contains("Transfer InvtXfer[00003X0007] Refused: for Store #7, not this store"));
    EXPECT_EQ(entries(inPath), QStringList{"HBXD0012.ERROR"});
    EXPECT_EQ(display.processLines.last(), QStringLiteral("No Transfers Direct Imported (1 record failed)"));
}

// A line held here otherwise than it is sent (deleted here, made Active by an old receipt
// at 0) is written again when the transfer comes again: a transfer sent again repairs a
// line this store does not hold as received.
TEST_P(Transfers, ALineNotHeldAsSentIsRepairedWhenSentAgain) {
    const QByteArray sent = directLine("00002X0007", 500, " 3", "12");
    package("HBXD", sent);
    ASSERT_TRUE(import12("SXFDRCV"));
    const char* stamps[] = {"12171431", "12171432"};
    int k = 0;
    for (const char* status : {"X", "A"}) {
        SCOPED_TRACE(status);
        exec(QStringLiteral("UPDATE INVTXFER SET Status = '%1'").arg(QLatin1String(status)));
        package("HBXD", sent, stamps[k++]);
        EXPECT_TRUE(import12("SXFDRCV"));
        EXPECT_EQ(select(QStringLiteral("SELECT Status FROM INVTXFER")), QStringList{"R"});
    }
}

// Lines go a page at a time: new lines as whole pages; a page with another store's line in
// its middle saved again line by line, that line alone refused and each line's "Saved" or
// refusal shown in its turn.
TEST_P(Transfers, NewLinesGoAsWholePagesAndARefusedLineIsRefusedAlone) {
    QByteArray many;
    for (int n = 1; n <= 2500; ++n) many += directLine("00004X0007", n, " 1", "12");
    package("HBXD", many);
    int pages = 0;
    pellStore_Rcv_Frame::setPageWrittenHook([&] { ++pages; });
    EXPECT_TRUE(import12("SXFDRCV"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(select(QStringLiteral("SELECT COUNT(*) FROM INVTXFER WHERE Status = 'R'")), QStringList{"2500"});

    display.allActivity.clear();
    pages = 0;
    package("HBXD",
            directLine("00005X0007", 1, " 1", "12") + directLine("00005X0007", 2, " 1", "7") +
                directLine("00005X0007", 3, " 1", "12") + directLine("00004X0007", 1, " 1", "12"),  // already there
            "12171431");
    EXPECT_FALSE(import12("SXFDRCV"));
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(select(QStringLiteral("SELECT InvUID FROM INVTXFER WHERE XferID = '00005X0007' ORDER BY InvUID")),
              (QStringList{"1", "3"}));
    QStringList order;
    for (const QString& l : display.allActivity)
        if (l.startsWith(QLatin1String("Transfer InvtXfer["))) order << l.trimmed();
    EXPECT_EQ(order, (QStringList{"Transfer InvtXfer[00005X0007] Saved",
                                  "Transfer InvtXfer[00005X0007] Refused: for Store #7, not this store",
                                  "Transfer InvtXfer[00005X0007] Saved", "Transfer InvtXfer[00004X0007] Saved"}));
}

// A line a page's batch inserts holds every column, to the character, as the same line saved
// alone (a page with a refused line in it is saved line by line).
TEST_P(Transfers, ALineABatchWritesHoldsEveryColumnAsALineSavedAlone) {
    package("HBXD", directLine("00008X0007", 1, " 1", "12") + directLine("00008X0007", 2, " 2.5", "12"));
    ASSERT_TRUE(import12("SXFDRCV"));
    package("HBXD",
            directLine("00009X0007", 1, " 1", "12") + directLine("00009X0007", 3, " 1", "7") +
                directLine("00009X0007", 2, " 2.5", "12"),
            "12171431");
    EXPECT_FALSE(import12("SXFDRCV"));
    // The layout's columns (a server's table also has a row identity of its own).
    const zolDBRK_Frame::TableModule& m = zolDBRK_InvtXfer::module();
    QStringList columns;
    for (int i = 0; i < m.fieldCount(); ++i) columns << m.columnName(i);
    const auto rowsOf = [&](const char* xferId) {
        QSqlQuery q(M::goConnection());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM INVTXFER WHERE XferID = '%1' ORDER BY InvUID").arg(QLatin1String(xferId))));
        QStringList out;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) {
                const QString name = q.record().fieldName(i);
                if (!columns.contains(name, Qt::CaseInsensitive) || name.compare(QLatin1String("XferID"), Qt::CaseInsensitive) == 0)
                    continue;
                cols << QLatin1Char('[') + q.value(i).toString() + QLatin1Char(']');
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList batched = rowsOf("00008X0007");
    ASSERT_EQ(batched.size(), 2);
    EXPECT_EQ(batched, rowsOf("00009X0007"));
}

// A transfer sent again after this store received it, from the hub (HBXF) or from the
// other store (HBXD): a line received whole is left as it is, one received in part waits
// only for the rest (its received quantity kept), and both are shown and logged. A line
// not received yet is written over as before; the receipt of another store's transfer with
// the same PO number is not this line's.
TEST_P(Transfers, ALineReceivedHereIsNeverOfferedForReceiptAgain) {
    zolDBRK_POHistory::module().InitTable(R::tblPOHistory, {dataPath, QStringLiteral("12")});
    const auto line = [](const char* code, int uid, const char* qty) {
        return QLatin1String(code) == QLatin1String("HBXF") ? hubLine("00004X0007", uid, qty, "S")
                                                            : directLine("00004X0007", uid, qty, "12");
    };
    for (const char* code : {"HBXF", "HBXD"}) {
        SCOPED_TRACE(code);
        exec(QStringLiteral("DELETE FROM INVTXFER"));
        exec(QStringLiteral("DELETE FROM POHistory12"));
        QFile::remove(dataPath + QStringLiteral("/PELLLOG.ZOL"));
        display.allActivity.clear();
        // As store 12 left the lines when it received them: 5 of 5, 3 of 7, and one line
        // still waiting.
        for (const auto& [uid, received, onXfer, status] :
             {std::tuple{700, 5, 5, "C"}, {701, 3, 7, "C"}, {702, 0, 2, "R"}})
            exec(transferLineInsert("00004X0007", "   7", "  12", uid, received, onXfer, status));
        int unique = 0;
        for (const auto& [uid, qty, arCode] :
             {std::tuple{700, 5, "00004X0007"}, {701, 3, "00004X0007"}, {702, 2, "00004X0107"}})
            exec(receiptRowInsert("POHistory12", "00004X07", uid, qty, "7", arCode, ++unique));
        // Sent again: as the sending store holds them, nothing received; the waiting line's
        // quantity changed.
        package(code, line(code, 700, " 5") + line(code, 701, " 7") + line(code, 702, " 4"));
        EXPECT_TRUE(import12(QLatin1String(code) == QLatin1String("HBXF") ? "SXFRRCV" : "SXFDRCV"));
        EXPECT_EQ(select(QStringLiteral("SELECT InvUID, CAST(QtyReceived AS REAL), CAST(QtyOnXfer AS REAL), Status FROM "
                                        "INVTXFER ORDER BY InvUID")),
                  (QStringList{"700|5|5|C", "701|3|7|R", "702|0|4|R"}));
        const QString logged = QString::fromLatin1(log());
        for (const char* text : {"Transfer InvtXfer[00004X0007] ITEM-700 Already Received Here: Not Received Again",
                                 "Transfer InvtXfer[00004X0007] ITEM-701 Received Here 3 of 7: Only The Rest Pending Receive"}) {
            EXPECT_EQ(shown(QLatin1String(text)).size(), 1) << text;
            EXPECT_TRUE(logged.contains(QLatin1String(text))) << text << "\n" << logged.toStdString();
        }
        EXPECT_FALSE(logged.contains(QLatin1String("ITEM-702"))) << logged.toStdString();
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Transfers, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
