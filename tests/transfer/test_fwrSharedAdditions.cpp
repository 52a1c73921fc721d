// zolFwr's additions to the shared table modules on a real database: the notes text of
// an item, the description of a department code, and the blank row of the lookup search.
#include "fwrFixture.h"

#include "tables/zolDBRK_Dept.h"
#include "tables/zolDBRK_Dept_Ops.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Notes.h"
#include "tables/zolDBRK_Notes_ops.h"
#include "tables/zolDBRK_Vendors.h"

namespace {

using namespace fwrTest;

// Checks note texts, department descriptions and blank vendor rows through the shared table
// modules, on SQLite and PostgreSQL. SetUp opens the tables of a store 12 site; a case then
// inserts its rows by filling a module's global record and calling DBOperation on the table's
// slot. The functions under test read through those same global records, so what a call leaves
// loaded is part of what is checked.
class FwrShared : public FwrSite {
protected:
    void SetUp() override {
        FwrSite::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check the
        // seeding below would run on a site that was not set up.
        if (IsSkipped()) return;
        seedCommon(12);
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
    }
    void note(const char* fileCode, const char* ref, int line, const QString& text) {
        zolDBRK_Notes::module().reset();
        auto& n = zolDBRK_Notes::gNotesRec;
        n.FILECODE = fileCode;
        n.REFCODE = ref;
        // Padded to four digits, so that line numbers sort as text in the order of their values: 2
        // becomes 0002 and comes before 0010.
        n.LINENUM = QString::number(line).rightJustified(4, '0');
        n.NOTEWIDTH = 40;
        n.NOTETEXT = text;
        ASSERT_TRUE(M::DBOperation(F::fwrNotes, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
    void dept(const char* code, const char* name) {
        zolDBRK_Dept::module().reset();
        zolDBRK_Dept::gDeptRec.DeptCode = code;
        zolDBRK_Dept::gDeptRec.Department = name;
        ASSERT_TRUE(M::DBOperation(F::fwrDept, opInsert, 0)) << M::gsDBMessage.toStdString();
    }
};

TEST_P(FwrShared, NotesTextJoinsLinesAndRowsInLineOrder) {
    const QString long497(497, QLatin1Char('a')), long496(496, QLatin1Char('b'));
    // Row 2 goes in before row 1, so the order of the joined text must come from LINENUM and not
    // from the order of insertion.
    note("I", "00000017", 2, "LINE3");
    note("I", "00000017", 1, "LINE1\nLINE2");
    note("I", "00000018", 1, long497);
    note("I", "00000018", 2, "NEXT");
    note("I", "00000019", 1, long496);
    note("I", "00000019", 2, "NEXT\r\n");
    // Same reference under another file code; it must stay out of the item's text.
    note("V", "00000017", 1, "a vendor's note");
    note("I", "00000020", 1, "   ");
    const struct { const char* ref; QString text; } table[] = {
        {"00000017", "LINE1\r\nLINE2\r\nLINE3"},
        {"00000018", long497 + "NEXT"},  // 497 characters or more run on
        {"00000019", long496 + "\r\nNEXT\r"},
        {"00000020", ""},
        {"00000099", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(zolDBRK_Notes_ops::gfs_NoteText("I", row.ref), row.text) << row.ref;
    // Loaded this way, the lines are those of row 1 alone, split at its \n; LINE3 from row 2 is
    // not among them.
    zolDBRK_Notes_ops::gp_LoadNoteLines("I", "00000017", true);
    EXPECT_EQ(zolDBRK_Notes_ops::gaNoteLines(), QStringList({"LINE1", "LINE2"}));
    EXPECT_EQ(zolDBRK_Notes_ops::giNoteLineCount(), 2);
}

TEST_P(FwrShared, DepartmentDescriptions) {
    dept("005.000.000", "Hardware");
    dept("005.002.000", "Tools");
    dept("005.002.003", "Hammers");
    dept("002.000.000", "Garden");
    const struct { const char* code; bool withoutCode, abbreviate; const char* text; } table[] = {
        {"005.002.003", true, true, "Hardw- Too - Hammers"},
        {"005.002.003", true, false, "Hardware - Tools - Hammers"},
        {"005.002.003", false, false, "005.002.003 Hardware - Tools - Hammers"},
        {"005.002.000", true, true, "Hardw - Tools"},
        {"005.002.000", false, true, "005.002.000 Hardw - Tools"},
        {"005.000.000", true, false, "Hardware"},
        {"002.000.000", true, true, "Garden"},
        {"009.000.000", true, true, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(zolDBRK_Dept_Ops::gfs_DepartmentDescription(row.code, row.withoutCode, row.abbreviate),
                  QLatin1String(row.text))
            << row.code;
    // The description also needs the parents' rows, which share this record, so the code's own row
    // has to be the one left in it.
    zolDBRK_Dept_Ops::gfs_DepartmentDescription("005.002.003", true, true);
    EXPECT_EQ(zolDBRK_Dept::gDeptRec.Department.trimmed(), "Hammers") << "the code's own row stays loaded";
}

TEST_P(FwrShared, BlankRowLeavesNoValueInTheCurrentRow) {
    zolDBRK_Vendors::module().reset();
    auto& v = zolDBRK_Vendors::gVendorsRec;
    v.VendorID = 5;
    v.VENDCODE = "ACME";
    v.BUSINESS = "Acme Tools";
    ASSERT_TRUE(M::DBOperation(F::fwrVendors, opInsert, 0));
    // The key for the read that follows, which makes the row current and so gives BlankRow real
    // values to clear.
    v.VENDCODE = "ACME";
    ASSERT_TRUE(M::DBOperation(F::fwrVendors, opGetEqual, 1));
    zolDBRK_Vendors::BlankRow(F::fwrVendors);
    const auto& m = zolDBRK_Vendors::module();
    for (int i = 0; i < m.fieldCount(); ++i) {
        const QVariant value = M::GetFieldValue(F::fwrVendors, i);
        if (m.field(i).kind == zolDBRK_Frame::Kind::Text) EXPECT_TRUE(value.toString().trimmed().isEmpty()) << i;
        else EXPECT_EQ(value.toDouble(), 0.0) << i;
    }
    // Unlike the row values above, the record's text is compared untrimmed: a cleared field holds
    // spaces to its full width, 15 for VENDCODE.
    zolDBRK_Vendors::ClearRecord();
    EXPECT_EQ(v.VENDCODE, QString(15, ' '));
    EXPECT_EQ(v.VendorID, 0);

    zolDBRK_Dept::gDeptRec.Department = "Tools";
    zolDBRK_Dept::gDeptRec.Printer = 3;
    zolDBRK_Dept::ClearRecord();
    EXPECT_EQ(zolDBRK_Dept::gDeptRec.Department, QString(20, ' '));
    EXPECT_EQ(zolDBRK_Dept::gDeptRec.Printer, 3) << "the printer keeps its value";
}

INSTANTIATE_TEST_SUITE_P(Engines, FwrShared, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         zolEngineTest::engineName);

}  // namespace
