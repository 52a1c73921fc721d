#include "hubexport/pellHub_Snd_Frame.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Packed.h"
#include "common/rk_Prompt.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellStores.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolBatch.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellPlainLines.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"
#include "station/clsDataPath.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_Frame {

namespace {

std::function<int()>& taskTypeSource() {
    static std::function<int()> source;
    return source;
}

QDateTime& fixedClock() {
    static QDateTime clock;
    return clock;
}

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

QString programFile(const QString& name) {
    return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + name;
}

// Rows read at a time: the selection is walked in pages along its key, so a table of any
// size is exported in bounded memory.
constexpr int kPageRows = 5000;
// The rows of a page of table module m: at most kPageRows, fewer for a wide record, so
// that a page (and the pages a server reads ahead) holds about a megabyte, not the 30 MB
// that 5,000 customers come to.
int sndPageRowsOf(const zolDBRK_Frame::TableModule* m) {
    constexpr qint64 kPageBytes = qint64(1) << 20;
    constexpr qint64 kFewestPageRows = 500;
    const qint64 size = m ? std::max(1, m->PackedSize()) : 1;
    return static_cast<int>(std::clamp<qint64>(kPageBytes / size, kFewestPageRows, kPageRows));
}
// Rows between two yields to the window system, so Stop stays live on large tables.
constexpr qint64 kRowsPerYield = 1000;
// The error number of a kind whose table has no module (a program that did not register it).
constexpr int kNoTableModule = 3146;
// Lines between two yields while a text file is passed on.
constexpr qint64 kLinesPerYield = 200;
// Keys a PostgreSQL statement takes as one bound array when rows are updated by their keys.
constexpr int kKeysPerArray = 10000;
// True when `keys` are whole numbers each one more than the one before, of a column of a
// whole-number type: "between the first and the last" then names exactly those rows, one
// walk of the key's index instead of a lookup a key (the groups, lines or items of a page
// of consecutive numbers).
bool sndWholeRun(const QVariantList& keys, const QString& pgType) {
    if (keys.size() < 2 || (pgType != QLatin1String("integer") && pgType != QLatin1String("bigint") &&
                            pgType != QLatin1String("smallint")))
        return false;
    qint64 before = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!M::IsWholeNumber(keys.at(i))) return false;
        const qint64 k = keys.at(i).toLongLong();
        if (i > 0 && k != before + 1) return false;
        before = k;
    }
    return true;
}
QString sndRangeOf(const QString& column, const QVariantList& run, QVariantList& params) {
    params << run.first().toLongLong() << run.last().toLongLong();
    return column + QStringLiteral(" BETWEEN ? AND ?");
}

// Keys read at a time when a selection is read for its key column alone.
constexpr int kKeysPerListPage = 50000;

// A server has no order of row identities it can walk a page at a time: the selection's
// identities (`where` and `order` as the statement's own clauses) are read once, held as
// numbers (a table's identities are a fraction of its size), and each page's rows found by
// its own. False when the read failed; `numbered` false when an identity is of a form not
// known here (the list then cut short).
bool sndIdentityNumbers(const QString& table, const QString& where, const QString& order, const QVariantList& params,
                        std::vector<qint64>& ids, bool& numbered) {
    numbered = true;
    return M::ReadRows(QStringLiteral("SELECT ") + M::dialect().rowIdentity() + QStringLiteral(" FROM ") + table + where + order,
                       params, [&](const zolSqlStatement& row) {
                           const qint64 n = pellSendFiles::TupleNumber(row.value(0).toString());
                           numbered = n >= 0;
                           if (numbered) ids.push_back(n);
                           return numbered;
                       });
}
// The identities of the page from `from`, as the texts a read binds.
QVariantList sndIdentityPage(const std::vector<qint64>& ids, size_t from, size_t pageRows) {
    QVariantList page;
    for (size_t i = from; i < std::min(ids.size(), from + pageRows); ++i) page << pellSendFiles::TupleText(ids[i]);
    return page;
}

}  // namespace

int TaskType() { return taskTypeSource() ? taskTypeSource()() : 0; }
void SetTaskTypeSource(std::function<int()> source) { taskTypeSource() = std::move(source); }

QDateTime Now() { return fixedClock().isValid() ? fixedClock() : rk_DateTime::gfd_Now(); }
void SetClockForTests(const QDateTime& now) { fixedClock() = now; }

bool IsSafeStoreText(const QString& store) { return !pellMessage::StoreNumberOf(store).isEmpty(); }

QString StoreShown(const QString& store) {
    const QString digits = pellMessage::StoreNumberOf(store);
    return digits.isEmpty() ? store.trimmed() : QString::number(digits.toInt());
}

QStringList StoreListStores(bool* opened) {
    if (opened) *opened = false;
    QString why;
    const std::optional<QByteArray> list = pellStores::ReadStoreList(&why);
    if (!list) {
        if (rk_WorkFiles::OwnListNoted(rk_WorkFiles::OwnListPath(programFile(pellStores::kStoreListFile))))
            pellLog::ShowActivity(QStringLiteral("Export Error: ") + pellStores::kStoreListFile + QStringLiteral(": ") + why,
                                  true);
        return {};
    }
    if (opened) *opened = true;
    QStringList stores;
    for (const QString& line : pellRecordCodec::SplitLines(*list)) {
        const QString store = line.left(4).trimmed();
        if (!store.isEmpty()) stores << pellMessage::FormatStoreNumber(store);
    }
    return stores;
}

QStringList StoresTableStores() {
    QStringList stores;
    if (!R::OpenTableByNumber(R::tblStore)) return stores;
    const QString sql = QStringLiteral("SELECT StoreNumber FROM ") + M::gTableDefs().at(R::tblStore).TableName +
                        QStringLiteral(" ORDER BY StoreNumber");
    M::ReadRows(sql, {}, [&](const zolSqlStatement& row) {
        const QString store = row.value(0).toString().trimmed();
        if (rk_Conv::Val(store) > 0) stores << pellMessage::FormatStoreNumber(store);
        return true;
    });
    return stores;
}

