/*
 * Describes the VENDOR table to the shared table frame and hands it out as one module. layout()
 * gives the columns, the lookup keys, the indexes and a single upgrade step, renameExpenseCode,
 * for tables that still have the old country column. module() joins the layout to gVendorsRec, the
 * one record that its callers share.
 */
#include "zolDBRK_Vendors.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Vendors {

VendorsRecord gVendorsRec;

namespace {


// Older tables call the country column EXPENSECD. Renamed only while that column is there.
void renameExpenseCode(int t) {
    // A rename keeps the column's values, which adding a new COUNTRY column would not. Once it is
    // done, EXPENSECD is no longer in the catalog and later runs skip the step.
    const QString table = M::gTableDefs().at(t).TableName;
    if (zolTableRules::HasColumn(table, QStringLiteral("EXPENSECD")))
        M::RenameColumn(table, QStringLiteral("EXPENSECD"), QStringLiteral("COUNTRY"));
}

// The packed offsets follow the order of the columns, so inserting, moving or widening one shifts
// every field after it: PHONE at 164 with 14 characters puts FAX at 178.
Layout<VendorsRecord> layout() {
    using R = VendorsRecord;
    // On SQL Server a DECIMAL (10,2) column takes amounts up to 99999999.99 and SPLITBALANC,
    // DECIMAL (8,2), up to 999999.99. The 64-bit fields of the record can hold more than their
    // columns do.
    Layout<VendorsRecord> s;
    s.baseName = QStringLiteral("VENDORS");
    s.sqlName = QStringLiteral("VENDOR");
    s.displayName = QStringLiteral("Vendor");
    s.legacyFile = QStringLiteral("VENDOR");
    // Business, contact names and address lines keep a quote while shorter than their width;
    // every other text (the vendor code and the city among them) turns a quote into a blank.
    s.columns = {
        {longInt(&R::VendorID, "VendorID"), "INTEGER NOT NULL"},
        {text(&R::VENDCODE, "VENDCODE", 15), "CHAR (15) NOT NULL"},
        {text(&R::BUSINESS, "BUSINESS", 40, Quote::KeepWhenShort), "CHAR (40) DEFAULT ' '"},
        {text(&R::LASTNAME, "LASTNAME", 15, Quote::KeepWhenShort), "CHAR (15) DEFAULT ' '"},
        {text(&R::ZIP, "ZIP", 10), "CHAR (10) DEFAULT ' '"},
        {text(&R::MAILCODE, "MAILCODE", 2), "CHAR (2) DEFAULT ' '"},
        {text(&R::FIRSTNAME, "FIRSTNAME", 15, Quote::KeepWhenShort), "CHAR (15) DEFAULT ' '"},
        {text(&R::ADDRESS, "ADDRESS", 40, Quote::KeepWhenShort), "CHAR (40) DEFAULT ' '"},
        {text(&R::CITY, "CITY", 20), "CHAR (20) DEFAULT ' '"},
        {text(&R::STATE, "STATE", 3), "CHAR (3) DEFAULT ' '"},
        {text(&R::PHONE, "PHONE", 14), "CHAR (14) DEFAULT ' '"},
        {text(&R::FAX, "FAX", 14), "CHAR (14) DEFAULT ' '"},
        {text(&R::DATE, "DATE", 8), "CHAR (8) DEFAULT ' '"},
        {currency(&R::BALANCE, "BALANCE"), "DECIMAL (10,2)"},
        {text(&R::NOTES, "NOTES", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::COUNTRY, "COUNTRY", 12), "CHAR (12) DEFAULT ' '"},
        {currency(&R::LASTPAIDAMT, "LASTPAIDAMT"), "DECIMAL(10,2)"},
        {text(&R::REFERENCE, "REFERENCE", 30), "CHAR (30) DEFAULT ' '"},
        {integer(&R::PAYMENTTERM, "PAYMENTTERM"), "SMALLINT"},
        {text(&R::CODEFLAG, "CODEFLAG", 1), "CHAR (1) DEFAULT ' '"},
        {currency(&R::SPLITBALANC, "SPLITBALANC"), "Decimal (8,2)"},
        {currency(&R::RECURAMT, "RECURAMT"), "DECIMAL (10,2)"},
        {text(&R::POLL, "POLL", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::PHONEEXT, "PHONEEXT", 9), "CHAR (9) DEFAULT ' '"},
        {text(&R::DISCOUNTTERM, "DISCOUNTTERM", 6), "CHAR (6) DEFAULT ' '"},
        {text(&R::ADDRESS2, "ADDRESS2", 25, Quote::KeepWhenShort), "CHAR (25) DEFAULT ' '"},
        {text(&R::EMAIL, "EMAIL", 50), "CHAR (50) DEFAULT ' '"},
        {text(&R::CELLPHONE, "CELLPHONE", 14), "CHAR (14) DEFAULT ' '"},
    };
    // The types above carry no commas of their own, unlike those of VENDORAI, so the separator has
    // to supply them.
    s.separator = QStringLiteral(", ");
    s.end = QStringLiteral(", ");
    // Keys 0 to 5 name the same columns as idx_0 to idx_5 below. Change both together, or a key
    // loses the index that matches it.
    s.keys = {
        {0, {QStringLiteral("VendorID")}},
        {1, {QStringLiteral("VENDCODE")}},
        {2, {QStringLiteral("BUSINESS"), QStringLiteral("VENDCODE")}},
        {3, {QStringLiteral("LASTNAME"), QStringLiteral("VENDCODE")}},
        {4, {QStringLiteral("ZIP")}},
        {5, {QStringLiteral("MAILCODE")}},
    };
    // VENDCODE closes idx_2 and idx_3 so that they can be unique although vendors share a name:
    // ("ACME", "A1") and ("ACME", "A2") both fit.
    s.indexes = {
        QStringLiteral("Create UNIQUE Index idx_0 On %T (VendorID)"),
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On %T (VENDCODE)"),
        QStringLiteral("Create UNIQUE Index idx_2 On %T (Business, VENDCODE)"),
        QStringLiteral("Create UNIQUE Index idx_3 On %T (Lastname, VENDCODE)"),
        QStringLiteral("Create Index idx_4 On %T (Zip)"),
        QStringLiteral("Create Index idx_5 On %T (MailCode)"),
    };
    s.upgrades = {custom(renameExpenseCode)};
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    // Built at the first call and kept until the program ends, so layout() runs once and later
    // calls return the same object.
    static Table<VendorsRecord> table(gVendorsRec, layout());
    return table;
}

}  // namespace zolDBRK_Vendors
