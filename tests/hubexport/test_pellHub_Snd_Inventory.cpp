// HINVTSND: per store the marked items as packed records (HBIV), their notes (HBIN) and
// their first alternate vendor (HBAV) as text sections, each zipped under its stamped
// name; the send marks reset only at the last store of a run over every store, only for
// the items every store received, and only once the item zip was made.
#include "hubExportFixture.h"
#include "zolPutAside.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"

#include <QSqlQuery>

using namespace hubExportTest;
namespace I = zolDBRK_Inventory;
namespace InvVendors = zolDBRK_Inventory_Vendors;
namespace N = zolDBRK_Notes;

namespace {

// Raises the cancel flag when a chosen activity line shows.
class StoppingDisplay : public RecordingDisplay {
public:
    // The line is recorded before the hook runs, so a test that acts in the hook still finds that
    // line in the recording.
    void addActivity(const QString& line) override {
        RecordingDisplay::addActivity(line);
        if (onActivity) onActivity(line);
    }
    // Empty unless a test sets it. It runs inside the addActivity call, so whatever it does to the
    // database or the cancel flag takes effect while the export is between two steps.
    std::function<void(const QString&)> onActivity;
};

// Each test fills the tables through the helpers, runs HINVTSND with dispatch, then reads back the
// zips, the display lines and the Poll marks. The base fixture is shared state: dataPath holds the
// tables, outPath the exports.
class InventoryExport : public HubExportTest {
protected:
    // When the base class skips the test, nothing below may run: the display is not installed and
    // previous stays null, which TearDown relies on.
    void SetUp() override {
        HubExportTest::SetUp();
        if (IsSkipped()) return;
        pellTables::gp_RegisterAll();
        I::module().reset();
        InvVendors::module().reset();
        N::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);  // the hub is store 1
        zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
        // The store text "1" selects the item table that polls() later reads directly as invt1.
        I::InitTable(R::tblInventory, dataPath, QStringLiteral("1"));
        InvVendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("1"));
        N::module().InitTable(R::tblNotes, {dataPath});
        // The former display is kept because stopping is a member of this fixture and dies with
        // it; TearDown must put the old one back first.
        previous = pellDisplay::install(&stopping);
    }
    void TearDown() override {
        // After a skip previous was never filled, so installing it would replace the current
        // display with null.
        if (!IsSkipped()) pellDisplay::install(previous);
        HubExportTest::TearDown();
    }
    // Adds rows without clearing the table, so a test that changes its set of stores has to delete
    // the old rows itself. Numbers are padded on the left to four characters: 12 is stored as two
    // blanks and "12".
    void stores(std::initializer_list<int> numbers) {
        for (int n : numbers)
            M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) VALUES (?, 0, 0, 0, 0)"),
                       {QString::number(n).rightJustified(4, QLatin1Char(' '))});
    }
    // Clearing the shared record first keeps values of the previous item out of this one. The
    // ASSERT leaves only this helper when an insert fails; the calling test is marked failed but
    // runs on.
    void item(int recordNum, const QString& sl, const QString& poll, const QString& notes = QStringLiteral("N")) {
        I::ClearRecord();
        I::gInventoryRec.RecordNum = recordNum;
        I::gInventoryRec.SL = sl;
        I::gInventoryRec.ItemID = QStringLiteral("ID-") + sl;
        I::gInventoryRec.Description = QStringLiteral("Item ") + sl;
        I::gInventoryRec.Price = 12345;
        I::gInventoryRec.Poll = poll;
        I::gInventoryRec.Notes = notes;
        I::gInventoryRec.LocFront = I::gInventoryRec.LocBack = sl;
        ASSERT_TRUE(M::DBOperation(R::tblInventory, opInsert, 0));
    }
    // Cost is a whole number with four implied decimals: the 125000 given for ACME is expected in
    // the vendors file as 12.5.
    void vendor(int recordNum, const QString& ap, const QString& catalog, qint64 cost) {
        InvVendors::ClearRecord();
        InvVendors::gInventoryVendorsRec.RecordNum = recordNum;
        InvVendors::gInventoryVendorsRec.APCode = ap;
        InvVendors::gInventoryVendorsRec.ItemID = QStringLiteral("V-") + ap;
        InvVendors::gInventoryVendorsRec.CatalogID = catalog;
        InvVendors::gInventoryVendorsRec.Cost = cost;
        ASSERT_TRUE(M::DBOperation(R::tblInventoryVendors, opInsert, 0));
    }
    // The record is not cleared here as it is for items and vendors, so all five fields are set on
    // each call. The file code tells item notes ("I") from others that share the same reference.
    void note(const QString& ref, const QString& line, const QString& text, const QString& file = QStringLiteral("I")) {
        N::gNotesRec.FILECODE = file;
        N::gNotesRec.REFCODE = ref;
        N::gNotesRec.LINENUM = line;
        N::gNotesRec.NOTEWIDTH = 60;
        N::gNotesRec.NOTETEXT = text;
        ASSERT_TRUE(M::DBOperation(R::tblNotes, opInsert, 0));
    }
    // Gives one text per item, such as "1=N", in record-number order. Poll is trimmed so that
    // blank padding in the column cannot upset a comparison.
    QStringList polls() {
        QStringList out;
        QSqlQuery q(M::goConnection());
        // Plain SQL on the table itself shows what was stored, independent of the module's record
        // buffer.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT RecordNum, Poll FROM invt1 ORDER BY RecordNum")));
        while (q.next()) out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString().trimmed();
        return out;
    }
    QByteArray entry(const QString& code, const QString& store) {
        const auto e = zipEntries(outPath + QLatin1Char('/') + code + stamp() + store + QStringLiteral(".ZIP"));
        // A zip without exactly one entry yields a marker text of 17 bytes, which matches none of
        // the expected contents or sizes, so the comparison fails instead of reading a wrong
        // entry.
        return e.size() == 1 ? e.begin()->second : QByteArray("<no single entry>");
    }
    // Three items: 1 and 2 marked, 3 not; item 2 has notes, item 1 two vendors.
    void catalogue() {
        item(1, QStringLiteral("A1"), QStringLiteral("Y"));
        item(2, QStringLiteral("B2"), QStringLiteral("Y"), QStringLiteral("Y"));
        // Has notes but no mark, so it shows that the mark, not the presence of notes, decides
        // what a normal run sends.
        item(3, QStringLiteral("C3"), QStringLiteral("N"), QStringLiteral("Y"));
        vendor(1, QStringLiteral("ACME"), QStringLiteral("CAT-1"), 125000);
        vendor(1, QStringLiteral("ZETA"), QStringLiteral("CAT-2"), 5000);
        note(QStringLiteral("B2"), QStringLiteral("0001"), QStringLiteral("First line"));
        note(QStringLiteral("B2"), QStringLiteral("0002"), QStringLiteral("Second line"));
        // The reference is the item code padded to eight characters with a suffix after it; an
        // exact match on "B2" would miss this note.
        note(QStringLiteral("B2      UpSell"), QStringLiteral("0001"), QStringLiteral("Upsell"));
        note(QStringLiteral("C3"), QStringLiteral("0001"), QStringLiteral("Unmarked item's note"));
        // Same reference and line number as an item note, told apart by its file code alone. It
        // must not reach the HBIN file.
        note(QStringLiteral("B2"), QStringLiteral("0001"), QStringLiteral("A vendor's note"), QStringLiteral("V"));
    }
    StoppingDisplay stopping;
    pellDisplay* previous = nullptr;
};

