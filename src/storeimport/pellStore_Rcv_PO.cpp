#include "storeimport/pellStore_Rcv_PO.h"

#include "common/rk_Conv.h"
#include "exchange/pellExchangeKinds.h"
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
// The section read last, or the record a page restored last: what the save saves.
enum class OrderPart { Head, Line };
OrderPart gPart = OrderPart::Head;

bool blank(const QString& s) { return rk_Conv::Trim(s).isEmpty(); }

// The activity line of a head or line: its PO and the vendor of the head read last.
QString orderLine(const QString& po) { return po + QLatin1Char(' ') + gPOHeaderRec.VENDORCODE; }

// A head or line without a PO is shown, and neither added nor reported.
bool passOver(OrderPart part, const QString& po) {
    gPart = part;
    return blank(po);
}

bool saveRead() { return gPart == OrderPart::Head ? SavePOHead() : SavePOLine(); }

// The hub's flag is not taken: at the store "Y" would send the order back up.
void dropHubPoll() { gPOHeaderRec.POLL = QStringLiteral(" "); }

// A page of heads and lines, each table's records written by the frame's page for it: a
// record no row holds inserted in a batch, one held already kept as it is (a head held
// under another store left to its save, which refuses it, so the page is saved again
// record by record). Heads and lines are saved apart, so each table's page sees its own
// records in their order; neither's save reads the other table.
class OrdersPage : public pellStore_Rcv_Frame::PageSave {
public:
    OrdersPage()
        : heads_(pellStore_Rcv_Frame::NewTablePage(kHeads, headRules(), [](auto&) { return SavePOHead(); })),
          lines_(pellStore_Rcv_Frame::NewTablePage(kLines, lineRules(), [](auto&) { return SavePOLine(); })) {}
    void Take(zolDBRK_Frame::TableModule&) override {
        if (gPart == OrderPart::Head) {
            dropHubPoll();
            order_.push_back({gPart, heads_->Size()});
            heads_->Take(pellStore_Rcv_Frame::StoreImport::Module(kHeads));
        } else {
            order_.push_back({gPart, lines_->Size()});
            lines_->Take(pellStore_Rcv_Frame::StoreImport::Module(kLines));
        }
    }
    int Size() const override { return int(order_.size()); }
    void Restore(int i, zolDBRK_Frame::TableModule&) override {
        const auto [part, at] = order_[size_t(i)];
        gPart = part;
        if (part == OrderPart::Head) heads_->Restore(at, pellStore_Rcv_Frame::StoreImport::Module(kHeads));
        else lines_->Restore(at, pellStore_Rcv_Frame::StoreImport::Module(kLines));
    }
    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        // Saving restores the page's records; the reading goes on from the records as read
        // (a line's activity line names the vendor of the head read last).
        asRead_ = AsRead{gPOHeaderRec, gPOLineRec, gPart};
        return (heads_->Size() == 0 || heads_->Save(imp)) && (lines_->Size() == 0 || lines_->Save(imp));
    }
    void Clear() override {
        if (asRead_) {
            gPOHeaderRec = asRead_->head;
            gPOLineRec = asRead_->line;
            gPart = asRead_->part;
            asRead_.reset();
        }
        heads_->Clear();
        lines_->Clear();
        order_.clear();
    }

private:
    using Found = pellStore_Rcv_Frame::Kind::Paged::Found;
    // A head held under its PO is present when it is this head's store's.
    static const pellStore_Rcv_Frame::Kind::Paged& headRules() {
        static const pellStore_Rcv_Frame::Kind::Paged rules{
            .key = kByPO,
            .compared = {zolDBRK_POHeader::module().fieldIndex(QStringLiteral("Store"))},
            .asFound = [](const zolDBRK_Frame::TableModule& m, const QVariantList& row) {
                const int store = m.fieldIndex(QStringLiteral("Store"));
                return row.value(0).toInt() == m.get(store).toInt() ? Found::Keep : Found::Save;
            }};
        return rules;
    }
    static const pellStore_Rcv_Frame::Kind::Paged& lineRules() {
        static const pellStore_Rcv_Frame::Kind::Paged rules{
            .key = kByPO, .asFound = [](const zolDBRK_Frame::TableModule&, const QVariantList&) { return Found::Keep; }};
        return rules;
    }

    std::unique_ptr<pellStore_Rcv_Frame::PageSave> heads_, lines_;
    std::vector<std::pair<OrderPart, int>> order_;  // per record: its table and its place in that table's page
    struct AsRead {
        POHeaderRecord head;
        POLineRecord line;
        OrderPart part;
    };
    std::optional<AsRead> asRead_;
};

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPORCV"),
        .header = QStringLiteral("Importing Purchase Orders"),
        .what = QStringLiteral("Purchase Orders"),
        .code = QLatin1String(K::kHubPurchaseOrders),
        .table = kHeads,
        .pages = [] { return std::make_unique<OrdersPage>(); },
        .saveFailedText = [](const zolDBRK_Frame::TableModule&) { return gFailure; },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                return orderLine(gPart == OrderPart::Head ? gPOHeaderRec.PO : gPOLineRec.PO);
            },
        .sections =
            {{.layout = K::POHeadSection(),
              .table = kHeads,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(OrderPart::Head, gPOHeaderRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return saveRead(); }},
             {.layout = K::POLineSection(),
              .table = kLines,
              .skip = [](const zolDBRK_Frame::TableModule&) { return passOver(OrderPart::Line, gPOLineRec.PO); },
              .save = [](pellStore_Rcv_Frame::StoreImport&) { return saveRead(); }}},
        .pagesEverySection = true,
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
    dropHubPoll();
    gFailure = QStringLiteral("PO [") + gPOHeaderRec.PO + QStringLiteral("] Save Failed");
    return FindPOHead() || M::DBOperation(kHeads, opInsert, kByPO);
}

bool SavePOLine() {
    gFailure = QStringLiteral("POLine [") + gPOLineRec.PO + QStringLiteral("] Save Failed");
    return FindPOLine() || M::DBOperation(kLines, opInsert, kByPO);
}

POImport& importer() {
    static POImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellStore_Rcv_PO
