#include "common/rk_FileSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>

namespace rk_FileSearch {

namespace {

qsizetype lastSep(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\')) return i;
    return -1;
}

// "*" and "?" only: every other character stands for itself (brackets included).
QRegularExpression specRegex(const QString& specIn) {
    QString spec = specIn;
    if (spec == QLatin1String("*.*")) spec = QStringLiteral("*");
    QString re = QStringLiteral("\\A");
    for (const QChar c : spec) {
        if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QStringLiteral("\\z");
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace

bool gfb_MatchesSpec(const QString& name, const QString& spec) { return specRegex(spec).match(name).hasMatch(); }

SpecMatcher::SpecMatcher(const QString& spec) : re_(specRegex(spec)) {}

bool SpecMatcher::matches(const QString& name) const { return re_.match(name).hasMatch(); }

QString gfs_FolderPart(const QString& path) {
    const qsizetype s = lastSep(path);
    if (s < 0) return {};
    if (s == 0) return path.left(1);
    return path.left(s);
}

QString gfs_NamePart(const QString& path) { return path.mid(lastSep(path) + 1); }

QStringList gfa_FindFiles(const QString& pattern) {
    QString folder = gfs_FolderPart(pattern);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    const QRegularExpression re = specRegex(gfs_NamePart(pattern));
    QStringList out;
    // Names only, as the folder gives them: a listing of the folder would hold a file
    // information record for each of its files, half a kilobyte a file of a folder of
    // 100,000, where only the matching names are wanted.
    QDirIterator it(folder, QDir::Files | QDir::System);
    while (it.hasNext()) {
        QString n = it.nextFileInfo().fileName();
        if (re.match(n).hasMatch()) out << std::move(n);
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

}  // namespace rk_FileSearch
