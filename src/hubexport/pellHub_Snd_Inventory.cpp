#include "hubexport/pellHub_Snd_Inventory.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/zolBatch.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Notes.h"

#include "records/zolSqlStatement.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unordered_map>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;
namespace K = pellExchangeKinds;

namespace pellHub_Snd_Inventory {

namespace {

// The line that tells an item's notes go with it, for a display that shows it.
void showNotesAttached() {
    if (pellLog::ShowsActivity()) pellLog::ShowActivity(QString(9, QLatin1Char(' ')) + QStringLiteral("Notes Attached"), false);
}

constexpr int kInv = R::tblInventory;
constexpr int kNotes = R::tblNotes;
constexpr int kVend = R::tblInventoryVendors;
// The kind's files, in the order of Kind::files.
constexpr size_t kItems = 0, kItemNotes = 1, kItemVendors = 2;

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

const pellRecordCodec::SectionLayout& noteSection() { return K::Get(K::kHubItemNotes).sections.front(); }
const pellRecordCodec::SectionLayout& altVendorSection() { return K::Get(K::kHubItemVendors).sections.front(); }

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    using pellHub_Snd_Frame::SendFile;
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HINVTSND"),
        .title = QStringLiteral("Hub Inventory Send"),
        .what = QStringLiteral("Inventory"),
        // The notes and vendors collect onto what a failed zip left.
        .files = {SendFile::Of(K::kHubItems), SendFile::Of(K::kHubItemNotes, true),
                  SendFile::Of(K::kHubItemVendors, true)},
        .table = kInv,
        .markColumn = QStringLiteral("poll"),
        .pageKey = QStringLiteral("RecordNum"),
        .workList = false,
        .skipOwnStore = true,
    };
    return k;
}

// The namespace's kind(): inside the class the name is the frame's accessor.
InventoryExport::InventoryExport() : HubExport(pellHub_Snd_Inventory::kind()) {}

void InventoryExport::ReadParameters() {
    HubExport::ReadParameters();
    o_ = Options{};
    o_.orgStore = param(QStringLiteral("ORGSTORE="));
    o_.sendNotes = param(QStringLiteral("SENDNOTES="));
    o_.notesOnly = param(QStringLiteral("NOTESONLY="));
    o_.sendVend = param(QStringLiteral("SENDVEND="));
    o_.sendTax = param(QStringLiteral("SENDTAX="));
    if (p_.fromStore.isEmpty())
        p_.fromStore = o_.orgStore == QLatin1String("Y") ? p_.store : OwnStoreNumber();
}

void InventoryExport::OpenTables() {
    R::OpenTableByNumber(R::tblStore);
    try {
        counter_ = M::CountRows(R::tblStore) - 1;
    } catch (const std::exception&) {
        counter_ = 0;  // the Stores table cannot be counted: no store is the last one
    }
    module_ = R::registry().Module(kInv);
    zolDBRK_Inventory::InitTable(kInv, p_.dataFolder, p_.fromStore);
    zolDBRK_Notes::module().InitTable(kNotes, {p_.dataFolder});
    zolDBRK_Inventory_Vendors::InitTable(kVend, p_.dataFolder, p_.fromStore);
    if (o_.onlyNotes()) {
        what_ = QStringLiteral("Inventory Notes Only");
    } else {
        what_ = kind_.what;
        if (o_.notes()) what_ += QStringLiteral(" + Notes");
        if (o_.vendors()) what_ += QStringLiteral(" + Vendors");
    }
}

bool InventoryExport::AfterRun() {
    zolDBRK_Notes::module().InitTable(kNotes, {goDataPath().DataPath()});
    return true;
}

void InventoryExport::deleteOldExports(const QString& store) {
    if (!o_.onlyNotes()) DeleteOldExports(kind_.code(), store);
    if (o_.notes()) G::PurgeDuplicateNotes(BaseName(kind_.files[kItemNotes].code, store), QStringLiteral("I"));
}

bool InventoryExport::PacksRows() const { return !(p_.sendAllOn() && o_.onlyNotes()); }

bool InventoryExport::TakeRow(StoreFiles&, zolDBRK_Frame::TableModule&) {
    const InventoryRecord& rec = zolDBRK_Inventory::gInventoryRec;
    page_.push_back({rec.RecordNum, rec.SL, rec.Notes == QLatin1String("Y")});
    return true;
}

