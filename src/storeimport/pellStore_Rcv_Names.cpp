#include "storeimport/pellStore_Rcv_Names.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Text.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Names.h"

namespace K = pellExchangeKinds;
namespace M = ZolDBRK_MSDE;
using zolDBRK_Names::gNamesRec;

namespace pellStore_Rcv_Names {

namespace {

constexpr int kNames = pellDBRK_Interface::tblNames;
constexpr int kByNumber = 0, kByCode = 1;
constexpr qint32 kKnownMovesBy = 100000, kNewMovesBy = 50000;

// Moves the store's row numbered `number` to number + `by`; True when exactly that row
// moved. A statement that fails raises its error into the customer's savepoint.
bool moveAside(qint32 number, qint32 by) {
    const QString table = M::gTableDefs().at(kNames).TableName.trimmed();
    return M::Execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET NameID = ? WHERE NameID = ?"),
                      {qint64(number) + by, number}) == 1;
}

// True when a row of the store holds `number`; that row is then the current row and in
// gNamesRec. A read that finds nothing leaves both as they were.
bool numberTaken(qint32 number) {
    gNamesRec.NameID = number;
    return M::DBOperation(kNames, opGetEqual, kByNumber);
}

class NamesImport : public pellStore_Rcv_Frame::StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadParameters() override {
        StoreImport::ReadParameters();
        auto on = [](const char* key) {
            return rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, QLatin1String(key)) ==
                   QLatin1String("Y");
        };
        switches = {.hubSales = on("HUBSALES="), .hubConBal = on("HUBCONBAL="), .orgStore = on("ORGSTORE=")};
    }
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override {
        const qint64 size = payload.size(), record = Module().PackedSize();
        // Records of another length would be read shifted: none of them is taken.
        if (size % record != 0) {
            RejectRow(kind_.what + QStringLiteral(": ") + PayloadName() + QStringLiteral(" holds ") +
                          QString::number(size) + QStringLiteral(" bytes, not a whole number of ") +
                          QString::number(record) + QStringLiteral("-byte customers - not imported"),
                      tally);
            return;
        }
        ReadPackedPayload(payload, tally);
    }
    Switches switches;
};

NamesImport& names() {
    static NamesImport i(kind());
    return i;
}

}  // namespace

namespace {
// The fields SaveName sets on every customer it stores.
void takeForStore(NamesRecord& in, const Switches& s, int targetStore) {
    in.POLL = QStringLiteral(" ");
    if (!s.orgStore) in.STORENUM = qint16(targetStore);
}
// And those of a new one.
void takeAsNew(NamesRecord& in, const Switches& s) {
    if (!s.hubSales) {
        in.TOTALSALES = 0;
        in.BALANCE = 0;
    }
    if (!s.hubConBal) in.ConsolidatedBalance = 0;
}
int targetStoreOf(const pellStore_Rcv_Frame::StoreImport& i) { return rk_Conv::Trim(i.params().targetStore).toInt(); }
}  // namespace

namespace {
// True when `code` is only what the files made of `own` (its characters outside the code
// page gone as '?'): the customer's own code come back from a site that could not hold it.
bool replacedFormOf(const QString& code, const QString& own) {
    return !rk_Ansi::carries(own) &&
           rk_Conv::RTrim(rk_Ansi::carried(own)).compare(rk_Conv::RTrim(code), Qt::CaseInsensitive) == 0;
}
}  // namespace

