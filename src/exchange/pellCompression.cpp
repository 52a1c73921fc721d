#include "exchange/pellCompression.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/zolError.h"
#include "exchange/pellDeflate.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "exchange/pellPackageOrder.h"
#include "exchange/pellSiteFiles.h"
#include "exchange/pellZipPlacement.h"
#include "exchange/pellZipReader.h"
#include "exchange/pellZipShared.h"
#include "exchange/pellZipList.h"
#include "exchange/pellZipWriter.h"
#include "station/clsDataPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// Events

pellZipEvents::~pellZipEvents() = default;

namespace {

// Activity and log lines go through the status layer of the exchange engine.
void activity(const QString& text, bool alsoLog) { pellLog::ShowActivity(text, alsoLog); }

}  // namespace

void pellZipEvents::fileZipping(const QString& name, const QString& detail) {
    activity(QStringLiteral("Zipping: ") + name + QLatin1Char(' ') + detail, false);
}
void pellZipEvents::fileUnzipping(const QString& name, const QString& detail) {
    activity(QStringLiteral("Unzipping: ") + name + QLatin1Char(' ') + detail, false);
}
void pellZipEvents::fileSkipping(const QString& name, const QString& reason) {
    activity(QStringLiteral("Skipping: ") + name + QLatin1Char(' ') + reason, false);
}
void pellZipEvents::fileError(const QString& name) {
    activity(QStringLiteral("Zip Error with File: ") + name, false);
}
void pellZipEvents::progress(double) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
void pellZipEvents::completed(int) {}

namespace pellCompression {

long glZipFileCount = 0;
bool gbZipStatusSeen = false;

}  // namespace pellCompression

// ---------------------------------------------------------------------------------------
// Module state

namespace pellZip {

namespace {

pellZipEvents gDefaultEvents;
pellZipEvents* gEvents = nullptr;
QDateTime gFixedNow;

}  // namespace

pellZipEvents& events() { return gEvents ? *gEvents : gDefaultEvents; }

QDateTime now() { return gFixedNow.isValid() ? gFixedNow : rk_DateTime::gfd_Now(); }

QString dataFolder() { return goDataPath().DataPath(); }

QDateTime defaultMinimumDate() { return QDateTime(QDate(1980, 1, 1), QTime(0, 0)); }

ZipComponent gZip;
QString gListPathsBase;
std::function<bool(QString&)> gListItems;
ListedBundle gListedBundle;
const std::vector<CarriedFile>* gCarried = nullptr;

void completeJob(const JobResult& r) {
    pellCompression::glZipFileCount = r.fileCount;
    pellCompression::gbZipStatusSeen = true;
    events().completed(r.fileCount);
}

}  // namespace pellZip

// ---------------------------------------------------------------------------------------
// Operations

namespace pellCompression {

using namespace pellZip;

void setEvents(pellZipEvents* e) { gEvents = e; }

void setClockForTests(const QDateTime& when) { gFixedNow = when; }

void setLibzipWriterForTests(bool on) { gLibzipWriter = on; }

void setLibzipReaderForTests(bool on) { gLibzipReader = on; }

void OfferDeflated(const QString& path, std::unique_ptr<QTemporaryFile> stream, const pellDeflate::Result& deflated) {
    struct stat sb;
    if (!stream || !deflated.ok() || deflated.size < kParallelThreshold ||
        ::stat(rk_Files::gfs_NativeName(path).constData(), &sb) != 0 || qint64(sb.st_size) != deflated.size)
        return;
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty()) return;
    stream->close();
    auto& offered = offeredStreams();
    // A stream whose file went (zipped and removed) without its zip taking it goes too.
    std::erase_if(offered, [](const auto& o) { return !QFileInfo::exists(o.first); });
    offered[key] = OfferedStream{std::move(stream), deflated, sb};
}

