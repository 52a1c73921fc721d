#pragma once
// The import modules' list of the zips waiting in an import folder.
#include <QString>
#include <QStringList>

namespace pellMain {

// Slots 0..n-1: the names (no folder) of the n matching zips in ascending order
// (code unit by code unit); slot n: the first of them again, which the import loops
// pass over once its file is gone. No match: one blank slot.
extern QStringList gaZipFiles;

// Fills gaZipFiles with the zips matching `pattern` (folder, code, "*", store; ".ZIP"
// appended when the upper-cased pattern holds none), names matched without regard to
// case. True when at least one zip matched.
bool ListImportZipFiles(const QString& pattern);

}  // namespace pellMain
