#include "storeupload/pellStore_Snd_PO.h"

#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_PO.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <algorithm>
#include <unordered_map>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace H = zolDBRK_POHeader;
namespace L = zolDBRK_POLine;

namespace pellStore_Snd_PO {

namespace {

constexpr int kHead = pellDBRK_Interface::tblPOHeader;
constexpr int kLine = pellDBRK_Interface::tblPOLine;

// A head without a PO number can be neither found nor stored at the hub.
const QString kNumbered = QStringLiteral("PO IS NOT NULL AND PO <> ''");

// Heads held at once while their lines are read.
constexpr int kHeadsPerPage = 500;

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SPOSND"),
                 .title = QStringLiteral("Store Send Purchase Orders"),
                 .what = QStringLiteral("Purchase Orders"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of(K::kStorePurchaseOrders)},
                 .table = kHead,
                 .workList = false,
                 .showResult = false},  // each store shows its own
    };
    return k;
}

POUpload::POUpload(pellStore_Snd_Frame::UploadKind kind, Options options)
    : StoreUpload(std::move(kind)), options_(options) {}

void POUpload::ReadParameters() {
    StoreUpload::ReadParameters();
    everyOrder_ = false;
    if (options_.pollWalk) return;
    p_.sendAll.clear();
    everyOrder_ = rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, QStringLiteral("FILE=")).trimmed() ==
                  QLatin1String("Y");
}

void POUpload::OpenTables() { module_ = &H::module(); }

bool POUpload::SendToStores() {
    if (!upload_.resultWhat.isEmpty()) what_ = upload_.resultWhat;
    if (options_.perStore && p_.fromStore.trimmed().isEmpty()) {
        bool opened = false;
        const QStringList stores = pellHub_Snd_Frame::StoreListStores(&opened);
        if (opened) {
            bool result = false;
            for (const QString& store : stores) {
                if (G::gbCancel) break;
                result = ExportOne(QString::number(store.toInt()));
            }
            return result;
        }
    }
    return ExportOne(p_.fromStore);
}

bool POUpload::ExportOne(const QString& storeText) {
    shown_ = storeText.trimmed();
    const QString what = QStringLiteral("Store #") + shown_ + QStringLiteral(" Purchase Orders");
    if (options_.perStore) pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + what, kind_.site);
    bool ok = false;
    const QString digits = pellStore_Rcv_Frame::StoreDigits(storeText);
    if (digits.isEmpty()) {
        pellMessage::ShowInvalidStore(storeText);
        failed_ = true;
    } else if (!G::gbCancel) {
        ok = ExportStore(digits);
    }
    if (options_.perStore) pellMessage::ShowTaskResult(what, QStringLiteral("Exported"), ok);
    return ok;
}

bool POUpload::SelectHeads(qint16 store, std::vector<SelectedHead>& heads, const std::function<bool()>& page) const {
    QString condition = QStringLiteral("Store = ? AND ") + kNumbered, order = QStringLiteral("STATUS, PO");
    const bool pollMarks = options_.pollWalk && !p_.sendAllOn();
    if (pollMarks) {
        condition += QStringLiteral(" AND POLL = 'Y'");
        order = QStringLiteral("PO");
    } else if (!options_.pollWalk && !everyOrder_) {
        condition += QStringLiteral(" AND POTYPE = 'S' AND (SENTOUT IS NULL OR SENTOUT <> 'Y')");
    }
    return pellHub_Snd_Frame::ReadTableRowsInPages(kHead, condition, order, {store}, QStringLiteral("PO"), QStringLiteral("bpchar"), kHeadsPerPage,
                                                   [&] {
                                                       SelectedHead head{H::gPOHeaderRec.PO, H::gPOHeaderRec.VENDORCODE, {},
                                                                         pellSentMarks::RowPrint(H::module())};
                                                       if (!pellHub_Snd_Frame::AppendSectionBytes(head.section, K::POHeadSection(),
                                                                                                  H::module()))
                                                           return false;
                                                       heads.push_back(std::move(head));
                                                       return true;
                                                   },
                                                   page);
}

