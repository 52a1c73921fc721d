#include "storeupload/pellHub_Rcv_Frame.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellZipList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellRecordCodec.h"
#include "records/zolDBRK_Frame.h"
#include "station/clsDataPath.h"

#include <QFile>
#include <QSet>

namespace G = pellGlobal;
using pellStore_Rcv_Frame::StoreDigits;

namespace pellHub_Rcv_Frame {

namespace {

QString param(const QString& key) { return rk_Text::gfs_ValueAfterKey(G::gsTaskParameters, key, QStringLiteral(" ")); }

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}

pellStore_Rcv_Frame::Kind atTheHub(pellStore_Rcv_Frame::Kind k) {
    k.site = QStringLiteral("HUB");
    return k;
}

}  // namespace

HubImport::HubImport(HubKind kind) : StoreImport(atTheHub(kind.kind)), hub_(std::move(kind)) {
    if (!kind_.save)
        kind_.save = [](StoreImport& i) { return static_cast<HubImport&>(i).UpsertTelling(i.kind().key); };
    if (hub_.failedKey && !kind_.saveFailedText)
        kind_.saveFailedText = [this](const zolDBRK_Frame::TableModule&) {
            return hub_.failedItem + QStringLiteral(" [") + hub_.failedKey() + QStringLiteral("] ") + operation_ +
                   QStringLiteral(" Failed");
        };
    hub_.kind = kind_;
}

void HubImport::ReadParameters() {
    StoreImport::ReadParameters();
    // TOSTORE= names nothing at the hub.
    fromStore_ = param(QStringLiteral("FROMSTORE="));
    p_.store.clear();
    p_.targetStore.clear();
}

int HubImport::storeNumber() const { return StoreDigits(store_).toInt(); }

bool HubImport::UpsertTelling(int key) {
    Module();  // raises the error of a table without its module
    // Asked before the save: once a statement failed, a server answers nothing more
    // until the record's savepoint is rolled back.
    bool found = false;
    bool ok = false;
    try {
        ok = pellStore_Rcv_Frame::UpsertRow(kind_.table, key, &found);
    } catch (...) {
        operation_ = found ? QStringLiteral("Update") : QStringLiteral("Insert");
        throw;
    }
    operation_ = found ? QStringLiteral("Update") : QStringLiteral("Insert");
    return ok;
}

bool HubImport::RunTask() {
    ReadParameters();
    pellMessage::ShowTaskHeader(kind_.header, kind_.site);
    const bool ok = ImportFile();
    if (!hub_.runResult.isEmpty()) pellMessage::ShowTaskResult(hub_.runResult, QStringLiteral("Imported"), ok);
    return ok || nothingListed_;
}

bool HubImport::ImportFile() {
    int failed = 0;
    bool quiet = true;
    bool ok = true;
    auto importStore = [&](const QString& store) {
        const bool imported = ImportStoreFiles(store);
        failed += FailedRecords();
        if (!NothingListed()) {
            quiet = false;
            ok = ok && imported;
        }
    };
    if (!fromStore_.trimmed().isEmpty()) {
        importStore(fromStore_.trimmed());
    } else {
        const QStringList stores = StoresFound();
        // A package left alone for its name is not imported: the night was not quiet.
        if (leftAlone_ > 0) quiet = ok = false;
        // A quiet night: the word alone, not logged (or the kind's own line).
        if (stores.isEmpty() && hub_.noneFound.isEmpty()) pellLog::ShowActivity(QStringLiteral("Imported"), false);
        if (stores.isEmpty() && !hub_.noneFound.isEmpty())
            pellMessage::ShowTaskResult(hub_.noneFound, QStringLiteral("Imported"), false);
        for (const QString& store : stores) {
            if (G::gbCancel) break;
            importStore(store);
        }
    }
    failedTotal_ = failed;
    nothingListed_ = quiet;
    return ok && !quiet && !G::gbCancel;
}

bool HubImport::ImportStoreFiles(const QString& store) {
    store_ = store;
    pellMessage::ShowTaskHeader(QStringLiteral("Importing Store #") + store + QLatin1Char(' ') + kind_.what, kind_.site);
    // The four digits name the files and the store's tables, however the store was typed.
    const QString digits = StoreDigits(store);
    p_.targetStore = digits.isEmpty() ? store : digits;
    const bool ok = StoreImport::ImportFile();
    if (NothingListed()) return false;
    QString verb = QStringLiteral("Imported");
    if (FailedRecords() > 0)
        verb += QStringLiteral(" (") + QString::number(FailedRecords()) +
                QLatin1String(FailedRecords() == 1 ? " record failed)" : " records failed)");
    pellMessage::ShowTaskResult(QStringLiteral("Store #") + store + QLatin1Char(' ') + kind_.what, verb, ok);
    return ok;
}

QStringList HubImport::StoresFound() {
    leftAlone_ = 0;
    QStringList names;
    if (pellMain::ListImportZipFiles(p_.importFolder + kind_.code + QLatin1Char('*'))) {
        names = pellMain::gaZipFiles;
        names.removeLast();  // the slot that repeats the first
    }
    if (!hub_.workList.isEmpty()) {
        // The names go through the work list, as the later steps of these kinds read it.
        const QString list = rk_Files::gfs_AddBackslash(rk_Files::gfs_ProgramFolder()) + hub_.workList;
        QByteArray bytes;
        for (const QString& n : names) bytes += n.toLatin1() + "\r\n";
        if (!rk_Files::gfb_SaveFileAtomic(list, bytes)) {
            pellLog::ShowActivity(QStringLiteral("Unable to write ") + list, true);
            return {};
        }
        QFile f(rk_Files::gfs_RealPath(list));
        names.clear();
        if (f.open(QIODevice::ReadOnly)) names = pellRecordCodec::SplitLines(f.readAll());
        f.close();
        rk_Files::gp_KillIfExists(list);
    }
    QStringList stores;
    QSet<QString> seen;
    for (const QString& found : names) {
        QString name = found.trimmed();
        if (name.isEmpty()) continue;
        if (name.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) name.chop(4);
        QString store;
        if (name.size() > kind_.code.size())
            store = hub_.storeInName == StoreInName::Digits ? pellMessage::DigitsValue(name.mid(kind_.code.size()))
                                                            : name.right(4);
        // A name whose store part is no store number names no store's table: the package
        // is left where it is, and said so. (A stamped name read for all its digits runs
        // them together with the stamp.)
        if ((hub_.storeInName == StoreInName::LastFour && !allDigits(store)) || StoreDigits(store).isEmpty()) {
            pellLog::ShowActivity(found.trimmed() + QStringLiteral(" Not Imported - Its Name Holds No Store Number"), true);
            ++leftAlone_;
            continue;
        }
        if (seen.contains(StoreDigits(store))) continue;
        seen.insert(StoreDigits(store));
        stores << store;
    }
    return stores;
}

}  // namespace pellHub_Rcv_Frame
