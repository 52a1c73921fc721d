/*
 * Passes a ready-made text list on to each store, choosing the list per store and leaving the
 * copying and zipping to the frame. SendToStores settles which stores to serve and calls
 * ExportStore for each; that asks ListFor for a list and hands it to ExportList. ReadParameters
 * has to run before them, since the price file it keeps in priceFile_ takes the place of the
 * store's own list.
 */
#include "hubexport/pellHub_Snd_PriceChanges.h"

#include "common/rk_Files.h"
#include "common/rk_Text.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"

namespace G = pellGlobal;

namespace pellHub_Snd_PriceChanges {

namespace {

constexpr char kCode[] = "HBPC";

}  // namespace

const pellHub_Snd_Frame::Kind& kind() {
    static const pellHub_Snd_Frame::Kind k{
        .taskCode = QStringLiteral("HPRCCSND"),
        // No title: this task names none.
        .what = QStringLiteral("Price Changes"),
        // Lines collect onto what a failed zip left.
        .files = {pellHub_Snd_Frame::SendFile::Of(kCode, true)},
        .workList = false,
    };
    return k;
}

PriceChangesExport::PriceChangesExport() : HubExport(pellHub_Snd_PriceChanges::kind()) {}

void PriceChangesExport::ReadParameters() {
    HubExport::ReadParameters();
    priceFile_ = rk_Text::gfv_ValueAfterKey(G::gsTaskParameters, QStringLiteral("PRICEFILE="));
}

// Only one fallback is tried: a PRICEFILE= that does not exist leads straight to the hub's own
// list, without a look at the store's. For store "0012" and no PRICEFILE=, PRCC0012.LST is tried
// first.
QString PriceChangesExport::ListFor(const QString& store) const {
    const QString folder = rk_Files::gfs_AddBackslash(p_.dataFolder);
    QString list = priceFile_.isEmpty() ? folder + QStringLiteral("PRCC") + store + QStringLiteral(".LST") : priceFile_;
    if (rk_Files::gfb_FileExistsFso(list)) return list;
    list = folder + QStringLiteral("PRCC") + pellMessage::FormatStoreNumber(OwnStoreNumber()) + QStringLiteral(".LST");
    return rk_Files::gfb_FileExistsFso(list) ? list : QString();
}

void PriceChangesExport::ShowHeader(bool copying) {
    // A store named by the task is shown as the task gave it while its list is copied.
    const QString named =
        !copying || p_.store.isEmpty() ? QString() : QStringLiteral("Store #") + p_.store + QLatin1Char(' ');
    pellMessage::ShowTaskHeader(QStringLiteral("Exporting ") + named + kind_.what, kind_.site);
}

bool PriceChangesExport::SendToStores() {
    if (G::gbCancel) return false;
    QStringList stores;
    if (!p_.store.isEmpty()) {
        // ListFor pastes the number into a file name, so the task's text is brought to the
        // formatted form first.
        stores << pellMessage::FormatStoreNumber(p_.store);
    } else {
        bool opened = true;
        stores = pellHub_Snd_Frame::StoreListStores(&opened);
        if (!opened) failed_ = true;
    }
    // Stays False when there are no stores; otherwise each store overwrites it, so an earlier
    // store's failure does not show here.
    bool result = false;
    for (const QString& store : stores) {
        result = ExportStore(store);
        if (G::gbCancel) return false;
    }
    return result;
}

bool PriceChangesExport::ExportStore(const QString& store) {
    const QString list = ListFor(store);
    if (list.isEmpty()) {
        ShowHeader(false);
        pellLog::ShowActivity(QStringLiteral("No Price File"), false);
        return false;
    }
    return ExportList(store, list);
}

bool PriceChangesExport::ExportList(const QString& store, const QString& list) {
    // A refused store returns here, before the header is shown or a line copied.
    if (!AcceptStore(store)) return false;
    ShowHeader(true);
    // Each line is shown as it stands.
    return ExportStoreLines(store, list, {.shown = [](const QStringList& lines) { return lines.front(); }});
}

PriceChangesExport& exporter() {
    static PriceChangesExport e;
    return e;
}

bool RunTask() { return exporter().RunTask(); }

}  // namespace pellHub_Snd_PriceChanges