bool POUpload::ExportStore(const QString& store) {
    H::module().InitTable(kHead, {p_.dataFolder});
    L::module().InitTable(kLine, {p_.dataFolder});
    if (!M::OpenTable(kHead) || !M::OpenTable(kLine)) {
        failed_ = true;
        return false;
    }
    // The poll walk sends a flagged line with its flag cleared, as it will stand once sent.
    const bool pollMarks = options_.pollWalk && !p_.sendAllOn();
    const pellRecordCodec::SectionLayout& lineLayout = K::POLineSection();
    StoreFiles files = OpenStoreFiles(store);
    // The orders written, held compactly for their marks: the heads, and each order's lines
    // taken together, as read.
    pellSentMarks::SentRows written, writtenLines;
    written.BeginStore();
    writtenLines.BeginStore();
    std::vector<SelectedHead> heads;
    bool ok = true, stopped = false;
    // A page of heads, then the page's lines in one read, kept as their sections (and their
    // flags) until their head is written: a store's orders are never all held at once.
    struct HeadLines {
        QByteArray sections;
        pellSentMarks::Print print = pellSentMarks::NoRows;  // the lines as read, in line order
    };
    std::unordered_map<qsizetype, HeadLines> linesOf;  // by the head's place in the page
    auto readLines = [&] {
        linesOf.clear();
        QVariantList pos;
        pos.reserve(qsizetype(heads.size()));
        for (const SelectedHead& head : heads) pos << rk_Conv::RTrim(head.po);
        bool sectionOk = true;
        const bool read = pellHub_Snd_PO::ReadOrderLines(pos, QStringLiteral("LineNum >= 1"), [&] { linesOf.clear(); },
                                                         [&](qsizetype order) {
            HeadLines& of = linesOf[order];
            of.print = pellSentMarks::Joined(of.print, pellSentMarks::RowPrint(L::module()));
            if (pollMarks && L::gPOLineRec.Poll == QLatin1String("Y"))
                L::module().setFieldValue(QStringLiteral("Poll"), QString());
            sectionOk = pellHub_Snd_Frame::AppendSectionBytes(of.sections, lineLayout, L::module());
            return sectionOk;
        });
        return read && sectionOk;
    };
    const bool read = SelectHeads(static_cast<qint16>(store.toInt()), heads, [&] {
        if (!heads.empty() && !readLines()) {
            ok = false;
            return false;
        }
        for (size_t at = 0; at < heads.size(); ++at) {
            const SelectedHead& head = heads[at];
            if (G::gbCancel) {
                stopped = true;
                return false;
            }
            const QString po = rk_Conv::RTrim(head.po);
            ok = files[0].write(head.section.constData(), head.section.size());
            const auto lines = linesOf.find(qsizetype(at));
            if (ok && lines != linesOf.end())
                ok = files[0].write(lines->second.sections.constData(), lines->second.sections.size());
            if (!ok) return false;
            written.Add(po, head.print);
            writtenLines.Add(po, lines != linesOf.end() ? lines->second.print : pellSentMarks::NoRows);
            if (options_.perStore)
                pellLog::ShowActivity(QStringLiteral("POHeader: ") + head.po + QStringLiteral(" Vencode: ") + head.vendor,
                                      false);
            pellDisplay::yieldOnce();
        }
        heads.clear();
        return true;
    });
    if (!read && !stopped) ok = false;
    if (G::gbCancel) stopped = true;
    if (!ok) {
        files[0].discard();  // an older payload stays as it was, and so does every flag
        failed_ = true;
        return false;
    }
    written.EndStore();
    writtenLines.EndStore();
    if (written.Empty()) return false;  // a quiet night
    // A file that could not be finished has said which and why.
    if (!files.Finish()) {
        failed_ = true;
        return false;
    }
    // The zip helper has shown why a zip failed; the payload and every flag stay.
    if (!ZipExport(true, BaseName(store)) || !MarkOrdersSent(written, writtenLines)) {
        failed_ = true;
        return false;
    }
    return !stopped;
}

bool POUpload::MarkOrdersSent(pellSentMarks::SentRows& heads, pellSentMarks::SentRows& lines) const {
    QString headMark, headCondition;
    if (!options_.pollWalk) {
        headMark = QStringLiteral("SET SENTOUT = 'Y'");
    } else {
        headMark = p_.sendAllOn() ? QStringLiteral("SET POLL = ?") : QStringLiteral("SET SENTOUT = 'Y', POLL = ?");
        headCondition = M::dialect().unindexed(QStringLiteral("POLL")) + QStringLiteral(" = 'Y'");
    }
    // A blank bound as a value is stored as the engine keeps blanks.
    const QVariantList blank = options_.pollWalk ? QVariantList{QStringLiteral(" ")} : QVariantList{};
    // The poll walk sent its flagged lines with the flag cleared; they are marked with their head.
    const bool lineMarks = options_.pollWalk && !p_.sendAllOn();
    const QString po = QStringLiteral("PO"), sentLines = QStringLiteral("LineNum >= 1");
    bool ok = pellSentMarks::BeginMarks();
    if (ok) {
        // An order goes whole: it is marked only when its head and every one of its lines
        // (none added, none gone) still hold what went.
        ok = heads.KeepUnchanged(kHead, po) && lines.KeepUnchanged(kLine, po, QStringLiteral("LineNum"), sentLines);
        if (ok) {
            heads.KeepKeysOf(lines);
            lines.KeepKeysOf(heads);
        }
        ok = ok && heads.Update(kHead, headMark, blank, po, headCondition) &&
             (!lineMarks || lines.Update(kLine, QStringLiteral("SET Poll = ?"), {QStringLiteral(" ")}, po,
                                         M::dialect().unindexed(QStringLiteral("Poll")) + QStringLiteral(" = 'Y' AND ") + sentLines));
        ok = pellSentMarks::EndMarks(ok);
    }
    if (!ok) pellLog::ShowActivity(QStringLiteral("Unable to mark the purchase orders sent"), true);
    return ok;
}

POUpload& uploader() {
    static POUpload u(kind(), Options{});
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_PO