QStringList OtherStoreNumbers() {
    QStringList stores;
    const int count = G::LoadOtherStoreNumbers();
    for (int i = 1; i <= count && i < G::gaOtherStores.size(); ++i) {
        const QString store = G::gaOtherStores.at(i).trimmed();
        if (!store.isEmpty()) stores << pellMessage::FormatStoreNumber(store);
    }
    return stores;
}

SendFile SendFile::Of(const char* code, bool append) {
    const pellExchangeKinds::ExchangeKind& k = pellExchangeKinds::Get(code);
    return SendFile{k.code, k.zip, append};
}

// ---- The steps ---------------------------------------------------------------------------

bool HubExport::RunTask() {
    if (!kind_.title.isEmpty()) G::gsTaskTitle = kind_.title;
    ReadParameters();
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(p_.dataFolder);
    what_ = kind_.what;
    failed_ = false;
    pellAgreed::BeginRun();
    bool ok = false;
    // An error the database or a file raises ends this export, not the list run: it is
    // shown and logged, and the result line says nothing was exported.
    QString error;
    try {
        OpenTables();
        if (kind_.showHeader)
            pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + (kind_.header.isEmpty() ? what_ : kind_.header),
                                        kind_.site);
        pellLog::ShowLookingFor(kind_.what);
        // The task line's store is checked where it enters, before anything is selected,
        // written or deleted, whether or not there is anything to send.
        ok = (p_.store.isEmpty() || AcceptStore(p_.store)) && SendToStores();
    } catch (const zolRuntimeError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!error.isNull()) {
        ok = false;
        if (kind_.workList) rk_Files::gp_KillIfExists(WorkListPath());
        pellLog::ShowActivity(QStringLiteral("Error: ") + error, true);
    }
    if (kind_.showResult) pellMessage::ShowTaskResult(what_, QStringLiteral("Exported"), ok);
    pellMessage::ClearResultLine();
    // What runs after the export (the additional info of SENDAI=Y) counts as part of it.
    const bool afterRun = AfterRun();
    // A store left without its file fails the task whichever store it was, so that an
    // unattended run says so in its exit status.
    if (kind_.returnsStoreResult) return ok && afterRun && error.isNull() && !failed_ && !G::gbCancel;
    // A quiet night (nothing selected, no store listed) is no failure.
    return afterRun && error.isNull() && !failed_ && !G::gbCancel;
}

void HubExport::OpenTables() {
    module_ = R::registry().Module(kind_.table);
    if (!module_)
        throw zolRuntimeError(kNoTableModule, QStringLiteral("No table module is registered for table ") +
                                                  QString::number(kind_.table));
    // A store's own table is the one FROMSTORE= names.
    module_->InitTable(kind_.table,
                       zolDBRK_Frame::InitArgs{p_.dataFolder, module_->perStore ? p_.fromStore : QString(), {}, {}});
}

