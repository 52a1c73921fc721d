#pragma once
// Directory searches with a file pattern, as the Windows file system answers them:
// "*" and "?" as wildcards, names compared without regard to case, "*.*" for every name.
// Hidden files (on Linux, names beginning with ".") and folders are never returned.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// The names (without folder) of the files matching `pattern`, a folder and a name spec
// ("/srv/zol/IMPORT/ST*0012.ZIP"; no folder: the current one), sorted by name without
// regard to case (names equal but for case: by code unit). Empty when the folder is
// missing or nothing matches.
QStringList gfa_FindFiles(const QString& pattern);

// The folder part of a pattern or path (up to, not including, its last "/" or "\"),
// and its name part.
QString gfs_FolderPart(const QString& path);
QString gfs_NamePart(const QString& path);

}  // namespace rk_FileSearch
