#include "zolDBRK_Dept.h"

#include "records/ZolDBRK_MSDE.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Dept {

::DeptRecord gDeptRec;

namespace {

constexpr int kMargin = 3;
constexpr int kPrinter = 11;
// The default department is inserted under this number, whatever number the table was
// initialised under.
constexpr int kDeptTable = 13;

Spec<::DeptRecord> spec() {
    using R = ::DeptRecord;
    Spec<::DeptRecord> s;
    s.baseName = QStringLiteral("DepartmentNew");
    s.sqlName = QStringLiteral("Departments");
    s.displayName = QStringLiteral("DEPARMENT");
    s.legacyFile = QStringLiteral("Departments");
    s.fields = {
        text(&R::DeptCode, "DeptCode", 11),     text(&R::Department, "Department", 20),
        text(&R::TaxCode, "TaxCode", 1),        single(&R::Margin, "Margin"),
        text(&R::Discount, "Discount", 3),      text(&R::Poll, "Poll", 1),
        text(&R::VerifyAge, "VerifyAge", 1),    text(&R::Spare1, "Spare1", 10),
        text(&R::CheckAge, "CheckAge", 2),      text(&R::SaleComm, "SaleComm", 5),
        text(&R::Spare2, "Spare2", 33),         integer(&R::Printer, "Printer"),
    };
    // The margin goes into a value list between quotes, as its text.
    s.fields[kMargin].def.quotedNumber = true;
    s.columns = QStringLiteral(
        "DeptCode CHAR (11) NOT NULL, "
        "Department CHAR (20) DEFAULT  ' ', "
        "TaxCode CHAR (1) DEFAULT  ' ', "
        "Margin REAL, "
        "Discount CHAR (3) DEFAULT  ' ', "
        "Poll CHAR (1) DEFAULT  ' ', "
        "VerifyAge CHAR (1) DEFAULT  ' ', "
        "Spare1 CHAR (10) DEFAULT  ' ',"
        "CheckAge CHAR (2) DEFAULT  ' ',"
        "SaleComm CHAR (5) DEFAULT  ' ',"
        "Spare2 CHAR (33) DEFAULT  ' ',"
        "Printer SMALLINT DEFAULT -1, ");
    s.indexes = {QStringLiteral("Create UNIQUE  CLUSTERED Index idx_1 On %T (DeptCode)")};
    s.keys = {
        {0, {QStringLiteral("DeptCode"), QStringLiteral("Department")}},
        {1, {QStringLiteral("DeptCode")}},
    };
    return s;
}

bool hook(Table<::DeptRecord>& table) {
    // No printer is -1: a Null or a negative column loads as -1.
    table.afterLoad = [](int t) {
        if (gDeptRec.Printer < 0 || M::GetFieldValue(t, kPrinter).isNull()) gDeptRec.Printer = -1;
    };
    table.seed = [](int) { AddDefaultDepartment(); };
    return true;
}

Table<::DeptRecord>& frame() {
    static Table<::DeptRecord> table(gDeptRec, spec());
    static const bool hooked = hook(table);
    (void)hooked;
    return table;
}

}  // namespace

ZOL_FRAME_FORWARD(InitTable)
ZOL_FRAME_CONTRACT
ZOL_FRAME_FORWARD(EscapeRecord)

void AddDefaultDepartment() {
    Table<::DeptRecord>& f = frame();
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
    M::DBOperation(kDeptTable, opInsert, 1);
}

ZOL_FRAME_RESET(gDeptRec)

}  // namespace zolDBRK_Dept
