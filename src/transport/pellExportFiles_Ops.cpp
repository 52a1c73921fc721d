#include "transport/pellExportFiles_Ops.h"

#include "common/rk_Ansi.h"
#include "common/rk_DateTime.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/zolError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace pellExportFiles_Ops {

namespace {

void yieldOnce() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QByteArray linesBytes(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += rk_Ansi::encode(l) + "\r\n";
    return out;
}

bool writeList(const QString& listName, const QStringList& lines, QString* error = nullptr) {
    return rk_WorkFiles::SaveOwnList(ListPath(listName), linesBytes(lines), error);
}

// The matches of every pattern in turn: (name) pairs in the order the list takes them.
QStringList matches(const QString& folder, const QString& patterns) {
    QStringList out;
    const QStringList pieces = patterns.split(QLatin1Char(';'));
    for (const QString& raw : pieces) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty()) continue;
        const QStringList names =
            rk_FileSearch::gfa_FindFiles(folder + QDir::separator() + piece);
        for (const QString& n : names) {
            out << n;
            yieldOnce();
        }
    }
    return out;
}

}  // namespace

QString ListPath(const QString& listName) {
    return rk_WorkFiles::OwnListPath(rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + listName);
}

void BuildSendList(const QString& folder, const QString& patterns) {
    rk_WorkFiles::RemoveOwnList(ListPath(kSendList));
    QStringList lines;
    for (const QString& n : matches(folder, patterns)) lines << folder + QDir::separator() + n;
    if (!lines.isEmpty()) writeList(kSendList, lines);
}

QString BuildReceiveList(const QString& folder, const QString& patterns) {
    rk_WorkFiles::RemoveOwnList(ListPath(kReceiveList));
    const QStringList names = matches(folder, patterns);
    if (names.isEmpty()) return {};
    writeList(kReceiveList, names);
    QString result;
    for (const QString& n : names) result += n + QLatin1Char('\r');
    return result;
}

bool ClearKillList() { return writeList(kKillList, {}); }

void AddToKillList(const QString& path) {
    QString error;
    QStringList lines = ReadList(kKillList, &error);
    if (!error.isEmpty()) throw zolRuntimeError(75, QStringLiteral("Path/File access error: ") + error, kKillList);
    lines << path;
    if (!writeList(kKillList, lines, &error))
        throw zolRuntimeError(75, QStringLiteral("Path/File access error: ") + error, kKillList);
}

bool DeleteKillListFiles() {
    QString refused;
    const QStringList paths = ReadList(kKillList, &refused);
    // A list that is not the one this run wrote deletes nothing: its paths may be files
    // that were never sent.
    if (!refused.isEmpty()) return false;
    for (const QString& path : paths) rk_Files::gp_KillIfExists(path);
    return true;
}

bool WriteRemoteFileList(const QStringList& names) {
    rk_WorkFiles::RemoveOwnList(ListPath(kRemoteList));
    if (names.isEmpty()) return true;
    return writeList(kRemoteList, names);
}

