#include "hubexport/pellHub_Snd_Departments.h"

#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Dept.h"

namespace pellHub_Snd_Departments {

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k = [] {
        pellHub_Snd_Frame::Kind d;
        d.taskCode = QStringLiteral("HDEPTSND");
        d.title = QStringLiteral("Hub Send Departments");
        d.what = QStringLiteral("Departments");
        d.code = QStringLiteral("HBDP");
        d.zipName = pellHub_Snd_Frame::ZipName::Stamped;
        d.table = pellDBRK_Interface::tblDept;
        d.initTable = [](int t, const QString& dataFolder) { zolDBRK_Dept::InitTable(t, dataFolder); };
        d.module = []() -> zolDBRK_Frame::TableModule& { return zolDBRK_Dept::module(); };
        return d;
    }();
    return k;
}

pellHub_Snd_Frame::HubExport& exporter() {
    static pellHub_Snd_Frame::HubExport e(kind());
    return e;
}

bool RunTask() { return exporter().RunTask(); }
void ReadParameters() { exporter().ReadParameters(); }
bool SendToStores() { return exporter().SendToStores(); }
bool BuildSendList() { return exporter().BuildSendList(); }
bool ExportStore(const QString& store) { return exporter().ExportStore(store); }
bool ZipExport(bool zip, const QString& base) { return exporter().ZipExport(zip, base); }

}  // namespace pellHub_Snd_Departments