TEST_P(InventoryExport, ItemsNotesAndVendorsGoOutAsThePartsOfOneStoreAndTheMarksAreReset) {
    stores({1, 12});  // the hub and one store: the store counter stands at 1
    catalogue();
    dispatch(QStringLiteral("HINVTSND"),
             QStringLiteral("TOSTORE=12 SENDNOTES=Y SENDVEND=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), (QStringList{"HBAV" + stamp() + "0012.ZIP", "HBIN" + stamp() + "0012.ZIP",
                                           "HBIV" + stamp() + "0012.ZIP"}));
    // The closing line lists the parts that were asked for, so SENDNOTES and SENDVEND both show in
    // it.
    EXPECT_TRUE(stopping.processLines.contains(QStringLiteral("Inventory + Notes + Vendors Exported")))
        << stopping.processLines.join(QLatin1Char('|')).toStdString();

    // HBIV: the two marked items, 328 bytes each, in record-number order.
    const QByteArray iv = entry(QStringLiteral("HBIV"), QStringLiteral("0012"));
    // An ASSERT, because the loop below reads at fixed offsets and would run past the end of a
    // shorter file.
    ASSERT_EQ(iv.size(), 2 * 328);
    for (int i = 0; i < 2; ++i) {
        // Records follow each other with no separator: the second starts at byte 328, so its price
        // lies at 328 + 101 = 429.
        const char* r = iv.constData() + i * 328;
        EXPECT_EQ(QByteArray(r, 8), fixed(i == 0 ? "A1" : "B2", 8));
        EXPECT_EQ(QByteArray(r + 8, 25), fixed(i == 0 ? "ID-A1" : "ID-B2", 25));
        EXPECT_EQ(qFromLittleEndian<qint64>(r + 101), 12345) << "Price";
        EXPECT_EQ(QByteArray(r + 154, 1), QByteArray("Y")) << "Poll as it was when written";
        EXPECT_EQ(qFromLittleEndian<qint32>(r + 280), i + 1) << "RecordNum";
        // The item helper does not set this field, so the 1 is a default filled in on the way to
        // the file.
        EXPECT_EQ(qFromLittleEndian<qint16>(r + 127), 1) << "QTYINPACK";
    }
    // HBIN: the notes of the marked item with notes, the reference extending its code too.
    auto noteSection = [](const QByteArray& ref, const QByteArray& line, const QByteArray& text) {
        // The width goes out as a number with a leading blank (" 60"), while the reference and the
        // text are padded to 15 and 500 characters.
        return "[NOTE]\r\nI\r\n" + fixed(ref, 15) + "\r\n" + line + "\r\n 60\r\n" + fixed(text, 500) + "\r\n";
    };
    EXPECT_EQ(entry(QStringLiteral("HBIN"), QStringLiteral("0012")),
              noteSection("B2", "0001", "First line") + noteSection("B2", "0002", "Second line") +
                  noteSection("B2      UpSell", "0001", "Upsell"));
    // HBAV: item 1's first vendor row only; item 2 has none.
    EXPECT_EQ(entry(QStringLiteral("HBAV"), QStringLiteral("0012")),
              "[ALT VENDOR]\r\n 1 \r\n" + fixed("ACME", 15) + "\r\n" + fixed("V-ACME", 25) + "\r\n" + fixed("CAT-1", 25) +
                  "\r\n 12.5 \r\n");
    // The exported records still carry Y while the table now holds N, so the reset came after the
    // writing. Item 3 was N from the start.
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=N"}));
}

