#include "hubexport/pellHub_Snd_Frame.h"

#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_Prompt.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellRecordCodec.h"
#include "exchange/pellStores.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"

#include <QCoreApplication>
#include <QFile>

namespace M = ZolDBRK_MSDE;
namespace G = pellGlobal;

namespace pellHub_Snd_Frame {

namespace {

std::function<int()>& taskTypeSource() {
    static std::function<int()> source;
    return source;
}

QDateTime& fixedClock() {
    static QDateTime clock;
    return clock;
}

QString param(const QString& key) { return rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, key, QStringLiteral(" ")); }

QString programFile(const QString& name) {
    return rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + name;
}

// Rows between two yields to the window system while a selection is written, so Stop
// stays live on large tables.
constexpr qint64 kRowsPerYield = 1000;

}  // namespace

int TaskType() { return taskTypeSource() ? taskTypeSource()() : 0; }
void SetTaskTypeSource(std::function<int()> source) { taskTypeSource() = std::move(source); }

QDateTime Now() { return fixedClock().isValid() ? fixedClock() : QDateTime::currentDateTime(); }
void SetClockForTests(const QDateTime& now) { fixedClock() = now; }

bool IsSafeStoreText(const QString& store) {
    for (QChar c : store)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32) return false;
    return true;
}

