// The additional-information definitions: unique numbers and descriptions, and a quote in a
// description stored and found again as a blank.
#include "tablesFixture.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"

using namespace tablesTest;
namespace AD = zolDBRK_AdditionalInfo_Defintions;
using AD::gAdditionalInfoDefinitionsRec;

// Checks the AIDEF table on SQLite and PostgreSQL by writing rows through the table module and
// reading them back by key or by plain SQL. One global record, gAdditionalInfoDefinitionsRec,
// carries values both ways: it is filled before an insert or a keyed read, and a read that finds a
// row overwrites it. The record is therefore reset before a new definition is filled in, and the
// tables are opened before a test body runs.
class AIDefs : public TablesTest {
protected:
    static constexpr int kT = R::tblAdditionalInfoDefinitions;
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp ends that function alone, so this one has to return by itself
        // before it opens tables.
        if (IsSkipped()) return;
        AD::module().reset();
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Returns the insert's result instead of asserting it, so a test can expect a refusal and then
    // read its reason from gsDBMessage.
    bool define(qint16 id, const QString& description) {
        AD::module().reset();
        gAdditionalInfoDefinitionsRec.DefinitionID = id;
        AD::module().setFieldValue(QStringLiteral("Description"), description);
        return M::DBOperation(kT, opInsert, 0);
    }
};

TEST_P(AIDefs, NumbersAndDescriptionsAreUnique) {
    EXPECT_EQ(indexesOf(QStringLiteral("AIDEF")).size(), 2);
    EXPECT_EQ(columnsOf(QStringLiteral("AIDEF")), (QStringList{"definitionid", "description", "spare"}));
    ASSERT_TRUE(define(5, QStringLiteral("Colour"))) << sqlErrLog().toStdString();
    // Number 6 is free and the text differs from "Colour" in case alone, so the refusal shows that
    // descriptions are compared without regard to case.
    EXPECT_FALSE(define(6, QStringLiteral("COLOUR")));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    EXPECT_FALSE(define(5, QStringLiteral("Size")));
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
    ASSERT_TRUE(define(6, QStringLiteral("Size")));
    AD::module().reset();
    ASSERT_TRUE(M::DBOperation(kT, opGetFirst, 0));
    EXPECT_EQ(gAdditionalInfoDefinitionsRec.DefinitionID, 5);
    // The refused COLOUR left no row with number 6, so the row after 5 is Size.
    ASSERT_TRUE(M::DBOperation(kT, opGetNext, 0));
    EXPECT_EQ(gAdditionalInfoDefinitionsRec.Description, QStringLiteral("Size").leftJustified(20));
}

TEST_P(AIDefs, QuoteInADescriptionIsStoredAndFoundAsABlank) {
    ASSERT_TRUE(define(1, QStringLiteral("Owner's name")));
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Description) FROM AIDEF")), QStringList{QStringLiteral("Owner s name")});
    AD::module().reset();
    // The record searches with the apostrophe while the row holds a blank, so the key 1 read has
    // to match the two forms.
    AD::module().setFieldValue(QStringLiteral("Description"), QStringLiteral("Owner's name"));
    ASSERT_TRUE(M::DBOperation(kT, opGetEqual, 1));
    EXPECT_EQ(gAdditionalInfoDefinitionsRec.DefinitionID, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, AIDefs, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
