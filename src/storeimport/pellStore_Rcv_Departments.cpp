#include "storeimport/pellStore_Rcv_Departments.h"

#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Dept.h"

namespace pellStore_Rcv_Departments {

namespace {

// Key 1 of the departments table: the department code alone, the table's unique key.
constexpr int kCodeKey = 1;

// VB's Trim: blanks only, tabs and other characters stay.
QString trimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a) == QLatin1Char(' ')) ++a;
    while (b > a && s.at(b - 1) == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k = [] {
        pellStore_Rcv_Frame::Kind d;
        d.taskCode = QStringLiteral("SDEPTRCV");
        d.header = QStringLiteral("Importing Departments");
        d.what = QStringLiteral("Departments");
        d.code = QStringLiteral("HBDP");
        d.names = pellStore_Rcv_Frame::PackageNames::Wildcard;
        d.table = pellDBRK_Interface::tblDept;
        d.initTable = [](int t, const pellStore_Rcv_Frame::Parameters& p) { zolDBRK_Dept::InitTable(t, p.dataFolder); };
        d.module = []() -> zolDBRK_Frame::TableModule& { return zolDBRK_Dept::module(); };
        d.prepare = [](zolDBRK_Frame::TableModule&) {
            zolDBRK_Dept::gDeptRec.Poll = QStringLiteral(" ");
            // A code that, trimmed, sorts after a single blank: not empty.
            return trimBlanks(zolDBRK_Dept::gDeptRec.DeptCode) > QStringLiteral(" ");
        };
        d.save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveDepartment(); };
        d.key = kCodeKey;
        d.saveFailedText = [](const zolDBRK_Frame::TableModule&) {
            return QStringLiteral("Dept. [") + zolDBRK_Dept::gDeptRec.DeptCode + QStringLiteral("] Save Failed");
        };
        return d;
    }();
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }
void ReadParameters() { importer().ReadParameters(); }
bool ImportDepartmentsFile() { return importer().ImportFile(); }
bool UnzipImport(const QString& zipPath, const QString& workFolder) {
    return importer().UnzipImport(zipPath, workFolder);
}
bool SaveDepartment() { return importer().Upsert(kCodeKey); }

}  // namespace pellStore_Rcv_Departments
