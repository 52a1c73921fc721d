// SNOTERCV, SAIDRCV and SAIRCV: "[NOTE]" and "[ADDITIONAL INFO DEF]" sections and the
// 121-byte HBNI/HBVI records built from their layouts, with an apostrophe and
// Windows-1252 characters, into a store that holds rows of its own.
#include "storeKindsFixture.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

using namespace storeImportTest;

namespace {

QByteArray note(const char* code, const QString& file, const QString& ref, const QString& line, const QString& width,
                const QString& text) {
    return section(code, QStringLiteral("NOTE"), {file, ref, line, width, text});
}

// HBNI / HBVI: a value (121 bytes).
QByteArray packedInfo(const QByteArray& code, qint16 definition, const QByteArray& info, qint32 uid) {
    return Bytes(121).text(0, 15, code).i16(15, definition).text(17, 100, info).i32(117, uid);
}

}  // namespace

class Notes : public StoreKindsTest {
protected:
    void SetUp() override {
        StoreKindsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        initNotesAndInfo();
    }
    void storeNote(const char* file, const char* ref, const char* text) {
        exec(QStringLiteral("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('%1', '%2', "
                            "'0001', 40, '%3')")
                 .arg(QLatin1String(file), QLatin1String(ref), QLatin1String(text)));
    }
    QStringList notes() {
        return rowsOf(QStringLiteral("SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes "
                                     "ORDER BY FILECODE, REFCODE"));
    }
};

TEST_P(Notes, ANoteIsReplacedOrAddedAndARefusedOneKeepsTheStoresNote) {
    storeNote("N", "C1", "old text");
    storeNote("N", "BAD", "the stores note");
    storeNote("N", "KEEP", "not sent");
    // The hub sends every line of a vendor it sends: the store's lines it no longer holds go.
    exec(QStringLiteral("INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES "
                        "('V', 'ACME', '0001', 40, 'old'), ('V', 'ACME', '0002', 40, 'removed at the hub'), "
                        "('V', 'acme', '0003', 40, 'removed too')"));
    package("HBNN", note("HBNN", "N", "C1", "0001", "60", QStringLiteral("O'Brien caf\u00e9 \u20ac new")) +
                        note("HBNN", "N", "BAD", "0001", "60", QStringLiteral("refused")) +
                        note("HBNN", "N", "C3", "0001", "60", QStringLiteral("added")));
    package("HBNV", note("HBNV", "V", "ACME", "0001", "45", QStringLiteral("vendor \u201cnote\u201d")));
    // The item notes carry the width in its Str form.
    package("HBIN", note("HBIN", "I", "SL1", "0002", " 70", QStringLiteral("item's note")));
    refuseInserts(QStringLiteral("Notes"), QStringLiteral("REFCODE"), QStringLiteral("BAD"));

    EXPECT_FALSE(import(QStringLiteral("SNOTERCV")));

    EXPECT_EQ(notes(), (QStringList{"I|SL1|0002|70|item's note", "N|BAD|0001|40|the stores note",
                                    QStringLiteral("N|C1|0001|60|O'Brien caf\u00e9 \u20ac new"), "N|C3|0001|60|added",
                                    "N|KEEP|0001|40|not sent", QStringLiteral("V|ACME|0001|45|vendor \u201cnote\u201d")}))
        << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBNN0012.ERROR"});
    EXPECT_TRUE(log().contains("Note [BAD] Save Failed")) << log().toStdString() << "\n" << activity().toStdString();
    EXPECT_TRUE(hasActivity(QStringLiteral("N added").leftJustified(42)));
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Notes..."));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Name Notes Imported (1 record failed)")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Vendor Notes Imported")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Inventory Notes Imported")));
}

