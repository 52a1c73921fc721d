/*
 * Sends a store's customers, with their notes on request, by overriding steps of the shared
 * StoreUpload run. ExportStore brackets the base export: it first fixes which customers belong to
 * the run, by moving POLL from "Y" to "S" or, on PostgreSQL, by noting row versions, and
 * afterwards returns the leftover claims or drops the noted versions. TakeRow gathers customer
 * codes in page_, and AfterPage hands them over to be written as notes. byVersions_ tells which
 * claim is in force and has to stay set during the base export, because SelectionCondition and
 * MarkRowsSent depend on it.
 */
#include "storeupload/pellStore_Snd_Names.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellSendFiles.h"
#include "hubexport/pellHub_Snd_AdditionalInfo.h"
#include "hubexport/pellHub_Snd_Names.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/SqlDialect.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"

#include <utility>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;

namespace pellStore_Snd_Names {

namespace {

constexpr int kNames = pellDBRK_Interface::tblNames;
constexpr int kNotes = pellDBRK_Interface::tblNotes;
// Positions in the file list of kind(); the two must change together, or notes would be written to
// the customers' file.
constexpr size_t kList = 0, kNotesFile = 1;
const QString kClaimed = QStringLiteral("S");
const QString kMarked = QStringLiteral("Y");
// The row versions of the customers claimed (PostgreSQL): a temporary table of the session.
const QString kVersions = QStringLiteral("zol_names_claimed");

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// Moves every customer whose Poll is `from` to `to`, in one statement; False on an error.
bool movePoll(const QString& from, const QString& to) {
    bool ok = true;
    // Values bind in placeholder order, the new mark before the old: movePoll("Y", "S") binds "S",
    // then "Y".
    M::ExecuteSQL(QStringLiteral("UPDATE ") + M::gTableDefs().at(kNames).TableName +
                      QStringLiteral(" SET POLL = ? WHERE POLL = ?"),
                  {to, from}, M::ExecMode::Data, &ok);
    return ok;
}

// PostgreSQL: notes the version of every marked customer's row (after a claim an older run
// left returns to a mark), in place of writing a claim into each row: a full update of the
// table, as costly as the one that marks them sent. False on an error.
bool noteVersions() {
    const QString names = M::gTableDefs().at(kNames).TableName;
    bool ok = movePoll(kClaimed, kMarked);
    // The drop comes first because a table still present in the session would make the CREATE
    // fail. The index serves the lookups by ARCode in MarkRowsSent. Once a statement fails, the
    // rest are skipped.
    for (const QString& sql :
         {QStringLiteral("DROP TABLE IF EXISTS ") + kVersions,
          QStringLiteral("CREATE TEMPORARY TABLE ") + kVersions + QStringLiteral(" AS SELECT ARCode, xmin AS version FROM ") +
              names + QStringLiteral(" WHERE POLL = '") + kMarked + QLatin1Char('\''),
          QStringLiteral("CREATE INDEX ") + kVersions + QStringLiteral("_code ON ") + kVersions + QStringLiteral(" (ARCode)")})
        if (ok) M::ExecuteSQL(sql, {}, M::ExecMode::Data, &ok);
    return ok;
}

// The outcome is ignored: a table left behind is dropped by the next noteVersions before it
// creates its own.
void dropVersions() {
    bool ok = true;
    M::ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS ") + kVersions, {}, M::ExecMode::Data, &ok);
}

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SNAMESND"),
                 .title = QStringLiteral("Store Names Send"),
                 .what = QStringLiteral("Names"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of(K::kStoreNames),
                           pellHub_Snd_Frame::SendFile::Of(K::kStoreNameNotes)},
                 .table = kNames,
                 .markColumn = QStringLiteral("POLL"),
                 .marked = kClaimed,
                 .sent = QStringLiteral("N"),
                 .pageKey = QStringLiteral("ARCode"),
                 .workList = false},
    };
    return k;
}

NamesUpload::NamesUpload() : StoreUpload(pellStore_Snd_Names::kind()) {}

void NamesUpload::ReadParameters() {
    StoreUpload::ReadParameters();
    sendNotes_ = param(QStringLiteral("SENDNOTES="));
    sendInfo_ = param(QStringLiteral("SENDAI="));
}

void NamesUpload::OpenTables() {
    StoreUpload::OpenTables();
    zolDBRK_Notes::module().InitTable(kNotes, {p_.dataFolder});
    // Assigned afresh on each run, because the uploader is one static object and the suffixes
    // would otherwise pile up.
    what_ = kind_.what;
    if (notes()) what_ += QStringLiteral(" + Notes");
    if (info()) what_ += QStringLiteral(" + Additional Info");
}

