/*
 * Holds only the settings of one send kind; the shared export class does the work. With no mark
 * column set, the selection is not narrowed to marked rows and no marks are reset afterwards.
 */
#include "hubexport/pellHub_Snd_Departments.h"

#include "records/pellDBRK_Interface.h"

namespace pellHub_Snd_Departments {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HDEPTSND"),
        .title = QStringLiteral("Hub Send Departments"),
        .what = QStringLiteral("Departments"),
        .files = {pellHub_Snd_Frame::SendFile::Of(pellExchangeKinds::kHubDepartments)},
        .table = pellDBRK_Interface::tblDept,
    };
    return k;
}

pellHub_Snd_Frame::HubExport& exporter() {
    static pellHub_Snd_Frame::HubExport e(kind());
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Departments
