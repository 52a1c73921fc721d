// SVENDRCV: HBVN packages built from the 383-byte vendor layout, into a store that holds
// vendors of its own: the hub's number wins over the store's for the same code, a blank
// code is passed over, and a replace whose insert is refused keeps the store's row.
#include "hubRecordsFixture.h"
#include "zolDiskFull.h"
#include "tables/zolDBRK_Vendors.h"

using namespace storeImportTest;
namespace V = zolDBRK_Vendors;

class Vendors : public HubRecordsTest {
protected:
    void SetUp() override {
        HubRecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        V::module().InitTable(R::tblVendors, {dataPath});
    }
    void storeVendor(qint32 id, const char* code, const char* business) {
        V::ClearRecord();
        V::gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), QLatin1String(code));
        V::module().setFieldValue(QStringLiteral("BUSINESS"), QLatin1String(business));
        V::module().setFieldValue(QStringLiteral("CITY"), QStringLiteral("Store town"));
        V::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("Y"));
        ASSERT_TRUE(M::DBOperation(R::tblVendors, opInsert, 0));
    }
    QStringList vendors() {
        return rowsOf(QStringLiteral("SELECT VendorID, VENDCODE, BUSINESS, CITY, BALANCE, PAYMENTTERM, EMAIL, POLL "
                                     "FROM VENDOR ORDER BY VENDCODE"));
    }
};

TEST_P(Vendors, TheHubsNumberReplacesTheStoresAndEveryFieldIsTheHubs) {
    storeVendor(40, "ACME", "Acme at the store");
    storeVendor(7, "BOLT", "Bolt Ltd");
    storeVendor(8, "KEEP", "Not in the package");
    const QByteArray payload = packedVendor(12, "ACME", "O'Brien Caf\xe9 \x80 Supplies") +  // 40 at the store
                               packedVendor(7, "BOLT", "Bolt Fasteners", "Shelbyville") +  // same number
                               packedVendor(55, "", "No code: passed over") +
                               packedVendor(60, "NEWCO", "New \x93" "Co\x94");
    ASSERT_EQ(payload.size(), 4 * 383);
    package("HBVN", payload);

    EXPECT_TRUE(import(QStringLiteral("SVENDRCV")));

    EXPECT_EQ(vendors(), (QStringList{
                             QStringLiteral("12|ACME|O'Brien Caf\u00e9 \u20ac Supplies|Springfield|123.45|30|"
                                            "orders@example.com|"),
                             QStringLiteral("7|BOLT|Bolt Fasteners|Shelbyville|123.45|30|orders@example.com|"),
                             QStringLiteral("8|KEEP|Not in the package|Store town|0|0||Y"),
                             QStringLiteral("60|NEWCO|New \u201cCo\u201d|Springfield|123.45|30|orders@example.com|"),
                         }))
        << activity().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(hasActivity(QStringLiteral("Importing: Vendors")));
    EXPECT_TRUE(hasActivity(QStringLiteral("Importing: VendorsACME           ")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Vendors Imported")));
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Vendors..."));
}

TEST_P(Vendors, AReplaceWhoseInsertIsRefusedKeepsTheStoresVendor) {
    storeVendor(40, "ACME", "Acme at the store");
    storeVendor(12, "ZETA", "Zeta holds number 12");
    package("HBVN", packedVendor(12, "ACME", "Acme from the hub") + packedVendor(61, "NEWCO", "New Co"));

    EXPECT_FALSE(import(QStringLiteral("SVENDRCV")));

    EXPECT_EQ(rowsOf(QStringLiteral("SELECT VendorID, VENDCODE, BUSINESS FROM VENDOR ORDER BY VENDCODE")),
              (QStringList{"40|ACME|Acme at the store", "61|NEWCO|New Co", "12|ZETA|Zeta holds number 12"}))
        << "the delete went back with the refused insert";
    EXPECT_EQ(entries(inPath), QStringList{"HBVN0012.ERROR"});
    EXPECT_TRUE(log().contains("SVENDRCV Vendor [ACME           ] Save Failed\r\n")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Vendors Imported (1 record failed)")));
}

// A vendor the store holds in the form an insert stored it (the code's quote a blank) is
// found by the hub's code and updated, the quote kept; the next night finds it again in
// that form. One row throughout.
TEST_P(Vendors, AVendorCodeWithAQuoteIsUpdatedInPlaceNightAfterNight) {
    storeVendor(7, "O'NEIL", "O'Neil at the store");
    ASSERT_EQ(vendors(), QStringList{QStringLiteral("7|O NEIL|O'Neil at the store|Store town|0|0||Y")});
    for (const char* city : {"Shelbyville", "Capital City"}) {
        SCOPED_TRACE(city);
        package("HBVN", packedVendor(7, "O'NEIL", "O'Neil Lumber", city));
        EXPECT_TRUE(import(QStringLiteral("SVENDRCV"))) << activity().toStdString();
        EXPECT_EQ(vendors(), QStringList{QStringLiteral("7|O'NEIL|O'Neil Lumber|%1|123.45|30|orders@example.com|")
                                             .arg(QLatin1String(city))});
    }
}

TEST_P(Vendors, APayloadOfBlankCodesOnlyImportsNothing) {
    package("HBVN", packedVendor(5, "", "blank") + packedVendor(6, "   ", "blanks"));
    EXPECT_FALSE(import(QStringLiteral("SVENDRCV")));
    EXPECT_EQ(vendors(), QStringList());
    EXPECT_EQ(entries(inPath), QStringList{"HBVN0012.ERROR"});
}

// A disk that is full refuses what the package holds for a reason of this site, not of the
// package: nothing of it stays, it waits as it arrived (no .ERROR), the run says so and
// fails; once there is room the next run takes it whole.
TEST_P(Vendors, APackageThisSiteCannotStoreWaitsToBeTriedAgain) {
    QByteArray payload;
    for (int n = 1; n <= 400; ++n) payload += packedVendor(n, "V" + QByteArray::number(n), "Vendor " + QByteArray::number(n));
    package("HBVN", payload);
    const bool psql = GetParam() == QLatin1String("PSQL");
    ASSERT_TRUE(zolTest::FillDisk(psql, QStringLiteral("VENDOR")));

    EXPECT_FALSE(import(QStringLiteral("SVENDRCV")));
    EXPECT_EQ(entries(inPath), QStringList{"HBVN121714300012.ZIP"}) << "as it arrived, no .ERROR";
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM VENDOR")), QStringList{"0"});
    EXPECT_TRUE(log().contains("it waits to be tried again")) << log().toStdString();

    ASSERT_TRUE(zolTest::FreeDisk(psql, QStringLiteral("VENDOR")));
    EXPECT_TRUE(import(QStringLiteral("SVENDRCV"))) << log().toStdString();
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT COUNT(*) FROM VENDOR")), QStringList{"400"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Vendors, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
