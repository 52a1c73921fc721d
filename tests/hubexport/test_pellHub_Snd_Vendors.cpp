// HVENDSND: the customer export's work over the VENDOR table: packed vendors (HBVN), their
// notes with file code "V" (HBNV), no store passed over, additional info named before the
// notes, and the vendors' request raised only with SENDAI=Y, after a customers' request
// still pending.
#include "hubSectionsFixture.h"
#include "hubexport/pellHub_Snd_Vendors.h"
#include "tables/zolDBRK_Vendors.h"

using namespace hubExportTest;
namespace G = pellGlobal;
namespace V = zolDBRK_Vendors;

// Each test dispatches a hub command and compares the export folder, the unzipped payloads, the
// marks and the two global request flags with what the seeded rows should give. SetUp seeds a
// marked and an unmarked vendor, then notes and additional info for vendors and customers side by
// side, so that a section drawn from the wrong kind would show. The flags outlive a single
// dispatch, which lets one test raise a request in one command and have it served by the next.
class VendorsExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        // The base SetUp can also end on a failed assertion, which returns only from that
        // function, so both outcomes are checked before tables are touched.
        if (IsSkipped() || HasFatalFailure()) return;
        V::module().reset();
        V::module().InitTable(R::tblVendors, {dataPath});
        infoTables();
        vendor(1, QStringLiteral("ACME"), QStringLiteral("Y"));
        vendor(2, QStringLiteral("ZETA"), QStringLiteral("N"));
        note(QStringLiteral("V"), QStringLiteral("ACME"), QStringLiteral("0001"), QStringLiteral("first"));
        note(QStringLiteral("V"), QStringLiteral("ACME"), QStringLiteral("0002"), QStringLiteral("second"));
        // This note has the same code and number as the first vendor note and differs only in file
        // code and text, so it would turn up in HBNV if the file code were ignored.
        note(QStringLiteral("N"), QStringLiteral("ACME"), QStringLiteral("0001"), QStringLiteral("a customer's"));
        info(true, QStringLiteral("ACME"), 3, QStringLiteral("Net 30"), 4);
        info(false, QStringLiteral("CUST"), 1, QStringLiteral("Blue"), 9);
    }
    void vendor(qint32 id, const QString& code, const QString& poll) {
        V::ClearRecord();
        V::gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), code);
        V::module().setFieldValue(QStringLiteral("BUSINESS"), code + QStringLiteral(" Supplies"));
        V::module().setFieldValue(QStringLiteral("POLL"), poll);
        ASSERT_TRUE(M::DBOperation(R::tblVendors, opInsert, 0));
    }
    QStringList polls() { return column(QStringLiteral("VENDOR"), QStringLiteral("VENDCODE || '=' || Poll"), QStringLiteral("VENDCODE")); }
};

TEST_P(VendorsExport, VendorsNotesAndInfoGoToEveryListedStoreTheHubsToo) {
    writeStoreList("   1\r\n   3\r\n");
    V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("ACME"));
    // Reads the whole ACME row by its code so that Pack yields the expected payload. It must
    // happen before the dispatch, since the run turns the mark to "N" while the exported bytes
    // still carry "Y".
    ASSERT_TRUE(M::DBOperation(R::tblVendors, opGetEqual, 1));
    const QByteArray acme = V::module().Pack();
    EXPECT_TRUE(dispatch(QStringLiteral("HVENDSND"), QStringLiteral("SENDAI=Y SENDNOTES=Y EXPORTPATH=") + outPath));
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Vendors + Additional Info + Notes..."));
    QStringList want;
    // The codes are in alphabetical order to match the folder listing: three codes for two stores
    // give six names.
    for (const char* code : {"HBNV", "HBVI", "HBVN"})
        for (const char* store : {"0001", "0003"}) want << QLatin1String(code) + stamp() + QLatin1String(store) + ".ZIP";
    EXPECT_EQ(files(outPath), want);
    for (const QString store : {QStringLiteral("0001"), QStringLiteral("0003")}) {
        EXPECT_EQ(stampedPayload(QStringLiteral("HBVN"), store), acme);
        EXPECT_EQ(stampedPayload(QStringLiteral("HBNV"), store),
                  noteSection("V", "ACME", "0001", "first") + noteSection("V", "ACME", "0002", "second"));
        EXPECT_EQ(stampedPayload(QStringLiteral("HBVI"), store), packedInfo("ACME", 3, "Net 30", 4));
    }
    // The length of a single packed vendor, so the payload equal to it cannot also hold the
    // unmarked ZETA.
    EXPECT_EQ(acme.size(), 383);
    EXPECT_EQ(polls(), (QStringList{"ACME=N", "ZETA=N"}));
    EXPECT_FALSE(G::gbVendorsInfoRequest);
}

TEST_P(VendorsExport, APendingCustomersRequestGoesFirstAndTheVendorsWaits) {
    G::gbNamesInfoRequest = true;  // a customer export without SENDAI=Y ran before
    EXPECT_TRUE(dispatch(QStringLiteral("HVENDSND"), QStringLiteral("MANUAL=5 SENDAI=Y EXPORTPATH=") + outPath));
    // One info payload goes out per run here: the customers' HBNI takes the turn, and no HBVI
    // appears. There is no HBNV either, because SENDNOTES was not given.
    EXPECT_EQ(files(outPath), (QStringList{"HBNI" + stamp() + "0005.ZIP", "HBVN" + stamp() + "0005.ZIP"}));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNI"), QStringLiteral("0005")), packedInfo("CUST", 1, "Blue", 9));
    EXPECT_TRUE(G::gbVendorsInfoRequest);
    EXPECT_EQ(polls(), (QStringList{"ACME=Y", "ZETA=N"})) << "a manual store resets no mark";

    // Emptying the folder first means that the next listing shows only what the second command
    // made.
    clearExportFolder();
    // HAISND names no kind of info. That HBVI comes out shows that the vendors' request survived
    // the first run.
    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=5 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBVI" + stamp() + "0005.ZIP"});
}

TEST_P(VendorsExport, WithoutSendAiNoRequestIsRaised) {
    // With no vendors at all, even SENDALL=Y has nothing to send, so the folder must stay empty.
    M::Execute(QStringLiteral("DELETE FROM VENDOR"));
    dispatch(QStringLiteral("HVENDSND"), QStringLiteral("TOSTORE=5 SENDALL=Y EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Vendors Exported")));
    EXPECT_FALSE(G::gbVendorsInfoRequest);
    EXPECT_FALSE(G::gbNamesInfoRequest);
}

INSTANTIATE_TEST_SUITE_P(Engines, VendorsExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
