#include "storeupload/pellHub_Rcv_Sales.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_Frame.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "tables/ZolDBRK_TenderTypes.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>

namespace M = ZolDBRK_MSDE;
namespace P = pellImportPackage;
namespace R = pellDBRK_Interface;

namespace pellHub_Rcv_Sales {

namespace {

using zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec;
using zolDBRK_Names::gNamesRec;
using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;

constexpr qint64 kCurrencyUnit = 10000;
// The highest sale number a store's programs give; anything else is a damaged file.
constexpr qint32 kHighestSaleID = 111111111;
// Heads read at a time where a walk works on them between reads.
constexpr int kWalkPage = 500;

QString table(int t) { return M::gTableDefs().at(t).TableName; }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// The first `n` characters of a text.
QString first(const QString& s, int n) { return s.left(n); }

// Reads up to kWalkPage rows of table t (SELECT * + rest), each as its module loads it,
// copied out by `take`. The rows read.
template <class Rec>
int readPage(int t, const QString& rest, const QVariantList& params, const Rec& record, std::vector<Rec>& out) {
    out.clear();
    const bool ok = pellHub_Snd_Frame::ReadTableRows(t, rest, params, [&] {
        out.push_back(record);
        return out.size() < size_t(kWalkPage);
    });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    return int(out.size());
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HSALERCV"),
                 .header = QStringLiteral("Importing Store Invoices"),
                 .what = QStringLiteral("Invoices"),
                 .code = QStringLiteral("STSA")},
        .workList = QStringLiteral("HSALERCV.LST"),
    };
    return k;
}

SalesImport::SalesImport() : HubImport(pellHub_Rcv_Sales::kind()) {}

int SalesImport::OwnStore() const {
    auto* common = R::registry().Module(R::tblCommon);
    return common ? int(common->fieldValue(QStringLiteral("StoreNumber")).toLongLong()) : 0;
}

bool SalesImport::ImportStoreFiles(const QString& store) {
    folded_ = false;
    tablesRefused_ = false;
    return HubImport::ImportStoreFiles(store);
}

auto SalesImport::ImportPackage(const QString& zipPath) -> PackageResult {
    if (tablesRefused_) return PackageResult::Skipped;
    if (!folded_) {
        folded_ = true;
        if (!FoldOwnSales()) pellLog::ShowActivity(QStringLiteral("Unable to fold the hub's own sales"), true);
    }
    if (!OpenSalesTables()) {
        // The store's packages wait, untouched, for a run that can open its tables.
        tablesRefused_ = true;
        rk_Prompt::show(QStringLiteral("unable to open Sales"), QCoreApplication::applicationName(), rk_Prompt::Icon::None,
                        rk_Prompt::Buttons::OK);
        return PackageResult::Skipped;
    }
    return StoreImport::ImportPackage(zipPath);
}

bool SalesImport::OpenSalesTables() {
    const QString digits = pellStore_Rcv_Frame::StoreDigits(store_);
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesHead::InitTable(R::tblSalesHead, p_.dataFolder, digits);
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, p_.dataFolder, digits);
    return !digits.isEmpty() && M::OpenTable(R::tblSalesHubHead) && M::OpenTable(R::tblSalesHubItem) &&
           M::OpenTable(R::tblSalesHead) && M::OpenTable(R::tblSalesItem);
}

// ---- The own-site fold -------------------------------------------------------------------

