// HNAMESND: the marked customers packed (HBNA), their notes from line "0001" (HBNN) and
// the additional info an earlier export left (HBNI), one stamp per store, the hub's own
// store passed over; the marks reset only on the customers written, after every store's
// zips, and never with a manual store, SENDALL=Y, a Stop or a failed store; the
// additional-info request raised after every run and taken at once with SENDAI=Y.
#include "hubSectionsFixture.h"
#include "zolPutAside.h"
#include "hubexport/pellHub_Snd_Names.h"
#include "tables/zolDBRK_Names.h"
#include "zolZipMeanwhile.h"

using namespace hubExportTest;
namespace G = pellGlobal;
namespace Nm = zolDBRK_Names;

class NamesExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Nm::module().reset();
        Nm::module().InitTable(R::tblNames, {dataPath});
        infoTables();
        // A: notes 0001-0003; B: only note line 0002; C: not marked; D: marked, no notes.
        customer(1, QStringLiteral("A"), QStringLiteral("Y"));
        customer(2, QStringLiteral("B"), QStringLiteral("Y"));
        customer(3, QStringLiteral("C"), QStringLiteral("N"));
        customer(4, QStringLiteral("D"), QStringLiteral("Y"));
        note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0002"), QStringLiteral("second"));
        note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0001"), QStringLiteral("first"), -5);
        note(QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("0003"), QStringLiteral("third"));
        note(QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("0002"), QStringLiteral("no first line"));
        note(QStringLiteral("V"), QStringLiteral("A"), QStringLiteral("0001"), QStringLiteral("a vendor's"));
        note(QStringLiteral("N"), QStringLiteral("C"), QStringLiteral("0001"), QStringLiteral("unmarked"));
        info(false, QStringLiteral("A"), 1, QStringLiteral("Blue"), 7);
    }
    void customer(qint32 id, const QString& code, const QString& poll) {
        Nm::ClearRecord();
        Nm::gNamesRec.NameID = id;
        Nm::module().setFieldValue(QStringLiteral("ARCode"), code);
        Nm::module().setFieldValue(QStringLiteral("LASTNAME"), QStringLiteral("Name ") + code);
        Nm::gNamesRec.BALANCE = 125000;
        Nm::module().setFieldValue(QStringLiteral("POLL"), poll);
        ASSERT_TRUE(M::DBOperation(R::tblNames, opInsert, 0));
    }
    // The customer's row as the table holds it, packed.
    QByteArray packed(const QString& code) {
        Nm::module().setFieldValue(QStringLiteral("ARCode"), code);
        EXPECT_TRUE(M::DBOperation(R::tblNames, opGetEqual, 1));
        return Nm::module().Pack();
    }
    QStringList polls() { return column(QStringLiteral("Names"), QStringLiteral("ARCode || '=' || Poll"), QStringLiteral("ARCode")); }
    QByteArray notesOfA() {
        return noteSection("N", "A", "0001", "first", -5) + noteSection("N", "A", "0002", "second") +
               noteSection("N", "A", "0003", "third");
    }
};

