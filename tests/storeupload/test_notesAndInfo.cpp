// HNOTERCV and HAIRCV: the stores' "[NOTE]" sections (width lines in either number form,
// lines before the first marker and markers in another case passed over, note lines a
// store deleted kept at the hub, only customer notes taken) and "[ADDITIONAL INFO]"
// sections (a known pair keeps the hub's UID, a new one takes the next).
#include "accountsFixture.h"

#include <QDir>
#include <QFile>

using namespace storeUploadTest;

namespace {

class HubNotes : public AccountsTest {
protected:
    HubNotes() : AccountsTest(true) {}
    bool import(const QString& task, const QString& parameters = {}) {
        return dispatch(task, parameters + QStringLiteral(" IMPORTPATH=") + xPath);
    }
    QStringList notes() {
        return rows(QStringLiteral("SELECT FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT FROM Notes "
                                   "ORDER BY FILECODE, REFCODE, LINENUM"));
    }
    static QByteArray infoSection(const QByteArray& code, const QByteArray& definition, const QByteArray& info) {
        return "[ADDITIONAL INFO]\r\n" + fixedBytes(code, 15) + "\r\n" + definition + "\r\n" + fixedBytes(info, 100) + "\r\n";
    }
    QStringList infos() {
        return rows(QStringLiteral("SELECT ARCode, DefinitionID, Info, UID FROM NameAdditionalInfo ORDER BY ARCode, DefinitionID"));
    }
};

TEST_P(HubNotes, NoteLinesAreUpdatedOrInsertedWhateverFormTheirWidthTakes) {
    note(QStringLiteral("N"), QStringLiteral("CUST1"), QStringLiteral("0001"), 10, QStringLiteral("old text"));
    note(QStringLiteral("N"), QStringLiteral("CUST1"), QStringLiteral("0003"), 10, QStringLiteral("deleted at the store"));
    // Lines before the first marker are passed over, a marker in another case among them.
    const QByteArray payload = "a line before any marker\r\n[note]\r\nN\r\nLOWER\r\n0001\r\n5\r\nnot a marker\r\n" +
                               noteSection("N", "CUST1", "0001", " 40", "first") +
                               noteSection("N", "CUST1", "0002", "40", "second");
    makeZip(x(QStringLiteral("STNN011009000003.ZIP")), {{QStringLiteral("STNN0003.EXP"), payload}});
    // A later zip of the same store in the same run.
    makeZip(x(QStringLiteral("STNN101009000003.ZIP")),
            {{QStringLiteral("STNN0003.EXP"), noteSection("N", "CUST2", "0001", " 7", "other")}});
    EXPECT_TRUE(import(QStringLiteral("HNOTERCV")));
    EXPECT_EQ(notes(), (QStringList{"N|CUST1|0001|40|first", "N|CUST1|0002|40|second", "N|CUST1|0003|10|deleted at the store",
                                    "N|CUST2|0001|7|other"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #0003 Names Imported")));
    EXPECT_TRUE(activity(QStringLiteral("N CUST1           0002")));
}

TEST_P(HubNotes, AStoreSendsCustomerNotesOnly) {
    note(QStringLiteral("I"), QStringLiteral("12345678"), QStringLiteral("0001"), 10, QStringLiteral("the hub's"));
    makeZip(x(QStringLiteral("STNN121415300007.ZIP")),
            {{QStringLiteral("STNN0007.EXP"), noteSection("I", "12345678", "0001", "40", "forged") +
                                                  noteSection("N", "CUST1", "0001", "40", "fine")}});
    EXPECT_FALSE(import(QStringLiteral("HNOTERCV"), QStringLiteral("FROMSTORE=7")));
    EXPECT_EQ(notes(), (QStringList{"I|12345678|0001|10|the hub's", "N|CUST1|0001|40|fine"}));
    EXPECT_EQ(files(xPath), QStringList{"STNN0007.ERROR"});
    EXPECT_TRUE(activity(QStringLiteral("Note [I 12345678       ] Save Failed")));
    EXPECT_TRUE(shown(QStringLiteral("No Store #7 Names Imported (1 record failed)")));
}

TEST_P(HubNotes, AKnownValueKeepsItsUidANewPairTakesTheNext) {
    auto& r = zolDBRK_Name_AdditionallInfo::gNameAdditionalInfoRec;
    zolDBRK_Name_AdditionallInfo::module().ClearRecord();
    zolDBRK_Name_AdditionallInfo::module().setFieldValue(QStringLiteral("ARCode"), QStringLiteral("CUST1"));
    r.DefinitionID = 1;
    zolDBRK_Name_AdditionallInfo::module().setFieldValue(QStringLiteral("Info"), QStringLiteral("old"));
    r.UID = 5;
    ASSERT_TRUE(M::DBOperation(R::tblNameAdditionalInfo, opInsert, 1));
    makeZip(x(QStringLiteral("STNI0012.ZIP")),
            {{QStringLiteral("STNI0012.EXP"), infoSection("CUST1", "1", "new") + infoSection("CUST2", " 2", "blue")}});
    EXPECT_TRUE(import(QStringLiteral("HAIRCV")));
    EXPECT_EQ(infos(), (QStringList{"CUST1|1|new|5", "CUST2|2|blue|6"}));
    EXPECT_EQ(files(xPath), QStringList{});
    EXPECT_TRUE(shown(QStringLiteral("Store #12 Names Additional Info Imported")));
    EXPECT_TRUE(activity(QStringLiteral("2 CUST2           ") + QStringLiteral("blue").leftJustified(100)));

    // Nothing waiting: the word alone.
    display.allActivity.clear();
    EXPECT_TRUE(import(QStringLiteral("HAIRCV")));
    EXPECT_TRUE(activity(QStringLiteral("Imported")));
}

// A run killed between a package's commit and its note in the book of packages taken meets
// the very packages again unnoted: notes and values applied again end as once, every column.
TEST_P(HubNotes, PackagesAppliedAgainUnnotedEndAsOnce) {
    note(QStringLiteral("N"), QStringLiteral("CUST1"), QStringLiteral("0001"), 10, QStringLiteral("old text"));
    const std::vector<std::pair<QString, QByteArray>> packages{
        {"STNN121415300003.ZIP", noteSection("N", "CUST1", "0001", " 40", "first") + noteSection("N", "CUST2", "0001", "40", "O'Brien")},
        {"STNI0003.ZIP", infoSection("CUST1", "1", "Blue") + infoSection("CUST2", "2", "Large")},
    };
    const auto place = [&] {
        for (const auto& [name, payload] : packages) makeZip(x(name), {{name.left(4) + QStringLiteral("0003.EXP"), payload}});
    };
    const auto whole = [&] {
        QStringList out;
        for (const char* t : {"Notes", "NameAdditionalInfo"})
            for (const QString& row : rows(QStringLiteral("SELECT * FROM ") + QLatin1String(t))) out << QLatin1String(t) + row;
        out.sort();
        return out;
    };
    place();
    ASSERT_TRUE(import(QStringLiteral("HNOTERCV")) && import(QStringLiteral("HAIRCV"))) << log().toStdString();
    const QStringList once = whole();
    for (const QString& book : QDir(dataPath).entryList({QStringLiteral("ZIPTAKEN*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(dataPath + QLatin1Char('/') + book));
    place();
    EXPECT_TRUE(import(QStringLiteral("HNOTERCV")) && import(QStringLiteral("HAIRCV"))) << log().toStdString();
    EXPECT_EQ(whole(), once);
    EXPECT_EQ(files(xPath), QStringList{});
}

ZOL_ON_EVERY_ENGINE(HubNotes);

}  // namespace
