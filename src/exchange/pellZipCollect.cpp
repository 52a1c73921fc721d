// The collection of a zip's files: the names the component or a listed zip's list give, the
// exclusions, the oldest date, and the bundle's rule for what may leave the site.
#include "exchange/pellZipCollect.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "common/rk_FileSearch.h"
#include "exchange/pellLog.h"
#include "exchange/pellSiteFiles.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace pellZip {

namespace {

// The case-folded entry names a zip has taken, one per name whatever its case. Only a
// word of the name's hash and its file's place are kept (a bundle of tens of thousands of
// files must not compare each file with every one before it, nor keep a second copy of
// every name); a hash that matches is checked against the file's own entry name.
class TakenEntries {
public:
    explicit TakenEntries(const FilesToZip& files) : files_(files) {}
    // True when `folded` was not taken yet; it is then taken, as the entry of the file
    // `index` (the next one the zip adds). Else `takenBy` (when given) is the file that has it.
    bool take(const QString& folded, qsizetype index, qsizetype* takenBy = nullptr) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        // The slot comes from the hash's low word, which the slot keeps: the table grows
        // without a name being made again.
        const quint32 tag = quint32(qHash(folded));
        for (size_t at = tag & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[at];
            if (s.file == 0) {
                s = {tag, quint32(index) + 1};
                ++count_;
                return true;
            }
            if (s.tag == tag && files_.entryName(qsizetype(s.file) - 1).toCaseFolded() == folded) {
                if (takenBy) *takenBy = qsizetype(s.file) - 1;
                return false;
            }
        }
    }

private:
    struct Slot {
        quint32 tag = 0, file = 0;  // file: its place + 1; 0 for a free slot
    };
    void grow() {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<size_t>(64, slots_.size() * 2)));
        for (const Slot& s : old) {
            if (s.file == 0) continue;
            size_t at = s.tag & (slots_.size() - 1);
            while (slots_[at].file != 0) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = s;
        }
    }
    const FilesToZip& files_;
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

QString entryNameFor(const QString& path, const QString& basePath, bool preservePaths) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (!preservePaths) return QFileInfo(clean).fileName();
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(basePath));
    if (!base.isEmpty()) {
        const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
        if (clean.startsWith(prefix, Qt::CaseInsensitive)) return clean.mid(prefix.size());
    }
    // Outside the base folder: the path without its root or drive.
    QString rel = clean;
    if (rel.size() >= 2 && rel.at(1) == QLatin1Char(':')) rel = rel.mid(2);
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return rel;
}

}  // namespace

QString FilesToZip::entryName(qsizetype i) const {
    const qint32 own = files_[size_t(i)].entry;
    return own >= 0 ? entries_.at(own) : entryNameFor(path(i), gZip.basePath, gZip.preservePaths);
}

namespace {

// The component's exclusions as patterns of bare names.
Patterns exclusions() {
    QStringList specs;
    for (const QString& spec : gZip.filesToExclude)
        if (!spec.trimmed().isEmpty()) specs << QFileInfo(spec.trimmed()).fileName();
    return Patterns(specs);
}

// The paths of the files under `folder` that `spec` matches, each handed to `take` as it
// is found: the folder's own files in name order, then (with subfolders) each
// subfolder's, the subfolders in name order.
void findRecursive(const QString& folder, const QString& spec, bool subfolders,
                   const std::function<void(const QString&)>& take) {
    rk_FileSearch::gp_ForEachFile(joinPath(folder, spec), [&](const QString& n) { take(joinPath(folder, n)); });
    if (!subfolders) return;
    QStringList dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& d : dirs) findRecursive(joinPath(folder, d), spec, true, take);
}

}  // namespace

