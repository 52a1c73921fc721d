#include "common/rk_FileSearch.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>

namespace rk_FileSearch {

namespace {

// No file's or folder's name holds a NUL: the system's file functions end a name there, and
// a folder so named would be read as another one (its parent, for "folder/<NUL>").
bool namesNoFile(const QString& pattern) { return pattern.contains(QChar(0)); }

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

qsizetype PackedNames::append(QStringView text) {
    spans_.push_back({quint32(chars_.size()), quint32(text.size())});
    chars_.append(text);
    return qsizetype(spans_.size()) - 1;
}

void PackedNames::clear() {
    chars_ = QString();
    spans_ = {};
}

bool gfb_AnyFileMatches(const QString& pattern) {
    if (namesNoFile(pattern)) return false;
    QString folder = gfs_FolderPart(pattern);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    const QRegularExpression re = specRegex(gfs_NamePart(pattern));
    QDirIterator it(folder, QDir::Files | QDir::System);
    while (it.hasNext())
        if (re.match(it.nextFileInfo().fileName()).hasMatch()) return true;
    return false;
}

void gp_ForEachFile(const QString& pattern, const std::function<void(const QString& name)>& take) {
    if (namesNoFile(pattern)) return;
    QString folder = gfs_FolderPart(pattern);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    const QRegularExpression re = specRegex(gfs_NamePart(pattern));
    // Names only, as the folder gives them: a listing of the folder would hold a file
    // information record for each of its files, half a kilobyte a file of a folder of
    // 100,000, where only the matching names are wanted.
    PackedNames names;
    QDirIterator it(folder, QDir::Files | QDir::System);
    while (it.hasNext()) {
        const QString n = it.nextFileInfo().fileName();
        if (re.match(n).hasMatch()) names.append(n);
    }
    std::vector<quint32> order(size_t(names.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = quint32(i);
    std::sort(order.begin(), order.end(), [&names](quint32 x, quint32 y) {
        const QStringView a = names.at(x), b = names.at(y);
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const quint32 i : order) take(names.at(i).toString());
}

QStringList gfa_FindFiles(const QString& pattern) {
    QStringList out;
    gp_ForEachFile(pattern, [&out](const QString& name) { out << name; });
    return out;
}

}  // namespace rk_FileSearch
