/*
 * Turns the tagged lines of STORES.PTH into records, answers which folder belongs to a store, and
 * writes the whole file back from the records or from an editor grid. Both lookups and
 * FillStorePathsGrid read the file again through StoreDefautls_wFile_populate, which replaces
 * gaStorePaths, so edits made to that list must go out through SaveStorePaths before the next such
 * call. ReadStorePaths does the parsing and leaves the shared state alone. Both save routines end
 * in writeLines, which checks the text before it touches the file.
 */
#include "transport/rk_Stores_Path.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Messages.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "station/clsDataPath.h"

#include <QFile>

#include <algorithm>

StorePathsMemoryGrid::StorePathsMemoryGrid(int rows, int cols) : cols_(cols) { setRows(rows); }

// Rows are cut or added at the bottom, so the rows that stay keep their text. A new row gets cols_
// empty strings at once because text and setText index into it directly.
void StorePathsMemoryGrid::setRows(int rows) {
    while (cells_.size() > rows) cells_.removeLast();
    while (cells_.size() < rows) {
        QStringList row;
        for (int c = 0; c < cols_; ++c) row << QString();
        cells_ << row;
    }
}

void StorePathsMemoryGrid::sortByFirstColumn() {
    if (cells_.size() < 3) return;
    // The order is by characters, so "0009" comes before "0012" but "12" before "9"; rows with
    // equal store text keep their places.
    std::stable_sort(cells_.begin() + 1, cells_.end(),
                     [](const QStringList& a, const QStringList& b) { return a.at(0) < b.at(0); });
}

