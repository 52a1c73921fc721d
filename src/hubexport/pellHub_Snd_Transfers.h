#pragma once
// Task HXFRSND: the hub sends each store of STORES.LST (or the store of TOSTORE=/MANUAL=)
// the transfer lines waiting for it: the sent lines (Status "S") flagged for sending
// (Poll "Y") that go from the hub to the store, and the lines the store itself issued,
// as "[TRANSFER]" sections (CR LF, Windows-1252) in HBXF<store>.exp, each with the item's
// description lines from this site's item table, zipped as HBXF<MMDDhhmm><store>.ZIP.
// There is no work list: each store's file is written straight from the table. Store
// numbers are compared by value on both sides ("0012", "12" and "  12" are one store).
//
// After a store's zip was made, and only then, the lines written into its file move on
// in one transaction: those from the hub and those of the store to another store become
// completed ("C", flag cleared), those of the store to the hub waiting ("W", flag kept).
// A failed zip or a Stop changes no line. Each store has its own header and result line.
#include "hubexport/pellHub_Snd_Frame.h"

#include <QVariant>
#include <unordered_map>
#include <utility>
#include <vector>

class QByteArray;
struct InvtXferRecord;

namespace pellHub_Snd_Transfers {

const pellHub_Snd_Frame::Kind& kind();

// The section lines 16 to 20 of a line whose item is not in the item table.
inline constexpr char kItemNotFound[] = "*** Item Not Found ***";

class TransfersExport : public pellHub_Snd_Frame::HubExport {
public:
    TransfersExport();
    // The frame's keys; SENDALL= is not read.
    void ReadParameters() override;
    // The store's file, its zip and the status of the lines written; True when at least
    // one line was written and zipped.
    bool ExportStore(const QString& store) override;

private:
    // Lines 16 to 20 of the lines of one item.
    struct ItemLines {
        QString description, subDescription, dept, vendor, serialized;
    };
    // A page's items by their record numbers.
    using PageItems = std::unordered_map<qint32, ItemLines>;
    // The items of a page of lines, in a statement or a few; False after an error.
    static bool ReadPageItems(const std::vector<std::pair<InvtXferRecord, QVariant>>& page, PageItems& items);
    // Appends the section of gInvtXferRec with its item's lines (from `items`, the page's)
    // to `out`; `fromHub`: the line goes from this site. Returns the text of line 16 (the
    // description or the not-found text).
    static QString AppendTransferSection(QByteArray& out, const PageItems& items, bool fromHub);
    // Moves the written lines that still hold what went on, in one transaction
    // (pellSentMarks): `completed` to status "C" (their mark cleared), `waiting` to "W";
    // False (nothing changed) on an error.
    bool MoveLinesOn(pellSentMarks::SentRows& completed, pellSentMarks::SentRows& waiting);
};

TransfersExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Transfers
