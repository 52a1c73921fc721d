/*
 * Writes three tables straight from the database into each accepted store's files and zips what
 * came out, with no work list in between. Entry i of kFiles belongs to entry i of the kind's
 * files, so both lists must keep the same order and length. ExportStore notes trouble in failed_,
 * from which SendToStores makes the run's result; its own return value tells only whether the full
 * set went out.
 */
#include "hubexport/pellHub_Snd_MixMatch.h"

#include "common/rk_Files.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"

namespace G = pellGlobal;
namespace R = pellDBRK_Interface;

namespace pellHub_Snd_MixMatch {

namespace {

// The kind's files in order, with the table and the unique key each is written along.
struct TableFile {
    int table;
    const char* key;
};
constexpr TableFile kFiles[] = {{R::tblMixGroups, "MixGroupUID"},
                                {R::tblMixGroupLevels, "MixGroupLevelUID"},
                                {R::tblMixItem, "MixItemUID"}};

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    using pellHub_Snd_Frame::SendFile;
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HMIXMSND"),
        .what = QStringLiteral("MixMatch Files"),
        .site = QStringLiteral("STORE"),
        .files = {SendFile::Of("HBXG"), SendFile::Of("HBXL"), SendFile::Of("HBXI")},
        .table = R::tblMixGroups,
        .pageKey = QStringLiteral("MixGroupUID"),
        .workList = false,
    };
    return k;
}

MixMatchExport::MixMatchExport() : HubExport(pellHub_Snd_MixMatch::kind()) {}

void MixMatchExport::OpenTables() {
    HubExport::OpenTables();
    // A table without a module is passed over here; ExportStore then fails on it.
    for (const TableFile& f : kFiles)
        if (auto* m = R::registry().Module(f.table)) m->InitTable(f.table, {p_.dataFolder});
}

bool MixMatchExport::SendToStores() {
    HubExport::SendToStores();
    // The base result is not used, since ExportStore also returns false for empty tables, which
    // are no failure.
    return !G::gbCancel && !failed_;
}

bool MixMatchExport::ExportStore(const QString& store) {
    if (!AcceptStore(store)) return false;
    StoreFiles files = OpenStoreFiles(store);
    std::vector<size_t> written;
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        zolDBRK_Frame::TableModule* m = R::registry().Module(kFiles[i].table);
        bool stopped = false;
        // A missing module gives -1 like a failed write, so it cannot pass for an empty table.
        const qint64 rows = m ? WriteTable(files[i], kFiles[i].table, *m, QLatin1String(kFiles[i].key), stopped) : -1;
        if (stopped) return false;  // nothing zipped; what was written is discarded
        if (rows < 0) {
            if (!files.AnyFailed())
                pellLog::ShowActivity(QStringLiteral("Unable to write the exchange files of store ") + store, true);
            failed_ = true;
            return false;
        }
        // With 12 groups and no levels, written is {0}: the items are not read, and the loop below
        // deletes from index 1 on.
        if (rows == 0) break;  // the tables after an empty one are not sent
        written.push_back(i);
    }
    // A table not sent leaves no file of an earlier run behind for the store.
    for (size_t i = written.size(); i < std::size(kFiles); ++i)
        rk_Files::gp_KillIfExists(BaseName(kind_.files[i].code, store) + QStringLiteral(".EXP"));
    // Tested after the deletion, so a store without groups still loses its old files.
    if (written.empty()) return false;
    if (!files.Finish()) {  // the file has said which and why
        failed_ = true;
        return false;
    }
    const std::vector<bool> zipped = ZipStoreFiles(store, written);
    // A short set starts as false here, yet leaves failed_ alone.
    bool all = written.size() == std::size(kFiles);
    for (size_t i : written) {
        if (!zipped[i]) failed_ = true;
        all = all && zipped[i];
    }
    return all;
}

MixMatchExport& exporter() {
    static MixMatchExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_MixMatch
