#include "hubexport/pellHub_Snd_Names.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Text.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellCompression.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "hubexport/pellHub_Snd_AdditionalInfo.h"
#include "hubexport/pellHub_Snd_NotePages.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Notes.h"

#include <QDir>
#include <QFile>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace N = zolDBRK_Notes;

namespace pellHub_Snd_Names {

namespace {

constexpr int kNotes = pellDBRK_Interface::tblNotes;
// The kind's files, in the order of Kind::files.
constexpr size_t kList = 0, kNotesFile = 1, kInfo = 2;

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

}  // namespace

AccountsExport::AccountsExport(pellHub_Snd_Frame::Kind kind, Account account)
    : HubExport(std::move(kind)), a_(std::move(account)) {}

void AccountsExport::ReadParameters() {
    HubExport::ReadParameters();
    sendNotes_ = param(QStringLiteral("SENDNOTES="));
    sendInfo_ = param(QStringLiteral("SENDAI="));
}

void AccountsExport::OpenTables() {
    HubExport::OpenTables();
    N::module().InitTable(kNotes, {p_.dataFolder});
    const QString notesText = QStringLiteral(" + Notes"), infoText = QStringLiteral(" + Additional Info");
    what_ = kind_.what;
    if (a_.infoBeforeNotes && info()) what_ += infoText;
    if (notes()) what_ += notesText;
    if (!a_.infoBeforeNotes && info()) what_ += infoText;
}

bool AccountsExport::AfterRun() {
    N::module().InitTable(kNotes, {goDataPath().DataPath()});
    if (a_.request && (a_.requestAlways || info())) *a_.request = true;
    // The accounts' additional info is part of what this task was asked to send.
    return !info() || pellHub_Snd_AdditionalInfo::RunTask();
}

QString AccountsExport::NotesWorkFile() const {
    return rk_WorkFiles::OwnListPath(rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) +
                                     kind_.files[kNotesFile].code + QStringLiteral(".EXP"));
}

bool AccountsExport::SendToStores() {
    const bool result = HubExport::SendToStores();
    rk_Files::gp_KillIfExists(NotesWorkFile());
    return result;
}

bool AccountsExport::BuildSendList() {
    // The notes of this run only: never sections an earlier run left.
    rk_Files::gp_KillIfExists(NotesWorkFile());
    notesFile_ = std::make_unique<pellSendFiles::ExchangeFile>(NotesWorkFile(), false);
    page_.clear();
    notes_.Clear();
    notes_.BeginStore();
    bool built = HubExport::BuildSendList();
    notes_.EndStore();
    if (built && !notesFile_->finish()) {  // the file has said which and why
        rk_Files::gp_KillIfExists(WorkListPath());
        failed_ = true;
        built = false;
    }
    notesFile_.reset();  // an unfinished file is discarded
    pellMessage::ClearResultLine();
    return built;
}

bool AccountsExport::TakeRow(StoreFiles&, zolDBRK_Frame::TableModule& record) {
    if (notes()) page_ << record.fieldValue(a_.codeField).toString();
    return true;
}

pellSentMarks::Children AccountsExport::SentChildren() {
    return notes() ? NotesOf(notes_, a_.noteFileCode) : pellSentMarks::Children{};
}

bool AccountsExport::AfterPage(StoreFiles&) {
    if (notes() && !page_.isEmpty() && !M::OpenTable(kNotes)) sendNotes_ = QStringLiteral("N");
    if (notes() && notesFile_) {
        const pellRecordCodec::SectionLayout& layout =
            K::Get(kind_.files[kNotesFile].code.toLatin1().constData()).sections.front();
        WriteAccountsNotes(*notesFile_, layout, a_.noteFileCode, page_, KeepsSentRows() ? &notes_ : nullptr);
    }
    page_.clear();
    return !notesFile_ || !notesFile_->failed();
}

