/*
 * Describes three file imports to the shared store-import frame and runs them one after another.
 * The kinds differ in file code, table, record and save function, so one builder makes them all.
 * The frame reaches this code through the kind's callbacks, and these take no record argument:
 * saves, failure texts and activity lines all read the global record of their table, which must
 * hold the current section when they run. Groups have their own find-then-insert save, while axes
 * and items go back to their importer's Upsert.
 */
#include "storeimport/pellStore_Rcv_Matrix.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;
using zolDBRK_matrixGroups::gMatrixGroupsRec;
using zolDBRK_MtxItem::gMtxItemRec;
using zolDBRK_mtxGroupAxises::gMtxGroupAxisesRec;

namespace pellStore_Rcv_Matrix {

namespace {

constexpr int kGroups = R::tblMatrixGroups, kAxes = R::tblMtxGroupAxises, kItems = R::tblMtxItem;
constexpr int kGroupByItem = 5;  // InvUID, unique
constexpr int kByKey = 0;        // axes: GroupAxisUID; items: InvUID and MatrixGroupUID

QString number(qint32 n) { return QString::number(n); }

// The code must name an exchange kind with at least one section, as front() is taken unchecked and
// any further section is ignored. The lambdas capture failure, save and line by copy, so they stay
// usable after this call returns.
pellStore_Rcv_Frame::Kind matrixKind(const char* code, const char* result, int table,
                                     std::function<QString()> failure, std::function<bool()> save,
                                     std::function<QString()> line, pellStore_Rcv_Frame::Kind::Paged paged,
                                     std::function<std::unique_ptr<pellStore_Rcv_Frame::RecordCopies>()> copies,
                                     decltype(pellStore_Rcv_Frame::Kind::sectionsAhead) ahead) {
    return {
        .taskCode = QStringLiteral("SMTRXRCV"),
        .header = QStringLiteral("Importing Matrixs"),
        // The error line of all three files.
        .what = QStringLiteral("Matrix "),
        .result = QLatin1String(result),
        .code = QLatin1String(code),
        .names = pellStore_Rcv_Frame::PackageNames::Exact,
        .table = table,
        // A page keeps its sections as copies of the record, not a value per field; the
        // sections are read a page ahead while the page before is written.
        .copies = std::move(copies),
        .saveFailedText = [failure](const zolDBRK_Frame::TableModule&) { return failure(); },
        .activity = [line](const zolDBRK_Frame::TableModule&) { return line(); },
        .paged = std::move(paged),
        .sections = {{.layout = pellExchangeKinds::Get(code).sections.front(),
                      .save = [save](pellStore_Rcv_Frame::StoreImport&) { return save(); }}},
        .sectionsAhead = std::move(ahead),
    };
}

}  // namespace

const pellStore_Rcv_Frame::Kind& groupKind() {
    // Built at the first call, so the position of GroupName is looked up then and not at program
    // start.
    static const pellStore_Rcv_Frame::Kind k = matrixKind(
        "HBMG", "Matrix Group", kGroups,
        [] { return QStringLiteral("Matrix Group [") + number(gMatrixGroupsRec.InvUID) + QStringLiteral("] Save Failed"); },
        SaveGroup, [] { return number(gMatrixGroupsRec.InvUID) + QLatin1Char(' ') + gMatrixGroupsRec.GroupName; },
        // As SaveGroup: a group its item holds under the same name stays; a new one is
        // inserted; any other goes by SaveGroup.
        {.key = kGroupByItem,
         .compared = {zolDBRK_matrixGroups::module().fieldIndex(QStringLiteral("GroupName"))},
         .asFound = [](const zolDBRK_Frame::TableModule&, const QVariantList& row) {
             using Found = pellStore_Rcv_Frame::Kind::Paged::Found;
             // GroupName is the only compared column, so it is row.at(0). With "Shirts" in the
             // file for item 120, a stored "Shirts" is kept, while a stored "Shoes" goes to
             // SaveGroup.
             return row.at(0).toString() == gMatrixGroupsRec.GroupName ? Found::Keep : Found::Save;
         }},
        pellStore_Rcv_Frame::RecordCopiesOf(gMatrixGroupsRec), pellStore_Rcv_Frame::SectionsAheadOf(gMatrixGroupsRec));
    return k;
}

const pellStore_Rcv_Frame::Kind& axisKind() {
    static const pellStore_Rcv_Frame::Kind k = matrixKind(
        "HBMA", "Matrix Axises", kAxes,
        [] { return pellMessage::SaveFailedText(number(gMtxGroupAxisesRec.GroupUID), kAxes); }, SaveAxis,
        [] { return number(gMtxGroupAxisesRec.GroupUID) + QLatin1Char(' ') + gMtxGroupAxisesRec.AxisValue; },
        {.key = kByKey}, pellStore_Rcv_Frame::RecordCopiesOf(gMtxGroupAxisesRec),
        pellStore_Rcv_Frame::SectionsAheadOf(gMtxGroupAxisesRec));
    return k;
}

const pellStore_Rcv_Frame::Kind& itemKind() {
    static const pellStore_Rcv_Frame::Kind k = matrixKind(
        "HBMI", "Matrix Item", kItems,
        [] {
            return pellMessage::SaveFailedText(
                number(gMtxItemRec.MatrixGroupUID) + QLatin1Char(' ') + number(gMtxItemRec.InvUID), kItems);
        },
        SaveMatrixItem, [] { return number(gMtxItemRec.MatrixGroupUID) + QLatin1Char(' ') + number(gMtxItemRec.InvUID); },
        {.key = kByKey}, pellStore_Rcv_Frame::RecordCopiesOf(gMtxItemRec),
        pellStore_Rcv_Frame::SectionsAheadOf(gMtxItemRec));
    return k;
}

// The kind is complete before the importer that takes it, so at exit the importer is destroyed
// first. The other two importers follow the same order.
pellStore_Rcv_Frame::StoreImport& groupImporter() {
    static pellStore_Rcv_Frame::StoreImport i(groupKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& axisImporter() {
    static pellStore_Rcv_Frame::StoreImport i(axisKind());
    return i;
}
pellStore_Rcv_Frame::StoreImport& itemImporter() {
    static pellStore_Rcv_Frame::StoreImport i(itemKind());
    return i;
}

bool RunTask() {
    bool all = true;
    bool first = true;
    for (pellStore_Rcv_Frame::StoreImport* imp : {&groupImporter(), &axisImporter(), &itemImporter()}) {
        // Must come before the header, which shows the store number taken from the first
        // importer's parameters.
        imp->ReadParameters();
        if (first)
            pellMessage::ShowTaskHeader(QStringLiteral("Importing Store #") + imp->params().targetStore +
                                            QStringLiteral(" Matrixs"),
                                        imp->kind().site);
        first = false;
        // Called in its own statement: inside the && below, a failed file would keep the later
        // ones from being imported.
        const bool ok = imp->ImportFile();
        imp->ShowResult(ok);
        // Once false it stays false; a file that did not import counts as good only when nothing
        // was listed for it.
        all = all && (ok || imp->NothingListed());
    }
    return all;
}

bool FindGroup() {
    // The keyed read fills the same global record that holds the file's values, so they are copied
    // first and put back on both outcomes. False means either no row for the InvUID or a row with
    // another name.
    const MatrixGroupsRecord fromFile = gMatrixGroupsRec;
    const bool found = M::DBOperation(kGroups, opGetEqual, kGroupByItem) && gMatrixGroupsRec.GroupName == fromFile.GroupName;
    gMatrixGroupsRec = fromFile;
    return found;
}

// The insert relies on FindGroup having restored the record; otherwise it would write the stored
// row's values.
bool SaveGroup() {
    return FindGroup() || M::DBOperation(kGroups, opInsert, kGroupByItem);
}

bool SaveAxis() {
    return axisImporter().Upsert(kByKey);
}

// The key is the pair, so item 7 in groups 3 and 4 makes two rows, while a second line for item 7
// in group 3 overwrites the first.
bool SaveMatrixItem() {
    return itemImporter().Upsert(kByKey);
}

}  // namespace pellStore_Rcv_Matrix
