#include "storeupload/pellHub_Rcv_Exceptions.h"

#include "common/zolError.h"
#include "exchange/pellImportPackage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Exception.h"

#include <QSet>
#include <deque>

namespace M = ZolDBRK_MSDE;

namespace pellHub_Rcv_Exceptions {

namespace {

using zolDBRK_Exception::gExceptionRec;
constexpr int kExceptions = pellDBRK_Interface::tblException;
// Key 2: the exception's number and its store (unique).
constexpr int kByNumber = 2;

bool ofThePackagesStore() { return gExceptionRec.Store == importer().storeNumber(); }

// Which exception numbers of the package's store the hub holds, read a block of numbers at a
// time (a store numbers its exceptions one after the other, so a package's records fall in
// few blocks), together with the numbers of the records taken since that a page may not have
// written yet: a record of a page is written at the latest once `pageSize` more were taken.
// Forgotten at each package, so nothing a rolled-back package left in it is believed.
class ExceptionsHeldQ {
public:
    void Forget() {
        store_ = -1;
        held_.clear();
        recent_.clear();
    }
    bool Held(int store, qint32 id) {
        const qint64 block = qint64(id) - ((qint64(id) % kBlock) + kBlock) % kBlock;
        if (store != store_ || block != block_) Read(store, block);
        return held_.contains(id);
    }
    // A record to be saved (any record not passed over, of whichever store).
    void Taken(int store, qint32 id, int pageSize) {
        const bool ours = store == store_;
        if (ours && id >= block_ && id < block_ + kBlock) held_.insert(id);
        recent_.push_back({ours ? store : -1, id});
        while (int(recent_.size()) > std::max(1, pageSize)) recent_.pop_front();
    }

    // A record the database refused when saved alone: no row holds it, as record by record
    // a later record of its number (in a later page) is tried again.
    void Refused(int store, qint32 id) {
        if (store == store_) held_.remove(id);
        for (auto& r : recent_)
            if (r.first == store && r.second == id) r.first = -1;
    }

private:
    static constexpr qint64 kBlock = 4096;
    void Read(int store, qint64 block) {
        store_ = store;
        block_ = block;
        held_.clear();
        const QString sql = QStringLiteral("SELECT ExceptID FROM ") + M::gTableDefs().at(kExceptions).TableName +
                            QStringLiteral(" WHERE Store = ? AND ExceptID >= ? AND ExceptID < ?");
        const bool read = M::ReadRows(sql, {store, block, block + kBlock}, [&](const zolSqlStatement& row) {
            held_.insert(row.value(0).toInt());
            return true;
        });
        if (!read)
            throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                                  QStringLiteral("The exceptions at the hub could not be read"));
        for (const auto& [s, id] : recent_)
            if (s == store && id >= block && id < block + kBlock) held_.insert(id);
    }
    int store_ = -1;
    qint64 block_ = 0;
    QSet<qint32> held_;
    std::deque<std::pair<int, qint32>> recent_;
};

ExceptionsHeldQ& heldAtHub() {
    static ExceptionsHeldQ held;
    return held;
}

// The package's records are read against what the hub holds as the package begins.
class ExceptionsImport : public pellHub_Rcv_Frame::HubImport {
public:
    using HubImport::HubImport;
    bool OpenTables() override {
        heldAtHub().Forget();
        return HubImport::OpenTables();
    }
};

// A row the hub already holds is passed over as present: a package of such rows alone is
// one brought again, and counts as imported.
bool passOverPresent(zolDBRK_Frame::TableModule&) {
    if (!ofThePackagesStore()) {
        heldAtHub().Taken(gExceptionRec.Store, gExceptionRec.ExceptID, importer().kind().pageSize);
        return true;  // the save refuses it
    }
    if (heldAtHub().Held(gExceptionRec.Store, gExceptionRec.ExceptID)) {
        importer().NoteHeldAlready();
        return false;
    }
    heldAtHub().Taken(gExceptionRec.Store, gExceptionRec.ExceptID, importer().kind().pageSize);
    return true;
}

// A package carries its own store's exceptions only.
void vetException(pellHub_Rcv_Frame::HubImport& hub) {
    if (!ofThePackagesStore())
        throw zolRuntimeError(pellImportPackage::kDatabaseCallFailed,
                              QStringLiteral("The exception is of store ") + QString::number(gExceptionRec.Store) +
                                  QStringLiteral(", not of store ") + hub.store() + QStringLiteral(" - refused"));
}

// Exceptions are only ever inserted.
bool insertOnly(pellHub_Rcv_Frame::HubImport&) { return M::DBOperation(kExceptions, opInsert, kByNumber); }

bool insertException(pellStore_Rcv_Frame::StoreImport& import) {
    auto& hub = static_cast<pellHub_Rcv_Frame::HubImport&>(import);
    vetException(hub);
    const qint32 id = gExceptionRec.ExceptID;
    const int store = gExceptionRec.Store;
    try {
        if (insertOnly(hub)) return true;
    } catch (...) {
        heldAtHub().Refused(store, id);
        throw;
    }
    heldAtHub().Refused(store, id);
    return false;
}

}  // namespace

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HEHSTRCV"),
                 .header = QStringLiteral("Importing Store Exceptions History"),
                 .what = QStringLiteral("Exceptions History"),
                 .code = QStringLiteral("STEH"),
                 .table = kExceptions,
                 .prepare = passOverPresent,
                 .save = insertException,
                 .key = kByNumber,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Exception [") + QString::number(gExceptionRec.ExceptID) +
                                QStringLiteral("] Insert Failed");
                     },
                 // A record inserted shows its invoice.
                 .saved = [](const zolDBRK_Frame::TableModule&) { return gExceptionRec.Invoice; }},
        .workList = QStringLiteral("HEHSTRCV.LST"),
        .noneFound = QStringLiteral("Store Exceptions History"),
        .paged = true,
        .vet = vetException,
        .upsert = insertOnly,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gExceptionRec),
        .onlyNew = true,
    };
    return k;
}

pellHub_Rcv_Frame::HubImport& importer() {
    static ExceptionsImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Exceptions
