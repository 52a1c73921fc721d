#include "storeupload/pellHub_Rcv_AdditionalInfo.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"

namespace K = pellExchangeKinds;

namespace pellHub_Rcv_AdditionalInfo {

namespace {

constexpr int kInfo = pellDBRK_Interface::tblNameAdditionalInfo;
using zolDBRK_Name_AdditionallInfo::gNameAdditionalInfoRec;

bool showInfo(const zolDBRK_Frame::TableModule&) {
    const NameAdditionalInfoRecord& r = gNameAdditionalInfoRec;
    pellLog::ShowActivity(QString::number(r.DefinitionID) + QLatin1Char(' ') + r.ARCode + QLatin1Char(' ') + r.Info, false);
    return false;
}

bool saveInfo(pellStore_Rcv_Frame::StoreImport&) {
    const NameAdditionalInfoRecord incoming = gNameAdditionalInfoRec;
    NameAdditionalInfoRecord out = incoming;
    // The section carries no UID: the hub's row keeps its own, a new one takes the next.
    const bool found = ZolDBRK_MSDE::DBOperation(kInfo, opGetEqual, 1);
    out.UID = found ? gNameAdditionalInfoRec.UID : zolDBRK_Name_AdditionallInfo::NextUID(kInfo);
    gNameAdditionalInfoRec = out;
    return ZolDBRK_MSDE::DBOperation(kInfo, found ? opUpdate : opInsert, 1);
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HAIRCV"),
                 .header = QStringLiteral("Importing Names Additional Info"),
                 .what = QStringLiteral("Names Additional Info"),
                 .code = QLatin1String(K::kStoreNameInfo),
                 .names = pellStore_Rcv_Frame::PackageNames::Exact,
                 .table = kInfo,
                 .key = 1,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Import [") + QString::number(gNameAdditionalInfoRec.DefinitionID) +
                                QLatin1Char(' ') + gNameAdditionalInfoRec.ARCode + QStringLiteral("] Save Failed (0)");
                     },
                 .sections = {{.layout = *K::Get(K::kStoreNameInfo).section(QStringLiteral("ADDITIONAL INFO")), .skip = showInfo, .save = saveInfo}}},
        .storeInName = pellHub_Rcv_Frame::StoreInName::Digits,
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_AdditionalInfo
