/*
 * Describes the Departments table to the record engine as one static Table bound to the shared
 * gDeptRec, and supplies its first row. InitTable passes slot and path to module(); the seed hook
 * in the description leads to AddDefaultDepartment, which sets fields through the same module and
 * then inserts. Loads run from row to gDeptRec and end in the afterLoad hook, which settles
 * Printer. Since both directions share the one record, writing the default row replaces what a
 * caller had in those fields.
 */
#include "zolDBRK_Dept.h"

#include "records/ZolDBRK_MSDE.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Dept {

::DeptRecord gDeptRec;

namespace {

// Position of Printer in the column list below, counted from 0 (DeptCode is 0, Spare2 is 10). A
// column put in before it means raising this number, or afterLoad tests the wrong column for Null.
constexpr int kPrinter = 11;
// The default department is inserted under this number, whatever number the table was
// initialised under.
constexpr int kDeptTable = 13;

}  // namespace

zolDBRK_Frame::TableModule& module() {
    using R = ::DeptRecord;
    const QString blank = QStringLiteral("DEFAULT  ' '");
    // Built on the first call. The hooks call module() themselves, so they may run only once this
    // static is complete; calling one during construction would re-enter its initialisation.
    static Table<R> table(gDeptRec, {
        .baseName = QStringLiteral("DepartmentNew"), .sqlName = QStringLiteral("Departments"),
        .displayName = QStringLiteral("DEPARMENT"), .legacyFile = QStringLiteral("Departments"),
        .columns = {{text(&R::DeptCode, "DeptCode", 11), "CHAR (11) NOT NULL"},
                    {text(&R::Department, "Department", 20), "CHAR (20) " + blank},
                    {text(&R::TaxCode, "TaxCode", 1), "CHAR (1) " + blank},
                    // The margin goes into a value list between quotes, as its text.
                    {single(&R::Margin, "Margin").quotedNumber(), "REAL"},
                    {text(&R::Discount, "Discount", 3), "CHAR (3) " + blank},
                    {text(&R::Poll, "Poll", 1), "CHAR (1) " + blank},
                    {text(&R::VerifyAge, "VerifyAge", 1), "CHAR (1) " + blank},
                    {text(&R::Spare1, "Spare1", 10), "CHAR (10) " + blank},
                    {text(&R::CheckAge, "CheckAge", 2), "CHAR (2) " + blank},
                    {text(&R::SaleComm, "SaleComm", 5), "CHAR (5) " + blank},
                    {text(&R::Spare2, "Spare2", 33), "CHAR (33) " + blank},
                    {integer(&R::Printer, "Printer"), "SMALLINT DEFAULT -1"}},
        .end = QStringLiteral(", "),
        .keys = {{0, {"DeptCode", "Department"}}, {1, {"DeptCode"}}},
        .indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %T (DeptCode)")},
        .seed = [](int) { AddDefaultDepartment(); },
        // No printer is -1: a Null or a negative column of the row loaded loads as -1.
        .afterLoad =
            [](int) {
                // A stored 0 stays 0 and counts as a printer number; a stored -7 becomes -1.
                if (gDeptRec.Printer < 0 || module().LoadedNull(kPrinter)) gDeptRec.Printer = -1;
            },
    });
    return table;
}

void InitTable(int t, const QString& dataPath) { module().InitTable(t, {dataPath}); }

void AddDefaultDepartment() {
    TableModule& f = module();
    auto put = [&f](const char* name, const QVariant& v) { f.setFieldValue(QLatin1String(name), v); };
    put("DeptCode", QStringLiteral("001.000.000"));
    put("Department", QStringLiteral("General"));
    put("TaxCode", QString());
    put("Margin", 10.0);
    put("Discount", QString());
    put("Poll", QStringLiteral("Y"));
    put("CheckAge", QString());
    put("SaleComm", QStringLiteral(" "));
    put("VerifyAge", QString());
    put("Printer", -1);
    // Comes last because the row inserted is made of the fields set above.
    M::DBOperation(kDeptTable, opInsert, 1);
}

}  // namespace zolDBRK_Dept
