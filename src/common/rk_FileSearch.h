#pragma once
// Directory searches with a file pattern, as the Windows file system answers them:
// "*" and "?" as wildcards, names compared without regard to case, "*.*" for every name.
// Hidden files (on Linux, names beginning with ".") and folders are never returned.
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace rk_FileSearch {

// True when the whole `name` matches the wildcard `spec`.
bool gfb_MatchesSpec(const QString& name, const QString& spec);
// The same test made once for many names: gfb_MatchesSpec builds it anew on every call.
class SpecMatcher {
public:
    explicit SpecMatcher(const QString& spec);
    bool matches(const QString& name) const;

private:
    QRegularExpression re_;
};

// Many short texts in one buffer: a folder of 100,000 names holds their characters and
// two words each, not a string (and its allocation) per name. A view of `at` lasts only
// until the next append.
class PackedNames {
public:
    // The index of the text appended.
    qsizetype append(QStringView text);
    QStringView at(qsizetype i) const {
        const Span& s = spans_[size_t(i)];
        return QStringView(chars_).mid(s.at, s.length);
    }
    qsizetype size() const { return qsizetype(spans_.size()); }
    bool isEmpty() const { return spans_.empty(); }
    void clear();

private:
    struct Span {
        quint32 at, length;
    };
    QString chars_;
    std::vector<Span> spans_;
};

// gfa_FindFiles's names handed to `take` one at a time, in the same order: only their
// characters are held while the folder is read and sorted.
void gp_ForEachFile(const QString& pattern, const std::function<void(const QString& name)>& take);

// True when a file matches `pattern` (as gfa_FindFiles would find one): the folder is read
// only up to the first.
bool gfb_AnyFileMatches(const QString& pattern);

// The names (without folder) of the files matching `pattern`, a folder and a name spec
// ("/srv/zol/IMPORT/ST*0012.ZIP"; no folder: the current one), sorted by name without
// regard to case (names equal but for case: by code unit). Empty when the folder is
// missing or nothing matches, and for a pattern holding a NUL, which no name holds.
QStringList gfa_FindFiles(const QString& pattern);

// The folder part of a pattern or path (up to, not including, its last "/" or "\"),
// and its name part.
QString gfs_FolderPart(const QString& path);
QString gfs_NamePart(const QString& path);

}  // namespace rk_FileSearch