bool SaveName(const Switches& s, int targetStore) {
    NamesRecord in = gNamesRec;
    takeForStore(in, s, targetStore);
    bool found = M::DBOperation(kNames, opGetEqual, kByCode);
    // A code that came back as '?' is the row's own that holds its number: that row is
    // updated (its code kept), never moved aside for a customer no one made.
    if (!found && in.ARCode.contains(QLatin1Char('?'))) {
        const NamesRecord kept = gNamesRec;
        found = numberTaken(in.NameID) && replacedFormOf(in.ARCode, gNamesRec.ARCode);
        if (!found) gNamesRec = kept;
    }
    if (found) {
        const NamesRecord own = gNamesRec;
        if (in.NameID != own.NameID && numberTaken(in.NameID)) {
            if (!moveAside(in.NameID, kKnownMovesBy)) return false;
            // An update writes the row read last: the customer's own again.
            gNamesRec = in;
            if (!M::DBOperation(kNames, opGetEqual, kByCode)) return false;
        }
        NamesRecord out = in;
        // Each field as it was last agreed with the hub: the hub's change taken, the store's
        // kept (with its mark, for the upload to take to the hub).
        const bool merged = pellAgreed::MergeRecord(zolDBRK_Names::module(), gNamesRec, out, own);
        pellStore_Rcv_Frame::KeepTextsTheFilesReplaced(zolDBRK_Names::module(), gNamesRec, out, own);
        if (merged && pellStore_Rcv_Frame::CarriesUnsentChange(own.POLL)) out.POLL = own.POLL;
        // Without what was agreed (a hub of an earlier build): the store changed this customer
        // since its last upload, the hub's copy is older than the row and would undo the
        // change and its send mark. What the store keys in stays, with its mark, for the
        // upload to take to the hub; what the hub owns (the number, the totals and the
        // billing) follows the hub all the same, which sends it no more.
        if (!merged && pellStore_Rcv_Frame::CarriesUnsentChange(own.POLL)) {
            out = own;
            zolDBRK_Names::TakeHubOwned(out, in);
        }
        if (!s.hubSales) out.TOTALSALES = own.TOTALSALES;
        out.DISCOUNT = own.DISCOUNT;
        if (!s.hubConBal) {
            out.BALANCE = own.BALANCE;
            out.ConsolidatedBalance = own.ConsolidatedBalance;
        }
        gNamesRec = out;
        return M::DBOperation(kNames, opUpdate, kByCode);
    }
    takeAsNew(in, s);
    pellAgreed::TakenRecord(zolDBRK_Names::module());
    // Asked before the insert: a refused statement would end what a server answers
    // until the savepoint is rolled back.
    if (numberTaken(in.NameID) && !moveAside(in.NameID, kNewMovesBy)) return false;
    gNamesRec = in;
    return M::DBOperation(kNames, opInsert, kByCode);
}

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SNAMERCV"),
        .header = QStringLiteral("Import Names"),
        .what = QStringLiteral("Names"),
        .code = QLatin1String(K::kHubNames),
        .table = kNames,
        .prepare = [](zolDBRK_Frame::TableModule&) { return !rk_Conv::Trim(gNamesRec.ARCode).isEmpty(); },
        .save = [](pellStore_Rcv_Frame::StoreImport& i) { return SaveName(static_cast<NamesImport&>(i).switches, targetStoreOf(i)); },
        // A page keeps its customers as copies of the record, not a value per field.
        .copies = pellStore_Rcv_Frame::RecordCopiesOf(gNamesRec),
        // Read and unpacked a page ahead while the page before is written.
        .readAhead = pellStore_Rcv_Frame::ReadAheadOf(gNamesRec),
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return pellMessage::SaveFailedText(QStringLiteral("Names"), kNames);
            },
        .activity =
            [](const zolDBRK_Frame::TableModule&) { return QStringLiteral("Importing: Names") + QString::number(gNamesRec.NameID); },
        // A code no row holds is inserted as SaveName inserts it: a number another row holds
        // is refused by its unique index, and the page is then saved one by one, where
        // SaveName moves that row aside.
        .paged = pellStore_Rcv_Frame::Kind::Paged{
            .key = kByCode,
            .asNew =
                [](zolDBRK_Frame::TableModule&) {
                    takeForStore(gNamesRec, names().switches, targetStoreOf(names()));
                    takeAsNew(gNamesRec, names().switches);
                    pellAgreed::TakenRecord(zolDBRK_Names::module());
                    return true;
                },
        },
    };
    return k;
}

pellStore_Rcv_Frame::StoreImport& importer() { return names(); }

bool RunTask() { return names().RunTask(); }

}  // namespace pellStore_Rcv_Names
