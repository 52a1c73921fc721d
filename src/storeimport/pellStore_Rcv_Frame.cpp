#include "storeimport/pellStore_Rcv_Frame.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellRecordCodec.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;
namespace P = pellImportPackage;

namespace pellStore_Rcv_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, key, QStringLiteral(" ")); }

// The private work folders of a kind and store.
P::WorkFolders workFolders(const QString& importFolder, const QString& code, const QString& digits) {
    return P::WorkFolders(importFolder, QStringLiteral("zolimport-") + code + digits + QLatin1Char('-'));
}

// A yield to the window system at most this often while records are read, so Stop
// stays live without the event loop costing more than the records.
constexpr qint64 kYieldEveryMs = 50;

QString plural(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

}  // namespace

QString StoreDigits(const QString& store) {
    const QString s = pellMessage::FormatStoreNumber(store);
    if (s.isEmpty() || s.size() > 4) return {};
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    return s;
}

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
        pellLog::ShowActivity(QStringLiteral("Invalid Store [") + p_.targetStore + QLatin1Char(']'), true);
        return false;
    }
    // Work folders of a run that died half-way hold nothing the next run needs.
    workFolders(p_.importFolder, kind_.code, digits).RemoveStale();

    const QString pattern = kind_.names == PackageNames::Exact
                                ? BaseName()
                                : p_.importFolder + kind_.code + QLatin1Char('*') + digits;
    nothingListed_ = !pellMain::ListImportZipFiles(pattern) || pellMain::gaZipFiles.last().trimmed().isEmpty();
    if (nothingListed_) return false;
    const QStringList listed = pellMain::gaZipFiles;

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
            switch (ImportPackage(rk_Files::gfs_RealPath(zip))) {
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
    return handled && allImported;
}

