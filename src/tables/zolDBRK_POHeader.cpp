#include "zolDBRK_POHeader.h"

#include "records/ZolDBRK_MSDE.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_POHeader {

POHeaderRecord gPOHeaderRec;

namespace {

Layout<POHeaderRecord> layout() {
    using R = POHeaderRecord;
    Layout<POHeaderRecord> s;
    s.baseName = QStringLiteral("POHeader");
    s.sqlName = QStringLiteral("POHeader");
    s.numbered = true;  // a blank store number names the table without a suffix
    s.displayName = QStringLiteral("POHeader");
    s.columns = {
        {text(&R::PO, "PO", 8), "CHAR (8)"},
        {text(&R::VendorPONum, "VendorPONum", 12), "CHAR (12)"},
        {text(&R::SENTOUT, "SENTOUT", 1), "CHAR (1)"},
        // Vendor codes such as O'NEIL keep their quote.
        {text(&R::VENDORCODE, "VENDORCODE", 15, Quote::Keep), "CHAR (15)"},
        {text(&R::WHO, "WHO", 15), "CHAR (15)"},
        {text(&R::ETADATE, "ETADATE", 8), "CHAR (8)"},
        {text(&R::REMARKS, "REMARKS", 1), "CHAR (1)"},
        {text(&R::SCODE, "SCODE", 8), "CHAR (8)"},
        {text(&R::ORDERDATE, "ORDERDATE", 8), "CHAR (8)"},
        {currency(&R::TOTAL, "TOTAL"), "Decimal (18,2) NOT NULL"},
        {text(&R::CHANGEDATE, "CHANGEDATE", 8), "CHAR(8)"},
        {text(&R::STATUS, "STATUS", 1), "CHAR(1)"},
        {text(&R::POTYPE, "POTYPE", 1), "CHAR(1)"},
        {integer(&R::Store, "Store"), "SMALLINT NOT NULL"},
        {text(&R::SHIPDATE, "SHIPDATE", 8), "CHAR(8) DEFAULT ' '"},
        {text(&R::CANCELDATE, "CANCELDATE", 8), "CHAR(8)"},
        {text(&R::CostCenter, "CostCenter", 2), "CHAR(2)"},
        {text(&R::ApprovedBy, "ApprovedBy", 8), "CHAR(8)"},
        {text(&R::BillTo, "BillTo", 15), "CHAR (15)"},
        {text(&R::ShippingMethod, "ShippingMethod", 16), "CHAR(16)"},
        {longInt(&R::ShipUID, "ShipUID"), "integer NOT NULL"},
        {text(&R::POLL, "POLL", 1), "CHAR(1)"},
        {text(&R::Spare1, "Spare1", 19), "CHAR(19)"},
    };
    s.keys = {
        {0, {"PO"}},
        {1, {"VendorPONum"}},
        {2, {"SENTOUT", "VENDORCODE", "PO"}},
        {3, {"WHO", "SENTOUT", "PO"}},
        {4, {"STATUS", "PO"}},
        {5, {"STATUS", "POTYPE", "PO"}},
        {6, {"POLL", "PO"}},
    };
    s.indexes = {
        QStringLiteral("Create UNIQUE Index Index0 On %T (PO)"),
        QStringLiteral("Create UNIQUE Index Index1 On %T (VendorPONum)"),
        QStringLiteral("Create UNIQUE Index Index2 On %T (SentOut, VendorCode, PO)"),
        QStringLiteral("Create UNIQUE Index Index3 On %T (Who, SentOut, PO)"),
        QStringLiteral("Create Index Index4 On %T (Status, PO)"),
        QStringLiteral("Create UNIQUE Index Index5 On %T (Status, POType, PO)"),
        QStringLiteral("Create Index Index6 On %T (Poll, PO)"),
    };
    // A Spare1 of "0" stands for none.
    s.afterLoad = [](int) {
        if (gPOHeaderRec.Spare1.trimmed() == QLatin1String("0")) module().setFieldValue(QStringLiteral("Spare1"), QString());
    };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<POHeaderRecord> table(gPOHeaderRec, layout());
    return table;
}

}  // namespace zolDBRK_POHeader