TEST_P(NamesExport, CustomersNotesAndInfoGoToEveryOtherStoreAndOnlyTheWrittenLoseTheirMarks) {
    writeStoreList("   1\r\n   3\r\n  12\r\n");
    // Customer C is marked while store 3 is exported: it goes to store 12 only, keeps its mark.
    int exporting = 0;
    display.onProcess = [&](const QString& line) {
        if (line == QLatin1String("Looking For Names...") && ++exporting == 2)
            M::Execute(QStringLiteral("UPDATE Names SET Poll = 'Y' WHERE ARCode = 'C'"));
    };
    // Work files an earlier run left behind stand in for nothing: the run builds its own.
    zolTest::writeAll(progPath + QStringLiteral("/HBNA.SND"), QByteArray(502, 'x'));
    zolTest::writeAll(progPath + QStringLiteral("/HBNN.EXP"), noteSection("N", "STALE", "0001", "left behind"));
    // As the rows stood when selected (their marks still "Y").
    const QByteArray customers = packed(QStringLiteral("A")) + packed(QStringLiteral("B")) + packed(QStringLiteral("D"));
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("SENDNOTES=Y SENDAI=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Names + Notes + Additional Info..."));
    EXPECT_TRUE(hasResult(QStringLiteral("Names + Notes + Additional Info Exported")));
    EXPECT_TRUE(hasResult(QStringLiteral("Additional Info Exported")));
    QStringList want;
    for (const char* code : {"HBNA", "HBNI", "HBNN"})
        for (const char* store : {"0003", "0012"}) want << QLatin1String(code) + stamp() + QLatin1String(store) + ".ZIP";
    // The additional-info export that follows passes over no store, the hub's neither.
    want << "HBNI" + stamp() + "0001.ZIP";
    want.sort();
    EXPECT_EQ(files(outPath), want);
    for (const QString store : {QStringLiteral("0003"), QStringLiteral("0012")}) {
        EXPECT_EQ(stampedPayload(QStringLiteral("HBNA"), store), customers);
        EXPECT_EQ(stampedPayload(QStringLiteral("HBNN"), store), notesOfA()) << "B's notes do not begin at 0001";
        EXPECT_EQ(stampedPayload(QStringLiteral("HBNI"), store), packedInfo("A", 1, "Blue", 7));
    }
    const QByteArray list = stampedPayload(QStringLiteral("HBNA"), QStringLiteral("0003"));
    ASSERT_EQ(list.size(), 3 * 502);
    EXPECT_EQ(list.mid(4, 15), fixedBytes("A", 15)) << "ARCode at 4";
    EXPECT_EQ(list.mid(315, 1), QByteArray("Y")) << "POLL at 315, as selected";
    EXPECT_EQ(polls(), (QStringList{"A=N", "B=N", "C=Y", "D=N"}));
    EXPECT_FALSE(G::gbNamesInfoRequest) << "taken by the additional-info export";
    // The run's own work files are removed; what it found under the plain names it took
    // nothing from and left as it was (another station's run may be using them).
    EXPECT_EQ(QDir(progPath).entryList({QStringLiteral("HBNA.*"), QStringLiteral("HBNN.*")}, QDir::Files),
              (QStringList{QStringLiteral("HBNA.SND"), QStringLiteral("HBNN.EXP")}));
    EXPECT_EQ(zolTest::readAll(progPath + QStringLiteral("/HBNA.SND")), QByteArray(502, 'x'));
}

// A customer's notes carry no mark of their own: a customer whose notes change after the
// list was built keeps its mark and goes with the next run, notes and all, as they stand.
TEST_P(NamesExport, ACustomerWhoseNotesChangeWhileItIsSentKeepsItsMark) {
    // While the store's zip is made.
    zolTest::ZipMeanwhile station(QStringLiteral("HBNA"), [&] {
        M::Execute(QStringLiteral("UPDATE Notes SET NOTETEXT = 'changed' WHERE FILECODE = 'N' AND REFCODE = 'A' AND LINENUM = '0002'"));
        note(QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("0001"), QStringLiteral("new"));
    });
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=12 SENDNOTES=Y EXPORTPATH=") + outPath));
    EXPECT_TRUE(station.ran()) << "the zip was made";
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNN"), QStringLiteral("0012")), notesOfA());
    EXPECT_EQ(polls(), (QStringList{"A=Y", "B=N", "C=N", "D=Y"}));

    clearExportFolder();
    const QByteArray customers = packed(QStringLiteral("A")) + packed(QStringLiteral("D"));  // as they stand, still marked
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=12 SENDNOTES=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNA"), QStringLiteral("0012")), customers);
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNN"), QStringLiteral("0012")),
              noteSection("N", "A", "0001", "first", -5) + noteSection("N", "A", "0002", "changed") +
                  noteSection("N", "A", "0003", "third") + noteSection("N", "D", "0001", "new"));
    EXPECT_EQ(polls(), (QStringList{"A=N", "B=N", "C=N", "D=N"}));
}

