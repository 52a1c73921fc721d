#include "hubexport/pellHub_Snd_PO.h"

#include "common/rk_Conv.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <unordered_map>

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

// kOpenHeads where the heads are found by their numbers: no flag's index may win over the
// number's (SQLite would walk every sent-out head for each statement).
QString openHeadsByKey() {
    const SqlDialect& d = M::dialect();
    return QStringLiteral("(") + d.unindexed(QStringLiteral("STATUS")) + QStringLiteral(" = '' OR ") +
           d.unindexed(QStringLiteral("STATUS")) + QStringLiteral(" = 'P') AND ") + d.unindexed(QStringLiteral("SENTOUT")) +
           QStringLiteral(" = 'Y'");
}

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
        pellSentMarks::Print print;  // the head as read
    };
    std::vector<Head> heads;
    const pellRecordCodec::SectionLayout& headLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Head"));
    const pellRecordCodec::SectionLayout& lineLayout = *K::Get(K::kHubPurchaseOrders).section(QStringLiteral("PO Line"));
    // The orders written, held compactly until they are closed: the heads, and each order's
    // lines taken together, as read.
    pellSentMarks::SentRows written, writtenLines;
    written.BeginStore();
    writtenLines.BeginStore();
    bool stopped = false, shown = false;
    auto takeHead = [&] {
        const pellSentMarks::Print print = pellSentMarks::RowPrint(H::module());
        // The store reads a pending order as "S"; the table keeps its "P".
        if (H::gPOHeaderRec.STATUS == QLatin1String("P"))
            H::module().setFieldValue(QStringLiteral("STATUS"), QStringLiteral("S"));
        bool sectionOk = false;
        QByteArray section = pellHub_Snd_Frame::SectionBytes(headLayout, H::module(), sectionOk);
        if (!sectionOk) return false;
        heads.push_back({H::gPOHeaderRec.PO, H::gPOHeaderRec.VENDORCODE, std::move(section), print});
        return true;
    };
    // The page's lines in one read, by their heads' numbers, kept as their sections until
    // their head is written.
    struct HeadLines {
        QByteArray sections;
        pellSentMarks::Print print = pellSentMarks::NoRows;  // the lines as read, in line order
    };
    std::unordered_map<qsizetype, HeadLines> linesOf;  // by the head's place in the page
    auto readLines = [&] {
        linesOf.clear();
        QVariantList pos;
        pos.reserve(qsizetype(heads.size()));
        for (const Head& head : heads) pos << rk_Conv::RTrim(head.po);
        bool sectionOk = true;
        const bool read = ReadOrderLines(pos, QString(), [&] { linesOf.clear(); }, [&](qsizetype order) {
            HeadLines& of = linesOf[order];
            of.print = pellSentMarks::Joined(of.print, pellSentMarks::RowPrint(L::module()));
            sectionOk = pellHub_Snd_Frame::AppendSectionBytes(of.sections, lineLayout, L::module());
            return sectionOk;
        });
        return read && sectionOk;
    };
    auto writePage = [&] {
        if (!shown && !heads.empty()) pellLog::ShowActivity(QStringLiteral("Exporting PO's"), false);
        shown = true;
        if (!heads.empty() && !readLines()) {
            ok = false;
            return false;
        }
        for (size_t at = 0; at < heads.size(); ++at) {
            const Head& head = heads[at];
            if (G::gbCancel) {
                stopped = true;
                return false;
            }
            ok = files[0].write(head.section.constData(), head.section.size());
            pellLog::ShowActivity(QStringLiteral("POheader: ") + head.po + QStringLiteral(" VenCode: ") + head.vendor, false);
            const auto lines = linesOf.find(qsizetype(at));
            if (ok && lines != linesOf.end()) ok = files[0].write(lines->second.sections.constData(), lines->second.sections.size());
            if (!ok) return false;
            written.Add(rk_Conv::RTrim(head.po), head.print);
            writtenLines.Add(rk_Conv::RTrim(head.po), lines != linesOf.end() ? lines->second.print : pellSentMarks::NoRows);
        }
        heads.clear();
        return true;
    };
    if (ok && !pellHub_Snd_Frame::ReadTableRowsInPages(kHead, kOpenHeads, QStringLiteral("PO"), {}, QStringLiteral("PO"),
                                                        QStringLiteral("bpchar"), kHeadsPerPage, takeHead, writePage) &&
        !stopped)
        ok = false;
    if (G::gbCancel) stopped = true;

    written.EndStore();
    writtenLines.EndStore();
    bool exported = false;
    if (stopped || !ok || !files.Finish()) {
        files[0].discard();  // a Stop or an error sends nothing and closes nothing
        if (!stopped) failed_ = true;
    } else if (!written.Empty()) {
        exported = ZipStoreFiles(store, {0}).front() && CloseOrders(written, writtenLines);
        if (!exported) failed_ = true;
    }
    pellMessage::ShowTaskResult(what, QStringLiteral("Exported"), exported);
    pellMessage::ClearResultLine();
    return ok && !stopped && (written.Empty() || exported);
}

bool POExport::CloseOrders(pellSentMarks::SentRows& heads, pellSentMarks::SentRows& lines) {
    const QString po = QStringLiteral("PO"), closed = QStringLiteral("SET Status = 'C'");
    bool ok = pellSentMarks::BeginMarks();
    if (ok) {
        // An order is closed whole: only when its head and every one of its lines (none
        // added, none gone) still hold what went.
        ok = heads.KeepUnchanged(kHead, po) && lines.KeepUnchanged(kLine, po, QStringLiteral("LineNum"));
        if (ok) {
            heads.KeepKeysOf(lines);
            lines.KeepKeysOf(heads);
        }
        ok = ok && lines.Update(kLine, closed, {}, po, QString()) && heads.Update(kHead, closed, {}, po, openHeadsByKey());
        ok = pellSentMarks::EndMarks(ok);
    }
    if (!ok) pellLog::ShowActivity(QStringLiteral("Unable to close the purchase orders sent"), true);
    return ok;
}

bool ReadOrderLines(const QVariantList& pos, const QString& condition, const std::function<void()>& restart,
                    const std::function<bool(qsizetype order)>& each) {
    std::unordered_map<QString, qsizetype> orderOf;
    for (qsizetype i = 0; i < pos.size(); ++i) orderOf.emplace(pellHub_Snd_Frame::KeyText(pos.at(i).toString()), i);
    bool unplaced = false;
    const bool read = pellHub_Snd_Frame::ReadTableRowsOfKeys(
        kLine, QStringLiteral("PO"), QStringLiteral("bpchar"), pos, condition, QStringLiteral("PO, LineNum"), {},
        [&] {
            const auto order = orderOf.find(pellHub_Snd_Frame::KeyText(L::gPOLineRec.PO));
            if (order != orderOf.end()) return each(order->second);
            unplaced = true;
            return false;
        },
        kHeadsPerPage);
    if (!read || !unplaced) return read;
    restart();
    bool stopped = false;
    for (qsizetype i = 0; i < pos.size() && !stopped; ++i)
        if (!pellHub_Snd_Frame::ReadTableRowsOfKeys(kLine, QStringLiteral("PO"), QStringLiteral("bpchar"), {pos.at(i)}, condition,
                                                    QStringLiteral("LineNum"), {}, [&] {
                                                        stopped = !each(i);
                                                        return !stopped;
                                                    }))
            return false;
    return true;
}

POExport& exporter() {
    static POExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PO