bool InventoryExport::AfterPage(StoreFiles& files) {
    // The page's vendor rows in one read, each item's first in the order its keyed read
    // meets them (the row sent): on a server each keyed read would be a round trip.
    std::unordered_map<qint32, InventoryVendorsRecord> vendors;
    bool vendorsRead = false;
    if (o_.vendors() && !page_.empty()) {
        qint32 lo = page_.front().recordNum, hi = lo;
        for (const PageItem& it : page_) {
            lo = std::min(lo, it.recordNum);
            hi = std::max(hi, it.recordNum);
        }
        const QString table = M::gTableDefs().at(kVend).TableName;
        const std::vector<zolColumnInfo>& columns = M::Columns(table);
        zolDBRK_Frame::TableModule& vm = zolDBRK_Inventory_Vendors::module();
        const InventoryVendorsRecord& v = zolDBRK_Inventory_Vendors::gInventoryVendorsRec;
        vendorsRead = M::ReadRows(QStringLiteral("SELECT * FROM ") + table +
                                      QStringLiteral(" WHERE RecordNum BETWEEN ? AND ? ORDER BY RecordNum") +
                                      M::WalkOrderTail(kVend),
                                  {lo, hi}, [&](const zolSqlStatement& row) {
                                      vm.LoadFromStatement(row, kVend, columns);
                                      vendors.try_emplace(v.RecordNum, v);
                                      return true;
                                  });
    }
    pageNotesRead_ = o_.notes() && readPageNotes();
    for (const PageItem& it : page_) {
        if (G::gbCancel) break;
        if (o_.notes() && it.notes) writeNoteSections(files, it.sl);
        if (!o_.vendors()) continue;
        if (!vendorsRead) {
            writeAltVendorSection(files, it.recordNum);
        } else if (auto found = vendors.find(it.recordNum); found != vendors.end()) {
            zolDBRK_Inventory_Vendors::gInventoryVendorsRec = found->second;
            writeVendorRecord(files);
        }
    }
    page_.clear();
    pageNotes_.Clear();
    return !files[kItemNotes].failed() && !files[kItemVendors].failed();
}

bool InventoryExport::readPageNotes() {
    QStringList codes;
    int width = -1;
    for (const PageItem& it : page_)
        if (it.notes) {
            codes << it.sl;
            width = width < 0 ? int(it.sl.size()) : std::min(width, int(it.sl.size()));
        }
    if (codes.isEmpty()) return true;
    // A reference that extends an item code runs past the code's width: the few there
    // are, read once for the store, follow the notes of the item they extend.
    if (longWidth_ < 0 || width < longWidth_) {
        if (!pellHub_Snd_NotePages::ReadLongReferences(QStringLiteral("I"), width, longNotes_)) {
            longWidth_ = -1;
            return false;
        }
        longWidth_ = width;
    }
    return pageNotes_.Read(QStringLiteral("I"), codes);
}

void InventoryExport::writeNoteSections(StoreFiles& files, const QString& item) {
    const std::vector<NotesRecord>& own = pageNotes_.Rows(item);
    // Without notes of its own the item's walk decides: it may meet another's note first.
    if (!pageNotesRead_ || own.empty()) {
        walkNoteSections(files, item);
        return;
    }
    // As the walk from the item's line "0001": its own notes (every one from that line),
    // then those whose reference extends the item code, each stopping the run at the
    // first note that is not the item's.
    showNotesAttached();
    QFile* out = files[kItemNotes].device();
    if (!out) return;
    pellRecordCodec::SectionWriter w(*out);
    NotesRecord& n = zolDBRK_Notes::gNotesRec;
    // 1 written, 0 not the item's (the walk ends), -1 the file failed.
    auto write = [&](const NotesRecord& note) {
        if (note.FILECODE.trimmed() != QLatin1String("I") || !note.REFCODE.startsWith(item, Qt::CaseInsensitive)) return 0;
        n = note;
        if (w.section(noteSection(), zolDBRK_Notes::module())) return 1;
        files[kItemNotes].fail();
        return -1;
    };
    for (const NotesRecord& note : own)
        if (write(note) <= 0) return;
    bool extending = false;
    for (const NotesRecord& note : longNotes_) {
        // The item's own rows (a reference as long as the code) came from the page.
        const bool extends = note.REFCODE.startsWith(item, Qt::CaseInsensitive) &&
                             pellHub_Snd_NotePages::ReferenceKey(note.REFCODE) != pellHub_Snd_NotePages::ReferenceKey(item);
        if (!extending && !extends) continue;
        extending = true;
        if (write(note) <= 0) return;
    }
}