bool SalesImport::FoldOwnSales() {
    const QString own = QString::number(OwnStore());
    zolDBRK_SalesHead::InitTable(R::tblSalesHubHead, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesItem::InitTable(R::tblSalesHubItem, M::gsDBDataPath, QStringLiteral("0"));
    zolDBRK_SalesHead::InitTable(R::tblSalesHead, p_.dataFolder, own);
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, p_.dataFolder, own);
    if (!M::OpenTable(R::tblSalesHubHead) || !M::OpenTable(R::tblSalesHubItem) || !M::OpenTable(R::tblSalesHead) ||
        !M::OpenTable(R::tblSalesItem))
        return false;
    const QString heads = table(R::tblSalesHead);
    // Every blank-status own sale the consolidated heads lack, along the indexes.
    const QString missing = QStringLiteral(" WHERE SALEID > ? AND RTRIM(Status) = '' AND NOT EXISTS (SELECT 1 FROM ") +
                            table(R::tblSalesHubHead) + QStringLiteral(" c WHERE c.Store = ") + heads +
                            QStringLiteral(".Store AND c.SALEID = ") + heads + QStringLiteral(".SALEID) ORDER BY SALEID");
    bool ok = true;
    try {
        P::ReadInTransaction([&] {
            std::vector<SalesHeadRecord> page;
            qint32 after = -1;
            while (readPage(R::tblSalesHead, missing, {after}, gSalesHeadRec, page) > 0) {
                for (const SalesHeadRecord& h : page) {
                    after = h.SALEID;
                    pellLog::ShowActivity(QStringLiteral("HUB - ") + h.Invoice, false);
                    QString error;
                    if (!P::SaveRow([&] { return FoldSale(h); }, error) && !error.isEmpty())
                        pellMessage::ShowActivityIndented(error, true);
                }
                if (page.size() < size_t(kWalkPage)) break;
                pellDisplay::yieldOnce();
            }
        });
    } catch (const zolRuntimeError& e) {
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + e.description(), true);
        ok = false;
    }
    return ok;
}

bool SalesImport::FoldSale(const SalesHeadRecord& own) {
    gSalesHeadRec = own;
    gSalesHeadRec.Poll = QStringLiteral(" ");
    const qint32 next = zolDBRK_SalesHead::NextHubUID();
    if (next <= 0) return false;
    gSalesHeadRec.HubUID = next;
    if (!M::InsertRecord(R::tblSalesHubHead)) {
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + M::gsDBMessage + QStringLiteral("Skipped Inv.") +
                                  gSalesHeadRec.Invoice,
                              true);
        return false;
    }
    const SalesHeadRecord folded = gSalesHeadRec;
    for (SalesItemRecord& line : SaleLines(R::tblSalesItem, QStringLiteral("SaleID"), own.SALEID)) {
        line.Poll = QStringLiteral(" ");
        gSalesItemRec = line;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesItem, 0)) return false;
        gSalesItemRec = line;
        gSalesItemRec.HubUID = next;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHubItem, 4)) return false;
    }
    // The own head now says it was consolidated, and under which number.
    gSalesHeadRec = folded;
    return pellStore_Rcv_Frame::UpsertRow(R::tblSalesHead, 0);
}

std::vector<SalesItemRecord> SalesImport::SaleLines(int t, const QString& column, qint32 value) {
    std::vector<SalesItemRecord> lines;
    const bool ok = pellHub_Snd_Frame::ReadTableRows(t, QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? ORDER BY LineNum"),
                                                     {value}, [&] {
                                                         // 1, 2, 3 ... up to the first number missing.
                                                         if (gSalesItemRec.LineNum != qint16(lines.size() + 1)) return false;
                                                         lines.push_back(gSalesItemRec);
                                                         return true;
                                                     });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Unable to read ") + table(t));
    return lines;
}

// ---- The store's sale blocks ----------------------------------------------------------------

void SalesImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    // The sales this package numbers start here; the fold has run.
    const qint32 firstNew = zolDBRK_SalesHead::NextHubUID();
    lastStoreHeadNew_ = lastHubHeadNew_ = false;
    nextHubUID_ = 0;
    zolDBRK_Frame::TableModule& headModule = zolDBRK_SalesHead::module(R::tblSalesHead);
    zolDBRK_Frame::TableModule& lineModule = zolDBRK_SalesItem::module(R::tblSalesItem);
    const int store = storeNumber();
    pellRecordCodec::PackedFileReader reader(payload);
    std::vector<SalesItemRecord> lines;
    for (;;) {
        if (!KeepReading(tally)) break;
        zolDBRK_SalesHead::ClearRecord();
        if (!reader.next(headModule)) {
            if (reader.isShort())
                RejectRow(QStringLiteral("Invoices: the last sale of ") + PayloadName() +
                              QStringLiteral(" is cut short by the end of the file - not imported"),
                          tally);
            break;
        }
        const SalesHeadRecord head = gSalesHeadRec;
        if (head.SALEID < 0 || head.SALEID > kHighestSaleID) {
            RejectRow(QStringLiteral("Export File Error: Corrupt Sales import file Store ") + store_, tally);
            break;
        }
        const qint64 count = head.Spare / kCurrencyUnit;
        lines.clear();
        bool cut = false;
        for (qint64 i = 0; i < count; ++i) {
            zolDBRK_SalesItem::ClearRecord();
            if (!reader.next(lineModule)) {
                cut = true;
                break;
            }
            lines.push_back(gSalesItemRec);
        }
        if (cut) {
            RejectRow(QStringLiteral("Invoices: the last sale of ") + PayloadName() + QStringLiteral(" (Inv.") + head.Invoice +
                          QStringLiteral(") is cut short by the end of the file - not imported"),
                      tally);
            break;
        }
        // A package carries its own store's sales only, each line under its own head.
        QString refused;
        if (head.Store != store) {
            refused = QStringLiteral("the head is of store ") + QString::number(head.Store);
        } else {
            for (const SalesItemRecord& l : lines) {
                if (l.StoreNum != store) refused = QStringLiteral("a line is of store ") + QString::number(l.StoreNum);
                else if (l.SaleID != head.SALEID) refused = QStringLiteral("a line is of sale ") + QString::number(l.SaleID);
                if (!refused.isEmpty()) break;
            }
        }
        if (!refused.isEmpty()) {
            RejectRow(QStringLiteral("Inv.") + rk_Conv::RTrim(head.Invoice) + QStringLiteral(" (sale ") + QString::number(head.SALEID) +
                          QStringLiteral("): ") + refused + QStringLiteral(", not of store ") + store_ +
                          QStringLiteral(" - refused"),
                      tally);
            continue;
        }
        // A sale that failed gave its number back with its savepoint.
        if (!StoreRow([&] { return SaveSale(head, lines); }, tally,
                      QStringLiteral("Export File Error: Inv.") + head.Invoice + QStringLiteral(" Not Imported")))
            nextHubUID_ = 0;
    }
    if (reader.readError()) P::FileError(PayloadName());
    PostAccountHistory(firstNew);
}

bool SalesImport::SaveSale(SalesHeadRecord head, const std::vector<SalesItemRecord>& lines) {
    head.Spare = 0;  // heads are stored without the count of their lines
    gSalesHeadRec = head;
    pellLog::ShowActivity(QStringLiteral("Store - ") + store_ + QLatin1Char(' ') + head.Invoice, false);
    // A package's sales are mostly all new or all there already: the store head is written
    // the way the one before it went, and the lines of a head new to a table are new too.
    bool storeHeadThere = true;
    if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHead, 0, &storeHeadThere, lastStoreHeadNew_)) return false;
    lastStoreHeadNew_ = !storeHeadThere;

    gSalesHeadRec = head;
    qint32 hubUID = 0;
    // After a sale new to the hub the next one is most likely new too: it is numbered and
    // inserted at once, and read only when the insert is refused.
    bool hubHeadNew = lastHubHeadNew_ && TryNumberedInsert();
    if (hubHeadNew) {
        hubUID = gSalesHeadRec.HubUID;
    } else if (M::DBOperation(R::tblSalesHubHead, opGetEqual, 0)) {
        // Known at the hub: updated in place under the number it has.
        hubUID = gSalesHeadRec.HubUID;
        gSalesHeadRec = head;
        gSalesHeadRec.HubUID = hubUID;
        if (!M::DBOperation(R::tblSalesHubHead, opUpdate, 0)) return false;
    } else {
        gSalesHeadRec = head;
        if (!InsertNumberedHead()) return false;
        hubUID = gSalesHeadRec.HubUID;
        hubHeadNew = true;
    }
    lastHubHeadNew_ = hubHeadNew;
    for (const SalesItemRecord& line : lines) {
        gSalesItemRec = line;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesItem, 0, nullptr, !storeHeadThere)) return false;
        gSalesItemRec = line;
        gSalesItemRec.HubUID = hubUID;
        if (!pellStore_Rcv_Frame::UpsertRow(R::tblSalesHubItem, 4, nullptr, hubHeadNew)) return false;
    }
    return true;
}

