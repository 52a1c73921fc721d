#include "exchange/pellSiteFiles.h"

#include "common/rk_Files.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "transport/rk_Stores_Path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pellSiteFiles {

namespace {

// The tests below look at a name once folded (QString::toCaseFolded: a long s is an s, the
// Kelvin sign a k), each against the lower-case form of a name or an ending: the same as a
// comparison without regard to case, and as a case-blind pattern of ASCII letters, made
// once for a name rather than once for each name it is compared with.
bool anyOf(const QString& folded, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (folded == QLatin1String(n)) return true;
    return false;
}

bool endsWithAny(const QString& folded, std::initializer_list<const char*> tails) {
    for (const char* t : tails)
        if (folded.endsWith(QLatin1String(t))) return true;
    return false;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A zip put aside with its stamp (\.ZIP\d{8}OLD$, without regard to case: \d is an ASCII
// digit). The name is trimmed, so it ends in no line feed and its end is the pattern's.
bool isPutAsideZip(const QString& folded) {
    const qsizetype n = folded.size();
    if (n < 15 || !folded.endsWith(QLatin1String("old"))) return false;
    for (qsizetype i = n - 11; i < n - 3; ++i)
        if (!isAsciiDigit(folded.at(i))) return false;
    return QStringView(folded).mid(n - 15, 4) == QLatin1String(".zip");
}

// A hot-key set (^HKSET.*\.SDF$ without regard to case): what lies between runs on one line.
bool isHotKeySet(const QString& folded) {
    const qsizetype n = folded.size();
    return n >= 9 && folded.startsWith(QLatin1String("hkset")) && folded.endsWith(QLatin1String(".sdf")) &&
           !QStringView(folded).mid(5, n - 9).contains(QLatin1Char('\n'));
}

// The file names of the embedded database: the one the settings name and the one open now.
// (On a server engine the name the settings give is the server's database: no file of the
// site bears it, and only that name itself is the database's.)
QStringList databaseNames(QStringList* fileNames) {
    QStringList names;
    const QString configured =
        rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("DBName")).trimmed();
    if (!configured.isEmpty()) {
        names << QFileInfo(configured).fileName();
        const QString engine =
            rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QStringLiteral("Engine")).trimmed();
        if (engine.isEmpty() || engine.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0)
            *fileNames << names.back();
    }
    const QSqlDatabase db = ZolDBRK_MSDE::goConnection();
    if (db.driverName() == QLatin1String("QSQLITE") && !db.databaseName().isEmpty()) {
        names << QFileInfo(db.databaseName()).fileName();
        *fileNames << names.back();
    }
    return names;
}

// The settings file (on Linux; the registry on Windows) and the key of its sealed secrets.
const QString kSettingsFile = rk_Registry::kZolSettings + QStringLiteral(".conf");
const QString kSettingsKey = rk_Registry::kZolSettings + QStringLiteral(".key");

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool samePath(const QString& a, const QString& b) { return !b.isEmpty() && a.compare(b, kPathCase) == 0; }

// True when the real path `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (samePath(path, folder)) return true;
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(inside, kPathCase);
}

QString realPath(const QString& path) { return path.trimmed().isEmpty() ? QString() : QFileInfo(path).canonicalFilePath(); }

// The system's own folders, as real paths.
const QStringList& systemFolders() {
    static const QStringList folders = [] {
        QStringList given;
#ifdef Q_OS_WIN
        for (const char* v : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData"})
            given << QDir::fromNativeSeparators(qEnvironmentVariable(v));
#else
        given = {QStringLiteral("/etc"), QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
                 QStringLiteral("/run"), QStringLiteral("/boot"), QStringLiteral("/usr"),  QStringLiteral("/bin"),
                 QStringLiteral("/sbin"), QStringLiteral("/lib"), QStringLiteral("/lib32"), QStringLiteral("/lib64"),
                 QStringLiteral("/libx32"), QStringLiteral("/var"), QStringLiteral("/snap")};
#endif
        QStringList real;
        for (const QString& g : given) {
            const QString r = realPath(g);
            if (!r.isEmpty() && !real.contains(r)) real << r;
        }
        return real;
    }();
    return folders;
}

// The owners whose files a bundle of ordinary files never carries, known by identity as
// well as by name wherever they lie at the site (the bundles' own kinds, hot keys and
// internal-use codes, are judged by name only; exchange files are the roads' own).
bool knownByIdentity(Owner o) {
    return o == Owner::Database || o == Owner::Settings || o == Owner::Log || o == Owner::List || o == Owner::Program;
}

}  // namespace

