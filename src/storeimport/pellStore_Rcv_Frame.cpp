// The store import frame: a kind's packages listed and expanded, each payload read section by section
// or record by record, the rows its sender no longer holds removed; the saving: pellStore_Rcv_Pages.
#include "storeimport/pellStore_Rcv_Frame.h"
#include "storeimport/pellStore_Rcv_Pages.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellPackageOrder.h"
#include "records/pellRecordCodec.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"
#include "tables/zolTableRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace P = pellImportPackage;

namespace pellStore_Rcv_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, key); }

// A yield to the window system at most this often while records are read, so Stop
// stays live without the event loop costing more than the records.
constexpr qint64 kYieldEveryMs = 50;

QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

}  // namespace

void TrimCharPadding(QString& text) { text = M::WithoutTrailingBlanks(std::move(text)); }

bool CarriesUnsentChange(const QString& poll) { return poll.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

bool TableHoldsNoRow(const QString& table) {
    bool any = false;
    const bool read = M::ReadRows(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1"), {},
                                  [&](const zolSqlStatement&) {
                                      any = true;
                                      return false;
                                  });
    return read && !any;
}

bool TableEmptyAndOurs(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (!TableHoldsNoRow(table)) return false;
    switch (M::dialect().engine()) {
    case SqlDialect::Engine::SQLite: return true;
    // Emptiness seen before the lock may be gone by the time it is held: asked again under it.
    case SqlDialect::Engine::PostgreSQL: return M::HoldOffOtherWriters(t) && TableHoldsNoRow(table);
    default: return false;
    }
}

QString LooseText(const QString& s) {
    return rk_Conv::Trim(QString(s).replace(QLatin1Char('\''), QLatin1Char(' '))).toCaseFolded();
}

QString ComparedText(const QString& s) {
    return rk_Conv::RTrim(QString(s).replace(QLatin1Char('\''), QLatin1Char(' '))).toCaseFolded();
}

QString StoreDigits(const QString& store) { return pellMessage::StoreNumberOf(store); }

// ---- The steps ---------------------------------------------------------------------------

bool StoreImport::RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(kind_.header, kind_.site);
    const bool ok = ImportFile();
    ShowResult(ok);
    return ok || nothingListed_;
}

void StoreImport::ShowResult(bool ok) const {
    QString verb = QStringLiteral("Imported");
    if (failedTotal_ > 0)
        verb += QStringLiteral(" (") + plural(failedTotal_, "record failed", "records failed") + QLatin1Char(')');
    pellMessage::ShowTaskResult(kind_.result.isEmpty() ? kind_.what : kind_.result, verb, ok);
}

void StoreImport::ReadParameters() {
    p_ = Parameters{};
    p_.store = param(QStringLiteral("STORE="));
    p_.targetStore = param(QStringLiteral("TOSTORE="));
    if (p_.targetStore.isEmpty()) p_.targetStore = p_.store;
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(param(QStringLiteral("DATAPATH=")));
    if (p_.dataFolder.trimmed().isEmpty()) p_.dataFolder = goDataPath().DataPath();
    p_.importFolder = rk_Files::gfs_AddBackslash(param(QStringLiteral("IMPORTPATH=")));
    if (p_.importFolder.trimmed().isEmpty()) p_.importFolder = rk_Files::gfs_AddBackslash(goDataPath().DataPath());
}

QString StoreImport::BaseName() const { return p_.importFolder + kind_.code + StoreDigits(p_.targetStore); }

QString StoreImport::PayloadName() const {
    return kind_.code + StoreDigits(p_.targetStore) + QStringLiteral(".EXP");
}