// The cases run one after another on the same items. Each must leave the marks as they were, since
// the next one needs them set to have something to send.
TEST_P(InventoryExport, MarksStayWhenTheRunMayNotResetThem) {
    struct Case {
        const char* what;
        std::vector<int> storesRows;
        QString parameters;
    };
    // With stores 12 and 14 beside the hub, a run to store 12 alone does not cover every store, so
    // clearing the marks would deprive store 14 of the items.
    const std::vector<Case> cases = {
        {"a manual store", {1, 12}, QStringLiteral("MANUAL=12")},
        {"a store counter above 1", {1, 12, 14}, QStringLiteral("TOSTORE=12")},
        {"a full send", {1, 12}, QStringLiteral("TOSTORE=12 SENDALL=Y")},
    };

    bool first = true;
    for (const Case& c : cases) {
        // The items go in once only; a second call would insert the same record numbers again.
        if (first) {
            catalogue();
            first = false;
        }
        M::Execute(QStringLiteral("DELETE FROM Stores"));
        // A full send deletes the store's old item exports first.
        zolTest::writeAll(outPath + QStringLiteral("/HBIV0012.OLD"), QByteArray("x"));
        // One call per number, because stores() takes an initializer list and a vector cannot be
        // passed as one.
        for (int s : c.storesRows) stores({s});
        dispatch(QStringLiteral("HINVTSND"), c.parameters + QStringLiteral(" EXPORTPATH=") + outPath);
        EXPECT_TRUE(files(outPath).contains("HBIV" + stamp() + "0012.ZIP")) << c.what;
        // The old file must vanish in the full send only; in the other two cases it has to survive
        // the run.
        EXPECT_EQ(files(outPath).contains(QStringLiteral("HBIV0012.OLD")), !c.parameters.contains(QStringLiteral("SENDALL")))
            << c.what;
        EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=N"})) << c.what;
        // Emptied after each case, or a zip left by the previous one could satisfy the next check
        // for the same name.
        for (const QString& f : files(outPath)) QFile::remove(outPath + QLatin1Char('/') + f);
    }
}

