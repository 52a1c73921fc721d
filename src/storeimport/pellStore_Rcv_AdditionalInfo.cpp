/*
 * Imports the additional-info values of names and vendors and makes each value keep the number
 * (UID) the hub gave it. One class, InfoImport, serves both sets, told apart by their Kind and
 * account field. ReadPayload first loads the numbers in use from the store's table and then hands
 * the payload to the base class; the Kind's prepare hook calls FreeRecordsNumber, which moves
 * another value off the wanted number. The two maps and the highest number have to match the table
 * throughout a run, so they change together with it.
 */
#include "storeimport/pellStore_Rcv_AdditionalInfo.h"

#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Name_AdditionallInfo.h"
#include "tables/zolDBRK_Vendor_AdditionallInfo.h"
#include "tables/zolTableRules.h"

namespace K = pellExchangeKinds;
using zolDBRK_Name_AdditionallInfo::gNameAdditionalInfoRec;
using zolDBRK_Vendor_AdditionallInfo::gVendorAdditionalInfoRec;

namespace pellStore_Rcv_AdditionalInfo {

namespace {

constexpr int kByCodeAndDefinition = 1;

// A value's kind: `line` is the value's activity line, `code` its account code.
pellStore_Rcv_Frame::Kind infoKind(const char* code, const char* what, int table, QString (*line)(),
                                   QString (*account)(), const char* accountField,
                                   std::function<std::unique_ptr<pellStore_Rcv_Frame::RecordCopies>()> copies,
                                   InfoImport& (*importer)()) {
    // The importer is passed as a function and called only when prepare runs. Its static object is
    // itself built from this Kind, so calling it while the Kind is being made would re-enter an
    // initialisation still in progress.
    return {
        .taskCode = QStringLiteral("SAIRCV"),
        .header = QStringLiteral("Importing ") + QLatin1String(what),
        .what = QStringLiteral("Additional Info "),
        .result = QLatin1String(what),
        .code = QLatin1String(code),
        .table = table,
        .prepare = [importer](zolDBRK_Frame::TableModule& m) { return importer().FreeRecordsNumber(m); },
        .key = kByCodeAndDefinition,
        .copies = std::move(copies),
        .saveFailedText =
            [account, table](const zolDBRK_Frame::TableModule&) {
                // The account code is padded or cut to exactly 15 characters: "A12" gets 12 blanks
                // behind it.
                return pellMessage::SaveFailedText(account().leftJustified(15, QLatin1Char(' '), true), table);
            },
        // In its turn: a refused value's failure line follows its own line.
        .activity = [line](const zolDBRK_Frame::TableModule&) { return line(); },
        // The hub sends every value it holds: one it no longer has goes at the store too.
        .wholeSet = {QLatin1String(accountField), QStringLiteral("DefinitionID")},
        // A value keyed in at the till is the store's until the hub's set names it.
        .placedMark = QLatin1String(zolTableRules::kPlacedColumn),
    };
}

// A value's activity line: its definition id, code and value, made in one buffer (a line a record).
QString infoLine(qint16 definition, const QString& code, const QString& info) {
    QString line;
    // 8 leaves room for the longest qint16, "-32768" with 6 characters, and the two blanks, so the
    // appends below need no second allocation.
    line.reserve(8 + code.size() + info.size());
    line.setNum(definition);
    line += QLatin1Char(' ');
    line += code;
    line += QLatin1Char(' ');
    line += info;
    return line;
}
// Reads the global record at the time of the call, so it has to run while that record still holds
// the value being reported.
QString nameLine() {
    const NameAdditionalInfoRecord& r = gNameAdditionalInfoRec;
    return infoLine(r.DefinitionID, r.ARCode, r.Info);
}
QString vendorLine() {
    const VendorAdditionalInfoRecord& r = gVendorAdditionalInfoRec;
    return infoLine(r.DefinitionID, r.APCode, r.Info);
}

// Declared ahead because Kinds and importers refer to each other: namesKind() passes namesInfo on,
// and namesInfo() builds its object from namesKind().
InfoImport& namesInfo();
InfoImport& vendorsInfo();

}  // namespace

// The tab keeps the parts apart: without it account "A1" with definition 2 and account "A" with
// definition 12 would both give "A12". Stored rows and incoming records both pass through here, so
// they compare in the same form.
QString InfoImport::KeyOf(const QString& account, qint16 definition) const {
    return pellStore_Rcv_Frame::ComparedText(account) + QLatin1Char('\t') + QString::number(definition);
}

void InfoImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    // The importer is a static that outlives a run, so what an earlier package left in the maps is
    // dropped first.
    keyOfUid_.clear();
    uidOfKey_.clear();
    highest_ = 0;
    const QString table = ZolDBRK_MSDE::gTableDefs().at(kind().table).TableName;
    const bool read = ZolDBRK_MSDE::ReadRows(
        QStringLiteral("SELECT UID, ") + account_ + QStringLiteral(", DefinitionID FROM ") + table +
            QStringLiteral(" WHERE UID IS NOT NULL"),
        {}, [&](const zolSqlStatement& row) {
            const auto uid = qint32(row.int64Value(0));
            const QString key = KeyOf(row.textValue(1), qint16(row.int64Value(2)));
            keyOfUid_.insert(uid, key);
            uidOfKey_.insert(key, uid);
            highest_ = std::max(highest_, uid);
            return true;
        });
    // Stops before the base class sees the payload: with half-filled maps a number in use would
    // look free.
    if (!read) throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, table + QStringLiteral(" cannot be read"));
    StoreImport::ReadPayload(payload, tally);
}