void HubExport::ReadParameters() {
    p_ = Parameters{};
    p_.station = param(QStringLiteral("STATION="));
    if (p_.station.isEmpty()) p_.station = QStringLiteral("1");
    p_.maxStations = param(QStringLiteral("MAXSTATIONS="));
    if (p_.maxStations.isEmpty()) p_.maxStations = QStringLiteral("1");
    p_.fromStore = param(QStringLiteral("FROMSTORE="));
    p_.store = param(QStringLiteral("TOSTORE="));
    p_.manualStore = param(QStringLiteral("MANUAL="));
    if (!p_.manualStore.isEmpty()) {
        p_.store = p_.manualStore;
    } else if (TaskType() == 1) {
        p_.manualStore = p_.store;
        if (p_.store.isEmpty() && !gbHubSite) {
            rk_Prompt::show(QStringLiteral("No Store to send, Please run again with Valid store."),
                            QCoreApplication::applicationName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
            G::gbCancel = true;
        }
    }
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(param(QStringLiteral("DATAPATH=")));
    if (p_.dataFolder.trimmed().isEmpty()) p_.dataFolder = goDataPath().DataPath();
    p_.exportFolder = rk_Files::gfs_AddBackslash(param(QStringLiteral("EXPORTPATH=")));
    if (p_.exportFolder.trimmed().isEmpty()) p_.exportFolder = rk_Files::gfs_AddBackslash(goDataPath().DataPath());
    p_.sendAll = param(QStringLiteral("SENDALL="));
}

QString HubExport::OwnStoreNumber() const {
    auto* common = R::registry().Module(R::tblCommon);
    return QString::number(common ? common->fieldValue(QStringLiteral("StoreNumber")).toLongLong() : 0);
}

QStringList HubExport::TargetStores() {
    bool opened = true;
    QStringList stores = kind_.stores == StoreSource::StoresTable   ? StoresTableStores()
                         : kind_.stores == StoreSource::OtherStores ? OtherStoreNumbers()
                                                                    : StoreListStores(&opened);
    if (!opened) failed_ = true;
    if (kind_.skipOwnStore) {
        // The hub's own store is neither exported nor counted.
        const double own = rk_Conv::Val(OwnStoreNumber());
        stores.removeIf([own](const QString& store) { return rk_Conv::Val(store) == own; });
    }
    return stores;
}

bool HubExport::SendToStores() {
    if (G::gbCancel) return false;
    sent_.Clear();
    if (!BuildSendList()) return false;
    bool result = false;
    bool every = true;
    if (!p_.store.isEmpty()) {
        result = ExportStore(pellMessage::FormatStoreNumber(p_.store));
        every = result;
    } else {
        const QStringList stores = TargetStores();
        every = !stores.isEmpty();
        for (const QString& store : stores) {
            result = ExportStore(store);
            every = every && result;
            if (G::gbCancel) break;
        }
    }
    if (kind_.workList) rk_Files::gp_KillIfExists(WorkListPath());
    if (G::gbCancel) result = every = false;
    MarkSent(every);
    return result;
}

bool HubExport::BuildSendList() {
    if (!kind_.workList) return true;
    const QString workList = WorkListPath();
    OpenTables();
    if (!module_ || !R::OpenTableByNumber(kind_.table)) {
        rk_Files::gp_KillIfExists(workList);
        failed_ = true;
        return false;
    }
    pellLog::ShowActivity(kind_.listActivity.isEmpty() ? QStringLiteral("Creating Item List...") : kind_.listActivity, false);
    StoreFiles list;
    list.files.push_back(std::make_unique<pellSendFiles::ExchangeFile>(workList, false));
    // The list is never zipped itself: each store's copy is. Deflating it as it is written
    // would be work thrown away, as much again as the zips' own.
    list[0].device();
    bool stopped = false;
    sent_.BeginStore();
    const qint64 written = WriteSelection(list, stopped);
    sent_.EndStore();
    const bool finished = written > 0 && !stopped && list.Finish();
    if (!finished) {
        if (written < 0 || (written > 0 && !stopped)) failed_ = true;
        // No list of an earlier run may stand in for this one.
        list[0].discard();
        rk_Files::gp_KillIfExists(workList);
        return false;
    }
    rk_WorkFiles::NoteOwnList(workList);
    return true;
}

bool HubExport::AcceptStore(const QString& store) {
    if (IsSafeStoreText(store)) return true;
    pellMessage::ShowInvalidStore(store);
    failed_ = true;
    return false;
}

bool HubExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    const QString base = BaseName(store);
    pellLog::ShowLookingFor(kind_.what);
    bool result = false;
    if (kind_.workList) {
        if (!G::gbCancel && rk_Files::gfb_FileExistsFso(WorkListPath())) {
            const QString exp = base + QStringLiteral(".EXP");
            if (CopyWorkList(exp)) {
                if (G::gbCancel) rk_Files::gp_KillIfExists(exp);  // stopped: nothing more is zipped
                else result = ZipExport(true, base);
            }
            if (!result && !G::gbCancel) failed_ = true;
        }
    } else if (!G::gbCancel && module_) {
        if (!M::OpenTable(kind_.table)) {
            failed_ = true;
        } else {
            StoreFiles files = OpenStoreFiles(store);
            bool stopped = false;
            sent_.BeginStore();
            const qint64 written = WriteSelection(files, stopped);
            if (written > 0 && !stopped && files.Finish()) {
                sent_.EndStore();
                std::vector<size_t> all;
                for (size_t i = 0; i < kind_.files.size(); ++i) all.push_back(i);
                result = ZipStoreFiles(store, all).front();
                if (!result) failed_ = true;
            } else if (written < 0 || (written > 0 && !stopped)) {
                failed_ = true;  // an error, or files that could not be finished
            } else if (written == 0 && !stopped && kind_.zipsLeftPayload) {
                for (size_t i = 0; i < kind_.files.size(); ++i)
                    if (rk_Files::gfb_FileExistsFso(BaseName(kind_.files[i].code, store) + QStringLiteral(".EXP")) &&
                        !ZipStoreFiles(store, {i})[i])
                        failed_ = true;
            }
        }
    }
    pellMessage::ClearResultLine();
    return result;
}

bool HubExport::ZipExport(bool zip, const QString& base) {
    if (!zip) return true;
    return pellSendFiles::ZipPayload(p_.exportFolder, base, kind_.files.front().zip, Now());
}

std::vector<bool> HubExport::ZipStoreFiles(const QString& store, const std::vector<size_t>& which) {
    const QDateTime when = Now();  // one stamp for the store's zips
    std::vector<bool> zipped(kind_.files.size(), false);
    for (size_t i : which) {
        const SendFile& f = kind_.files[i];
        const QString base = BaseName(f.code, store);
        if (!rk_Files::gfb_FileExistsFso(base + QStringLiteral(".EXP"))) continue;
        zipped[i] = pellSendFiles::ZipPayload(p_.exportFolder, base, f.zip, when);
    }
    return zipped;
}

QString HubExport::SelectionCondition() const {
    QString condition = kind_.where;
    if (!kind_.markColumn.isEmpty() && !p_.sendAllOn()) {
        const QString mark = kind_.markColumn + QStringLiteral(" = '") + kind_.marked + QLatin1Char('\'');
        condition = condition.isEmpty() ? mark : mark + QStringLiteral(" AND (") + condition + QLatin1Char(')');
    }
    return condition;
}

bool HubExport::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    if (!kind_.writeRow) return true;  // packed rows go by the page
    return WriteThrough(files[0], [&](QIODevice& out) { return kind_.writeRow(out, record); });
}

void HubExport::SayReplacedTexts(const zolDBRK_Frame::TableModule& record) const {
    pellHub_Snd_Frame::SayReplacedTexts(kind_.what, record);
}

void SayReplacedTexts(const QString& what, const zolDBRK_Frame::TableModule& record) {
    QStringList key;
    if (!record.keys.empty())
        for (const QString& column : record.keys.front().columns) {
            const int i = record.fieldIndex(column);
            if (i >= 0) key << rk_Conv::RTrim(record.get(i).toString());
        }
    for (int i = 0; i < record.fieldCount(); ++i) {
        const QVariant v = record.get(i);
        if (v.typeId() != QMetaType::QString || rk_Ansi::carries(v.toString())) continue;
        pellLog::ShowActivity(what + QStringLiteral(": ") + record.field(i).name + QStringLiteral(" of [") +
                                  key.join(QLatin1Char(' ')) +
                                  QStringLiteral("] holds a character the files cannot carry - sent as ?"),
                              true);
    }
}

