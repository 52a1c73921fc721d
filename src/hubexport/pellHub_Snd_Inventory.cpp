#include "hubexport/pellHub_Snd_Inventory.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRecordCodec.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_Notes.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <memory>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;
using pellRecordCodec::Form;
using pellRecordCodec::LineSpec;

namespace pellHub_Snd_Inventory {

namespace {

constexpr int kInv = R::tblInventory;
constexpr int kNotes = R::tblNotes;
constexpr int kVend = R::tblInventoryVendors;
// Rows read at a time: the selection is walked in pages along the record number, so a
// table of any size is exported in bounded memory.
constexpr int kPageRows = 5000;
// Rows between two yields to the window system, so Stop stays live on large tables.
constexpr int kRowsPerYield = 1000;
// Record numbers per statement when the marks are reset.
constexpr int kMarksPerStatement = 500;

QString param(const QString& key) { return rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, key, QStringLiteral(" ")); }

const std::vector<LineSpec>& noteLines() {
    static const std::vector<LineSpec> l = {{QStringLiteral("FILECODE"), Form::Fixed},
                                            {QStringLiteral("REFCODE"), Form::Fixed},
                                            {QStringLiteral("LINENUM"), Form::Fixed},
                                            {QStringLiteral("NOTEWIDTH"), Form::Str},
                                            {QStringLiteral("NOTETEXT"), Form::Fixed}};
    return l;
}

const std::vector<LineSpec>& altVendorLines() {
    static const std::vector<LineSpec> l = {{QStringLiteral("RecordNum"), Form::Number},
                                            {QStringLiteral("APCode"), Form::Fixed},
                                            {QStringLiteral("ItemID"), Form::Fixed},
                                            {QStringLiteral("CatalogID"), Form::Fixed},
                                            {QStringLiteral("Cost"), Form::Number}};
    return l;
}

// One exchange file of a store, written beside its final name and moved into place when
// the store is done, so a crash leaves the old file or the new one. An appending file
// starts as a copy of the file it replaces.
class ExchangeFile {
public:
    ExchangeFile(QString path, bool append) : path_(std::move(path)), append_(append) {}
    ~ExchangeFile() { discard(); }
    // The open device; nullptr when it cannot be opened (failed() then tells).
    QFile* device() {
        if (file_ || failed_) return file_.get();
        temp_ = rk_Files::gfs_TempNameBeside(path_);
        QFile::remove(temp_);
        const QString existing = rk_Files::gfs_RealPath(path_);
        if (append_ && QFile::exists(existing) && !QFile::copy(existing, temp_)) {
            failed_ = true;
            return nullptr;
        }
        file_ = std::make_unique<QFile>(temp_);
        if (!file_->open(append_ ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate))) {
            failed_ = true;
            file_.reset();
            QFile::remove(temp_);
        }
        return file_.get();
    }
    void fail() { failed_ = true; }
    bool failed() const { return failed_; }
    // Closes and moves the file into place. A binary file that stayed empty replaces the
    // old one by nothing (no file). False when something could not be written.
    bool finish() {
        if (!file_) return !failed_;
        file_->close();
        if (file_->error() != QFileDevice::NoError) failed_ = true;
        const qint64 size = file_->size();
        file_.reset();
        if (failed_) {
            QFile::remove(temp_);
            return false;
        }
        if (size == 0) {
            QFile::remove(temp_);
            rk_Files::gp_KillIfExists(path_);
            return true;
        }
        // A fresh file is only the source of its zip, which is flushed before any mark is
        // reset; a file that collects across runs must survive a crash as it stands.
        const bool moved = append_ ? rk_Files::gfb_MoveIntoPlace(temp_, path_) : rk_Files::gfb_RenameIntoPlace(temp_, path_);
        if (!moved) {
            QFile::remove(temp_);
            failed_ = true;
            return false;
        }
        return true;
    }
    void discard() {
        if (!file_) return;
        file_->close();
        file_.reset();
        QFile::remove(temp_);
    }

private:
    QString path_, temp_;
    bool append_;
    bool failed_ = false;
    std::unique_ptr<QFile> file_;
};

