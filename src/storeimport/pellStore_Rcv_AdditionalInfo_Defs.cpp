#include "storeimport/pellStore_Rcv_AdditionalInfo_Defs.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellMessage.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_AdditionalInfo_Defintions.h"

namespace K = pellExchangeKinds;
using zolDBRK_AdditionalInfo_Defintions::gAdditionalInfoDefinitionsRec;

namespace pellStore_Rcv_AdditionalInfo_Defs {

namespace {
constexpr int kDefs = pellDBRK_Interface::tblAdditionalInfoDefinitions;
QString description() { return gAdditionalInfoDefinitionsRec.Description.leftJustified(20, QLatin1Char(' '), true); }
}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SAIDRCV"),
        .header = QStringLiteral("Importing Additional Info Definitions"),
        .what = QStringLiteral("Additional Info Definitions"),
        .code = QLatin1String(K::kHubInfoDefinitions),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .table = kDefs,
        .key = 0,
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gAdditionalInfoDefinitionsRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) { return pellMessage::SaveFailedText(description(), kDefs); },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return QString::number(gAdditionalInfoDefinitionsRec.DefinitionID) + QLatin1Char(' ') + description();
            },
        // A definition no row holds is inserted in a batch; a known one goes by the upsert.
        .paged = pellStore_Rcv_Frame::Kind::Paged{.key = 0},
        // The hub sends every definition: one it no longer has goes at the store too.
        .wholeSet = {QStringLiteral("DefinitionID")},
        // Each description names one definition: two that swapped descriptions at the hub
        // end as the hub holds them.
        .uniques = {{QStringLiteral("Description")}},
        .sections = {{.layout = *K::Get(K::kHubInfoDefinitions).section(QStringLiteral("ADDITIONAL INFO DEF"))}},
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() {
    static pellStore_Rcv_Frame::StoreImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_AdditionalInfo_Defs