Owner OwnerOf(const QString& fileName) { return Judge().ownerOf(fileName); }

Judge::Judge() {
    // Kept folded, as the names are compared (see anyOf).
    QStringList files;
    for (const QString& n : databaseNames(&files)) databases_ << n.toCaseFolded();
    for (const QString& n : files)
        if (!n.isEmpty()) databaseFiles_ << n.toCaseFolded();
}

Owner Judge::ownerOf(const QString& fileName) const {
    if (!lastName_.isNull() && fileName == lastName_) return lastOwner_;
    lastOwner_ = ownerOfName(fileName);
    lastName_ = fileName.isNull() ? QStringLiteral("") : fileName;
    return lastOwner_;
}

Owner Judge::ownerOfName(const QString& fileName) const {
    // Windows drops trailing dots and blanks: "zol.db. " lands on zol.db.
    QString name = fileName;
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    name = name.trimmed();
    if (name.isEmpty()) return Owner::None;
    const QString f = name.toCaseFolded();
    // The engine's companions of any database file: a hot journal or a WAL found beside
    // a database is replayed into it.
    if (endsWithAny(f, {"-journal", "-wal", "-shm"})) return Owner::Database;
    for (const QString& db : databases_)
        if (f == db) return Owner::Database;
    // A copy beside the database file, named after it (zol.db.bak, zol.db.1, zol.db~).
    for (const QString& db : databaseFiles_)
        if (f.startsWith(db)) return Owner::Database;
    if (anyOf(f, {"intuse.zol"})) return Owner::InternalUse;
    if (anyOf(f, {"pelllog.zol", "sqlerr.log", "login.zol", "pellerr.txt", "errsftp.txt", "debug.txt", "deleterecall.txt"}) ||
        endsWithAny(f, {".log"}))
        return Owner::Log;
    static const QString settingsFile = kSettingsFile.toCaseFolded(), settingsKey = kSettingsKey.toCaseFolded();
    if (anyOf(f, {"stores.pth", "known_hosts"}) || f == settingsFile || f == settingsKey || endsWithAny(f, {".ini", ".set"}))
        return Owner::Settings;
    if (endsWithAny(f, {".tsk", ".tsd", ".lst", ".fil", ".snd", ".ufl"})) return Owner::List;
    if (anyOf(f, {"defaultsalescodes.txt", "pell.chm", "zolpell", "zolfwr"}) ||
        endsWithAny(f, {".exe", ".dll", ".so", ".lck", ".lock"}) || f.startsWith(QLatin1String(".zol")))
        return Owner::Program;
    if (endsWithAny(f, {".exp", ".zip", ".error", ".zol"}) || isPutAsideZip(f)) return Owner::Exchange;
    if (isHotKeySet(f)) return Owner::HotKeys;
    return Owner::None;
}

