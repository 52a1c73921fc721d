#include "transport/pellExportFiles_Ops.h"

#include "common/rk_Ansi.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/zolError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

bool writeList(const QString& listName, const QStringList& lines) {
    return rk_Files::gfb_SaveFileAtomic(ListPath(listName), linesBytes(lines));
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
    return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + listName;
}

void BuildSendList(const QString& folder, const QString& patterns) {
    rk_Files::gp_KillIfExists(ListPath(kSendList));
    QStringList lines;
    for (const QString& n : matches(folder, patterns)) lines << folder + QDir::separator() + n;
    if (!lines.isEmpty()) writeList(kSendList, lines);
}

QString BuildReceiveList(const QString& folder, const QString& patterns) {
    rk_Files::gp_KillIfExists(ListPath(kReceiveList));
    const QStringList names = matches(folder, patterns);
    if (names.isEmpty()) return {};
    writeList(kReceiveList, names);
    QString result;
    for (const QString& n : names) result += n + QLatin1Char('\r');
    return result;
}

bool ClearKillList() { return writeList(kKillList, {}); }

void AddToKillList(const QString& path) {
    QStringList lines = ReadList(kKillList);
    lines << path;
    QString error;
    if (!rk_Files::gfb_SaveFileAtomic(ListPath(kKillList), linesBytes(lines), rk_Files::SaveMode::Replace, &error))
        throw zolRuntimeError(75, QStringLiteral("Path/File access error: ") + error, kKillList);
}

void DeleteKillListFiles() {
    for (const QString& path : ReadList(kKillList)) rk_Files::gp_KillIfExists(path);
}

bool WriteRemoteFileList(const QStringList& names) {
    rk_Files::gp_KillIfExists(ListPath(kRemoteList));
    if (names.isEmpty()) return true;
    return writeList(kRemoteList, names);
}

QStringList ReadList(const QString& listName) {
    QFile f(rk_Files::gfs_RealPath(ListPath(listName)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = rk_Ansi::decode(f.readAll()).split(QLatin1Char('\n'));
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

}  // namespace pellExportFiles_Ops
