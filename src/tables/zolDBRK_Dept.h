#pragma once
// Table 13, Departments: the item departments, one row per department code, with name,
// tax code, margin, discount, send flag, age checks, commission and printer. The hub
// sends the whole table to every store as packed records (HBDP); a new table starts
// with the default department "001.000.000" General.
#include "records/zolDBRK_Frame.h"

// One Departments row, in column order. Packed: 93 bytes.
struct DeptRecord {
    QString DeptCode;    // text 11: "001.000.000"
    QString Department;  // text 20: the name
    QString TaxCode;     // text 1
    float Margin{};      // the column is REAL
    QString Discount;    // text 3
    QString Poll;        // text 1: "Y" to be sent
    QString VerifyAge;   // text 1
    QString Spare1;      // text 10
    QString CheckAge;    // text 2
    QString SaleComm;    // text 5
    QString Spare2;      // text 33
    qint16 Printer{};    // -1 for none; a Null or negative column loads as -1
};

namespace zolDBRK_Dept {

inline constexpr int kPackedSize = 93;

// The module record, shared by the module and its callers.
extern ::DeptRecord gDeptRec;

// The module as the record engine's registry holds it.
zolDBRK_Frame::TableModule& module();

// Fills slot t ("Departments", legacy file dataPath\Departments.ZOL); creates the table
// with its index when missing and then adds the default department. An existing table is
// used as it is (it has no upgrade step), even when empty. A failing create raises.
void InitTable(int t, const QString& dataPath);
// Fills gDeptRec with the default department (Spare1 and Spare2 keep what they hold) and
// inserts it into table 13; the outcome is the record engine's to report.
void AddDefaultDepartment();

// ---- zolFwr's lookup search ----
// Every text of gDeptRec blanks to its width, Margin 0; Printer keeps its value.
void ClearRecord();

}  // namespace zolDBRK_Dept