// Say the hub sends UID 7 for value B, while here 7 belongs to A, B has 12 and the highest number
// is 20. A's row moves to 21, the maps follow, 12 is dropped from the map and 7 is entered for B.
// Should the hub later send 21 for a third value, A moves on once more.
bool InfoImport::FreeRecordsNumber(const zolDBRK_Frame::TableModule& m) {
    const auto uid = qint32(m.fieldValue(QStringLiteral("UID")).toLongLong());
    const QString key = KeyOf(m.fieldValue(account_).toString(), qint16(m.fieldValue(QStringLiteral("DefinitionID")).toInt()));
    // Raised before a fresh number is drawn, so that number lies above the stored ones and those
    // the package has brought so far.
    highest_ = std::max(highest_, uid);
    const auto holder = keyOfUid_.constFind(uid);
    if (holder != keyOfUid_.constEnd() && *holder != key) {
        // Another value holds the hub's number here: it takes the next free one.
        const qint32 fresh = ++highest_;
        ZolDBRK_MSDE::Execute(QStringLiteral("UPDATE ") + ZolDBRK_MSDE::gTableDefs().at(kind().table).TableName +
                                  QStringLiteral(" SET UID = ? WHERE UID = ?"),
                              {fresh, uid});
        // Copied before the insert, because changing the map can invalidate the iterator.
        const QString other = *holder;
        keyOfUid_.insert(fresh, other);
        uidOfKey_.insert(other, fresh);
    }
    // The record's own row, if any, gives up its number for the hub's.
    const auto own = uidOfKey_.constFind(key);
    // Only the map entry goes; no row is written here. Left in place, the old number would still
    // count as held by this value.
    if (own != uidOfKey_.constEnd() && *own != uid) keyOfUid_.remove(*own);
    keyOfUid_.insert(uid, key);
    uidOfKey_.insert(key, uid);
    return true;
}

const pellStore_Rcv_Frame::Kind& namesKind() {
    static const pellStore_Rcv_Frame::Kind k =
        infoKind(K::kHubNameInfo, "Names Additional Info", pellDBRK_Interface::tblNameAdditionalInfo, nameLine,
                 [] { return gNameAdditionalInfoRec.ARCode; }, "ARCode", pellStore_Rcv_Frame::RecordCopiesOf(gNameAdditionalInfoRec),
                 namesInfo);
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorsKind() {
    static const pellStore_Rcv_Frame::Kind k =
        infoKind(K::kHubVendorInfo, "Vendors Additional Info", pellDBRK_Interface::tblVendorAdditionalInfo,
                 vendorLine, [] { return gVendorAdditionalInfoRec.APCode; }, "APCode",
                 pellStore_Rcv_Frame::RecordCopiesOf(gVendorAdditionalInfoRec), vendorsInfo);
    return k;
}

namespace {
// One lasting object is needed: the maps filled by ReadPayload must be the ones the prepare hook
// reaches through this function.
InfoImport& namesInfo() {
    static InfoImport i(namesKind(), "ARCode");
    return i;
}
InfoImport& vendorsInfo() {
    static InfoImport i(vendorsKind(), "APCode");
    return i;
}
}  // namespace

pellStore_Rcv_Frame::StoreImport& namesImporter() { return namesInfo(); }
pellStore_Rcv_Frame::StoreImport& vendorsImporter() { return vendorsInfo(); }

bool RunTask() {
    // Both results are taken before they are combined; joining the calls directly with && would
    // skip the vendors whenever the names fail.
    const bool names = namesImporter().RunTask();
    const bool vendors = vendorsImporter().RunTask();
    return names && vendors;
}

}  // namespace pellStore_Rcv_AdditionalInfo
