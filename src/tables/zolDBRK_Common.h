#pragma once
// Table 1, COMMON: the site's company and system settings in a single row (company
// name and address, store number, the site's role in the chain, tax rates, options of
// the suite's programs). zolPell only reads the row; readers take the fields of
// gCommonRec directly.
#include "records/zolDBRK_Frame.h"

#include <array>

// A reserved entry of the settings record; no column holds it and nothing uses it.
struct CommonSpareEntry {
    QString Text;   // text 15
    QString FlagA;  // text 1
    QString FlagB;  // text 1
};

// The settings row, in record order: the fields follow the columns except that TaxRate6
// (column 74) stands after TaxRate5 and the ten SpareEntries stand between
// RequestedTicket and MaxStations. FullBackTime is one character of a SMALLINT column,
// ShippingSL1..3 eight characters of CHAR (9) columns. Packed: 586 bytes for the 98
// column fields, 756 with the reserved entries.
struct CommonRecord {
    QString ProgramVersion;
    QString DupID;
    QString Cname;
    QString WebAddress;
    QString Ccity;
    QString Cstate;
    QString Czip;
    QString CPhone;
    QString Cfax;
    QString MandatoryName;
    qint32 RequestedTicket{};
    std::array<CommonSpareEntry, 10> SpareEntries;  // reserved; no column holds them
    qint16 MaxStations{};
    QString USEurope;
    QString Cups;
    QString ShippingSL1;
    QString ShippingSL2;
    QString ShippingSL3;
    float ExchangeRate{};
    QString Back_Up;
    QString PackMode;
    QString Security;
    qint32 PONumber{};
    qint16 StoreNumber{};
    QString Accounting;
    QString AutoPhoneFormat;
    QString AutoProperNames;
    QString OrderOfLookup;
    QString DefaultARCode;
    QString D2;
    QString MultiStore;
    QString D5;
    float TaxRate1{};
    float TaxRate2{};
    float TaxRate3{};
    float TaxRate4{};
    float TaxRate5{};
    float TaxRate6{};
    qint64 BreakPoint{};
    float TaxRateAbove{};
    float TaxRate2nd{};
    QString TaxCity;
    QString TaxRound;
    QString TaxLineTot;
    qint64 NoTaxOnFirst{};
    qint64 TaxAdjust{};
    QString PrTagTax;
    QString CreditService;
    QString CreditUserID;
    QString CreditPwd;
    QString AccessAcount;
    QString AccessInventory;
    QString AccessConfig;
    QString AccessOrder;
    QString AccessVoid;
    QString AccessReports;
    QString AccessMargin;
    QString AccessCost;
    QString AccessQty;
    QString CRLimmitActive;
    QString SlipPrint;
    QString UpperCaseItemID;
    QString UpperCaseSL;
    QString POExportType;
    QString NamePreFill;
    QString CheckStatCode;
    QString CheckCompany;
    QString FullBack;
    qint16 StaFullBack{};
    QString FullBackTime;
    QString TaxSearch2nd;
    QString TaxLabel2nd;
    QString MerchantID;
    QString PartnerID;
    QString ReprintMessage;
    QString NickelAdjust;
    qint64 StartupFee{};
    qint64 CancelFee{};
    qint64 MinPercent{};
    qint64 MinDollar{};
    QString PullLayaway;
    QString NewQty;
    QString TaxCodeRateAbove;
    QString BackTime;
    qint16 WeeklyNum{};
    qint16 DailyNum{};
    qint16 MinFreeSpace{};
    QString POPrintPM;
    QString MinPriceWarn;
    QString PriceMethod;
    float DMargin{};
    QString ICV;
    QString WinPOFlag;
    QString AllowChangeDiscount;
    QString CCountry;
    QString IncrementItems;
    qint16 CountryID{};
    QString Email;
    QString Spare;
};

namespace zolDBRK_Common {

// The module record: the settings row last read.
extern CommonRecord gCommonRec;

// The module as the record engine's registry holds it (no key: the row is always read
// as the table's first).
zolDBRK_Frame::TableModule& module();

// Number of the record's column fields; the reserved entries follow them in the module.
inline constexpr int kColumnCount = 98;

// Fills slot t (COMMON, legacy file dataPath\COMMON.ZOL) and creates the table when it is
// missing; no row is inserted and an existing table is left as it is. A failing create raises.
void InitTable(int t, const QString& dataPath);

}  // namespace zolDBRK_Common