TEST_P(Notes, TheNotesOfACustomerChangedHereSinceItsLastUploadStayAsTheStoreHasThem) {
    // Written a page at a time, and (after a refused line) again one by one: the same end.
    // The refusal's trigger stays: the pass with it is the last.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "one by one" : "a page");
        exec(QStringLiteral("DELETE FROM Notes"));
        zolDBRK_Names::module().InitTable(R::tblNames, {dataPath});
        exec(QStringLiteral("DELETE FROM Names"));
        forgetTakenPackages();
        exec(QStringLiteral("INSERT INTO Names (NameID, ARCode, POLL) VALUES (1, 'C1', 'Y'), (3, 'C3', 'N')"));
        storeNote("N", "C1", "changed here");
        storeNote("N", "C3", "sent already");
        package("HBNN", note("HBNN", "N", "BAD", "0001", "60", QStringLiteral("refused")) +
                            note("HBNN", "N", "c1", "0001", "60", QStringLiteral("hub's older line")) +
                            note("HBNN", "N", "C1", "0002", "60", QStringLiteral("hub's older second line")) +
                            note("HBNN", "N", "C3", "0001", "60", QStringLiteral("hub's line")));
        // A vendor of the same code as the customer is no customer.
        package("HBNV", note("HBNV", "V", "C1", "0001", "45", QStringLiteral("vendor C1")));
        if (refused) refuseInserts(QStringLiteral("Notes"), QStringLiteral("REFCODE"), QStringLiteral("BAD"));

        EXPECT_EQ(import(QStringLiteral("SNOTERCV")), !refused);

        QStringList want{"N|C1|0001|40|changed here", "N|C3|0001|60|hub's line", "V|C1|0001|45|vendor C1"};
        if (!refused) want.prepend(QStringLiteral("N|BAD|0001|60|refused"));
        EXPECT_EQ(notes(), want) << activity().toStdString();
    }
}

TEST_P(Notes, APayloadWithoutANoteIsKept) {
    package("HBNN", "no sections here\r\n");
    EXPECT_FALSE(import(QStringLiteral("SNOTERCV")));
    EXPECT_EQ(entries(inPath), QStringList{"HBNN0012.ERROR"});
    EXPECT_EQ(notes(), QStringList());
}

