#include "storeupload/pellStore_Snd_Sales.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"

#include <algorithm>
#include <map>
#include <set>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellStore_Snd_Sales {

namespace {

using zolDBRK_SalesHead::gSalesHeadRec;
using zolDBRK_SalesItem::gSalesItemRec;

constexpr qint64 kCurrencyUnit = 10000;
// Sales per statement when their marks are cleared.
constexpr int kMarksPerStatement = 400;

QString param(const QString& key) { return WholeKeyValue(G::gsTaskParameters, key); }

QString placeholders(qsizetype n) {
    QString s = QStringLiteral("?,").repeated(n);
    s.chop(1);
    return s;
}

}  // namespace

QString WholeKeyValue(const QString& line, const QString& keyword) {
    for (qsizetype at = 0; (at = line.indexOf(keyword, at, Qt::CaseInsensitive)) >= 0; ++at) {
        if (at > 0 && line.at(at - 1) != QLatin1Char(' ')) continue;
        const qsizetype from = at + keyword.size();
        const qsizetype end = line.indexOf(QLatin1Char(' '), from);
        return rk_Conv::RTrim(line.mid(from, end < 0 ? -1 : end - from));
    }
    return {};
}

QString DateDigits(const QString& text) {
    const std::optional<double> ole = pellRecordCodec::ReadDate(text.trimmed());
    if (!ole) return {};
    const QDate d = rk_Conv::OleToDate(*ole);
    return d.isValid() && d.year() > 0 && d.year() <= 9999 ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SSALESND"),
                 .what = QStringLiteral("Invoices"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of("STSA")},
                 .table = R::tblSalesHead,
                 .markColumn = QStringLiteral("Poll"),
                 .sent = QStringLiteral(" "),
                 .pageKey = QStringLiteral("SALEID"),
                 .workList = false},
    };
    return k;
}

SalesUpload::SalesUpload() : StoreUpload(pellStore_Snd_Sales::kind()) {}

void SalesUpload::ReadParameters() {
    StoreUpload::ReadParameters();
    // The frame reads its keys anywhere in the line; these take the whole key only.
    const QString store = param(QStringLiteral("STORE="));
    p_.fromStore = param(QStringLiteral("FROMSTORE="));
    if (p_.fromStore.isEmpty()) p_.fromStore = store;
    p_.sendAll = param(QStringLiteral("SENDALL="));
    if (p_.sendAll.isEmpty()) p_.sendAll = QStringLiteral("N");
    date_ = DateDigits(param(QStringLiteral("DATE=")));
    invoiceDate_ = param(QStringLiteral("INVOICEDATE="));
    if (!invoiceDate_.isEmpty()) invoiceDate_ = DateDigits(QString(invoiceDate_).remove(QLatin1Char('=')));
    invoice_ = param(QStringLiteral("INVOICE="));
    consolidate_ = param(QStringLiteral("CONSOLIDATE="));
    if (consolidate_.isEmpty()) consolidate_ = QStringLiteral("N");
}

void SalesUpload::OpenTables() {
    module_ = &zolDBRK_SalesHead::module(R::tblSalesHead);
    // A store text that is no store number names no table (SendToStores says so).
    if (pellStore_Rcv_Frame::StoreDigits(p_.fromStore).isEmpty()) return;
    zolDBRK_SalesHead::InitTable(R::tblSalesHead, p_.dataFolder, p_.fromStore);
    zolDBRK_SalesItem::InitTable(R::tblSalesItem, p_.dataFolder, p_.fromStore);
}

QString SalesUpload::SelectionCondition() const {
    if (p_.sendAllOn()) return {};
    // The date is eight digits of our own making, never the parameter's text.
    if (!date_.isEmpty()) return QStringLiteral("SaleDate >= '") + date_ + QLatin1Char('\'');
    return QStringLiteral("Poll = 'Y'");
}

