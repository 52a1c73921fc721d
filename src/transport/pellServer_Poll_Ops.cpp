#include "transport/pellServer_Poll_Ops.h"

#include "common/rk_Ansi.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "transport/pellExportFiles_Ops.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pellServer_Poll_Ops {

namespace {

Hooks gHooks;
std::function<QTime()> gClock;

bool cancelled() { return gHooks.cancelled && gHooks.cancelled(); }
void yieldOnce() {
    if (gHooks.yield) gHooks.yield();
    else QCoreApplication::processEvents();
}
void activity(const QString& text, bool indent, bool logged) {
    if (gHooks.activity) gHooks.activity(text, indent, logged);
}
QTime now() { return gClock ? gClock() : rk_DateTime::gft_Time(); }

QString hhmm(const QTime& t) { return t.toString(QStringLiteral("hh:mm")); }

// The name without its ".ZIP" (in any case); "" when it does not end so.
QString zipBase(const QString& name) {
    if (!name.endsWith(QStringLiteral(".ZIP"), Qt::CaseInsensitive)) return {};
    return name.left(name.size() - 4);
}

}  // namespace

QTime ReadClockTime(const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* f : {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP", "h:mmAP", "hh:mm", "HHmm"}) {
        const QTime v = QLocale::c().toTime(t, QString::fromLatin1(f));
        if (v.isValid()) return v;
    }
    return {};
}

void SetHooks(Hooks hooks) { gHooks = std::move(hooks); }
void SetClockForTests(std::function<QTime()> clock) { gClock = std::move(clock); }
void reset() {
    gHooks = Hooks{};
    gClock = {};
}

QString CopyListPath(const QString& taskCode) {
    return rk_WorkFiles::OwnListPath(rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + taskCode +
                                     QStringLiteral(".SND"));
}

QString BuildCopyList(const QString& taskCode, const QString& prefix, const QString& folder, const QString& store) {
    const QString list = CopyListPath(taskCode);
    rk_WorkFiles::RemoveOwnList(list);
    const QStringList names =
        rk_FileSearch::gfa_FindFiles(rk_Files::gfs_AddBackslash(folder) + prefix + QStringLiteral("*") + store + QStringLiteral(".ZIP"));
    if (names.isEmpty()) return {};
    QByteArray bytes;
    for (const QString& n : names) bytes += rk_Ansi::encode(n) + "\r\n";
    if (!rk_WorkFiles::SaveOwnList(list, bytes)) return {};
    return list;
}

bool CopyFile(const QString& /*taskCode*/, const QString& source, const QString& target, QString* error, bool replace) {
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString from = rk_Files::gfs_RealPath(source);
    if (!QFileInfo(from).isFile()) return fail(QStringLiteral("not a file"));
    const QString folder = QFileInfo(target).absolutePath();
    if (const QString why = rk_Files::gfs_FolderUnreachable(folder); !why.isEmpty())
        return fail(folder + QStringLiteral(": ") + why);
    if (!replace && QFileInfo::exists(rk_Files::gfs_RealPath(target)))
        return fail(QStringLiteral("the folder holds one of that name"));
    // A copy of this zip that a killed run left half made is never taken by the receiver.
    rk_Files::gp_RemoveStaleTempsBeside(target);
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(target);
    QString why;
    if (!rk_Files::gfb_CopyFileData(from, temp, &why)) return fail(why);
    if (!rk_Files::gfb_MoveIntoPlace(temp, target, replace ? rk_Files::SaveMode::Replace : rk_Files::SaveMode::NoOverwrite,
                                     &why)) {
        QFile::remove(temp);
        return fail(why);
    }
    return true;
}

namespace {

// Whether two folders are one (the same device and inode, as a link or a second mount
// makes them), or their real paths agree.
bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && ca == cb) return true;
#ifdef Q_OS_UNIX
    struct stat sa {}, sb {};
    if (::stat(rk_Files::gfs_NativeName(a).constData(), &sa) == 0 && ::stat(rk_Files::gfs_NativeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return false;
}

// Why the task cannot copy between the two folders ("" when it can): a folder it cannot
// reach or write (the export folder loses what was sent, the import folder gains it), or
// one folder given for both, where a copy would land on the very file it copies.
QString folderFault(const Side& side, const QString& exportFolder, const QString& importFolder) {
    const auto fault = [](const QString& what, const QString& folder) -> QString {
        QString why = rk_Files::gfs_FolderUnreachable(folder);
        if (!why.isEmpty()) return what + QStringLiteral(" [") + folder + QStringLiteral("] Cannot Be Reached (") + why + QLatin1Char(')');
        why = rk_Files::gfs_FolderWriteFailure(folder);
        if (!why.isEmpty()) return what + QStringLiteral(" [") + folder + QStringLiteral("] Cannot Be Written (") + why + QLatin1Char(')');
        return {};
    };
    if (QString why = fault(QStringLiteral("Export Folder"), exportFolder); !why.isEmpty()) return why;
    if (QString why = fault(QStringLiteral("Folder"), importFolder); !why.isEmpty()) return why;
    if (sameFolder(exportFolder, importFolder))
        return QStringLiteral("Export Folder [") + exportFolder + QStringLiteral("] Is Also The Import Folder of ") +
               side.where.trimmed() + QStringLiteral(" - Nothing Copied, Nothing Removed");
    return {};
}

}  // namespace