bool CarryOffered(const QString& from, const QString& to) {
    auto& offered = offeredStreams();
    const auto it = offered.find(QFileInfo(from).canonicalFilePath());
    if (it == offered.end()) return false;
    struct stat was, copy;
    const struct stat& sb = it->second.sb;
    if (::stat(rk_Files::gfs_NativeName(from).constData(), &was) != 0 || was.st_dev != sb.st_dev || was.st_ino != sb.st_ino ||
        was.st_size != sb.st_size || was.st_mtim.tv_sec != sb.st_mtim.tv_sec || was.st_mtim.tv_nsec != sb.st_mtim.tv_nsec ||
        ::stat(rk_Files::gfs_NativeName(to).constData(), &copy) != 0 || copy.st_size != sb.st_size)
        return false;
    const QString key = QFileInfo(to).canonicalFilePath();
    if (key.isEmpty()) return false;
    OfferedStream moved = std::move(it->second);
    offered.erase(it);
    // The copy's own identity: its zip still reads its bytes against the stream's before
    // taking it.
    moved.sb = copy;
    offered[key] = std::move(moved);
    return true;
}

void reset() {
    offeredStreams().clear();
    gEvents = nullptr;
    gFixedNow = QDateTime();
    gZip = ZipComponent{};
    gZip.minimumDate = defaultMinimumDate();
    glZipFileCount = 0;
    gbZipStatusSeen = false;
    gLibzipWriter = false;
    gLibzipReader = false;
    gExpansionLimits = kExpansionLimits;
}

void setExpansionLimitsForTests(quint64 freely, quint64 ratio, quint64 atMost) {
    gExpansionLimits = {freely, std::max<quint64>(ratio, 1), atMost};
}

QString StampText(const QDateTime& when) { return rk_Conv::Format(when, u"MMDDhhmm"); }

static QString store4(int store) { return QStringLiteral("%1").arg(store, 4, 10, QLatin1Char('0')); }

QString StampedZipName(const QString& code, int store, const QDateTime& when) {
    return code + StampText(when) + store4(store) + QStringLiteral(".ZIP");
}

QString PlainZipName(const QString& code, int store) { return code + store4(store) + QStringLiteral(".ZIP"); }

QString PutAsideName(const QString& plainName, const QDateTime& when, int copy) {
    return plainName + StampText(when) + (copy > 1 ? QLatin1Char('-') + QString::number(copy) : QString()) +
           QStringLiteral("OLD");
}

bool UnzipFile(const QString& zipNameIn, QString& targetFolder, bool& keepFolders, const QStringList& expected) {
    const QString entryFolder = targetFolder;
    QString zipName = zipNameIn;
    if (!zipName.endsWith(QLatin1String(".ZIP"))) zipName += QStringLiteral(".ZIP");
    if (lastSep(zipName) < 0) zipName = joinPath(targetFolder, zipName);
    activity(QStringLiteral("Expanding Files..."), false);

    gZip.basePath = dataFolder();
    gZip.preservePaths = keepFolders;
    gZip.includeSubfolders = keepFolders;
    QString folder = keepFolders ? targetFolder : dataFolder();

    bool ok = false;
    if (auto found = findPathNoCase(zipName)) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) folder = dataFolder();
        const JobResult r = runUnzip(*found, folder, keepFolders, expected);
        completeJob(r);
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (r.code != kOk)
            activity(QStringLiteral("UnZip Unsuccessful Error/Warning: ") + r.text, true);
        ok = r.code == kOk;
    } else {
        activity(QStringLiteral("No Zip File Found to process.") + zipName, true);
    }
    targetFolder = entryFolder;
    return ok;
}

static bool unzipBundle(const QString& zipPath, const QString& folder, const QStringList& protectedPaths,
                        bool keepFolders, const QStringList& expected, pellSiteFiles::Owner own, bool intoWorkFolder) {
    activity(QStringLiteral("Expanding Files..."), false);
    const auto found = findPathNoCase(zipPath);
    if (!found) {
        activity(QStringLiteral("No Zip File Found to process.") + zipPath, true);
        return false;
    }
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
        activity(QStringLiteral("UnZip Unsuccessful Error/Warning: no folder ") + folder, true);
        return false;
    }
    const JobResult r =
        runUnzip(*found, folder, keepFolders, expected, BundleRule{true, intoWorkFolder, protectedPaths, own});
    completeJob(r);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (r.code != kOk) activity(QStringLiteral("UnZip Unsuccessful Error/Warning: ") + r.text, true);
    return r.code == kOk;
}

bool UnzipBundle(const QString& zipPath, const QString& folder, const QStringList& protectedPaths, bool keepFolders,
                 const QStringList& expected, pellSiteFiles::Owner own) {
    return unzipBundle(zipPath, folder, protectedPaths, keepFolders, expected, own, false);
}