bool StoreImport::ImportFile() {
    failedTotal_ = 0;
    nothingListed_ = false;
    const QString digits = StoreDigits(p_.targetStore);
    if (digits.isEmpty()) {
        // A store text that is not a store number never becomes part of a file name.
        pellMessage::ShowInvalidStore(p_.targetStore);
        return false;
    }
    // Work folders of a run that died half-way hold nothing the next run needs, whatever
    // kind they were made for (that kind's package may be gone already).
    P::RemoveStaleImportWork(p_.importFolder, digits);

    // What is kept aside for a person is said every night until it is dealt with, and the
    // night does not pass for a good one meanwhile.
    const int keptAside = pellPackageOrder::SayKeptAside(p_.dataFolder, p_.importFolder, kind_.code + digits);
    nothingListed_ = !pellMain::ListImportZipFiles(p_.importFolder + kind_.code + QLatin1Char('*') + digits) ||
                     pellMain::gaZipFiles.last().trimmed().isEmpty();
    QStringList listed = nothingListed_ ? QStringList() : pellMain::gaZipFiles;
    // A kind named exactly takes its own name and the names a road gave a copy that found
    // one of its name waiting (<code><MMDDhhmm><store>.ZIP), and no other.
    if (!nothingListed_ && kind_.names == PackageNames::Exact) {
        const QRegularExpression own(QStringLiteral("^") + QRegularExpression::escape(kind_.code) + QStringLiteral("(\\d{8})?") +
                                         digits + QStringLiteral("\\.ZIP$"),
                                     QRegularExpression::CaseInsensitiveOption);
        listed.removeIf([&own](const QString& n) { return !own.match(n).hasMatch(); });
        nothingListed_ = listed.isEmpty();
    }
    if (nothingListed_) {
        nothingListed_ = keptAside == 0;
        return false;
    }
    // A package that says who made it takes its place in its maker's order, whatever its stamp.
    listed = pellPackageOrder::OrderBySender(listed, p_.importFolder, p_.dataFolder);

    bool handled = false, allImported = true;
    try {
        for (const QString& name : listed) {
            // A Stop leaves every package not yet reached as it arrived.
            if (G::gbCancel) {
                allImported = false;
                break;
            }
            const QString zip = p_.importFolder + name;
            if (!rk_Files::gfb_FileExistsFso(zip)) continue;  // handled under an earlier slot
            const QString path = rk_Files::gfs_RealPath(zip);
            const P::ArrivalCheck arrival = P::CheckArrival(p_.dataFolder, path);
            if (arrival.arrival != P::Arrival::New) {
                handled = true;
                if (!TakeBackArrival(path, arrival)) allImported = false;
                continue;
            }
            arriving_ = arrival;
            switch (ImportPackage(path)) {
            case PackageResult::Imported: handled = true; break;
            case PackageResult::Failed: handled = true; allImported = false; break;
            case PackageResult::Skipped: break;
            }
        }
    } catch (const zolRuntimeError& e) {
        pellLog::ShowActivity(kind_.what + QStringLiteral("Import Error#: ") + QString::number(e.number()) +
                                  QLatin1Char(' ') + e.description(),
                              true);
        if (kind_.table >= 0) M::CloseTable(kind_.table);
        return false;
    }
    if (G::gbCancel) allImported = false;
    return handled && allImported && keptAside == 0;
}

void StoreImport::RemoveTaken(const QString& zipPath) {
    // Noted before it goes: a run that dies between the two meets the package again and
    // removes it as taken; one that died after removing it unnoted would leave the book
    // without it, and the very package brought again would be applied over newer rows.
    // Dying before the note (its rows committed) leaves the package to be applied again,
    // as it stands.
    P::NoteTaken(p_.dataFolder, arriving_);
    if (!rk_Files::gfb_DeleteFileFso(zipPath)) P::FileError(QFileInfo(zipPath).fileName());
}

bool StoreImport::TakeBackArrival(const QString& zipPath, const P::ArrivalCheck& arrival) {
    const QString zipName = QFileInfo(zipPath).fileName();
    switch (arrival.arrival) {
    case P::Arrival::TakenBefore:
        // Its rows are in already, and a newer package may have set them since. A run that
        // died between its two notes left the stamps' book without it: noted there before it goes.
        P::NoteTakenInStampBook(p_.dataFolder, arrival);
        if (!rk_Files::gfb_DeleteFileFso(zipPath)) P::FileError(zipName);
        pellLog::ShowActivity(zipName + QStringLiteral(" Imported Before - Removed"), true);
        return true;
    case P::Arrival::Waiting:
    case P::Arrival::Overdue:
        // Left where it is: the missing one may still come, and then both go in, in order.
        pellLog::ShowActivity(zipName + QStringLiteral(" Not Imported Yet - ") + arrival.reason, true);
        return arrival.arrival == P::Arrival::Waiting;
    default: break;
    }
    // Applied now, it would undo what a newer one set; dropped, its own changes would be
    // lost unseen. A person decides.
    const QString reason = arrival.arrival == P::Arrival::Late
                               ? QStringLiteral("Made Before ") + arrival.newest + QStringLiteral(", Imported Already")
                               : arrival.reason;
    const QString kept = P::KeepAsError(BaseName(), zipPath);
    pellPackageOrder::NoteKeptAside(p_.dataFolder, kind_.code + StoreDigits(p_.targetStore), kept,
                                    zipName + QStringLiteral(" ") + reason);
    pellLog::ShowActivity(zipName + QStringLiteral(" Not Imported - ") + reason + QStringLiteral(" - Kept as ") + kept, true);
    return false;
}

