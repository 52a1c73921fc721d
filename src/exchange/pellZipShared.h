#pragma once
// What the parts of the zip module share: the component's settings kept between calls, the
// events, the small path helpers and a job's result. Only the module's own sources include it.
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "exchange/pellCompression.h"
#include "exchange/pellSiteFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace pellZip {

pellZipEvents& events();

QDateTime now();

// The data folder of this workstation.
QString dataFolder();

QDateTime defaultMinimumDate();

// The settings of the one zip component, kept between calls as the component keeps
// them: a set of the files to process replaces the list, an add extends it.
struct ZipComponent {
    QString basePath;
    bool preservePaths = false;
    bool includeSubfolders = false;
    QStringList filesToProcess;
    QStringList filesToExclude;
    QDateTime minimumDate = defaultMinimumDate();
};
extern ZipComponent gZip;
// The folder a listed zip's kept paths are relative to, while ZipListedFiles runs.
extern QString gListPathsBase;
// While ZipListedFiles runs: the next name of its list, read from the list file, which a
// listed zip collects in place of the component's list of files (empty: none).
extern std::function<bool(QString&)> gListItems;
// While ZipListedFiles runs: the rule of a bundle of ordinary files, which every bundle of
// either side goes through. Nothing of the site's own leaves (pellSiteFiles: its database,
// settings, logs, lists, programs, exchange files; the system's files, another site's),
// no link is followed out of the folder it was listed from, and no name goes that a site
// on Windows could not keep (the receiving site would refuse the whole bundle). Each file
// left behind is named in the log.
struct ListedBundle {
    const pellSiteFiles::Judge* judge = nullptr;  // nullptr: no listed zip runs
    pellSiteFiles::Owner own = pellSiteFiles::Owner::None;
    qsizetype keptBack = 0;
    // Files whose entry name another file of the bundle has: one of them would stand for
    // both at the receiver, so the bundle is not made.
    qsizetype sameName = 0;
};
extern ListedBundle gListedBundle;
// While a listed zip runs: the files of the package of its name that was put aside, never
// collected (each its path and its name in that package). They go with the new package,
// each unless the new one carries a file of its name (the newer then stands).
struct CarriedFile {
    QString path, entry;
};
extern const std::vector<CarriedFile>* gCarried;

inline bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

inline qsizetype lastSep(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSep(path.at(i))) return i;
    return -1;
}

inline QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (isSep(folder.back())) return folder + name;
    return folder + QLatin1Char('/') + name;
}

inline bool hasWildcard(const QString& s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// Wildcard patterns made once for every name of a zip.
class Patterns {
public:
    explicit Patterns(const QStringList& specs) {
        for (const QString& spec : specs) matchers_.emplace_back(spec.trimmed());
    }
    bool empty() const { return matchers_.empty(); }
    bool anyMatches(const QString& name) const {
        return std::any_of(matchers_.begin(), matchers_.end(),
                           [&name](const rk_FileSearch::SpecMatcher& m) { return m.matches(name); });
    }

private:
    std::vector<rk_FileSearch::SpecMatcher> matchers_;
};

// The existing file (not a folder) of that path, its name matched without regard to case.
inline std::optional<QString> findPathNoCase(const QString& path) {
    const QString found = rk_Files::gfs_FindNoCase(path);
    if (found.isEmpty() || !QFileInfo(found).isFile()) return std::nullopt;
    return found;
}

inline std::optional<QString> findFileNoCase(const QString& folder, const QString& name) {
    return findPathNoCase(joinPath(folder, name));
}

inline QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

// Result codes of the component: 0 success, anything else an error or warning.
enum ZipResult : int {
    kOk = 0,
    kNothingToDo = 1,
    kWriteFailed = 2,
    kTargetExists = 3,
    kOpenFailed = 4,
    kReadFailed = 5,
    kEntriesRefused = 6,
    kTooLarge = 7,
};

struct JobResult {
    int code = kOk;
    QString text;
    int fileCount = 0;
};

void completeJob(const JobResult& r);

// libzip's guess of a name without the UTF-8 flag: printable ASCII (and tab, CR, LF) or
// well-formed UTF-8 is taken as it is, anything else as code page 437.
enum class NameKind { Ascii, Utf8, Cp437 };
NameKind guessName(const QByteArray& name);

}  // namespace pellZip