bool SalesUpload::ExportStore(const QString& store) {
    page_.clear();
    written_.clear();
    passedOver_.clear();
    lastReached_ = false;
    if (!module_ || !M::OpenTable(R::tblSalesHead) || !M::OpenTable(R::tblSalesItem)) {
        failed_ = true;
        return false;
    }
    StoreFiles files = OpenStoreFiles(store);
    bool stopped = false;
    // The heads as read, with their prints (the frame's), and each sale's lines as read.
    sent_.Clear();
    sent_.BeginStore();
    lines_.Clear();
    lines_.BeginStore();
    const qint64 selected = WriteSelection(files, stopped);
    sent_.EndStore();
    lines_.EndStore();
    if (selected < 0) {
        failed_ = true;
        return false;
    }
    if (written_.empty()) {
        // Nothing to zip: an older payload a failed zip left stays for the next zip.
        files[0].discard();
        if (!MarkRowsSent()) failed_ = true;
        return false;
    }
    return FinishZipAndMark(files, store) && lastReached_ && !stopped;
}

bool SalesUpload::TakeRow(StoreFiles&, zolDBRK_Frame::TableModule&) {
    page_.push_back(gSalesHeadRec);
    return true;
}

bool SalesUpload::AfterPage(StoreFiles& files) {
    if (page_.empty()) return true;
    // The lines of the page's sales, read in one pass along their key.
    std::map<qint32, std::vector<QByteArray>> lines;
    // Every line of each sale as read, taken together in line order (pellSentMarks::Joined):
    // a line changed, added or removed before the marks keeps the whole sale marked.
    std::map<qint32, pellSentMarks::Print> linePrints;
    // The sales the hub holds: their head carries the sent mark, or (a head sent before the
    // mark existed) their line 1 went out before, its mark cleared.
    std::set<qint32> sentBefore;
    for (const SalesHeadRecord& h : page_)
        if (h.Spare == kSentToHub) sentBefore.insert(h.SALEID);
    zolDBRK_Frame::TableModule& item = zolDBRK_SalesItem::module(R::tblSalesItem);
    rk_Packed::Writer one(zolDBRK_SalesItem::kPackedSize);
    const bool read = pellHub_Snd_Frame::ReadTableRows(
        R::tblSalesItem, QStringLiteral(" WHERE SaleID >= ? AND SaleID <= ? ORDER BY SaleID, LineNum"),
        {page_.front().SALEID, page_.back().SALEID}, [&] {
            pellSentMarks::Print& print = linePrints[gSalesItemRec.SaleID];
            print = pellSentMarks::Joined(print, pellSentMarks::RowPrint(item));
            std::vector<QByteArray>& sale = lines[gSalesItemRec.SaleID];
            // A sale's lines run from 1 without a gap; a line behind a gap waits.
            if (gSalesItemRec.LineNum == qint16(sale.size() + 1)) {
                if (sale.empty() && !pellStore_Rcv_Frame::CarriesUnsentChange(gSalesItemRec.Poll))
                    sentBefore.insert(gSalesItemRec.SaleID);
                one.clear();
                const qint64 replaced = rk_Ansi::replacedCount();
                item.Pack(one);
                if (rk_Ansi::replacedCount() != replaced) SayReplacedTexts(item);
                sale.emplace_back(one.data(), one.size());
            }
            return true;
        });
    if (!read) return false;

    zolDBRK_Frame::TableModule& head = *module_;
    std::vector<SalesHeadRecord> heads;
    heads.swap(page_);
    for (SalesHeadRecord& h : heads) {
        // A Stop ends the run before the next sale; what was written goes out.
        if (G::gbCancel) break;
        pellLog::ShowActivity(h.Invoice, false);
        // A sale voided (or otherwise set aside) after it went to the hub goes again, its status
        // with it, so that the hub takes back what it posted for it; one that never went stays.
        if (h.Status != QLatin1String(" ") && !sentBefore.count(h.SALEID)) {
            passedOver_.push_back(h.SALEID);
            continue;
        }
        const auto found = lines.find(h.SALEID);
        if (found == lines.end() || found->second.empty()) {
            lastReached_ = false;  // waits for its lines, its mark kept
            continue;
        }
        const std::vector<QByteArray>& sale = found->second;
        gSalesHeadRec = h;
        gSalesHeadRec.Spare = qint64(sale.size()) * kCurrencyUnit;
        block_.clear();
        const qint64 replaced = rk_Ansi::replacedCount();
        head.Pack(block_);
        if (rk_Ansi::replacedCount() != replaced) SayReplacedTexts(head);
        for (const QByteArray& l : sale) block_.raw(l.constData(), l.size());
        if (!files[0].write(block_.data(), block_.size())) return false;
        written_.push_back({h.SALEID, int(sale.size())});
        lines_.Add(h.SALEID, linePrints[h.SALEID]);
        lastReached_ = true;
    }
    return true;
}

