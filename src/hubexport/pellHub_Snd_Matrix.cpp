#include "hubexport/pellHub_Snd_Matrix.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_MtxItem.h"
#include "tables/zolDBRK_matrixGroups.h"
#include "tables/zolDBRK_mtxGroupAxises.h"

#include <QFile>

namespace C = pellRecordCodec;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_Matrix {

namespace {

// The kind's files, in the order of Kind::files.
constexpr size_t kGroups = 0, kAxes = 1, kItems = 2;

}  // namespace

// The layouts are the exchange kinds' own, which the stores' import reads too.
const C::SectionLayout& groupSection() { return pellExchangeKinds::Get("HBMG").sections.front(); }
const C::SectionLayout& axisSection() { return pellExchangeKinds::Get("HBMA").sections.front(); }
const C::SectionLayout& itemSection() { return pellExchangeKinds::Get("HBMI").sections.front(); }

const pellHub_Snd_Frame::Kind& kind() {
    using pellHub_Snd_Frame::SendFile;
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HMTRXSND"),
        .title = QStringLiteral("Hub Matrix Send"),
        .what = QStringLiteral("Matrix Group"),
        .header = QStringLiteral("Matrix Group + Matrix Axises + Matrix Item"),
        .files = {SendFile::Of("HBMG"), SendFile::Of("HBMA"), SendFile::Of("HBMI")},
        .table = R::tblMatrixGroups,
        .where = QStringLiteral("MatrixBuilt = -1"),
        .pageKey = QStringLiteral("GroupUID"),
        .skipOwnStore = true,
        // The work list holds the numbers of the groups to send, one a line.
        .writeRow =
            [](QIODevice& out, const zolDBRK_Frame::TableModule&) {
                return C::SectionWriter(out).line(C::NumberForm(zolDBRK_matrixGroups::gMatrixGroupsRec.GroupUID));
            },
        .listActivity = QStringLiteral("Creating Group List..."),
    };
    return k;
}

MatrixExport::MatrixExport() : HubExport(pellHub_Snd_Matrix::kind()) {}

void MatrixExport::OpenTables() {
    for (int t : {R::tblMtxItem, R::tblMatrixGroups, R::tblMtxGroupAxises})
        if (auto* m = R::registry().Module(t)) m->InitTable(t, {p_.dataFolder});
    HubExport::OpenTables();
}

bool MatrixExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    pellLog::ShowLookingFor(kind_.what);
    if (G::gbCancel) return false;
    for (const pellHub_Snd_Frame::SendFile& f : kind_.files) DeleteOldExports(f.code, store);
    QFile list(rk_Files::gfs_RealPath(WorkListPath()));
    if (!list.open(QIODevice::ReadOnly)) {
        failed_ = true;
        return false;
    }
    const QStringList groups = C::SplitLines(list.readAll());
    list.close();

    StoreFiles files = OpenStoreFiles(store);
    auto& rec = zolDBRK_matrixGroups::gMatrixGroupsRec;
    bool written = false;
    for (const QString& line : groups) {
        const qint32 id = static_cast<qint32>(rk_Conv::Val(line));
        bool found = false;
        const bool read = pellHub_Snd_Frame::ReadTableRows(R::tblMatrixGroups, QStringLiteral(" WHERE GroupUID = ?"), {id},
                                                           [&] {
                                                               found = true;
                                                               return false;
                                                           });
        if (!read && !found) {
            failed_ = true;
            return false;
        }
        if (!found) continue;  // gone since the list was made
        pellDisplay::yieldOnce();
        if (G::gbCancel) return false;  // nothing is zipped; what was written is dropped
        pellLog::ShowActivity(QString::number(rec.InvUID) + QLatin1Char(' ') + rec.GroupName, false);
        if (!WriteSection(files, groupSection(), zolDBRK_matrixGroups::module(), kGroups) ||
            !WriteAxisSections(files, id) || !WriteItemSections(files, id)) {
            pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
            failed_ = true;
            return false;
        }
        written = true;
    }
    if (G::gbCancel) return false;  // stopped after the last group: nothing is zipped either
    if (!files.Finish()) {
        pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
        failed_ = true;
        return false;
    }
    ZipStoreFiles(store, {kGroups, kAxes, kItems});
    // A file that holds sections and is still there was not zipped (an empty one is gone).
    bool zipped = true;
    for (const pellHub_Snd_Frame::SendFile& f : kind_.files)
        if (rk_Files::gfb_FileExistsFso(BaseName(f.code, store) + QStringLiteral(".EXP"))) zipped = false;
    if (!zipped) failed_ = true;
    pellMessage::ClearResultLine();
    return written && zipped;
}

bool MatrixExport::WriteAxisSections(StoreFiles& files, qint32 group) {
    bool first = true;
    bool ok = true;
    const bool read = pellHub_Snd_Frame::ReadTableRows(
        R::tblMtxGroupAxises, QStringLiteral(" WHERE GroupUID = ? ORDER BY GroupAxisUID"), {group}, [&] {
            if (first) pellMessage::ShowActivityIndented(QStringLiteral("+ Matrix Group Axis"), false);
            first = false;
            ok = WriteSection(files, axisSection(), zolDBRK_mtxGroupAxises::module(), kAxes);
            return ok;
        });
    return read && ok;
}

bool MatrixExport::WriteItemSections(StoreFiles& files, qint32 group) {
    bool first = true;
    bool ok = true;
    const bool read = pellHub_Snd_Frame::ReadTableRows(
        R::tblMtxItem,
        QStringLiteral(" WHERE MatrixGroupUID = ? ORDER BY xAxisValue, yAxisValue, zAxisValue, InvUID"), {group}, [&] {
            if (first) pellMessage::ShowActivityIndented(QStringLiteral("+ Matrix Item"), false);
            first = false;
            ok = WriteSection(files, itemSection(), zolDBRK_MtxItem::module(), kItems);
            return ok;
        });
    return read && ok;
}

MatrixExport& exporter() {
    static MatrixExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Matrix
