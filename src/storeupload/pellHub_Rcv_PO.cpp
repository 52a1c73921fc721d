#include "storeupload/pellHub_Rcv_PO.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellZipList.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"

#include <algorithm>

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

// The PO of the module's record as a keyed read binds it (in each form a row may hold it),
// without its trailing blanks.
void poKeyForms(const zolDBRK_Frame::TableModule& m, QVariantList& out) {
    for (const QVariant& form : m.keyForms(m.fieldIndex(QStringLiteral("PO")))) out << rk_Conv::RTrim(form.toString());
}

// A line's key loosened: its PO loosened and its number.
QString poLineKey(const QString& loosePO, int lineNum) { return loosePO + QChar(0x1f) + QString::number(lineNum); }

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
    // The fields of the value lines, found once for the file.
    const std::optional<std::vector<int>> headFields = pellRecordCodec::SectionFields(H::module(), headLayout);
    const std::optional<std::vector<int>> lineFields = pellRecordCodec::SectionFields(L::module(), lineLayout);
    const int ownStore = storeNumber();
    pellRecordCodec::SectionReader reader(payload);
    QStringList values;
    for (;;) {
        // The sections read before a Stop are saved, as they would have been one by one.
        if (!KeepReading(tally)) break;
        const int at = reader.findSection(markers);
        if (at < 0) break;
        const bool isHead = at == 0;
        const pellRecordCodec::SectionLayout& layout = isHead ? headLayout : lineLayout;
        zolDBRK_Frame::TableModule& m = isHead ? H::module() : L::module();
        // A section cut short is reported after the sections before it.
        const qint64 lineNumber = reader.lineNumber();
        if (!reader.readValues(layout.values(), values)) {
            if (reader.tooLong()) break;
            SavePOPage(tally);
            if (!reader.broken()) {
                RejectRow(CutShortText(layout, lineNumber), tally);
                break;
            }
            RejectRow(BrokenText(layout, lineNumber), tally);
            continue;
        }
        int bad = -1;
        if (const std::optional<std::vector<int>>& fields = isHead ? headFields : lineFields; fields)
            bad = pellRecordCodec::ReadSection(m, *fields, values);
        else
            pellRecordCodec::ReadSection(m, layout, values);
        if (bad >= 0) {
            // A value taken from another line is never saved, nor are the lines of an order
            // whose head is refused.
            SavePOPage(tally);
            if (isHead) refused_.insert(leftAlignPO(m, H::gPOHeaderRec.PO));
            RejectRow(kind().what + QStringLiteral(": ") +
                          pellRecordCodec::MisfitText(m, layout, *(isHead ? headFields : lineFields), values, bad, lineNumber),
                      tally);
            continue;
        }
        Read read;
        if (isHead) {
            const QString po = leftAlignPO(m, H::gPOHeaderRec.PO);
            lastVendor_ = H::gPOHeaderRec.VENDORCODE;
            read.activity = H::gPOHeaderRec.PO + QLatin1Char(' ') + H::gPOHeaderRec.VENDORCODE;
            if (po.isEmpty()) {
                read.is = Read::Is::PassedOver;
            } else if (H::gPOHeaderRec.Store != ownStore) {
                // A store writes only its own orders: the order and its lines stay out.
                refused_.insert(po);
                read.is = Read::Is::Refused;
                read.refusal = QStringLiteral("PO [") + H::gPOHeaderRec.PO + QStringLiteral("] is of store ") +
                               QString::number(H::gPOHeaderRec.Store) + QStringLiteral(", not of store ") + store() +
                               QStringLiteral(" - refused");
            } else {
                read.is = Read::Is::Head;
                read.record = int(pageHeadRecs_.size());
                pageHeadRecs_.push_back(H::gPOHeaderRec);
                headKeys_ << pellStore_Rcv_Frame::LooseText(po);
                poKeyForms(m, headPOs_);
            }
        } else {
            const QString po = leftAlignPO(m, L::gPOLineRec.PO);
            read.activity = L::gPOLineRec.PO + QLatin1Char(' ') + lastVendor_ + QLatin1Char(' ') +
                            QString::number(L::gPOLineRec.InvUID);
            if (po.isEmpty()) {
                read.is = Read::Is::PassedOver;
            } else if (refused_.contains(po)) {
                read.is = Read::Is::Refused;
                read.refusal = QStringLiteral("POLine [") + L::gPOLineRec.PO + QStringLiteral("] of an order refused - refused");
            } else {
                read.is = Read::Is::Line;
                read.record = int(pageLineRecs_.size());
                pageLineRecs_.push_back(L::gPOLineRec);
                lineKeys_ << poLineKey(pellStore_Rcv_Frame::LooseText(po), L::gPOLineRec.LineNum);
                poKeyForms(m, linePOs_);
            }
        }
        TakeRead(std::move(read), tally);
    }
    SavePOPage(tally);
    if (tally.stopped) return;
    if (reader.readError()) pellImportPackage::FileError(PayloadName());
    if (reader.tooLong()) RejectRow(TooLongText(reader.lineNumber()), tally);
}