QStringList StoreListStores(bool* opened) {
    if (opened) *opened = false;
    QFile f(rk_Files::gfs_RealPath(programFile(pellStores::kStoreListFile)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (opened) *opened = true;
    QStringList stores;
    for (const QString& line : pellRecordCodec::SplitLines(f.readAll())) {
        const QString store = line.left(4).trimmed();
        if (!store.isEmpty()) stores << pellMessage::FormatStoreNumber(store);
    }
    return stores;
}

// ---- The steps ---------------------------------------------------------------------------

bool HubExport::RunTask() {
    G::gsTaskTitle = kind_.title;
    failed_ = false;
    ReadParameters();
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(p_.dataFolder);
    bool ok = false;
    // An error the database or a file raises ends this export, not the list run: it is
    // shown and logged, and the result line says nothing was exported.
    QString error;
    try {
        if (kind_.initTable) kind_.initTable(kind_.table, p_.dataFolder);
        pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + kind_.what, kind_.site);
        pellLog::ShowLookingFor(kind_.what);
        ok = SendToStores();
    } catch (const zolRuntimeError& e) {
        error = e.description();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!error.isNull()) {
        ok = false;
        rk_Files::gp_KillIfExists(WorkListPath());
        pellLog::ShowActivity(QStringLiteral("Error: ") + error, true);
    }
    pellMessage::ShowTaskResult(kind_.what, QStringLiteral("Exported"), ok);
    pellMessage::ClearResultLine();
    return error.isNull() && !failed_ && !G::gbCancel;
}

void HubExport::ReadParameters() {
    p_ = Parameters{};
    p_.station = param(QStringLiteral("STATION="));
    if (p_.station.isEmpty()) p_.station = QStringLiteral("1");
    p_.maxStations = param(QStringLiteral("MAXSTATIONS="));
    if (p_.maxStations.isEmpty()) p_.maxStations = QStringLiteral("1");
    p_.fromStore = param(QStringLiteral("FROMSTORE="));
    p_.store = param(QStringLiteral("TOSTORE="));
    p_.manualStore = param(QStringLiteral("MANUAL="));
    if (!p_.manualStore.isEmpty()) {
        p_.store = p_.manualStore;
    } else if (TaskType() == 1) {
        p_.manualStore = p_.store;
        if (p_.store.isEmpty() && !gbHubSite) {
            rk_Prompt::show(QStringLiteral("No Store to send, Please run again with Valid store."),
                            QCoreApplication::applicationName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
            G::gbCancel = true;
        }
    }
    p_.dataFolder = rk_Files::gfs_RemoveBackslash(param(QStringLiteral("DATAPATH=")));
    if (p_.dataFolder.trimmed().isEmpty()) p_.dataFolder = goDataPath().DataPath();
    p_.exportFolder = rk_Files::gfs_AddBackslash(param(QStringLiteral("EXPORTPATH=")));
    if (p_.exportFolder.trimmed().isEmpty()) p_.exportFolder = rk_Files::gfs_AddBackslash(goDataPath().DataPath());
    p_.sendAll = param(QStringLiteral("SENDALL="));
}

bool HubExport::SendToStores() {
    if (G::gbCancel) return false;
    if (!BuildSendList()) return false;
    bool result = false;
    bool every = true;
    if (!p_.store.isEmpty()) {
        result = ExportStore(pellMessage::FormatStoreNumber(p_.store));
        every = result;
    } else {
        bool opened = false;
        const QStringList stores = StoreListStores(&opened);
        if (!opened) failed_ = true;
        every = !stores.isEmpty();
        for (const QString& store : stores) {
            result = ExportStore(store);
            every = every && result;
            if (G::gbCancel) break;
        }
    }
    rk_Files::gp_KillIfExists(WorkListPath());
    if (G::gbCancel) result = every = false;
    MarkSent(every);
    return result;
}

bool HubExport::BuildSendList() {
    const QString workList = WorkListPath();
    if (kind_.initTable) kind_.initTable(kind_.table, p_.dataFolder);
    if (!pellDBRK_Interface::OpenTableByNumber(kind_.table)) {
        failed_ = true;
        rk_Files::gp_KillIfExists(workList);
        return false;
    }
    pellLog::ShowActivity(QStringLiteral("Creating Item List..."), false);
    const qint64 rows = WritePayload(workList);
    if (rows < 0) failed_ = true;
    if (rows <= 0) {
        // No list of an earlier run may stand in for this one.
        rk_Files::gp_KillIfExists(workList);
        return false;
    }
    return true;
}

bool HubExport::ExportStore(const QString& store) {
    if (!IsSafeStoreText(store)) {
        pellLog::ShowActivity(QStringLiteral("Invalid Store [") + store + QLatin1Char(']'), true);
        failed_ = true;
        return false;
    }
    const QString base = BaseName(store);
    pellLog::ShowLookingFor(kind_.what);
    bool result = false;
    if (!G::gbCancel && rk_Files::gfb_FileExistsFso(WorkListPath())) {
        const QString exp = base + QStringLiteral(".EXP");
        if (CopyWorkList(exp)) {
            if (G::gbCancel) rk_Files::gp_KillIfExists(exp);  // stopped: nothing more is zipped
            else result = ZipExport(true, base);
        }
    }
    pellMessage::ClearResultLine();
    if (!result) failed_ = true;
    return result;
}

bool HubExport::ZipExport(bool zip, const QString& base) {
    if (!zip || kind_.zipName == ZipName::None) return true;
    QString zipBase = kind_.zipName == ZipName::Stamped ? ZipBaseName(base, Now()) : base;
    QString source = base + QStringLiteral(".EXP");
    return pellCompression::ZipFiles(source, zipBase, false, false, false);
}

// ---- Names and files -----------------------------------------------------------------------

QString HubExport::WorkListPath() const { return programFile(kind_.code + QStringLiteral(".SND")); }

QString HubExport::BaseName(const QString& store) const { return p_.exportFolder + kind_.code + store; }

QString HubExport::ZipBaseName(const QString& base, const QDateTime& when) const {
    const qsizetype at = p_.exportFolder.size() + 4;
    return base.left(at) + pellCompression::StampText(when) + base.mid(at);
}

qint64 HubExport::WritePayload(const QString& path) {
    const int t = kind_.table;
    if (t < 0 || t >= static_cast<int>(M::gTableDefs().size()) || !kind_.module) return -1;
    const QString sql = QStringLiteral("SELECT * FROM ") + M::gTableDefs().at(t).TableName + kind_.where +
                        (p_.sendAllOn() ? QString() : kind_.pollWhere);
    if (!M::OpenBySQL(sql, t)) return 0;  // no row (a statement's error is logged by the engine)
    zolDBRK_Frame::TableModule& module = kind_.module();

    const QString temp = rk_Files::gfs_TempNameBeside(path);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    auto discard = [&]() -> qint64 {
        out.close();
        QFile::remove(temp);
        return -1;
    };
    zolRowSet& rs = M::goTableRS(t);
    const int rows = rs.RecordCount();
    rk_Packed::Writer scratch(256);
    qint64 written = 0;
    for (int i = 0; i < rows; ++i) {
        if (i > 0) rs.MoveNext();
        if (!rs.hasCurrentRow()) break;
        module.LoadRecord(t);
        const bool ok = kind_.writeRow ? kind_.writeRow(out, module) : pellRecordCodec::WritePacked(out, module, scratch);
        if (!ok) return discard();
        ++written;
        if (written % kRowsPerYield == 0) pellDisplay::yieldOnce();
        if (G::gbCancel) return discard();
    }
    if (written == 0) {
        discard();
        return 0;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) return discard();
    if (!rk_Files::gfb_MoveIntoPlace(temp, path)) {
        QFile::remove(temp);
        return -1;
    }
    return written;
}

void HubExport::MarkSent(bool everyStoreExported) {
    if (kind_.markSent.isEmpty() || !everyStoreExported || p_.sendAllOn() || !p_.manualStore.isEmpty()) return;
    const int t = kind_.table;
    if (t < 0 || t >= static_cast<int>(M::gTableDefs().size())) return;
    QString sql = kind_.markSent;
    sql.replace(QLatin1String("%T"), M::gTableDefs().at(t).TableName);
    M::ExecuteSQL(sql);
}

bool HubExport::CopyWorkList(const QString& path) const {
    const QString temp = rk_Files::gfs_TempNameBeside(path);
    if (temp.isEmpty()) return false;
    QFile::remove(temp);
    if (!QFile::copy(rk_Files::gfs_RealPath(WorkListPath()), temp)) return false;
    if (!rk_Files::gfb_MoveIntoPlace(temp, path)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

}  // namespace pellHub_Snd_Frame