bool StoreImport::OpenTables() {
    const int t = kind_.table;
    if (t < 0) return true;
    zolDBRK_Frame::TableModule& m = Module();
    m.InitTable(t, zolDBRK_Frame::InitArgs{p_.dataFolder, m.perStore ? p_.targetStore : QString(), {}, {}});
    return M::OpenTable(t);
}

StoreImport::PackageResult StoreImport::ImportPackage(const QString& zipPath) {
    // The table cannot be opened: the package waits, untouched, for the next run.
    if (!OpenTables()) return PackageResult::Skipped;

    const QString zipName = QFileInfo(zipPath).fileName();
    const QString digits = StoreDigits(p_.targetStore);
    const std::unique_ptr<QTemporaryDir> work = P::ImportWorkFolders(p_.importFolder, kind_.code, digits).Make();
    // A package that did not expand cleanly (a damaged zip, an entry refused) is not read,
    // even when its payload came out of it.
    const bool expanded = UnzipImport(zipPath, work->path());

    const QString found = expanded ? rk_Files::gfs_FindNameInFolder(work->path(), PayloadName()) : QString();
    const QString payload = found.isEmpty() ? QString() : QDir(work->path()).filePath(found);
    const bool hasPayload = !payload.isEmpty() && QFileInfo(payload).isFile();
    PackageTally tally;
    QString refused;  // the package's own fault that refuses it whole
    heldAlready_ = 0;
    if (hasPayload) {
        pellLog::ShowActivity(QStringLiteral("Importing: ") + kind_.what, false);
        pellDisplay::yieldOnce();
        QFile in(payload);
        if (!in.open(QIODevice::ReadOnly)) P::FileError(PayloadName());
        // A kind both sites change: the rows merge by what the sender last took in from here.
        std::optional<pellAgreed::Incoming> agreed;
        if (const pellAgreed::Shared* shared = pellAgreed::KindOfTable(kind_.table); shared && kind_.table >= 0) {
            const QString carried = rk_Files::gfs_FindNameInFolder(work->path(), CarriedName());
            agreed.emplace(*shared, pellAgreed::PeerOf(PeerStore()),
                           carried.isEmpty() ? QString() : QDir(work->path()).filePath(carried));
        }
        try {
            // A package stopped part way is rolled back whole: it is taken in whole or not at all.
            P::ReadInTransaction(
                [&] {
                    // What a package carries is stored as it came, on insert as on update.
                    const M::QuotesAsData asData;
                    ReadPayload(in, tally);
                    if (agreed && !tally.stopped) agreed->Flush();
                },
                [&] { return !tally.stopped; });
        } catch (const P::PackageFault& e) {
            refused = e.description();
        }
        in.close();
    } else if (expanded) {
        pellLog::ShowActivity(PayloadName() + QStringLiteral(" Not Found in ") + zipName, true);
    }
    if (!refused.isEmpty()) {
        // Refused whole: nothing of it stays, and it is kept aside with the reason.
        failedTotal_ += std::max(1, tally.failed);
        const QString kept = P::KeepAsError(BaseName(), payload);
        if (!rk_Files::gfb_DeleteFileFso(zipPath)) P::FileError(zipName);
        pellLog::ShowActivity(zipName + QStringLiteral(" Not Imported (") + refused + QStringLiteral(") - Kept as ") + kept,
                              true);
        return PackageResult::Failed;
    }

    failedTotal_ += tally.failed;
    if ((tally.stored > 0 || heldAlready_ > 0) && tally.failed == 0 && !tally.stopped) {
        RemoveTaken(zipPath);
        return PackageResult::Imported;
    }
    // A Stop is no fault of the package: nothing of it stays, and it waits where it came
    // to be taken in by the next run.
    if (tally.stopped && tally.failed == 0) {
        pellLog::ShowActivity(zipName + QStringLiteral(" Not Imported (stopped) - Left To Be Taken In Again"), true);
        return PackageResult::Failed;
    }
    // Kept for inspection: the payload, or the package itself when nothing came out of it.
    const QString kept = P::KeepAsError(BaseName(), hasPayload ? payload : zipPath);
    if (hasPayload && !rk_Files::gfb_DeleteFileFso(zipPath)) P::FileError(zipName);
    QString line = zipName + QStringLiteral(" Not Imported (") + plural(tally.stored, "record", "records") +
                   QStringLiteral(" saved, ") + QString::number(tally.failed) + QStringLiteral(" failed");
    if (tally.stopped) line += QStringLiteral(", stopped");
    line += QStringLiteral(") - Kept as ") + kept;
    pellLog::ShowActivity(line, true);
    return PackageResult::Failed;
}