void InventoryExport::walkNoteSections(StoreFiles& files, const QString& item) {
    NotesRecord& n = zolDBRK_Notes::gNotesRec;
    n.FILECODE = QStringLiteral("I");
    n.REFCODE = item.leftJustified(15, QLatin1Char(' '), true);
    n.LINENUM = QStringLiteral("0001");
    if (!M::DBOperation(kNotes, opGetGreaterOrEqual, 0)) return;
    showNotesAttached();
    QFile* out = files[kItemNotes].device();
    if (!out) return;
    pellRecordCodec::SectionWriter w(*out);
    // The item's own notes, then those whose reference extends the item code.
    do {
        if (n.FILECODE.trimmed() != QLatin1String("I") || !n.REFCODE.startsWith(item, Qt::CaseInsensitive)) break;
        if (!w.section(noteSection(), zolDBRK_Notes::module())) {
            files[kItemNotes].fail();
            return;
        }
    } while (M::DBOperation(kNotes, opGetNext, 0));
}

void InventoryExport::writeAltVendorSection(StoreFiles& files, qint32 recordNum) {
    // The item's first vendor row in the order of the record number key.
    zolDBRK_Inventory_Vendors::gInventoryVendorsRec.RecordNum = recordNum;
    if (M::DBOperation(kVend, opGetEqual, 0)) writeVendorRecord(files);
}

void InventoryExport::writeVendorRecord(StoreFiles& files) {
    QFile* out = files[kItemVendors].device();
    if (!out) return;
    pellRecordCodec::SectionWriter w(*out);
    if (!w.section(altVendorSection(), zolDBRK_Inventory_Vendors::module())) files[kItemVendors].fail();
}

bool InventoryExport::ExportStore(const QString& store) {
    --counter_;  // every call counts, whatever its outcome
    if (!AcceptStore(store)) return false;
    pellMessage::ClearActivity();
    StoreFiles files = OpenStoreFiles(store);
    if (p_.sendAllOn()) deleteOldExports(store);
    // The items always come from this site's own table; FROMSTORE= chose the vendors table.
    zolDBRK_Inventory::InitTable(kInv, goDataPath().DataPath(), OwnStoreNumber());
    if (!M::OpenTable(kInv)) {
        failed_ = true;
        return false;
    }
    if (!M::OpenTable(kVend)) o_.sendVend = QStringLiteral("N");
    if (!M::OpenTable(kNotes)) o_.sendNotes = QStringLiteral("N");

    pellLog::ShowActivity(QStringLiteral("Exporting Inventory"), false);
    bool stopped = false;
    page_.clear();
    longWidth_ = -1;
    sent_.BeginStore();
    bool ok = WriteSelection(files, stopped) >= 0;
    sent_.EndStore();
    if (stopped) return false;  // what was being prepared is discarded
    ok = files.Finish() && ok;
    if (!ok) {
        if (!files.AnyFailed())
            pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
        failed_ = true;
    }

    // Zip decision: the item file when it holds records; with NOTESONLY=Y the notes file.
    const QString ivBase = BaseName(store);
    const bool haveItems = pellSendFiles::HasBytes(ivBase + QStringLiteral(".EXP"));
    bool zipped = false;
    if (haveItems ||
        (o_.onlyNotes() && pellSendFiles::HasBytes(BaseName(kind_.files[kItemNotes].code, store) + QStringLiteral(".EXP"))))
        zipped = ZipExport(true, ivBase);
    const bool sentSomething = haveItems || (o_.onlyNotes() && zipped);
    if (sentSomething && !zipped) failed_ = true;
    return ok && sentSomething && zipped;
}

bool InventoryExport::ZipExport(bool zip, const QString& base) {
    if (!zip) return true;
    const QString store = base.mid(p_.exportFolder.size() + 4);
    if (o_.onlyNotes()) return ZipStoreFiles(store, {kItemNotes})[kItemNotes];
    std::vector<size_t> which{kItems};
    if (o_.notes()) which.push_back(kItemNotes);
    if (o_.vendors()) which.push_back(kItemVendors);
    return ZipStoreFiles(store, which)[kItems];
}

bool InventoryExport::MayResetMarks(bool) const {
    // The store at which the counter stood at 1 was the last one exported; with
    // NOTESONLY=Y the item file is never zipped, so no item went out.
    return counter_ == 0 && !failed_ && !o_.onlyNotes();
}

InventoryExport& exporter() {
    static InventoryExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Inventory