TEST_P(NamesExport, MarksStayWhenTheRunMayNotResetThem) {
    struct Case {
        const char* what;
        QString parameters;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"a manual store", QStringLiteral("MANUAL=12"), {}},
        {"a full send", QStringLiteral("TOSTORE=12 SENDALL=Y"), {}},
        {"a failed zip",
         QStringLiteral("TOSTORE=12"),
         [&] {
             // An unimported zip that cannot be put aside: the customer zip cannot be made.
             ASSERT_TRUE(zolTest::BlockPutAside(outPath, QStringLiteral("HBNA0012.ZIP"), clock));
         }},
        {"a Stop while the list is built", QStringLiteral("TOSTORE=12 SENDNOTES=Y"),
         [&] { stopAt(QStringLiteral("Creating Name List...")); }},
    };
    for (const Case& c : cases) {
        clearExportFolder();
        G::ClearCancel();
        display.onActivity = nullptr;
        display.processLines.clear();
        if (c.arrange) c.arrange();
        dispatch(QStringLiteral("HNAMESND"), c.parameters + QStringLiteral(" EXPORTPATH=") + outPath);
        EXPECT_EQ(polls(), (QStringList{"A=Y", "B=Y", "C=N", "D=Y"})) << c.what;
        EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBNA.SND"))) << c.what;
        EXPECT_FALSE(QFile::exists(progPath + QStringLiteral("/HBNN.EXP"))) << c.what;
    }
    EXPECT_TRUE(hasResult(QStringLiteral("No Names + Notes Exported"))) << "the Stop";
    EXPECT_EQ(files(outPath), QStringList{}) << "a Stop sends nothing";
}

TEST_P(NamesExport, AFullSendTakesEveryCustomerAndClearsTheStoresOldFiles) {
    zolTest::writeAll(outPath + QStringLiteral("/HBNA0012.OLD"), "x");
    zolTest::writeAll(outPath + QStringLiteral("/HBNI0012.EXP"), "stale info");
    zolTest::writeAll(outPath + QStringLiteral("/HBNN0012.EXP"), noteSection("N", "OLD", "0001", "old customer"));
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"),
                         QStringLiteral("TOSTORE=12 SENDALL=Y SENDAI=Y SENDNOTES=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBNA" + stamp() + "0012.ZIP", "HBNI" + stamp() + "0012.ZIP",
                                           "HBNN" + stamp() + "0012.ZIP"}));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNA"), QStringLiteral("0012")).size(), 4 * 502);
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNN"), QStringLiteral("0012")),
              notesOfA() + noteSection("N", "C", "0001", "unmarked"));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNI"), QStringLiteral("0012")), packedInfo("A", 1, "Blue", 7));
    EXPECT_EQ(polls(), (QStringList{"A=Y", "B=Y", "C=N", "D=Y"}));
}

// SENDAI=Y: the additional info is part of the task, so its failure fails the task.
TEST_P(NamesExport, AFailedAdditionalInfoExportFailsTheTask) {
    if (GetParam() == QLatin1String("PSQL")) GTEST_SKIP() << "a view counts as a table there";
    // A view of the info table's name: the catalog has no such table, and creating it fails.
    const QString info = M::gTableDefs().at(R::tblNameAdditionalInfo).TableName;
    ASSERT_NO_THROW(M::Execute(QStringLiteral("DROP TABLE ") + info));
    ASSERT_NO_THROW(M::Execute(QStringLiteral("CREATE VIEW ") + info + QStringLiteral(" AS SELECT 1 AS x")));
    EXPECT_FALSE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=12 SENDAI=Y EXPORTPATH=") + outPath));
    EXPECT_TRUE(QFile::exists(outPath + QStringLiteral("/HBNA") + stamp() + QStringLiteral("0012.ZIP")));
    EXPECT_TRUE(log().contains("No Additional Info")) << log().toStdString();
    // Without SENDAI=Y the names alone make the task.
    clearExportFolder();
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=12 SENDALL=Y EXPORTPATH=") + outPath));
}

TEST_P(NamesExport, WithoutSendAiTheRequestWaitsForTheNextAdditionalInfoRun) {
    EXPECT_TRUE(dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBNA" + stamp() + "0003.ZIP"});
    EXPECT_TRUE(G::gbNamesInfoRequest);
    EXPECT_EQ(polls(), (QStringList{"A=N", "B=N", "C=N", "D=N"}));

    // A second run finds nothing marked since.
    clearExportFolder();
    display.processLines.clear();
    dispatch(QStringLiteral("HNAMESND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Names Exported")));

    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBNI" + stamp() + "0003.ZIP"});
    EXPECT_FALSE(G::gbNamesInfoRequest);
}

INSTANTIATE_TEST_SUITE_P(Engines, NamesExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
