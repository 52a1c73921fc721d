#include "storeimport/pellStore_Rcv_AdditionalInfo.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellMessage.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"

namespace K = pellExchangeKinds;
using zolDBRK_Name_AdditionallInfo::gNameAdditionalInfoRec;
using zolDBRK_Vendor_AdditionallInfo::gVendorAdditionalInfoRec;

namespace pellStore_Rcv_AdditionalInfo {

namespace {

constexpr int kByCodeAndDefinition = 1;

// A value's kind: `line` is the value's activity line, `code` its account code.
pellStore_Rcv_Frame::Kind infoKind(const char* code, const char* what, int table, QString (*line)(),
                                   QString (*account)(),
                                   std::function<std::unique_ptr<pellStore_Rcv_Frame::RecordCopies>()> copies) {
    return {
        .taskCode = QStringLiteral("SAIRCV"),
        .header = QStringLiteral("Importing ") + QLatin1String(what),
        .what = QStringLiteral("Additional Info "),
        .result = QLatin1String(what),
        .code = QLatin1String(code),
        .table = table,
        .key = kByCodeAndDefinition,
        .copies = std::move(copies),
        .saveFailedText =
            [account, table](const zolDBRK_Frame::TableModule&) {
                return pellMessage::SaveFailedText(account().leftJustified(15, QLatin1Char(' '), true), table);
            },
        // In its turn: a refused value's failure line follows its own line.
        .activity = [line](const zolDBRK_Frame::TableModule&) { return line(); },
    };
}

// A value's activity line: its definition id, code and value, made in one buffer (a line a record).
QString infoLine(qint16 definition, const QString& code, const QString& info) {
    QString line;
    line.reserve(8 + code.size() + info.size());
    line.setNum(definition);
    line += QLatin1Char(' ');
    line += code;
    line += QLatin1Char(' ');
    line += info;
    return line;
}
QString nameLine() {
    const NameAdditionalInfoRecord& r = gNameAdditionalInfoRec;
    return infoLine(r.DefinitionID, r.ARCode, r.Info);
}
QString vendorLine() {
    const VendorAdditionalInfoRecord& r = gVendorAdditionalInfoRec;
    return infoLine(r.DefinitionID, r.APCode, r.Info);
}

}  // namespace

const pellStore_Rcv_Frame::Kind& namesKind() {
    static const pellStore_Rcv_Frame::Kind k =
        infoKind(K::kHubNameInfo, "Names Additional Info", pellDBRK_Interface::tblNameAdditionalInfo, nameLine,
                 [] { return gNameAdditionalInfoRec.ARCode; }, pellStore_Rcv_Frame::RecordCopiesOf(gNameAdditionalInfoRec));
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorsKind() {
    static const pellStore_Rcv_Frame::Kind k =
        infoKind(K::kHubVendorInfo, "Vendors Additional Info", pellDBRK_Interface::tblVendorAdditionalInfo,
                 vendorLine, [] { return gVendorAdditionalInfoRec.APCode; }, pellStore_Rcv_Frame::RecordCopiesOf(gVendorAdditionalInfoRec));
    return k;
}

pellStore_Rcv_Frame::StoreImport& namesImporter() {
    static pellStore_Rcv_Frame::StoreImport i(namesKind());
    return i;
}

pellStore_Rcv_Frame::StoreImport& vendorsImporter() {
    static pellStore_Rcv_Frame::StoreImport i(vendorsKind());
    return i;
}

bool RunTask() {
    const bool names = namesImporter().RunTask();
    const bool vendors = vendorsImporter().RunTask();
    return names && vendors;
}

}  // namespace pellStore_Rcv_AdditionalInfo
