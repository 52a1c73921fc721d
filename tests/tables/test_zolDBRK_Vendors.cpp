// The vendors table: the 383-byte packed record, a vendor code with a quote inserted, found,
// updated and found again, the quote rules of the name fields, and the old country column.
#include "packedLayout.h"
#include "tablesFixture.h"
#include "tables/zolDBRK_Vendors.h"

using namespace tablesTest;
using namespace packedLayout;
using zolDBRK_Vendors::gVendorsRec;
namespace V = zolDBRK_Vendors;

namespace {

// Each entry gives a field, its byte offset, its kind and, for text, its width. The record has no
// gaps: an Int32 takes 4 bytes, an Int16 2 and a Cur 8, so BALANCE at 200 puts NOTES at 208, and
// CELLPHONE at 369 with 14 characters ends at 383. A changed width moves every offset after it.
const std::vector<Slot> kVendorLayout = {
    {"VendorID", 0, K::Int32},        {"VENDCODE", 4, K::Text, 15},     {"BUSINESS", 19, K::Text, 40},
    {"LASTNAME", 59, K::Text, 15},    {"ZIP", 74, K::Text, 10},         {"MAILCODE", 84, K::Text, 2},
    {"FIRSTNAME", 86, K::Text, 15},   {"ADDRESS", 101, K::Text, 40},    {"CITY", 141, K::Text, 20},
    {"STATE", 161, K::Text, 3},       {"PHONE", 164, K::Text, 14},      {"FAX", 178, K::Text, 14},
    {"DATE", 192, K::Text, 8},        {"BALANCE", 200, K::Cur},         {"NOTES", 208, K::Text, 1},
    {"COUNTRY", 209, K::Text, 12},    {"LASTPAIDAMT", 221, K::Cur},     {"REFERENCE", 229, K::Text, 30},
    {"PAYMENTTERM", 259, K::Int16},   {"CODEFLAG", 261, K::Text, 1},    {"SPLITBALANC", 262, K::Cur},
    {"RECURAMT", 270, K::Cur},        {"POLL", 278, K::Text, 1},        {"PHONEEXT", 279, K::Text, 9},
    {"DISCOUNTTERM", 288, K::Text, 6}, {"ADDRESS2", 294, K::Text, 25},  {"EMAIL", 319, K::Text, 50},
    {"CELLPHONE", 369, K::Text, 14},
};

}  // namespace

TEST(VendorsRecordLayout, PacksToThe383ByteVendorRecordAndBack) {
    // The module's record is one global shared by the tests in this program, so values of an
    // earlier test have to go first.
    V::module().reset();
    expectRoundTrip(V::module(), kVendorLayout, 383);
}

class Vendors : public TablesTest {
protected:
    static constexpr int kT = R::tblVendors;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp only returns from the base method, so it has to be asked for
        // here before the tables are touched.
        if (IsSkipped()) return;
        V::module().reset();
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Fills the shared record only; a test must follow it with a DBOperation to store the vendor.
    // Both texts go in through setFieldValue.
    void vendor(qint32 id, const QString& code, const QString& business = QString()) {
        V::module().reset();
        gVendorsRec.VendorID = id;
        V::module().setFieldValue(QStringLiteral("VENDCODE"), code);
        V::module().setFieldValue(QStringLiteral("BUSINESS"), business);
    }
    // Key 1 is the vendor code. The reset beforehand makes sure that whatever the record holds
    // after a successful find came from the row.
    bool findCode(const QString& code) {
        V::module().reset();
        V::module().setFieldValue(QStringLiteral("VENDCODE"), code);
        return M::DBOperation(kT, opGetEqual, 1);
    }
    // The column name goes into the statement as text because a name cannot be bound; the ID is
    // bound. rtrim takes off the CHAR padding, and a missing row gives an empty string.
    QString stored(const QString& name, qint32 id) {
        return column(QStringLiteral("SELECT rtrim(%1) FROM VENDOR WHERE VendorID = ?").arg(name), {id}).value(0);
    }
};

