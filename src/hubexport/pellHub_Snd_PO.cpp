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
#include <QRegularExpression>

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

// The number of a store's tables ("0012" -> "12"); blank when the text is not 1-4 digits.
QString tableNumber(const QString& store) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    return digits.match(store).hasMatch() ? pellHub_Snd_Frame::StoreShown(store) : QString();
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

void POExport::AfterRun() { pointTablesAt(p_.dataFolder, QString()); }

bool POExport::ExportStore(const QString& store) {
    const QString number = tableNumber(store);
    if (number.isEmpty()) {
        pellLog::ShowActivity(QStringLiteral("Invalid Store [") + store + QLatin1Char(']'), true);
        failed_ = true;
        return false;
    }
    const QString what = QStringLiteral("Store #") + number + QStringLiteral(" Purchase Orders");
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + what, kind_.site);
    pointTablesAt(p_.dataFolder, number);

    StoreFiles files = OpenStoreFiles(store);
    bool ok = M::OpenTable(kHead) && M::OpenTable(kLine);
    // The heads first, each as its section (the statement runs no other), then each head's lines.
    struct Head {
        QString po, vendor;
        QByteArray section;
    };
    std::vector<Head> heads;
    const pellRecordCodec::SectionLayout& headLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Head"));
    const pellRecordCodec::SectionLayout& lineLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Line"));
    if (ok) {
        ok = pellHub_Snd_Frame::ReadTableRows(kHead, QStringLiteral(" WHERE ") + kOpenHeads + QStringLiteral(" ORDER BY PO"),
                                              {}, [&] {
                                                  // The store reads a pending order as "S"; the table keeps its "P".
                                                  if (H::gPOHeaderRec.STATUS == QLatin1String("P"))
                                                      H::module().setFieldValue(QStringLiteral("STATUS"), QStringLiteral("S"));
                                                  QBuffer buffer;
                                                  buffer.open(QIODevice::WriteOnly);
                                                  pellRecordCodec::SectionWriter w(buffer);
                                                  if (!w.section(headLayout, H::module())) return false;
                                                  heads.push_back({H::gPOHeaderRec.PO, H::gPOHeaderRec.VENDORCODE, buffer.data()});
                                                  return true;
                                              });
        if (!heads.empty()) pellLog::ShowActivity(QStringLiteral("Exporting PO's"), false);
    }
    QStringList written;
    bool stopped = false;
    for (const Head& head : heads) {
        if (!ok) break;
        if (G::gbCancel) {
            stopped = true;
            break;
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
    }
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