bool SalesImport::InsertNumberedHead() {
    const QString invoice = gSalesHeadRec.Invoice;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (TryNumberedInsert()) return true;
        // A sale that cannot be numbered fails whole: none of its lines may take a number
        // a later sale is given.
        pellLog::ShowActivity(QStringLiteral("Export File Error:") + M::gsDBMessage +
                                  (attempt == 0 ? QStringLiteral("Inv.") : QStringLiteral("Skipped Inv.")) + invoice,
                              true);
    }
    return false;
}

bool SalesImport::TryNumberedInsert() {
    // The number after the one this package gave last is the highest + 1 as long as the
    // package's sales stand; it is asked of the table again after anything else.
    const qint32 next = nextHubUID_ > 0 ? nextHubUID_ : zolDBRK_SalesHead::NextHubUID();
    nextHubUID_ = 0;
    if (next <= 0) return false;
    gSalesHeadRec.HubUID = next;
    if (!M::InsertRecord(R::tblSalesHubHead)) return false;
    nextHubUID_ = next + 1;
    return true;
}

// ---- Account posting --------------------------------------------------------------------

bool SalesImport::PostAccountHistory(qint32 firstNewHubUID) {
    if (firstNewHubUID <= 0) return true;
    zolDBRK_ConsolidatedHistory::module().InitTable(R::tblConsolidatedHistory, {p_.dataFolder});
    zolDBRK_Names::module().InitTable(R::tblNames, {p_.dataFolder});
    ZolDBRK_TenderTypes::module().InitTable(R::tblTenderTypes, {p_.dataFolder});
    M::OpenTable(R::tblConsolidatedHistory);
    M::OpenTable(R::tblTenderTypes);
    if (!M::OpenTable(R::tblNames)) return true;
    pellMessage::ShowTaskHeader(QStringLiteral("Adding Store #") + store_ + QStringLiteral(" Consolidated Sales"),
                                QStringLiteral("HUB"));
    // The sales this package numbered that can move an account: another store's, with a
    // customer, a blank status.
    const QString rest = QStringLiteral(" WHERE HubUID >= ? AND Store <> ? AND RTRIM(ARCode) <> '' AND RTRIM(Status) = ''"
                                        " ORDER BY HubUID");
    std::vector<SalesHeadRecord> page;
    qint32 from = firstNewHubUID;
    while (readPage(R::tblSalesHubHead, rest, {from, OwnStore()}, gSalesHeadRec, page) > 0) {
        for (const SalesHeadRecord& h : page) PostSale(h);
        if (page.size() < size_t(kWalkPage)) break;
        from = page.back().HubUID + 1;
    }
    return true;
}

void SalesImport::PostSale(const SalesHeadRecord& h) {
    zolDBRK_Names::ClearRecord();
    gNamesRec.ARCode = h.ARCode;
    if (!M::DBOperation(R::tblNames, opGetEqual, 1)) return;
    pellLog::ShowActivity(QStringLiteral("HUB - ") + first(h.ARCode, 15) + first(h.Invoice, 7), false);

    std::optional<SalesItemRecord> line1;
    const QString description = h.Description.trimmed();
    if (h.Description == QLatin1String("Layaway Complet") || description == QLatin1String("PAYROL")) {
        qint16 n = 1, t = R::tblSalesHubItem;
        gSalesHeadRec = h;
        if (zolDBRK_SalesItem::ReadSaleLine(h.SALEID, n, t, h.HubUID)) line1 = gSalesItemRec;
    }
    const Movement move = AccountMovement(h, line1 ? &*line1 : nullptr, gNamesRec.RECURAMOUNTDESC);

    bool posted = false;
    if (move.any && !blank(h.Invoice)) {
        zolDBRK_ConsolidatedHistory::module().ClearRecord();
        ConsolidatedHistoryRecord& row = gConsolidatedHistoryRec;
        row.Store = h.Store;
        row.Invoice = h.Invoice;
        row.InvDate = h.SaleDate;
        row.Amount = move.amount;
        row.PaymentDesc = move.paymentDesc;
        row.ARCode = h.ARCode;
        row.Poll = QStringLiteral("Y");
        row.Spare = QStringLiteral("N");
        const ConsolidatedHistoryRecord entry = row;
        // One row per customer, date, store and invoice: a sale moves its account once.
        if (!M::DBOperation(R::tblConsolidatedHistory, opGetEqual, 0)) {
            gConsolidatedHistoryRec = entry;
            if (M::InsertRecord(R::tblConsolidatedHistory)) {
                gNamesRec.ConsolidatedBalance += entry.Amount;
                gNamesRec.BALANCE = gNamesRec.ConsolidatedBalance;
                gNamesRec.POLL = QStringLiteral("Y");
                posted = true;
            }
        }
        zolDBRK_ConsolidatedHistory::module().ClearRecord();
    }
    if (posted) {
        const qint64 total = SumItemAmounts(h.HubUID);
        if (total != 0) gNamesRec.TOTALSALES += total;
        M::DBOperation(R::tblNames, opUpdate, 1);
    }
    zolDBRK_Names::ClearRecord();
}

