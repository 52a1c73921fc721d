#pragma once
// The description of a department code ("001.002.003"): the names of its department,
// sub-department and class, optionally abbreviated and preceded by the code. Reads
// zolFwr's department slot.
#include <QString>

namespace zolDBRK_Dept_Ops {

inline constexpr int kDeptSlot = 13;

// "Hardware - Tools - Hammers"; abbreviated "Hardw- Too - Hammers"; with the code
// "001.002.003 Hardware - Tools - Hammers". "" when the department row is missing.
// Leaves the code's own row (when found) in gDeptRec.
QString gfs_DepartmentDescription(const QString& deptCode, bool withoutCode, bool abbreviate);

}  // namespace zolDBRK_Dept_Ops
