#pragma once
// Task HKITSND: the hub sends its kits to the stores as text sections (HBKT<store>.EXP,
// zipped as HBKT<MMDDhhmm><store>.ZIP): each kit row a "[INVENTORY KIT]" or "[CONTINUED]"
// section of the kit's code, the component's code and its quantity. The store's file
// collects onto what a failed zip left, the older sections first. The hub's own line of
// STORES.LST is passed over.
//
// Normally the kits are those the item change log INVHIST.ZOL (data folder) lists with a
// "K" change dated on or after the last-sent date of HBKT.SET (data folder; missing:
// every change); each such kit goes out once per store file, its first row under
// "[INVENTORY KIT]", and a kit the log names that holds no row any more as a "[KIT REMOVED]"
// section of its code. With SENDALL=Y an "[ALL KITS]" section (no value line) opens this
// run's part of the file, then every kit row goes out, only the first under
// "[INVENTORY KIT]": the store's kit table then becomes the hub's. A reader that knows
// neither section passes over both, and keeps the kits it holds as it did.
//
// HBKT.SET moves to today once, after the last store, and only when no manual store was
// given, some store's file was zipped, no store's file failed to be written or zipped and
// no Stop came: a run that stopped or failed leaves the date, so the stores it missed get
// those changes the next time.
#include "hubexport/pellHub_Snd_Frame.h"

#include <QStringList>

namespace pellHub_Snd_Kits {

const pellHub_Snd_Frame::Kind& kind();

class KitsExport : public pellHub_Snd_Frame::HubExport {
public:
    KitsExport();
    // The last-sent date, then the stores; HBKT.SET moves as told above.
    bool SendToStores() override;
    // The store's sections (changes, or every row with SENDALL=Y) appended to its file,
    // which is then zipped when it holds anything. True when a section was written and the
    // zip made. A Stop zips nothing and leaves the file as it was before this run.
    bool ExportStore(const QString& store) override;

    // The date of HBKT.SET's first line ("yyyymmdd"), "00000000" when the file is missing.
    QString ReadLastSentDate() const;
    // Replaces HBKT.SET by today's date (the frame's clock) as its one line.
    bool WriteLastSentDate() const;
    // The kits of the change log's "K" lines dated on or after `lastSent`, each once, in the
    // order of their first line (stored codes). `found` False when there is no log.
    QStringList ChangedKits(const QString& lastSent, bool& found) const;

private:
    // Writes the kit rows the condition selects ("" every row), in kit and component order,
    // each a section numbered on from `count` (1: "[INVENTORY KIT]"). False on an error.
    bool writeRows(pellSendFiles::ExchangeFile& file, const QString& condition, const QVariantList& params, int& count);
    // One changed kit's rows by their own statement, numbered from 1; `count` grows by them.
    bool writeKitRows(pellSendFiles::ExchangeFile& file, const QString& kit, int& count);
    // The changed kits' rows, kit by kit in the list's order, read a page of kits at a time.
    // A Stop ends it (True: what was written is the caller's to drop). False on an error.
    bool writeChangedKits(pellSendFiles::ExchangeFile& file, int& count);
    // The "[KIT REMOVED]" section of `kit`; `count` grows by one.
    bool writeKitRemoved(pellSendFiles::ExchangeFile& file, const QString& kit, int& count);
    QString dataFile(const QString& name) const;

    QStringList kits_;
    bool haveLog_ = false;
    bool zipped_ = false;
};

KitsExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Kits
