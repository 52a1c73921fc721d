/*
 * Describes the Stations table to the record engine: columns with their SQL types, key, index, the
 * upgrade of an older layout, and the values put right when a row is loaded or inserted. layout()
 * gathers all this, and module() builds the one table object from it on its first call, bound to
 * gStationRec. The upgrade and the two hooks are handed over as functions for the engine to call.
 * The hooks work on gStationRec, so they act on whatever row it holds at that moment. Some of them
 * pick out columns by position, which ties them to the order of the column list.
 */
#include "zolDBRK_Station.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"
#include "station/clsDataPath.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Station {

// module() hands this same object to the table, and the hooks in layout() read and change it
// directly, so loading a row replaces whatever a caller had prepared here.
StationRecord gStationRec;

namespace {

// Positions in the column list of layout(), counted from 0: ProgramVersion is 0, DataPath 1,
// WarnIfNotInStock 22, PauseForChangeDue 23. A column added or moved in front of one of them
// shifts it, and the hooks would then treat its neighbour, so change these numbers together with
// the list.
constexpr int kPauseForChangeDue = 23;
// SafeBack stands at 100 and ShowExtendedDesc right after it; afterLoad uses this position to ask
// whether the column came back NULL.
constexpr int kShowExtendedDesc = 101;
constexpr int kDataPath = 1;

// The renames that brought the display columns to their present names. Each runs only
// while its old column is still there, so an upgrade that stopped halfway is completed.
struct Rename {
    // Looked for with HasColumn before anything is done; finding it means that this rename is
    // still due.
    const char* from;
    const char* to;
};
// The new names appear again in the Update of upgradeOldLayout(), which gives each its first
// value, so a pair added here needs a value added there.
const Rename kDisplayRenames[] = {
    {"NotFoundItemNoise", "ShowUPC"},
    {"MoneyNoise", "ShowSLorItemID"},
    {"BadKeyNoise", "ShowDeptNameorCode"},
};

// Works in two parts: SafeBackTime becomes ShowExtendedDesc on its own, then the display columns
// are renamed and filled. No version number is kept: an old column name still in the table is the
// sole sign of work left, so on an up-to-date table the function makes its HasColumn checks and
// changes nothing.
void upgradeOldLayout(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // A step of its own, whatever it gives.
    if (zolTableRules::HasColumn(table, QStringLiteral("SafeBackTime")))
        M::RenameColumn(table, QStringLiteral("SafeBackTime"), QStringLiteral("ShowExtendedDesc"));
    bool anyDisplay = false;
    // One old column is enough to go on, so HasColumn is not called again once it has said yes.
    for (const Rename& r : kDisplayRenames)
        anyDisplay = anyDisplay || zolTableRules::HasColumn(table, QLatin1String(r.from));
    if (!anyDisplay) return;  // already done
    // One transaction: the renames and the one-time values land together or not at all.
    const bool tx = M::BeginTrans();
    for (const Rename& r : kDisplayRenames) {
        // anyDisplay says only that at least one old column is left, so each is tested again. If
        // NotFoundItemNoise is already gone and the other two remain, the first pair is passed
        // over and the other two are renamed.
        if (!zolTableRules::HasColumn(table, QLatin1String(r.from))) continue;
        // The first failed rename ends the step, because the Update names all three new columns
        // and cannot run while one is missing.
        if (!M::RenameColumn(table, QLatin1String(r.from), QLatin1String(r.to))) {
            if (tx) M::AbortTrans();
            return;  // tried again at the next start
        }
    }
    // A data statement: its failure is reported and undoes the renames, so that the whole
    // step is made again at the next start.
    bool ok = true;
    // The renamed columns still hold what was stored under their old names, so those contents are
    // replaced. There is no WHERE: every station's row gets the same three letters. The statement
    // has to follow the renames because it uses the new names.
    M::ExecuteSQL(
        QStringLiteral("Update ") + table + QStringLiteral(" SET ShowUPC ='Y',ShowSLorItemID='I',ShowDeptNameorCode='C'"),
        {}, M::ExecMode::Data, &ok);
    // If the renames were kept without the values, the next start would find no old column, return
    // early and leave the former contents in place; hence the rollback.
    if (!ok) {
        if (tx) M::AbortTrans();
        return;
    }
    if (tx) M::EndTrans();
}

// Called once, while the static in module() is being built. It may store lambdas that call
// module() later, but must not call module() itself: re-entering a static's own initialisation is
// undefined behaviour.
Layout<StationRecord> layout() {
    Layout<StationRecord> s;
    s.baseName = QStringLiteral("STATION");
    s.sqlName = QStringLiteral("Stations");
    s.displayName = QStringLiteral("Station");
    // Each entry ties a StationRecord member to its column name and SQL type. The number given for
    // a text is the width of the value and agrees with the CHAR width, RememberSL excepted. Keep
    // the order: the position constants at the top count along this list.
    s.columns = {
               {text(&StationRecord::ProgramVersion, "ProgramVersion", 10, Quote::Keep), "CHAR (10)"},
               {text(&StationRecord::DataPath, "DataPath", 25, Quote::Keep), "CHAR (25)"},
               {text(&StationRecord::PrintEmail, "PrintEmail", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::SCode, "SCode", 8, Quote::Keep), "CHAR (8)"},
               {text(&StationRecord::CustDisp, "CustDisp", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::CustDispPort, "CustDispPort", 5, Quote::Keep), "CHAR (5)"},
               {integer(&StationRecord::DispType, "DispType"), "SMALLINT"},
               {text(&StationRecord::DrawerKey1, "DrawerKey1", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::DrawerKey2, "DrawerKey2", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::Drawer1, "Drawer1", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::Drawer2, "Drawer2", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::DrawerOnPtr1, "DrawerOnPtr1", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::DrawerOnPtr2, "DrawerOnPtr2", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::DrawerPrinter1, "DrawerPrinter1"), "SMALLINT"},
               {integer(&StationRecord::DrawerPrinter2, "DrawerPrinter2"), "SMALLINT"},
               {text(&StationRecord::DrawerPort1, "DrawerPort1", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::DrawerPort2, "DrawerPort2", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::DrawerSCode1, "DrawerSCode1", 8, Quote::Keep), "CHAR (8)"},
               {text(&StationRecord::DrawerSCode2, "DrawerSCode2", 8, Quote::Keep), "CHAR (8)"},
               {text(&StationRecord::MandatorySCode, "MandatorySCode", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ClearSCode, "ClearSCode", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::HandEntryInvoice, "HandEntryInvoice", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::WarnIfNotInStock, "WarnIfNotInStock", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::PauseForChangeDue, "PauseForChangeDue", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::ScreenBlank, "ScreenBlank"), "SMALLINT"},
               {integer(&StationRecord::NightTime, "NightTime"), "SMALLINT"},
               {integer(&StationRecord::NightEndTime, "NightEndTime"), "SMALLINT"},
               {text(&StationRecord::HUB, "HUB", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ComBaud1, "ComBaud1", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::ComBaud2, "ComBaud2", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::ComBaud3, "ComBaud3", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::ComBaud4, "ComBaud4", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::ModemPort, "ModemPort", 5, Quote::Keep), "CHAR (5)"},
               {text(&StationRecord::ScalePort, "ScalePort", 5, Quote::Keep), "CHAR (5)"},
               {integer(&StationRecord::PrintPOSCash, "PrintPOSCash"), "SMALLINT"},
               {integer(&StationRecord::PrintPOSCharge, "PrintPOSCharge"), "SMALLINT"},
               {integer(&StationRecord::PrintPOSCopy, "PrintPOSCopy"), "SMALLINT"},
               {integer(&StationRecord::PrintLists, "PrintLists"), "SMALLINT"},
               {integer(&StationRecord::PrintReports, "PrintReports"), "SMALLINT"},
               {integer(&StationRecord::PrintTags, "PrintTags"), "SMALLINT"},
               {text(&StationRecord::TagPrinterType, "TagPrinterType", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::PrintLocLabels, "PrintLocLabels"), "SMALLINT"},
               {integer(&StationRecord::PrintCOD, "PrintCOD"), "SMALLINT"},
               {integer(&StationRecord::PrintQuote, "PrintQuote"), "SMALLINT"},
               {integer(&StationRecord::PrintPO, "PrintPO"), "SMALLINT"},
               {integer(&StationRecord::PrintMLabels, "PrintMLabels"), "SMALLINT"},
               {integer(&StationRecord::PrintEnvelopes, "PrintEnvelopes"), "SMALLINT"},
               {integer(&StationRecord::PrintWrite, "PrintWrite"), "SMALLINT"},
               {integer(&StationRecord::PrintStatements, "PrintStatements"), "SMALLINT"},
               {currency(&StationRecord::MinimumBalance, "MinimumBalance"), "MONEY"},
               {text(&StationRecord::HistMonths, "HistMonths", 2, Quote::Keep), "CHAR (2)"},
               {text(&StationRecord::HistOSales, "HistOSales", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::HistPref, "HistPref", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::EditorWidth, "EditorWidth", 3, Quote::Keep), "CHAR (3)"},
               {text(&StationRecord::InvOptAdd, "InvOptAdd", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptPhone, "InvOptPhone", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptSCode, "InvOptSCode", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptItemSL, "InvOptItemSL", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptMStyle, "InvOptMStyle", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOpt2nd, "InvOpt2nd", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptSDesc, "InvOptSDesc", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptKit, "InvOptKit", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptStore, "InvOptStore", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptSta, "InvOptSta", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptInvoice, "InvOptInvoice", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptNotes, "InvOptNotes", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptCPhone, "InvOptCPhone", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptLName, "InvOptLName", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptFName, "InvOptFName", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptBus, "InvOptBus", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptAddr, "InvOptAddr", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptARCode, "InvOptARCode", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::AttrComp, "AttrComp"), "SMALLINT"},
               {integer(&StationRecord::AttrAdd, "AttrAdd"), "SMALLINT"},
               {integer(&StationRecord::AttrPhone, "AttrPhone"), "SMALLINT"},
               {integer(&StationRecord::AttrChange, "AttrChange"), "SMALLINT"},
               {text(&StationRecord::PhoneOnMLabels, "PhoneOnMLabels", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::PrintInvoice, "PrintInvoice", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::Bar, "Bar", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::HideCost, "HideCost", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::CurrentDate, "CurrentDate", 8, Quote::Keep), " CHAR (8) DEFAULT  ' '"},
               {text(&StationRecord::ChangeableDateLastEd, "ChangeableDateLastEd", 8, Quote::Keep),
                " CHAR (8) DEFAULT  ' '"},
               {text(&StationRecord::JumpDirectPOS, "JumpDirectPOS", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::JumpName, "JumpName", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ListSetRange, "ListSetRange", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ListPrinter, "ListPrinter", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::BottomMargin, "BottomMargin", 3, Quote::Keep), "CHAR (3)"},
               {text(&StationRecord::RememberARCode, "RememberARCode", 7, Quote::Keep), "CHAR (7)"},
               {text(&StationRecord::RememberAPCode, "RememberAPCode", 7, Quote::Keep), "CHAR (7)"},
               {text(&StationRecord::RememberSL, "RememberSL", 8, Quote::Keep).ownColumn(), "CHAR (9)"},
               {text(&StationRecord::ReportDateLastEdited, "ReportDateLastEdited", 8, Quote::Keep),
                " CHAR (8) DEFAULT  ' '"},
               {text(&StationRecord::ReportDateFrom, "ReportDateFrom", 8, Quote::Keep), " CHAR (8) DEFAULT  ' '"},
               {text(&StationRecord::ReportDateTo, "ReportDateTo", 8, Quote::Keep), " CHAR (8) DEFAULT  ' '"},
               {text(&StationRecord::ReportPrinter, "ReportPrinter", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::AttentionNoise, "AttentionNoise", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptWebAddress, "InvOptWebAddress", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ShowUPC, "ShowUPC", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ShowSLorItemID, "ShowSLorItemID", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ShowDeptNameorCode, "ShowDeptNameorCode", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::Security, "Security"), "SMALLINT"},
               {text(&StationRecord::SafeBack, "SafeBack", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ShowExtendedDesc, "ShowExtendedDesc", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::TagBarCodeSquish, "TagBarCodeSquish", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::MatchCase, "MatchCase", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::MinimumDays, "MinimumDays", 3, Quote::Keep), "CHAR (3)"},
               {text(&StationRecord::OnTheFly, "OnTheFly", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::ModemInit, "ModemInit", 50, Quote::Keep), "CHAR (50)"},
               {text(&StationRecord::FixedPricing, "FixedPricing", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::HidePrices, "HidePrices", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::HeightM, "HeightM"), "SMALLINT"},
               {integer(&StationRecord::HeightS, "HeightS"), "SMALLINT"},
               {text(&StationRecord::JumpToOpenDept, "JumpToOpenDept", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::DawerTicks, "DawerTicks"), "SMALLINT"},
               {text(&StationRecord::HideDefault, "HideDefault", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::InvOptQtySum, "InvOptQtySum", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::MachineID, "MachineID", 1, Quote::Keep), "CHAR (1)"},
               {integer(&StationRecord::PrintEDC, "PrintEDC"), "SMALLINT"},
               {text(&StationRecord::EDCPause, "EDCPause", 1, Quote::Keep), "CHAR (1)"},
               {text(&StationRecord::Spare1, "Spare1", 16, Quote::Keep), "CHAR (16)"},
               {integer(&StationRecord::Station, "Station"), "SMALLINT "},
           };
    // Whatever key number the caller names, the one key is the station number.
    s.keys.push_back({KeyDef::kEveryNumber, {QStringLiteral("Station")}});
    // UNIQUE makes the database refuse a second row with the same station number, so a lookup by
    // the key finds one row at most.
    s.indexes = {QStringLiteral("Create UNIQUE Index Index0 On %T (Station)")};
    // The column list above already uses the new names, such as ShowUPC and ShowExtendedDesc; this
    // step brings an older table into line with it.
    s.upgrades = {custom(upgradeOldLayout)};
    // Puts right values in gStationRec after a row is read. Only the record changes; nothing is
    // written back to the table here.
    s.afterLoad = [](int) {
        StationRecord& r = gStationRec;
        // An empty or all-blank setting counts as N, so later code finds a letter in the field.
        if (r.PauseForChangeDue.trimmed().isEmpty()) r.PauseForChangeDue = QStringLiteral("N");
        // Only a NULL is replaced, by one blank that fills the field's width of 1; a stored letter
        // stays as it is.
        if (module().LoadedNull(kShowExtendedDesc)) r.ShowExtendedDesc = QStringLiteral(" ");
        // A blank port and anything beginning with a capital N get one spelling, No padded to the
        // column's 5 characters, so a reader has a single value to compare with. NONE becomes No
        // and three blanks, while COM1 is left alone.
        if (r.ScalePort.trimmed().isEmpty() || r.ScalePort.startsWith(QLatin1Char('N')))
            r.ScalePort = QStringLiteral("No   ");
    };
    // Gives a new row's value for the columns that need special care; i is the position in the
    // column list. The other columns get an invalid QVariant, which means that this hook has no
    // value of its own for them.
    s.insertValue = [](int i) -> QVariant {
        StationRecord& r = gStationRec;
        // Cuts the padding and puts back exactly one blank, so an empty field gives one blank and
        // not an empty string. AB12 with four blanks behind it becomes AB12 with one; a full
        // RememberSL of 8 characters becomes 9, which its CHAR (9) column holds.
        auto trimmedPlusBlank = [](const QString& v) { return v.trimmed() + QLatin1Char(' '); };
        switch (i) {
            // Worked out afresh from the workstation's folder; whatever gStationRec.DataPath holds
            // is not used.
            case kDataPath:
                return DataPathValue();
            case kPauseForChangeDue:
                // The same rule as in afterLoad, needed again because a record about to be
                // inserted need not have come from a load. The N is also stored in gStationRec, so
                // the record agrees with the new row.
                if (r.PauseForChangeDue.trimmed().isEmpty()) r.PauseForChangeDue = QStringLiteral("N");
                return r.PauseForChangeDue;
            default:
                break;
        }
        // These five are recognised by column name, so they can move in the list without a change
        // here, unlike the columns picked out by the constants.
        const QString& name = module().field(i).name;
        for (const char* n : {"RememberARCode", "RememberAPCode", "RememberSL", "ModemInit", "Spare1"})
            if (name == QLatin1String(n)) return trimmedPlusBlank(module().get(i).toString());
        return QVariant();
    };
    return s;
}


}  // namespace

// The table object is built on the first call and kept for the rest of the run, so all callers
// share it and layout() is not run again.
zolDBRK_Frame::TableModule& module() {
    static Table<StationRecord> table(gStationRec, layout());
    return table;
}


// A folder of 10 characters gives 11 with its blank and one of 24 just fills the 25. From 25
// characters on, the cut removes the closing blank, and beyond that the end of the path as well.
QString DataPathValue() {
    // The column holds 25 characters; a longer station folder is cut rather than refused.
    return (goDataPath().StationPath().trimmed() + QLatin1Char(' ')).left(25);
}

}  // namespace zolDBRK_Station