StoreImport::PackageResult BundleImport::ImportPackage(const QString& zipPath) {
    if (Place(zipPath)) {
        RemoveTaken(zipPath);
        return PackageResult::Imported;
    }
    P::KeepRefusedPackage(BaseName(), zipPath);
    return PackageResult::Failed;
}

bool StoreImport::UnzipImport(const QString& zipPath, const QString& workFolder) {
    QString folder = workFolder;
    // Folders kept: the entries go under the work folder handed over, not the data folder.
    bool keepFolders = true;
    // The helper adds ".ZIP" and finds the file without regard to case, so a package
    // received as "....zip" is handed over without its extension.
    QString zip = zipPath;
    if (zip.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) zip.chop(4);
    // The agreed values a sender of a kind both sites change carries beside the payload.
    return pellCompression::UnzipFile(zip, folder, keepFolders, {PayloadName(), CarriedName()});
}

QString StoreImport::CarriedName() const {
    QString name = PayloadName();
    name.chop(4);
    return name + QStringLiteral(".AGR");
}

void StoreImport::ReadPayload(QIODevice& payload, PackageTally& tally) {
    TakeAsWholeSet(kind_.wholeSet);
    groupIndices_ = fieldIndices(kind_.replacedGroups);
    groupRowIndices_.clear();
    if (!groupIndices_.empty()) {
        const std::vector<int>* key = Module().KeyFields(kind_.key);
        if (!key) throw zolRuntimeError(P::kDatabaseCallFailed, kind_.what + QStringLiteral(" has no key"));
        groupRowIndices_ = *key;
    }
    groupsNamed_.clear();
    groupRowsNamed_.clear();
    groupsTableEmpty_.reset();
    if (kind_.readPayload) kind_.readPayload(*this, payload, tally);
    else if (!kind_.sections.empty()) ReadSectionPayload(payload, tally);
    else ReadPackedPayload(payload, tally);
}

