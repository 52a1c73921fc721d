#include "exchange/pellImportPackage.h"

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace M = ZolDBRK_MSDE;

namespace pellImportPackage {

void FileError(const QString& what) {
    throw zolRuntimeError(kPathFileAccessError, QStringLiteral("Path/File access error [") + what + QLatin1Char(']'));
}

void ReadInTransaction(const std::function<void()>& read) {
    if (!M::BeginTrans())
        throw zolRuntimeError(kDatabaseCallFailed, QStringLiteral("The import's transaction could not be begun"));
    try {
        read();
    } catch (...) {
        M::AbortTrans();
        throw;
    }
    if (!M::EndTrans()) {
        M::goConnection().rollback();
        throw zolRuntimeError(kDatabaseCallFailed, QStringLiteral("The import's records could not be committed"));
    }
}

bool TrySave(const std::function<bool()>& save, QString& error) {
    error.clear();
    try {
        return save();
    } catch (const zolRuntimeError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool SaveRow(const std::function<bool()>& save, QString& error) {
    error.clear();
    if (!M::BeginTrans()) return false;
    return EndRow(TrySave(save, error));
}

bool EndRow(bool saved) {
    if (saved) return M::EndTrans();
    M::AbortTrans();
    return false;
}

QString KeepAsError(const QString& base, const QString& path) {
    for (int n = 1; n < 100000; ++n) {
        const QString target =
            n == 1 ? base + QStringLiteral(".ERROR") : base + QLatin1Char('.') + QString::number(n) + QStringLiteral(".ERROR");
        if (rk_Files::gfb_FileExistsFso(target)) continue;
        if (QFile::rename(path, target)) return QFileInfo(target).fileName();
        if (!QFileInfo::exists(target)) break;  // not a name taken meanwhile: the rename itself failed
    }
    FileError(QFileInfo(path).fileName());
}

void KeepRefusedPackage(const QString& base, const QString& zipPath) {
    const QString kept = KeepAsError(base, zipPath);
    pellLog::ShowActivity(QFileInfo(zipPath).fileName() + QStringLiteral(" Not Imported - Kept as ") + kept, true);
}

WorkFolders::WorkFolders(QString importFolder, QString prefix)
    : folder_(std::move(importFolder)), prefix_(QLatin1Char('.') + std::move(prefix)) {}

void WorkFolders::RemoveStale() const {
    QDir folder(folder_);
    for (const QString& d :
         folder.entryList({prefix_ + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        // A process that still runs (another station's) keeps its own.
        if (const QString tag = rk_WorkFiles::TagIn(d); tag.isEmpty() || !rk_WorkFiles::OwnerLives(tag))
            QDir(folder.filePath(d)).removeRecursively();
}

std::unique_ptr<QTemporaryDir> WorkFolders::Make() const {
    auto work = std::make_unique<QTemporaryDir>(rk_WorkFiles::OwnedTemplate(folder_, prefix_));
    if (!work->isValid()) FileError(folder_);
    return work;
}

WorkFolders ImportWorkFolders(const QString& importFolder, const QString& code, const QString& digits) {
    return WorkFolders(importFolder, QStringLiteral("zolimport-") + code + digits + QLatin1Char('-'));
}

void RemoveStaleImportWork(const QString& importFolder, const QString& digits) {
    // A store text becomes part of a name pattern only as the store's digits.
    if (digits.size() > 4) return;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return;
    ImportWorkFolders(importFolder, QStringLiteral("????"), digits.isEmpty() ? QStringLiteral("????") : digits).RemoveStale();
}

QStringList SiteFiles() {
    QStringList files{pellLog::LogFilePath()};
    const QSqlDatabase db = ZolDBRK_MSDE::goConnection();
    if (db.driverName() == QLatin1String("QSQLITE")) files << db.databaseName();
    return files;
}

}  // namespace pellImportPackage
