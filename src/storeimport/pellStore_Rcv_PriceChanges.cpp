#include "storeimport/pellStore_Rcv_PriceChanges.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/rk_WorkFiles.h"
#include "common/rk_Text.h"
#include "common/zolError.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellLog.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "records/pellPlainLines.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_InvtHistory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;
using pellStore_Rcv_Frame::PackageTally;
using pellStore_Rcv_Frame::StoreImport;
using zolDBRK_Inventory::gInventoryRec;

namespace pellStore_Rcv_PriceChanges {

namespace {

constexpr int kInvt = R::tblInventory;
constexpr int kHistory = R::tblInvtHistory;
constexpr int kBySL = 1;

// The run's switch (UPDATEXFR=Y) and whether the item and history tables opened for it.
bool gApply = false;
bool gTablesOpen = false;

// The amount of a price field; nothing when it is no plain number with "." as the
// decimal point. The lines go between sites of any locale: "3,50" is no 3.50, and taken
// as the language reads it (a thousands comma) it would be 350.
std::optional<qint64> amount(const QString& field) {
    static const QRegularExpression plain(QStringLiteral("^ *[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+) *$"));
    if (!plain.match(field).hasMatch()) return std::nullopt;
    try {
        return rk_Conv::CCur(rk_Conv::CDbl(field));
    } catch (const zolRuntimeError&) {
        return std::nullopt;
    }
}

class PriceChangesImport : public StoreImport {
public:
    using StoreImport::StoreImport;
    void ReadParameters() override {
        StoreImport::ReadParameters();
        gApply = rk_Text::gfv_ValueAfterKey(pellGlobal::gsTaskParameters, QStringLiteral("UPDATEXFR=")) == QLatin1String("Y");
    }
    bool ImportFile() override {
        gTablesOpen = false;
        // Only a store number names a table; the frame refuses the run for any other.
        if (gApply && !zolDBRK_Frame::NumberedName(QStringLiteral("invt"), p_.targetStore).isEmpty() &&
            !pellStore_Rcv_Frame::StoreDigits(p_.targetStore).isEmpty()) {
            zolDBRK_Inventory::InitTable(kInvt, p_.dataFolder, p_.targetStore);
            zolDBRK_InvtHistory::InitTable(kHistory, p_.dataFolder);
            // Tables that do not open leave the lines copied and not applied.
            gTablesOpen = M::OpenTable(kInvt) && M::OpenTable(kHistory);
        }
        return StoreImport::ImportFile();
    }
};

// Shows, copies and (when asked) applies each line of the payload; the list file takes
// the payload's lines when it has been read.
void readLines(StoreImport& imp, QIODevice& payload, PackageTally& tally) {
    const QString digits = pellStore_Rcv_Frame::StoreDigits(imp.params().targetStore);
    const QString listName = QStringLiteral("PRCC") + digits + QStringLiteral(".LST");
    const QString listPath = QDir(imp.params().dataFolder).filePath(listName);
    const QString temp = rk_WorkFiles::OwnedTempNameBeside(listPath);
    QFile list(temp);
    struct DropTemp {
        QFile& f;
        ~DropTemp() {
            f.close();
            if (f.exists()) f.remove();
        }
    } dropTemp{list};
    if (!list.open(QIODevice::WriteOnly)) pellImportPackage::FileError(listName);

    // The payload is read, and the list written, a piece at a time.
    pellRecordCodec::PlainLinesOut copy(list);
    pellRecordCodec::PlainLines lines(payload, pellRecordCodec::PlainLines::Ends::Lf);
    QByteArrayView raw;
    qint64 lineNumber = 0;
    // A line's text is made only where it is shown or applied; the list takes its bytes.
    const bool shown = pellLog::ShowsActivity();
    const bool applied = gApply && gTablesOpen;
    // Stop is looked for before each line and once more at the end, as a line at a time.
    while (imp.KeepReading(tally) && lines.next(raw)) {
        ++lineNumber;
        const QString line = shown || applied ? rk_Ansi::decode(raw.data(), raw.size()) : QString();
        if (shown) pellLog::ShowActivity(line, false);
        if (!copy.write(raw)) pellImportPackage::FileError(listName);
        if (!applied || rk_Conv::Trim(line).isEmpty()) {
            ++tally.stored;  // copied: all a line asks for here
            continue;
        }
        const QString where = QStringLiteral("Price Changes: line ") + QString::number(lineNumber) +
                              QStringLiteral(" of ") + imp.PayloadName();
        QString why;
        const std::optional<PriceChange> change = ParsePriceChangeLine(line, why);
        if (!change) {
            imp.RejectRow(where + QLatin1Char(' ') + why + QStringLiteral(" - not applied"), tally);
            continue;
        }
        imp.StoreRow([&] { return ApplyPriceChange(*change); }, tally,
                     where + QStringLiteral(" [") + change->sl + QStringLiteral("] Save Failed"));
    }
    if (lines.readError()) pellImportPackage::FileError(imp.PayloadName());
    if (!copy.finish() || !list.flush()) pellImportPackage::FileError(listName);
    list.close();
    if (!rk_Files::gfb_MoveIntoPlace(temp, listPath)) pellImportPackage::FileError(listName);
}

}  // namespace

const pellStore_Rcv_Frame::Kind& kind() {
    static const pellStore_Rcv_Frame::Kind k{
        .taskCode = QStringLiteral("SPRCCRCV"),
        .header = QStringLiteral("Importing Price Changes"),
        .what = QStringLiteral("Price Changes"),
        .code = QStringLiteral("HBPC"),
        .readPayload = readLines,
    };
    return k;
}

StoreImport& importer() {
    static PriceChangesImport i(kind());
    return i;
}

bool RunTask() { return importer().RunTask(); }

std::optional<PriceChange> ParsePriceChangeLine(const QString& line, QString& why) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < 6) {
        why = QStringLiteral("has ") + QString::number(fields.size()) +
              QLatin1String(fields.size() == 1 ? " field" : " fields") + QStringLiteral(", not six");
        return std::nullopt;
    }
    const std::optional<qint64> cost = amount(fields.at(2));
    const std::optional<qint64> price = amount(fields.at(3));
    if (!cost || !price) {
        why = QStringLiteral("has a ") + QLatin1String(!cost ? "cost" : "price") + QStringLiteral(" that is no number [") +
              fields.at(!cost ? 2 : 3) + QLatin1Char(']');
        return std::nullopt;
    }
    return PriceChange{pellRecordCodec::FixedText(fields.at(0), 8), *cost, *price, fields.at(5) == QLatin1String("N")};
}

bool ApplyPriceChange(const PriceChange& change) {
    gInventoryRec.SL = change.sl;
    if (!M::DBOperation(kInvt, opGetEqual, kBySL)) return true;  // not an item of this store
    QString changeType = QStringLiteral("H");
    zolDBRK_InvtHistory::AddFromInventory(QStringLiteral("Us"), changeType);
    gInventoryRec.Cost = change.cost;
    gInventoryRec.Price = change.price;
    if (change.deleted) gInventoryRec.Status = QStringLiteral("D");
    gInventoryRec.Poll = QStringLiteral("Y");
    if (!M::DBOperation(kInvt, opUpdate, kBySL)) return false;
    zolDBRK_InvtHistory::AddFromInventory(QStringLiteral("Uf"), changeType);
    return true;
}

}  // namespace pellStore_Rcv_PriceChanges