void StoreImport::ReadSectionPayload(QIODevice& payload, PackageTally& tally) {
    QStringList markers;
    for (const Kind::Section& s : kind_.sections) markers << s.layout.marker();
    zolDBRK_Frame::TableModule& m = Module();
    pellRecordCodec::SectionReader reader(payload);
    // A kind of one section into its own table may go a page at a time; so may a kind whose
    // sections all fill its own table's record and share one save, by a page of its own.
    std::unique_ptr<PageSave> page;
    const bool ownTable = std::all_of(kind_.sections.begin(), kind_.sections.end(),
                                      [](const Kind::Section& s) { return s.table < 0; });
    if ((((kind_.sections.size() == 1 || kind_.pages) && ownTable) || (kind_.pages && kind_.pagesEverySection)) &&
        M::dialect().engine() != SqlDialect::Engine::SQLServer) {
        if (kind_.pages) page = kind_.pages();
        else if (kind_.paged)
            page = MakeUpsertPage(kind_.key, &*kind_.paged, kind_.sections.front().save,
                                    kind_.copies ? kind_.copies() : nullptr);
    }
    pageLines_.clear();
    // Read ahead only where sections go a page at a time into the kind's own record.
    std::unique_ptr<SectionsAhead> ahead;
    if (page && ownTable && kind_.sectionsAhead) {
        std::vector<pellRecordCodec::SectionLayout> layouts;
        for (const Kind::Section& s : kind_.sections) layouts.push_back(s.layout);
        ahead = kind_.sectionsAhead(payload, m, layouts, size_t(std::max(1, kind_.pageSize)));
    }
    // Each section's fields are found once, when it is first read: they are the same for
    // every section of its kind in the file.
    std::vector<std::optional<std::vector<int>>> fields(kind_.sections.size());
    QStringList values;
    // One by one, every whole section before a cut one is saved (and shown) before the cut
    // one is read: the page taken so far goes first, then the cut section is refused.
    bool whole = true;  // read to its end, no section cut short
    const auto cutShort = [&](const pellRecordCodec::SectionLayout& layout, qint64 line) {
        whole = false;
        EndPages(page.get(), tally);
        RejectRow(CutShortText(layout, line), tally);
    };
    for (;;) {
        if (!KeepReading(tally)) break;
        const int at = ahead ? ahead->Next(m) : reader.findSection(markers);
        if (at == SectionsAhead::kCutShort) {
            cutShort(kind_.sections[size_t(ahead->CutSection())].layout, ahead->CutLine());
            break;
        }
        if (at == SectionsAhead::kRefused) {
            const Kind::Section& section = kind_.sections[size_t(ahead->CutSection())];
            whole = false;
            EndPages(page.get(), tally);
            const std::optional<std::vector<int>> found = pellRecordCodec::SectionFields(m, section.layout);
            RejectRow(ahead->RefusedLine() < 0 || !found
                          ? BrokenText(section.layout, ahead->CutLine())
                          : kind_.what + QStringLiteral(": ") +
                                pellRecordCodec::MisfitText(m, section.layout, *found, ahead->RefusedValues(),
                                                            ahead->RefusedLine(), ahead->CutLine()),
                      tally);
            continue;
        }
        if (at < 0) break;
        const Kind::Section& section = kind_.sections[size_t(at)];
        const qint64 line = ahead ? 0 : reader.lineNumber();
        if (!ahead) {
            if (!reader.readValues(section.layout.values(), values, !section.layout.linesMayBeMarkers)) {
                if (reader.tooLong()) break;
                if (!reader.broken()) {
                    cutShort(section.layout, line);
                    break;
                }
                // A section that is not whole is refused alone; the next is read.
                EndPages(page.get(), tally);
                RejectRow(BrokenText(section.layout, line), tally);
                continue;
            }
        }
        zolDBRK_Frame::TableModule& into = section.table < 0 ? m : Module(section.table);
        if (!ahead) {
            std::optional<std::vector<int>>& found = fields[size_t(at)];
            if (!found) found = pellRecordCodec::SectionFields(into, section.layout);
            if (!found) {
                into.ClearRecord();
                throw zolRuntimeError(P::kDatabaseCallFailed, section.layout.marker() + QStringLiteral(" names a field ") +
                                                                  kind_.what + QStringLiteral(" does not have"));
            }
            const int bad = pellRecordCodec::ReadSection(into, *found, values);
            if (bad >= 0) {
                // A value taken from another line is never saved.
                whole = false;
                EndPages(page.get(), tally);
                RejectRow(kind_.what + QStringLiteral(": ") +
                              pellRecordCodec::MisfitText(into, section.layout, *found, values, bad, line),
                          tally);
                continue;
            }
        }
        const bool skip = section.skip && section.skip(section.table < 0 ? m : Module(section.table));
        const auto save = [&] { return section.save ? section.save(*this) : Upsert(kind_.key); };
        if (section.ownTurn) {
            // After every row before it, by itself: the section's record is kept aside while
            // the page is written (which leaves its own last row in the record).
            std::vector<QVariant> kept;
            for (int i = 0; i < into.fieldCount(); ++i) kept.push_back(into.get(i));
            EndPages(page.get(), tally);
            for (int i = 0; i < into.fieldCount(); ++i) into.set(i, kept[size_t(i)]);
            SaveRead(nullptr, skip, save, tally);
            continue;
        }
        if (!skip && section.table < 0) NameRowRead(m);
        SaveRead(page.get(), skip, save, tally);
    }
    // The sections read before a Stop are saved, as they would have been one by one.
    EndPages(page.get(), tally);
    if (tally.stopped) return;
    const bool readError = ahead ? ahead->ReadError() : reader.readError();
    const bool tooLong = ahead ? ahead->TooLong() : reader.tooLong();
    const qint64 tooLongLine = ahead ? ahead->TooLongLine() : reader.lineNumber();
    ahead.reset();
    if (readError) P::FileError(PayloadName());
    // A file not read to its end, or with a section whose row could not be told, does not
    // say which rows its sender no longer holds.
    if (tooLong) RejectRow(TooLongText(tooLongLine), tally);
    else if (whole) RemoveRowsNotNamed();
}

