#pragma once
// Table 12, Names: one row per customer account of the site (name and address, telephone
// numbers, balances and statement dates, price level, membership, the poll flag). The
// record, packed, is the customer record of the exchange files HBNA and STNA.
#include "records/zolDBRK_Frame.h"

// One Names row in column order. Packed: 502 bytes (offsets below).
struct NamesRecord {
    qint32 NameID{};              // offset 0
    QString ARCode;               // text 15, offset 4: the customer code
    QString BUSINESS;             // text 40, offset 19
    QString LASTNAME;             // text 15, offset 59
    QString ZIP;                  // text 10, offset 74
    QString MAIL;                 // text 2, offset 84
    QString FIRSTNAME;            // text 15, offset 86
    QString ADDRESS;              // text 40, offset 101
    QString CITY;                 // text 20, offset 141
    QString STATE;                // text 3, offset 161
    QString PHONE;                // text 14, offset 164
    QString FAX;                  // text 14, offset 178
    qint16 DISCOUNT{};            // offset 192
    qint64 TOTALSALES{};          // Currency, offset 194
    QString LASTDATE;             // text 8, offset 202
    qint64 BALANCE{};             // Currency, offset 210
    QString TAXCODE;              // text 1, offset 218
    qint64 LIMIT{};               // Currency, offset 219: the credit limit
    QString NOTES;                // text 1, offset 227
    QString PREVSTDATE;           // text 8, offset 228
    QString STMNTDATE;            // text 8, offset 236
    QString MINPAYMENT;           // text 6, offset 244
    QString PriceLevelExpDate;    // text 8, offset 250
    QString PRICELEVEL;           // text 3, offset 258
    QString MODIFIED;             // text 1, offset 261
    qint16 STORENUM{};            // offset 262
    qint64 BalLastStmnt{};        // Currency, offset 264
    QString Country;              // text 12, offset 272
    QString DELETEFLAG;           // text 1, offset 284
    qint16 PAYMENTTERM{};         // offset 285
    qint64 RECURAMOUNT{};         // Currency, offset 287
    QString RECURAMOUNTDESC;      // text 12, offset 295
    QString NEXTINVDATE;          // text 8, offset 307
    QString POLL;                 // text 1, offset 315
    QString FreqBuyer;            // text 1, offset 316
    qint64 ConsolidatedBalance{}; // Currency, offset 317
    qint64 BalanceFwd{};          // Currency, offset 325
    QString ADDRESS2;             // text 30, offset 333
    QString EMAIL;                // text 40, offset 363
    QString TITLE;                // text 5, offset 403
    qint16 COSTPLUS{};            // offset 408
    QString FLAGS;                // text 6, offset 410
    QString PHONEEXTN;            // text 6, offset 416
    QString ADDEDDATE;            // text 8, offset 422
    QString CELLPHONE;            // text 14, offset 430
    QString TAXID;                // text 20, offset 444
    qint64 LayawayBalance{};      // Currency, offset 464
    QString MEMBERSHIP;           // text 1, offset 472
    QString MEMBTYPE;             // text 1, offset 473
    QString MSTARTDATE;           // text 8, offset 474
    QString MEXPIRYDATE;          // text 8, offset 482
    QString PHONEINDEX;           // text 12, offset 490
};

namespace zolDBRK_Names {

extern NamesRecord gNamesRec;

zolDBRK_Frame::TableModule& module();

// Blank record: texts blank, numbers 0, STORENUM this site's store (the Common row),
// COSTPLUS -1, ADDRESS2 "0".
void ClearRecord();

// The fields of a customer that the hub owns, whatever a store changed: its number, sales
// total, balances, recurring billing and next invoice date. Copies them from `hub` into `to`.
void TakeHubOwned(NamesRecord& to, const NamesRecord& hub);

// ---- zolFwr's lookup search ----
// Blanks every column of t's current row (not saved): numbers 0, texts empty, except
// the column at ordinal 40, which gets -1.
void BlankRow(int t);

}  // namespace zolDBRK_Names
