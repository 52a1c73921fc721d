// A store import applied twice ends as once: a run killed between a package's commit and its
// note in the book of packages taken meets the very package again unnoted. For each kind: a
// store that holds rows of its own, the package applied, then applied again; every column of
// every row it writes compared, and the package gone both times. (The receive-all's packed
// and section kinds are applied again in FromHub and ReceiveAll.)
#include "storeKindsFixture.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

using namespace storeImportTest;

namespace {

QByteArray appliedNote(const char* code, const QString& file, const QString& ref, const QString& line, const QString& text) {
    return section(code, QStringLiteral("NOTE"), {file, ref, line, QStringLiteral(" 40"), text});
}

// HBNI / HBVI: a value (121 bytes).
QByteArray appliedInfo(const QByteArray& code, qint16 definition, const QByteArray& info, qint32 uid) {
    return Bytes(121).text(0, 15, code).i16(15, definition).text(17, 100, info).i32(117, uid);
}

QByteArray appliedUser(const QString& id, const QString& code, const QString& fullName) {
    return section("HBSC", QStringLiteral("SALES CODE"),
                   {id, code, QStringLiteral("12"), code.left(2), fullName, QStringLiteral("HUBPW") + code,
                    QStringLiteral("YNNY"), QStringLiteral("5"), QStringLiteral("C1"), QStringLiteral("Floor"),
                    QStringLiteral("OLD1"), QStringLiteral("OLD2"), QStringLiteral("OLD3"), QStringLiteral("OLD4"),
                    QString(), QStringLiteral("A")});
}

}  // namespace

class AppliedTwice : public StoreKindsTest {
protected:
    void SetUp() override {
        StoreKindsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        initNotesAndInfo();
        zolDBRK_SalesCodes::module().InitTable(R::tblSalesCodes, {dataPath});
    }
};

TEST_P(AppliedTwice, EveryKindAppliedAgainEndsAsOnce) {
    const struct {
        const char* task;
        QStringList tables;
        QStringList storeRows;  // the store's own rows first
        std::vector<std::pair<QString, QByteArray>> zips;  // zip name, payload (<code>0012.EXP)
    } kinds[] = {
        {"SDEPTRCV", {"Departments"}, {"INSERT INTO Departments (DeptCode, Department, Poll) VALUES ('009.000.000', 'Own', 'Y')"},
         {{"HBDP121714300012.ZIP", packedDept("001.000.000", "Hub's Wear") + packedDept("002.000.000", "Caf\xe9")}}},
        {"SNOTERCV", {"Notes"},
         {"INSERT INTO Notes (FILECODE, REFCODE, LINENUM, NOTEWIDTH, NOTETEXT) VALUES ('I', 'ITEM1', '0001', 40, 'Own')"},
         {{"HBIN121714300012.ZIP", appliedNote("HBIN", "I", "ITEM1", "0001", QStringLiteral("Hub's line \u00e9")) +
                                       appliedNote("HBIN", "I", "ITEM1", "0002", "Second")},
          {"HBNV121714300012.ZIP", appliedNote("HBNV", "V", "ACME", "0001", "Vendor note")}}},
        {"SAIDRCV", {"AIDEF"}, {"INSERT INTO AIDEF (DefinitionID, Description, Spare) VALUES (1, 'Size', ' ')"},
         {{"HBAD0012.ZIP", section("HBAD", QStringLiteral("ADDITIONAL INFO DEF"), {"1", "Colour"}) +
                               section("HBAD", QStringLiteral("ADDITIONAL INFO DEF"), {"2", "Size"})}}},
        {"SAIRCV", {"NameAdditionalInfo", "VENDORAI"}, {},
         {{"HBNI121714300012.ZIP", appliedInfo("CUST1", 1, "Blue", 11) + appliedInfo("CUST2", 1, "O'Brien", 12)},
          {"HBVI121714300012.ZIP", appliedInfo("ACME", 2, "Large", 21)}}},
        {"SCODERCV", {"SalesCode"}, {},
         {{"HBSC0012.ZIP", appliedUser("5", "ANNE", QStringLiteral("Anne \u00e9")) + appliedUser("9", "BOB", "Bob")}}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.task);
        for (const QString& sql : k.storeRows) exec(sql);
        for (const auto& [name, payload] : k.zips)
            makeZip(in(name), {{name.left(4) + QStringLiteral("0012.EXP"), payload}});
        const std::map<QString, QByteArray> packages = waiting();
        ASSERT_TRUE(import(QLatin1String(k.task))) << log().toStdString();
        const QStringList once = wholeTables(k.tables);
        EXPECT_FALSE(once.isEmpty());
        bringAgainUnnoted(packages);
        EXPECT_TRUE(import(QLatin1String(k.task))) << log().toStdString();
        EXPECT_EQ(wholeTables(k.tables), once);
        EXPECT_EQ(entries(inPath), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AppliedTwice, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