void POImport::TakeRead(Read read, PackageTally& tally) {
    if (read.is == Read::Is::PassedOver) ++tally.skipped;
    page_.push_back(std::move(read));
    const bool paged = M::dialect().engine() != SqlDialect::Engine::SQLServer;
    if (!paged || pageHeadRecs_.size() + pageLineRecs_.size() >= size_t(std::max(1, kind_.pageSize)) ||
        page_.size() >= size_t(4 * std::max(1, kind_.pageSize)))
        SavePOPage(tally);
}

void POImport::SaveReadAlone(const Read& read, PackageTally& tally) {
    pellLog::ShowActivity(read.activity, false);
    switch (read.is) {
    case Read::Is::PassedOver: break;  // counted as read
    case Read::Is::Refused: RejectRow(read.refusal, tally); break;
    case Read::Is::Head:
        H::gPOHeaderRec = pageHeadRecs_[size_t(read.record)];
        StoreRow([this] { return SaveHead(); }, tally);
        break;
    case Read::Is::Line:
        L::gPOLineRec = pageLineRecs_[size_t(read.record)];
        StoreRow([this] { return SaveLine(); }, tally);
        break;
    }
}

void POImport::SavePOPage(PackageTally& tally) {
    if (page_.empty()) return;
    const int saves = int(pageHeadRecs_.size() + pageLineRecs_.size());
    QString error;
    // On SQLite a refused statement is taken back alone, and each record of the page is
    // written by one statement (a batch's row, or the one write of its save), each table's
    // in the file's order: a refusal leaves the records before it written as one by one
    // would, and the others are saved record by record. Without a savepoint of the page,
    // SQLite copies no page of the database into a journal for it.
    const bool alone = M::dialect().engine() == SqlDialect::Engine::SQLite;
    const auto write = [this] { return WritePOPage(); };
    written_.clear();
    // A page of one save goes as record by record would.
    const bool saved = saves > 1 && (alone ? pellImportPackage::TrySave(write, error)
                                           : pellImportPackage::SaveRow(write, error));
    if (saved) {
        for (const Read& read : page_) {
            pellLog::ShowActivity(read.activity, false);
            if (read.is == Read::Is::Refused) RejectRow(read.refusal, tally);
        }
        tally.stored += saves;
    } else {
        // Rolled back (or, on SQLite, the records not written): each record saved under its
        // own savepoint, so the one refused is rolled back alone and shown in its turn.
        for (size_t i = 0; i < page_.size(); ++i) {
            if (alone && i < written_.size() && written_[i]) {
                pellLog::ShowActivity(page_[i].activity, false);
                ++tally.stored;
                continue;
            }
            SaveReadAlone(page_[i], tally);
        }
    }
    page_.clear();
    pageHeadRecs_.clear();
    pageLineRecs_.clear();
    headKeys_.clear();
    lineKeys_.clear();
    headPOs_.clear();
    linePOs_.clear();
}