TEST_P(InventoryExport, AFailedZipLeavesTheMarksSet) {
    stores({1, 12});
    catalogue();
    // An unimported plain-named zip that cannot be put aside: the item zip cannot be made.
    ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBIV0012.ZIP"), clock));
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 EXPORTPATH=") + outPath);
    EXPECT_FALSE(files(outPath).contains("HBIV" + stamp() + "0012.ZIP"));
    // Both records, 656 bytes, remain under the plain name although no zip was made.
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBIV0012.EXP")).size(), 2 * 328) << "kept for the next export";
    EXPECT_TRUE(stopping.processLines.contains(QStringLiteral("No Inventory Exported")));
    EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=N"}));
}

TEST_P(InventoryExport, AStopLeavesTheMarksSet) {
    stores({1, 12});
    catalogue();
    // The stop is raised as the store's export is announced, so the run has begun but not finished
    // when the flag is seen.
    stopping.onActivity = [](const QString& line) {
        if (line == QLatin1String("Exporting Inventory")) pellGlobal::RequestStop();
    };
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 SENDNOTES=Y EXPORTPATH=") + outPath);
    EXPECT_TRUE(stopping.processLines.contains(QStringLiteral("No Inventory + Notes Exported")));
    EXPECT_EQ(polls(), (QStringList{"1=Y", "2=Y", "3=N"}));
    EXPECT_EQ(files(outPath), QStringList{}) << "what the stopped store was given is discarded, nothing zipped";
}

TEST_P(InventoryExport, OnlyItemsEveryStoreReceivedLoseTheirMarks) {
    stores({1, 5, 12});  // two stores: the counter stands at 1 for the second
    catalogue();
    writeStoreList("   1\r\n   5\r\n  12\r\n");  // the hub's own line is skipped and not counted
    // Item 3 is marked while the second store is exported: only that store receives it.
    int exporting = 0;
    // The counter moves only on the matching line, once per store exported. At the second store
    // the mark is set before its items are read, which is why that store gets three records and
    // the first only two.
    stopping.onActivity = [&](const QString& line) {
        if (line == QLatin1String("Exporting Inventory") && ++exporting == 2)
            M::Execute(QStringLiteral("UPDATE invt1 SET Poll = 'Y' WHERE RecordNum = 3"));
    };
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("EXPORTPATH=") + outPath);
    // Confirms that the hook saw both stores; otherwise item 3 might never have been marked and
    // the checks below would prove nothing.
    EXPECT_EQ(exporting, 2);
    EXPECT_EQ(entry(QStringLiteral("HBIV"), QStringLiteral("0005")).size(), 2 * 328);
    EXPECT_EQ(entry(QStringLiteral("HBIV"), QStringLiteral("0012")).size(), 3 * 328);
    // The hub is in the store list, yet no zip may be made for it.
    EXPECT_FALSE(files(outPath).join(QLatin1Char(',')).contains(QStringLiteral("0001.ZIP")));
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=Y"})) << "store 5 has not had item 3 yet";
}

