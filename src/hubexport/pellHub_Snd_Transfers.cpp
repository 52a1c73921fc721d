#include "hubexport/pellHub_Snd_Transfers.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellCompression.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMain.h"
#include "exchange/pellMessage.h"
#include "exchange/pellSendFiles.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"

#include <QFile>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;
namespace C = pellRecordCodec;

namespace pellHub_Snd_Transfers {

namespace {

constexpr int kXfer = R::tblInvtXfer;
constexpr int kInv = R::tblInventory;
constexpr int kPageRows = 5000;
// Keys a statement names when a page's items are read or its lines move on.
constexpr int kLinesPerUpdate = 500;

// A store number by its value: "0012", "12" and "  12" alike.
double storeValue(const QString& s) { return rk_Conv::Val(s.trimmed()); }

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HXFRSND"),
        .title = QStringLiteral("Hub Send Transfers"),
        .what = QStringLiteral("Inventory Transfer"),
        .files = {pellHub_Snd_Frame::SendFile::Of("HBXF")},
        .table = kXfer,
        .workList = false,
        .showResult = false,
    };
    return k;
}

TransfersExport::TransfersExport() : HubExport(pellHub_Snd_Transfers::kind()) {}

void TransfersExport::ReadParameters() {
    HubExport::ReadParameters();
    p_.sendAll.clear();
}

QString TransfersExport::AppendTransferSection(QByteArray& out, const PageItems& items, bool fromHub) {
    const InvtXferRecord& x = zolDBRK_InvtXfer::gInvtXferRec;
    C::AppendLine(out, QStringLiteral("[TRANSFER]"));
    C::AppendValueLine(out, C::FixedText(x.XferID, 10));
    C::AppendValueLine(out, C::FixedText(x.FromStore, 4));
    C::AppendValueLine(out, C::NumberForm(x.InvUID));
    C::AppendValueLine(out, C::FixedText(x.ItemID, 15));
    C::AppendValueLine(out, C::StrFormSingle(x.QtyReceived));
    C::AppendValueLine(out, C::StrFormSingle(x.QtyOnXfer));
    C::AppendValueLine(out, C::FixedText(x.ToStore, 4));
    C::AppendValueLine(out, C::FixedText(x.PO, 8));
    C::AppendValueLine(out, C::FixedText(x.Issued, 8));
    C::AppendValueLine(out, C::FixedText(x.Updated, 8));
    C::AppendValueLine(out, C::FixedText(x.SCode, 8));
    // In the place of the status: the store receives what the hub sent, and passes on its own.
    C::AppendValueLine(out, fromHub ? QStringLiteral("R") : QStringLiteral("T"));
    C::AppendValueLine(out, C::StrForm(x.LineCount));
    C::AppendValueLine(out, C::StrForm(x.Spare1));
    const auto found = items.find(x.InvUID);
    const ItemLines* item = found == items.end() ? nullptr : &found->second;
    const QString description = item ? item->description : QLatin1String(kItemNotFound);
    C::AppendValueLine(out, description);
    if (item) {
        C::AppendValueLine(out, item->subDescription);
        C::AppendValueLine(out, item->dept);
        C::AppendValueLine(out, item->vendor);
        C::AppendValueLine(out, item->serialized);
    } else {
        C::AppendValueLine(out, QString());
        C::AppendValueLine(out, QStringLiteral(" "));
        C::AppendValueLine(out, QStringLiteral(" "));
        C::AppendValueLine(out, QStringLiteral("N"));
    }
    return description;
}