QStringList ReadList(const QString& listName, QString* refused) {
    if (refused) refused->clear();
    QString why;
    const std::optional<QByteArray> bytes = rk_WorkFiles::ReadOwnList(ListPath(listName), &why);
    if (!bytes) {
        if (refused) *refused = ListPath(listName) + QStringLiteral(": ") + why;
        return {};
    }
    if (bytes->isEmpty()) return {};
    QStringList lines = rk_Ansi::decode(*bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

QString ZipStoreDigits(const QString& name) {
    const qsizetype at = name.lastIndexOf(QStringLiteral(".ZIP"), -1, Qt::CaseInsensitive);
    if (at < 4) return {};
    return name.mid(at - 4, 4);
}

bool IsFileOfStore(const QString& name, const QString& fourDigits) {
    if (name.startsWith(QStringLiteral("HBXD"), Qt::CaseInsensitive)) return true;
    return !fourDigits.isEmpty() && ZipStoreDigits(name) == fourDigits;
}

namespace {

// A zip's name as its kinds are named: code, the "MMDDhhmm" stamp or none, store, ".ZIP".
const QRegularExpression kZipName(QStringLiteral("^(.+?)(\\d{8})?(\\d{4})(\\.[Zz][Ii][Pp])$"));

// A stamp's minute within a leap year, so that every "MMDD" of a name is a day.
QDateTime stampTime(const QString& mmddhhmm) {
    return QDateTime::fromString(QStringLiteral("2000") + mmddhhmm, QStringLiteral("yyyyMMddhhmm"));
}

}  // namespace

QString FreeZipName(const QString& name, const std::function<bool(const QString& name)>& taken, int step) {
    if (!taken(name)) return name;
    const auto m = kZipName.match(name);
    if (!m.hasMatch()) return {};
    // A plain name takes the stamps from the clock's minute on, whichever way is asked: a
    // later one of its kind never reads as made before one the receiver took.
    const bool plain = m.captured(2).isEmpty();
    if (plain) step = 1;
    QDateTime t = plain ? stampTime(rk_DateTime::gfd_Now().toString(QStringLiteral("MMddhhmm"))).addSecs(-60)
                        : stampTime(m.captured(2));
    if (!t.isValid()) return {};
    for (int i = 0; i < 24 * 60; ++i) {
        // Within the stamp's own year: a stamp never wraps to sort before the kind's others.
        const QDateTime next = t.addSecs(60 * step);
        if (next.date().year() != 2000 && !plain) return {};
        t = next;
        const QString candidate = m.captured(1) + t.toString(QStringLiteral("MMddhhmm")) + m.captured(3) + m.captured(4);
        if (!taken(candidate)) return candidate;
    }
    return {};
}

QString SetAsideZipOf(const QString& name) {
    static const QRegularExpression aside(QStringLiteral("^(.+\\.[Zz][Ii][Pp])\\d{8}OLD$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = aside.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList RestoreSetAsideZips(const QString& folder, const QString& prefix, const QString& store) {
    const QString dir = rk_Files::gfs_AddBackslash(folder);
    QStringList asides;
    for (const QString& n : rk_FileSearch::gfa_FindFiles(dir + prefix + QStringLiteral("*") + store + QStringLiteral(".ZIP*")))
        if (!SetAsideZipOf(n).isEmpty()) asides << n;
    // The latest put aside of a name first: it takes the minute just before that name's
    // own, the earlier ones the minutes before it, so the names sort as the copies came.
    std::sort(asides.begin(), asides.end(), [](const QString& a, const QString& b) {
        const QString za = SetAsideZipOf(a).toUpper(), zb = SetAsideZipOf(b).toUpper();
        if (za != zb) return za < zb;
        return a.right(11).toUpper() > b.right(11).toUpper();
    });
    const auto taken = [&dir](const QString& n) { return rk_Files::gfb_FileExistsFso(dir + n); };
    QStringList given;
    QString lastZip, below;
    for (const QString& n : std::as_const(asides)) {
        const QString zip = SetAsideZipOf(n);
        if (zip.compare(lastZip, Qt::CaseInsensitive) != 0) below = zip;
        lastZip = zip;
        // Counting back from the name it stands before: a copy put aside is older than the
        // one that took its name, whether that one is still here or taken in already.
        const QString freeName =
            FreeZipName(below, [&](const QString& c) { return c.compare(below, Qt::CaseInsensitive) == 0 || taken(c); }, -1);
        if (freeName.isEmpty()) continue;
        if (!rk_Files::gfb_RenameIntoPlace(rk_Files::gfs_RealPath(dir + n), dir + freeName, rk_Files::SaveMode::NoOverwrite))
            continue;
        given << freeName;
        below = freeName;
    }
    return given;
}

QString FindSameZip(const QString& folder, const QString& name, const QString& file) {
    const QString store = ZipStoreDigits(name);
    if (name.size() < 4 || store.isEmpty()) return {};
    const QString dir = rk_Files::gfs_AddBackslash(folder);
    const qint64 size = QFileInfo(file).size();
    // Only the names a road may have given it: its own, and the free names after it (any
    // stamp for a plain name); an older package of the kind is another, whatever its bytes.
    const auto m = kZipName.match(name);
    const QString from = m.hasMatch() ? m.captured(2) : QString();
    const auto mayBeIt = [&](const QString& n) {
        if (n.compare(name, Qt::CaseInsensitive) == 0 || from.isEmpty()) return true;
        const auto c = kZipName.match(n);
        return c.hasMatch() && !c.captured(2).isEmpty() && c.captured(2) > from;
    };
    for (const QString& n : rk_FileSearch::gfa_FindFiles(dir + name.left(4) + QStringLiteral("*") + store + QStringLiteral(".ZIP"))) {
        if (!mayBeIt(n)) continue;
        const QString path = rk_Files::gfs_RealPath(dir + n);
        if (QFileInfo(path).size() == size && rk_Files::gfb_SameBytes(file, path)) return n;
    }
    return {};
}

bool PlaceReceivedZip(const QString& temp, const QString& target, QString* placedAs, QString* error) {
    const QFileInfo t(target);
    const QString dir = rk_Files::gfs_AddBackslash(QDir::toNativeSeparators(t.absolutePath()));
    const auto taken = [&dir](const QString& n) { return rk_Files::gfb_FileExistsFso(dir + n); };
    const QString asideOf = SetAsideZipOf(t.fileName());
    QString name = t.fileName();
    // What is no package (no zip's name) takes its place as it always did.
    if (asideOf.isEmpty() && !name.endsWith(QStringLiteral(".ZIP"), Qt::CaseInsensitive)) {
        QString why;
        if (!rk_Files::gfb_MoveIntoPlace(temp, target, rk_Files::SaveMode::Replace, &why)) {
            if (error) *error = why;
            return false;
        }
        if (placedAs) *placedAs = target;
        return true;
    }
    const auto sameAt = [&](const QString& n) {
        const QString path = rk_Files::gfs_RealPath(dir + n);
        if (!taken(n) || !rk_Files::gfb_SameBytes(temp, path)) return false;
        QFile::remove(temp);
        if (placedAs) *placedAs = path;
        return true;
    };
    if (!asideOf.isEmpty()) {
        // A put-aside copy comes under its own name (the receive-all gives it a zip's name);
        // only when that is taken by another does it take the free zip name before its zip's.
        if (sameAt(name)) return true;
        if (!taken(name)) {
            QString why;
            if (rk_Files::gfb_MoveIntoPlace(temp, target, rk_Files::SaveMode::NoOverwrite, &why)) {
                if (placedAs) *placedAs = target;
                return true;
            }
            if (error) *error = why;
            return false;
        }
        name = FreeZipName(asideOf, [&](const QString& c) { return c.compare(asideOf, Qt::CaseInsensitive) == 0 || taken(c); }, -1);
    }
    if (const QString same = FindSameZip(dir, name.isEmpty() ? asideOf : name, temp); !same.isEmpty()) {
        QFile::remove(temp);
        if (placedAs) *placedAs = dir + same;
        return true;
    }
    QString why;
    for (int tries = 0; !name.isEmpty() && tries < 100; ++tries) {
        const QString path = dir + name;
        if (!taken(name) && rk_Files::gfb_MoveIntoPlace(temp, path, rk_Files::SaveMode::NoOverwrite, &why)) {
            if (placedAs) *placedAs = path;
            return true;
        }
        if (!taken(name)) break;  // the folder refused it, not a name
        name = FreeZipName(name, taken, asideOf.isEmpty() ? 1 : -1);
    }
    if (error) *error = why.isEmpty() ? QStringLiteral("no free name for ") + t.fileName() : why;
    return false;
}

QString PlacedAsText(const QString& name, const QString& placedAs) {
    const QString placed = rk_FileSearch::gfs_NamePart(placedAs);
    if (placed.isEmpty() || placed.compare(name, Qt::CaseInsensitive) == 0) return {};
    return QStringLiteral(" As ") + placed;
}

QString OwnedRemoteTemp(const QString& name) {
    return QStringLiteral("~") + name + QLatin1Char('.') + rk_WorkFiles::OwnerTag() + QStringLiteral(".tmp");
}

bool IsDeadOwnersTemp(const QString& name) {
    if (!name.startsWith(QLatin1Char('~')) || !name.endsWith(QStringLiteral(".tmp"))) return false;
    const QString tag = rk_WorkFiles::TagIn(name);
    return !tag.isEmpty() && !rk_WorkFiles::OwnerLives(tag);
}

}  // namespace pellExportFiles_Ops
