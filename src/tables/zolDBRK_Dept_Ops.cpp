/*
 * Builds the text for a department code from up to three rows of the department table, one per
 * level of the code. One query collects the names in code order, and a second, keyed read leaves
 * the code's own row in gDeptRec for the caller. An exception in either read stays inside the
 * function.
 */
#include "zolDBRK_Dept_Ops.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/zolSqlStatement.h"
#include "zolDBRK_Dept.h"

#include <QStringList>

namespace M = ZolDBRK_MSDE;

namespace zolDBRK_Dept_Ops {

QString gfs_DepartmentDescription(const QString& deptCode, bool withoutCode, bool abbreviate) {
    const int t = kDeptSlot;
    const QString table = M::gTableDefs().at(t).TableName;
    QStringList names;
    if (!table.trimmed().isEmpty()) {
        try {
            // "001.002.003" binds "001.000.000", "001.002.000" and itself, and the zeros sort the
            // department first. "001.000.000" binds the same code three times and yields one name.
            M::ReadRows(QStringLiteral("SELECT Department FROM ") + table +
                            QStringLiteral(" WHERE DeptCode IN (?, ?, ?) ORDER BY DeptCode"),
                        {deptCode.left(4) + QStringLiteral("000.000"), deptCode.left(8) + QStringLiteral("000"), deptCode},
                        [&](const zolSqlStatement& row) {
                            names << row.value(0).toString().trimmed();
                            return names.size() < 3;
                        });
        } catch (const std::exception&) {
            // Names read before the failure are dropped too, so no partial description is
            // returned.
            names.clear();
        }
    }
    const QString d = names.value(0);
    const QString s = names.size() > 1 ? QStringLiteral(" - ") + names.at(1) : QString();
    const QString c = names.size() > 2 ? QStringLiteral(" - ") + names.at(2) : QString();

    // The keyed read takes its key from the record, so the code is set first.
    zolDBRK_Dept::gDeptRec.DeptCode = deptCode;
    try {
        M::DBOperation(t, opGetEqual, 1);
    } catch (const std::exception&) {
    }

    if (d.trimmed().isEmpty()) return {};
    // Abbreviating "Hardware", "Tools", "Hammers" gives "Hardw" + "- Too" + " - Hammers": the five
    // characters of the middle part include its dash and blank. Without a class it is "Hardw -
    // Tools".
    QString text;
    if (!abbreviate) text = d + s + c;
    else if (!c.isEmpty()) text = d.left(5) + s.trimmed().left(5) + c;
    else if (!s.isEmpty()) text = d.left(5) + s;
    else text = d;
    return withoutCode ? text : deptCode.trimmed() + QLatin1Char(' ') + text;
}

}  // namespace zolDBRK_Dept_Ops
