#include "storeimport/pellStore_Rcv_MixMatch.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_MIXGroupLevels.h"
#include "tables/zolDBRK_MixGroups.h"
#include "tables/zolDBRK_MixItem.h"

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;
using pellStore_Rcv_Frame::Kind;

namespace pellStore_Rcv_MixMatch {

namespace {

// The import of a mix-and-match kind: it keeps the place in its payload of every id read,
// so that a row holding one of a record's unique values under another id can be told
// apart: a row of an id the payload gave before (the package names the value twice, which
// no hub's table can hold) or a row the hub's set moved away from the value (it comes back
// from its own record further on, or goes as the whole set says).
class MixImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override {
        readAt.clear();
        StoreImport::ReadPayload(payload, tally);
    }
    QHash<qint32, qint64> readAt;  // id: its record's place in the payload
};

QHash<qint32, qint64>& readAtOf(pellStore_Rcv_Frame::StoreImport& imp) { return static_cast<MixImport&>(imp).readAt; }
QHash<qint32, qint64>& readAtOf(int table);

// Moves out of the way every row of table t but `id` that holds the module's record's values
// of one of `uniques` (each the columns of a unique index besides the id): a row of an id
// the payload gave before this record refuses the record instead. True when none stands in
// the way.
bool clearUniqueValues(int t, const char* idColumn, qint32 id, const std::vector<QStringList>& uniques,
                       const QHash<qint32, qint64>& readAt) {
    const zolDBRK_Frame::TableModule& m = pellStore_Rcv_Frame::StoreImport::Module(t);
    const QString table = M::gTableDefs().at(t).TableName;
    const QString idCol = QLatin1String(idColumn);
    const qint64 place = readAt.value(id, -1);
    for (const QStringList& columns : uniques) {
        QString where;
        QVariantList values;
        for (const QString& c : columns) {
            const QVariant v = m.get(m.fieldIndex(c));
            // A quantity is stored to its column's three decimals: the record's float is that
            // value within half its last place.
            if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double) {
                where += QStringLiteral("ABS(") + c + QStringLiteral(" - ?) < 0.0005 AND ");
                values << v.toDouble();
            } else {
                where += c + QStringLiteral(" = ? AND ");
                values << (v.typeId() == QMetaType::QString ? QVariant(M::WithoutTrailingBlanks(v.toString())) : v);
            }
        }
        std::vector<qint64> holders;
        values << id;
        const bool read = M::ReadRows(QStringLiteral("SELECT ") + idCol + QStringLiteral(" FROM ") + table +
                                          QStringLiteral(" WHERE ") + where + idCol + QStringLiteral(" <> ?"),
                                      values, [&](const zolSqlStatement& row) {
                                          holders.push_back(row.int64Value(0));
                                          return true;
                                      });
        if (!read) return false;
        for (const qint64 other : holders) {
            const qint64 otherPlace = readAt.value(qint32(other), -1);
            if (otherPlace >= 0 && otherPlace < place) return false;
            M::Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + idCol + QStringLiteral(" = ?"),
                       {other});
        }
    }
    return true;
}

// Replaces the row of unique id `id` (column `idColumn`) of table t by the module's
// record; with `insert` False only removes it. True when done.
bool replaceById(pellStore_Rcv_Frame::StoreImport& imp, int t, const char* idColumn, qint32 id, bool insert,
                 const std::vector<QStringList>& uniques = {}) {
    M::Execute(QStringLiteral("DELETE FROM ") + M::gTableDefs().at(t).TableName + QStringLiteral(" WHERE ") +
                   QLatin1String(idColumn) + QStringLiteral(" = ?"),
               {id});
    return !insert || (clearUniqueValues(t, idColumn, id, uniques, readAtOf(imp)) && M::InsertRecord(t));
}

// A mix-and-match kind: its task, words, file code, table and the id its rows go by.
Kind mixKind(const char* task, const char* header, const char* what, const char* code, int table,
             std::function<bool(pellStore_Rcv_Frame::StoreImport&)> save, std::function<qint32()> id,
             const char* idColumn, std::function<bool()> inserted = [] { return true; }) {
    const QString word = QLatin1String(what);
    return Kind{
        .taskCode = QLatin1String(task),
        .header = QLatin1String(header),
        .what = word,
        .code = QLatin1String(code),
        .table = table,
        // Each id's place in the payload, as it is read.
        .prepare =
            [table, id](zolDBRK_Frame::TableModule&) {
                QHash<qint32, qint64>& readAt = readAtOf(table);
                readAt.insert(id(), readAt.size());
                return true;
            },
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
    };
}

}  // namespace

const Kind& groupsKind() {
    static const Kind k = mixKind(
        "SXGRCV", "Importing MixMatch Groups", "MixMatchGroup", "HBXG", R::tblMixGroups,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            return replaceById(imp, R::tblMixGroups, "MixGroupUID", zolDBRK_MixGroups::gMixGroupsRec.MixGroupUID, true,
                               {{QStringLiteral("Label")}, {QStringLiteral("Code")}});
        },
        [] { return zolDBRK_MixGroups::gMixGroupsRec.MixGroupUID; }, "MixGroupUID");
    return k;
}

const Kind& levelsKind() {
    static const Kind k = mixKind(
        "SXLRCV", "Importing MixMatch Levels", "MixMatchGroup", "HBXL", R::tblMixGroupLevels,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            const qint32 id = zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID;
            return replaceById(imp, R::tblMixGroupLevels, "MixGroupLevelUID", id, id > 0,
                               {{QStringLiteral("MixGroupUID"), QStringLiteral("QtyLevel")}});
        },
        [] { return zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID; }, "MixGroupLevelUID",
        [] { return zolDBRK_MIXGroupLevels::gMixGroupLevelsRec.MixGroupLevelUID > 0; });
    return k;
}

const Kind& itemsKind() {
    static const Kind k = mixKind(
        "SXIRCV", "Importing MixMatch Items", "MixMatchItem", "HBXI", R::tblMixItem,
        [](pellStore_Rcv_Frame::StoreImport& imp) {
            return replaceById(imp, R::tblMixItem, "MixItemUID", zolDBRK_MixItem::gMixItemRec.MixItemUID, true);
        },
        [] { return zolDBRK_MixItem::gMixItemRec.MixItemUID; }, "MixItemUID");
    return k;
}

pellStore_Rcv_Frame::StoreImport& groupsImporter() {
    static MixImport i(groupsKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& levelsImporter() {
    static MixImport i(levelsKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& itemsImporter() {
    static MixImport i(itemsKind());
    return i;
}

namespace {
QHash<qint32, qint64>& readAtOf(int table) {
    if (table == R::tblMixGroups) return readAtOf(groupsImporter());
    return readAtOf(table == R::tblMixGroupLevels ? levelsImporter() : itemsImporter());
}
}  // namespace

bool RunGroupsTask() { return groupsImporter().RunTask(); }
bool RunLevelsTask() { return levelsImporter().RunTask(); }
bool RunItemsTask() { return itemsImporter().RunTask(); }

}  // namespace pellStore_Rcv_MixMatch