void StoreImport::ReadPackedPayload(QIODevice& payload, PackageTally& tally) {
    zolDBRK_Frame::TableModule& m = Module();
    pellRecordCodec::PackedFileReader reader(payload);
    // A kind saved by Upsert goes a page at a time by the frame's own page.
    std::unique_ptr<PageSave> page;
    if (M::dialect().engine() != SqlDialect::Engine::SQLServer) {
        if (kind_.pages) page = kind_.pages();
        else if (!kind_.save || kind_.paged)
            page = MakeUpsertPage(kind_.key, kind_.paged ? &*kind_.paged : nullptr, kind_.save,
                                    kind_.copies ? kind_.copies() : nullptr);
    }
    // Read ahead only where records go a page at a time: one by one, each is written before
    // the next is read.
    std::unique_ptr<RecordsAhead> ahead;
    if (page && kind_.readAhead) ahead = kind_.readAhead(payload, m, size_t(std::max(1, kind_.pageSize)));
    pageLines_.clear();
    // A page sent when the reading ends by an error goes back unread with the rest.
    sendPages_ = true;
    const auto unsent = qScopeGuard([this] {
        sendPages_ = false;
        AbandonSent();
    });
    for (;;) {
        if (!KeepReading(tally)) break;
        if (!(ahead ? ahead->Next(m) : reader.next(m))) break;
        const bool skip = kind_.prepare && !kind_.prepare(m);
        if (!skip) NameRowRead(m);
        SaveRead(page.get(), skip, [this] { return kind_.save ? kind_.save(*this) : Upsert(kind_.key); }, tally);
    }
    // The records read before a Stop are saved, as they would have been one by one.
    EndPages(page.get(), tally);
    if (tally.stopped) return;
    const bool readError = ahead ? ahead->ReadError() : reader.readError();
    const bool isShort = ahead ? ahead->IsShort() : reader.isShort();
    const qint64 shortBytes = ahead ? ahead->ShortBytes() : reader.shortBytes();
    ahead.reset();
    if (readError) P::FileError(PayloadName());
    if (isShort)
        RejectRow(kind_.what + QStringLiteral(": the last ") + plural(int(shortBytes), "byte", "bytes") +
                      QStringLiteral(" of ") + PayloadName() + QStringLiteral(" are not a whole record of ") +
                      QString::number(m.PackedSize()) + QStringLiteral(" bytes - not imported"),
                  tally);
    else RemoveRowsNotNamed();
}

namespace {
// A key field's value as the table compares it: a text without its trailing blanks, letter
// case aside, an apostrophe as the blank an insert makes of it; a number as its digits.
QString comparedKeyPart(const QVariant& v, bool text) {
    return text ? ComparedText(v.toString()) : QString::number(v.toLongLong());
}
}  // namespace

void StoreImport::TakeAsWholeSet(const QStringList& fields, bool declared) {
    wholeSetFields_ = fields;
    wholeSetDeclared_ = declared;
    wholeSetIndices_ = fieldIndices(fields);
    placedIndex_ = fields.isEmpty() || kind_.placedMark.isEmpty() ? -1 : fieldIndices({kind_.placedMark}).front();
    rowsNamed_.clear();
    namedAt_.clear();
    namedAtIndices_ = kind_.uniques.empty() ? std::vector<int>() : wholeSetIndices_;
    // A table that holds no row when the payload begins ends holding only rows the payload
    // named: none to remove, so none is named (a text a row) and the table is not read again.
    if (!wholeSetIndices_.empty() && TableHoldsNoRow(M::gTableDefs().at(kind_.table).TableName)) wholeSetIndices_.clear();
}

std::vector<int> StoreImport::fieldIndices(const QStringList& fields) const {
    std::vector<int> out;
    if (fields.isEmpty()) return out;  // a kind of no table asks for none
    const zolDBRK_Frame::TableModule& m = Module();
    for (const QString& f : fields) {
        const int i = m.fieldIndex(f);
        if (i < 0) throw zolRuntimeError(P::kDatabaseCallFailed, kind_.what + QStringLiteral(" has no field ") + f);
        out.push_back(i);
    }
    return out;
}

namespace {
// The fields' values of the module's record, each as the table compares it, joined.
QString comparedKey(const zolDBRK_Frame::TableModule& m, const std::vector<int>& fields) {
    QString key;
    for (const int i : fields) {
        const QVariant v = m.get(i);
        key += comparedKeyPart(v, v.typeId() == QMetaType::QString);
        key += QLatin1Char('\t');
    }
    return key;
}
}  // namespace

