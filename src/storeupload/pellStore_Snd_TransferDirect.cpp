/*
 * Sends direct transfer lines from this site to receiving stores, one ExportStore call per store.
 * SendToStores picks the stores, ExportStore checks the number and keeps it in target_, and
 * SelectionCondition turns target_ into the ToStore filter while the inherited frame reads, writes
 * and marks. Table opening and row writing come from TransfersUpload, with its item descriptions
 * switched off.
 */
#include "storeupload/pellStore_Snd_TransferDirect.h"

#include "common/rk_Text.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "exchange/pellStores.h"
#include "records/pellDBRK_Interface.h"
#include "storeimport/pellStore_Rcv_Frame.h"
#include "tables/zolDBRK_InvtXfer.h"

namespace G = pellGlobal;
namespace K = pellExchangeKinds;
namespace X = zolDBRK_InvtXfer;

namespace pellStore_Snd_TransferDirect {

namespace {

// Every way a CHAR(4) column may hold store n: blanks, then zeros, then the digits
// ("12", " 12", "012", "  12", " 012", "0012"); trailing blanks the comparison ignores.
// Made from the number itself, so no text of the task line reaches the statement.
QString storeTexts(int n) {
    const QString digits = QString::number(n);
    QStringList texts;
    // Store 7 has one digit, so lead runs from 0 to 3 and yields 1 + 2 + 3 + 4 = 10 texts. A
    // number longer than four digits yields none and would leave the IN list empty, so callers
    // must hold n to four.
    for (qsizetype lead = 0; lead + digits.size() <= 4; ++lead)
        for (qsizetype zeros = 0; zeros <= lead; ++zeros)
            texts << QLatin1Char('\'') + QString(lead - zeros, QLatin1Char(' ')) + QString(zeros, QLatin1Char('0')) + digits +
                         QLatin1Char('\'');
    return texts.join(QLatin1Char(','));
}

}  // namespace

const pellStore_Snd_Frame::UploadKind& kind() {
    static const pellStore_Snd_Frame::UploadKind k{
        .kind = {.taskCode = QStringLiteral("SXFDSND"),
                 .title = QStringLiteral("Store Send Transfers Directly to Other Store"),
                 .what = QStringLiteral("Inventory Transfer Direct"),
                 .site = QStringLiteral("STORE"),
                 .files = {pellHub_Snd_Frame::SendFile::Of(K::kDirectTransfers)},
                 .table = pellDBRK_Interface::tblInvtXfer,
                 .markColumn = QStringLiteral("Status"),
                 .marked = QLatin1String(X::kDirect),
                 .sent = QLatin1String(X::kCompleted),
                 .workList = false,
                 .showHeader = false,  // each store shows its own
                 .showResult = false},
        .markAlsoColumn = QStringLiteral("Poll"),
        .markAlsoValue = QStringLiteral(" "),
    };
    return k;
}

DirectUpload::DirectUpload() : TransfersUpload(pellStore_Snd_TransferDirect::kind(), K::DirectTransferSection(), false) {}

void DirectUpload::ReadParameters() {
    // Must run first, as the lines below replace parts of what it reads: the store becomes the
    // receiving one, and a SENDALL= in the task line has no effect.
    StoreUpload::ReadParameters();
    p_.store = rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, QStringLiteral("TOSTORE="));
    p_.fromStore.clear();
    p_.sendAll.clear();
}

bool DirectUpload::SendToStores() {
    pellStores::PrepareStoreList();
    // A list that cannot be opened falls through to the last call with the blank store, which is
    // reported as invalid. From the list, "0012" becomes "12", and a text that is no number
    // becomes "0", which ExportStore turns down.
    if (p_.store.trimmed().isEmpty()) {
        bool opened = false;
        const QStringList stores = pellHub_Snd_Frame::StoreListStores(&opened);
        if (opened) {
            bool result = false;
            for (const QString& store : stores) result = ExportStore(QString::number(store.toInt()));
            return result;
        }
    }
    return ExportStore(p_.store);
}

bool DirectUpload::ExportStore(const QString& store) {
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting Store #") + store + QLatin1Char(' ') + kind_.what, kind_.site);
    pellLog::ShowLookingFor(QStringLiteral("Store #") + store + QStringLiteral("Transfers Direct"));
    const QString digits = store.trimmed().isEmpty() ? QString() : pellStore_Rcv_Frame::StoreDigits(store);
    bool ok = false;
    if (digits.isEmpty() || digits.toInt() <= 0) {
        // A blank ToStore stands for store 0: no store receives what has no store.
        pellMessage::ShowInvalidStore(store);
        failed_ = true;
    } else if (!G::gbCancel) {
        // Set before the export, since SelectionCondition reads it. The frame's ExportStore is
        // called directly because the one in TransfersUpload would add its own "Completed
        // Transfers" result line.
        target_ = digits.toInt();
        ok = StoreUpload::ExportStore(digits);
    }
    pellMessage::ShowTaskResult(QStringLiteral("Store #") + store + QStringLiteral(" Transfers Direct Store to Store"),
                                QStringLiteral("Exported"), ok);
    return ok;
}

QString DirectUpload::SelectionCondition() const {
    return StoreUpload::SelectionCondition() + QStringLiteral(" AND ToStore IN (") + storeTexts(target_) + QLatin1Char(')');
}

DirectUpload& uploader() {
    static DirectUpload u;
    return u;
}

bool RunTask() { return uploader().RunTask(); }

}  // namespace pellStore_Snd_TransferDirect