Owner Judge::ownerOfFile(const QFileInfo& listed) const {
    Owner o = ownerOf(listed.fileName());
    if (o != Owner::None) return o;
    if (!placed_) {
        placed_ = true;
        dataFolder_ = realPath(goDataPath().DataPath());
        programFolder_ = realPath(rk_Files::gfs_ProgramFolder());
        const QString key = rk_Secret::KeyFilePath();
        settingsFolder_ = realPath(QFileInfo(key).absolutePath());
        // The other sites this site knows: the data folders STORES.PTH gives other stores.
        if (const auto rows = rk_Stores_Path::ReadStorePaths())
            for (const StorePathRecord& r : *rows) {
                const QString real = realPath(r.DataPath);
                if (!real.isEmpty() && !samePath(real, dataFolder_) && !otherSites_.contains(real)) otherSites_ << real;
            }
        const QSqlDatabase db = ZolDBRK_MSDE::goConnection();
        const auto known = [this](const QString& file, Owner owner) {
            const QString real = realPath(file);
            if (!real.isEmpty()) files_.emplace_back(real, owner);
        };
        if (db.driverName() == QLatin1String("QSQLITE")) known(db.databaseName(), Owner::Database);
        known(pellLog::LogFilePath(), Owner::Log);
        known(key, Owner::Settings);
        if (!settingsFolder_.isEmpty()) known(settingsFolder_ + QLatin1Char('/') + kSettingsFile, Owner::Settings);
        // The SFTP logon's files, wherever the settings keep them.
        for (const char* setting : {"KeyFile.SFTP", "KnownHosts.SFTP"})
            known(rk_Registry::GetSetting(rk_Registry::kZolSettings, QStringLiteral("PELL"), QLatin1String(setting)),
                  Owner::Settings);
#ifdef Q_OS_UNIX
        // The files of the site's folders are known there by name and place already; by
        // identity their hard links elsewhere are too.
        std::vector<std::pair<QString, Owner>> identified = files_;
        collectSiteFolders(identified);
        for (const auto& [file, owner] : identified) {
            struct stat sb;
            if (::stat(rk_Files::gfs_NativeName(file).constData(), &sb) == 0)
                identities_.insert({quint64(sb.st_dev), quint64(sb.st_ino)}, owner);
        }
#endif
    }
#ifdef Q_OS_UNIX
    // A hard link of a site file is that file under another name.
    if (struct stat sb; !identities_.isEmpty() && ::stat(rk_Files::gfs_NativeName(listed.filePath()).constData(), &sb) == 0)
        if (const auto it = identities_.constFind({quint64(sb.st_dev), quint64(sb.st_ino)}); it != identities_.constEnd())
            return *it;
#endif
    // The real file: a link's target, or the file in its folder with the links of the
    // folder's path resolved (once for every file of a folder).
    QString real, folder;
    if (listed.isSymLink()) {
        real = listed.canonicalFilePath();
        if (real.isEmpty()) return Owner::System;
        o = ownerOf(QFileInfo(real).fileName());
        if (o != Owner::None) return o;
        folder = QFileInfo(real).path();
    } else {
        const QString at = listed.absolutePath();
        if (at != lastFolder_) {
            lastFolder_ = at;
            lastRealFolder_ = realPath(at);
        }
        folder = lastRealFolder_;
        if (folder.isEmpty()) return Owner::System;
        real = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + listed.fileName();
    }
    for (const auto& [file, owner] : files_)
        if (samePath(real, file)) return owner;
    o = ownerOfFolder(folder);
    if (o != Owner::None) return o;
    // A database under a name of nobody's: a copy of a site's database.
    QFile file(real);
    if (file.open(QIODevice::ReadOnly) && IsDatabaseHeader(file.read(kDatabaseHeaderSize))) return Owner::Database;
    return Owner::None;
}

void Judge::collectSiteFolders(std::vector<std::pair<QString, Owner>>& into) const {
    // The files of the site's own folders: in the data and station folders those whose
    // name is somebody's (the logon, the settings, the logs, the lists ...), in the program
    // and settings folders every one. A hard link of any of them is the same file.
    const auto add = [&](const QString& folder, bool everyFile, Owner folderOwner) {
        if (folder.isEmpty()) return;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo& f : files) {
            const Owner byName = ownerOf(f.fileName());
            const Owner o = knownByIdentity(byName) ? byName : everyFile ? folderOwner : Owner::None;
            if (o != Owner::None) into.emplace_back(f.absoluteFilePath(), o);
        }
    };
    add(dataFolder_, false, Owner::None);
    if (const QString station = realPath(goDataPath().StationPath()); !samePath(station, dataFolder_))
        add(station, false, Owner::None);
    add(programFolder_, true, Owner::Program);
    add(settingsFolder_, true, Owner::Settings);
}

Owner Judge::ownerOfEntry(const QString& entry, Owner own) const {
    for (const QString& part : entry.split(QLatin1Char('/'))) {
        const Owner o = ownerOf(part);
        if (o != Owner::None && o != own) return o;
    }
    return Owner::None;
}

bool IsDatabaseHeader(const QByteArray& header) {
    return header.startsWith(QByteArrayView("SQLite format 3\0", kDatabaseHeaderSize));
}