void StoreImport::NameRowRead(zolDBRK_Frame::TableModule& m) {
    if (!wholeSetIndices_.empty()) rowsNamed_.insert(comparedKey(m, wholeSetIndices_));
    if (!namedAtIndices_.empty()) namedAt_.insert(comparedKey(m, namedAtIndices_), namedAt_.size());
    if (placedIndex_ >= 0) m.set(placedIndex_, QLatin1String(zolTableRules::kPlacedByHub));
    if (groupIndices_.empty()) return;
    // Whether the table held a row of the store's is asked before the payload's first row is
    // saved: a table that held none has no row of a group to remove.
    if (!groupsTableEmpty_) groupsTableEmpty_ = TableHoldsNoRow(M::gTableDefs().at(kind_.table).TableName);
    if (*groupsTableEmpty_) return;
    groupsNamed_.insert(comparedKey(m, groupIndices_));
    groupRowsNamed_.insert(comparedKey(m, groupRowIndices_));
}

void StoreImport::RemoveRowsNotNamed() {
    // A payload that names no row at all is no set of the sender's unless it says so: it
    // never empties the table.
    const bool whole = !wholeSetIndices_.empty() && (!rowsNamed_.isEmpty() || wholeSetDeclared_);
    const bool groups = !groupsNamed_.isEmpty();
    if (!whole && !groups) return;
    const zolDBRK_Frame::TableModule& m = Module();
    const QString table = M::gTableDefs().at(kind_.table).TableName;
    // The columns read: the whole set's, or a group's and its rows'.
    std::vector<int> read = whole ? wholeSetIndices_ : groupIndices_;
    const size_t groupColumns = read.size();
    if (!whole)
        for (const int i : groupRowIndices_) read.push_back(i);
    QStringList columns;
    std::vector<bool> text;
    for (const int i : read) {
        columns << m.columnName(i);
        text.push_back(m.get(i).typeId() == QMetaType::QString);
    }
    // Each row the payload named none of (whole set), or of a group it named a row it did
    // not name, by the row's own values: read whole first, as nothing else may run while a
    // selection is handed over.
    std::vector<QVariantList> gone;
    // Of a kind whose rows may be keyed in here, only the rows the sender's set placed.
    const bool placedOnly = whole && placedIndex_ >= 0;
    const QString placed = placedOnly ? QStringLiteral(" WHERE ") + m.columnName(placedIndex_) + QStringLiteral(" = ?") : QString();
    const QVariantList placedBy = placedOnly ? QVariantList{QLatin1String(zolTableRules::kPlacedByHub)} : QVariantList{};
    const bool ok = M::ReadRows(
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table + placed, placedBy,
        [&](const zolSqlStatement& row) {
            QString first, rest;
            QVariantList values, group;
            for (int c = 0; c < int(text.size()); ++c) {
                const QVariant v = text[size_t(c)] ? QVariant(rk_Conv::RTrim(row.textValue(c))) : QVariant(row.int64Value(c));
                QString& key = size_t(c) < groupColumns ? first : rest;
                key += comparedKeyPart(v, text[size_t(c)]);
                key += QLatin1Char('\t');
                if (whole || size_t(c) >= groupColumns) values << v;
                else group << v;
            }
            const bool named = whole ? rowsNamed_.contains(first)
                                     : !groupsNamed_.contains(first) || groupRowsNamed_.contains(rest);
            if (!named && !whole && kind_.groupStays && kind_.groupStays(group)) return true;
            if (!named) gone.push_back(std::move(values));
            return true;
        });
    if (!ok) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The rows of ") + table + QStringLiteral(" cannot be read"));
    QStringList conditions;
    for (qsizetype c = whole ? 0 : qsizetype(groupColumns); c < columns.size(); ++c)
        conditions << columns[c] + QStringLiteral(" = ?");
    const QString sql =
        QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    for (const QVariantList& values : gone) M::Execute(sql, values);
    if (!gone.empty())
        pellLog::ShowActivity(kind_.what + QStringLiteral(": ") + plural(int(gone.size()), "row", "rows") +
                                  QStringLiteral(" the sender no longer holds removed"),
                              true);
}