bool POImport::WritePOPage() {
    const int width = std::max(1, kind_.pageSize);
    // The loose keys of the rows the page's POs name, one statement a table.
    const auto held = [&](int t, const QVariantList& pos, bool lines) {
        QSet<QString> keys;
        if (pos.isEmpty()) return keys;
        const QString table = M::gTableDefs().at(t).TableName;
        const QString arrayType = M::KeyArrayType(table, QStringLiteral("PO"));
        if (arrayType.isEmpty())
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("No page key for ") + table);
        QVariantList params;
        const QString sql = QStringLiteral("SELECT PO") + QLatin1String(lines ? ", LineNum" : "") + QStringLiteral(" FROM ") +
                            table + QStringLiteral(" WHERE ") + M::AnyOf(QStringLiteral("PO"), pos, arrayType, width, params);
        const bool read = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
            const QString po = pellStore_Rcv_Frame::LooseText(row.value(0).toString());
            keys.insert(lines ? poLineKey(po, row.value(1).toInt()) : po);
            return true;
        });
        if (!read)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed, QStringLiteral("The page's keys could not be read"));
        return keys;
    };
    QSet<QString> heads = held(kHead, headPOs_, false), lines = held(kLine, linePOs_, true);
    // The page's reads (by their index in page_) of the heads and lines to insert.
    std::vector<size_t> newHeads, newLines;
    written_.assign(page_.size(), false);
    // Inserts the records of `reads` into table t; on SQLite the rows before a refused one
    // stay written, and are marked so.
    const auto insert = [&](int t, zolDBRK_Frame::TableModule& m, std::vector<size_t>& reads,
                            const std::function<void(const Read&)>& restore) {
        if (reads.empty()) return;
        size_t done = 0;
        const auto mark = [&] {
            for (size_t r = 0; r < done; ++r) written_[reads[r]] = true;
        };
        try {
            // The page's records stay until it is written: a refused statement's rows are
            // put back and asked for again.
            M::WriteInsertsAskingAgain(t, m.InsertColumns(), reads.size(),
                                       [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                           restore(page_[reads[r]]);
                                           m.InsertFields(each);
                                       }, &done);
        } catch (...) {
            mark();
            throw;
        }
        mark();
        reads.clear();
    };
    const auto restoreHead = [this](const Read& read) { H::gPOHeaderRec = pageHeadRecs_[size_t(read.record)]; };
    const auto restoreLine = [this](const Read& read) { L::gPOLineRec = pageLineRecs_[size_t(read.record)]; };
    const auto insertHeads = [&] { insert(kHead, H::module(), newHeads, restoreHead); };
    const auto insertLines = [&] { insert(kLine, L::module(), newLines, restoreLine); };
    // A record no row holds, even loosely, nor an earlier record of the page, is inserted with
    // the page; any other is saved as one by one (closed, overwritten or refused), after the
    // inserts before it.
    for (size_t i = 0; i < page_.size(); ++i) {
        const Read& read = page_[i];
        if (read.is != Read::Is::Head && read.is != Read::Is::Line) continue;
        const bool isHead = read.is == Read::Is::Head;
        const QString& key = (isHead ? headKeys_ : lineKeys_).at(read.record);
        QSet<QString>& named = isHead ? heads : lines;
        if (!named.contains(key)) {
            named.insert(key);
            (isHead ? newHeads : newLines).push_back(i);
            continue;
        }
        if (isHead) {
            insertHeads();
            restoreHead(read);
            if (!SaveHead()) return false;
        } else {
            insertLines();
            restoreLine(read);
            if (!SaveLine()) return false;
        }
        written_[i] = true;
    }
    insertHeads();
    insertLines();
    return true;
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