int WriteAccountNotes(pellSendFiles::ExchangeFile& file, const pellRecordCodec::SectionLayout& layout,
                      const QString& fileCode, const QString& code) {
    NotesRecord& n = N::gNotesRec;
    n.FILECODE = fileCode;
    N::module().setFieldValue(QStringLiteral("REFCODE"), code);
    n.LINENUM = QStringLiteral("0001");
    if (!M::DBOperation(kNotes, opGetEqual, 0)) return 0;
    QFile* out = file.device();
    if (!out) return -1;
    pellRecordCodec::SectionWriter w(*out);
    const QString own = rk_Conv::RTrim(code);
    int wrote = 0;
    do {
        // The database compares without regard to case; so does the walk along its key.
        if (rk_Conv::RTrim(n.FILECODE) != fileCode || rk_Conv::RTrim(n.REFCODE).compare(own, Qt::CaseInsensitive) != 0)
            break;
        if (!w.section(layout, N::module())) {
            file.fail();
            return -1;
        }
        pellAgreed::RowWritten(N::module());
        wrote = 1;
    } while (M::DBOperation(kNotes, opGetNext, 0));
    return wrote;
}

namespace {

// As WriteAccountNotes from the account's rows of a page read (from line "0001" on, in
// key order): the keyed read finds line "0001" or nothing, the walk goes on while the
// rows are the account's. The sections are appended to `bytes`, the bytes SectionWriter
// writes, for the caller to write a page's at once: not a write a line, nor the layout's
// fields looked up by name for every section.
int appendAccountNoteRows(QByteArray& bytes, const pellRecordCodec::SectionLayout& layout, const QString& fileCode,
                          const QString& code, const std::vector<NotesRecord>& rows) {
    if (rows.empty() || rk_Conv::RTrim(rows.front().LINENUM).compare(QLatin1String("0001"), Qt::CaseInsensitive) != 0)
        return 0;
    const QString own = rk_Conv::RTrim(code);
    NotesRecord& n = N::gNotesRec;
    int wrote = 0;
    for (const NotesRecord& note : rows) {
        if (rk_Conv::RTrim(note.FILECODE) != fileCode ||
            rk_Conv::RTrim(note.REFCODE).compare(own, Qt::CaseInsensitive) != 0)
            break;
        n = note;
        if (!pellHub_Snd_Frame::AppendSectionBytes(bytes, layout, N::module())) return -1;
        pellAgreed::RowWritten(N::module());
        wrote = 1;
    }
    return wrote;
}

// Writes `bytes` to the file (through it: a fresh file is deflated on the workers as it is
// written, beside the reads of the next pages) and empties them; False (the file failed)
// when they were not all written or the file could not be opened.
bool writeNoteBytes(pellSendFiles::ExchangeFile& file, QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    if (!file.write(bytes.constData(), bytes.size())) return false;
    bytes.clear();
    return true;
}

}  // namespace

int WriteAccountsNotes(pellSendFiles::ExchangeFile& file, const pellRecordCodec::SectionLayout& layout,
                       const QString& fileCode, const QStringList& codes, pellSentMarks::SentRows* sent) {
    if (codes.isEmpty()) return 0;
    pellHub_Snd_NotePages::NotesPage page;
    const bool paged = page.Read(fileCode, codes);
    // What the page's accounts wrote, written when it grows past this and at the end.
    constexpr qsizetype kFlushAt = 1 << 20;
    QByteArray bytes;
    int accounts = 0;
    // The file opens with the first account that has notes, as the section writer's did.
    bool opened = false;
    for (const QString& code : codes) {
        int r = 0;
        if (paged) {
            const std::vector<NotesRecord>& rows = page.Rows(code);
            if (sent) {
                pellSentMarks::Print print = pellSentMarks::NoRows;
                for (const NotesRecord& note : rows) {
                    N::gNotesRec = note;
                    print = pellSentMarks::Joined(print, pellSentMarks::RowPrint(N::module()));
                }
                sent->Add(code, print);
            }
            r = appendAccountNoteRows(bytes, layout, fileCode, code, rows);
            if (r < 0) file.fail();
            else if (r > 0 && (bytes.size() >= kFlushAt || !opened) && !writeNoteBytes(file, bytes)) r = -1;
            if (r > 0) opened = true;
        } else {
            r = WriteAccountNotes(file, layout, fileCode, code);
        }
        if (r < 0) return -1;
        accounts += r;
    }
    return writeNoteBytes(file, bytes) ? accounts : -1;
}

