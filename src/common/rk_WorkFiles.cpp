/*
 * Keeps track of the temporary work, file placements and lists a run makes on disk, so that a
 * later start can finish or remove what a killed run left. Names carry an owner tag, and the sweep
 * leaves alone what belongs to a process that still lives. A run writes the other folders it works
 * in to a journal file, and FinishLeftWork reads the journals of dead owners to learn where to
 * sweep. A placement is bracketed by BeginPlacement and EndPlacement, and its note tells the sweep
 * how far it came. One journal object, guarded by a mutex, also holds the marks by which a run
 * recognises its own lists.
 */
#include "common/rk_WorkFiles.h"

#include "common/rk_Files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rk_WorkFiles {

namespace {

const QString kJournalPrefix = QStringLiteral(".zolwork-");
const QString kPlacingSuffix = QStringLiteral(".placing");
const QString kAsidePrefix = QStringLiteral(".zolreplaced-");

// The kinds of work folders and files the system makes under names of its own: a name
// that starts so and carries a dead owner's tag is work nobody will finish.
const QStringList kWorkPrefixes = {QStringLiteral(".zolunzip-"), QStringLiteral(".zolhotkeys-"),
                                   QStringLiteral(".zolimport-"), QStringLiteral(".zolzip-"),
                                   QStringLiteral(".zoldefl-"),   QStringLiteral(".zolcdir-"),
                                   QStringLiteral("~")};
// Those that older versions made without an owner in the name, left in the data folder by
// a kill; "~" temporaries without one are not judged (other roads hold files so named).
const QStringList kUnownedKinds = {QStringLiteral(".zolunzip-"), QStringLiteral(".zolhotkeys-"),
                                   QStringLiteral(".zolimport-"), QStringLiteral(".zolzip-"),
                                   QStringLiteral(".zoldefl-"),   QStringLiteral(".zolcdir-")};

// What a run's own list was when the run wrote it: the file (device, inode), its size and
// times (a write or a rename over it changes them), and the digest of its bytes.
struct ListMark {
    // Empty when the file was not there, or was no regular file, at the time of marking.
    QByteArray identity;
    // Empty for a list marked by NoteOwnList, which does not see the bytes; ReadOwnList then
    // compares the identity alone.
    QByteArray digest;
};

struct Journal {
    QMutex mutex;
    QString folder;
    // Folders already written to the journal file, so that each gets one line there.
    QSet<QString> noted;
    QHash<QString, ListMark> lists;
};
Journal& journal() {
    static Journal j;
    return j;
}

// The tag in the name gives each process a journal of its own, so two runs sharing a folder do not
// write to the same file.
QString journalPath(const QString& folder) { return QDir(folder).filePath(kJournalPrefix + OwnerTag()); }

// Makes the path absolute and resolves "." and "..", so that different spellings give one key.
// Symbolic links are not followed: a folder reached through a link counts as another one.
QString cleanFolder(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

const QRegularExpression& ownListName() {
    // Matches a name such as "orders.0a1b2cp412.txt": a stem without dots that does not start with
    // "~", the owner tag, and an extension of one to four letters or digits. This must fit what
    // OwnListPath builds, since the sweep removes lists by this pattern.
    static const QRegularExpression re(QStringLiteral("^[^.~][^.]*\\.([0-9a-f]{6}p[0-9]{1,10})\\.[A-Za-z0-9]{1,4}$"));
    return re;
}

// The file as the file system has it now: "" when it is not there.
QByteArray identityOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link put in the list's place gives "" and not
    // the identity of its target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' +
           QByteArray::number(qlonglong(st.st_size)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qlonglong(st.st_ctim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(st.st_ctim.tv_nsec));
#else
    const QFileInfo fi(path);
    if (!fi.isFile()) return {};
    return QByteArray::number(fi.size()) + ':' +
           QByteArray::number(fi.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + ':' +
           QByteArray::number(fi.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
#endif
}

QByteArray digestOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

QString listKey(const QString& path) { return cleanFolder(path); }

bool isPlacementWork(const QString& name) {
    return name.startsWith(QLatin1String(".zolunzip-")) || name.startsWith(QLatin1String(".zolhotkeys-"));
}

// Moves every file under `from` to the same place under `to`, replacing what is there;
// folders are made as needed.
bool moveAllInto(const QString& from, const QString& to, QStringList* faults) {
    bool all = true;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to `from` carries the subfolders over: "a/b.txt" in the work folder
        // lands at "a/b.txt" under `to`.
        const QString target = QDir(to).filePath(base.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // On Unix a rename replaces the target in one step, so a reader sees the old file or the
        // new one. A failure is noted and the loop goes on, leaving that file in the work folder.
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
            all = false;
            if (faults) *faults << target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    return all;
}

bool removeEntry(const QString& path) {
    const QFileInfo fi(path);
    // A link to a folder is removed as a link; going into it would delete the contents of the
    // folder it points to.
    if (fi.isDir() && !fi.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Puts right the placement from `work` (in `folder`) whose note stands: the old set aside
// when that was not done, then every new file into place; what was set aside goes.
bool finishPlacement(const QString& folder, const QString& workName, Swept& s) {
    const QString work = QDir(folder).filePath(workName);
    const QString note = work + kPlacingSuffix;
    QFile f(note);
    QByteArray text;
    if (f.open(QIODevice::ReadOnly)) text = f.readAll().trimmed();
    f.close();
    // With the work folder gone there is nothing left to place, and only the leftovers below are
    // cleared.
    if (QFileInfo(work).isDir()) {
        // The note reads "aside " and a file pattern while old files are still being set aside,
        // and "place" after that. The six characters skipped are the word and its blank: "aside
        // *.dat" gives the pattern "*.dat".
        if (text.startsWith("aside ")) {
            const QString pattern = QString::fromUtf8(text.mid(6)).trimmed();
            const QString old = AsideFolderOf(work);
            QDir().mkpath(old);
            for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
                const QString target = QDir(old).filePath(name);
                if (QFileInfo::exists(target)) continue;  // already aside: the one in the folder is new
                std::rename(QFile::encodeName(QDir(folder).filePath(name)).constData(),
                            QFile::encodeName(target).constData());
            }
        }
        QStringList faults;
        if (!moveAllInto(work, folder, &faults)) {
            s.notRemoved << faults;
            return false;  // the note stays: the next start tries again
        }
    }
    QDir(AsideFolderOf(work)).removeRecursively();
    removeEntry(work);
    QFile::remove(note);
    ++s.placementsFinished;
    return true;
}

// The work in `folder` of owners that no longer run (and, when `unowned`, the kinds older
// versions made without an owner).
void sweepFolder(const QString& folder, bool unowned, Swept& s) {
    QDir dir(folder);
    if (!dir.exists()) return;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Placements under way first: their notes say what is whole.
    for (const QString& name : names) {
        if (!name.endsWith(kPlacingSuffix)) continue;
        const QString workName = name.left(name.size() - kPlacingSuffix.size());
        const QString tag = TagIn(workName);
        // Only the two kinds that place files are finished here, and only for an owner known to be
        // gone: a live run is still moving its own files.
        if (!isPlacementWork(workName) || tag.isEmpty() || OwnerLives(tag)) continue;
        finishPlacement(folder, workName, s);
    }
    // The folder is listed again because finishing placements has added and removed entries since
    // the first listing.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.startsWith(kJournalPrefix) || name.endsWith(kPlacingSuffix)) continue;
        // What a placement set aside and could not put back is the site's to see: it goes
        // only with its placement, finished above.
        if (name.startsWith(kAsidePrefix)) continue;
        bool ours = ownListName().match(name).hasMatch();
        for (const QString& p : kWorkPrefixes) ours = ours || name.startsWith(p);
        if (!ours) continue;
        const QString tag = TagIn(name);
        // Without a tag nobody can be asked whether the owner lives, so such an entry goes only if
        // it is of an older kind and the caller allows it.
        if (tag.isEmpty()) {
            bool old = false;
            for (const QString& p : kUnownedKinds) old = old || name.startsWith(p);
            if (!unowned || !old) continue;
        } else if (OwnerLives(tag)) {
            continue;
        }
        const QString path = dir.filePath(name);
        if (removeEntry(path)) ++s.removed;
        else s.notRemoved << path;
    }
}

}  // namespace

QString OwnerTag() {
    // Worked out once and kept for the life of the process. The form is six hex digits of the host
    // name's hash, "p" and the process id, such as "0a1b2cp412"; TagIn, OwnerLives and ownListName
    // all rely on it.
    static const QString tag = [] {
        const QByteArray host = QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(6);
        return QString::fromLatin1(host) + QLatin1Char('p') + QString::number(QCoreApplication::applicationPid());
    }();
    return tag;
}

QString TagIn(const QString& name) {
    // The tag must stand at the start or after a dot or dash, and be followed by a dot or dash.
    // "orders.0a1b2cp412.txt" yields "0a1b2cp412", but a tag that ends the name is not found.
    static const QRegularExpression re(QStringLiteral("(?:^|[.\\-])([0-9a-f]{6}p[0-9]{1,10})(?=[.\\-])"));
    const QRegularExpressionMatch m = re.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Answers true whenever the tag cannot be judged, because callers delete or finish the work of
// owners reported dead.
bool OwnerLives(const QString& tag) {
    const qsizetype p = tag.indexOf(QLatin1Char('p'));
    // "p" is no hex digit, so the first one in a well-formed tag is the separator after the six
    // digits of the host.
    if (p != 6) return true;
    if (tag.left(6) != OwnerTag().left(6)) return true;  // another machine's
    bool ok = false;
    const qint64 pid = tag.mid(7).toLongLong(&ok);
    if (!ok || pid <= 0) return true;
    if (pid == QCoreApplication::applicationPid()) return true;
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists but belongs
    // to another user, so it counts as living.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    // Here an owner is taken to be alive whatever its process id, so tagged work is not swept on
    // these systems.
    return true;
#endif
}

void SetJournalFolder(const QString& folder) {
    Journal& j = journal();
    QMutexLocker lock(&j.mutex);
    // A blank folder turns the journal off: NoteFolder then returns without writing.
    j.folder = folder.trimmed().isEmpty() ? QString() : cleanFolder(folder);
    // The journal in the new folder has no lines yet, so folders must be noted there afresh.
    j.noted.clear();
}

void NoteFolder(const QString& folder) {
    Journal& j = journal();
    QMutexLocker lock(&j.mutex);
    if (j.folder.isEmpty()) return;
    const QString clean = cleanFolder(folder);
    // The journal's own folder needs no line, since FinishLeftWork sweeps the folder in which it
    // finds the journal.
    if (clean == j.folder || j.noted.contains(clean)) return;
    QFile f(journalPath(j.folder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write(clean.toUtf8() + '\n');
    f.close();
    // Remembered only after the file was opened and written to; when the open fails, the next call
    // for this folder tries again.
    j.noted.insert(clean);
}

void DropJournal() {
    Journal& j = journal();
    QMutexLocker lock(&j.mutex);
    // A list is deleted only while it is still the very file this run marked. One that another
    // writer has replaced or changed since is left in place.
    for (auto it = j.lists.cbegin(); it != j.lists.cend(); ++it)
        if (!it->identity.isEmpty() && identityOf(it.key()) == it->identity) QFile::remove(it.key());
    j.lists.clear();
    if (!j.folder.isEmpty()) QFile::remove(journalPath(j.folder));
    j.noted.clear();
}

QString OwnedTemplate(const QString& folder, const QString& prefix) {
    // Noted before the caller creates anything, so that a kill right after the creation still
    // leaves a trace of the folder.
    NoteFolder(folder);
    // A prefix ".zolzip-" gives ".zolzip-0a1b2cp412-XXXXXX", the X's being the part a
    // temporary-file class fills in. The dash after the tag is needed for TagIn to find it.
    return QDir(folder).filePath(prefix + OwnerTag() + QStringLiteral("-XXXXXX"));
}

QString OwnedTempNameBeside(const QString& path) {
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    NoteFolder(folder);
    for (;;) {
        // For "report.txt" this gives a name like "~report.txt.0a1b2cp412.9f3c.tmp". The "~" and
        // the tag between dots are what the sweep looks for, and a name already in use makes the
        // loop draw another number.
        const QString candidate = folder + QLatin1Char('/') + QLatin1Char('~') + fi.fileName() + QLatin1Char('.') +
                                  OwnerTag() + QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
        if (!QFileInfo::exists(candidate)) return QDir::toNativeSeparators(candidate);
    }
}

QString OwnListPath(const QString& plainPath) {
    const QFileInfo fi(plainPath);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The tag goes before the extension: "orders.txt" becomes "orders.0a1b2cp412.txt". A leading
    // dot does not start an extension, so ".txt" is all stem.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    const QString folder = fi.path();
    NoteFolder(folder);
    return QDir::toNativeSeparators(QDir(folder).filePath(stem + QLatin1Char('.') + OwnerTag() + ext));
}

bool IsOwnListName(const QString& name) { return ownListName().match(name).hasMatch(); }

bool SaveOwnList(const QString& path, const QByteArray& bytes, QString* error) {
    Journal& j = journal();
    {
        QMutexLocker lock(&j.mutex);
        // The old mark goes before the write, so that after a failed save the list no longer
        // counts as this run's.
        j.lists.remove(listKey(path));
    }
    if (!rk_Files::gfb_SaveFileAtomic(path, bytes, rk_Files::SaveMode::Replace, error)) return false;
    QMutexLocker lock(&j.mutex);
    // The identity is read after the save, because the write changes the file's size and times.
    // The mutex is not held during the write itself.
    j.lists.insert(listKey(path), ListMark{identityOf(path), digestOf(bytes)});
    return true;
}

void NoteOwnList(const QString& path) {
    Journal& j = journal();
    QMutexLocker lock(&j.mutex);
    // Takes the file as it stands now for this run's own; a later call replaces the mark. With no
    // file there the identity is empty, and OwnListUnchanged then reports the list as gone.
    j.lists.insert(listKey(path), ListMark{identityOf(path), {}});
}

bool OwnListUnchanged(const QString& path, QString* why) {
    Journal& j = journal();
    ListMark mark;
    {
        QMutexLocker lock(&j.mutex);
        const auto it = j.lists.constFind(listKey(path));
        if (it == j.lists.constEnd()) {
            if (why) *why = QStringLiteral("this run wrote no such list");
            return false;
        }
        // The mark is copied so that the file system is asked after the lock is released.
        mark = *it;
    }
    const QByteArray now = identityOf(path);
    if (now.isEmpty()) {
        if (why) *why = QStringLiteral("the list this run wrote is gone");
        return false;
    }
    if (now != mark.identity) {
        if (why) *why = QStringLiteral("the list was changed by another writer since this run wrote it");
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadOwnList(const QString& path, QString* why) {
    Journal& j = journal();
    QByteArray digest;
    bool written = false;
    {
        QMutexLocker lock(&j.mutex);
        const auto it = j.lists.constFind(listKey(path));
        written = it != j.lists.constEnd();
        if (written) digest = it->digest;
    }
    if (!written) {
        // No mark and no file is an ordinary start and reads as an empty list. A file without a
        // mark was written by someone else, so it is refused and not taken for this run's data.
        if (!QFileInfo::exists(path)) return QByteArray();
        if (why) *why = QStringLiteral("this run wrote no such list");
        return std::nullopt;
    }
    // The lock above must be released by now: OwnListUnchanged takes the same mutex, which is not
    // recursive, and would wait for ever.
    if (!OwnListUnchanged(path, why)) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // The identity was checked before the file was opened; the digest covers the bytes really
    // read, so a change made in between is caught as well.
    if (!digest.isEmpty() && digestOf(bytes) != digest) {
        if (why) *why = QStringLiteral("the list does not hold what this run wrote");
        return std::nullopt;
    }
    return bytes;
}

bool OwnListNoted(const QString& path) {
    Journal& j = journal();
    QMutexLocker lock(&j.mutex);
    // Tells only that a mark exists; the file may have changed or gone since, which is for
    // OwnListUnchanged to say.
    return j.lists.contains(listKey(path));
}

void RemoveOwnList(const QString& path) {
    Journal& j = journal();
    {
        QMutexLocker lock(&j.mutex);
        j.lists.remove(listKey(path));
    }
    QFile::remove(path);
}

bool BeginPlacement(const QString& work, const QString& asidePattern) {
    // The note lies beside the work folder under the same name plus a suffix, which is how the
    // sweep gets from the note to the work.
    QFile f(work + kPlacingSuffix);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = asidePattern.isEmpty() ? QByteArray("place\n") : "aside " + asidePattern.toUtf8() + '\n';
    // Flushing hands the text to the system, so the note outlives a kill of this process. A note
    // that could not be written whole is removed below, and the caller is told by false.
    const bool ok = f.write(text) == text.size() && f.flush();
    f.close();
    if (!ok) QFile::remove(f.fileName());
    return ok;
}

bool PlacementAsideDone(const QString& work) {
    // Written under another name and renamed over the note: it says one thing or the other.
    const QString note = work + kPlacingSuffix, next = note + QStringLiteral(".next");
    QFile f(next);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool ok = f.write("place\n") == 6 && f.flush();
    f.close();
    // The rename happens only after all six bytes of "place" and its line end were written;
    // otherwise the earlier "aside" note stays as it was.
    return ok && std::rename(QFile::encodeName(next).constData(), QFile::encodeName(note).constData()) == 0;
}

// Call this only when every new file is in its place: without the note, a later sweep treats the
// work folder as plain leftovers and deletes it with whatever it still holds.
void EndPlacement(const QString& work) { QFile::remove(work + kPlacingSuffix); }

QString AsideFolderOf(const QString& work) {
    const QFileInfo fi(work);
    const QString name = fi.fileName();
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // Everything after the first dash is kept, so ".zolunzip-0a1b2cp412-Ab12Cd" gives
    // ".zolreplaced-0a1b2cp412-Ab12Cd". The folder can thus be worked out from the work name alone
    // after a restart.
    return QDir(fi.absolutePath()).filePath(kAsidePrefix + name.mid(dash + 1));
}

Swept FinishLeftWork(const QString& dataFolder) {
    Swept s;
    if (dataFolder.trimmed().isEmpty()) return s;
    const QString data = cleanFolder(dataFolder);
    QDir dir(data);
    QStringList folders;
    QStringList journals;
    // Journals are looked for in this folder only, so it must be the one that was given to
    // SetJournalFolder.
    for (const QString& name : dir.entryList({kJournalPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString tag = name.mid(kJournalPrefix.size());
        // The dots around the tag supply the borders TagIn asks for, and the comparison demands
        // that the rest of the name is a tag and nothing more. Journals of live owners are passed
        // over.
        if (TagIn(QLatin1Char('.') + tag + QLatin1Char('.')) != tag || OwnerLives(tag)) continue;
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const QString folder = QString::fromUtf8(line).trimmed(); !folder.isEmpty() && !folders.contains(folder))
                    folders << folder;
        journals << dir.filePath(name);
    }
    // Untagged work of the older kinds is removed in the data folder alone; in the folders named
    // by journals only tagged work is touched.
    sweepFolder(data, true, s);
    for (const QString& folder : folders)
        if (folder != data) sweepFolder(folder, false, s);
    // A journal goes once what it names is finished; one whose work could not all be
    // finished stays for the next start.
    if (s.notRemoved.isEmpty())
        for (const QString& j : journals) QFile::remove(j);
    return s;
}

}  // namespace rk_WorkFiles
