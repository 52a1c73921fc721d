#pragma once
// Table 4, VENDOR: one row per supplier (code, business and contact name, address,
// telephone numbers, balance and payment data, the poll flag). The record, packed, is the
// vendor record of the exchange file HBVN.
#include "records/zolDBRK_Frame.h"

// One VENDOR row in column order. Packed: 383 bytes (offsets below).
struct VendorsRecord {
    qint32 VendorID{};      // offset 0
    QString VENDCODE;       // text 15, offset 4: the vendor code
    QString BUSINESS;       // text 40, offset 19
    QString LASTNAME;       // text 15, offset 59
    QString ZIP;            // text 10, offset 74
    QString MAILCODE;       // text 2, offset 84
    QString FIRSTNAME;      // text 15, offset 86
    QString ADDRESS;        // text 40, offset 101
    QString CITY;           // text 20, offset 141
    QString STATE;          // text 3, offset 161
    QString PHONE;          // text 14, offset 164
    QString FAX;            // text 14, offset 178
    QString DATE;           // text 8, offset 192
    qint64 BALANCE{};       // Currency, offset 200
    QString NOTES;          // text 1, offset 208
    QString COUNTRY;        // text 12, offset 209
    qint64 LASTPAIDAMT{};   // Currency, offset 221
    QString REFERENCE;      // text 30, offset 229
    qint16 PAYMENTTERM{};   // offset 259
    QString CODEFLAG;       // text 1, offset 261
    qint64 SPLITBALANC{};   // Currency, offset 262 (the column is DECIMAL (8,2))
    qint64 RECURAMT{};      // Currency, offset 270
    QString POLL;           // text 1, offset 278
    QString PHONEEXT;       // text 9, offset 279
    QString DISCOUNTTERM;   // text 6, offset 288
    QString ADDRESS2;       // text 25, offset 294
    QString EMAIL;          // text 50, offset 319
    QString CELLPHONE;      // text 14, offset 369
};

namespace zolDBRK_Vendors {

extern VendorsRecord gVendorsRec;

zolDBRK_Frame::TableModule& module();

// ---- zolFwr's lookup search ----
// Blanks every column of t's current row (not saved): numbers 0, texts empty.
void BlankRow(int t);
// Every text of gVendorsRec blanks to its width, every number 0.
void ClearRecord();

}  // namespace zolDBRK_Vendors
