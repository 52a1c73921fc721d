// The notes sent with items (HINVTSND, HBIN) and customers (HNAMESND, HBNN) are read a
// page of codes at a time; the sections must come out exactly as a walk along the notes
// key gives them: an item's own notes from line "0001", then those whose reference
// extends the (blank-padded) item code, never a neighbour's whose code merely begins the
// same; a customer's notes only when line "0001" is there.
#include "hubSectionsFixture.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Store.h"

using namespace hubExportTest;
namespace I = zolDBRK_Inventory;
namespace Nm = zolDBRK_Names;

class NotePages : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        I::module().reset();
        zolDBRK_Inventory_Vendors::module().reset();
        Nm::module().reset();
        zolDBRK_Common::module().setFieldValue(QStringLiteral("StoreNumber"), 1);
        zolDBRK_Store::module().InitTable(R::tblStore, {dataPath});
        I::InitTable(R::tblInventory, dataPath, QStringLiteral("1"));
        zolDBRK_Inventory_Vendors::InitTable(R::tblInventoryVendors, dataPath, QStringLiteral("1"));
        Nm::module().InitTable(R::tblNames, {dataPath});
    }
    void item(int recordNum, const QString& sl, const QString& notes = QStringLiteral("Y")) {
        I::ClearRecord();
        I::gInventoryRec.RecordNum = recordNum;
        I::gInventoryRec.SL = sl;
        I::gInventoryRec.ItemID = QStringLiteral("ID-") + QString::number(recordNum);
        I::gInventoryRec.Description = QStringLiteral("Item ") + sl;
        I::gInventoryRec.Poll = QStringLiteral("Y");
        I::gInventoryRec.Notes = notes;
        ASSERT_TRUE(M::DBOperation(R::tblInventory, opInsert, 0));
    }
    void customer(qint32 id, const QString& code) {
        Nm::ClearRecord();
        Nm::gNamesRec.NameID = id;
        Nm::module().setFieldValue(QStringLiteral("ARCode"), code);
        Nm::module().setFieldValue(QStringLiteral("LASTNAME"), QStringLiteral("Name ") + code);
        Nm::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("Y"));
        ASSERT_TRUE(M::DBOperation(R::tblNames, opInsert, 0));
    }
    // An item's "[NOTE]" section: the width in Str form.
    static QByteArray itemNote(const QByteArray& ref, const QByteArray& line, const QByteArray& text) {
        return "[NOTE]\r\nI\r\n" + fixedBytes(ref, 15) + "\r\n" + line + "\r\n 60\r\n" + fixedBytes(text, 500) + "\r\n";
    }
    // The sections as short lines, for a readable failure.
    static std::string readable(const QByteArray& payload) {
        QStringList lines;
        for (const QByteArray& l : payload.split('\n')) lines << QString::fromLatin1(l).trimmed() + QLatin1Char('~') + QString::number(l.size());
        return lines.join(QLatin1Char('|')).toStdString();
    }
    QByteArray storeEntry(const QString& code) {
        const auto e = zipEntries(outPath + QLatin1Char('/') + code + stamp() + QStringLiteral("0012.ZIP"));
        return e.size() == 1 ? e.begin()->second : QByteArray("<no single entry>");
    }
    void oneStore() {
        for (int n : {1, 12})
            M::Execute(QStringLiteral("INSERT INTO Stores (StoreNumber, MaxTrys, Attempts, Hub, Port) VALUES (?, 0, 0, 0, 0)"),
                       {QString::number(n).rightJustified(4, QLatin1Char(' '))});
    }
};

TEST_P(NotePages, AnItemsNotesAreItsOwnThenTheReferencesThatExtendItsCode) {
    oneStore();
    // Codes that begin alike, an apostrophe, a code in lower case, an item flagged with
    // notes that has none, an item not flagged.
    item(1, QStringLiteral("B2"));
    item(2, QStringLiteral("O'NEIL"));
    item(3, QStringLiteral("1234567"));
    item(4, QStringLiteral("12345678"));
    item(5, QStringLiteral("NONE"));
    item(6, QStringLiteral("c3"));
    item(7, QStringLiteral("B2X"), QStringLiteral("N"));
    item(8, QStringLiteral("ZZ"));
    note(QStringLiteral("I"), QStringLiteral("B2"), QStringLiteral("0002"), QStringLiteral("Second"));
    note(QStringLiteral("I"), QStringLiteral("B2"), QStringLiteral("0001"), QStringLiteral("First"));
    note(QStringLiteral("I"), QStringLiteral("B2"), QStringLiteral("0000"), QStringLiteral("Before line one"));
    note(QStringLiteral("I"), QStringLiteral("B2      UpSell"), QStringLiteral("0001"), QStringLiteral("Upsell"));
    note(QStringLiteral("I"), QStringLiteral("B2X"), QStringLiteral("0001"), QStringLiteral("Not B2's"));
    note(QStringLiteral("I"), QStringLiteral("O'NEIL"), QStringLiteral("0001"), QStringLiteral("Apostrophe"));
    note(QStringLiteral("I"), QStringLiteral("1234567"), QStringLiteral("0001"), QStringLiteral("Seven"));
    note(QStringLiteral("I"), QStringLiteral("12345678"), QStringLiteral("0001"), QStringLiteral("Eight"));
    note(QStringLiteral("I"), QStringLiteral("123456789"), QStringLiteral("0001"), QStringLiteral("Nine extends eight"));
    note(QStringLiteral("I"), QStringLiteral("C3"), QStringLiteral("0001"), QStringLiteral("Case"));
    note(QStringLiteral("N"), QStringLiteral("ZZ"), QStringLiteral("0001"), QStringLiteral("A customer's"));
    note(QStringLiteral("V"), QStringLiteral("NONE"), QStringLiteral("0001"), QStringLiteral("A vendor's"));
    int attached = 0;
    display.onActivity = [&](const QString& line) {
        if (line.trimmed() == QLatin1String("Notes Attached")) ++attached;
    };
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 SENDNOTES=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(readable(storeEntry(QStringLiteral("HBIN"))), readable(itemNote("B2", "0001", "First") + itemNote("B2", "0002", "Second") +
                  itemNote("B2      UpSell", "0001", "Upsell") +
                  itemNote("1234567", "0001", "Seven") + itemNote("12345678", "0001", "Eight") +
                  itemNote("123456789", "0001", "Nine extends eight") + itemNote("C3", "0001", "Case")));
    // Every flagged item: the keyed read of those without notes of their own (O'NEIL, whose
    // code keeps a blank for its apostrophe, NONE, ZZ) meets a later note all the same.
    EXPECT_EQ(attached, 7);
}