bool StoreImport::ClearUniqueValues() {
    if (kind_.uniques.empty() || namedAtIndices_.empty()) return true;
    const zolDBRK_Frame::TableModule& m = Module();
    const QString table = M::gTableDefs().at(kind_.table).TableName;
    const QString own = comparedKey(m, namedAtIndices_);
    const qint64 place = namedAt_.value(own, -1);
    QStringList names;
    std::vector<bool> text;
    for (const int i : namedAtIndices_) {
        names << m.columnName(i);
        text.push_back(m.get(i).typeId() == QMetaType::QString);
    }
    for (const QStringList& columns : kind_.uniques) {
        QStringList where;
        QVariantList values;
        for (const QString& c : columns) {
            const QVariant v = m.get(m.fieldIndex(c));
            // A float is stored to its column's decimals: the record's value within half the
            // last place a quantity column keeps.
            if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double) {
                where << QStringLiteral("ABS(") + c + QStringLiteral(" - ?) < 0.0005");
                values << v.toDouble();
            } else {
                where << c + QStringLiteral(" = ?");
                values << (v.typeId() == QMetaType::QString ? QVariant(rk_Conv::RTrim(v.toString())) : v);
            }
        }
        std::vector<QVariantList> holders;
        bool twice = false;
        const bool read = M::ReadRows(
            QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
            values, [&](const zolSqlStatement& row) {
                QString key;
                QVariantList named;
                for (int c = 0; c < int(text.size()); ++c) {
                    const QVariant v = text[size_t(c)] ? QVariant(rk_Conv::RTrim(row.textValue(c))) : QVariant(row.int64Value(c));
                    key += comparedKeyPart(v, text[size_t(c)]);
                    key += QLatin1Char('\t');
                    named << v;
                }
                if (key == own) return true;
                const qint64 at = namedAt_.value(key, -1);
                if (at >= 0 && at < place) twice = true;
                holders.push_back(std::move(named));
                return !twice;
            });
        if (!read) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The rows of ") + table + QStringLiteral(" cannot be read"));
        if (twice) return false;
        QStringList conditions;
        for (const QString& n : names) conditions << n + QStringLiteral(" = ?");
        for (const QVariantList& named : holders)
            M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                       named);
    }
    return true;
}

zolDBRK_Frame::TableModule& StoreImport::Module(int t) {
    zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
    if (!m)
        throw zolRuntimeError(P::kDatabaseCallFailed,
                              QStringLiteral("No table module is registered for table ") + QString::number(t));
    return *m;
}


// ---- For the kinds' readers ------------------------------------------------------------------

bool StoreImport::StoreRow(const std::function<bool()>& save, PackageTally& tally, const QString& failureText) {
    QString error;
    if (P::SaveRow(save, error)) {
        ++tally.stored;
        return true;
    }
    ++tally.failed;
    QString line = failureText;
    if (line.isEmpty()) {
        zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(kind_.table);
        if (kind_.saveFailedText && m) line = kind_.saveFailedText(*m);
        else
            line = QStringLiteral("Import [") +
                   (kind_.table >= 0 && kind_.table < int(M::gTableDefs().size()) ? M::gTableDefs().at(kind_.table).TableName
                                                                                  : kind_.what) +
                   QStringLiteral("] Save Failed (0)");
    }
    pellLog::ShowActivity(line, true);
    if (!error.isEmpty()) pellMessage::ShowActivityIndented(error, true);
    return false;
}

QString StoreImport::CutShortText(const pellRecordCodec::SectionLayout& layout, qint64 line) const {
    return kind_.what + QStringLiteral(": the ") + layout.marker() + QStringLiteral(" section at line ") +
           QString::number(line) + QStringLiteral(" of ") + PayloadName() +
           QStringLiteral(" is cut short by the end of the file - not imported");
}

QString StoreImport::BrokenText(const pellRecordCodec::SectionLayout& layout, qint64 line) const {
    return kind_.what + QStringLiteral(": the ") + layout.marker() + QStringLiteral(" section at line ") +
           QString::number(line) + QStringLiteral(" of ") + PayloadName() +
           QStringLiteral(" is not whole (a line in it is no value of it) - not imported");
}

QString StoreImport::TooLongText(qint64 line) const {
    return kind_.what + QStringLiteral(": line ") + QString::number(line) + QStringLiteral(" of ") + PayloadName() +
           QStringLiteral(" is longer than ") + QString::number(pellRecordCodec::SectionReader::kMaxLine) +
           QStringLiteral(" bytes, longer than any exchange file holds - the file is not imported");
}

void StoreImport::RejectRow(const QString& text, PackageTally& tally) {
    ++tally.failed;
    pellLog::ShowActivity(text, true);
}

bool StoreImport::KeepReading(PackageTally& tally) {
    if (!sinceYield_.isValid() || sinceYield_.elapsed() >= kYieldEveryMs) {
        pellDisplay::yieldOnce();
        sinceYield_.start();
    }
    if (G::gbCancel) {
        tally.stopped = true;
        return false;
    }
    return true;
}


}  // namespace pellStore_Rcv_Frame