namespace {

// The fields of the unique indexes of a table's module, by its index statements.
std::vector<int> uniqueKeyFields(const zolDBRK_Frame::TableModule& m) {
    std::vector<int> out;
    for (const QString& index : m.indexes) {
        if (!index.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) continue;
        const qsizetype open = index.indexOf(QLatin1Char('(')), close = index.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open) continue;
        for (const QString& column : index.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
            const int i = m.fieldIndex(column.trimmed());
            if (i >= 0 && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
        }
    }
    return out;
}

const std::vector<int>& uniqueKeyFieldsCached(const zolDBRK_Frame::TableModule& m) {
    static QHash<const zolDBRK_Frame::TableModule*, std::vector<int>> cache;
    auto it = cache.constFind(&m);
    if (it == cache.cend()) it = cache.insert(&m, uniqueKeyFields(m));
    return *it;
}

}  // namespace

int KeyFieldTheFilesCannotCarry(const zolDBRK_Frame::TableModule& record) {
    for (int i : uniqueKeyFieldsCached(record)) {
        const QVariant v = record.get(i);
        if (v.typeId() == QMetaType::QString && !rk_Ansi::carries(v.toString())) return i;
    }
    return -1;
}

void SayKeyNotCarried(const QString& what, const zolDBRK_Frame::TableModule& record, int field) {
    QStringList row;
    for (int i : uniqueKeyFieldsCached(record))
        row << record.field(i).name + QLatin1Char(' ') + rk_Conv::RTrim(record.get(i).toString());
    // The log is of the files' code page too: the characters are named by their numbers.
    QStringList letters;
    for (QChar c : record.get(field).toString())
        if (rk_Ansi::codeOf(c) < 0) letters << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    letters.removeDuplicates();
    pellLog::ShowActivity(what + QStringLiteral(": [") + row.join(QStringLiteral(", ")) + QStringLiteral("] not sent: its ") +
                              record.field(field).name + QStringLiteral(" holds a character the files cannot carry (") +
                              letters.join(QLatin1Char(' ')) +
                              QStringLiteral(") - correct the key here; the row waits to be sent"),
                          true);
}

bool HubExport::KeyRefused(const zolDBRK_Frame::TableModule& record) {
    const int field = KeyFieldTheFilesCannotCarry(record);
    if (field < 0) return false;
    SayKeyNotCarried(kind_.what, record, field);
    RowRefused(record);
    return true;
}

bool HubExport::WriteThrough(pellSendFiles::ExchangeFile& file, const std::function<bool(QIODevice& out)>& write) {
    if (!rowBuffer_) {
        rowBuffer_ = std::make_unique<QBuffer>(&rowBytes_);
        rowBuffer_->open(QIODevice::WriteOnly);
    }
    rowBytes_.resize(0);
    rowBuffer_->seek(0);
    if (!write(*rowBuffer_)) {
        file.fail();
        return false;
    }
    return file.write(rowBytes_.constData(), rowBytes_.size());
}

qint64 HubExport::WriteSelection(StoreFiles& files, bool& stopped) {
    if (!module_) return -1;
    zolDBRK_Frame::TableModule& m = *module_;
    const int pageRows = sndPageRowsOf(&m);
    if (kind_.pageKey.isEmpty() && kind_.orderBy.isEmpty() && !kind_.writeKey &&
        M::dialect().engine() == SqlDialect::Engine::PostgreSQL && !M::dialect().rowIdentity().isEmpty()) {
        const qint64 written = WriteIdentityPages(files, pageRows, stopped);
        if (written != kIdentitiesUnknown) return written;
    }
    pellSendFiles::SelectionPages pages(kind_.table, m, SelectionCondition(), kind_.pageKey, pageRows);
    if (!kind_.orderBy.isEmpty()) pages.OrderBy(kind_.orderBy);
    // A list of keys reads the key column alone, in pages of many more keys than rows.
    const bool keysOnly = kind_.writeKey && pages.KeysOnly(kKeysPerListPage);
    const bool packed = PacksRows();
    // The record's size is the layout's: reckoned once, not per row.
    const qsizetype pageBytes = packed ? static_cast<qsizetype>(m.PackedSize()) * pageRows : 0;
    rk_Packed::Writer page(pageBytes);
    const bool keep = KeepsSentRows();
    qint64 written = 0;
    bool ok = true;
    for (;;) {
        page.clear();
        const qint64 rows = pages.Next([&](zolDBRK_Frame::TableModule& record, const QVariant& key) {
            if (KeyRefused(record)) return;
            pellAgreed::RowWritten(record);
            // The row as read, before a step changes the record for the file.
            if (keep) sent_.Add(key, pellSentMarks::RowPrint(record));
            const qint64 replaced = rk_Ansi::replacedCount();
            const auto say = qScopeGuard([&] {
                if (rk_Ansi::replacedCount() != replaced) SayReplacedTexts(record);
            });
            if (packed) {
                record.Pack(page);
                // An ordered selection comes in one read: it goes out a page at a time.
                if (page.size() >= pageBytes) {
                    if (ok) ok = files[0].write(page.data(), page.size());
                    page.clear();
                }
            }
            if (ok && keysOnly) ok = WriteThrough(files[0], [&](QIODevice& out) { return kind_.writeKey(out, key); });
            else if (ok && kind_.writeKey) ok = WriteThrough(files[0], [&](QIODevice& out) {
                return kind_.writeKey(out, record.fieldValue(kind_.pageKey));
            });
            else if (ok) ok = TakeRow(files, record);
        });
        if (rows < 0 || !ok) return -1;
        if (rows == 0) break;
        const int end = EndPage(files, packed ? &page : nullptr, rows, written, stopped);
        if (end != 0) return end < 0 ? -1 : written;
    }
    return written;
}

int HubExport::EndPage(StoreFiles& files, const rk_Packed::Writer* packedPage, qint64 rows, qint64& written, bool& stopped) {
    if (packedPage && packedPage->size() > 0 && !files[0].write(packedPage->data(), packedPage->size())) return -1;
    if (!AfterPage(files)) return -1;
    const qint64 before = written;
    written += rows;
    if (written / kRowsPerYield != before / kRowsPerYield) pellDisplay::yieldOnce();
    if (!G::gbCancel) return 0;
    stopped = true;
    return 1;
}

