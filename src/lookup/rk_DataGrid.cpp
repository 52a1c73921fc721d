#include "lookup/rk_DataGrid.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "lookup/rk_DataGridRows.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Inventory.h"
#include "transfer/fwrDBRK_Interface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <optional>

namespace M = ZolDBRK_MSDE;
namespace G = GridSetUpBackOffice;

namespace rk_DataGrid {

QVector<QVector<QString>> gLookupPage;
std::vector<std::optional<LookupRecord>> gLookupPageRecords;
QString gsLookupEdge;
bool gbLookupAtTop = false;
bool gbLookupAtEnd = false;
int giLookupRow = 0;
bool gbLookupWildcard = false;
int giLookupResultPos = 0;
bool gbLookupStop = false;
bool gbLookupClosing = false;
bool gbLookupKeyedText = false;
bool gbLookupSearched = false;
QString gsLookupOrderBy;
std::vector<LookupSelection> gLookupSelections(1);

namespace {

const QString kTop = QStringLiteral("Top");
const QString kBottom = QStringLiteral("Bottom");
const QString kLookUp = QStringLiteral("Look Up");

// The record a move past the page continues from (gfb_RepositionCursor).
std::optional<LookupRecord> gCursor;
// Wildcard mode: the result position of page row 1, and whether every result fits a page.
int giRow1Pos = 0;
bool gbResultsFitPage = false;

int lastRow() { return G::giLookupPageRows - 1; }  // N
}  // namespace

bool isItems() { return G::giLookupTable == kItems; }
bool upcOrder() { return isItems() && G::gbLookupUpcSort; }

namespace {
bool searching() { return gbLookupWildcard || G::giLookupScanField >= 0; }

void box(const QString& text, const QString& title = {}) {
    rk_Prompt::show(text, title, rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
}
// The lookup's reads go on right after its yields: their shared read transaction is kept
// over the yield's own turn of the event loop.
void yield() {
    M::KeepReadOverNextYield();
    QCoreApplication::processEvents();
}
}  // namespace

// While rows are formatted the window is let breathe every few milliseconds, not after
// every row: a yield costs more than a row read in one statement, and a page now fills
// well within one such pause.
void breathe() {
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 10) return;
    yield();
    since.start();
}

namespace {

QString tableNameOf(int t) {
    const auto& defs = M::gTableDefs();
    return t >= 0 && t < static_cast<int>(defs.size()) ? defs[t].TableName : QString();
}

// The ordinal of a column of table t (without regard to case); -1 when it has none.
int columnOrdinal(int t, const QString& name) {
    const QString table = tableNameOf(t);
    if (name.isEmpty() || !SqlDialect::isIdentifier(table)) return -1;
    const auto& cols = M::Columns(table);
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}
QString columnName(int t, int ordinal) {
    const QString table = tableNameOf(t);
    if (ordinal < 0 || !SqlDialect::isIdentifier(table)) return {};
    const auto& cols = M::Columns(table);
    return ordinal < static_cast<int>(cols.size()) ? cols[ordinal].name : QString();
}
int columnWidth(int t, int ordinal) {
    const QString table = tableNameOf(t);
    if (ordinal < 0 || !SqlDialect::isIdentifier(table)) return 0;
    const auto& cols = M::Columns(table);
    return ordinal < static_cast<int>(cols.size()) ? cols[ordinal].width : 0;
}

}  // namespace

// A field as the grid shows text.
QString fieldText(const QVariant& v) {
    // Most cells hold texts: the text itself, without the variant's conversion.
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double: return rk_Conv::NumText(v.toDouble());
    case QMetaType::Float: return rk_Conv::NumTextSingle(v.toFloat());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

QStringView rightTrimmedView(QStringView s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

namespace {
bool deleted(const QVariant& flag) { return flag.toString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0; }

// ---- The walk: which rows the page statement reads, in which order ----
struct Walk {
    int table = 0;
    int key = 0;
    QString filter;
    QVariantList params;
    QVariantList pinned;  // the key's first values the filter holds every row at
    QList<int> columns;   // the columns a page row holds (the key's are read with them)
    bool upc = false;  // rows of the UPC table, each naming the item shown
    bool ok = true;    // false: the walk cannot be read (names no table, search not possible)
};

// The search's condition: the wildcard's "contains" on the sort column, or the
// row-by-row search's "begins with" on the scanned column. False: not possible here.
bool searchCondition(int t, QString& sql, QVariantList& params) {
    const QString& s = G::gsLookupSearch;
    if (gbLookupWildcard) {
        if (columnOrdinal(t, G::gsLookupSortField) < 0) return false;
        sql = M::dialect().likeCondition(G::gsLookupSortField);
        params << QLatin1Char('%') + SqlDialect::likeLiteral(s) + QLatin1Char('%');
        return true;
    }
    if (G::giLookupScanField >= 0) {
        const QString column = columnName(t, G::giLookupScanField);
        if (column.isEmpty()) return false;
        sql = M::dialect().likeCondition(column);
        params << SqlDialect::likeLiteral(s.trimmed()) + QLatin1Char('%');
    }
    return true;
}

}  // namespace

// The ordinal of the item's own quantity (this store's), as the item record holds it.
int itemQtyOnHandField() {
    static const int ordinal = zolDBRK_Inventory::module().fieldIndex(QStringLiteral("QtyOnHand"));
    return ordinal;
}

namespace {

// The columns a page row of table t holds: what its cells show, what the searches and
// the row test compare, what a typed search lands on, and for items the S/L, record
// number and own quantity that the UPC and quantity cells go by. Nothing else of a row
// is used while it is shown; a step that needs a whole record reads it by its own read.
QList<int> pageColumns(int t) {
    // Every move asks; the answer changes only with the set-up, the order and the table.
    // The last answer serves while everything it was made from is the same.
    struct Made {
        int t = -1, colCount = 0, scan = 0, sortNo = 0, sortKey = 0, width = 0;
        std::vector<qint16> fields;
        QString table, sortField;
        QList<int> cols;
    };
    static Made last;
    const QString table = tableNameOf(t);
    const int width = static_cast<int>(M::Columns(table).size());
    const int count = std::min(G::giLookupColCount, static_cast<int>(G::gLookupColumns.size()));
    const auto sameFields = [&] {
        if (static_cast<int>(last.fields.size()) != std::max(count, 0)) return false;
        for (int c = 0; c < count; ++c)
            if (last.fields[c] != G::gLookupColumns[c].FieldNo) return false;
        return true;
    };
    if (last.t == t && last.colCount == G::giLookupColCount && last.scan == G::giLookupScanField &&
        last.sortNo == G::giLookupSortFieldNo && last.sortKey == G::giLookupSortKey && last.width == width &&
        last.table == table && last.sortField == G::gsLookupSortField && sameFields())
        return last.cols;
    QList<int> cols;
    const auto add = [&](int ordinal) {
        if (ordinal >= 0 && ordinal != kNoField && !cols.contains(ordinal)) cols << ordinal;
    };
    for (int c = 0; c < G::giLookupColCount && c < static_cast<int>(G::gLookupColumns.size()); ++c)
        add(G::gLookupColumns[c].FieldNo);
    add(G::giLookupScanField);
    add(G::giLookupSortFieldNo);
    add(columnOrdinal(t, G::gsLookupSortField));
    if (t == kItems) {
        for (const int f : {G::kItemSL, G::kItemItemID, G::kItemDescription, G::kItemSubDescription, G::kItemVendorCode, G::kItemDeptCode,
                            G::kItemStatus, G::kItemRecordNum, itemQtyOnHandField()})
            add(f);
    } else {
        if (t == kNamesLookupTable) add(G::kNamesDeleteFlag);
        add(G::giLookupSortKey);  // a typed search compares column n of key n
    }
    cols.removeIf([&](int c) { return c >= width; });
    last = {t, G::giLookupColCount, G::giLookupScanField, G::giLookupSortFieldNo, G::giLookupSortKey, width, {}, table, G::gsLookupSortField, cols};
    for (int c = 0; c < count; ++c) last.fields.push_back(G::gLookupColumns[c].FieldNo);
    return cols;
}

Walk walkOf() {
    Walk w;
    if (upcOrder()) {
        // UPC order walks the UPC table by code and shows the item each row names: only
        // codes of items the lookup may show, no blank code, no code marked "D".
        w.table = kUpc;
        w.key = kUpcKeyByUpc;
        w.upc = true;
        const QString upcTable = tableNameOf(kUpc), itemTable = tableNameOf(kItems);
        if (!SqlDialect::isIdentifier(upcTable) || !SqlDialect::isIdentifier(itemTable) || searching()) {
            w.ok = false;
            return w;
        }
        const G::RowFilter item = G::gfo_RowFilter(kItems, itemTable);
        w.filter = QStringLiteral("TRIM(UPC) <> '' AND upper(substr(UPC, 1, 1)) <> 'D' AND EXISTS (SELECT 1 FROM %1 WHERE "
                                  "%1.RecordNum = %2.InvUID AND %3)")
                       .arg(itemTable, upcTable, item.sql);
        w.params = item.params;
        w.columns = {G::kUpcSL, G::kUpcUPC, G::kUpcInvUID};
        return w;
    }
    w.table = G::giLookupTable;
    w.key = G::giLookupSortKey;
    if (SqlDialect::isIdentifier(tableNameOf(w.table))) w.columns = pageColumns(w.table);
    const G::RowFilter f = G::gfo_RowFilter(w.table);
    w.filter = f.sql;
    w.params = f.params;
    // Under a vendor filter the orders led by the vendor walk within the vendor's items:
    // the walk compares the key after it, on the index of (vendor, key).
    if (isItems() && G::gfb_VendorFiltered() && (w.key == 5 || w.key == 6 || w.key == 7))
        w.pinned << G::gsLookupVendor.trimmed();
    if (searching()) {
        QString sql;
        QVariantList params;
        if (!searchCondition(w.table, sql, params)) {
            w.ok = false;
        } else if (!sql.isEmpty()) {
            w.filter = w.filter.isEmpty() ? sql : w.filter + QStringLiteral(" AND ") + sql;
            w.params << params;
        }
    }
    return w;
}

// The item a UPC row names, read by its record number (the row as the table holds it).
std::optional<QVector<QVariant>> itemByRecordNum(const QVariant& recordNum) {
    zolDBRK_Inventory::gInventoryRec.RecordNum = recordNum.toInt();
    try {
        if (!M::DBOperation(kItems, opGetEqual, 0)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;  // reported by the record engine; counts as not found
    }
    const zolRowSet& rs = M::goTableRS(kItems);
    QVector<QVariant> v(rs.FieldCount());
    for (int i = 0; i < v.size(); ++i) v[i] = rs.Value(i);
    return v;
}

// Up to `limit` records of the walk from `from`, in the walk's direction. False after an
// SQL error (reported by the record engine), which counts as nothing read.
bool readWalk(const Walk& w, bool backward, const M::zolPageFrom& from, int limit, std::vector<LookupRecord>& out) {
    out.clear();
    if (!w.ok || limit < 1) return false;
    std::vector<M::zolPageRow> rows;
    bool ok = false;
    try {
        ok = M::ReadPage(w.table, w.key, backward, from, w.filter, w.params, limit, rows, w.pinned, w.columns);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) return false;
    for (auto& row : rows) {
        LookupRecord r;
        if (w.upc) {
            auto item = itemByRecordNum(row.values.value(G::kUpcInvUID));
            if (!item) continue;  // gone since the page statement read its code
            r.upc = std::move(row.values);
            r.values = zolRowValues(std::move(*item));
        } else {
            r.values = std::move(row.values);
        }
        out.push_back(std::move(r));
    }
    return true;
}

M::zolPageFrom after(const LookupRecord& r) { return {r.position(), {}, true}; }

std::optional<LookupRecord> readOne(const Walk& w, bool backward, const M::zolPageFrom& from) {
    std::vector<LookupRecord> got;
    readWalk(w, backward, from, 1, got);
    if (got.empty()) return std::nullopt;
    return std::move(got.front());
}

// The record and the next `more` records after it, in walk order.
std::vector<LookupRecord> pageFrom(const Walk& w, const LookupRecord& first, int more) {
    std::vector<LookupRecord> recs;
    if (more > 0) readWalk(w, false, after(first), more, recs);
    recs.insert(recs.begin(), first);
    return recs;
}

// True when the table has a row at all (an empty table: one row read, nothing counted).
bool tableHasRows(int t, int key) {
    std::vector<M::zolPageRow> rows;
    try {
        return M::ReadPage(t, key, false, {}, {}, {}, 1, rows) && !rows.empty();
    } catch (const std::exception&) {
        return false;
    }
}

// ---- The page ----
void sizePage() {
    gLookupPage = QVector<QVector<QString>>(G::giLookupPageRows + 2, QVector<QString>(G::giLookupColCount + 1));
    gLookupPageRecords.assign(static_cast<size_t>(G::giLookupPageRows + 2), std::nullopt);
}
bool pageSized() { return gLookupPage.size() == G::giLookupPageRows + 2 && G::giLookupPageRows > 1; }

const LookupRecord* recordAt(int row) {
    if (row < 0 || row >= static_cast<int>(gLookupPageRecords.size()) || !gLookupPageRecords[row]) return nullptr;
    return &*gLookupPageRecords[row];
}
int lastFilledRow() {
    for (int r = lastRow(); r >= 1; --r)
        if (recordAt(r)) return r;
    return 0;
}
}  // namespace

// The page row's cells when the page holds the row with every column; else nullptr.
QVector<QString>* pageRow(int row) {
    if (row < 0 || row >= gLookupPage.size() || gLookupPage[row].size() < G::giLookupColCount) return nullptr;
    return &gLookupPage[row];
}
void setCell(int row, int col, const QString& text, rk_LookupGrid& grid) {
    if (row >= 0 && row < gLookupPage.size() && col >= 0 && col < gLookupPage[row].size()) gLookupPage[row][col] = text;
    grid.setTextMatrix(row, col, text);
}

namespace {

void gp_ShiftPageUp() {
    for (int r = 1; r <= lastRow(); ++r) {
        gLookupPage[r] = gLookupPage[r + 1];
        gLookupPageRecords[r] = gLookupPageRecords[r + 1];
    }
}
void gp_ShiftPageDown() {
    for (int r = G::giLookupPageRows; r >= 2; --r) {
        gLookupPage[r] = gLookupPage[r - 1];
        gLookupPageRecords[r] = gLookupPageRecords[r - 1];
    }
}
void gp_ShowPage(rk_LookupGrid& grid) {
    for (int r = 1; r <= lastRow(); ++r) {
        if (const QVector<QString>* cells = pageRow(r)) {
            grid.setRowTexts(r, 0, *cells);
            continue;
        }
        for (int c = 0; c < G::giLookupColCount; ++c) grid.setTextMatrix(r, c, gLookupPage.value(r).value(c));
    }
}

// Rows from `first` on take the records; the rows left over to N are emptied. False when
// the window began closing meanwhile.
bool fillRows(int first, const std::vector<LookupRecord>& recs, rk_LookupGrid& grid) {
    const PageCells cells(recs);
    int r = first;
    for (const LookupRecord& rec : recs) {
        if (r > lastRow()) break;
        gp_FormatRow(r++, rec, grid);
        if (gbLookupClosing) return false;
    }
    gp_ClearRows(r, lastRow(), grid);
    return true;
}

void selectRow(int row, rk_LookupGrid& grid) { gp_SelectGridRow(row, grid); }

void moveBeyondPage(int move, rk_LookupGrid& grid) {
    switch (move) {
    case lmRowUp:
        if (gbLookupAtTop) {
            box(QStringLiteral("Top of List"));
            selectRow(1, grid);
            gbLookupAtEnd = false;
        } else {
            gp_LineUp(grid);
        }
        break;
    case lmPageUp:
        if (gbLookupAtTop) {
            box(QStringLiteral("Top of List"));
            selectRow(1, grid);
        } else {
            gp_PageUp(grid);
            gbLookupAtEnd = false;
        }
        break;
    case lmPageDown:
        gp_PageDown(grid);
        gbLookupAtTop = false;
        break;
    case lmRowDown:
        gp_LineDown(grid);
        gbLookupAtTop = false;
        break;
    default: break;
    }
}

// ---- The typed search's landing ----
struct Placement {
    QVariantList prefix;  // the key's first values the search compares with
    int ordinal = 0;      // the column the text is compared with
    bool equalFirst = false;  // the key is tried for an equal value first
    QString value;        // the text as placed
};

Placement place(const QString& s) {
    Placement p;
    const int key = G::giLookupSortKey;
    const bool vendorFiltered = isItems() && G::gfb_VendorFiltered();
    if (isItems()) {
        switch (key) {
        case 1: p.ordinal = G::kItemSL; break;
        case 2: case 7: p.ordinal = G::kItemItemID; break;
        case 3: case 5: p.ordinal = G::kItemDescription; break;
        case 4: p.ordinal = 3; break;
        case 6: p.ordinal = vendorFiltered ? G::kItemSL : G::kItemVendorCode; break;
        case 8: p.ordinal = G::kItemDeptCode; break;
        default: p.ordinal = G::kItemRecordNum; break;
        }
    } else {
        p.ordinal = key;  // vendors: key n compares column n first
    }
    if (gbLookupKeyedText) {
        p.value = s;
    } else if (isItems() && key == 1 && s.indexOf(QLatin1Char('.')) > 0) {
        // A stock number typed with its point: right-aligned in the stored width.
        p.value = (QStringLiteral("      ") + QString(s).remove(QLatin1Char('.'))).right(8);
    } else {
        p.value = s.trimmed().toUpper();
        const int width = columnWidth(G::giLookupTable, p.ordinal);
        if (width > 0 && p.value.size() > width) p.value.truncate(width);
    }
    const bool vendorLed = vendorFiltered && (key == 5 || key == 6 || key == 7);
    if (vendorLed) p.prefix << G::gsLookupVendor.trimmed();
    p.prefix << p.value;
    // Orders without a text key of their own, and every order under the vendor filter,
    // try the key for an equal value first (the rest land at or after the text).
    p.equalFirst = isItems() && (vendorFiltered || key == 0 || key == 5 || key == 7);
    return p;
}

QString sortText(const LookupRecord& r, int ordinal) { return fieldText(r.values.value(ordinal)); }
}  // namespace

QChar firstUpper(const QString& s) { return s.isEmpty() ? QChar() : s.at(0).toUpper(); }

namespace {

// Records read in walk order, the first where a page begins; `ends`: the walk has no
// record after the last of them.
struct Run {
    std::vector<LookupRecord> recs;
    bool ends = false;
    bool read = false;  // the statement ran (an SQL error reads nothing, and proves nothing)
};
Run readRun(const Walk& w, const M::zolPageFrom& from, int limit) {
    Run r;
    r.read = readWalk(w, false, from, limit, r.recs);
    r.ends = static_cast<int>(r.recs.size()) < limit;  // such walks drop no row they read
    return r;
}

// The first-letter step: a record landed on before the text's first letter gives way to
// the next one, unless that one is past the letter. The run holds the landing and the
// records after it (a page's worth unless the walk ends), so the step and the page read
// no record twice; the run returned begins with the record stepped to.
Run firstLetterStep(const Walk& w, Run run, int ordinal, const QString& s, int n) {
    const LookupRecord& found = run.recs.front();
    const QChar c = firstUpper(sortText(found, ordinal));
    if (c == firstUpper(s)) return run;
    const QChar t = firstUpper(s.trimmed());
    if (c < t) {
        std::optional<LookupRecord> next;
        if (run.recs.size() >= 2) next = run.recs[1];
        else if (!run.ends) next = readOne(w, false, after(found));
        if (next && !(firstUpper(sortText(*next, ordinal)) > t)) {
            if (run.recs.size() < 2) run.recs.push_back(*next);
            run.recs.erase(run.recs.begin());
            const int missing = n - static_cast<int>(run.recs.size());
            if (missing > 0 && !run.ends) {
                const Run more = readRun(w, after(run.recs.back()), missing);
                run.recs.insert(run.recs.end(), more.recs.begin(), more.recs.end());
                run.ends = more.ends;
            }
        }
    }
    return run;
}

// The page of n records a typed text lands on; empty when the walk has none.
std::vector<LookupRecord> land(const Walk& w, const Placement& p, int n) {
    const M::zolPageFrom atOrAfter{p.prefix, QStringLiteral(">="), false};
    const M::zolPageFrom atOrBefore{p.prefix, QStringLiteral("<="), false};
    Run ge = readRun(w, atOrAfter, n);
    if (!ge.recs.empty() &&
        (!p.equalFirst || sortText(ge.recs.front(), p.ordinal).trimmed().compare(p.value.trimmed(), Qt::CaseInsensitive) == 0))
        return firstLetterStep(w, std::move(ge), p.ordinal, p.value, n).recs;
    // Past the last key (or no equal one): the nearest record before the text.
    if (auto le = readOne(w, true, atOrBefore)) {
        Run run;
        if (ge.read && ge.recs.empty()) {
            // Nothing is at or after the text: a record after the nearest one before it
            // would be, so none follows it (move to last reads two statements, not three).
            run.ends = true;
        } else {
            run = readRun(w, after(*le), n - 1);
        }
        run.recs.insert(run.recs.begin(), std::move(*le));
        return firstLetterStep(w, std::move(run), p.ordinal, p.value, n).recs;
    }
    if (!ge.recs.empty()) return std::move(ge.recs);
    return readRun(w, {}, n).recs;
}

// True when the cell, its leading blanks aside, begins with `upper` (an upper-case text)
// once upper-cased. Where what is compared is ASCII it goes letter by letter, with no copy
// of the cell (a typed search asks it of every shown row); otherwise the cell is
// upper-cased whole, as a letter may become two ("ß" is "SS").
bool cellBeginsWith(const QString& cell, const QString& upper) {
    qsizetype at = 0;
    while (at < cell.size() && cell[at] == QLatin1Char(' ')) ++at;
    // An ASCII letter's upper case is one letter: up to the first other letter the two
    // texts compare letter by letter.
    for (qsizetype i = 0; i < upper.size(); ++i) {
        if (at + i >= cell.size()) return false;
        const QChar c = cell[at + i];
        if (c.unicode() >= 0x80) {
            QString whole = cell.toUpper();
            while (whole.startsWith(QLatin1Char(' '))) whole.remove(0, 1);
            return whole.startsWith(upper);
        }
        if (c.toUpper() != upper[i]) return false;
    }
    return true;
}

// The first page row whose sort-key cell begins with `upper` (an upper-case text); 0 when none does.
int firstRowBeginningWith(const QString& upper) {
    const int k = gfi_SortKeyColumn();
    const auto& page = std::as_const(gLookupPage);  // read only: no row is copied out of sharing
    for (int r = 1; r <= lastRow() && r < page.size(); ++r)
        if (k >= 0 && k < page[r].size() && cellBeginsWith(page[r][k], upper)) return r;
    return 0;
}

// Selects the first row whose sort-key cell begins with the text; row 1 when none does.
void selectMatchingRow(const QString& text, rk_LookupGrid& grid) {
    const QString t = text.trimmed().toUpper();
    int row = t.isEmpty() ? 0 : firstRowBeginningWith(t);
    if (row == 0) row = 1;
    selectRow(row, grid);
}

}  // namespace

// ---- Set-up, first page, moves inside the page ----

void gp_SetUpGrid(rk_LookupGrid& grid) {
    gLookupSelections.assign(1, LookupSelection{});
    if (G::giLookupColCount == 0) return;  // no set-up has run
    G::giLookupPageRows = G::giLookupGridRows;
    G::gLookupColumns.resize(static_cast<size_t>(G::giLookupColCount + G::giLookupFirstCol));
    sizePage();
    grid.Clear();
    // The grid shows the page's rows where they are kept: a shown text has one holder less.
    grid.showPage(&gLookupPage);
    grid.setRows(G::giLookupPageRows + 1);
    grid.setCols(G::giLookupColCount);
    grid.Row = 0;
    grid.WordWrap = true;
    grid.setRowHeight(0, 700);
    int width = 0;
    for (int c = 0; c < G::giLookupColCount; ++c) {
        const LookupColumn& col = G::gLookupColumns[c];
        grid.setColWidth(c, col.Width);
        grid.setColAlignment(c, col.Alignment);
        grid.setCellAlignment(0, c, 4);
        grid.setTextMatrix(0, c, col.Caption);
        width += grid.ColWidth(c);
    }
    grid.Width = width;
    for (int c = 0; c < G::giLookupColCount; ++c)
        for (int r = 1; r <= lastRow(); ++r) grid.setCellBackColor(r, c, G::gLookupColumns[c].BackColor);
    grid.Col = 0;
    grid.Row = 0;
}

bool gfb_FillFirstPage(rk_LookupGrid& grid) {
    G::giLookupPageRows = G::giLookupGridRows;
    gbLookupStop = false;
    if (pageSized()) {
        for (int c = G::giLookupFirstCol; c < G::giLookupColCount; ++c)
            if (!gLookupPage[1].value(c).trimmed().isEmpty()) return true;  // already shown
    }
    grid.HighLight = 0;
    G::gLookupColumns.resize(static_cast<size_t>(G::giLookupColCount + G::giLookupFirstCol));
    sizePage();
    if (grid.Rows() != G::giLookupPageRows + 1) grid.setRows(G::giLookupPageRows + 1);
    gbLookupAtTop = true;
    const Walk w = walkOf();
    std::vector<LookupRecord> recs;
    readWalk(w, false, {}, lastRow(), recs);
    if (recs.empty() && isItems() && !upcOrder() && G::gfb_VendorFiltered()) {
        // Items there are, but none of the vendor's.
        Walk any = w;
        const G::RowFilter f = G::gfo_RowFilter(kItems, {}, false);
        any.filter = f.sql;
        any.params = f.params;
        any.pinned.clear();
        if (readOne(any, false, {})) {
            box(QStringLiteral("No matching data found"));
            return false;
        }
    }
    if (!fillRows(1, recs, grid)) return false;
    gbLookupAtEnd = static_cast<int>(recs.size()) < lastRow();
    giRow1Pos = 1;
    grid.Row = 1;
    grid.Col = G::giLookupFirstCol;
    selectRow(1, grid);
    gsLookupEdge = kBottom;
    return true;
}

bool gfb_ReloadFirstPage(rk_LookupGrid& grid) {
    gLookupPage.clear();  // the page is read again, not kept
    const bool ok = gfb_FillFirstPage(grid);
    giLookupRow = 0;
    return ok;
}

void gp_SelectGridRow(int& row, rk_LookupGrid& grid) {
    if (row < 1) row = 1;
    grid.Col = G::giLookupFirstCol;
    grid.Row = row;
    grid.HighLight = 1;
    grid.ColSel = G::giLookupColCount - 1;
}

int gfi_SortKeyColumn() {
    using namespace GridSetUpBackOffice;
    if (giLookupTable == kItems) {
        switch (giLookupSortKey) {
        case 0: return giLookupUIDCol;
        case 1: return giLookupSLCol;
        case 2: return gbLookupUpcSort ? giLookupUPCCol : giLookupItemIDCol;
        case 3: return gbLookupUpcSort ? giLookupUPCCol : giLookupDescriptionCol;
        case 4: return giLookupSubDescCol;
        case 6: return gsLookupVendor.isEmpty() ? giLookupVendorCol : giLookupSLCol;
        case 7: return giLookupVendorCol;
        case 8: return giLookupDeptCodeCol;
        default: return 0;
        }
    }
    if (giLookupTable == kVendors) {
        switch (giLookupSortKey) {
        case 1: return giLookupVendorCodeCol;
        case 2: return giLookupBusinessCol;
        case 3: return giLookupLastNameCol;
        case 4: return giLookupZipCol;
        default: return 0;
        }
    }
    return 0;
}

void gp_GridNavigate(rk_LookupGrid& grid, qint16& move, const FocusBack& focusBack) {
    if (!gbLookupWildcard) grid.Row = giLookupRow;
    switch (move) {
    case lmRowUp:
        if (grid.Row > 1) {
            grid.Col = G::giLookupFirstCol;
            grid.Row -= 1;
            grid.ColSel = G::giLookupColCount - 1;
        } else {
            moveBeyondPage(lmRowUp, grid);
        }
        break;
    case lmPageUp:
    case lmPageDown: moveBeyondPage(move, grid); break;
    case lmRowDown: {
        const int last = gbLookupWildcard ? G::giLookupPageRows - 2 : G::giLookupPageRows - 1;
        if (grid.Row < last) {
            bool next = false;
            for (int c = 0; c < G::giLookupColCount && !next; ++c)
                next = gLookupPage.value(grid.Row + 1).value(c) > QLatin1String(" ");
            if (next) {
                grid.Row += 1;
                grid.Col = 0;
                grid.ColSel = G::giLookupColCount - 1;
                gbLookupAtEnd = false;
            } else {
                box(QStringLiteral("End of the List"), kLookUp);
                gbLookupAtEnd = true;
                grid.Col = 0;
                grid.ColSel = G::giLookupColCount - 1;
            }
        } else {
            moveBeyondPage(lmRowDown, grid);
        }
        break;
    }
    default: break;
    }
    if (!gbLookupWildcard) giLookupRow = grid.Row;
    if (focusBack) focusBack();
}

// ---- Moves past the page ----

bool gfb_RepositionCursor(int row, int move, int span) {
    gCursor.reset();
    const Walk w = walkOf();
    const bool forward = move == lmPageDown || move == lmRowDown;
    if (gsLookupEdge == kBottom) {
        if (forward) {
            // The edge record: the row the move names, or the last one filled.
            const LookupRecord* edge = recordAt(row) ? recordAt(row) : recordAt(lastFilledRow());
            if (!edge) return false;
            if (move == lmPageDown) gCursor = *edge;  // the page begins with it again
            else gCursor = readOne(w, false, after(*edge));
            return gCursor.has_value();
        }
        const LookupRecord* first = recordAt(1);
        if (!first) return false;
        if (move == lmPageUp) gCursor = *first;  // the page ends with it again
        else gCursor = readOne(w, true, after(*first));
        return gCursor.has_value();
    }
    if (gsLookupEdge == kTop) {
        const LookupRecord* first = recordAt(1);
        if (!first) return false;
        if (!forward) {
            gCursor = readOne(w, true, after(*first));
            return gCursor.has_value();
        }
        // The record after the span of rows shown from row 1.
        if (const LookupRecord* end = recordAt(span)) {
            gCursor = readOne(w, false, after(*end));
        } else {
            std::vector<LookupRecord> recs;
            readWalk(w, false, after(*first), span, recs);
            if (static_cast<int>(recs.size()) == span) gCursor = recs.back();
        }
        return gCursor.has_value();
    }
    return false;
}

void gp_LineUp(rk_LookupGrid& grid) {
    grid.HighLight = 0;
    const int row = grid.Row;
    if (!gbLookupWildcard) {
        if (!gfb_RepositionCursor(row, lmRowUp, lastRow())) {
            gbLookupAtTop = true;
            box(QStringLiteral("Top Of the List"));
            gsLookupEdge = kTop;
        } else {
            gp_ShiftPageDown();
            gp_FormatRow(1, *gCursor, grid);
            gsLookupEdge = kTop;
            gp_ShowPage(grid);
        }
    } else if (gsLookupEdge != kTop) {
        if (gsLookupEdge == kBottom) gsLookupEdge.clear();
        const LookupRecord* first = recordAt(1);
        std::optional<LookupRecord> prev;
        if (first) prev = readOne(walkOf(), true, after(*first));
        if (!prev) {
            box(QStringLiteral("Top Of List"), kLookUp);
            gsLookupEdge = kTop;
        } else {
            gp_ShiftPageDown();
            gp_ShowPage(grid);
            gp_FormatRow(1, *prev, grid);
            giRow1Pos = std::max(1, giRow1Pos - 1);
            giLookupResultPos = std::max(1, giLookupResultPos - 1);
        }
    }
    selectRow(row, grid);
}

void gp_LineDown(rk_LookupGrid& grid) {
    grid.HighLight = 0;
    const int row = grid.Row;
    const auto endOfList = [&]() {
        gsLookupEdge = kBottom;
        gp_ShiftPageUp();
        gp_ShowPage(grid);
        box(QStringLiteral("End Of List"), kLookUp);
    };
    if (gbLookupWildcard) {
        const LookupRecord* edge = recordAt(lastRow()) ? recordAt(lastRow()) : recordAt(lastFilledRow());
        std::optional<LookupRecord> next;
        if (edge) next = readOne(walkOf(), false, after(*edge));
        if (next) {
            gp_ShiftPageUp();
            gp_ShowPage(grid);
            ++giLookupResultPos;
            ++giRow1Pos;
            gp_FormatRow(lastRow(), *next, grid);
        } else {
            endOfList();
        }
    } else if (!gfb_RepositionCursor(lastRow(), lmRowDown, lastRow())) {
        endOfList();
    } else {
        gsLookupEdge = kBottom;
        gp_ShiftPageUp();
        gp_ShowPage(grid);
        gp_FormatRow(lastRow(), *gCursor, grid);
    }
    selectRow(row, grid);
}

void gp_PageDown(rk_LookupGrid& grid) {
    grid.HighLight = 0;
    if (gbLookupAtEnd) return;
    const Walk w = walkOf();
    if (gbLookupWildcard) {
        if (gbResultsFitPage) {
            selectRow(std::max(1, lastFilledRow()), grid);
            box(QStringLiteral("End of List"));
            gbLookupAtEnd = true;
            return;
        }
        // Continues with the first result not shown: none is skipped.
        const int filled = lastFilledRow();
        std::vector<LookupRecord> recs;
        if (filled > 0) readWalk(w, false, after(*recordAt(filled)), lastRow(), recs);
        if (!recs.empty()) {
            giRow1Pos += filled;
            fillRows(1, recs, grid);
            giLookupResultPos = giRow1Pos + static_cast<int>(recs.size()) - 1;
            giLookupRow = giLookupResultPos;
        }
        if (static_cast<int>(recs.size()) < lastRow()) {
            gbLookupAtEnd = true;
            box(QStringLiteral("End of List"));
            gsLookupEdge = kBottom;
        }
        selectRow(1, grid);
        return;
    }
    if (!gfb_RepositionCursor(lastRow(), lmPageDown, lastRow())) {
        box(QStringLiteral("End of List"));
        gsLookupEdge = kBottom;
    } else {
        gsLookupEdge = kBottom;
        const std::vector<LookupRecord> recs = pageFrom(w, *gCursor, lastRow() - 1);
        fillRows(1, recs, grid);
        if (static_cast<int>(recs.size()) < lastRow()) gbLookupAtEnd = true;
    }
    selectRow(1, grid);
}

void gp_PageUp(rk_LookupGrid& grid) {
    grid.HighLight = 0;
    const Walk w = walkOf();
    const int n = lastRow();
    if (gbLookupWildcard) {
        if (gbResultsFitPage) {
            selectRow(1, grid);
            box(QStringLiteral("Top of List"));
            gbLookupAtTop = true;
            return;
        }
        // The page of results before row 1, or the first page when fewer are left.
        const int s = std::max(0, giRow1Pos - G::giLookupPageRows);
        std::vector<LookupRecord> recs;
        const LookupRecord* first = recordAt(1);
        if (s > 0 && first) {
            readWalk(w, true, after(*first), n, recs);
            std::reverse(recs.begin(), recs.end());
        } else {
            readWalk(w, false, {}, n, recs);
        }
        fillRows(1, recs, grid);
        giRow1Pos = s + 1;
        giLookupResultPos = s + static_cast<int>(recs.size());
        giLookupRow = s;
        if (s == 1) gsLookupEdge = kTop;
        gbLookupAtEnd = false;
        selectRow(1, grid);
        return;
    }
    grid.Row = giLookupRow;
    const int remembered = grid.Row;
    if (!gfb_RepositionCursor(1, lmPageUp, n)) {
        box(QStringLiteral("Top of List"));
        gbLookupAtTop = true;
    } else {
        gsLookupEdge = kTop;
        std::vector<LookupRecord> before;
        if (n > 1) readWalk(w, true, after(*gCursor), n - 1, before);
        if (static_cast<int>(before.size()) < n - 1) {
            // The start of the order is reached: the first page again, from the top.
            gbLookupAtTop = true;
            std::vector<LookupRecord> recs;
            readWalk(w, false, {}, n, recs);
            fillRows(1, recs, grid);
            gbLookupAtEnd = static_cast<int>(recs.size()) < n;
            gsLookupEdge = kBottom;
            selectRow(1, grid);
            return;
        }
        before.insert(before.begin(), *gCursor);
        const PageCells cells(before);
        for (int i = 0; i < n; ++i) gp_FormatRow(n - i, before[i], grid);
    }
    gbLookupAtEnd = false;
    selectRow(remembered, grid);
}

// ---- Searches ----

QVariant gfb_CodeSearch(rk_LookupGrid& grid, const FocusBack& focusGrid) {
    const QString s = G::gsLookupSearch;
    const QString typed = s.trimmed().toUpper();
    if (!typed.isEmpty() && !gbLookupWildcard) {
        // On the page already shown: only the selection moves.
        if (int r = firstRowBeginningWith(typed); r > 0) {
            selectRow(r, grid);
            return true;
        }
    }
    gbLookupAtTop = false;
    const auto finish = [&]() {
        gsLookupEdge = kBottom;
        yield();
        if (focusGrid) focusGrid();
        gbLookupSearched = false;
    };
    if (searching()) {
        gfb_WildcardSearch(grid);
        finish();
        return {};
    }
    if (gbLookupSearched) yield();
    else gbLookupSearched = true;
    const Walk w = walkOf();
    const int n = lastRow();
    std::vector<LookupRecord> recs;
    QString selectText;
    if (upcOrder()) {
        if (!tableHasRows(kUpc, kUpcKeyByUpc)) {
            box(QStringLiteral("No UPC Codes in UPC File"));
            return false;
        }
        if (typed.isEmpty()) {
            gbLookupAtTop = true;
            readWalk(w, false, {}, n, recs);
        } else {
            // The first code that begins with the text, else the nearest before it, else
            // the first: a range read on the code's index.
            std::optional<LookupRecord> start = readOne(w, false, {{typed}, QStringLiteral(">="), false});
            if (start && !start->upc.stored(G::kUpcUPC).toString().trimmed().toUpper().startsWith(typed)) start.reset();
            if (!start) start = readOne(w, true, {{typed}, QStringLiteral("<="), false});
            if (!start) start = readOne(w, false, {});
            if (start) recs = pageFrom(w, *start, n - 1);
            selectText = typed;
        }
    } else {
        // An empty table is asked about only when the page's reads found nothing.
        const auto emptyTable = [&]() { return !tableHasRows(G::giLookupTable, G::giLookupSortKey); };
        if (s.isEmpty()) {
            readWalk(w, false, {}, n, recs);
        } else {
            const Placement p = place(s);
            recs = land(w, p, n);
            selectText = p.value;
        }
        if (recs.empty() && emptyTable()) {
            gp_ClearRows(1, n, grid);
            gbLookupAtEnd = true;
            return {};
        }
        if (recs.empty() && !s.isEmpty()) {
            box(QStringLiteral("Error No Data found in File"));
            return false;
        }
    }
    fillRows(1, recs, grid);
    gbLookupAtEnd = static_cast<int>(recs.size()) < n;
    giRow1Pos = 1;
    grid.HighLight = 1;
    selectMatchingRow(selectText, grid);
    finish();
    return {};
}

void gfb_WildcardSearch(rk_LookupGrid& grid) {
    gbLookupAtEnd = false;
    if (G::gsLookupSortField.isEmpty() || upcOrder() || columnOrdinal(G::giLookupTable, G::gsLookupSortField) < 0) {
        // Items carry no UPC column: the UPC order has no wildcard search either.
        gbLookupWildcard = false;
        box(QStringLiteral("Wildcard Sort not available on this field"));
        return;
    }
    if (isItems() && (G::gsLookupSortField.left(5).compare(QLatin1String("Price"), Qt::CaseInsensitive) == 0 ||
                      G::gsLookupSortField.compare(QLatin1String("QtyOnHand"), Qt::CaseInsensitive) == 0))
        return;
    gsLookupOrderBy = G::gsLookupSortField;
    const int n = lastRow();
    std::vector<LookupRecord> recs;
    readWalk(walkOf(), false, {}, n + 1, recs);  // one more than a page: do the results fit it?
    const int c = static_cast<int>(recs.size());
    if (c == 0) {
        box(QStringLiteral("No matches found"));
    } else {
        recs.resize(static_cast<size_t>(std::min(c, n)));
        fillRows(1, recs, grid);
        giRow1Pos = 1;
        gbResultsFitPage = c <= n;
        if (c < n) {
            gbLookupAtEnd = true;
            box(QStringLiteral("End of List"));
        }
        if (c > n - 1) giLookupResultPos = n;
    }
    giLookupRow = giLookupResultPos;
}

bool gfb_RowMatchesSearch(const LookupRecord& record) {
    if (gbLookupStop) return false;
    const QString s = G::gsLookupSearch.toUpper();
    bool match = false;
    if (gbLookupWildcard) {
        int ordinal = G::giLookupScanField;
        if (ordinal < 0) ordinal = columnOrdinal(G::giLookupTable, G::gsLookupSortField);
        if (ordinal < 0) ordinal = G::giLookupSortFieldNo;
        match = fieldText(record.values.value(ordinal)).toUpper().contains(s);
    } else {
        const QString v = fieldText(record.values.value(G::giLookupScanField)).toUpper();
        match = v.left(s.trimmed().size()) == s;
    }
    if (!match) return false;
    if (isItems()) return !deleted(record.values.value(G::kItemStatus));
    if (G::giLookupTable == kNamesLookupTable) return !deleted(record.values.value(G::kNamesDeleteFlag));
    return true;
}

void reset() {
    gLookupPage.clear();
    gLookupPageRecords.clear();
    gsLookupEdge.clear();
    gbLookupAtTop = gbLookupAtEnd = false;
    giLookupRow = giLookupResultPos = 0;
    gbLookupWildcard = gbLookupStop = gbLookupClosing = gbLookupKeyedText = gbLookupSearched = false;
    gsLookupOrderBy.clear();
    gLookupSelections.assign(1, LookupSelection{});
    gCursor.reset();
    giRow1Pos = 0;
    gbResultsFitPage = false;
}

}  // namespace rk_DataGrid
