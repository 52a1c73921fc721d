/*
 * Merges the stores' additional-info rows into the hub's table by looking each one up and then
 * updating or inserting it. The callbacks listed in kind() all work on the one global record
 * gNameAdditionalInfoRec, so it must hold the incoming row before any of them runs.
 */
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

QString infoLine() {
    const NameAdditionalInfoRecord& r = gNameAdditionalInfoRec;
    return QString::number(r.DefinitionID) + QLatin1Char(' ') + r.ARCode + QLatin1Char(' ') + r.Info;
}

// The section carries no UID: a row new to the hub takes the next (counted on from the
// table's last, `nth` rows on).
void newInfo(pellHub_Rcv_Frame::HubImport&, int nth, const std::function<bool()>&) {
    // The counter outlives the call: with a next free UID of 58, row 0 reads it and takes 58, and
    // row 1 takes 59 without asking the table again. A run of new rows must therefore begin with
    // nth 0.
    static qint32 next = 1;
    if (nth == 0)
        next = pellHub_Rcv_Frame::KeptAside(gNameAdditionalInfoRec, [] { return zolDBRK_Name_AdditionallInfo::NextUID(kInfo); });
    gNameAdditionalInfoRec.UID = next++;
}

// The hub's row keeps its own UID.
bool saveInfo(pellHub_Rcv_Frame::HubImport& hub) {
    // The lookup below loads the hub's row over the global record, so the incoming values are
    // copied first.
    const NameAdditionalInfoRecord incoming = gNameAdditionalInfoRec;
    NameAdditionalInfoRecord out = incoming;
    const bool found = ZolDBRK_MSDE::DBOperation(kInfo, opGetEqual, 1);  // loads the hub's row
    if (found) {
        // The UID must be taken before the next line puts the incoming values back over the loaded
        // row.
        out.UID = gNameAdditionalInfoRec.UID;
        gNameAdditionalInfoRec = out;
    } else {
        gNameAdditionalInfoRec = incoming;
        // Passing 0 makes every row saved singly ask the table for its UID afresh; the empty
        // function is harmless, as newInfo never calls it.
        newInfo(hub, 0, {});
    }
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
                 .sections = {{.layout = *K::Get(K::kStoreNameInfo).section(QStringLiteral("ADDITIONAL INFO")), }}},
        .storeInName = pellHub_Rcv_Frame::StoreInName::Digits,
        .recordLine = infoLine,
        .paged = true,
        .upsert = saveInfo,
        .newRow = newInfo,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gNameAdditionalInfoRec),
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static pellHub_Rcv_Frame::HubImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_AdditionalInfo