TEST_P(Vendors, NewTableWithSixIndexesAndASecondStartChangesNothing) {
    EXPECT_EQ(columnsOf(QStringLiteral("VENDOR")).size(), 28);
    EXPECT_EQ(indexesOf(QStringLiteral("VENDOR")).size(), 6);
    EXPECT_EQ(M::gTableDefs().at(kT).DisplayName, QStringLiteral("Vendor"));
    vendor(1, QStringLiteral("ACME"));
    // A row is stored before the second start so that the data is compared as well as the schema.
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0));
    const QStringList before = schema();
    const QStringList rows = rowsOf(QStringLiteral("VENDOR"), QStringLiteral("VendorID"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(rowsOf(QStringLiteral("VENDOR"), QStringLiteral("VendorID")), rows);
    // A statement that failed without changing the schema would still show up here.
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// The vendor code's insert turns its quote into a blank, its update keeps it; the key finds
// the vendor by the code it was given, before and after an update (and a second import of
// the same vendor is an update, not a duplicate).
TEST_P(Vendors, VendorCodeWithAQuoteIsFoundAgainByItsKey) {
    vendor(7, QStringLiteral("O'NEIL"), QStringLiteral("O'Neil Lumber"));
    // Currency counts ten-thousandths, so this is 1234.56.
    gVendorsRec.BALANCE = 12345600;
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(stored(QStringLiteral("VENDCODE"), 7), QStringLiteral("O NEIL"));
    EXPECT_EQ(stored(QStringLiteral("BUSINESS"), 7), QStringLiteral("O'Neil Lumber"));
    EXPECT_EQ(gVendorsRec.VENDCODE.trimmed(), QStringLiteral("O'NEIL")) << "the record is not changed by the insert";

    // The row holds O NEIL at this point, so the lookup has to match the blanked form of the code
    // it is given.
    ASSERT_TRUE(findCode(QStringLiteral("O'NEIL")));
    EXPECT_EQ(gVendorsRec.VendorID, 7);
    EXPECT_EQ(gVendorsRec.BALANCE, 12345600);
    V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("O'NEIL"));  // as an import fills it
    V::module().setFieldValue(QStringLiteral("PHONE"), QStringLiteral("555-0199"));
    // The row to update is still under O NEIL while the record says O'NEIL: the key must match the
    // blanked form, yet the quoted form is written.
    ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1)) << sqlErrLog().toStdString();
    EXPECT_EQ(stored(QStringLiteral("VENDCODE"), 7), QStringLiteral("O'NEIL"));
    // Now the row holds the quote itself, and the same key value must find this form too.
    ASSERT_TRUE(findCode(QStringLiteral("O'NEIL")));
    EXPECT_EQ(gVendorsRec.PHONE.trimmed(), QStringLiteral("555-0199"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM VENDOR")), QStringList{QStringLiteral("1")});
    // The business key finds it too.
    V::module().reset();
    V::module().setFieldValue(QStringLiteral("BUSINESS"), QStringLiteral("O'Neil Lumber"));
    // Key 2 is made of BUSINESS and VENDCODE together, so both are set before the read.
    V::module().setFieldValue(QStringLiteral("VENDCODE"), QStringLiteral("O'NEIL"));
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 2));
    EXPECT_EQ(gVendorsRec.VendorID, 7);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