// The package is the hub's whole set of definitions: a description another definition holds
// at the store is one the hub moved (two swapped, or one of a definition the hub no longer
// has), in either order; a description the package gives twice is a failed record.
TEST_P(Notes, DefinitionsEndAsTheHubsSetWhateverOrderTheirDescriptionsMove) {
    auto def = [](const QString& id, const QString& text) {
        return section("HBAD", QStringLiteral("ADDITIONAL INFO DEF"), {id, text});
    };
    const QByteArray orders[] = {
        def("1", QStringLiteral("Size")) + def("3", QStringLiteral("Colour \u00e9")) + def("4", QStringLiteral("Weight")) +
            def("7", QStringLiteral("Customer's birthday month")),
        def("7", QStringLiteral("Customer's birthday month")) + def("4", QStringLiteral("Weight")) +
            def("3", QStringLiteral("Colour \u00e9")) + def("1", QStringLiteral("Size")),
    };
    for (const QByteArray& payload : orders) {
        exec(QStringLiteral("DELETE FROM AIDEF"));
        exec(QStringLiteral("INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (1, 'Colour \u00e9', ' ')"));
        exec(QStringLiteral("INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (3, 'Size', ' ')"));
        exec(QStringLiteral("INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (2, 'Weight', ' ')"));
        plainPackage("HBAD", payload);

        EXPECT_TRUE(import(QStringLiteral("SAIDRCV"))) << activity().toStdString();

        EXPECT_EQ(rowsOf(QStringLiteral("SELECT DefinitionID, Description FROM AIDEF ORDER BY DefinitionID")),
                  (QStringList{"1|Size", QStringLiteral("3|Colour \u00e9"), "4|Weight", "7|Customer's birthday"}))
            << activity().toStdString();
        EXPECT_EQ(entries(inPath), QStringList());
    }

    plainPackage("HBAD", def("1", QStringLiteral("Twice")) + def("3", QStringLiteral("Twice")));
    EXPECT_FALSE(import(QStringLiteral("SAIDRCV")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT DefinitionID, Description FROM AIDEF ORDER BY DefinitionID")),
              (QStringList{"1|Twice", QStringLiteral("3|Colour \u00e9")}));
    EXPECT_EQ(entries(inPath), QStringList{"HBAD0012.ERROR"});
    EXPECT_TRUE(log().contains("Import [Twice               ] Save Failed (")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Additional Info Definitions Imported (1 record failed)")));
}

TEST_P(Notes, ValuesAreUpdatedByCodeAndDefinitionAndATakenUidIsGivenUp) {
    exec(QStringLiteral("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES ('C1', 1, 'old', 10)"));
    // C9 came with an earlier set of the hub's; C8 was keyed in here.
    exec(QStringLiteral("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID, Origin) VALUES ('C9', 1, 'x', 30, 'H')"));
    exec(QStringLiteral("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES ('C8', 1, 'till', 31)"));
    package("HBNI", packedInfo("C1", 1, "O'Brien \x80 blue", 11) + packedInfo("C2", 1, "new", 20));
    package("HBVI", packedInfo("ACME", 2, "Caf\xe9", 5), "12171431");

    EXPECT_TRUE(import(QStringLiteral("SAIRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY ARCode")),
              (QStringList{QStringLiteral("C1|1|O'Brien \u20ac blue|11"), "C2|1|new|20", "C8|1|till|31"}))
        << "an update keeps the apostrophe; C9, which the hub does not send, goes; C8 never came from the hub";
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ARCode, Origin FROM NameAdditionalInfo ORDER BY ARCode")),
              (QStringList{"C1|H", "C2|H", "C8|"}));
    exec(QStringLiteral("DELETE FROM NameAdditionalInfo WHERE ARCode = 'C8'"));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT APCode, DefinitionID, Info, UID FROM VENDORAI")),
              QStringList{QStringLiteral("ACME|2|Caf\u00e9|5")});
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(hasActivity(QStringLiteral("2 ACME            Caf\u00e9") + QString(96, QLatin1Char(' '))));
    EXPECT_TRUE(hasActivity(QStringLiteral("1 ") + QStringLiteral("C1").leftJustified(15) + QLatin1Char(' ') +
                            QStringLiteral("O'Brien \u20ac blue").leftJustified(100)));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Names Additional Info Imported")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Vendors Additional Info Imported")));

    // A value whose UID the store's row of another code holds: the hub's numbering wins, that
    // row takes a fresh number (and goes, as the hub does not send it). An empty payload
    // names no set: it is kept and empties nothing.
    package("HBNI", packedInfo("C5", 3, "taken", 11) + packedInfo("C2", 1, "new", 20));
    package("HBVI", "", "12171432");
    EXPECT_FALSE(import(QStringLiteral("SAIRCV")));
    EXPECT_EQ(entries(inPath), QStringList{"HBVI0012.ERROR"});
    EXPECT_FALSE(log().contains("Save Failed")) << log().toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY UID")),
              (QStringList{"C5|3|taken|11", "C2|1|new|20"}));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT APCode FROM VENDORAI")), QStringList{"ACME"});

    // The store's row renumbered is updated by its code and definition when the hub sends it.
    exec(QStringLiteral("INSERT INTO NameAdditionalInfo (ARCode, DefinitionID, Info, UID) VALUES ('C7', 1, 'own', 21)"));
    package("HBNI", packedInfo("C5", 3, "taken", 21) + packedInfo("C7", 1, "hubs", 22), "12171433");
    EXPECT_TRUE(import(QStringLiteral("SAIRCV")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ARCode, Info, UID FROM NameAdditionalInfo ORDER BY UID")),
              (QStringList{"C5|taken|21", "C7|hubs|22"}));

    // Two values whose numbers the store holds crossed: each ends under the hub's.
    package("HBNI", packedInfo("C5", 3, "taken", 22) + packedInfo("C7", 1, "hubs", 21), "12171434");
    EXPECT_TRUE(import(QStringLiteral("SAIRCV")));
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT ARCode, Info, UID FROM NameAdditionalInfo ORDER BY UID")),
              (QStringList{"C7|hubs|21", "C5|taken|22"}));
    EXPECT_FALSE(log().contains("Save Failed")) << log().toStdString();
}

TEST_P(Notes, HBNIRecordsAre121Bytes) {
    EXPECT_EQ(zolDBRK_Name_AdditionallInfo::module().PackedSize(), 121);
    EXPECT_EQ(zolDBRK_Vendor_AdditionallInfo::module().PackedSize(), 121);
}

INSTANTIATE_TEST_SUITE_P(Engines, Notes, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