bool UnzipBundleIntoWorkFolder(const QString& zipPath, const QString& workFolder, const QStringList& protectedPaths,
                               bool keepFolders, const QStringList& expected, pellSiteFiles::Owner own) {
    return unzipBundle(zipPath, workFolder, protectedPaths, keepFolders, expected, own, true);
}

}  // namespace pellCompression

namespace pellZip {
namespace {

// The parts of a stamped zip base's file name: code, "MMDDhhmm", store.
const QRegularExpression kStampedName(QStringLiteral("^([A-Za-z]{4})(\\d{8})(\\d{4,})$"));

// The last stamp this site gave each kind and store (a line "<code><store> yyyyMMddhhmm"
// each), in the data folder: a stamp is never given twice, whether the zip of it is still
// here or long gone to the other site, whose folder may still hold it unimported.
const QString kStampsFile = QStringLiteral("ZIPSTAMP.ZOL");

// The book's lines by key; a line's tag (the sequence the package order notes there) stays.
std::map<QString, pellMain::StampEntry> readGivenStamps() {
    std::map<QString, pellMain::StampEntry> given;
    for (const pellMain::StampEntry& e : pellMain::ReadStampBook(joinPath(dataFolder(), kStampsFile))) given[e.key] = e;
    return given;
}

void writeGivenStamps(const std::map<QString, pellMain::StampEntry>& given) {
    std::vector<pellMain::StampEntry> entries;
    for (const auto& [name, e] : given) entries.push_back(e);
    QString why;
    if (!pellMain::WriteStampBook(joinPath(dataFolder(), kStampsFile), entries, &why))
        activity(QStringLiteral("Unable to Note the Zip Stamp in [") + kStampsFile + QStringLiteral("]: ") + why, true);
}

// The stamped base a new zip takes: its stamp is later than every stamp this site gave the
// kind and store before (a send repeated within its minute takes the next minute, and the
// next send one after that), and no zip of the name lies where it goes. The names of one
// kind and store thus sort as their zips were made, at the other site too.
QString nextFreeStampedBase(const QString& zipBase) {
    const qsizetype s = lastSep(zipBase);
    const QString folder = zipBase.left(s + 1);
    const auto m = kStampedName.match(zipBase.mid(s + 1));
    if (!m.hasMatch()) return zipBase;
    const int year = now().date().year();
    QDateTime t = QDateTime::fromString(QString::number(year) + m.captured(2), QStringLiteral("yyyyMMddhhmm"));
    if (!t.isValid())  // 29 February outside a leap year
        t = QDateTime::fromString(QStringLiteral("2000") + m.captured(2), QStringLiteral("yyyyMMddhhmm"));
    if (!t.isValid()) return zipBase;
    const QString key = (m.captured(1) + m.captured(3)).toUpper();
    std::map<QString, pellMain::StampEntry> given = readGivenStamps();
    // A stamp given within the last day that is not before this one: the next minute after it.
    if (auto it = given.find(key); it != given.end() && it->second.made >= t && it->second.made < t.addDays(1))
        t = it->second.made.addSecs(60);
    QString base = folder + m.captured(1) + pellCompression::StampText(t) + m.captured(3);
    for (int i = 0; i < 24 * 60 && findPathNoCase(base + QStringLiteral(".ZIP")); ++i) {
        t = t.addSecs(60);
        base = folder + m.captured(1) + pellCompression::StampText(t) + m.captured(3);
    }
    given[key].key = key;
    given[key].made = t;
    writeGivenStamps(given);
    return base;
}

// The zip component's events while a put-aside package is read back: only its failures
// and its turns of the event loop reach the receiver; its entries are not shown one by one.
class CarryEvents : public pellZipEvents {
public:
    explicit CarryEvents(pellZipEvents& to) : to_(to) {}
    void fileZipping(const QString&, const QString&) override {}
    void fileUnzipping(const QString&, const QString&) override {}
    void fileSkipping(const QString&, const QString&) override {}
    void fileError(const QString& name) override { to_.fileError(name); }
    void progress(double) override { to_.progress(0); }
    void completed(int) override {}

private:
    pellZipEvents& to_;
};

// The files of the put-aside package `zipPath`, expanded into `folder` (each with its name
// in the package, folders kept, and its time), to go with the new package of its name.
// None, the reason logged, when it cannot be read: the put-aside copy stays for a person.
std::vector<CarriedFile> carriedFiles(const QString& zipPath, const QTemporaryDir& folder) {
    std::vector<CarriedFile> out;
    const QString name = QFileInfo(zipPath).fileName();
    const auto unable = [&](const QString& why) {
        activity(QStringLiteral("Unable to Send the Files of [") + name + QStringLiteral("] with the New Zip: ") + why, true);
        return std::vector<CarriedFile>{};
    };
    if (!folder.isValid()) return unable(QStringLiteral("no work folder"));
    CarryEvents quiet(events());
    pellZipEvents* const before = gEvents;
    gEvents = &quiet;
    const JobResult r = runUnzip(zipPath, folder.path(), true, {}, BundleRule{true, true, {}, gListedBundle.own});
    gEvents = before;
    if (r.code != kOk) return unable(r.text);
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(folder.path());
    while (it.hasNext()) {
        const QString path = it.next();
        out.push_back({path, root.relativeFilePath(path)});
    }
    // In the package's own order of names, whatever the folder's listing gives.
    std::sort(out.begin(), out.end(), [](const CarriedFile& a, const CarriedFile& b) { return a.entry < b.entry; });
    activity(QStringLiteral("The ") + QString::number(out.size()) + QStringLiteral(" Files of [") + name +
                 QStringLiteral("] Go with the New Zip"),
             true);
    return out;
}

QDateTime parseDateText(const QString& text) {
    const auto ole = rk_Conv::DateFromText(text.trimmed());
    if (!ole) throw zolRuntimeError(zolRuntimeError::kTypeMismatch, QStringLiteral("Type mismatch"));
    return rk_Conv::OleToDateTime(*ole);
}

}  // namespace
}  // namespace pellZip