namespace rk_Stores_Path {

QList<StorePathRecord> gaStorePaths{StorePathRecord{}, StorePathRecord{}};
StorePathRecord goStorePath;

namespace {

const QString kTags[4] = {QStringLiteral("[STORE]"), QStringLiteral("[DATAPATH]"), QStringLiteral("[EXPORTPATH]"),
                          QStringLiteral("[IMPORTPATH]")};

QString tagValue(const QString& line, const QString& tag) {
    return rk_Text::gfs_ValueAfterKey(line, tag, QStringLiteral("["));
}

// Stores compare by the number their text starts with; a text beyond the range of a
// number counts as no store (0).
double storeValue(const QString& store) {
    try {
        return rk_Conv::Val(store);
    } catch (const zolRuntimeError&) {
        return 0;
    }
}

bool writeLines(const QStringList& lines, QString* error) {
    // Every line is checked and encoded in memory first, so a refusal at any line leaves the file
    // on disk as it was. An empty list writes an empty file, which ReadStorePaths then treats like
    // a missing one.
    QByteArray bytes;
    for (const QString& l : lines) {
        // A folder saved with a "?" for a letter is a folder no night finds.
        if (const QString lost = rk_Ansi::uncarried(l); !lost.isEmpty()) {
            if (error) *error = QStringLiteral("a folder holds letters the file cannot keep (") + lost + QLatin1Char(')');
            return false;
        }
        bytes += rk_Ansi::encode(l) + "\r\n";
    }
    return rk_Files::gfb_SaveFileAtomic(StorePathsFile(), bytes, rk_Files::SaveMode::Replace, error);
}

QString lineOf(const StorePathRecord& r) {
    return kTags[0] + r.Store + QLatin1Char(' ') + kTags[1] + r.DataPath + QLatin1Char(' ') + kTags[2] +
           r.ExportPath + QLatin1Char(' ') + kTags[3] + r.ImportPath + QLatin1Char(' ');
}

}  // namespace

QString StorePathsFile() { return rk_Files::gfs_AddBackslash(goDataPath().DataPath()) + kFileName; }

std::optional<QList<StorePathRecord>> ReadStorePaths() {
    const QString path = StorePathsFile();
    if (!rk_Files::gfb_FileExistsFso(path)) return std::nullopt;
    QFile f(rk_Files::gfs_RealPath(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    f.close();
    if (bytes.isEmpty()) return std::nullopt;
    QStringList lines = rk_Ansi::decode(bytes).split(QLatin1Char('\n'));
    // The line end after the last line leaves an empty piece behind the split: "a\r\nb\r\n" gives
    // "a\r", "b\r" and "". Kept, it would become an entry without a store.
    if (lines.last().isEmpty()) lines.removeLast();
    QList<StorePathRecord> rows;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        StorePathRecord r;
        try {
            r.Store = tagValue(line, kTags[0]);
            r.DataPath = tagValue(line, kTags[1]);
            r.ExportPath = tagValue(line, kTags[2]);
            r.ImportPath = tagValue(line, kTags[3]);
        } catch (const zolRuntimeError& e) {
            // A line too long for the tag rule names no store: the others still serve.
            rk_Messages::gfs_ReportUnreadableLine(path, n + 1, e.description());
            continue;
        }
        // Import is settled before export so that the data folder can reach both: with only D:\S12
        // given as data folder, import takes it and export then takes it from import.
        if (r.ImportPath.trimmed().isEmpty()) r.ImportPath = r.DataPath;
        if (r.ExportPath.trimmed().isEmpty()) r.ExportPath = r.ImportPath;
        rows << r;
    }
    return rows;
}

bool StoreDefautls_wFile_populate() {
    // Cleared before the read, so a failed read leaves one blank entry and not the stores of an
    // earlier read.
    gaStorePaths = {StorePathRecord{}, StorePathRecord{}};
    const auto rows = ReadStorePaths();
    if (!rows) return false;
    // Slot 0 stays a blank filler, which puts the first row read at index 1; three rows give a
    // size of 4.
    gaStorePaths = {StorePathRecord{}};
    gaStorePaths << *rows;
    return true;
}

QString GetStoreDataPath(const QString& store, const QString& defaultPath) {
    if (!StoreDefautls_wFile_populate()) {
        // Only DataPath is replaced here; the other fields of goStorePath keep what was set
        // before.
        goStorePath.DataPath = defaultPath;
        return defaultPath;
    }
    const double want = storeValue(store);
    for (qsizetype i = 1; i < gaStorePaths.size(); ++i)
        if (storeValue(gaStorePaths.at(i).Store) == want) {
            goStorePath = gaStorePaths.at(i);
            return goStorePath.DataPath;
        }
    return goStorePath.DataPath;
}

QString GetStoreDataPathFwr(const QString& store, const QString& defaultPath) {
    if (!StoreDefautls_wFile_populate()) return defaultPath;
    const double want = storeValue(store);
    // A listed store whose data folder is blank gives "" too, so the caller cannot tell it from a
    // store that is not listed.
    for (qsizetype i = 1; i < gaStorePaths.size(); ++i)
        if (storeValue(gaStorePaths.at(i).Store) == want) return gaStorePaths.at(i).DataPath;
    return {};
}

bool FillStorePathsGrid(StorePathsGrid& grid) {
    if (!StoreDefautls_wFile_populate()) return false;
    grid.setRows(int(gaStorePaths.size()));  // the entries and the header row
    int row = 0;
    for (qsizetype i = 1; i < gaStorePaths.size(); ++i) {
        const StorePathRecord& r = gaStorePaths.at(i);
        // An empty folder and a single blank both fail this test, since neither sorts after " ".
        // Because row counts apart from i, skipped entries leave no gap: the unused rows gather at
        // the bottom.
        if (!(r.DataPath > QStringLiteral(" "))) continue;
        ++row;
        // The zero padding (12 becomes 0012) makes the text order of sortByFirstColumn agree with
        // the numeric order for stores of up to four digits.
        grid.setText(row, 0, rk_Conv::FormatText(r.Store, u"000#"));
        grid.setText(row, 1, r.DataPath.trimmed());
        grid.setText(row, 2, r.ExportPath.trimmed());
        grid.setText(row, 3, r.ImportPath.trimmed());
    }
    return row > 0;
}

bool SaveStorePathsFromGrid(StorePathsGrid& grid, QString* error) {
    grid.sortByFirstColumn();
    QStringList lines;
    const int cols = std::min(grid.cols(), 4);
    for (int row = 1; row < grid.rows(); ++row) {
        // A row without a data folder is left out of the file, which also drops the unused rows
        // that FillStorePathsGrid can leave at the bottom.
        if (grid.text(row, 1).trimmed().isEmpty()) continue;
        QString line;
        for (int c = 0; c < cols; ++c) line += kTags[c] + grid.text(row, c) + QLatin1Char(' ');
        lines << line;
    }
    return writeLines(lines, error);
}

bool SaveStorePaths(QString* error) {
    QStringList lines;
    // The test is on the store, not the data folder, so an entry with a store but no folder is
    // kept here although SaveStorePathsFromGrid would drop it.
    for (qsizetype i = 1; i < gaStorePaths.size(); ++i)
        if (!gaStorePaths.at(i).Store.trimmed().isEmpty()) lines << lineOf(gaStorePaths.at(i));
    return writeLines(lines, error);
}

void ShowNotSaved(const QString& reason) {
    rk_Prompt::show(QStringLiteral("The data paths for stores were not saved: ") + reason +
                        QStringLiteral(".\rYour changes are still in the window."),
                    QStringLiteral("Save Store Paths"), rk_Prompt::Icon::Critical);
}

QString FolderNotCarried(const QString& what, const QString& folder) {
    // The same test as in writeLines, so a folder can be refused when it is typed and not only
    // when the file is saved.
    const QString lost = rk_Ansi::uncarried(folder);
    if (lost.isEmpty()) return {};
    return QStringLiteral("The ") + what + QStringLiteral(" \"") + folder + QStringLiteral("\" holds letters that ") +
           kFileName + QStringLiteral(" and the task lists cannot keep: ") + lost +
           QStringLiteral("\r\rThey are saved in Windows-1252, where these letters become \"?\" and the folder "
                          "would never be found. Use a folder whose name has none of them.");
}

void reset() {
    gaStorePaths = {StorePathRecord{}, StorePathRecord{}};
    goStorePath = StorePathRecord{};
}

}  // namespace rk_Stores_Path
