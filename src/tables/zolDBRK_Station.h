#pragma once
// Table 0, Stations: one row per point-of-sale station of the site (printers, drawers,
// ports, invoice options, report defaults). zolPell creates and upgrades the table and
// reads its own workstation's row at start-up; nothing else here reads the fields.
#include "records/zolDBRK_Frame.h"

// One Stations row, field for field in column order. Texts hold exactly their width;
// RememberSL keeps 8 characters of its CHAR (9) column. Packed: 372 bytes.
struct StationRecord {
    QString ProgramVersion;
    QString DataPath;
    QString PrintEmail;
    QString SCode;
    QString CustDisp;
    QString CustDispPort;
    qint16 DispType{};
    QString DrawerKey1;
    QString DrawerKey2;
    QString Drawer1;
    QString Drawer2;
    QString DrawerOnPtr1;
    QString DrawerOnPtr2;
    qint16 DrawerPrinter1{};
    qint16 DrawerPrinter2{};
    QString DrawerPort1;
    QString DrawerPort2;
    QString DrawerSCode1;
    QString DrawerSCode2;
    QString MandatorySCode;
    QString ClearSCode;
    QString HandEntryInvoice;
    QString WarnIfNotInStock;
    QString PauseForChangeDue;
    qint16 ScreenBlank{};
    qint16 NightTime{};
    qint16 NightEndTime{};
    QString HUB;
    QString ComBaud1;
    QString ComBaud2;
    QString ComBaud3;
    QString ComBaud4;
    QString ModemPort;
    QString ScalePort;
    qint16 PrintPOSCash{};
    qint16 PrintPOSCharge{};
    qint16 PrintPOSCopy{};
    qint16 PrintLists{};
    qint16 PrintReports{};
    qint16 PrintTags{};
    QString TagPrinterType;
    qint16 PrintLocLabels{};
    qint16 PrintCOD{};
    qint16 PrintQuote{};
    qint16 PrintPO{};
    qint16 PrintMLabels{};
    qint16 PrintEnvelopes{};
    qint16 PrintWrite{};
    qint16 PrintStatements{};
    qint64 MinimumBalance{};
    QString HistMonths;
    QString HistOSales;
    QString HistPref;
    QString EditorWidth;
    QString InvOptAdd;
    QString InvOptPhone;
    QString InvOptSCode;
    QString InvOptItemSL;
    QString InvOptMStyle;
    QString InvOpt2nd;
    QString InvOptSDesc;
    QString InvOptKit;
    QString InvOptStore;
    QString InvOptSta;
    QString InvOptInvoice;
    QString InvOptNotes;
    QString InvOptCPhone;
    QString InvOptLName;
    QString InvOptFName;
    QString InvOptBus;
    QString InvOptAddr;
    QString InvOptARCode;
    qint16 AttrComp{};
    qint16 AttrAdd{};
    qint16 AttrPhone{};
    qint16 AttrChange{};
    QString PhoneOnMLabels;
    QString PrintInvoice;
    QString Bar;
    QString HideCost;
    QString CurrentDate;
    QString ChangeableDateLastEd;
    QString JumpDirectPOS;
    QString JumpName;
    QString ListSetRange;
    QString ListPrinter;
    QString BottomMargin;
    QString RememberARCode;
    QString RememberAPCode;
    QString RememberSL;
    QString ReportDateLastEdited;
    QString ReportDateFrom;
    QString ReportDateTo;
    QString ReportPrinter;
    QString AttentionNoise;
    QString InvOptWebAddress;
    QString ShowUPC;
    QString ShowSLorItemID;
    QString ShowDeptNameorCode;
    qint16 Security{};
    QString SafeBack;
    QString ShowExtendedDesc;
    QString TagBarCodeSquish;
    QString MatchCase;
    QString MinimumDays;
    QString OnTheFly;
    QString ModemInit;
    QString FixedPricing;
    QString HidePrices;
    qint16 HeightM{};
    qint16 HeightS{};
    QString JumpToOpenDept;
    qint16 DawerTicks{};
    QString HideDefault;
    QString InvOptQtySum;
    QString MachineID;
    qint16 PrintEDC{};
    QString EDCPause;
    QString Spare1;
    qint16 Station{};
};

namespace zolDBRK_Station {

// The module record: the row last read, or the row to write.
extern StationRecord gStationRec;

// The module as the record engine's registry holds it.
zolDBRK_Frame::TableModule& module();

// The DataPath value a new row gets: the workstation's station folder, trimmed, one
// blank after it, cut to the column's 25 characters.
QString DataPathValue();

}  // namespace zolDBRK_Station
