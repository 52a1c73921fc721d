#include "storeupload/pellStore_Snd_Names.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellSendFiles.h"
#include "hubexport/pellHub_Snd_AdditionalInfo.h"
#include "hubexport/pellHub_Snd_Names.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;

namespace pellStore_Snd_Names {

namespace {

constexpr int kNames = pellDBRK_Interface::tblNames;
constexpr int kNotes = pellDBRK_Interface::tblNotes;
constexpr size_t kList = 0, kNotesFile = 1;
// The claim an older upload wrote into the customers it was sending; a run of it that died
// left it there.
const QString kClaimed = QStringLiteral("S");
const QString kMarked = QStringLiteral("Y");
// The notes' file code of the customers.
const QString kNoteFile = QStringLiteral("N");

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// Moves every customer whose Poll is `from` to `to`, in one statement; False on an error.
bool movePoll(const QString& from, const QString& to) {
    bool ok = true;
    M::ExecuteSQL(QStringLiteral("UPDATE ") + M::gTableDefs().at(kNames).TableName +
                      QStringLiteral(" SET POLL = ? WHERE POLL = ?"),
                  {to, from}, M::ExecMode::Data, &ok);
    return ok;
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
                 .marked = kMarked,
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
    what_ = kind_.what;
    if (notes()) what_ += QStringLiteral(" + Notes");
    if (info()) what_ += QStringLiteral(" + Additional Info");
}

bool NamesUpload::AfterRun() {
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
    notes_.Clear();
    notes_.BeginStore();
    // What an older upload claimed and never sent goes with this one.
    if (!movePoll(kClaimed, kMarked)) {
        failed_ = true;
        return false;
    }
    return StoreUpload::ExportStore(store);
}

bool NamesUpload::TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) {
    NamesRecord& r = zolDBRK_Names::gNamesRec;
    pellLog::ShowActivity(QStringLiteral("Checking: ") + r.ARCode, false);
    if (notesOpen_) page_ << r.ARCode;
    return StoreUpload::TakeRow(files, record);
}

bool NamesUpload::AfterPage(StoreFiles& files) {
    const pellRecordCodec::SectionLayout& layout = *K::Get(K::kStoreNameNotes).section(QStringLiteral("NOTE"));
    if (pellHub_Snd_Names::WriteAccountsNotes(files[kNotesFile], layout, kNoteFile, page_,
                                              KeepsSentRows() ? &notes_ : nullptr) < 0)
        return false;
    page_.clear();
    return true;
}

bool NamesUpload::MarkRowsSent() {
    notes_.EndStore();
    return StoreUpload::MarkRowsSent();
}

pellSentMarks::Children NamesUpload::SentChildren() {
    return notesOpen_ ? pellHub_Snd_Names::NotesOf(notes_, kNoteFile) : pellSentMarks::Children{};
}

bool NamesUpload::ZipExport(bool zip, const QString&) {
    if (!zip) return true;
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
