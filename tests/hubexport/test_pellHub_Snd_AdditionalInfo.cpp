// HAISND: the mode taken from the requests (customers first) and kept for the program run;
// every store gets every row of the mode's table, packed, in UID order, under the stamped
// zip name; without any request or mode nothing is sent.
#include "hubSectionsFixture.h"
#include "hubexport/pellHub_Snd_AdditionalInfo.h"

using namespace hubExportTest;
namespace G = pellGlobal;

// Seeds both additional-info tables with different rows, so a payload shows which table a run read
// as well as whether it sent anything.
class AdditionalInfoExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it is tested
        // again before any table is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        infoTables();
        // UID 20 goes in before UID 10, so insertion order cannot pass for the UID order that
        // `customers` expects.
        info(false, QStringLiteral("CUST2"), 2, QStringLiteral("Blue"), 20);
        info(false, QStringLiteral("CUST1"), 1, QStringLiteral("1/2/1980"), 10);
        info(true, QStringLiteral("VEND1"), 1, QStringLiteral("Net 30"), 5);
    }
    // Two records of 15 + 2 + 100 + 4 = 121 bytes back to back, 242 in all, with no separator or
    // header.
    const QByteArray customers = packedInfo("CUST1", 1, "1/2/1980", 10) + packedInfo("CUST2", 2, "Blue", 20);
};

TEST_P(AdditionalInfoExport, TheFirstRunWithoutARequestSendsNothing) {
    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Additional Info Exported")));
}

TEST_P(AdditionalInfoExport, TheCustomersRequestGoesFirstAndTheModeStays) {
    G::gbNamesInfoRequest = true;
    G::gbVendorsInfoRequest = true;
    // Without TOSTORE the stores come from this list; store 1 is the hub itself and still gets its
    // zip.
    writeStoreList("   1\r\n   3\r\n");  // no line is passed over
    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBNI" + stamp() + "0001.ZIP", "HBNI" + stamp() + "0003.ZIP"}));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNI"), QStringLiteral("0003")), customers);
    EXPECT_EQ(stampedPayload(QStringLiteral("HBNI"), QStringLiteral("0001")), customers);
    EXPECT_TRUE(hasResult(QStringLiteral("Additional Info Exported")));
    EXPECT_FALSE(G::gbNamesInfoRequest);
    EXPECT_TRUE(G::gbVendorsInfoRequest) << "the vendors' request waits for the next run";
    EXPECT_NE(display.status[0], QStringLiteral("Exporting Additional Info...")) << "no header of its own";

    // The fixed clock gives every run the stamp 12141530, so zips of the run before would
    // otherwise still be listed beside HBVI121415300003.ZIP.
    clearExportFolder();
    // Raises no flag of its own: it relies on the vendors' request the first dispatch left
    // standing, so the order of the runs matters.
    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBVI" + stamp() + "0003.ZIP"});
    EXPECT_EQ(stampedPayload(QStringLiteral("HBVI"), QStringLiteral("0003")), packedInfo("VEND1", 1, "Net 30", 5));

    // No request: the last kind again, every row read afresh.
    clearExportFolder();
    // UID 1 sorts ahead of VEND1's 5, so the later row must come first in the payload.
    info(true, QStringLiteral("VEND2"), 2, QStringLiteral("COD"), 1);
    EXPECT_TRUE(dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath));
    EXPECT_EQ(stampedPayload(QStringLiteral("HBVI"), QStringLiteral("0003")),
              packedInfo("VEND2", 2, "COD", 1) + packedInfo("VEND1", 1, "Net 30", 5));
}

TEST_P(AdditionalInfoExport, AnEmptyTableSendsNoFile) {
    // Only the customers' table is emptied; VEND1 remains, so a run that turned to the vendors
    // instead would leave a file.
    M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(R::tblNameAdditionalInfo).TableName);
    G::gbNamesInfoRequest = true;
    dispatch(QStringLiteral("HAISND"), QStringLiteral("TOSTORE=3 EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Additional Info Exported")));
}

INSTANTIATE_TEST_SUITE_P(Engines, AdditionalInfoExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
