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
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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
        if (!rk_Files::gfb_MoveIntoPlace(temp_, path_)) {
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
    rk_Packed::Writer scratch{zolDBRK_Inventory::kPackedSize};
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

InventoryExport::InventoryExport() : HubExport(kind()) {}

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
    return true;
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

// One page of the selection: the rows' column values as the database gives them.
using Page = std::vector<QVector<QVariant>>;

// Runs a SELECT of the caller (SQL Server's form, rendered for the engine) and takes its
// rows. The page is read whole before any row is used, so the keyed reads of notes and
// vendors can run on the same connection meanwhile. False after an error (logged).
bool readPage(const QString& tsql, const QVariantList& params, Page& rows) {
    rows.clear();
    const QString sql = M::dialect().renderStatement(tsql).value(0);
    QSqlQuery q(M::goConnection());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (qsizetype i = 0; ok && i < params.size(); ++i) q.bindValue(static_cast<int>(i), params[i]);
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError e = q.lastError();
        M::LogSqlError(e.nativeErrorCode(), e.text(), M::dialect().driverName(), tsql);
        return false;
    }
    const int columns = q.record().count();
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i) row[i] = q.value(i);
        rows.push_back(std::move(row));
    }
    q.finish();
    return true;
}

// A row into the module's record, by the rules of a load from the table: a Null column
// gives blanks or 0, a currency column its amount, then the module's own load rules.
void loadRow(zolDBRK_Frame::TableModule& m, int t, const QVector<QVariant>& row) {
    const int n = std::min(m.fieldCount(), static_cast<int>(row.size()));
    for (int i = 0; i < n; ++i) {
        const QVariant& v = row[i];
        if (v.isNull()) m.set(i, QVariant());
        else if (m.field(i).kind == zolDBRK_Frame::Kind::Currency && v.metaType().id() != QMetaType::QString)
            m.set(i, v.toDouble());
        else m.set(i, v);
    }
    if (m.afterLoad) m.afterLoad(t);
}

}  // namespace

bool InventoryExport::writeItems(StoreFiles& files, std::vector<qint32>& written, bool& cancelled) {
    const QString table = M::gTableDefs().at(kInv).TableName;
    zolDBRK_Frame::TableModule& items = zolDBRK_Inventory::module();
    const InventoryRecord& rec = zolDBRK_Inventory::gInventoryRec;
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
    page.reserve(kPageRows);
    for (int pass = 0;; ++pass) {
        bool read;
        if (pass == 0) read = readPage(withoutNumber, {}, page);
        else if (pass == 1) read = readPage(firstPage, {}, page);
        else read = readPage(nextPage, {last}, page);
        if (!read) return false;
        for (const QVector<QVariant>& row : page) {
            if (G::gbCancel) {
                cancelled = true;
                return true;
            }
            loadRow(items, kInv, row);
            if (packItems) {
                QFile* out = files.items.device();
                if (!out || !pellRecordCodec::WritePacked(*out, items, files.scratch)) {
                    files.items.fail();
                    return false;
                }
            }
            if (o_.notes() && rec.Notes == QLatin1String("Y")) writeNoteSections(files);
            if (o_.vendors()) writeAltVendorSection(files);
            if (pass > 0) written.push_back(rec.RecordNum);
            if (++handled % kRowsPerYield == 0) pellDisplay::yieldOnce();
        }
        if (pass > 0) {
            if (static_cast<int>(page.size()) < kPageRows) break;
            last = rec.RecordNum;
        }
    }
    return true;
}

bool InventoryExport::resetMarks(const std::vector<qint32>& recordNums) {
    if (recordNums.empty()) return true;
    const QString table = M::gTableDefs().at(kInv).TableName;
    const bool tx = M::BeginTrans();
    bool ok = true;
    for (size_t at = 0; ok && at < recordNums.size(); at += kMarksPerStatement) {
        const size_t n = std::min<size_t>(kMarksPerStatement, recordNums.size() - at);
        QVariantList params;
        params.reserve(static_cast<qsizetype>(n));
        for (size_t i = 0; i < n; ++i) params << recordNums[at + i];
        QString marks = QStringLiteral("?,").repeated(static_cast<qsizetype>(n));
        marks.chop(1);
        M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Poll = 'N' WHERE Poll = 'Y' AND RecordNum IN (") +
                          marks + QLatin1Char(')'),
                      params, M::ExecMode::Data, &ok);
    }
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