Owner Judge::ownerOfFolder(const QString& realFolder) const {
    if (const auto it = folders_.constFind(realFolder); it != folders_.constEnd()) return *it;
    Owner o = Owner::None;
    if (samePath(realFolder, programFolder_)) {
        o = Owner::Program;
    } else if (samePath(realFolder, settingsFolder_)) {
        o = Owner::Settings;
    } else {
        // The nearest site's folder that holds it: this site's data folder (its files are
        // judged by their names), or another site's.
        qsizetype nearest = -1;
        if (within(realFolder, dataFolder_)) nearest = dataFolder_.size();
        for (const QString& other : otherSites_)
            if (other.size() > nearest && within(realFolder, other)) {
                nearest = other.size();
                o = Owner::OtherSite;
            }
        if (nearest < 0)
            for (const QString& system : systemFolders())
                if (within(realFolder, system)) o = Owner::System;
    }
    folders_.insert(realFolder, o);
    return o;
}

QString OwnerText(Owner owner) {
    switch (owner) {
        case Owner::None: return QStringLiteral("nobody");
        case Owner::Database: return QStringLiteral("the database");
        case Owner::Settings: return QStringLiteral("the settings");
        case Owner::Log: return QStringLiteral("the logs");
        case Owner::List: return QStringLiteral("the task and store lists");
        case Owner::Program: return QStringLiteral("the programs");
        case Owner::Exchange: return QStringLiteral("the exchange files");
        case Owner::HotKeys: return QStringLiteral("the hot-key sets");
        case Owner::InternalUse: return QStringLiteral("the internal use codes");
        case Owner::System: return QStringLiteral("the system");
        case Owner::OtherSite: return QStringLiteral("another site");
    }
    return {};
}

bool MayTravel(const QString& fileName, Owner own) { return Judge().mayTravel(fileName, own); }

bool Judge::mayTravel(const QString& fileName, Owner own) const {
    const Owner o = ownerOf(fileName);
    return o == Owner::None || o == own;
}

bool LinkStaysIn(const QString& link, const QString& folder, bool subfolders) {
    const QString target = QFileInfo(link).canonicalFilePath();
    if (target.isEmpty() || !QFileInfo(target).isFile()) return false;
    const QString at = QFileInfo(target).path();
    return subfolders ? within(at, folder) : samePath(at, folder);
}

bool IsPortableName(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    if (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' '))) return false;
    for (QChar c : part) {
        switch (c.unicode()) {
        case u'<': case u'>': case u':': case u'"': case u'/': case u'\\': case u'|': case u'?': case u'*': return false;
        default:
            if (c.unicode() < 32) return false;
        }
    }
    // A device name stays the device whatever extension follows it (CON, PRN, AUX, NUL,
    // COM1-9 and LPT1-9, and COM and LPT with a superscript 1, 2 or 3, without regard to
    // case, alone or before a dot; Windows drops blanks before the dot: "CON .txt" is CON).
    if (part.size() < 3) return true;
    const QString f = part.left(3).toCaseFolded();
    const auto device = [&part](qsizetype length) {
        while (length < part.size() && part.at(length) == QLatin1Char(' ')) ++length;
        return part.size() == length || part.at(length) == QLatin1Char('.');
    };
    if (anyOf(f, {"con", "prn", "aux", "nul"}) && device(3)) return false;
    const auto portNumber = [](QChar c) {
        return (c >= QLatin1Char('1') && c <= QLatin1Char('9')) || c == QChar(0x00B9) || c == QChar(0x00B2) ||
               c == QChar(0x00B3);
    };
    if (part.size() >= 4 && anyOf(f, {"com", "lpt"}) && portNumber(part.at(3)) && device(4)) return false;
    return true;
}

bool IsPortableEntry(const QString& entry) {
    for (const QString& part : entry.split(QLatin1Char('/')))
        if (!IsPortableName(part)) return false;
    return true;
}

QString KeptBackText(const QString& path, Owner owner) {
    return QStringLiteral("Skipped [") + path + QStringLiteral("]: a file of ") + OwnerText(owner) +
           QStringLiteral(" never leaves the site");
}

QString OutsideText(const QString& path) { return QStringLiteral("Skipped [") + path + QStringLiteral("]: it leads outside its folder"); }

QString SameNameText(const QString& path, const QString& other) {
    return QStringLiteral("Not sent [") + path + QStringLiteral("]: [") + other +
           QStringLiteral("] of the bundle has its name; the bundle is not made");
}

QString NotPortableText(const QString& path) {
    return QStringLiteral("Skipped [") + path + QStringLiteral("]: not a name every site can keep");
}

}  // namespace pellSiteFiles