// Guards a reset done by ranges of record numbers. Clearing everything from 1 to 9 in one go would
// also take item 4, which store 5 never received.
TEST_P(InventoryExport, MarksGoByRunsOfRecordNumbersThatEveryStoreReceived) {
    stores({1, 5, 12});
    writeStoreList("   5\r\n  12\r\n");
    // 1-3 and 5-9 go to both stores; 4 is marked only while store 12 is exported, 10 is
    // never marked, 11 and 12 to both: the runs around 4 must not take it with them.
    for (int n = 1; n <= 12; ++n)
        item(n, QStringLiteral("S%1").arg(n), n == 4 || n == 10 ? QStringLiteral("N") : QStringLiteral("Y"));
    int exporting = 0;
    stopping.onActivity = [&](const QString& line) {
        if (line == QLatin1String("Exporting Inventory") && ++exporting == 2)
            M::Execute(QStringLiteral("UPDATE invt1 SET Poll = 'Y' WHERE RecordNum = 4"));
    };
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("EXPORTPATH=") + outPath);
    // Twelve items less 4 and 10 leave ten for store 5; store 12 also gets item 4, hence eleven.
    EXPECT_EQ(entry(QStringLiteral("HBIV"), QStringLiteral("0005")).size(), 10 * 328);
    EXPECT_EQ(entry(QStringLiteral("HBIV"), QStringLiteral("0012")).size(), 11 * 328);
    // Only 4 keeps its mark. The N of item 10 was there from the start, so it says nothing about
    // the reset.
    EXPECT_EQ(polls(), (QStringList{"1=N", "2=N", "3=N", "4=Y", "5=N", "6=N", "7=N", "8=N", "9=N", "10=N", "11=N",
                                    "12=N"}));
}

// Asking for vendors as well must not produce a file: without a marked item there is nothing to
// look up vendors for.
TEST_P(InventoryExport, NoMarkedItemSendsNothing) {
    stores({1, 12});
    item(1, QStringLiteral("A1"), QStringLiteral("N"));
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 SENDVEND=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(stopping.processLines.contains(QStringLiteral("No Inventory + Vendors Exported")));
}

TEST_P(InventoryExport, NotesOnlyWithAFullSendZipsTheNotesAlone) {
    stores({1, 12});
    catalogue();
    // An item file of an earlier run is not this run's business: it stays as it was.
    zolTest::writeAll(outPath + QStringLiteral("/HBIV0012.EXP"), QByteArray(328, 'x'));
    // SENDALL=Y lifts the limit to marked items, so the note of unmarked C3 goes out too. It
    // normally deletes old item exports as well, but NOTESONLY=Y has to keep it away from the item
    // file.
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 SENDALL=Y SENDNOTES=Y NOTESONLY=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), (QStringList{"HBIN" + stamp() + "0012.ZIP", "HBIV0012.EXP"}));
    EXPECT_EQ(zolTest::readAll(outPath + QStringLiteral("/HBIV0012.EXP")), QByteArray(328, 'x'));
    EXPECT_TRUE(stopping.processLines.contains(QStringLiteral("Inventory Notes Only Exported")));
    // Every item with notes: B2's three and C3's one.
    EXPECT_EQ(entry(QStringLiteral("HBIN"), QStringLiteral("0012")).count("[NOTE]\r\n"), 4);
}

// The vendors table is named after the store given in FROMSTORE, so a value that is not a number
// leads to no table, and only that part of the export drops out.
TEST_P(InventoryExport, AFromStoreThatIsNoStoreNumberNamesNoTable) {
    stores({1, 12});
    catalogue();
    M::Execute(QStringLiteral("CREATE TABLE Victim (x INTEGER)"));
    dispatch(QStringLiteral("HINVTSND"),
             QStringLiteral("TOSTORE=12 SENDVEND=Y FROMSTORE=1;DROP_TABLE_Victim EXPORTPATH=") + outPath);
    // The item-vendors table cannot be named: the run goes on without the vendors file.
    EXPECT_EQ(files(outPath), QStringList{"HBIV" + stamp() + "0012.ZIP"});
    // The table made above for this check must still exist after the run, whatever the text in the
    // parameter says.
    EXPECT_TRUE(M::TableExists(QStringLiteral("Victim")));
    EXPECT_EQ(entry(QStringLiteral("HBIV"), QStringLiteral("0012")).size(), 2 * 328);
}

// Runs every test above once for each database engine, so the expected bytes and marks have to be
// the same on both.
INSTANTIATE_TEST_SUITE_P(Engines, InventoryExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

}  // namespace
