#include "storeupload/pellHub_Rcv_Names.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellHub_Rcv_All.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "storeupload/pellHub_Rcv_Sales.h"
#include "tables/zolDBRK_Names.h"

#include <QDate>
#include <QFile>
#include <algorithm>

namespace M = ZolDBRK_MSDE;

namespace pellHub_Rcv_Names {

namespace {

constexpr int kNames = pellDBRK_Interface::tblNames;
using zolDBRK_Names::gNamesRec;

// A record without its customer code is nobody's.
bool hasCode(zolDBRK_Frame::TableModule&) { return !gNamesRec.ARCode.trimmed().isEmpty(); }

QString fixed(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

// A customer new to the hub, saved with a page: its number kept unless a customer holds it
// (at the hub, or one the page saved before it) or it is beyond the stores' range; then it
// takes the highest number + 1 and Poll "Y", as a save alone gives it. `nth` 0: the table
// holds every customer the page wrote so far.
void newCustomer(pellHub_Rcv_Frame::HubImport&, int nth, const std::function<bool()>& held) {
    pellAgreed::TakenRecord(zolDBRK_Names::module());
    static qint32 highest = 0;  // the highest number of the table's and the page's since
    static bool any = false;    // False: no customer at all yet
    if (nth == 0)
        highest = pellHub_Rcv_Frame::KeptAside(gNamesRec, [] {
            any = M::DBOperation(kNames, opGetLast, 0);
            return any ? gNamesRec.NameID : 0;
        });
    if ((held() || gNamesRec.NameID > 100000) && any) {
        gNamesRec.NameID = highest + 1;
        gNamesRec.POLL = QStringLiteral("Y");
    }
    highest = any ? std::max(highest, gNamesRec.NameID) : gNamesRec.NameID;
    any = true;
}

}  // namespace

QString JoinReportFields(const QString& firstName, const QString& lastName) {
    const QString group = rk_Conv::RTrim(firstName) + QLatin1Char(' ') + rk_Conv::RTrim(lastName);
    return rk_Text::gfs_Justify(rk_Text::JustifyLeft, 30, group, QStringLiteral(" "));
}

QString DuplicateReportLine(const NamesRecord& hub, const NamesRecord& incoming, const QDate& today) {
    return today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(" HUB: ") +
           JoinReportFields(hub.FIRSTNAME, hub.LASTNAME) + QLatin1Char(' ') + fixed(hub.BUSINESS, 40) + QLatin1Char(' ') +
           fixed(hub.ARCode, 15) + QLatin1Char(' ') + pellMessage::FormatStoreNumber(QString::number(incoming.STORENUM)) +
           QStringLiteral(": ") + JoinReportFields(incoming.FIRSTNAME, incoming.LASTNAME) + QLatin1Char(' ') +
           fixed(incoming.BUSINESS, 40) + QLatin1Char(' ') + fixed(incoming.ARCode, 15);
}

NamesImport::NamesImport() : HubImport(pellHub_Rcv_Names::kind()) {}

bool NamesImport::RunTask() {
    bool posted = true;
    if (!pellHub_Rcv_All::Running()) {
        ReadParameters();
        posted = pellHub_Rcv_Sales::importer().PostWaitingSalesAtStart(p_.dataFolder);
    }
    return HubImport::RunTask() && posted;
}

void NamesImport::ReadParameters() {
    HubImport::ReadParameters();
    report_ = rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, QStringLiteral("REPORT="));
}

void NamesImport::ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) {
    HubImport::ReadPayload(payload, tally);
    // In the package's transaction: a customer and the sales it was waiting for arrive together.
    pellHub_Rcv_Sales::importer().PostWaitingSales(p_.dataFolder);
}

void NamesImport::WriteDuplicateReport(const NamesRecord& hub, const NamesRecord& incoming) const {
    QFile f(rk_Files::gfs_AddBackslash(p_.dataFolder) + QStringLiteral("NAMEDUPS.ZOL"));
    // A report: a line that cannot be written is lost, the import goes on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write(rk_Ansi::encode(DuplicateReportLine(hub, incoming, rk_DateTime::gfd_Today()) + QStringLiteral("\r\n")));
    f.close();
}

bool NamesImport::SaveName(bool report) {
    const NamesRecord incoming = gNamesRec;
    NamesRecord out = incoming;
    const bool found = M::DBOperation(kNames, opGetEqual, 1);  // loads the hub's customer
    if (found) {
        const NamesRecord hub = gNamesRec;
        // A field only the hub changed since the store last took the customer in stays.
        const bool merged = pellAgreed::MergeRecord(zolDBRK_Names::module(), gNamesRec, out, hub);
        // The hub's customer echoed by the store: what the files could not carry stays.
        pellStore_Rcv_Frame::KeepTextsTheFilesReplaced(zolDBRK_Names::module(), gNamesRec, out, hub);
        zolDBRK_Names::TakeHubOwned(out, hub);
        if (rk_Conv::RTrim(incoming.POLL) == QLatin1String("N")) out.POLL = hub.POLL;
        // What the hub changed and kept goes to the store with the customer's next send.
        if (merged && pellStore_Rcv_Frame::CarriesUnsentChange(hub.POLL)) out.POLL = hub.POLL;
    } else {
        pellAgreed::TakenRecord(zolDBRK_Names::module());
        // A number another customer holds, or one beyond the stores' range, is the hub's
        // to give.
        gNamesRec = incoming;
        const bool taken = M::DBOperation(kNames, opGetEqual, 0);
        if ((taken || incoming.NameID > 100000) && M::DBOperation(kNames, opGetLast, 0)) {
            out.NameID = gNamesRec.NameID + 1;
            out.POLL = QStringLiteral("Y");
        }
    }
    gNamesRec = out;
    const bool ok = M::DBOperation(kNames, found ? opUpdate : opInsert, 1);
    if (report && !ok && !found && M::gsDBMessage == QLatin1String("Duplicate Key") && report_ == QLatin1String("Y"))
        WriteDuplicateReport(gNamesRec, incoming);
    return ok;
}

const pellHub_Rcv_Frame::HubKind& kind() {
    static const pellHub_Rcv_Frame::HubKind k{
        .kind = {.taskCode = QStringLiteral("HNAMERCV"),
                 .header = QStringLiteral("Importing Store Names"),
                 .what = QStringLiteral("Names"),
                 .code = QLatin1String(pellExchangeKinds::kStoreNames),
                 .table = kNames,
                 .prepare = hasCode,
                 .save = [](pellStore_Rcv_Frame::StoreImport& i) { return static_cast<NamesImport&>(i).SaveName(true); },
                 .key = 1,
                 .saveFailedText =
                     [](const zolDBRK_Frame::TableModule&) {
                         return QStringLiteral("Name [") + fixed(gNamesRec.ARCode, 15) + QStringLiteral("] Save Failed");
                     }},
        .noneFound = QStringLiteral("Store Names"),
        .paged = true,
        // Within a page the report waits: a refusal there is saved again alone, and reported then.
        .upsert = [](pellHub_Rcv_Frame::HubImport& i) { return static_cast<NamesImport&>(i).SaveName(false); },
        .newRow = newCustomer,
        .heldKey = 0,
        .keepRecord = pellHub_Rcv_Frame::KeepByCopy(gNamesRec),
    };
    return k;
}

NamesImport& importer() {
    static NamesImport i;
    return i;
}

bool RunTask() { return importer().RunTask(); }

}  // namespace pellHub_Rcv_Names
