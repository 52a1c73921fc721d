/*
 * Sends a store's transfer lines as sections, and is the base for the direct store-to-store
 * upload. With describe_ set, TakeRow only collects a page, and AfterPage then looks up the item
 * descriptions in one go, writes the sections and shows a progress line for each; without it
 * TakeRow writes the row at once. The sections are filled from the shared record X::gInvtXferRec,
 * so it must hold the right line when WriteSection runs.
 */
#include "storeupload/pellStore_Snd_Transfers.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtXfer.h"

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
namespace X = zolDBRK_InvtXfer;
namespace C = pellRecordCodec;

namespace pellStore_Snd_Transfers {

namespace {

constexpr int kXfer = pellDBRK_Interface::tblInvtXfer;
constexpr int kInv = pellDBRK_Interface::tblInventory;

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    // A line waits while its Status is X::kSent and its Poll is "Y"; marking sets Status to
    // X::kCompleted and Poll to blank, so a line once marked no longer matches.
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SXFRSND"),
                 .what = QStringLiteral("Completed Transfers"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of(K::kStoreTransfers)},
                 .table = kXfer,
                 .where = QStringLiteral("Poll = 'Y'"),
                 .markColumn = QStringLiteral("Status"),
                 .marked = QLatin1String(X::kSent),
                 .sent = QLatin1String(X::kCompleted),
                 .workList = false},
        .markAlsoColumn = QStringLiteral("Poll"),
        .markAlsoValue = QStringLiteral(" "),
    };
    return k;
}

TransfersUpload::TransfersUpload(pellStore_Snd_Frame::UploadKind kind, const C::SectionLayout& layout, bool describe)
    : StoreUpload(std::move(kind)), layout_(layout), describe_(describe) {}

void TransfersUpload::OpenTables() {
    module_ = &X::module();
    module_->InitTable(kXfer, {p_.dataFolder});
    // Reset because the uploader object outlives a run. It stays false when the inventory table
    // cannot be opened; the transfers can still go out then, only with blank descriptions in the
    // progress lines.
    items_ = false;
    if (!describe_) return;
    zolDBRK_Inventory::InitTable(kInv, p_.dataFolder, OwnStoreNumber());
    items_ = M::OpenTable(kInv);
}

bool TransfersUpload::ExportStore(const QString& store) {
    // SENDALL=Y resends nothing: completed lines are never sent again.
    const bool ok = !p_.sendAllOn() && StoreUpload::ExportStore(store);
    pellMessage::ShowTaskResult(QStringLiteral("Store #") + p_.fromStore + QStringLiteral(" Completed Transfers"),
                                QStringLiteral("Exported"), ok);
    return ok;
}

bool TransfersUpload::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    if (!describe_) return WriteSection(files, layout_, record);
    // Copied, since the next row read overwrites the global record.
    page_.push_back(X::gInvtXferRec);
    return true;
}

bool TransfersUpload::AfterPage(StoreFiles& files) {
    std::vector<InvtXferRecord> page;
    page.swap(page_);
    if (!ReadDescriptions(page)) return false;
    for (const InvtXferRecord& line : page) {
        const QString description = Description(line.InvUID);
        // Reading the page left the global record at a later line, so this line goes back in
        // before its section is written.
        X::gInvtXferRec = line;
        if (!WriteSection(files, layout_, X::module())) return false;
        pellLog::ShowActivity(line.XferID + QStringLiteral(": ") + line.FromStore + QStringLiteral(" -> ") + line.ToStore +
                                  QLatin1Char(' ') + description + QLatin1Char(' ') + C::FormatFormSingle(line.QtyOnXfer),
                              false);
    }
    return true;
}

bool TransfersUpload::ReadDescriptions(const std::vector<InvtXferRecord>& page) {
    descriptions_.clear();
    if (!items_) return true;
    QVariantList ids;
    // emplace succeeds only for an item not met before, so lines for items 5, 9 and 5 ask for 5
    // and 9 once.
    for (const InvtXferRecord& line : page)
        if (descriptions_.emplace(line.InvUID, QString()).second) ids << line.InvUID;
    // Drops the placeholders, so an item the read does not find is missing from the map and
    // Description gives its fixed-width blank instead of an empty text.
    descriptions_.clear();
    const InventoryRecord& item = zolDBRK_Inventory::gInventoryRec;
    return pellHub_Snd_Frame::ReadTableRowsOfKeys(kInv, QStringLiteral("RecordNum"), QStringLiteral("integer"), ids, QString(),
                                                  QString(), {}, [&] {
                                                      descriptions_[item.RecordNum] = C::FixedText(item.Description, 30);
                                                      return true;
                                                  });
}

QString TransfersUpload::Description(qint32 invUid) const {
    const auto found = descriptions_.find(invUid);
    return found != descriptions_.end() ? found->second : C::FixedText(QString(), 30);
}

TransfersUpload& uploader() {
    static TransfersUpload u(kind(), K::StoreTransferSection(), true);
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_Transfers
