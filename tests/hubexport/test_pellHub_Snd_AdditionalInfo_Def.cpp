// HAIDSND: every definition as an "[ADDITIONAL INFO DEF]" section, in id order, zipped
// under the plain name HBAD<store>.ZIP; an unimported older zip is set aside; an empty
// table or a Stop sends nothing.
#include "hubSectionsFixture.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"

using namespace hubExportTest;
namespace D = zolDBRK_AdditionalInfo_Defintions;

class InfoDefinitionsExport : public HubSectionsTest {
protected:
    void SetUp() override {
        HubSectionsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        D::module().reset();
        D::module().InitTable(R::tblAdditionalInfoDefinitions, {dataPath});
    }
    void definition(qint16 id, const QString& description) {
        D::module().reset();
        D::gAdditionalInfoDefinitionsRec.DefinitionID = id;
        D::module().setFieldValue(QStringLiteral("Description"), description);
        D::module().setFieldValue(QStringLiteral("Spare"), QStringLiteral("not sent"));
        ASSERT_TRUE(M::DBOperation(R::tblAdditionalInfoDefinitions, opInsert, 0));
    }
    static QByteArray section(const QByteArray& id, const QByteArray& description) {
        return "[ADDITIONAL INFO DEF]\r\n" + id + "\r\n" + fixedBytes(description, 20) + "\r\n";
    }
};

TEST_P(InfoDefinitionsExport, EveryDefinitionGoesInIdOrderUnderThePlainZipName) {
    definition(2, QStringLiteral("Birthday"));
    definition(1, QStringLiteral("Favourite colour"));
    writeStoreList("   1\r\n   4\r\n");  // no line is passed over, the hub's own neither
    EXPECT_TRUE(dispatch(QStringLiteral("HAIDSND"), QStringLiteral("EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBAD0001.ZIP", "HBAD0004.ZIP"}));
    const QByteArray golden = section("1", "Favourite colour") + section("2", "Birthday");
    EXPECT_EQ(unzipped(QStringLiteral("HBAD0004.ZIP"), QStringLiteral("HBAD0004.EXP")), golden);
    EXPECT_EQ(unzipped(QStringLiteral("HBAD0001.ZIP"), QStringLiteral("HBAD0001.EXP")), golden);
    EXPECT_EQ(display.status[0], QStringLiteral("Exporting Additional Info Definitions..."));
    EXPECT_TRUE(hasResult(QStringLiteral("Additional Info Definitions Exported")));
    EXPECT_EQ(pellGlobal::gsTaskTitle, QStringLiteral("Additional Info Definitions"));
}

// The definitions go whole every time: an unimported older zip holds nothing the new one
// does not, and the new one takes its place (no put-aside copy that nothing would carry).
TEST_P(InfoDefinitionsExport, AnUnimportedZipIsReplacedByTheNewerSet) {
    definition(1, QStringLiteral("Colour"));
    zolTest::writeAll(outPath + QStringLiteral("/HBAD0004.ZIP"), QByteArray("the store has not taken me"));
    EXPECT_TRUE(dispatch(QStringLiteral("HAIDSND"), QStringLiteral("TOSTORE=4 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), (QStringList{"HBAD0004.ZIP"}));
    EXPECT_EQ(unzipped(QStringLiteral("HBAD0004.ZIP"), QStringLiteral("HBAD0004.EXP")), section("1", "Colour"));
    EXPECT_TRUE(log().contains("Unimported File [HBAD0004.ZIP] Found - Replaced by the Newer Set")) << log().toStdString();
}

TEST_P(InfoDefinitionsExport, AnEmptyTableOrAStopSendsNothing) {
    dispatch(QStringLiteral("HAIDSND"), QStringLiteral("TOSTORE=4 EXPORTPATH=") + outPath);
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Additional Info Definitions Exported")));

    // A Stop while the sections are written: the part written is discarded, not zipped.
    definition(1, QStringLiteral("Colour"));
    definition(2, QStringLiteral("Birthday"));
    display.processLines.clear();
    stopAt(QStringLiteral("1 ") + QString(QStringLiteral("Colour")).leftJustified(20));
    EXPECT_FALSE(dispatch(QStringLiteral("HAIDSND"), QStringLiteral("TOSTORE=4 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{});
    EXPECT_TRUE(hasResult(QStringLiteral("No Additional Info Definitions Exported")));
}

TEST_P(InfoDefinitionsExport, WithAnEmptyTableAPayloadLeftByAFailedZipIsZippedUnchanged) {
    const QByteArray left = section("7", "From an earlier run");
    ASSERT_TRUE(zolTest::writeAll(outPath + QStringLiteral("/HBAD0004.EXP"), left));
    EXPECT_TRUE(dispatch(QStringLiteral("HAIDSND"), QStringLiteral("TOSTORE=4 EXPORTPATH=") + outPath));
    EXPECT_EQ(files(outPath), QStringList{"HBAD0004.ZIP"});
    EXPECT_EQ(unzipped(QStringLiteral("HBAD0004.ZIP"), QStringLiteral("HBAD0004.EXP")), left);
    EXPECT_TRUE(hasResult(QStringLiteral("No Additional Info Definitions Exported")));
}

INSTANTIATE_TEST_SUITE_P(Engines, InfoDefinitionsExport, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);