TEST_P(NotePages, ItemNotesOnBothSidesOfAPageBoundaryGoWithTheirItems) {
    oneStore();
    // The export reads 5000 items a page: the two items with notes sit either side.
    M::BeginTrans();
    for (int i = 1; i <= 5001; ++i)
        item(i, i == 5000 ? QStringLiteral("PAGE") : i == 5001 ? QStringLiteral("PAGEEND") : QStringLiteral("X") + QString::number(i),
             i >= 5000 ? QStringLiteral("Y") : QStringLiteral("N"));
    M::EndTrans();
    note(QStringLiteral("I"), QStringLiteral("PAGE"), QStringLiteral("0001"), QStringLiteral("Page one"));
    note(QStringLiteral("I"), QStringLiteral("PAGE    TWO"), QStringLiteral("0001"), QStringLiteral("Extends PAGE"));
    note(QStringLiteral("I"), QStringLiteral("PAGEEND"), QStringLiteral("0001"), QStringLiteral("Page two"));
    note(QStringLiteral("I"), QStringLiteral("PAGEEND"), QStringLiteral("0002"), QStringLiteral("Page two, line two"));
    dispatch(QStringLiteral("HINVTSND"), QStringLiteral("TOSTORE=12 SENDALL=Y SENDNOTES=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(readable(storeEntry(QStringLiteral("HBIN"))), readable(itemNote("PAGE", "0001", "Page one") +
                                                      itemNote("PAGE    TWO", "0001", "Extends PAGE") +
                                                      itemNote("PAGEEND", "0001", "Page two") +
                                                      itemNote("PAGEEND", "0002", "Page two, line two")));
}

TEST_P(NotePages, ACustomersNotesAreItsOwnFromLineOneWhateverTheCaseOrBlanks) {
    writeStoreList("  12\r\n");
    customer(1, QStringLiteral("AB"));
    customer(2, QStringLiteral("ABC"));
    customer(3, QStringLiteral("O'BRIEN"));
    customer(4, QStringLiteral("late"));
    customer(5, QStringLiteral("NOLINE1"));
    note(QStringLiteral("N"), QStringLiteral("ABC"), QStringLiteral("0001"), QStringLiteral("ABC's, not AB's"));
    note(QStringLiteral("N"), QStringLiteral("AB"), QStringLiteral("0002"), QStringLiteral("AB two"));
    note(QStringLiteral("N"), QStringLiteral("AB"), QStringLiteral("0001"), QStringLiteral("AB one"));
    note(QStringLiteral("N"), QStringLiteral("O'BRIEN"), QStringLiteral("0001"), QStringLiteral("Apostrophe"));
    note(QStringLiteral("N"), QStringLiteral("LATE"), QStringLiteral("0001"), QStringLiteral("Upper case"));
    note(QStringLiteral("N"), QStringLiteral("NOLINE1"), QStringLiteral("0002"), QStringLiteral("No line one"));
    note(QStringLiteral("I"), QStringLiteral("AB"), QStringLiteral("0001"), QStringLiteral("An item's"));
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("SENDNOTES=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(readable(stampedPayload(QStringLiteral("HBNN"), QStringLiteral("0012"))), readable(noteSection("N", "AB", "0001", "AB one") + noteSection("N", "AB", "0002", "AB two") +
                  noteSection("N", "ABC", "0001", "ABC's, not AB's") + noteSection("N", "LATE", "0001", "Upper case") +
                  noteSection("N", "O'BRIEN", "0001", "Apostrophe")));
}

TEST_P(NotePages, EveryCustomerOfALongPageHasItsNotes) {
    // More customers with notes than one statement asks for on SQLite (its IN list of
    // references): the last ones' notes come all the same, each after its own customer's.
    writeStoreList("  12\r\n");
    M::BeginTrans();
    QByteArray want;
    for (int i = 1; i <= 1203; ++i) {
        const QString code = QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
        customer(i, code);
        if (i % 2 == 0) continue;  // every other customer has notes
        note(QStringLiteral("N"), code, QStringLiteral("0001"), QStringLiteral("one of ") + code);
        note(QStringLiteral("N"), code, QStringLiteral("0002"), QStringLiteral("two of ") + code);
        want += noteSection("N", code.toLatin1(), "0001", "one of " + code.toLatin1()) +
                noteSection("N", code.toLatin1(), "0002", "two of " + code.toLatin1());
    }
    M::EndTrans();
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("SENDNOTES=Y EXPORTPATH=") + outPath));
    const QByteArray got = stampedPayload(QStringLiteral("HBNN"), QStringLiteral("0012"));
    EXPECT_EQ(got.count("[NOTE]"), 1204);
    EXPECT_TRUE(got == want) << readable(got.right(1200));
}

INSTANTIATE_TEST_SUITE_P(Engines, NotePages, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
