// The rows of the lookup grid's page: the cells of a page read for all its rows at once, and
// each row's cells made from its record (the UPC and quantity cells among them) or emptied.
#include "lookup/rk_DataGridRows.h"

#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Text.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtQuantity.h"
#include "transfer/fwrGlobal.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

namespace M = ZolDBRK_MSDE;
namespace G = GridSetUpBackOffice;

namespace rk_DataGrid {

namespace {

// ---- The cells of a page, read for all its rows at once ----
// A row's UPC cell is its item's first code (not marked "I" or "D") by its stock number,
// and its store quantity the quantity row of its record number at the other store: read
// row by row, that is two statements per row. A page's rows are formatted with the
// answers of one statement for each, read before; a row they do not answer for certain
// reads its own, so what a cell shows is the same.
struct PageCellReads {
    std::map<QString, QString> upc;                     // the row's S/L as read -> its code
    std::map<std::pair<qint16, qint32>, QVariant> qty;  // (store, InvUID) -> quantity; invalid: none
};
std::optional<PageCellReads> gPageCellReads;

// The S/L cell text the UPC cell follows (the S/L column before it, as gp_FormatRow has it).
QString upcRowSL(const LookupRecord& rec) {
    QString sl;
    for (int c = G::giLookupFirstCol; c < G::giLookupColCount; ++c) {
        const LookupColumn& col = G::gLookupColumns[c];
        if (col.Kind == lkUPC) return sl;
        if (col.Kind == lkSL) sl = fieldText(rec.values.stored(col.FieldNo)).leftJustified(8, QLatin1Char(' '), true);
    }
    return {};
}

// Printable ASCII only: such texts are equal on every engine exactly when they are equal
// without regard to case (the columns' collations differ beyond it).
bool plainText(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

void readPageUpcCodes(const std::vector<LookupRecord>& recs, PageCellReads& out) {
    if (recs.size() < 2) return;  // a lone row reads its own code
    QStringList wanted;
    for (const LookupRecord& rec : recs) {
        const QString sl = rk_Conv::RTrim(upcRowSL(rec));
        if (plainText(sl) && !wanted.contains(sl)) wanted << sl;
    }
    if (wanted.size() < 2) return;
    // Every code of the page's items in key order (S/L, then the table's order), so each
    // item's first code comes first. A limit the codes fill leaves the items after the
    // last code read unanswered.
    const int limit = static_cast<int>(wanted.size()) * 4;
    std::vector<M::zolPageRow> rows;
    try {
        const QString marks = QString(QStringLiteral("?, ")).repeated(static_cast<int>(wanted.size()) - 1) + QLatin1Char('?');
        if (!M::ReadPage(kUpc, 0, false, {}, QStringLiteral("SL IN (") + marks + QStringLiteral(") AND upper(substr(UPC, 1, 1)) NOT IN ('I', 'D')"),
                         QVariantList(wanted.begin(), wanted.end()), limit, rows, {}, {G::kUpcSL, G::kUpcUPC}))
            return;
    } catch (const std::exception&) {
        return;
    }
    // Each S/L's first code; a code read whose S/L is not plain text may belong to any of
    // them, and then none is answered for certain.
    const bool complete = static_cast<int>(rows.size()) < limit;
    std::map<QString, const M::zolPageRow*> firstOf;
    for (const M::zolPageRow& row : rows) {
        const QString code = rk_Conv::RTrim(row.values.stored(G::kUpcSL).toString());
        if (!plainText(code)) return;
        firstOf.try_emplace(code.toUpper(), &row);
    }
    for (const QString& sl : wanted) {
        const auto it = firstOf.find(sl.toUpper());
        const M::zolPageRow* first = it == firstOf.end() ? nullptr : it->second;
        if (!first && !complete) continue;
        out.upc[sl] = first ? first->values.stored(G::kUpcUPC).toString().trimmed() : QStringLiteral(" ");
    }
}

// The store a quantity column shows: the open transfer's other store in the other-store
// column, its own (this store, when the transfer's destination is here) in the other.
qint16 quantityStoreOf(int c) {
    // The stores' numbers as last read from their texts (two cells a row ask).
    static struct {
        QString source, destination;
        qint16 sourceNo = 0, destinationNo = 0;
    } known;
    if (known.source != fwrGlobal::gsSourceStore || known.destination != fwrGlobal::gsDestinationStore || known.source.isNull()) {
        known.source = fwrGlobal::gsSourceStore;
        known.destination = fwrGlobal::gsDestinationStore;
        known.sourceNo = static_cast<qint16>(rk_Conv::Val(known.source));
        known.destinationNo = static_cast<qint16>(rk_Conv::Val(known.destination));
    }
    const bool destIsHere = known.destinationNo == zolDBRK_Common::gCommonRec.StoreNumber;
    const bool other = c == G::giLookupOtherStoreQtyCol;
    return (other == destIsHere) ? known.sourceNo : known.destinationNo;
}
bool quantityColumn(const LookupColumn& col) {
    switch (col.Kind) {
    case lkAmount: case lkDate: case lkSL: case lkUPC: case lkPrice: case lkDeptName: return false;
    default: return col.FieldNo == kNoField;
    }
}

// The stores whose quantity a row shows that must be read (this store's is the item's own).
std::vector<qint16> quantityStoresRead() {
    std::vector<qint16> stores;
    for (int c = G::giLookupFirstCol; c < G::giLookupColCount; ++c) {
        if (!quantityColumn(G::gLookupColumns[c])) continue;
        const qint16 at = quantityStoreOf(c);
        if (at != zolDBRK_Common::gCommonRec.StoreNumber && std::find(stores.begin(), stores.end(), at) == stores.end())
            stores.push_back(at);
    }
    return stores;
}

void readPageQuantities(const std::vector<LookupRecord>& recs, PageCellReads& out) {
    std::vector<qint32> seen;
    QVariantList ids;
    seen.reserve(recs.size());
    ids.reserve(static_cast<qsizetype>(recs.size()));
    for (const LookupRecord& rec : recs) {
        const QVariant id = rec.values.value(G::kItemRecordNum);
        if (id.isNull()) continue;
        const qint32 n = id.toInt();
        if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
        seen.push_back(n);
        ids << n;
    }
    if (ids.isEmpty()) return;
    // The statement's condition for this many items, made once per count.
    static std::vector<QString> conditions;
    if (conditions.size() <= static_cast<size_t>(ids.size())) conditions.resize(static_cast<size_t>(ids.size()) + 1);
    QString& condition = conditions[static_cast<size_t>(ids.size())];
    if (condition.isEmpty())
        condition = QStringLiteral("Store = ? AND InvUID IN (") +
                    QString(QStringLiteral("?, ")).repeated(static_cast<int>(ids.size()) - 1) + QStringLiteral("?)");
    for (const qint16 store : quantityStoresRead()) {
        std::vector<M::zolPageRow> rows;
        QVariantList params;
        params.reserve(ids.size() + 1);
        params << static_cast<qint64>(store);  // bound as a number, not as its text
        params.append(ids.cbegin(), ids.cend());
        try {
            // One row at most per item and store (the table's unique key).
            if (!M::ReadPage(kQuantities, 0, false, {}, condition, params, static_cast<int>(ids.size()), rows, {},
                             {0, kQuantityField}))
                continue;
        } catch (const std::exception&) {
            continue;
        }
        for (const qint32 id : seen) out.qty[{store, id}] = QVariant();
        // The quantity as the record takes it (a Currency), the record left as it was.
        auto& rec = zolDBRK_InvtQuantity::gInvtQuantityRec;
        const InvtQuantityRecord kept = rec;
        for (const M::zolPageRow& row : rows) {
            zolDBRK_InvtQuantity::module().loadValue(kQuantityField, row.values.value(kQuantityField));
            out.qty[{store, row.values.value(0).toInt()}] = rk_Conv::CurToDouble(rec.Quantity);
        }
        rec = kept;
    }
}

}  // namespace

PageCells::PageCells(const std::vector<LookupRecord>& recs) {
    if (!isItems() || gPageCellReads) return;
    PageCellReads reads;
    if (!upcOrder()) readPageUpcCodes(recs, reads);
    readPageQuantities(recs, reads);
    gPageCellReads = std::move(reads);
    owner = true;
}
PageCells::~PageCells() {
    if (owner) gPageCellReads.reset();
}

namespace {

// A field of a page record as the item record takes it (its type, width and rounding),
// the item record left as it was.
template <typename Field>
Field asItemField(const LookupRecord& rec, int ordinal, Field InventoryRecord::*member) {
    auto& item = zolDBRK_Inventory::gInventoryRec;
    const Field kept = item.*member;
    zolDBRK_Inventory::module().loadValue(ordinal, rec.values.value(ordinal));
    Field out = item.*member;
    item.*member = kept;
    return out;
}

// The S/L and record number of a page record, as the item record holds them.
struct ItemIdentity {
    QString sl;
    qint32 recordNum = 0;
};
ItemIdentity itemIdentity(const LookupRecord& rec) {
    return {asItemField(rec, G::kItemSL, &InventoryRecord::SL), asItemField(rec, G::kItemRecordNum, &InventoryRecord::RecordNum)};
}

// The item's own quantity (this store's), as the quantity cell shows it.
QVariant ownQuantity(const LookupRecord& rec) {
    return QVariant(asItemField(rec, itemQtyOnHandField(), &InventoryRecord::QtyOnHand));
}

QString amountText(const QString& field, bool* zero = nullptr) {
    QString t = field.trimmed();
    const int dollar = t.indexOf(QLatin1Char('$'));
    if (dollar >= 0) t = t.mid(dollar + 1);
    double v = rk_Conv::Val(t);
    if (t.endsWith(QLatin1Char(')'))) v = -v;
    if (zero) *zero = v == 0;
    return rk_Conv::Format(v, u"##.00");
}

QString upcCell(const QString& sl, const LookupRecord& rec) {
    const auto marked = [](const QString& code) {
        const QChar c = firstUpper(code);
        return c == QLatin1Char('I') || c == QLatin1Char('D');
    };
    if (upcOrder() && !rec.upc.isEmpty()) {
        const QString code = rec.upc.value(G::kUpcUPC).toString();
        return marked(code) ? QStringLiteral(" ") : code;
    }
    // The item's first code not marked "I" or "D", by its stock number.
    if (gPageCellReads)
        if (auto it = gPageCellReads->upc.find(rk_Conv::RTrim(sl)); it != gPageCellReads->upc.end()) return it->second;
    std::vector<M::zolPageRow> rows;
    try {
        M::ReadPage(kUpc, 0, false, {}, QStringLiteral("SL = ? AND upper(substr(UPC, 1, 1)) NOT IN ('I', 'D')"),
                    {rk_Conv::RTrim(sl)}, 1, rows, {}, {G::kUpcUPC});
    } catch (const std::exception&) {
        rows.clear();
    }
    if (rows.empty()) return QStringLiteral(" ");
    return rows.front().values.stored(G::kUpcUPC).toString().trimmed();
}

}  // namespace

// ---- Row formatting ----

void gp_FormatRow(int row, const LookupRecord& record, rk_LookupGrid& grid) {
    if (gbLookupStop) return;
    if (row >= 0 && row < static_cast<int>(gLookupPageRecords.size())) gLookupPageRecords[row] = record;
    QString sl;  // the row's stock number, from its S/L column
    const auto field = [&](const LookupColumn& col) { return fieldText(record.values.value(col.FieldNo)); };
    // The window is let breathe after a row that read store quantities: a Stop Search
    // is looked at only between rows, so a yield per cell bought nothing.
    bool yieldAfterRow = false;
    std::optional<ItemIdentity> identity;  // the row's S/L and record number, taken once a row
    // The cells go into the page row as they are made, and to the grid together after the
    // row (one change for the row, not one per cell).
    QVector<QString>* cells = pageRow(row);
    const auto put = [&](int c, QString&& text) {
        if (cells) (*cells)[c] = std::move(text);
        else setCell(row, c, text, grid);
    };
    for (int c = G::giLookupFirstCol; c < G::giLookupColCount; ++c) {
        const LookupColumn& col = G::gLookupColumns[c];
        QString cell;
        switch (col.Kind) {
        case lkAmount: cell = amountText(field(col)); break;
        case lkDate: cell = rk_DateTime::gfs_DateYMDToText(field(col), zolDBRK_Common::gCommonRec.USEurope); break;
        case lkSL:
            // The first eight letters of the padded S/L, from the text as held.
            sl = fieldText(record.values.stored(col.FieldNo)).leftJustified(8, QLatin1Char(' '), true);
            cell = zolFormats::gfs_FormatSL(sl);
            break;
        case lkUPC: cell = upcCell(sl, record); break;
        case lkPrice: {
            bool zero = false;
            const QString t = amountText(field(col), &zero);
            // A zero "Sell at" price leaves the cell as it was.
            if (!(col.Caption == QLatin1String("Sell at") && zero)) cell = t;
            else if (cells) cell = std::as_const(*cells)[c];
            break;
        }
        case lkDeptName: cell = QStringLiteral(" "); break;
        default:
            if (quantityColumn(col)) {
                // The quantity at one store of the open transfer: this store's is the row's own.
                const qint16 at = quantityStoreOf(c);
                QVariant qty;
                if (at == zolDBRK_Common::gCommonRec.StoreNumber) {
                    qty = ownQuantity(record);
                } else if (const ItemIdentity& item = identity ? *identity : identity.emplace(itemIdentity(record));
                           rightTrimmedView(sl) != rightTrimmedView(item.sl)) {
                    qty = fwrGlobal::QtyOnHandAtStore(sl, at);
                } else {
                    // S/L is the item table's unique key: when the row's S/L is its own, the
                    // row is the item a read by S/L would find, so it is not read again.
                    const QVariant* read = nullptr;
                    if (gPageCellReads)
                        if (auto it = gPageCellReads->qty.find({at, item.recordNum}); it != gPageCellReads->qty.end()) read = &it->second;
                    qty = read ? *read : fwrGlobal::QtyOnHandOfItem(item.recordNum, at);
                }
                cell = fwrGlobal::QtyOnHandText(qty).trimmed();
                put(c, std::move(cell));
                yieldAfterRow = true;
                continue;
            }
            // The text as the row holds it, whose trimmed form is the same text (a padded
            // copy would be trimmed into a second one); a number is read as a record has it.
            QString t = fieldText(record.values.stored(col.FieldNo));
            if (!(isItems() && c == G::giLookupFirstCol + 3) && t.contains(QLatin1Char('.'))) {
                const QString padded = field(col);
                if (rk_Conv::IsNumeric(padded)) t = rk_Conv::NumText(rk_Text::gfv_RoundDecimals(rk_Conv::Val(padded), 4));
            }
            cell = t.trimmed();
            break;
        }
        put(c, std::move(cell));
    }
    if (cells) grid.setRowTexts(row, G::giLookupFirstCol, *cells);
    if (yieldAfterRow) breathe();
    if (G::giLookupFirstCol == 1 && gLookupSelections.size() > 1) {
        QString qty = QStringLiteral(" ");
        const QString shownSL = gLookupPage.value(row).value(G::giLookupSLCol);
        for (size_t i = 1; i < gLookupSelections.size(); ++i) {
            if (gLookupSelections[i].ItemCode == shownSL) {
                qty = G::gfs_QuantityCell(gLookupSelections[i].Quantity);
                break;
            }
        }
        setCell(row, 0, qty, grid);
    }
}

namespace {
// The row's record dropped and, when the page holds the whole row, its cells emptied: those
// cells, else nullptr (the grid is not told).
QVector<QString>* emptyPageRow(int row) {
    if (row >= 0 && row < static_cast<int>(gLookupPageRecords.size())) gLookupPageRecords[row].reset();
    QVector<QString>* cells = pageRow(row);
    if (cells) {
        QString* text = cells->data();  // one check for a shared row, not one per cell
        for (int c = 0; c < G::giLookupColCount; ++c) text[c].clear();
    }
    return cells;
}
}  // namespace

void gp_ClearRow(int row, rk_LookupGrid& grid) {
    if (QVector<QString>* cells = emptyPageRow(row)) {
        grid.setRowTexts(row, 0, *cells);
        return;
    }
    for (int c = 0; c < G::giLookupColCount; ++c) setCell(row, c, QString(), grid);
}

void gp_ClearRows(int from, int to, rk_LookupGrid& grid) {
    // The rows below a landing: when every one is a whole page row and the grid has no
    // column past the page's, the grid empties them as one block (one change signal);
    // otherwise row by row.
    bool block = from >= 1 && grid.Cols() <= G::giLookupColCount;
    for (int r = from; block && r <= to; ++r) block = pageRow(r) != nullptr;
    if (!block) {
        for (int r = from; r <= to; ++r) gp_ClearRow(r, grid);
        return;
    }
    for (int r = from; r <= to; ++r) emptyPageRow(r);
    grid.clearRows(from, to);
}

}  // namespace rk_DataGrid