qint64 HubExport::WriteIdentityPagesInOneRead(StoreFiles& files, int pageRows, bool& stopped) {
    zolDBRK_Frame::TableModule& m = *module_;
    const QString table = M::gTableDefs().at(kind_.table).TableName;
    const QString id = M::dialect().rowIdentity();
    const QString condition = SelectionCondition();
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    const bool packed = PacksRows();
    rk_Packed::Writer page(packed ? static_cast<qsizetype>(m.PackedSize()) * pageRows : 0);
    const bool keep = KeepsSentRows();
    qint64 written = 0, rows = 0;
    int end = 0;  // EndPage's: -1 after an error, 1 once stopped
    bool ok = true;
    // No ORDER BY: a scan gives the rows in the order the table holds them, where a sort of
    // the whole selection by its identities spills to disk beyond a few megabytes (a
    // hundred thousand quantities: 15 ms against 70 ms of the server's, and its writes).
    // The page ends inside the read; EndPage runs no statement for such a kind.
    const auto endPage = [&] {
        end = EndPage(files, packed ? &page : nullptr, rows, written, stopped);
        page.clear();
        rows = 0;
        return end == 0;
    };
    const bool read = M::ReadRowsInPages(
        QStringLiteral("SELECT *, ") + id + QStringLiteral(" AS ") + SqlDialect::rowIdentityAlias() + QStringLiteral(" FROM ") +
            table + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition),
        {}, pageRows, [&](const zolSqlStatement& row) {
            m.LoadFromStatement(row, kind_.table, columns);
            if (KeyRefused(m)) return true;
            pellAgreed::RowWritten(m);
            if (keep) sent_.Add(row.value(row.columnCount() - 1), pellSentMarks::RowPrint(m));
            const qint64 replaced = rk_Ansi::replacedCount();
            if (packed) m.Pack(page);
            ok = TakeRow(files, m);
            if (rk_Ansi::replacedCount() != replaced) SayReplacedTexts(m);
            if (!ok) return false;
            return ++rows < pageRows || endPage();
        });
    if (!read || !ok || end < 0) return -1;
    if (end == 0 && rows > 0 && !endPage()) return end < 0 ? -1 : written;
    return written;
}

qint64 HubExport::WriteIdentityPages(StoreFiles& files, int pageRows, bool& stopped) {
    if (kind_.oneRead) return WriteIdentityPagesInOneRead(files, pageRows, stopped);
    zolDBRK_Frame::TableModule& m = *module_;
    const QString table = M::gTableDefs().at(kind_.table).TableName;
    const QString id = M::dialect().rowIdentity();
    const QString condition = SelectionCondition();
    // "After the last identity" would be a sort of every row after it, for every page.
    std::vector<qint64> ids;
    bool numbered = true;
    const bool listed = sndIdentityNumbers(table, condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition,
                                           QStringLiteral(" ORDER BY ") + id, {}, ids, numbered);
    if (!numbered) return kIdentitiesUnknown;
    if (!listed) return -1;
    // The condition again: a row changed since its identity was read goes as it now stands,
    // or not at all, as a page read after it would have found it.
    const QString head = QStringLiteral("SELECT *, ") + id + QStringLiteral(" AS ") + SqlDialect::rowIdentityAlias() +
                         QStringLiteral(" FROM ") + table +
                         (condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" WHERE (") + condition + QStringLiteral(") AND "));
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    const bool packed = PacksRows();
    rk_Packed::Writer page(packed ? static_cast<qsizetype>(m.PackedSize()) * pageRows : 0);
    const bool keep = KeepsSentRows();
    qint64 written = 0;
    for (size_t from = 0; from < ids.size(); from += size_t(pageRows)) {
        QVariantList bound;
        const QString in = M::AnyOf(id, sndIdentityPage(ids, from, size_t(pageRows)), QStringLiteral("tid"), pageRows, bound);
        page.clear();
        qint64 rows = 0;
        bool ok = true;
        const bool read = M::ReadRows(head + in + QStringLiteral(" ORDER BY ") + id, bound, [&](const zolSqlStatement& row) {
            m.LoadFromStatement(row, kind_.table, columns);
            if (KeyRefused(m)) return true;
            pellAgreed::RowWritten(m);
            if (keep) sent_.Add(row.value(row.columnCount() - 1), pellSentMarks::RowPrint(m));
            const qint64 replaced = rk_Ansi::replacedCount();
            if (packed) m.Pack(page);
            ok = TakeRow(files, m);
            if (rk_Ansi::replacedCount() != replaced) SayReplacedTexts(m);
            ++rows;
            return ok;
        });
        if (!read || !ok) return -1;
        if (rows == 0) continue;  // every row of the page gone since
        const int end = EndPage(files, packed ? &page : nullptr, rows, written, stopped);
        if (end != 0) return end < 0 ? -1 : written;
    }
    return written;
}

qint64 HubExport::WriteTable(pellSendFiles::ExchangeFile& file, int t, zolDBRK_Frame::TableModule& m,
                             const QString& key, bool& stopped) {
    const int pageRows = sndPageRowsOf(&m);
    pellSendFiles::SelectionPages pages(t, m, QString(), key, pageRows);
    rk_Packed::Writer page(m.PackedSize() * pageRows);
    qint64 written = 0;
    for (;;) {
        page.clear();
        const qint64 rows = pages.Next([&](zolDBRK_Frame::TableModule& record, const QVariant&) { record.Pack(page); });
        if (rows < 0) return -1;
        if (rows == 0) break;
        if (!file.write(page.data(), page.size())) return -1;
        written += rows;
        pellDisplay::yieldOnce();
        if (G::gbCancel) {
            stopped = true;
            break;
        }
    }
    return written;
}

void HubExport::MarkSent(bool everyStoreExported) {
    if (kind_.markColumn.isEmpty() || p_.sendAllOn() || !p_.manualStore.trimmed().isEmpty() || G::gbCancel) return;
    if (!MayResetMarks(everyStoreExported)) return;
    // A statement that fails is logged by the engine, and the transaction leaves every mark.
    sent_.Reset(kind_.table, pellSendFiles::KeyColumn(kind_.pageKey), kind_.markColumn, kind_.marked, kind_.sent, {}, {},
                SentChildren());
}

