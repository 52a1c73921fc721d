#include "storeimport/pellStore_Rcv_PO.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
namespace R = pellDBRK_Interface;
using zolDBRK_POHeader::gPOHeaderRec;
using zolDBRK_POLine::gPOLineRec;

namespace pellStore_Rcv_PO {

namespace {

constexpr int kHeads = R::tblPOHeader, kLines = R::tblPOLine;
constexpr int kByPO = 0;  // heads: PO; lines: PO and LineNum
QString gFailure;

bool blank(const QString& s) { return rk_Conv::Trim(s).isEmpty(); }

// The activity line of a head or line: its PO and the vendor of the head read last.
void showOrder(const QString& po) { pellLog::ShowActivity(po + QLatin1Char(' ') + gPOHeaderRec.VENDORCODE, false); }

// A head or line without a PO is shown, and neither added nor reported.
bool passOver(const QString& po) {
    if (!blank(po)) return false;
    showOrder(po);
    return true;
}

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPORCV"),
        .header = QStringLiteral("Importing Purchase Orders"),
        .what = QStringLiteral("Purchase Orders"),
        .code = QLatin1String(K::kHubPurchaseOrders),
        .table = kHeads,
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gFailure; },
        .sections =
            {{.layout = K::POHeadSection(),
              .table = kHeads,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(gPOHeaderRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePOHead(); }},
             {.layout = K::POLineSection(),
              .table = kLines,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(gPOLineRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return SavePOLine(); }}},
    };
    return k;
}

POImport::POImport() : StoreImport(pellStore_Rcv_PO::kind()) {}

bool POImport::RunTask() {
    ReadParameters();
    kind_.header = QStringLiteral("Importing Store #") + p_.targetStore + QStringLiteral(" Purchase Orders");
    return StoreImport::RunTask();
}

POImport::PackageResult POImport::ImportPackage(const QString& zipPath) {
    zolDBRK_Frame::TableModule& lines = Module(kLines);
    lines.InitTable(kLines, zolDBRK_Frame::InitArgs{p_.dataFolder, {}, {}, {}});
    if (!M::OpenTable(kLines)) return PackageResult::Skipped;
    return StoreImport::ImportPackage(zipPath);
}

bool FindPOHead() {
    const POHeaderRecord fromFile = gPOHeaderRec;
    const bool present = M::DBOperation(kHeads, opGetEqual, kByPO) && gPOHeaderRec.Store == fromFile.Store;
    gPOHeaderRec = fromFile;
    return present;
}

bool FindPOLine() {
    const POLineRecord fromFile = gPOLineRec;
    const bool present = M::DBOperation(kLines, opGetEqual, kByPO);
    gPOLineRec = fromFile;
    return present;
}

bool SavePOHead() {
    // The hub's flag is not taken: at the store "Y" would send the order back up.
    gPOHeaderRec.POLL = QStringLiteral(" ");
    showOrder(gPOHeaderRec.PO);
    gFailure = QStringLiteral("PO [") + gPOHeaderRec.PO + QStringLiteral("] Save Failed");
    return FindPOHead() || M::DBOperation(kHeads, opInsert, kByPO);
}

bool SavePOLine() {
    showOrder(gPOLineRec.PO);
    gFailure = QStringLiteral("POLine [") + gPOLineRec.PO + QStringLiteral("] Save Failed");
    return FindPOLine() || M::DBOperation(kLines, opInsert, kByPO);
}

POImport& importer() {
    static POImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PO