bool nonEmpty(const QString& path) {
    const QFileInfo fi(rk_Files::gfs_RealPath(path));
    return fi.exists() && fi.size() > 0;
}

}  // namespace

struct InventoryExport::StoreFiles {
    QString ivBase, inBase, avBase;
    ExchangeFile items, notes, vendors;
    StoreFiles(const QString& folder, const QString& store)
        : ivBase(folder + QStringLiteral("HBIV") + store),
          inBase(folder + QStringLiteral("HBIN") + store),
          avBase(folder + QStringLiteral("HBAV") + store),
          items(ivBase + QStringLiteral(".EXP"), false),
          notes(inBase + QStringLiteral(".EXP"), true),
          vendors(avBase + QStringLiteral(".EXP"), true) {}
};

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k = [] {
        pellHub_Snd_Frame::Kind d;
        d.taskCode = QStringLiteral("HINVTSND");
        d.title = QStringLiteral("Hub Inventory Send");
        d.what = QStringLiteral("Inventory");
        d.code = QStringLiteral("HBIV");
        d.zipName = pellHub_Snd_Frame::ZipName::Stamped;
        d.table = kInv;
        d.module = []() -> zolDBRK_Frame::TableModule& { return zolDBRK_Inventory::module(); };
        return d;
    }();
    return k;
}

// The namespace's kind(): inside the class the name would find the base's accessor of a
// base not yet built.
InventoryExport::InventoryExport() : HubExport(pellHub_Snd_Inventory::kind()) {}

QString InventoryExport::ownStoreNumber() const {
    auto* common = R::registry().Module(R::tblCommon);
    return QString::number(common ? common->fieldValue(QStringLiteral("StoreNumber")).toLongLong() : 0);
}

void InventoryExport::ReadParameters() {
    HubExport::ReadParameters();
    o_ = Options{};
    o_.orgStore = param(QStringLiteral("ORGSTORE="));
    o_.sendNotes = param(QStringLiteral("SENDNOTES="));
    o_.notesOnly = param(QStringLiteral("NOTESONLY="));
    o_.sendVend = param(QStringLiteral("SENDVEND="));
    o_.sendTax = param(QStringLiteral("SENDTAX="));
    if (p_.fromStore.isEmpty())
        p_.fromStore = o_.orgStore == QLatin1String("Y") ? p_.store : ownStoreNumber();
}

bool InventoryExport::RunTask() {
    R::OpenTableByNumber(R::tblStore);
    try {
        counter_ = M::CountRows(R::tblStore) - 1;
    } catch (const std::exception&) {
        counter_ = 0;  // the Stores table cannot be counted: no store is the last one
    }
    G::gsTaskTitle = kind_.title;
    ReadParameters();
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(p_.dataFolder);
    runFailed_ = false;
    haveWritten_ = false;
    commonWritten_.clear();
    zolDBRK_Inventory::InitTable(kInv, p_.dataFolder, p_.fromStore);
    zolDBRK_Notes::InitTable(kNotes, p_.dataFolder);
    zolDBRK_Inventory_Vendors::InitTable(kVend, p_.dataFolder, p_.fromStore);
    if (o_.onlyNotes()) {
        kind_.what = QStringLiteral("Inventory Notes Only");
    } else {
        kind_.what = QStringLiteral("Inventory");
        if (o_.notes()) kind_.what += QStringLiteral(" + Notes");
        if (o_.vendors()) kind_.what += QStringLiteral(" + Vendors");
    }
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + kind_.what, kind_.site);
    pellLog::ShowLookingFor(QStringLiteral("Inventory"));
    const bool ok = SendToStores();
    pellMessage::ShowTaskResult(kind_.what, QStringLiteral("Exported"), ok);
    pellMessage::ClearResultLine();
    zolDBRK_Notes::InitTable(kNotes, goDataPath().DataPath());
    return !runFailed_ && !G::gbCancel;
}