// ---- Names and files -----------------------------------------------------------------------

bool HubExport::StoreFiles::Finish() {
    bool ok = true;
    for (auto& f : files) ok = f->finish() && ok;
    return ok;
}

bool HubExport::StoreFiles::AnyFailed() const {
    return std::any_of(files.begin(), files.end(), [](const auto& f) { return f->failed(); });
}

HubExport::StoreFiles HubExport::OpenStoreFiles(const QString& store) const {
    StoreFiles out;
    for (const SendFile& f : kind_.files)
        out.files.push_back(std::make_unique<pellSendFiles::ExchangeFile>(BaseName(f.code, store) + QStringLiteral(".EXP"),
                                                                           f.append));
    return out;
}

QString HubExport::WorkListPath() const {
    // The run's own: the stations of one program folder export side by side.
    const QString name = kind_.code() + kind_.workListExtension;
    return rk_WorkFiles::OwnListPath(kind_.workListInExportFolder ? p_.exportFolder + name : programFile(name));
}

QString HubExport::BaseName(const QString& store) const { return BaseName(kind_.code(), store); }

QString HubExport::BaseName(const QString& code, const QString& store) const { return p_.exportFolder + code + store; }

QString HubExport::ZipBaseName(const QString& base, const QDateTime& when) const {
    return pellSendFiles::StampedBase(p_.exportFolder, base, when);
}

bool HubExport::CopyWorkList(const QString& path) const {
    QString why;
    if (!WorkListAsWritten(&why)) {
        pellSendFiles::ShowUnwritable(path, why);
        return false;
    }
    return CopyIntoPlace(WorkListPath(), path);
}

bool HubExport::WorkListAsWritten(QString* why) const { return rk_WorkFiles::OwnListUnchanged(WorkListPath(), why); }

bool CopyIntoPlace(const QString& source, const QString& path) {
    QString why;
    if (rk_Files::gfb_CopyIntoPlace(source, path, &why)) return true;
    pellSendFiles::ShowUnwritable(path, why);
    return false;
}

bool ReadTableRows(int t, const QString& rest, const QVariantList& params, const std::function<bool()>& each) {
    zolDBRK_Frame::TableModule* m = R::registry().Module(t);
    if (!m) return false;
    const QString table = M::gTableDefs().at(t).TableName;
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    return M::ReadRows(QStringLiteral("SELECT * FROM ") + table + rest, params, [&](const zolSqlStatement& row) {
        m->LoadFromStatement(row, t, columns);
        return each();
    });
}

bool ReadTableRowsInPages(int t, const QString& condition, const QString& orderBy, const QVariantList& params,
                          const QString& key, const QString& keyPgType, int pageRows,
                          const std::function<bool()>& take, const std::function<bool()>& page) {
    if (!R::registry().Module(t)) return false;
    const QString table = M::gTableDefs().at(t).TableName;
    // The selection's keys, held compactly: a chain's orders are 100,000 keys.
    KeyList keys;
    if (!M::ReadRows(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + condition +
                         QStringLiteral(" ORDER BY ") + orderBy,
                     params, [&](const zolSqlStatement& row) {
                         // A text key as a bound value finds it: without its trailing blanks.
                         QVariant k = row.value(0);
                         if (k.metaType().id() == QMetaType::QString) k = rk_Conv::RTrim(k.toString());
                         keys.Add(k);
                         return true;
                     }))
        return false;
    // By the keys alone: the condition again would let SQLite's planner take a flag's
    // index and walk every flagged row for each page. The keys are the selection.
    const QString tail = QStringLiteral(" ORDER BY ") + orderBy;
    for (size_t from = 0; from < keys.size(); from += size_t(std::max(1, pageRows))) {
        QVariantList bound;
        const QString in = M::AnyOf(key, keys.Slice(from, size_t(std::max(1, pageRows))), keyPgType, pageRows, bound);
        if (!ReadTableRows(t, QStringLiteral(" WHERE ") + in + tail, bound, take) || !page()) return false;
    }
    return true;
}

bool ReadTableRowsOfKeys(int t, const QString& keyColumn, const QString& keyPgType, const QVariantList& keys,
                         const QString& condition, const QString& orderBy, const QVariantList& params,
                         const std::function<bool()>& each, int keysPerRead) {
    if (!R::registry().Module(t)) return false;
    keysPerRead = std::max(1, keysPerRead);
    bool stopped = false;
    for (qsizetype from = 0; from < keys.size() && !stopped; from += keysPerRead) {
        QVariantList bound = params;
        const QVariantList slice = keys.mid(from, keysPerRead);
        QString where = QStringLiteral(" WHERE ") + (sndWholeRun(slice, keyPgType)
                                                         ? sndRangeOf(keyColumn, slice, bound)
                                                         : M::AnyOf(keyColumn, slice, keyPgType, keysPerRead, bound));
        if (!condition.isEmpty()) where += QStringLiteral(" AND ") + condition;
        if (!orderBy.isEmpty()) where += QStringLiteral(" ORDER BY ") + orderBy;
        if (!ReadTableRows(t, where, bound, [&] {
                if (each()) return true;
                stopped = true;
                return false;
            }) &&
            !stopped)
            return false;
    }
    return true;
}

QString KeyText(const QString& key) {
    QString k = rk_Conv::RTrim(key);
    if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL) return k.toCaseFolded();
    for (QChar& c : k)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return k;
}

