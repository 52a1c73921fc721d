#include "storeupload/pellHub_Rcv_PO.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;
using pellStore_Rcv_Frame::PackageTally;
using pellStore_Rcv_Frame::StoreDigits;

namespace pellHub_Rcv_PO {

namespace {

constexpr int kHead = pellDBRK_Interface::tblPOHeader;
constexpr int kLine = pellDBRK_Interface::tblPOLine;

bool closedStatus(const QString& status) {
    const QString s = status.trimmed();
    return s == QLatin1String("C") || s == QLatin1String("X");
}

// The file's PO number left-aligned in the record, as the copy's key holds it.
QString leftAlignPO(zolDBRK_Frame::TableModule& m, const QString& po) {
    const QString trimmed = po.trimmed();
    m.setFieldValue(QStringLiteral("PO"), trimmed);
    return trimmed;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HPORCV"),
                 .header = QStringLiteral("Importing Purchase Orders"),
                 .what = QStringLiteral("Purchase Orders"),
                 .code = QLatin1String(K::kStorePurchaseOrders),
                 .table = kHead,
                 .readPayload =
                     [](pellStore_Rcv_Frame::StoreImport& i, QIODevice& payload, PackageTally& tally) {
                         static_cast<POImport&>(i).ReadPOPayload(payload, tally);
                     }},
        .runResult = QStringLiteral("Purchase Orders"),
    };
    return k;
}

POImport::POImport(pellHub_Rcv_Frame::HubKind kind, Options options)
    : HubImport(std::move(kind)), options_(std::move(options)) {
    kind_.saveFailedText = [this](const zolDBRK_Frame::TableModule&) { return failedText_; };
}

bool POImport::OpenTables() {
    // The copies the hub's purchase-order export reads: the store's number without
    // leading zeros, however the store was typed or named.
    const QString number = QString::number(storeNumber());
    H::module().InitTable(kHead, {p_.dataFolder, number});
    L::module().InitTable(kLine, {p_.dataFolder, number});
    return M::OpenTable(kLine) && M::OpenTable(kHead);
}

void POImport::ReadPOPayload(QIODevice& payload, PackageTally& tally) {
    refused_.clear();
    lastVendor_.clear();
    const pellRecordCodec::SectionLayout& headLayout = K::POHeadSection();
    const pellRecordCodec::SectionLayout& lineLayout = K::POLineSection();
    const QStringList markers{headLayout.marker(), lineLayout.marker()};
    pellRecordCodec::SectionReader reader(payload);
    QStringList values;
    for (;;) {
        if (!KeepReading(tally)) return;
        const int at = reader.findSection(markers);
        if (at < 0) break;
        const bool isHead = at == 0;
        const pellRecordCodec::SectionLayout& layout = isHead ? headLayout : lineLayout;
        zolDBRK_Frame::TableModule& m = isHead ? H::module() : L::module();
        if (!ReadValues(reader, layout, values, tally)) break;
        pellRecordCodec::ReadSection(m, layout, values);
        if (isHead) {
            const QString po = leftAlignPO(m, H::gPOHeaderRec.PO);
            lastVendor_ = H::gPOHeaderRec.VENDORCODE;
            pellLog::ShowActivity(H::gPOHeaderRec.PO + QLatin1Char(' ') + H::gPOHeaderRec.VENDORCODE, false);
            if (po.isEmpty()) {
                ++tally.skipped;
            } else if (H::gPOHeaderRec.Store != storeNumber()) {
                // A store writes only its own orders: the order and its lines stay out.
                refused_.insert(po);
                RejectRow(QStringLiteral("PO [") + H::gPOHeaderRec.PO + QStringLiteral("] is of store ") +
                              QString::number(H::gPOHeaderRec.Store) + QStringLiteral(", not of store ") + store() +
                              QStringLiteral(" - refused"),
                          tally);
            } else {
                StoreRow([this] { return SaveHead(); }, tally);
            }
        } else {
            const QString po = leftAlignPO(m, L::gPOLineRec.PO);
            pellLog::ShowActivity(L::gPOLineRec.PO + QLatin1Char(' ') + lastVendor_ + QLatin1Char(' ') +
                                      QString::number(L::gPOLineRec.InvUID),
                                  false);
            if (po.isEmpty()) {
                ++tally.skipped;
            } else if (refused_.contains(po)) {
                RejectRow(QStringLiteral("POLine [") + L::gPOLineRec.PO + QStringLiteral("] of an order refused - refused"),
                          tally);
            } else {
                StoreRow([this] { return SaveLine(); }, tally);
            }
        }
    }
    if (reader.readError()) pellImportPackage::FileError(PayloadName());
}

bool POImport::Find(int t, const std::function<bool()>& sameRow, const QString& statusField, bool& closed) {
    // Asked before the write: once a statement failed, a server answers nothing more until
    // the record's savepoint is rolled back.
    zolDBRK_Frame::TableModule& m = t == kHead ? H::module() : L::module();
    QVariantList fromFile;
    fromFile.reserve(m.fieldCount());
    for (int i = 0; i < m.fieldCount(); ++i) fromFile << m.get(i);
    bool present = M::DBOperation(t, opGetEqual, 0) && sameRow();
    closed = present && options_.protectClosed && closedStatus(m.fieldValue(statusField).toString());
    for (int i = 0; i < m.fieldCount(); ++i) m.set(i, fromFile.at(i));
    return present;
}

bool POImport::SaveHead() {
    const qint16 store = H::gPOHeaderRec.Store;
    bool closed = false;
    // The PO number is unique in a copy: a row of it under another Store is no row of
    // this order, and the insert that follows fails on the number.
    const bool present = Find(kHead, [&] { return H::gPOHeaderRec.Store == store; }, QStringLiteral("STATUS"), closed);
    if (closed) return true;
    failedText_ = QStringLiteral("PO [") + H::gPOHeaderRec.PO + QStringLiteral("] ") +
                  QLatin1String(present ? "Update" : "Insert") + QStringLiteral(" Failed");
    return M::DBOperation(kHead, present ? opUpdate : opInsert, 0);
}

bool POImport::SaveLine() {
    bool closed = false;
    const bool present = Find(kLine, [] { return true; }, QStringLiteral("Status"), closed);
    if (closed) return true;
    failedText_ = present ? options_.lineUpdateItem + QStringLiteral(" [") + L::gPOLineRec.PO + QStringLiteral("] Update Failed")
                          : QStringLiteral("PO [") + L::gPOLineRec.PO + QStringLiteral("] Insert Failed");
    return M::DBOperation(kLine, present ? opUpdate : opInsert, 0);
}

POImport& importer() {
    static POImport i(kind(), Options{});
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_PO
