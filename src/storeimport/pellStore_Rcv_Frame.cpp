#include "storeimport/pellStore_Rcv_Frame.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRecordCodec.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;

namespace pellStore_Rcv_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, key, QStringLiteral(" ")); }

// The error numbers of the run's error line.
constexpr int kPathFileAccessError = 75;
constexpr int kDatabaseCallFailed = 3146;

[[noreturn]] void fileError(const QString& what) {
    throw zolRuntimeError(kPathFileAccessError, QStringLiteral("Path/File access error [") + what + QLatin1Char(']'));
}

// The private work folders of a kind and store: "." + this prefix + a unique tail.
QString workPrefix(const QString& code, const QString& digits) {
    return QStringLiteral(".zolimport-") + code + digits + QLatin1Char('-');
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
    QString verb = QStringLiteral("Imported");
    if (failedTotal_ > 0)
        verb += QStringLiteral(" (") + plural(failedTotal_, "record failed", "records failed") + QLatin1Char(')');
    pellMessage::ShowTaskResult(kind_.what, verb, ok);
    return ok || nothingListed_;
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
    QDir folder(p_.importFolder);
    for (const QString& d : folder.entryList({workPrefix(kind_.code, digits) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(folder.filePath(d)).removeRecursively();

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
    if (kind_.initTable) kind_.initTable(t, p_);
    // The table cannot be opened: the package waits, untouched, for the next run.
    if (t >= 0 && !M::OpenTable(t)) return PackageResult::Skipped;

    const QString zipName = QFileInfo(zipPath).fileName();
    const QString digits = StoreDigits(p_.targetStore);
    QTemporaryDir work(p_.importFolder + workPrefix(kind_.code, digits) + QStringLiteral("XXXXXX"));
    if (!work.isValid()) fileError(p_.importFolder);
    // A package that did not expand cleanly (a damaged zip, an entry refused) is not read,
    // even when its payload came out of it.
    const bool expanded = UnzipImport(zipPath, work.path());

    const QString found = expanded ? rk_Files::gfs_FindNameInFolder(work.path(), PayloadName()) : QString();
    const QString payload = found.isEmpty() ? QString() : QDir(work.path()).filePath(found);
    const bool hasPayload = !payload.isEmpty() && QFileInfo(payload).isFile();
    PackageTally tally;
    if (hasPayload) {
        pellLog::ShowActivity(QStringLiteral("Importing: ") + kind_.what, false);
        pellDisplay::yieldOnce();
        QFile in(payload);
        if (!in.open(QIODevice::ReadOnly)) fileError(PayloadName());
        if (!M::BeginTrans())
            throw zolRuntimeError(kDatabaseCallFailed, QStringLiteral("The import's transaction could not be begun"));
        try {
            ReadPayload(in, tally);
        } catch (...) {
            M::AbortTrans();
            throw;
        }
        in.close();
        if (!M::EndTrans()) {
            M::goConnection().rollback();
            throw zolRuntimeError(kDatabaseCallFailed, QStringLiteral("The import's records could not be committed"));
        }
    } else if (expanded) {
        pellLog::ShowActivity(PayloadName() + QStringLiteral(" Not Found in ") + zipName, true);
    }

    failedTotal_ += tally.failed;
    if (tally.stored > 0 && tally.failed == 0 && !tally.stopped) {
        if (!rk_Files::gfb_DeleteFileFso(zipPath)) fileError(zipName);
        return PackageResult::Imported;
    }
    // Kept for inspection: the payload, or the package itself when nothing came out of it.
    const QString kept = KeepAsError(hasPayload ? payload : zipPath);
    if (hasPayload && !rk_Files::gfb_DeleteFileFso(zipPath)) fileError(zipName);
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

QString StoreImport::KeepAsError(const QString& path) {
    const QString base = BaseName();
    for (int n = 1; n < 100000; ++n) {
        const QString target =
            n == 1 ? base + QStringLiteral(".ERROR") : base + QLatin1Char('.') + QString::number(n) + QStringLiteral(".ERROR");
        if (rk_Files::gfb_FileExistsFso(target)) continue;
        if (QFile::rename(path, target)) return QFileInfo(target).fileName();
        if (!QFileInfo::exists(target)) break;  // not a name taken meanwhile: the rename itself failed
    }
    fileError(QFileInfo(path).fileName());
}

void StoreImport::ReadPayload(QIODevice& payload, PackageTally& tally) {
    if (kind_.readPayload) kind_.readPayload(*this, payload, tally);
    else if (!kind_.sections.empty()) ReadSectionPayload(payload, tally);
    else ReadPackedPayload(payload, tally);
}

void StoreImport::ReadSectionPayload(QIODevice& payload, PackageTally& tally) {
    QStringList markers;
    for (const Kind::Section& s : kind_.sections) markers << s.marker;
    pellRecordCodec::SectionReader reader(payload);
    QStringList values;
    for (;;) {
        if (!KeepReading(tally)) return;
        const int at = reader.findSection(markers);
        if (at < 0) break;
        const Kind::Section& section = kind_.sections[size_t(at)];
        const qint64 line = reader.lineNumber();
        if (!reader.readValues(section.values, values)) {
            RejectRow(kind_.what + QStringLiteral(": the ") + section.marker + QStringLiteral(" section at line ") +
                          QString::number(line) + QStringLiteral(" of ") + PayloadName() +
                          QStringLiteral(" is cut short by the end of the file - not imported"),
                      tally);
            break;
        }
        StoreRow([&] { return section.save(*this, values); }, tally);
    }
    if (reader.readError()) fileError(PayloadName());
}

void StoreImport::ReadPackedPayload(QIODevice& payload, PackageTally& tally) {
    zolDBRK_Frame::TableModule& m = kind_.module();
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
    if (reader.readError()) fileError(PayloadName());
    if (reader.isShort())
        RejectRow(kind_.what + QStringLiteral(": the last ") + plural(int(reader.shortBytes()), "byte", "bytes") +
                      QStringLiteral(" of ") + PayloadName() + QStringLiteral(" are not a whole record of ") +
                      QString::number(m.PackedSize()) + QStringLiteral(" bytes - not imported"),
                  tally);
}

bool StoreImport::Upsert(int key) {
    zolDBRK_Frame::TableModule& m = kind_.module();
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
    bool ok = false;
    QString error;
    if (M::BeginTrans()) {
        try {
            ok = save();
        } catch (const zolRuntimeError& e) {
            error = e.description();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (ok) ok = M::EndTrans();
        else M::AbortTrans();
    }
    if (ok) {
        ++tally.stored;
        return true;
    }
    ++tally.failed;
    QString line = failureText;
    if (line.isEmpty()) {
        if (kind_.saveFailedText && kind_.module) line = kind_.saveFailedText(kind_.module());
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