FilesToZip collectFiles(const QStringList& skipPaths, bool takeList) {
    FilesToZip out;
    QSet<QString> skipped;
    for (const QString& s : skipPaths) skipped.insert(QFileInfo(s).absoluteFilePath());
    TakenEntries seenEntries(out);
    const Patterns excluding = exclusions();
    // The real folder a file was listed from (its own, or the wildcard's), made once for
    // every file of that folder.
    QString listedFrom, listedFromReal;
    const auto realFolder = [&](const QString& folder) {
        if (folder != listedFrom) {
            listedFrom = folder;
            listedFromReal = QFileInfo(folder).canonicalFilePath();
        }
        return listedFromReal;
    };
    // `from`: the folder the file was listed from; `subfolders`: its sub-folders' files too.
    auto consider = [&](const QFileInfo& fi, const QString& from, bool subfolders) {
        const QString& path = fi.filePath();
        if (skipped.contains(fi.absoluteFilePath())) return;
        const QString entry = entryNameFor(path, gZip.basePath, gZip.preservePaths);
        if (const ListedBundle& bundle = gListedBundle; bundle.judge) {
            const auto leave = [&](const QString& line) {
                pellLog::ShowActivity(line, true);
                ++gListedBundle.keptBack;
            };
            // A link is followed only to a file of the folder it was listed from; a name that
            // is no file (a device, a pipe, a link to nothing) is never read.
            // (The link test first: for a file that is no link its look-up serves the rest.)
            if ((fi.isSymLink() && !pellSiteFiles::LinkStaysIn(path, realFolder(from), subfolders)) || !fi.isFile())
                return leave(pellSiteFiles::OutsideText(path));
            pellSiteFiles::Owner owner = bundle.judge->ownerOfFile(fi);
            // The folders the entry keeps are names at the receiving site too.
            if ((owner == pellSiteFiles::Owner::None || owner == bundle.own) && entry.contains(QLatin1Char('/')))
                owner = bundle.judge->ownerOfEntry(entry.left(entry.lastIndexOf(QLatin1Char('/'))), bundle.own);
            if (owner != pellSiteFiles::Owner::None && owner != bundle.own)
                return leave(pellSiteFiles::KeptBackText(path, owner));
            if (!pellSiteFiles::IsPortableEntry(entry)) return leave(pellSiteFiles::NotPortableText(path));
        } else if (!fi.isFile()) {
            return;
        }
        if (!excluding.empty() && excluding.anyMatches(fi.fileName())) {
            events().fileSkipping(entry, QStringLiteral("(excluded)"));
            return;
        }
        if (fi.lastModified() < gZip.minimumDate) {
            events().fileSkipping(entry, QStringLiteral("(older than ") +
                                             gZip.minimumDate.toString(QStringLiteral("M/d/yyyy")) +
                                             QLatin1Char(')'));
            return;
        }
        qsizetype takenBy = -1;
        if (!seenEntries.take(entry.toCaseFolded(), out.size(), &takenBy)) {
            // The same file listed twice goes once, and so does a name of one folder in other
            // letters (one file at a Windows site); another folder's file of its name is named.
            const QFileInfo first(takenBy >= 0 ? out.path(takenBy) : QString());
            if (gListedBundle.judge && takenBy >= 0 && first.canonicalFilePath() != fi.canonicalFilePath() &&
                QFileInfo(first.absolutePath()).canonicalFilePath() != QFileInfo(fi.absolutePath()).canonicalFilePath()) {
                pellLog::ShowActivity(pellSiteFiles::SameNameText(path, out.path(takenBy)), true);
                ++gListedBundle.sameName;
            }
            return;
        }
        const qsizetype s = lastSep(path);
        out.add(QStringView(path).left(s + 1), QStringView(path).mid(s + 1), fi.size());
    };
    const QString cleanBase = QDir::cleanPath(QDir::fromNativeSeparators(gZip.basePath)) + QLatin1Char('/');
    const auto take = [&](QString path) {
        // A name holding a NUL (a damaged list's line) names no file: the system would read
        // it as a name cut short there, and a folder so cut as its parent, without end.
        if (path.trimmed().isEmpty() || path.contains(QChar(0))) return;
        if (!QDir::isAbsolutePath(QDir::fromNativeSeparators(path))) path = joinPath(gZip.basePath, path);
        const qsizetype s = lastSep(path);
        const QString folder = s < 0 ? QStringLiteral(".") : path.left(s);
        const QString name = s < 0 ? path : path.mid(s + 1);
        if (!hasWildcard(name)) {
            // A name kept with its path below the base folder was listed from that folder's
            // tree; any other from its own folder.
            const bool inBase = gZip.preservePaths && !gZip.basePath.isEmpty() &&
                                QDir::cleanPath(QDir::fromNativeSeparators(path)).startsWith(cleanBase);
            const QString from = inBase ? gZip.basePath : folder;
            // The name as given is nearly always the file's own: one look-up serves both
            // the test and the file's size and time; only a miss looks for it without
            // regard to case.
            const QFileInfo given(path);
            if (given.isFile()) {
                consider(given, from, inBase);
            } else if (auto found = findPathNoCase(path)) {
                consider(QFileInfo(*found), from, inBase);
            }
            return;
        }
        const QString root = folder.isEmpty() ? QStringLiteral("/") : folder;
        findRecursive(root, name, gZip.includeSubfolders,
                      [&](const QString& p) { consider(QFileInfo(p), root, gZip.includeSubfolders); });
    };
    if (takeList && gListItems) {
        // A listed zip's names, read from its list one at a time.
        for (QString item; gListItems(item);) take(std::move(item));
        return out;
    }
    QStringList items = takeList ? std::exchange(gZip.filesToProcess, {}) : gZip.filesToProcess;
    // A used-up name goes as soon as its file is collected.
    for (QString& item : items) take(takeList ? std::exchange(item, {}) : item);
    return out;
}

}  // namespace pellZip