bool TransfersExport::ExportStore(const QString& store) {
    // The frame hands the store as four digits; the lines show it as the store list or
    // the task line names it, without the padding.
    const QString storeText = pellHub_Snd_Frame::StoreShown(store);
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting Store #") + storeText + QLatin1Char(' ') + kind_.what,
                                kind_.site);
    pellLog::ShowLookingFor(QStringLiteral("Store #") + storeText + QStringLiteral("Transfers"));
    const QString resultText = QStringLiteral("Store #") + storeText + QStringLiteral(" Transfers");
    if (!AcceptStore(storeText)) {
        pellMessage::ShowTaskResult(resultText, QStringLiteral("Exported"), false);
        return false;
    }
    const QString base = BaseName(pellMessage::FormatStoreNumber(storeText));
    const QString payload = base + QStringLiteral(".exp");
    if (!module_) module_ = R::registry().Module(kXfer);
    if (module_) module_->InitTable(kXfer, zolDBRK_Frame::InitArgs{p_.dataFolder, {}, {}, {}});
    if (G::gbCancel || !module_ || !R::OpenTableByNumber(kXfer)) {
        if (!G::gbCancel) failed_ = true;
        pellMessage::ShowTaskResult(resultText, QStringLiteral("Exported"), false);
        return false;
    }
    // This site's item table, once for the store.
    zolDBRK_Inventory::InitTable(kInv, p_.dataFolder, OwnStoreNumber());
    const bool items = R::OpenTableByNumber(kInv);

    // A payload of another case left by an earlier run is the same file on Windows.
    const QString older = rk_Files::gfs_FindNoCase(payload);
    if (!older.isEmpty() && older != payload) QFile::remove(older);
    pellSendFiles::ExchangeFile file(payload, false);

    const double s = storeValue(storeText), h = storeValue(OwnStoreNumber());
    const QString hubText = pellMain::gsHubStoreNumber.trimmed();
    const bool hubKnown = !hubText.isEmpty();
    const double hub = storeValue(hubText);
    pellSendFiles::SelectionPages pages(kXfer, *module_, QStringLiteral("Poll = 'Y' AND Status = 'S'"), QString(), kPageRows);
    // The lines written, sorted as they will move on once the zip is made: only their
    // identities and prints are held for the run.
    pellSentMarks::SentRows completed, waiting;
    completed.BeginStore();
    waiting.BeginStore();
    qint64 written = 0;
    std::vector<std::pair<InvtXferRecord, QVariant>> page;
    std::vector<pellSentMarks::Print> prints;  // each line's as read
    PageItems pageItems;
    QByteArray section;
    const bool shown = pellLog::ShowsActivity();
    bool ok = true;
    for (;;) {
        page.clear();
        prints.clear();
        const qint64 rows = pages.Next([&](zolDBRK_Frame::TableModule& record, const QVariant& row) {
            const InvtXferRecord& x = zolDBRK_InvtXfer::gInvtXferRec;
            const double from = storeValue(x.FromStore), to = storeValue(x.ToStore);
            if ((to == s && from == h) || from == s) {
                page.emplace_back(x, row);
                prints.push_back(pellSentMarks::RowPrint(record));
            }
        });
        if (rows < 0) {
            ok = false;
            break;
        }
        if (rows == 0) break;
        if (items && !ReadPageItems(page, pageItems)) {
            ok = false;
            break;
        }
        for (size_t at = 0; at < page.size(); ++at) {
            const auto& [line, row] = page[at];
            zolDBRK_InvtXfer::gInvtXferRec = line;
            const InvtXferRecord& x = zolDBRK_InvtXfer::gInvtXferRec;
            const double from = storeValue(x.FromStore), to = storeValue(x.ToStore);
            // A section goes to the file in one write, so that the file is deflated as it
            // is written and its zip need not read and deflate it again.
            section.clear();
            const QString description = AppendTransferSection(section, pageItems, from == h);
            if (!file.write(section.constData(), section.size())) {
                file.fail();
                ok = false;
                break;
            }
            // The activity line is seen only in a window: without one it is not made.
            if (shown)
                pellLog::ShowActivity(x.XferID + QStringLiteral(": ") + x.FromStore + QStringLiteral(" -> ") + x.ToStore +
                                          QLatin1Char(' ') + description + QLatin1Char(' ') +
                                          C::FormatFormSingle(x.QtyOnXfer),
                                      false);
            // From the hub, or from the store to another store: completed. From the store to
            // this site: waiting when this site is the Stores table's hub, else left as it is.
            const bool fromHub = from == h && to == s, toHub = hubKnown && to == hub, toOwn = to == h;
            if (fromHub || !toOwn) completed.Add(row, prints[at]);
            else if (toHub) waiting.Add(row, prints[at]);
            ++written;
        }
        if (!ok) break;
    }
    bool result = false;
    if (!ok || G::gbCancel) {
        // What was being prepared is dropped; no line changes.
        file.discard();
        if (!G::gbCancel) failed_ = true;
    } else if (!file.finish()) {
        failed_ = true;
    } else if (written > 0) {
        completed.EndStore();
        waiting.EndStore();
        QString source = payload;
        QString zipBase = pellSendFiles::StampedBase(p_.exportFolder, base, pellHub_Snd_Frame::Now());
        if (pellCompression::ZipFiles(source, zipBase, false, false, false)) {
            result = MoveLinesOn(completed, waiting);
            if (!result) failed_ = true;
        } else {
            failed_ = true;
        }
    }
    pellMessage::ShowTaskResult(resultText, QStringLiteral("Exported"), result);
    return result;
}

bool TransfersExport::MoveLinesOn(pellSentMarks::SentRows& completed, pellSentMarks::SentRows& waiting) {
    const QString identity = pellSendFiles::KeyColumn(QString());
    // Found by their identities: the status's index must not win over them.
    const QString sent = M::dialect().unindexed(QStringLiteral("Status")) + QStringLiteral(" = 'S'");
    // Only the lines that still hold what went move on; a line zolFwr changed meanwhile
    // stays to be sent and goes with the next run.
    if (!pellSentMarks::BeginMarks()) return false;
    const bool ok = completed.KeepUnchanged(kXfer, identity) && waiting.KeepUnchanged(kXfer, identity) &&
                    completed.Update(kXfer, QStringLiteral("SET Status = 'C', Poll = ' '"), {}, identity, sent) &&
                    waiting.Update(kXfer, QStringLiteral("SET Status = 'W'"), {}, identity, sent);
    return pellSentMarks::EndMarks(ok);
}

bool TransfersExport::ReadPageItems(const std::vector<std::pair<InvtXferRecord, QVariant>>& page, PageItems& items) {
    items.clear();
    QVariantList ids;
    for (const auto& line : page)
        if (items.emplace(line.first.InvUID, ItemLines{}).second) ids << line.first.InvUID;
    items.clear();
    const InventoryRecord& item = zolDBRK_Inventory::gInventoryRec;
    return pellHub_Snd_Frame::ReadTableRowsOfKeys(kInv, QStringLiteral("RecordNum"), QStringLiteral("integer"), ids, QString(),
                                                  QString(), {}, [&] {
                                                      items[item.RecordNum] = ItemLines{
                                                          C::FixedText(item.Description, 30),
                                                          C::FixedText(item.SubDescription, 20),
                                                          C::FixedText(item.DeptCode, 11),
                                                          C::FixedText(item.VendorCode, 15),
                                                          C::FixedText(item.Serialized, 1)};
                                                      return true;
                                                  }, kLinesPerUpdate);
}

TransfersExport& exporter() {
    static TransfersExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Transfers