// LASTNAME, ADDRESS and ADDRESS2 keep a quote as long as the value leaves room in the column; CITY
// and REFERENCE blank it even in a short value.
TEST_P(Vendors, NameFieldsKeepAQuoteWhileShorterThanTheirWidth) {
    // Six characters and 34 Z make 40, the whole width of ADDRESS, which is the case where its
    // quote is lost.
    const QString full = QStringLiteral("Bert's").leftJustified(40, QLatin1Char('Z'));
    struct Case {
        const char* field;
        QString value;
        QString stored;
    } cases[] = {
        {"LASTNAME", QStringLiteral("D'Arcy"), QStringLiteral("D'Arcy")},
        {"ADDRESS", full, QString(full).replace(QLatin1Char('\''), QLatin1Char(' '))},
        {"ADDRESS2", QStringLiteral("Rue d'Or"), QStringLiteral("Rue d'Or")},
        {"CITY", QStringLiteral("L'Anse"), QStringLiteral("L Anse")},
        {"REFERENCE", QStringLiteral("PO '99"), QStringLiteral("PO  99")},
    };
    vendor(1, QStringLiteral("V1"));
    for (const Case& c : cases) V::module().setFieldValue(QLatin1String(c.field), c.value);
    ASSERT_TRUE(M::DBOperation(kT, opInsert, 0)) << sqlErrLog().toStdString();
    // In REFERENCE the quote's blank joins the one already there, so PO '99 comes back with two
    // blanks.
    for (const Case& c : cases) EXPECT_EQ(stored(QLatin1String(c.field), 1), c.stored) << c.field;
}

// A row that holds a pair of quotes (as an import stores a package's text) keeps it when
// its record is read and stored back, as clearing its send mark does: the rule that a pair
// a caller gives stands for one quote is not the row's own text.
TEST_P(Vendors, ARowReadAndStoredBackKeepsEveryQuoteItHolds) {
    // Written in plain SQL to go round the module's quote rules. Each doubled quote inside a
    // literal is one quote: the eight of LASTNAME are two delimiters and three quotes of text.
    exec(QStringLiteral("INSERT INTO VENDOR (VendorID, VENDCODE, BUSINESS, LASTNAME, POLL) VALUES "
                        "(7, 'V7', 'Pair''''here O''Neil', '''''''', 'Y')"));
    ASSERT_EQ(stored(QStringLiteral("BUSINESS"), 7), QStringLiteral("Pair''here O'Neil"));
    // Two passes show that nothing wears away: if a pair were taken for one quote, the three in
    // LASTNAME would be two after the first pass and one after the second.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(findCode(QStringLiteral("V7")));
        V::module().setFieldValue(QStringLiteral("POLL"), QStringLiteral("N"));
        ASSERT_TRUE(M::DBOperation(kT, opUpdate, 1));
    }
    EXPECT_EQ(stored(QStringLiteral("BUSINESS"), 7), QStringLiteral("Pair''here O'Neil"));
    EXPECT_EQ(stored(QStringLiteral("LASTNAME"), 7), QStringLiteral("'''"));
    EXPECT_EQ(stored(QStringLiteral("POLL"), 7), QStringLiteral("N"));
}

TEST_P(Vendors, OldCountryColumnIsRenamedKeepingItsData) {
    exec(QStringLiteral("DROP TABLE VENDOR"));
    QString cols = V::module().columns;
    // Rebuilds the old layout from a copy of the current column text. CHAR is part of the pattern
    // so that only the column's definition is matched.
    cols.replace(QStringLiteral("COUNTRY CHAR"), QStringLiteral("EXPENSECD CHAR"));
    exec(QStringLiteral("Create Table VENDOR (") + cols + QStringLiteral(");"));
    exec(QStringLiteral("INSERT INTO VENDOR (VendorID, VENDCODE, EXPENSECD) VALUES (1, 'A', 'Canada')"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    // Counted from 0, COUNTRY is column 15 in the record layout too. A rename keeps that place,
    // where a newly added column would stand at the end.
    EXPECT_EQ(columnsOf(QStringLiteral("VENDOR")).value(15), QStringLiteral("country"));
    ASSERT_TRUE(findCode(QStringLiteral("A")));
    EXPECT_EQ(gVendorsRec.COUNTRY.trimmed(), QStringLiteral("Canada"));
    // Once renamed, the table must pass a further start unchanged.
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Vendors, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
