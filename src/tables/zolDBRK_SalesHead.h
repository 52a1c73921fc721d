#pragma once
// Tables 10 and 8, the sales headers: one row per sale (one invoice of a store) with its
// number, date, user, store, customer, totals, seven tax lines, five tender lines and, at
// the hub, the hub-wide sale number HubUID. Table 10 is one store's table ("SALESHEAD" +
// store), table 8 the hub's consolidated one ("SALESHUBHEAD"), each with its own keys and
// indexes. The packed record is the header record of the store's sales upload and of the
// hub's sales import: in that file each header is followed by its packed lines, as many
// as its Spare says.
#include "records/zolDBRK_Frame.h"

#include <array>

// One tax line: columns TaxRate<i>, TaxAmount<i>, TaxTax<i>, TaxCode<i>. Packed: 21 bytes.
struct SalesTaxLine {
    float TaxRate{};
    qint64 TaxAmount{};  // currency
    qint64 TaxTax{};
    QString TaxCode;     // text 1
};

// One tender line: columns TendType<i>, TendAmount<i>, TendRef<i>, TendAuth<i>, and
// TendExtra, a text of variable length that no column holds (packed as a 16-bit length
// and its bytes). Packed: 52 bytes while TendExtra is empty.
struct SalesTenderLine {
    qint16 TendType{};
    qint64 TendAmount{};
    QString TendRef;     // text 25; an insert keeps its quotes
    QString TendAuth;    // text 15
    QString TendExtra;   // variable length; packed only
};

// The header in record order. It differs from the column order: Tenders stands before
// Taxes, and the tax codes (columns 56-60) and tax lines 6 and 7 (columns 61-68) stand in
// the tax lines. Packed: 538 bytes with five empty TendExtra.
struct SalesHeadRecord {
    qint32 SALEID{};       // the sale's number in its store
    QString SaleDate;      // text 8, yyyymmdd
    qint16 time{};
    QString Scode;         // text 8: the user's sales code
    QString Invoice;       // text 7
    qint16 Store{};
    qint16 Station{};
    QString ARCode;        // text 15: the customer
    qint64 TotalSale{};    // currency
    qint64 Discount{};
    QString Poll;          // text 1: "Y" not yet sent to the hub
    QString Status;        // text 1: blank for a sale the upload sends
    qint64 SubTotal{};
    qint16 Tenders{};
    qint16 Taxes{};
    std::array<SalesTaxLine, 7> TaxLines;
    std::array<SalesTenderLine, 5> TenderLines;
    QString Taxed;         // text 1
    qint64 Spare{};        // in the sales upload: the number of lines that follow
    QString Reference;     // text 15
    QString Description;   // text 15
    QString Spare2;        // text 10
    qint32 HubUID{};       // the sale's hub-wide number (unique in table 8)
};

namespace zolDBRK_SalesHead {

inline constexpr int kPackedSize = 538;
inline constexpr int kColumnCount = 69;

extern SalesHeadRecord gSalesHeadRec;

// The module serving table t: the hub's (8) or, for any other number, a store's (10). Both
// share gSalesHeadRec. Fields 0-68 are the columns in order, 69-73 the five TendExtra. A
// load never keeps the previous row's value: a Null, missing (tax lines 6 and 7 of a table
// not yet upgraded) or unconvertible column loads as blanks or 0. An insert stores Scode,
// ARCode and the tender references without their leading and trailing blanks and every
// text without its control characters; TendRef keeps its quotes, every other text turns a
// lone quote into a blank.
zolDBRK_Frame::TableModule& module(int t);

// Points t at its table and creates it when missing; a table of 64 columns or fewer gets
// tax lines 6 and 7 as Null-allowed columns. `store` (t = 10): 1-4 digits; `name`: a plain
// identifier that replaces the table's name (display name "SALESHEAD"). Anything else
// names no table: the refusal is logged and nothing runs.
void InitTable(int t, const QString& dataPath, const QString& store, const QString& name = {});

// Every number to 0 and every fixed-width text to blanks, the tax and tender lines
// included; the TendExtra to empty.
void ClearRecord();

// The record's texts made safe for a quoted literal, in place: TendRef 2 to 5 lose their
// leading blanks and the five TendRef double a lone quote; every other text turns it into
// a blank; a text holding a NUL becomes blanks.
void EscapeRecord();

// The next free hub-wide sale number of table 8: the highest non-Null HubUID + 1, 1 on an
// empty table. 0 (a number no sale carries) when the table cannot be read; the failure
// is logged. gSalesHeadRec is left as it was.
qint32 NextHubUID();

}  // namespace zolDBRK_SalesHead