bool NamesUpload::AfterRun() {
    // OpenTables pointed the shared notes module at the run's data folder; this points it back to
    // the folder of goDataPath().
    zolDBRK_Notes::module().InitTable(kNotes, {goDataPath().DataPath()});
    G::gbNamesInfoRequest = true;
    // The customers' additional info is part of what this task was asked to send.
    return !info() || pellHub_Snd_AdditionalInfo::RunTask();
}

bool NamesUpload::ExportStore(const QString& store) {
    store_ = store;
    page_.clear();
    if (!module_ || !M::OpenTable(kNames)) return StoreUpload::ExportStore(store);
    // Without the notes table the customers go without their notes.
    notesOpen_ = notes() && M::OpenTable(kNotes);
    byVersions_ = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
    if (!(byVersions_ ? noteVersions() : movePoll(kMarked, kClaimed))) {
        // noteVersions can fail after its table was created, for instance at the index, so the
        // table is dropped here too.
        if (byVersions_) dropVersions();
        byVersions_ = false;
        failed_ = true;
        return false;
    }
    const bool ok = StoreUpload::ExportStore(store);
    if (byVersions_) dropVersions();
    else if (!movePoll(kClaimed, kMarked)) failed_ = true;
    byVersions_ = false;
    return ok;
}

QString NamesUpload::SelectionCondition() const {
    if (!byVersions_ || p_.sendAllOn()) return StoreUpload::SelectionCondition();
    const QString mark = kind_.markColumn + QStringLiteral(" = '") + kMarked + QLatin1Char('\'');
    // The parentheses keep an OR inside the kind's own condition from letting unmarked customers
    // through.
    return kind_.where.isEmpty() ? mark : mark + QStringLiteral(" AND (") + kind_.where + QLatin1Char(')');
}

void NamesUpload::RowRefused(const zolDBRK_Frame::TableModule&) { refused_ << zolDBRK_Names::gNamesRec.ARCode; }

bool NamesUpload::MarkRowsSent() {
    // Emptied before any return, so that codes refused in this store cannot affect the marking of
    // a later one.
    const QStringList refused = std::exchange(refused_, {});
    if (!byVersions_) return StoreUpload::MarkRowsSent();
    if (!KeepsSentRows()) return true;
    // A customer left out of the package keeps its mark: the versions noted lose it.
    for (const QString& code : refused) {
        bool ok = true;
        M::ExecuteSQL(QStringLiteral("DELETE FROM ") + kVersions + QStringLiteral(" WHERE ARCode = ?"), {code},
                      M::ExecMode::Data, &ok);
        if (!ok) return false;
    }
    const QString names = M::gTableDefs().at(kNames).TableName;
    // For a code missing from the noted versions the subquery gives NULL, which equals nothing, so
    // that row keeps its mark. A row updated since the claim has a new xmin and fails the test in
    // the same way.
    return sent_.Reset(kNames, pellSendFiles::KeyColumn(kind_.pageKey), kind_.markColumn, kMarked, kind_.sent, {}, {},
                       QStringLiteral("xmin = (SELECT v.version FROM ") + kVersions + QStringLiteral(" v WHERE v.ARCode = ") +
                           names + QStringLiteral(".ARCode)"));
}

bool NamesUpload::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    NamesRecord& r = zolDBRK_Names::gNamesRec;
    pellLog::ShowActivity(QStringLiteral("Checking: ") + r.ARCode, false);
    if (r.POLL == kClaimed) r.POLL = QStringLiteral("Y");  // as the row stood before the claim
    if (notesOpen_) page_ << r.ARCode;
    return StoreUpload::TakeRow(files, record);
}

bool NamesUpload::AfterPage(StoreFiles& files) {
    const pellRecordCodec::SectionLayout& layout = *K::Get(K::kStoreNameNotes).section(QStringLiteral("NOTE"));
    // A negative result means failure and ends the page with page_ still filled; ExportStore
    // clears it before the next store. Without an open notes table TakeRow adds no codes, so the
    // list is empty here.
    if (pellHub_Snd_Names::WriteAccountsNotes(files[kNotesFile], layout, QStringLiteral("N"), page_) < 0) return false;
    page_.clear();
    return true;
}

bool NamesUpload::ZipExport(bool zip, const QString&) {
    if (!zip) return true;
    // A missing notes file is no failure: with only STNA present, the result is that of STNA
    // alone. If STNN exists, both must be zipped, otherwise the export counts as failed.
    const bool withNotes = rk_Files::gfb_FileExistsFso(BaseName(kind_.files[kNotesFile].code, store_) + QStringLiteral(".EXP"));
    const std::vector<bool> zipped = ZipStoreFiles(store_, {kList, kNotesFile});
    return zipped[kList] && (!withNotes || zipped[kNotesFile]);
}

NamesUpload& uploader() {
    static NamesUpload u;
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_Names