StoreImport::PackageResult StoreImport::ImportPackage(const QString& zipPath) {
    const int t = kind_.table;
    if (t >= 0) {
        zolDBRK_Frame::TableModule& m = Module();
        m.InitTable(t, zolDBRK_Frame::InitArgs{p_.dataFolder, m.perStore ? p_.targetStore : QString(), {}, {}});
        // The table cannot be opened: the package waits, untouched, for the next run.
        if (!M::OpenTable(t)) return PackageResult::Skipped;
    }

    const QString zipName = QFileInfo(zipPath).fileName();
    const QString digits = StoreDigits(p_.targetStore);
    const std::unique_ptr<QTemporaryDir> work = workFolders(p_.importFolder, kind_.code, digits).Make();
    // A package that did not expand cleanly (a damaged zip, an entry refused) is not read,
    // even when its payload came out of it.
    const bool expanded = UnzipImport(zipPath, work->path());

    const QString found = expanded ? rk_Files::gfs_FindNameInFolder(work->path(), PayloadName()) : QString();
    const QString payload = found.isEmpty() ? QString() : QDir(work->path()).filePath(found);
    const bool hasPayload = !payload.isEmpty() && QFileInfo(payload).isFile();
    PackageTally tally;
    if (hasPayload) {
        pellLog::ShowActivity(QStringLiteral("Importing: ") + kind_.what, false);
        pellDisplay::yieldOnce();
        QFile in(payload);
        if (!in.open(QIODevice::ReadOnly)) P::FileError(PayloadName());
        P::ReadInTransaction([&] { ReadPayload(in, tally); });
        in.close();
    } else if (expanded) {
        pellLog::ShowActivity(PayloadName() + QStringLiteral(" Not Found in ") + zipName, true);
    }

    failedTotal_ += tally.failed;
    if (tally.stored > 0 && tally.failed == 0 && !tally.stopped) {
        if (!rk_Files::gfb_DeleteFileFso(zipPath)) P::FileError(zipName);
        return PackageResult::Imported;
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

bool StoreImport::UnzipImport(const QString& zipPath, const QString& workFolder) {
    QString folder = workFolder;
    // Folders kept: the entries go under the work folder handed over, not the data folder.
    bool keepFolders = true;
    // The helper adds ".ZIP" and finds the file without regard to case, so a package
    // received as "....zip" is handed over without its extension.
    QString zip = zipPath;
    if (zip.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) zip.chop(4);
    return pellCompression::UnzipFile(zip, folder, keepFolders, {PayloadName()});
}

void StoreImport::ReadPayload(QIODevice& payload, PackageTally& tally) {
    if (kind_.readPayload) kind_.readPayload(*this, payload, tally);
    else if (!kind_.sections.empty()) ReadSectionPayload(payload, tally);
    else ReadPackedPayload(payload, tally);
}

void StoreImport::ReadSectionPayload(QIODevice& payload, PackageTally& tally) {
    QStringList markers;
    for (const Kind::Section& s : kind_.sections) markers << s.layout.marker();
    zolDBRK_Frame::TableModule& m = Module();
    pellRecordCodec::SectionReader reader(payload);
    QStringList values;
    for (;;) {
        if (!KeepReading(tally)) return;
        const int at = reader.findSection(markers);
        if (at < 0) break;
        const Kind::Section& section = kind_.sections[size_t(at)];
        const qint64 line = reader.lineNumber();
        if (!reader.readValues(section.layout.values(), values)) {
            RejectRow(kind_.what + QStringLiteral(": the ") + section.layout.marker() + QStringLiteral(" section at line ") +
                          QString::number(line) + QStringLiteral(" of ") + PayloadName() +
                          QStringLiteral(" is cut short by the end of the file - not imported"),
                      tally);
            break;
        }
        if (!pellRecordCodec::ReadSection(section.table < 0 ? m : Module(section.table), section.layout, values))
            throw zolRuntimeError(P::kDatabaseCallFailed, section.layout.marker() + QStringLiteral(" names a field ") +
                                                              kind_.what + QStringLiteral(" does not have"));
        if (section.skip && section.skip(section.table < 0 ? m : Module(section.table))) {
            ++tally.skipped;
            continue;
        }
        StoreRow([&] { return section.save ? section.save(*this) : Upsert(kind_.key); }, tally);
    }
    if (reader.readError()) P::FileError(PayloadName());
}

void StoreImport::ReadPackedPayload(QIODevice& payload, PackageTally& tally) {
    zolDBRK_Frame::TableModule& m = Module();
    pellRecordCodec::PackedFileReader reader(payload);
    for (;;) {
        if (!KeepReading(tally)) return;
        if (!reader.next(m)) break;
        if (kind_.prepare && !kind_.prepare(m)) {
            ++tally.skipped;
            continue;
        }
        StoreRow([this] { return kind_.save ? kind_.save(*this) : Upsert(kind_.key); }, tally);
    }
    if (reader.readError()) P::FileError(PayloadName());
    if (reader.isShort())
        RejectRow(kind_.what + QStringLiteral(": the last ") + plural(int(reader.shortBytes()), "byte", "bytes") +
                      QStringLiteral(" of ") + PayloadName() + QStringLiteral(" are not a whole record of ") +
                      QString::number(m.PackedSize()) + QStringLiteral(" bytes - not imported"),
                  tally);
}

zolDBRK_Frame::TableModule& StoreImport::Module(int t) {
    zolDBRK_Frame::TableModule* m = pellDBRK_Interface::registry().Module(t);
    if (!m)
        throw zolRuntimeError(P::kDatabaseCallFailed,
                              QStringLiteral("No table module is registered for table ") + QString::number(t));
    return *m;
}

bool StoreImport::Upsert(int key) {
    zolDBRK_Frame::TableModule& m = Module();
    const int t = kind_.table;
    QVariantList fromFile;
    fromFile.reserve(m.fieldCount());
    for (int i = 0; i < m.fieldCount(); ++i) fromFile << m.get(i);
    const bool found = M::DBOperation(t, opGetEqual, key);  // loads the row found
    for (int i = 0; i < m.fieldCount(); ++i) m.set(i, fromFile.at(i));
    return M::DBOperation(t, found ? opUpdate : opInsert, key);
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
