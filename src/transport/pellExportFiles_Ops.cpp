#include "transport/pellExportFiles_Ops.h"

#include "common/rk_Ansi.h"
#include "common/rk_FileSearch.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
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

}  // namespace pellExportFiles_Ops