void KeyList::Add(const QVariant& key) {
    if (loose_.empty()) {
        const bool text = key.metaType().id() == QMetaType::QString;
        const bool whole = !text && M::IsWholeNumber(key);
        const qint64 tuple = text ? pellSendFiles::TupleNumber(key.toString()) : -1;
        // A text of a row identity's form is taken for one only where the list holds those.
        const Form form = whole ? Form::Whole
                          : tuple >= 0 && form_ != Form::Text ? Form::Tuple
                          : text && form_ != Form::Tuple ? Form::Text
                                                           : Form::None;
        if (form != Form::None && (form_ == Form::None || form_ == form)) {
            form_ = form;
            if (form == Form::Text) {
                texts_ += key.toString();
                ends_.push_back(texts_.size());
            } else {
                numbers_.push_back(whole ? key.toLongLong() : tuple);
            }
            return;
        }
        // A key of another form: every key is kept as it came.
        loose_ = Slice(0, size());
        numbers_ = {};
        ends_ = {};
        texts_ = QString();
    }
    loose_ << key;
}

QVariantList KeyList::Slice(size_t from, size_t count) const {
    QVariantList out;
    const size_t to = std::min(size(), from + count);
    for (size_t i = from; i < to; ++i) {
        if (!loose_.empty()) out << loose_.at(qsizetype(i));
        else if (form_ == Form::Text) {
            const qsizetype start = i == 0 ? 0 : ends_[i - 1];
            out << QVariant(texts_.mid(start, ends_[i] - start));
        } else if (form_ == Form::Tuple) out << QVariant(pellSendFiles::TupleText(numbers_[i]));
        else out << QVariant(numbers_[i]);
    }
    return out;
}

bool UpdateRowsOfKeys(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                      const QString& keyPgType, const QVariantList& keys, const QString& condition, int keysPerRun) {
    const QString head = QStringLiteral("UPDATE ") + M::gTableDefs().at(t).TableName + QLatin1Char(' ') + set +
                         QStringLiteral(" WHERE ");
    keysPerRun = std::max(1, keysPerRun);
    // On PostgreSQL the keys go as one bound array whatever their number: a statement takes
    // many more, and a long run of marks costs a few round trips, not one per few hundred.
    if (M::dialect().engine() == SqlDialect::Engine::PostgreSQL) keysPerRun = std::max(keysPerRun, kKeysPerArray);
    bool ok = true;
    for (qsizetype from = 0; from < keys.size() && ok; from += keysPerRun) {
        QVariantList bound = params;
        QString sql = head + M::AnyOf(keyColumn, keys.mid(from, keysPerRun), keyPgType, keysPerRun, bound);
        if (!condition.isEmpty()) sql += QStringLiteral(" AND ") + condition;
        M::ExecuteSQL(sql, bound, M::ExecMode::Data, &ok);
    }
    return ok;
}

bool UpdateRowsOfKeys(int t, const QString& set, const QVariantList& params, const QString& keyColumn,
                      const QString& keyPgType, const KeyList& keys, const QString& condition, int keysPerRun) {
    constexpr size_t kKeysPerSlice = kKeysPerArray;
    for (size_t from = 0; from < keys.size(); from += kKeysPerSlice)
        if (!UpdateRowsOfKeys(t, set, params, keyColumn, keyPgType, keys.Slice(from, kKeysPerSlice), condition, keysPerRun))
            return false;
    return true;
}

// ---- Kinds that read their table in an order of their own -----------------------------------

bool ReadOrderedRows(int t, const QString& condition, const QVariantList& params, const QString& orderBy,
                     const std::function<bool(const zolSqlStatement& row)>& each) {
    const QString table = M::gTableDefs().at(t).TableName;
    const QString id = M::dialect().rowIdentity();
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    bool stopped = false;
    auto take = [&](const zolSqlStatement& row) {
        if (each(row)) return true;
        stopped = true;
        return false;
    };
    const QString head = QStringLiteral("SELECT *") +
                         (id.isEmpty() ? QString() : QStringLiteral(", ") + id + QStringLiteral(" AS ") + SqlDialect::rowIdentityAlias()) +
                         QStringLiteral(" FROM ") + table;
    QString sql = head + where;
    // A server hands a statement's whole result over at once: there the one statement is
    // read through a cursor a page at a time, so that a selection of any size is sorted
    // once and never held whole, and the identity breaks the order's ties, so that the same
    // table gives the same file. SQLite steps through the one statement.
    if (id.isEmpty() || M::dialect().engine() != SqlDialect::Engine::PostgreSQL) {
        if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
        return M::ReadRows(sql, params, take) || stopped;
    }
    sql += QStringLiteral(" ORDER BY ") + (orderBy.isEmpty() ? id : orderBy + QStringLiteral(", ") + id);
    return M::ReadRowsInPages(sql, params, sndPageRowsOf(R::registry().Module(t)), take) || stopped;
}

bool HubExport::TakeStatementRow(StoreFiles& files, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns) {
    module_->LoadFromStatement(row, kind_.table, columns);
    if (KeyRefused(*module_)) {
        rowLeftOut_ = true;
        return true;
    }
    pellAgreed::RowWritten(*module_);
    return TakeRow(files, *module_);
}

qint64 HubExport::WriteOrderedSelection(StoreFiles& files, const QString& condition, const QVariantList& params,
                                        const QString& orderBy, bool& stopped) {
    if (!module_) return -1;
    const std::vector<zolColumnInfo>& columns = M::Columns(M::gTableDefs().at(kind_.table).TableName);
    const bool identity = !M::dialect().rowIdentity().isEmpty();
    const bool keep = KeepsSentRows();
    qint64 written = 0;
    bool ok = true;
    const bool read = ReadOrderedRows(kind_.table, condition, params, orderBy, [&](const zolSqlStatement& row) {
        rowLeftOut_ = false;
        // The row's print from the row as read: a kind's own step may write straight from
        // the statement and never load the record.
        pellSentMarks::Print print{};
        if (keep && identity) {
            module_->LoadFromStatement(row, kind_.table, columns);
            print = pellSentMarks::RowPrint(*module_);
        }
        if (!TakeStatementRow(files, row, columns)) {
            ok = false;
            return false;
        }
        // A row left out of the package (its key refused) keeps its mark.
        if (keep && identity && !rowLeftOut_) sent_.Add(row.value(row.columnCount() - 1), print);
        if (++written % kRowsPerYield == 0) pellDisplay::yieldOnce();
        if (G::gbCancel) {
            stopped = true;
            return false;
        }
        return true;
    });
    return read && ok ? written : -1;
}

