#pragma once
// STORES.PTH in the data folder: per store, as seen from this workstation, its data
// folder, the folder its export files go to and the folder its import files are looked
// for in. One line a store (Windows-1252, CR LF):
//   "[STORE]" store " [DATAPATH]" folder " [EXPORTPATH]" folder " [IMPORTPATH]" folder " "
// Tags are found without regard to case and in any order; a value runs to the next "["
// (trailing blanks removed); stores are compared by numeric value (12 = 0012 = "  12").
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct StorePathRecord {
    QString Store;
    QString DataPath;
    QString ExportPath;
    QString ImportPath;
    bool operator==(const StorePathRecord&) const = default;
};

// The grid the store paths editors show: a header row 0 and data rows 1.., columns
// 0 store, 1 data, 2 export, 3 import folder.
class StorePathsGrid {
public:
    virtual ~StorePathsGrid() = default;
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;  // header row included
    virtual int cols() const = 0;
    virtual QString text(int row, int col) const = 0;
    virtual void setText(int row, int col, const QString& text) = 0;
    // Orders the data rows by the text of column 0, ascending.
    virtual void sortByFirstColumn() = 0;
};

// A grid held in memory (for headless callers and tests).
class StorePathsMemoryGrid : public StorePathsGrid {
public:
    explicit StorePathsMemoryGrid(int rows = 1, int cols = 4);
    int rows() const override { return int(cells_.size()); }
    void setRows(int rows) override;
    int cols() const override { return cols_; }
    QString text(int row, int col) const override { return cells_.at(row).at(col); }
    void setText(int row, int col, const QString& text) override { cells_[row][col] = text; }
    void sortByFirstColumn() override;

private:
    QList<QStringList> cells_;
    int cols_;
};

namespace rk_Stores_Path {

inline const QString kFileName = QStringLiteral("STORES.PTH");

// Entries numbered from 1 (slot 0 unused); after any read it holds at least entry 1.
extern QList<StorePathRecord> gaStorePaths;
// The current store's paths: set by a successful lookup and by the editors.
extern StorePathRecord goStorePath;

// The data folder + STORES.PTH.
QString StorePathsFile();

// The entries of STORES.PTH as StoreDefautls_wFile_populate reads them, from index 0,
// gaStorePaths untouched; nothing without a file (or with an empty one).
std::optional<QList<StorePathRecord>> ReadStorePaths();
// Reads STORES.PTH into gaStorePaths (an empty ImportPath takes the DataPath, then an
// empty ExportPath the ImportPath). True when at least one line was read. A line the tag
// rule cannot read (a tag in a line over 32,767 characters) is passed over with
// rk_Messages::gfs_ReportUnreadableLine, never raised.
bool StoreDefautls_wFile_populate();

// Reads the file, then: no file (or an empty one): goStorePath.DataPath := defaultPath,
// returns defaultPath; the first entry of the store's value: copied into goStorePath,
// returns its DataPath; no such entry: goStorePath unchanged, returns its DataPath.
QString GetStoreDataPath(const QString& store, const QString& defaultPath);
// zolFwr's lookup: the entry's DataPath, the default without a file, "" for a store the
// file does not list. goStorePath is not touched.
QString GetStoreDataPathFwr(const QString& store, const QString& defaultPath);

// Fills the grid (rows = entries + 1) with the entries that have a data folder, store
// written "000#", folders trimmed. False (grid untouched) without a file; else True
// when a row was filled.
bool FillStorePathsGrid(StorePathsGrid& grid);
// Sorts the grid by store and rewrites STORES.PTH from its rows that have a data folder.
// False when the file could not be written, or a folder holds a letter the file cannot
// (the old file then stays whole); `error` (when given) then says why.
bool SaveStorePathsFromGrid(StorePathsGrid& grid, QString* error = nullptr);
// Rewrites STORES.PTH from gaStorePaths, entries with a store only, values as held (and
// refused as SaveStorePathsFromGrid refuses).
bool SaveStorePaths(QString* error = nullptr);
// The box a window shows when its save of STORES.PTH failed for `reason`: the window
// stays open with the person's edits.
void ShowNotSaved(const QString& reason);

// The text of the box that refuses a folder typed as `what` ("Data Path") when the files
// it is kept in cannot hold it: STORES.PTH and the task lists are Windows-1252, where a
// letter outside it is saved as "?" and the folder is never found again. "" when every
// letter of `folder` has its code there.
QString FolderNotCarried(const QString& what, const QString& folder);

// Tests: empties the list and the current record.
void reset();

}  // namespace rk_Stores_Path