Movement SalesImport::AccountMovement(const SalesHeadRecord& h, const SalesItemRecord* line1, const QString& recurDesc) {
    auto cents = [](qint64 tenThousandths) {
        const double v = rk_Text::gfv_RoundDecimals(double(tenThousandths) / kCurrencyUnit, 2, true);
        return qint64(std::llround(v * kCurrencyUnit));
    };
    Movement m;
    const QString description = h.Description.trimmed();
    if (description == QLatin1String("ROA")) {
        // A payment received on account.
        if (h.TotalSale == 0) return m;
        m.any = true;
        m.amount = cents(-h.TotalSale);
        if (h.Reference.contains(QLatin1String("Receive on"))) {
            m.paymentDesc = h.Reference;
        } else {
            const SalesTenderLine& t = h.TenderLines[0];
            ZolDBRK_TenderTypes::module().ClearRecord();  // a tender not there has no description
            if (ZolDBRK_TenderTypes::GetTenderType(t.TendType) == 1)
                m.paymentDesc = ZolDBRK_TenderTypes::gTenderTypesRec.Description;
            else
                m.paymentDesc = (ZolDBRK_TenderTypes::gTenderTypesRec.Description.trimmed() + QLatin1Char(':') +
                                 t.TendRef.trimmed())
                                    .left(15);
        }
    } else if (h.Description == QLatin1String("Layaway Complet") || description == QLatin1String("PAYROL")) {
        // A layaway paid off or a payroll charge: line 1 is the pseudo item 2.
        if (!line1 || line1->InvUID != 2) return m;
        m.any = true;
        m.amount = cents(-line1->LineTotal);
        m.paymentDesc = h.Description.contains(QLatin1String("Layaway")) ? h.Description : line1->Reference.left(15);
    } else {
        // A sale with an account tender: the first one is posted.
        if (h.TotalSale == 0) return m;
        const int tenders = std::clamp<int>(h.Tenders, 0, 5);
        for (int i = 0; i < tenders; ++i) {
            if (h.TenderLines[size_t(i)].TendType != 0) continue;
            m.any = true;
            m.amount = cents(h.TenderLines[size_t(i)].TendAmount);
            if (description == QLatin1String("Paid Out")) m.paymentDesc = h.Description;
            else if (h.TotalSale < 0) m.paymentDesc = QStringLiteral("Returned Sale");
            else if (description == QLatin1String("Recurring") || recurDesc.trimmed() == h.Reference.trimmed())
                m.paymentDesc = h.Reference;
            else m.paymentDesc = h.Description;
            break;
        }
    }
    m.paymentDesc = pellRecordCodec::FixedText(m.paymentDesc, 15);
    return m;
}

qint64 SalesImport::SumItemAmounts(qint32 hubUID) {
    qint64 total = 0;
    for (const SalesItemRecord& l : SaleLines(R::tblSalesHubItem, QStringLiteral("HubUID"), hubUID))
        if (l.InvUID == 1 || l.InvUID > 10) total += l.LineTotal;
    return total;
}

SalesImport& importer() {
    static SalesImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Sales