bool HubExport::ExportOrderedStore(const QString& store, const QString& condition, const QVariantList& params,
                                   const QString& orderBy) {
    if (!AcceptStore(store)) return false;
    if (G::gbCancel || !module_) return false;
    module_->InitTable(kind_.table, zolDBRK_Frame::InitArgs{p_.dataFolder, {}, {}, {}});
    if (!M::OpenTable(kind_.table)) {
        failed_ = true;  // the store gets nothing; the next one is tried
        return false;
    }
    const QString exp = BaseName(store) + QStringLiteral(".EXP");
    StoreFiles files = OpenStoreFiles(store);
    // A fresh file replaces an older one even when no row comes.
    if (!kind_.files.front().append) files[0].device();
    bool stopped = false;
    sent_.BeginStore();
    const qint64 written = WriteOrderedSelection(files, condition, params, orderBy, stopped);
    if (stopped) return false;  // the files are dropped unfinished: the old .EXP stays as it was
    if (written < 0 || !files.Finish()) {
        if (!files.AnyFailed())
            pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
        failed_ = true;
        return false;
    }
    bool zipped = false;
    if (pellSendFiles::HasBytes(exp)) {
        zipped = ZipExport(true, BaseName(store));
        if (!zipped) failed_ = true;  // the .EXP stays, and the next run adds to it
    } else {
        rk_Files::gp_KillIfExists(exp);
    }
    if (!zipped) sent_.BeginStore();  // nothing reached this store
    sent_.EndStore();
    pellMessage::ClearResultLine();
    return written > 0 && zipped;
}

bool HubExport::WriteSection(StoreFiles& files, const pellRecordCodec::SectionLayout& layout,
                             const zolDBRK_Frame::TableModule& record, size_t file) {
    // One buffer kept from section to section: its room is made once, not per row.
    sectionBytes_.resize(0);
    if (!AppendSectionBytes(sectionBytes_, layout, record)) {
        files[file].fail();
        return false;
    }
    return files[file].write(sectionBytes_.constData(), sectionBytes_.size());
}

// ---- Steps several kinds share -------------------------------------------------------------

void HubExport::DeleteOldExports(const QString& code, const QString& store) const {
    const QString folder = p_.exportFolder;
    for (const QString& name : rk_FileSearch::gfa_FindFiles(BaseName(code, store) + QStringLiteral(".*")))
        QFile::remove(rk_Files::gfs_AddBackslash(rk_Files::gfs_RealPath(rk_Files::gfs_RemoveBackslash(folder))) + name);
}

qint64 HubExport::CopyLines(const QString& source, pellSendFiles::ExchangeFile* out, const LineCopy& how,
                            bool& stopped, int* leftOver) const {
    stopped = false;
    if (leftOver) *leftOver = 0;
    QFile in(rk_Files::gfs_RealPath(source));
    if (!in.open(QIODevice::ReadOnly)) return -1;
    const int per = std::max(1, how.linesPerRecord);
    // A record's lines, each slot's bytes kept from record to record so that a line of the
    // size of the last one is copied in without an allocation.
    std::vector<QByteArray> record(static_cast<size_t>(per));
    int held = 0;
    qint64 records = 0;
    qint64 lines = 0;
    // A record is shown, then written; a Stop seen in between leaves it unwritten.
    auto put = [&](QByteArrayView line) {
        if (++lines % kLinesPerYield == 0) pellDisplay::yieldOnce();
        QByteArray& slot = record[static_cast<size_t>(held++)];
        slot.resize(0);
        slot.append(line);
        if (held < per) return true;
        // Nobody sees the text of a record where no activity is shown.
        if (how.shown && pellLog::ShowsActivity()) {
            QStringList text;
            for (const QByteArray& l : record) text << rk_Ansi::decode(l);
            pellLog::ShowActivity(how.shown(text), false);
        }
        if (G::gbCancel) {
            stopped = true;
            return false;
        }
        if (out)
            for (const QByteArray& l : record)
                if (!out->write(l.constData(), l.size()) || !out->write("\r\n", 2)) return false;
        held = 0;
        ++records;
        return true;
    };
    pellRecordCodec::PlainLines text(in, pellRecordCodec::PlainLines::Ends::AnyBreak);
    QByteArrayView line;
    while (text.next(line))
        if (!put(line)) return stopped ? records : -1;
    if (text.readError()) return -1;
    if (leftOver) *leftOver = held;
    return records;
}

bool HubExport::ExportStoreLines(const QString& store, const QString& source, const LineCopy& how) {
    if (!AcceptStore(store)) return false;
    const QString base = BaseName(store);
    const QString exp = base + QStringLiteral(".EXP");
    pellSendFiles::ExchangeFile out(exp, kind_.files.front().append);
    // A fresh file replaces an older one even when the source holds no line.
    if (!kind_.files.front().append) out.device();
    bool stopped = false;
    const qint64 copied = CopyLines(source, &out, how, stopped);
    if (stopped) return false;  // `out` is dropped unfinished: the old .EXP stays as it was
    if (copied < 0 || !out.finish()) {
        pellLog::ShowActivity(QStringLiteral("Unable to copy ") + source + QStringLiteral(" to ") + exp, true);
        failed_ = true;
        return false;
    }
    if (!pellSendFiles::HasBytes(exp)) {
        rk_Files::gp_KillIfExists(exp);
        return false;
    }
    const bool zipped = ZipExport(true, base);
    if (!zipped) failed_ = true;  // the .EXP stays, and the next run adds to it (or replaces it)
    return zipped;
}

void HubExport::FromStoreOrStore() {
    if (p_.fromStore.trimmed().isEmpty()) p_.fromStore = param(QStringLiteral("STORE="));
}

}  // namespace pellHub_Snd_Frame
