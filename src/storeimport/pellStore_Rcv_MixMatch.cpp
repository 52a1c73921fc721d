#include "storeimport/pellStore_Rcv_MixMatch.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;
using pellStore_Rcv_Frame::Kind;

namespace pellStore_Rcv_MixMatch {

namespace {

// Replaces the row of unique id `id` (column `idColumn`) of table t by the module's
// record, a row holding one of its unique values under another id moved out of the way
// first (Kind::uniques); with `insert` False only removes it. True when done.
bool replaceById(pellStore_Rcv_Frame::StoreImport& imp, int t, const char* idColumn, qint32 id, bool insert) {
    M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(t).TableName + QStringLiteral(" WHERE ") +
                   QLatin1String(idColumn) + QStringLiteral(" = ?"),
               {id});
    return !insert || (imp.ClearUniqueValues() && M::InsertRecord(t));
}

// A mix-and-match kind: its task, words, file code, table and the id its rows go by.
Kind mixKind(const char* task, const char* header, const char* what, const char* code, int table,
             std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save, std::function<qint32()> id,
             const char* idColumn, std::vector<QStringList> uniques, std::function<bool()> inserted = [] { return true; }) {
    const QString word = QLatin1String(what);
    return Kind{
        .taskCode = QLatin1String(task),
        .header = QLatin1String(header),
        .what = word,
        .code = QLatin1String(code),
        .table = table,
        .save = save,
        .saveFailedText =
            [word, id](const zolDBRK_Frame::TableModule&) {
                return word + QStringLiteral(" [") + QString::number(id()) + QStringLiteral("] Save Failed");
            },
        // An id no row holds is inserted as the save inserts it (`inserted`: the save
        // inserts the record at all); a known one is replaced by the save. A batch refused
        // by a unique value another row holds is saved again record by record.
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .columns = {QLatin1String(idColumn)},
            .asNew = [inserted](zolDBRK_Frame::TableModule&) { return inserted(); },
        },
        // The hub sends every row of the table: one it no longer has goes at the store too.
        .wholeSet = {QLatin1String(idColumn)},
        .uniques = std::move(uniques),
    };
}

}  // namespace

const Kind& groupsKind() {
    static const Kind k = mixKind(
        "SXGRCV", "Importing MixMatch Groups", "MixMatchGroup", "HBXG", R::tblMixGroups,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            return replaceById(imp, R::tblMixGroups, "MixGroupUID", zolDBRK_MixGroups::gMixGroupsRec.MixGroupUID, true);
        },
        [] { return zolDBRK_MixGroups::gMixGroupsRec.MixGroupUID; }, "MixGroupUID",
        {{QStringLiteral("Label")}, {QStringLiteral("Code")}});
    return k;
}

const Kind& levelsKind() {
    static const Kind k = mixKind(
        "SXLRCV", "Importing MixMatch Levels", "MixMatchGroup", "HBXL", R::tblMixGroupLevels,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            const qint32 id = zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID;
            return replaceById(imp, R::tblMixGroupLevels, "MixGroupLevelUID", id, id > 0);
        },
        [] { return zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID; }, "MixGroupLevelUID",
        {{QStringLiteral("MixGroupUID"), QStringLiteral("QtyLevel")}},
        [] { return zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID > 0; });
    return k;
}

const Kind& itemsKind() {
    static const Kind k = mixKind(
        "SXIRCV", "Importing MixMatch Items", "MixMatchItem", "HBXI", R::tblMixItem,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            return replaceById(imp, R::tblMixItem, "MixItemUID", zolDBRK_MixItem::gMixItemRec.MixItemUID, true);
        },
        [] { return zolDBRK_MixItem::gMixItemRec.MixItemUID; }, "MixItemUID", {});
    return k;
}

pellStore_Rcv_Frame::StoreImport& groupsImporter() {
    static pellStore_Rcv_Frame::StoreImport i(groupsKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& levelsImporter() {
    static pellStore_Rcv_Frame::StoreImport i(levelsKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& itemsImporter() {
    static pellStore_Rcv_Frame::StoreImport i(itemsKind());
    return i;
}


bool RunGroupsTask() { return groupsImporter().RunTask(); }
bool RunLevelsTask() { return levelsImporter().RunTask(); }
bool RunItemsTask() { return itemsImporter().RunTask(); }

}  // namespace pellStore_Rcv_MixMatch
