#include "hubexport/pellHub_Snd_PO.h"

#include "common/rk_Conv.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <QBuffer>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;

namespace pellHub_Snd_PO {

namespace {

constexpr int kHead = pellDBRK_Interface::tblPOHeader;
constexpr int kLine = pellDBRK_Interface::tblPOLine;
// The heads a store is sent: sent out and not yet handled.
const QString kOpenHeads = QStringLiteral("(STATUS = '' OR STATUS = 'P') AND SENTOUT = 'Y'");

// Heads held at once while their lines are read.
constexpr int kHeadsPerPage = 500;

// The number of a store's tables ("0012" -> "12"); blank when the text is not 1-4 digits.
QString tableNumber(const QString& store) {
    const QString digits = pellMessage::StoreNumberOf(store);
    return digits.isEmpty() ? QString() : QString::number(digits.toInt());
}

void pointTablesAt(const QString& dataFolder, const QString& number) {
    H::module().InitTable(kHead, {dataFolder, number});
    L::module().InitTable(kLine, {dataFolder, number});
}

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HPOSND"),
        .title = QStringLiteral("Hub Send Purchase Orders"),
        .what = QStringLiteral("Purchase Orders"),
        .files = {pellHub_Snd_Frame::SendFile::Of(K::kHubPurchaseOrders)},
        .table = kHead,
        .workList = false,
        .skipOwnStore = true,
        .showResult = false,  // each store shows its own
    };
    return k;
}

POExport::POExport() : HubExport(pellHub_Snd_PO::kind()) {}

void POExport::OpenTables() {
    module_ = &H::module();
    pointTablesAt(p_.dataFolder, QString());
}

bool POExport::AfterRun() {
    pointTablesAt(p_.dataFolder, QString());
    return true;
}

bool POExport::ExportStore(const QString& store) {
    const QString number = tableNumber(store);
    if (number.isEmpty()) {
        pellMessage::ShowInvalidStore(store);
        failed_ = true;
        return false;
    }
    const QString what = QStringLiteral("Store #") + number + QStringLiteral(" Purchase Orders");
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + what, kind_.site);
    pointTablesAt(p_.dataFolder, number);

    StoreFiles files = OpenStoreFiles(store);
    bool ok = M::OpenTable(kHead) && M::OpenTable(kLine);
    // A page of heads, each as its section (the statement runs no other), then each head's
    // lines: the store's orders are never all held at once.
    struct Head {
        QString po, vendor;
        QByteArray section;
    };
    std::vector<Head> heads;
    const pellRecordCodec::SectionLayout& headLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Head"));
    const pellRecordCodec::SectionLayout& lineLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Line"));
    QStringList written;
    bool stopped = false, shown = false;
    auto takeHead = [&] {
        // The store reads a pending order as "S"; the table keeps its "P".
        if (H::gPOHeaderRec.STATUS == QLatin1String("P"))
            H::module().setFieldValue(QStringLiteral("STATUS"), QStringLiteral("S"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        pellRecordCodec::SectionWriter w(buffer);
        if (!w.section(headLayout, H::module())) return false;
        heads.push_back({H::gPOHeaderRec.PO, H::gPOHeaderRec.VENDORCODE, buffer.data()});
        return true;
    };
    auto writePage = [&] {
        if (!shown && !heads.empty()) pellLog::ShowActivity(QStringLiteral("Exporting PO's"), false);
        shown = true;
        for (const Head& head : heads) {
            if (G::gbCancel) {
                stopped = true;
                return false;
            }
            ok = files[0].write(head.section.constData(), head.section.size());
            pellLog::ShowActivity(QStringLiteral("POheader: ") + head.po + QStringLiteral(" VenCode: ") + head.vendor, false);
            QFile* out = files[0].device();
            ok = ok && out &&
                 pellHub_Snd_Frame::ReadTableRows(kLine, QStringLiteral(" WHERE PO = ? ORDER BY LineNum"), {rk_Conv::RTrim(head.po)},
                                                  [&] {
                                                      pellRecordCodec::SectionWriter w(*out);
                                                      return w.section(lineLayout, L::module());
                                                  });
            written << rk_Conv::RTrim(head.po);
            if (!ok) return false;
        }
        heads.clear();
        return true;
    };
    if (ok && !pellHub_Snd_Frame::ReadTableRowsInPages(kHead, kOpenHeads, QStringLiteral("PO"), {}, QStringLiteral("PO"),
                                                        QStringLiteral("bpchar"), kHeadsPerPage, takeHead, writePage) &&
        !stopped)
        ok = false;
    if (G::gbCancel) stopped = true;

    bool exported = false;
    if (stopped || !ok || !files.Finish()) {
        files[0].discard();  // a Stop or an error sends nothing and closes nothing
        if (!stopped) failed_ = true;
    } else if (!written.isEmpty()) {
        exported = ZipStoreFiles(store, {0}).front() && CloseOrders(written);
        if (!exported) failed_ = true;
    }
    pellMessage::ShowTaskResult(what, QStringLiteral("Exported"), exported);
    pellMessage::ClearResultLine();
    return ok && !stopped && (written.isEmpty() || exported);
}

bool POExport::CloseOrders(const QStringList& pos) {
    const QString heads = M::gTableDefs().at(kHead).TableName, lines = M::gTableDefs().at(kLine).TableName;
    const bool tx = M::BeginTrans();
    bool ok = tx;
    for (const QString& po : pos) {
        if (!ok) break;
        M::ExecuteSQL(QStringLiteral("UPDATE ") + lines + QStringLiteral(" SET Status = 'C' WHERE PO = ?"), {po},
                      M::ExecMode::Data, &ok);
        if (ok)
            M::ExecuteSQL(QStringLiteral("UPDATE ") + heads + QStringLiteral(" SET Status = 'C' WHERE PO = ? AND ") + kOpenHeads,
                          {po}, M::ExecMode::Data, &ok);
    }
    if (ok) ok = M::EndTrans();
    else if (tx) M::AbortTrans();
    if (!ok) pellLog::ShowActivity(QStringLiteral("Unable to close the purchase orders sent"), true);
    return ok;
}

POExport& exporter() {
    static POExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PO