pellSentMarks::Children NotesOf(pellSentMarks::SentRows& sent, const QString& fileCode) {
    // As the page read them: the account's notes of the file code from line "0001" on.
    return {.rows = &sent,
            .table = kNotes,
            .keyColumn = QStringLiteral("REFCODE"),
            .orderBy = QStringLiteral("LINENUM"),
            .rowCondition = QStringLiteral("FILECODE = ? AND LINENUM >= ?"),
            .rowParams = {fileCode, QStringLiteral("0001")}};
}

bool AccountsExport::WriteNoteSections(const QString& code) {
    if (!notesFile_) return false;
    const pellRecordCodec::SectionLayout& layout = K::Get(kind_.files[kNotesFile].code.toLatin1().constData()).sections.front();
    return WriteAccountNotes(*notesFile_, layout, a_.noteFileCode, code) > 0;
}

void AccountsExport::DeleteOldExports(const QString& store) {
    QDir dir(p_.exportFolder);
    auto deleteAll = [&](size_t file) {
        for (const QString& f : dir.entryList({kind_.files[file].code + store + QStringLiteral(".*")}, QDir::Files))
            QFile::remove(dir.filePath(f));
    };
    deleteAll(kList);
    if (notes()) G::PurgeDuplicateNotes(BaseName(kind_.files[kNotesFile].code, store), a_.noteFileCode);
    if (info()) deleteAll(kInfo);
}

bool AccountsExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    if (p_.sendAllOn()) DeleteOldExports(store);
    pellLog::ShowLookingFor(kind_.what);
    bool result = false;
    if (!G::gbCancel && rk_Files::gfb_FileExistsFso(WorkListPath())) {
        bool copied = CopyWorkList(BaseName(store) + QStringLiteral(".EXP"));
        // No selected account had notes: there is no notes work file to copy.
        const bool withNotes = copied && notes() && rk_Files::gfb_FileExistsFso(NotesWorkFile());
        const QString notesCopy = BaseName(kind_.files[kNotesFile].code, store) + QStringLiteral(".EXP");
        if (withNotes) copied = pellHub_Snd_Frame::CopyIntoPlace(NotesWorkFile(), notesCopy);
        // The notes deflated as they were written serve the first store's zip.
        if (withNotes && copied) pellCompression::CarryOffered(NotesWorkFile(), notesCopy);
        if (copied) {
            // The additional info an earlier export left for the store goes with them.
            const std::vector<bool> zipped = ZipStoreFiles(store, {kList, kNotesFile, kInfo});
            result = zipped[kList] && (!withNotes || zipped[kNotesFile]);
        }
        if (!result) failed_ = true;
    }
    pellMessage::ClearResultLine();
    return result;
}

const pellHub_Snd_Frame::Kind& kind() {
    using pellHub_Snd_Frame::SendFile;
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HNAMESND"),
        .title = QStringLiteral("Hub Names Send"),
        .what = QStringLiteral("Names"),
        .files = {SendFile::Of(K::kHubNames), SendFile::Of(K::kHubNameNotes), SendFile::Of(K::kHubNameInfo)},
        .table = pellDBRK_Interface::tblNames,
        .markColumn = QStringLiteral("Poll"),
        .pageKey = QStringLiteral("ARCode"),
        .skipOwnStore = true,
        .listActivity = QStringLiteral("Creating Name List..."),
    };
    return k;
}

AccountsExport& exporter() {
    static AccountsExport e(kind(), Account{.noteFileCode = QStringLiteral("N"),
                                            .codeField = QStringLiteral("ARCode"),
                                            .infoBeforeNotes = false,
                                            .requestAlways = true,
                                            .request = &G::gbNamesInfoRequest});
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Names