bool InventoryExport::SendToStores() {
    if (G::gbCancel) return false;
    bool result = false;
    if (!p_.store.isEmpty()) return ExportStore(pellMessage::FormatStoreNumber(p_.store));
    const double own = rk_Conv::Val(ownStoreNumber());
    for (const QString& store : pellHub_Snd_Frame::StoreListStores()) {
        if (rk_Conv::Val(store) == own) continue;  // the hub's own store: not exported, not counted
        result = ExportStore(store);
    }
    return result;
}

void InventoryExport::deleteOldExports(const QString& store) {
    if (!o_.onlyNotes()) {
        QDir dir(p_.exportFolder);
        for (const QString& f : dir.entryList({QStringLiteral("HBIV") + store + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(dir.filePath(f));
    }
    if (o_.notes()) G::PurgeDuplicateNotes(p_.exportFolder + QStringLiteral("HBIN") + store, QStringLiteral("I"));
}

bool InventoryExport::writeNoteSections(StoreFiles& files) {
    NotesRecord& n = zolDBRK_Notes::gNotesRec;
    const QString item = zolDBRK_Inventory::gInventoryRec.SL;
    n.FILECODE = QStringLiteral("I");
    n.REFCODE = item.leftJustified(15, QLatin1Char(' '), true);
    n.LINENUM = QStringLiteral("0001");
    if (!M::DBOperation(kNotes, opGetGreaterOrEqual, 0)) return false;
    pellLog::ShowActivity(QString(9, QLatin1Char(' ')) + QStringLiteral("Notes Attached"), false);
    QFile* out = files.notes.device();
    if (!out) return false;
    pellRecordCodec::SectionWriter w(*out);
    // The item's own notes, then those whose reference extends the item code.
    do {
        if (n.FILECODE.trimmed() != QLatin1String("I") || !n.REFCODE.startsWith(item, Qt::CaseInsensitive)) break;
        if (!w.section(QStringLiteral("NOTE"), zolDBRK_Notes::module(), noteLines())) {
            files.notes.fail();
            return false;
        }
    } while (M::DBOperation(kNotes, opGetNext, 0));
    return true;
}

bool InventoryExport::writeAltVendorSection(StoreFiles& files) {
    // The item's first vendor row in the order of the record number key.
    zolDBRK_Inventory_Vendors::gInventoryVendorsRec.RecordNum = zolDBRK_Inventory::gInventoryRec.RecordNum;
    if (!M::DBOperation(kVend, opGetEqual, 0)) return false;
    QFile* out = files.vendors.device();
    if (!out) return false;
    pellRecordCodec::SectionWriter w(*out);
    if (!w.section(QStringLiteral("ALT VENDOR"), zolDBRK_Inventory_Vendors::module(), altVendorLines())) {
        files.vendors.fail();
        return false;
    }
    return true;
}

namespace {

// One page of the selection, read whole before any row is used, so the keyed reads of
// notes and vendors can run on the same connection meanwhile: each row packed as it
// came, with what the notes and vendors of the item need.
struct Page {
    rk_Packed::Writer packed{zolDBRK_Inventory::kPackedSize * kPageRows};
    struct Item {
        qint32 recordNum;
        QString sl;
        bool notes;
    };
    std::vector<Item> items;
    void clear() {
        packed.clear();
        items.clear();
    }
};

// Runs a SELECT of the caller (SQL Server's form) and takes its rows into the page, each
// through the module's record by the rules of a load. False after an error (logged).
bool readPage(const QString& tsql, const QVariantList& params, zolDBRK_Frame::TableModule& m, bool pack, Page& page) {
    page.clear();
    const InventoryRecord& rec = zolDBRK_Inventory::gInventoryRec;
    const std::vector<zolColumnInfo>& columns = M::Columns(M::gTableDefs().at(kInv).TableName);
    return M::ReadRows(tsql, params, [&](const zolSqlStatement& row) {
        m.LoadFromStatement(row, kInv, columns);
        if (pack) m.Pack(page.packed);
        page.items.push_back({rec.RecordNum, rec.SL, rec.Notes == QLatin1String("Y")});
        return true;
    });
}

}  // namespace

bool InventoryExport::writeItems(StoreFiles& files, std::vector<qint32>& written, bool& cancelled) {
    const QString table = M::gTableDefs().at(kInv).TableName;
    zolDBRK_Frame::TableModule& items = zolDBRK_Inventory::module();
    const bool all = p_.sendAllOn();
    const bool packItems = !(all && o_.onlyNotes());
    const QString marked = all ? QString() : QStringLiteral("poll = 'Y' AND ");
    pellLog::ShowActivity(QStringLiteral("Exporting Inventory"), false);
    qint64 handled = 0;
    // Rows without a record number first (none in a table this system keeps), then the
    // rows in record-number order, a page at a time.
    const QString withoutNumber = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + marked +
                                  QStringLiteral("RecordNum IS NULL");
    const QString firstPage = QStringLiteral("SELECT TOP %1 * FROM ").arg(kPageRows) + table + QStringLiteral(" WHERE ") +
                              marked + QStringLiteral("RecordNum IS NOT NULL ORDER BY RecordNum");
    const QString nextPage = QStringLiteral("SELECT TOP %1 * FROM ").arg(kPageRows) + table + QStringLiteral(" WHERE ") +
                             marked + QStringLiteral("RecordNum > ? ORDER BY RecordNum");
    qint32 last = 0;
    Page page;
    page.items.reserve(kPageRows);
    InventoryRecord& item = zolDBRK_Inventory::gInventoryRec;
    for (int pass = 0;; ++pass) {
        bool read;
        if (pass == 0) read = readPage(withoutNumber, {}, items, packItems, page);
        else if (pass == 1) read = readPage(firstPage, {}, items, packItems, page);
        else read = readPage(nextPage, {last}, items, packItems, page);
        if (!read) return false;
        if (packItems && page.packed.size() > 0) {
            QFile* out = files.items.device();
            if (!out || out->write(page.packed.data(), page.packed.size()) != page.packed.size()) {
                files.items.fail();
                return false;
            }
        }
        for (size_t r = 0; r < page.items.size(); ++r) {
            const Page::Item& it = page.items[r];
            if (G::gbCancel) {
                cancelled = true;
                return true;
            }
            if (o_.notes() && it.notes) {
                item.SL = it.sl;
                writeNoteSections(files);
            }
            if (o_.vendors()) {
                item.RecordNum = it.recordNum;
                writeAltVendorSection(files);
            }
            if (pass > 0) written.push_back(it.recordNum);
            if (++handled % kRowsPerYield == 0) pellDisplay::yieldOnce();
        }
        if (pass > 0) {
            if (static_cast<int>(page.items.size()) < kPageRows) break;
            last = page.items.back().recordNum;
        }
    }
    return true;
}

bool InventoryExport::resetMarks(const std::vector<qint32>& recordNums) {
    if (recordNums.empty()) return true;
    const QString table = M::gTableDefs().at(kInv).TableName;
    const QString head = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Poll = 'N' WHERE Poll = 'Y' AND RecordNum ");
    const bool tx = M::BeginTrans();
    bool ok = true;
    // The record number is a unique key: a run of consecutive numbers that were all written
    // names exactly those rows, so one range stands for the run. Short runs go by list.
    QVariantList listed;
    auto flushList = [&] {
        if (listed.isEmpty() || !ok) return;
        QString marks = QStringLiteral("?,").repeated(listed.size());
        marks.chop(1);
        M::ExecuteSQL(head + QStringLiteral("IN (") + marks + QLatin1Char(')'), listed, M::ExecMode::Data, &ok);
        listed.clear();
    };
    for (size_t at = 0; ok && at < recordNums.size();) {
        size_t end = at + 1;
        while (end < recordNums.size() && qint64(recordNums[end]) == qint64(recordNums[end - 1]) + 1) ++end;
        if (end - at >= 3) {
            M::ExecuteSQL(head + QStringLiteral("BETWEEN ? AND ?"), {recordNums[at], recordNums[end - 1]}, M::ExecMode::Data,
                          &ok);
        } else {
            for (size_t i = at; i < end; ++i) listed << recordNums[i];
            if (listed.size() >= kMarksPerStatement) flushList();
        }
        at = end;
    }
    flushList();
    if (tx) ok ? M::EndTrans() : M::AbortTrans();
    return ok;
}

bool InventoryExport::ExportStore(const QString& store) {
    const int counterAtStart = counter_;
    --counter_;  // every call counts, whatever its outcome
    if (!pellHub_Snd_Frame::IsSafeStoreText(store)) {
        pellLog::ShowActivity(QStringLiteral("Invalid Store [") + store + QLatin1Char(']'), true);
        runFailed_ = true;
        return false;
    }
    pellMessage::ClearActivity();
    StoreFiles files(p_.exportFolder, store);
    if (p_.sendAllOn()) deleteOldExports(store);
    // The items always come from this site's own table; FROMSTORE= chose the vendors table.
    zolDBRK_Inventory::InitTable(kInv, goDataPath().DataPath(), ownStoreNumber());
    if (!M::OpenTable(kInv)) {
        runFailed_ = true;
        return false;
    }
    if (!M::OpenTable(kVend)) o_.sendVend = QStringLiteral("N");
    if (!M::OpenTable(kNotes)) o_.sendNotes = QStringLiteral("N");

    std::vector<qint32> written;
    bool cancelled = false;
    bool ok = writeItems(files, written, cancelled);
    ok = files.items.finish() && ok;
    ok = files.notes.finish() && ok;
    ok = files.vendors.finish() && ok;
    if (!ok) {
        pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
        runFailed_ = true;
    }

    // Zip decision: the item file when it holds records; with NOTESONLY=Y the notes file.
    const QString ivExp = files.ivBase + QStringLiteral(".EXP");
    const bool haveItems = nonEmpty(ivExp);
    bool zipped = false;
    if (haveItems || (o_.onlyNotes() && nonEmpty(files.inBase + QStringLiteral(".EXP")))) zipped = ZipExport(true, files.ivBase);
    const bool sentSomething = haveItems || (o_.onlyNotes() && zipped);
    if (sentSomething && !zipped) runFailed_ = true;

    // The items every store of this run received (those marked meanwhile went to some only).
    if (!p_.sendAllOn()) {
        if (!haveWritten_) {
            commonWritten_ = std::move(written);
            haveWritten_ = true;
        } else {
            std::vector<qint32> both;
            std::set_intersection(commonWritten_.begin(), commonWritten_.end(), written.begin(), written.end(),
                                  std::back_inserter(both));
            commonWritten_ = std::move(both);
        }
    }
    // The marks go at the last store of a run over every store, once its item zip was made.
    if (!p_.sendAllOn() && counterAtStart == 1 && !cancelled && p_.manualStore.trimmed().isEmpty() && !runFailed_ &&
        (!haveItems || (zipped && !o_.onlyNotes()))) {
        if (!resetMarks(commonWritten_)) runFailed_ = true;
    }
    return ok && !cancelled && sentSomething && zipped;
}

bool InventoryExport::ZipExport(bool zip, const QString& base) {
    if (!zip) return true;
    const QString store = base.mid(p_.exportFolder.size() + 4);
    const QDateTime when = pellHub_Snd_Frame::Now();  // one stamp for the store's zips
    auto zipOne = [&](const QString& code) {
        const QString b = p_.exportFolder + code + store;
        QString source = b + QStringLiteral(".EXP");
        if (!rk_Files::gfb_FileExistsFso(source)) return false;
        QString zipBase = ZipBaseName(b, when);
        return pellCompression::ZipFiles(source, zipBase, false, false, false);
    };
    if (o_.onlyNotes()) return zipOne(QStringLiteral("HBIN"));
    const bool items = zipOne(QStringLiteral("HBIV"));
    if (o_.notes()) zipOne(QStringLiteral("HBIN"));
    if (o_.vendors()) zipOne(QStringLiteral("HBAV"));
    return items;
}

InventoryExport& exporter() {
    static InventoryExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }
void ReadParameters() { exporter().ReadParameters(); }
bool SendToStores() { return exporter().SendToStores(); }
bool ExportStore(const QString& store) { return exporter().ExportStore(store); }

}  // namespace pellHub_Snd_Inventory