bool SalesUpload::MarkRowsSent() {
    const QString heads = M::gTableDefs().at(R::tblSalesHead).TableName;
    const QString items = M::gTableDefs().at(R::tblSalesItem).TableName;
    const QVariant sent = QStringLiteral(" "), marked = QStringLiteral("Y");
    if (written_.empty() && (p_.sendAllOn() || passedOver_.empty())) return true;

    if (!pellSentMarks::BeginMarks()) return false;
    // A sale goes whole: it is marked only when its head and every one of its lines still
    // hold what went (a head passed over, when the head does).
    bool ok = sent_.KeepUnchanged(R::tblSalesHead, QStringLiteral("SALEID")) &&
              lines_.KeepUnchanged(R::tblSalesItem, QStringLiteral("SaleID"), QStringLiteral("LineNum"));
    // With SENDALL=Y a head passed over keeps its mark; without, it leaves the waiting state.
    std::vector<qint32> writtenHeads, clearHeads;
    // Exactly the lines written: 1 to the count of each sale, grouped by that count.
    std::map<int, std::vector<qint32>> byCount;
    for (const Written& w : written_) {
        writtenHeads.push_back(w.sale);
        if (!sent_.Holds(w.sale) || !lines_.Holds(w.sale)) continue;
        clearHeads.push_back(w.sale);
        byCount[w.lines].push_back(w.sale);
    }
    if (!p_.sendAllOn())
        for (qint32 sale : passedOver_)
            if (sent_.Holds(sale)) clearHeads.push_back(sale);

    auto run = [&](const QString& sql, const QVariantList& fixed, const std::vector<qint32>& sales) {
        for (size_t at = 0; ok && at < sales.size(); at += kMarksPerStatement) {
            const size_t n = std::min(sales.size() - at, size_t(kMarksPerStatement));
            QVariantList values = fixed;
            for (size_t i = at; i < at + n; ++i) values << sales[i];
            M::ExecuteSQL(sql + placeholders(qsizetype(n)) + QLatin1Char(')'), values, M::ExecMode::Data, &ok);
        }
    };
    run(QStringLiteral("UPDATE ") + heads + QStringLiteral(" SET Poll = ? WHERE Poll = ? AND SALEID IN ("),
        {sent, marked}, clearHeads);
    // A head written is the hub's from now on, whatever a till later does to it or its lines.
    const QVariant sentToHub = rk_Conv::CurToDouble(kSentToHub);
    run(QStringLiteral("UPDATE ") + heads + QStringLiteral(" SET Spare = ? WHERE Spare <> ? AND SALEID IN ("),
        {sentToHub, sentToHub}, writtenHeads);
    for (const auto& [count, sales] : byCount)
        run(QStringLiteral("UPDATE ") + items +
                QStringLiteral(" SET Poll = ? WHERE Poll = ? AND LineNum >= 1 AND LineNum <= ? AND SaleID IN ("),
            {sent, marked, count}, sales);
    return pellSentMarks::EndMarks(ok);
}

SalesUpload& uploader() {
    static SalesUpload u;
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_Sales
