#include "exchange/pellImportPackage.h"

#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellLog.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>
#include <optional>

namespace M = ZolDBRK_MSDE;

namespace pellImportPackage {

void FileError(const QString& what) {
    throw zolRuntimeError(kPathFileAccessError, QStringLiteral("Path/File access error [") + what + QLatin1Char(']'));
}

void ReadInTransaction(const std::function<void()>& read, const std::function<bool()>& keep) {
    M::ClearSiteRefusal();
    if (!M::BeginTrans())
        throw zolRuntimeError(kDatabaseCallFailed, QStringLiteral("The import's transaction could not be begun"));
    // A record this site could not store (its disk full, its database gone or locked) is no
    // fault of the package, whatever else its refusal led to: none of it stays, and it waits
    // as it arrived.
    const auto siteRefused = [] {
        const QString refusal = M::SiteRefusal();
        return refusal.isEmpty() ? std::optional<zolRuntimeError>()
                                 : zolRuntimeError(kDatabaseCallFailed, QStringLiteral("This site could not store the package (") +
                                                                            refusal + QStringLiteral("); it waits to be tried again"));
    };
    try {
        read();
        if (const std::optional<zolRuntimeError> e = siteRefused()) throw *e;
    } catch (...) {
        M::AbortTrans();
        if (const std::optional<zolRuntimeError> e = siteRefused()) throw *e;
        throw;
    }
    if (keep && !keep()) {
        M::AbortTrans();
        return;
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

namespace {

// The packages of a kind the book remembers: enough to know again every one a sender may
// still bring after a few missed receipts.
constexpr size_t kTakenPerKind = 32;
constexpr int kAmbiguousAfterDays = 183;

QString takenBookPath(const QString& dataFolder, const QString& key) {
    return rk_Files::gfs_AddBackslash(dataFolder) + QStringLiteral("ZIPTAKEN") + key.right(4) + QStringLiteral(".ZOL");
}

QString fileDigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex().left(32));
}

// The book's entries that can be believed: a stamp the book holds from beyond a day after
// this clock (the site's clock set back since) orders nothing.
std::vector<pellMain::StampEntry> believedEntries(const QString& path, const QDateTime& now) {
    std::vector<pellMain::StampEntry> entries = pellMain::ReadStampBook(path);
    std::erase_if(entries, [&](const pellMain::StampEntry& e) { return e.made > now.addDays(1); });
    return entries;
}

}  // namespace

ArrivalCheck CheckArrival(const QString& dataFolder, const QString& zipPath) {
    ArrivalCheck check;
    const QString name = QFileInfo(zipPath).fileName();
    if (dataFolder.trimmed().isEmpty()) return check;
    if (!name.trimmed().isEmpty()) check.identity = pellPackageOrder::ReadIdentity(zipPath);
    if (check.identity) {
        // Its maker's order, never the clock of either site.
        check.digest = fileDigest(zipPath);
        const pellPackageOrder::Judgement j = pellPackageOrder::Judge(dataFolder, name, *check.identity, check.digest);
        check.reason = j.reason;
        switch (j.verdict) {
        case pellPackageOrder::Verdict::Apply: check.arrival = Arrival::New; break;
        case pellPackageOrder::Verdict::TakenBefore: check.arrival = Arrival::TakenBefore; break;
        case pellPackageOrder::Verdict::Waiting: check.arrival = Arrival::Waiting; break;
        case pellPackageOrder::Verdict::Overdue: check.arrival = Arrival::Overdue; break;
        case pellPackageOrder::Verdict::KeepAside: check.arrival = Arrival::KeptAside; break;
        }
        // Noted in the stamps' book too, for a program that knows no identities.
        check.key = pellMain::StampKey(name);
        if (!check.key.isEmpty()) check.made = *pellMain::MadeAt(name, pellLog::Now());
        return check;
    }
    const QString key = pellMain::StampKey(name);
    if (key.isEmpty()) return check;
    const QDateTime now = pellLog::Now();
    check.key = key;
    check.made = *pellMain::MadeAt(name, now);
    check.digest = fileDigest(zipPath);
    const QDateTime& made = check.made;
    std::optional<QDateTime> newest;
    for (const pellMain::StampEntry& e : believedEntries(takenBookPath(dataFolder, key), now)) {
        if (e.key != key) continue;
        if (e.made == made && !check.digest.isEmpty() && e.tag == check.digest) {
            check.arrival = Arrival::TakenBefore;
            return check;
        }
        if (!newest || e.made > *newest) newest = e.made;
    }
    // Another package of a minute taken in is imported as before: only an older sender gives
    // a stamp twice, and then the second was made after the first. The name holds no year: a
    // stamp that reads as half a year old or more may be a sender's clock running ahead of
    // this one, which orders nothing either.
    if (newest && *newest > made && made > now.addDays(-kAmbiguousAfterDays)) {
        check.arrival = Arrival::Late;
        check.newest = pellCompression::StampedZipName(key.left(4), key.right(4).toInt(), *newest);
    }
    return check;
}

void NoteTaken(const QString& dataFolder, const ArrivalCheck& arrival) {
    if (arrival.identity) pellPackageOrder::NoteApplied(dataFolder, *arrival.identity, arrival.digest);
    NoteTakenInStampBook(dataFolder, arrival);
}

void NoteTakenInStampBook(const QString& dataFolder, const ArrivalCheck& arrival) {
    if (arrival.key.isEmpty()) return;
    const QString path = takenBookPath(dataFolder, arrival.key);
    std::vector<pellMain::StampEntry> entries = believedEntries(path, pellLog::Now());
    const QString tag = arrival.digest.isEmpty() ? QStringLiteral("-") : arrival.digest;
    for (const pellMain::StampEntry& e : entries)
        if (e.key == arrival.key && e.made == arrival.made && e.tag == tag) return;  // noted already
    entries.push_back({arrival.key, arrival.made, tag});
    // Newest first within each kind, the oldest beyond the book's reach dropped.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.key != b.key ? a.key < b.key : a.made > b.made;
    });
    std::vector<pellMain::StampEntry> kept;
    size_t ofKey = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        ofKey = (i > 0 && entries[i].key == entries[i - 1].key) ? ofKey + 1 : 0;
        if (ofKey < kTakenPerKind) kept.push_back(entries[i]);
    }
    QString why;
    if (!pellMain::WriteStampBook(path, kept, &why))
        pellLog::ShowActivity(QStringLiteral("Unable to Note [") +
                                  pellCompression::StampedZipName(arrival.key.left(4), arrival.key.right(4).toInt(), arrival.made) +
                                  QStringLiteral("] as Imported in [") +
                                  QFileInfo(path).fileName() + QStringLiteral("]: ") + why,
                              true);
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