namespace pellCompression {

using namespace pellZip;

bool RenameUnimportedZip(const QString& base, const QString& folder, QString* putAsidePath) {
    if (putAsidePath) putAsidePath->clear();
    activity(QStringLiteral("Checking for Zip Files..."), false);
    const QString name = (base + QStringLiteral(".ZIP")).trimmed();
    const auto found = findFileNoCase(folder, name);
    if (!found) return true;
    const QString at = QFileInfo(*found).path();
    // A put-aside of this minute (two runs in one minute) keeps its name: the next copy
    // number is taken. The move never replaces a file.
    const QDateTime when = now();
    const auto taken = [&at](const QString& n) { return !rk_Files::gfs_FindNoCase(joinPath(at, n)).isEmpty(); };
    QString newName, why;
    bool moved = false;
    for (int copy = 1; !moved && copy <= kPutAsideTries; ++copy) {
        newName = PutAsideName(name, when, copy);
        if (taken(newName)) continue;
        moved = rk_Files::gfb_RenameIntoPlace(*found, joinPath(at, newName), rk_Files::SaveMode::NoOverwrite, &why);
        if (!moved && !taken(newName)) break;  // not a clash: the reason stands
        if (!moved) why.clear();
    }
    if (!moved) {
        activity(QStringLiteral("Unable to Put Aside Unimported File [") + name + QStringLiteral("] as [") + newName +
                     QStringLiteral("]: ") + (why.isEmpty() ? QStringLiteral("every put-aside name is taken") : why),
                 true);
        return false;
    }
    activity(QStringLiteral("Unimported File [") + name + QStringLiteral("] Found - Renamed [") + newName +
                 QLatin1Char(']'),
             true);
    if (putAsidePath) *putAsidePath = joinPath(at, newName);
    RemoveOlderPutAsides(at, name);
    return true;
}

bool SetAsideUnimportedZip(const QString& base, const QString& folder) {
    const QString name = (base + QStringLiteral(".ZIP")).trimmed();
    if (!pellExchangeKinds::IsWholeSetZip(QFileInfo(name).fileName())) return RenameUnimportedZip(base, folder);
    // A whole set: the new zip holds all the older one held, and takes its place.
    activity(QStringLiteral("Checking for Zip Files..."), false);
    const auto found = findFileNoCase(folder, name);
    if (!found) return true;
    if (!QFile::remove(*found)) {
        activity(QStringLiteral("Unable to Replace Unimported File [") + name + QLatin1Char(']'), true);
        return false;
    }
    activity(QStringLiteral("Unimported File [") + name + QStringLiteral("] Found - Replaced by the Newer Set"), true);
    return true;
}

void RemoveOlderPutAsides(const QString& folder, const QString& plainName) {
    const QRegularExpression form(QLatin1Char('^') + QRegularExpression::escape(plainName) +
                                      QStringLiteral("\\d{8}(-\\d+)?OLD$"),
                                  QRegularExpression::CaseInsensitiveOption);
    QFileInfoList copies;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        if (form.match(f.fileName()).hasMatch()) copies << f;
    if (copies.size() <= kPutAsideKept) return;
    // Newest first: by the time the zip was written (the put-aside name has no year).
    std::sort(copies.begin(), copies.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    for (qsizetype i = kPutAsideKept; i < copies.size(); ++i) {
        const QString name = copies[i].fileName();
        if (QFile::remove(copies[i].filePath()))
            activity(QStringLiteral("Removed Put-Aside File [") + name + QStringLiteral("]: Only the ") +
                         QString::number(kPutAsideKept) + QStringLiteral(" Most Recent of [") + plainName +
                         QStringLiteral("] Are Kept"),
                     true);
    }
}

namespace {
QString gCompanion;  // ZipWith's file, for the next ZipFiles of one source
}  // namespace

void ZipWith(const QString& companion) { gCompanion = companion; }

bool ZipFiles(QString& source, QString& zipBase, bool listMode, bool keepSource, bool preservePaths) {
    const QString companion = std::exchange(gCompanion, {});
    try {
        gZip.preservePaths = preservePaths;
        gZip.includeSubfolders = true;
        if (!listMode && !source.contains(QLatin1Char('*'))) {
            const auto found = findPathNoCase(source);
            if (!found) return false;
            if (QFileInfo(*found).size() == 0) {
                QFile::remove(*found);
                return false;
            }
            source = QFileInfo(*found).filePath();
        }
        const qsizetype s = lastSep(source);
        if (s >= 0) {
            gZip.basePath = source.left(s);
            source = source.mid(s + 1);
            gZip.filesToProcess = {source};
            if (!listMode && !companion.isEmpty() && QFileInfo(companion).path() == QFileInfo(gZip.basePath + QLatin1Char('/')).path())
                gZip.filesToProcess << QFileInfo(companion).fileName();
        } else {
            gZip.basePath = listMode && !gListPathsBase.isEmpty() ? gListPathsBase : dataFolder();
            if (!listMode) gZip.filesToProcess = {source};
        }
        if (listMode) {
            // An earlier unimported zip of this name is looked for where the new one goes.
            const qsizetype z = lastSep(zipBase);
            const QString zipFolder = zipBase.left(z + 1);
            const QString zipFolderPath = zipFolder.isEmpty() ? dataFolder() : zipFolder;
            QString zipPath = zipBase + QStringLiteral(".ZIP");
            zipBase = zipBase.mid(z + 1, 8);
            QString putAside;
            if (!RenameUnimportedZip(zipBase, zipFolderPath, &putAside)) return false;  // it has said why
            if (z < 0) zipPath = joinPath(dataFolder(), zipPath);
            // What the package put aside carried was taken as sent: it goes with this one.
            QTemporaryDir carriedFolder;
            const std::vector<CarriedFile> carried =
                putAside.isEmpty() ? std::vector<CarriedFile>{} : carriedFiles(putAside, carriedFolder);
            gCarried = &carried;
            const JobResult r = runZip(zipPath, true);
            gCarried = nullptr;
            completeJob(r);
            if (r.code != kOk) {
                activity(QStringLiteral("Unsuccessful Zip\rError: ") + r.text, true);
                return false;
            }
            return true;
        }
        if (!SetAsideUnimportedZip(source.left(source.size() - 4), gZip.basePath + QLatin1Char('/')))
            return false;  // it has said why
        zipBase = nextFreeStampedBase(zipBase);
        QString zipPath = zipBase + QStringLiteral(".ZIP");
        if (lastSep(zipPath) < 0) zipPath = joinPath(dataFolder(), zipPath);
        // A stamped package carries who made it and its place in its maker's order; the
        // number is noted as given once the zip is in place, and a zip that died before the
        // note is found in its folder by the next.
        const QString key = pellPackageOrder::KeyOf(QFileInfo(zipPath).fileName());
        std::optional<pellPackageOrder::Identity> identity;
        if (!key.isEmpty()) identity = pellPackageOrder::NextIdentity(key, QFileInfo(zipPath).absolutePath());
        const JobResult r = runZip(zipPath, false, identity ? pellPackageOrder::CommentOf(*identity) : QByteArray());
        completeJob(r);
        if (r.code != kOk) {
            activity(QStringLiteral("Unsuccessful Zip\rError: ") + r.text, true);
            return false;
        }
        if (identity) pellPackageOrder::NoteGiven(*identity);
        if (!source.contains(QLatin1Char('*')) && !keepSource) QFile::remove(joinPath(gZip.basePath, source));
        if (!companion.isEmpty() && !keepSource) QFile::remove(companion);
        return true;
    } catch (const zolRuntimeError& e) {
        // Logged: the zip failed, and the run's log must say why.
        activity(QStringLiteral("Zip Error: ") + e.description() + QStringLiteral(" [") + source + QLatin1Char(']'),
                 true);
    } catch (const std::exception& e) {
        activity(QStringLiteral("Zip Error: ") + QString::fromLocal8Bit(e.what()) + QStringLiteral(" [") + source +
                     QLatin1Char(']'),
                 true);
    }
    return false;
}

bool ZipListedFiles(const QString& listFile, QString& zipBase, const QString& excludeSpec,
                    const QString& onOrAfterDate, bool preservePaths, const QString& pathsBase,
                    pellSiteFiles::Owner own) {
    if (listFile.trimmed().isEmpty()) return false;
    const auto found = findPathNoCase(listFile);
    if (!found) return false;
    // The list is read a line at a time and never held whole (a bundle's list names every
    // file): once for its last wildcard line, and again while the zip collects the files.
    QFile f(*found);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const auto nextLine = [&f](QString& line) {
        if (f.atEnd()) return false;
        QByteArray raw = f.readLine();
        if (raw.endsWith('\n')) raw.chop(1);
        if (raw.endsWith('\r')) raw.chop(1);
        line = rk_Ansi::decode(raw);
        return true;
    };

    gZip.filesToProcess.clear();
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gZip.includeSubfolders = true;
    QString lastWildcard;
    for (QString line; nextLine(line);)
        if (line.contains(QLatin1Char('*'))) lastWildcard = line;
    // A last wildcard line with a folder names the files alone (the zip takes its folder
    // and pattern in place of the list): the lines are not read again, a folder of 100,000
    // files not listed for nothing. Otherwise each wildcard line gives, in its place, the
    // names it matches now, before the zip starts; the other lines are read as the zip
    // collects its files.
    std::vector<QStringList> matched;
    qsizetype read = 0;
    const bool listed = lastSep(lastWildcard) < 0;
    if (listed) {
        if (!f.seek(0)) return false;
        for (QString line; nextLine(line);) {
            if (line.contains(QLatin1Char('*'))) matched.push_back(rk_FileSearch::gfa_FindFiles(line));
            if ((++read & 255) == 1 && QCoreApplication::instance()) QCoreApplication::processEvents();
        }
        if (!f.seek(0)) return false;
    }
    size_t nextMatched = 0;
    QStringList pending;
    const auto nextItem = [&](QString& item) {
        for (;;) {
            if (!pending.isEmpty()) {
                item = pending.takeFirst();
                return true;
            }
            QString line;
            if (!nextLine(line)) return false;
            if (!line.contains(QLatin1Char('*'))) {
                item = std::move(line);
                return true;
            }
            if (nextMatched < matched.size()) pending = std::exchange(matched[nextMatched++], {});
        }
    };
    if (!excludeSpec.trimmed().isEmpty()) gZip.filesToExclude = {excludeSpec};
    if (!onOrAfterDate.trimmed().isEmpty()) gZip.minimumDate = parseDateText(onOrAfterDate);
    gbZipStatusSeen = false;
    gListPathsBase = pathsBase;
    if (listed) gListItems = nextItem;
    const pellSiteFiles::Judge judge;  // the site's own names, read once for the whole bundle
    gListedBundle = {&judge, own, 0};
    const std::unique_ptr<ListedBundle, void (*)(ListedBundle*)> ended(&gListedBundle, [](ListedBundle* b) { *b = {}; });
    const bool zipped = ZipFiles(lastWildcard, zipBase, true, false, preservePaths);
    gListItems = nullptr;
    gListPathsBase.clear();
    gZip.filesToExclude.clear();
    gZip.minimumDate = defaultMinimumDate();
    return zipped;
}

}  // namespace pellCompression
