#include "exchange/pellZipList.h"

#include "common/rk_FileSearch.h"

#include <algorithm>

namespace pellMain {

QStringList gaZipFiles{QString()};

bool ListImportZipFiles(const QString& patternIn) {
    gaZipFiles = QStringList{QString()};
    QString pattern = patternIn;
    if (!pattern.toUpper().contains(QLatin1String(".ZIP"))) pattern += QStringLiteral(".ZIP");
    QStringList names = rk_FileSearch::gfa_FindFiles(pattern);
    if (names.isEmpty()) return false;
    // Ascending, code unit by code unit: the stamp MMDDhhmm puts older zips first.
    std::sort(names.begin(), names.end());
    gaZipFiles = names;
    // The last slot repeats the first name of a directory search, which lists in name order.
    gaZipFiles << names.first();
    return true;
}

}  // namespace pellMain