CopyResult CopyStoreFiles(const Side& side, const QString& exportFolder, const QString& importFolder,
                          const QString& store) {
    CopyResult r;
    // Said once, by the folder and the reason, and no zip is tried.
    if (const QString why = folderFault(side, exportFolder, importFolder); !why.isEmpty()) {
        activity(QStringLiteral("Unable To Copy To ") + side.where.trimmed() + QStringLiteral(": ") + why, true, true);
        r.folderFailed = true;
        return r;
    }
    const QString list = BuildCopyList(side.taskCode, side.prefix, exportFolder, store);
    if (list.isEmpty()) return r;
    QStringList names;
    QString listWhy;
    const std::optional<QByteArray> listed = rk_WorkFiles::ReadOwnList(list, &listWhy);
    // A list that is not what this run wrote copies nothing: a name another run put there
    // could be another store's zip.
    if (!listed) {
        activity(QStringLiteral("Unable To Copy To ") + side.where.trimmed() + QStringLiteral(": Copy List [") + list +
                     QStringLiteral("] Not As Written (") + listWhy + QStringLiteral(")"),
                 true, true);
        r.failed = 1;
        return r;
    }
    for (const QByteArray& line : listed->split('\n')) {
        const QString name = rk_Ansi::decode(line.trimmed());
        if (!name.isEmpty()) names << name;
    }
    r.listed = int(names.size());
    // Exactly what was sent leaves the export folder: the zip and the exchange file of its
    // base name. A put-aside "...ZIP<stamp>OLD" of the same base was not sent and stays for
    // the site to deal with.
    const auto removeSent = [&exportFolder](const QString& name) {
        rk_Files::gp_KillIfExists(rk_Files::gfs_RealPath(exportFolder + name));
        const QString base = zipBase(name);
        if (!base.isEmpty()) rk_Files::gp_KillIfExists(rk_Files::gfs_RealPath(exportFolder + base + QStringLiteral(".EXP")));
    };
    const auto taken = [&importFolder](const QString& n) { return rk_Files::gfb_FileExistsFso(importFolder + n); };
    for (const QString& name : names) {
        if (side.yields) yieldOnce();
        if (cancelled()) {
            r.canceled = true;
            break;
        }
        activity(QStringLiteral("Copying ") + name + QStringLiteral(" To ") + side.where, false, false);
        const QString source = exportFolder + name;
        // The very zip, byte for byte, under its name or the one it took: a run stopped
        // between the copy and removing its own copy delivered it. Copied again, it would
        // come a second time.
        if (const QString same = pellExportFiles_Ops::FindSameZip(importFolder, name, rk_Files::gfs_RealPath(source));
            !same.isEmpty()) {
            activity(QStringLiteral("Copied ") + name + QStringLiteral(" To ") + side.where +
                         QStringLiteral(" Before - The Copy Here Removed"),
                     true, true);
            ++r.copied;
            removeSent(name);
            continue;
        }
        // A whole set takes the place of its unimported older copy (which it holds all of);
        // any other zip whose name waits there takes the next free name, so both are taken.
        const bool prior = taken(name);
        const bool replace = prior && side.replacesUnimported && side.replacesUnimported(name);
        QString target = name;
        if (prior && !replace) {
            target = pellExportFiles_Ops::FreeZipName(name, taken);
            if (target.isEmpty()) {
                activity(QStringLiteral("Prior Export [") + name + QStringLiteral("] Not Imported At ") + side.where, true, true);
                ++r.prior;
                if (side.yields) yieldOnce();
                continue;
            }
            activity(QStringLiteral("Prior Export [") + name + QStringLiteral("] Not Imported At ") + side.where +
                         QStringLiteral(" - Copied As [") + target + QLatin1Char(']'),
                     true, true);
            ++r.renamed;
        }
        if (replace)
            activity(QStringLiteral("Prior Export [") + name + QStringLiteral("] Not Imported At ") + side.where +
                         QStringLiteral(" - Replaced by the Newer Set"),
                     true, true);
        QString why;
        if (!CopyFile(side.taskCode, source, importFolder + target, &why, replace)) {
            activity(QStringLiteral("Unable To Copy: ") + source + QStringLiteral(" To ") + importFolder +
                         QStringLiteral(" (") + why + QStringLiteral(")"),
                     true, true);
            ++r.failed;
            continue;
        }
        activity(QStringLiteral("Copied ") + name + QStringLiteral(" To ") + side.where, true, true);
        ++r.copied;
        if (replace) ++r.replaced;
        removeSent(name);
        if (side.yields) yieldOnce();
    }
    return r;
}

bool WaitUntilClock(const QString& time, const ClockWait& wait) {
    if (time.trimmed().isEmpty()) return true;
    const QTime end = ReadClockTime(time);
    if (!end.isValid()) return true;
    const auto clock = [&wait] { return wait.now ? wait.now() : rk_DateTime::gft_Time(); };
    const QString endText = hhmm(end);
    const QTime start = clock();
    if (hhmm(start) < endText && wait.announce) wait.announce(QLocale::c().toString(end, QStringLiteral("h:mm AP")));
    // The wait's own time-out: the minutes to the end time and one more, in case the
    // clock is set back meanwhile.
    const qint64 limitMs = (qint64(start.secsTo(end)) + 60) * 1000;
    QElapsedTimer guard;
    guard.start();
    QString current;
    do {
        current = hhmm(clock());
        if (wait.cancelled && wait.cancelled()) return false;
        QThread::msleep(100);
        if (wait.yield) wait.yield();
        else QCoreApplication::processEvents();
    } while (current < endText && guard.elapsed() < limitMs);
    return true;
}

bool WaitUntilEndTime(const QString& endTime) {
    ClockWait w;
    w.now = now;
    w.cancelled = cancelled;
    w.yield = yieldOnce;
    w.announce = [](const QString& at) { activity(QStringLiteral("Waiting for ") + at + QStringLiteral("..."), false, false); };
    return WaitUntilClock(endTime, w);
}

}  // namespace pellServer_Poll_Ops
