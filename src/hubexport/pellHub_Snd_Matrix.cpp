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
#include <algorithm>

namespace C = pellRecordCodec;
namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_Matrix {

namespace {

// The kind's files, in the order of Kind::files.
constexpr size_t kGroups = 0, kAxes = 1, kItems = 2;
// Groups whose rows are read together (three statements a page, not three a group): the
// first page's number, then as many as about a megabyte of the sections read so far holds,
// within these bounds, so that small groups go in few statements and large ones are never
// held by the thousand.
constexpr qsizetype kGroupsPerPage = 500;
constexpr qsizetype kFewestGroupsPerPage = 50, kMostGroupsPerPage = 5000;
constexpr qint64 kGroupPageBytes = qint64(1) << 20;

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
        // The work list holds the numbers of the groups to send, one a line: the numbers
        // alone are read for it, not the groups' rows (a NULL number is written as 0, as
        // the record holds it).
        .writeKey =
            [](QIODevice& out, const QVariant& key) {
                return C::SectionWriter(out).line(C::NumberForm(static_cast<qint32>(key.toLongLong())));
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
    QFile list(WorkListPath());
    QString why;
    if (!WorkListAsWritten(&why)) pellLog::ShowActivity(QStringLiteral("Export Error: ") + WorkListPath() + QStringLiteral(": ") + why, true);
    if (!why.isEmpty() || !list.open(QIODevice::ReadOnly)) {
        failed_ = true;
        return false;
    }
    // The list is read a page of groups at a time: a chain's list is never held whole.
    C::SectionReader listLines(list);
    StoreFiles files = OpenStoreFiles(store);
    bool written = false;
    qsizetype pageGroups = kGroupsPerPage;
    qint64 bytesRead = 0, groupsRead = 0;
    const bool shown = pellLog::ShowsActivity();
    GroupPage sections;  // kept from page to page, so its buffers keep their room
    for (;;) {
        QStringList page;
        QString line;
        while (page.size() < pageGroups && listLines.readLine(line)) page << line;
        if (page.isEmpty()) break;
        if (!ReadGroupPage(page, sections, shown)) {
            failed_ = true;
            return false;
        }
        bytesRead += sections.group.size() + sections.axes.size() + sections.items.size();
        groupsRead += qint64(sections.groups.size());
        if (groupsRead > 0)
            pageGroups = qsizetype(std::clamp<qint64>(kGroupPageBytes / std::max<qint64>(1, bytesRead / groupsRead),
                                                      kFewestGroupsPerPage, kMostGroupsPerPage));
        // Once a page, not once a group: the window system is asked a few hundred times for
        // a chain's groups, and a Stop is still seen before the next group is written.
        pellDisplay::yieldOnce();
        for (const QString& line : page) {
            const auto group = sections.groups.find(static_cast<qint32>(rk_Conv::Val(line)));
            if (group == sections.groups.end()) continue;  // gone since the list was made
            if (G::gbCancel) return false;  // nothing is zipped; what was written is dropped
            const GroupSections& g = group->second;
            if (shown) pellLog::ShowActivity(g.shown, false);
            bool ok = files[kGroups].write(sections.group.constData() + g.group.at, g.group.size);
            if (ok && g.axes.size > 0) {
                if (shown) pellMessage::ShowActivityIndented(QStringLiteral("+ Matrix Group Axis"), false);
                ok = files[kAxes].write(sections.axes.constData() + g.axes.at, g.axes.size);
            }
            if (ok && g.items.size > 0) {
                if (shown) pellMessage::ShowActivityIndented(QStringLiteral("+ Matrix Item"), false);
                ok = files[kItems].write(sections.items.constData() + g.items.at, g.items.size);
            }
            if (!ok) {  // the file has said which and why
                failed_ = true;
                return false;
            }
            written = true;
        }
    }
    if (G::gbCancel) return false;  // stopped after the last group: nothing is zipped either
    if (!files.Finish()) {  // the file has said which and why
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

bool MatrixExport::ReadGroupPage(const QStringList& page, GroupPage& sections, bool shown) {
    QVariantList ids;
    sections.groups.clear();
    sections.groups.reserve(size_t(page.size()));
    for (const QString& line : page) {
        const qint32 id = static_cast<qint32>(rk_Conv::Val(line));
        if (sections.groups.emplace(id, GroupSections{}).second) ids << id;
    }
    sections.groups.clear();
    sections.group.resize(0);
    sections.axes.resize(0);
    sections.items.resize(0);
    const auto& rec = zolDBRK_matrixGroups::gMatrixGroupsRec;
    bool ok = true;
    // A row's section onto the page's bytes of its file, after those of its group. The
    // rows come in their group's order, so a group's sections lie together; should one
    // come apart from its group's, the group's bytes so far move to the end first.
    const auto append = [&](QByteArray& bytes, Span& span, const C::SectionLayout& layout, const zolDBRK_Frame::TableModule& m) {
        if (span.size > 0 && span.at + span.size != bytes.size()) {
            const QByteArray kept = bytes.mid(span.at, span.size);
            span.at = bytes.size();
            bytes += kept;
        } else if (span.size == 0) {
            span.at = bytes.size();
        }
        ok = pellHub_Snd_Frame::AppendSectionBytes(bytes, layout, m);
        span.size = bytes.size() - span.at;
        return ok;
    };
    // A group's sections as the store's import reads them: the group, then its axes in
    // their order, then its items in theirs.
    const auto add = [&](const C::SectionLayout& layout, const zolDBRK_Frame::TableModule& m, qint32 group,
                         QByteArray& bytes, Span GroupSections::*into) {
        const auto g = sections.groups.find(group);
        if (g != sections.groups.end()) append(bytes, g->second.*into, layout, m);
        return ok;
    };
    const int perRead = int(std::max<qsizetype>(1, ids.size()));
    return pellHub_Snd_Frame::ReadTableRowsOfKeys(R::tblMatrixGroups, QStringLiteral("GroupUID"), QStringLiteral("integer"), ids,
                                                  QString(), QString(), {},
                                                  [&] {
                                                      auto [g, added] = sections.groups.emplace(rec.GroupUID, GroupSections{});
                                                      if (!added) return true;  // the first row of the number
                                                      if (shown)
                                                          g->second.shown = QString::number(rec.InvUID) + QLatin1Char(' ') + rec.GroupName;
                                                      return append(sections.group, g->second.group, groupSection(),
                                                                    zolDBRK_matrixGroups::module());
                                                  }, perRead) &&
           pellHub_Snd_Frame::ReadTableRowsOfKeys(
               R::tblMtxGroupAxises, QStringLiteral("GroupUID"), QStringLiteral("integer"), ids, QString(),
               QStringLiteral("GroupUID, GroupAxisUID"), {},
               [&] {
                   return add(axisSection(), zolDBRK_mtxGroupAxises::module(), zolDBRK_mtxGroupAxises::gMtxGroupAxisesRec.GroupUID,
                              sections.axes, &GroupSections::axes);
               }, perRead) &&
           pellHub_Snd_Frame::ReadTableRowsOfKeys(
               R::tblMtxItem, QStringLiteral("MatrixGroupUID"), QStringLiteral("integer"), ids, QString(),
               QStringLiteral("MatrixGroupUID, xAxisValue, yAxisValue, zAxisValue, InvUID"), {},
               [&] {
                   return add(itemSection(), zolDBRK_MtxItem::module(), zolDBRK_MtxItem::gMtxItemRec.MatrixGroupUID,
                              sections.items, &GroupSections::items);
               }, perRead) &&
           ok;
}

MatrixExport& exporter() {
    static MatrixExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_Matrix
