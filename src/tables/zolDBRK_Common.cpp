/*
 * Describes the single settings row to the table engine and ties it to the global gCommonRec. The
 * layout lists the columns, their SQL types and the order of the packed record; CommonTable adds
 * the reserved entries behind the columns as module fields, so that packing can name them too.
 * Field ordinals hold these parts together: 0 to 97 are the columns in the order of s.columns, 98
 * to 127 the reserved texts. The module is built at its first use, and InitTable works through it.
 */
#include "zolDBRK_Common.h"

#include "common/rk_Conv.h"
#include "records/ZolDBRK_MSDE.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_Common {

CommonRecord gCommonRec;

namespace {

// Three texts for each of ten entries, so the module has 98 + 30 = 128 fields.
constexpr int kSpareFields = 3 * 10;
// This and the next three are zero-based positions in s.columns below. Adding, removing or moving
// a column ahead of one of them shifts it, and the constant must follow, or the packed order and
// the insert value pick the wrong column.
constexpr int kRequestedTicket = 10;
constexpr int kTaxRate5 = 35;
constexpr int kTaxRate6 = 74;
constexpr int kFullBackTime = 67;

// The ten reserved entries are fields of the record that no column holds. They follow the
// 98 column fields in the module and are marked so that no statement ever names them
// (left out of inserts and updates as an identity column is); the packed order puts them
// where the record declares them.
class CommonTable final : public Table<CommonRecord> {
public:
    // Builds the 30 definitions in the order Text, FlagA, FlagB per entry, the order spareText()
    // counts in. Names number the entries from 1: ordinal 98 is SpareEntries1_Text and 127 is
    // SpareEntries10_FlagB. The widths add up to 17 characters an entry, 170 in all, which is the
    // difference between the packed sizes 586 and 756.
    CommonTable(CommonRecord& r, Layout<CommonRecord> s) : Table<CommonRecord>(r, std::move(s)) {
        for (int e = 1; e <= 10; ++e) {
            const QString n = QStringLiteral("SpareEntries%1_").arg(e);
            for (const auto& [part, width] : {std::pair{"Text", 15}, std::pair{"FlagA", 1}, std::pair{"FlagB", 1}})
                spare_.push_back({.name = n + QLatin1String(part), .width = width, .identity = true});
        }
    }
    int fieldCount() const override { return kColumnCount + kSpareFields; }
    // Ordinals from 98 on index spare_ from 0, without a range check; a caller must stay below
    // fieldCount().
    const FieldDef& field(int i) const override {
        return i < kColumnCount ? Table<CommonRecord>::field(i) : spare_[i - kColumnCount];
    }
    // Column values come from the base class through the layout's member pointers; a reserved text
    // is read straight from the global record.
    QVariant get(int i) const override {
        if (i < kColumnCount) return Table<CommonRecord>::get(i);
        return spareText(i);
    }
    // A reserved text is passed through fitTextValue with its own definition from field(), so the
    // width of 15 or 1 given in the constructor applies here too.
    void set(int i, const QVariant& v) override {
        if (i < kColumnCount) return Table<CommonRecord>::set(i, v);
        spareText(i) = fitTextValue(v, field(i));
    }

private:
    // Maps an ordinal to its text: the quotient by three picks the entry, the remainder the part.
    // Ordinal 103 gives 103 - 98 = 5, so entry index 1 and part 2, the FlagB of the second entry,
    // which spare_[5] names SpareEntries2_FlagB. Only ordinals 98 to 127 may come in; a smaller
    // one would index outside the array. The method can be const and still return a writable
    // reference because the text lives in gCommonRec, not in this object.
    QString& spareText(int i) const {
        CommonSpareEntry& e = gCommonRec.SpareEntries[(i - kColumnCount) / 3];
        switch ((i - kColumnCount) % 3) {
        case 0: return e.Text;
        case 1: return e.FlagA;
        default: return e.FlagB;
        }
    }
    // Holds only the definitions of the reserved texts; their values are in
    // gCommonRec.SpareEntries.
    std::vector<FieldDef> spare_;
};

// Builds the description that the module keeps. The position of a line in s.columns is the field's
// ordinal, on which the constants above, the packed order and insertValue all rely.
Layout<CommonRecord> layout() {
    Layout<CommonRecord> s;
    s.baseName = QStringLiteral("COMMON");
    s.sqlName = QStringLiteral("COMMON");
    s.displayName = QStringLiteral("Common");
    s.legacyFile = QStringLiteral("COMMON");
    // The decimal columns are written with four decimals: fees, percents and amounts keep
    // their cents (a bare DECIMAL would hold whole numbers only).
    s.columns = {
        {text(&CommonRecord::ProgramVersion, "ProgramVersion", 10), "CHAR (10)"},
        {text(&CommonRecord::DupID, "DupID", 1), "CHAR (1)"},
        {text(&CommonRecord::Cname, "Cname", 40), "CHAR (40)"},
        {text(&CommonRecord::WebAddress, "WebAddress", 40), "CHAR (40)"},
        {text(&CommonRecord::Ccity, "Ccity", 25), "CHAR (25)"},
        {text(&CommonRecord::Cstate, "Cstate", 3), "CHAR (3)"},
        {text(&CommonRecord::Czip, "Czip", 10), "CHAR (10)"},
        {text(&CommonRecord::CPhone, "CPhone", 14), "CHAR (14)"},
        {text(&CommonRecord::Cfax, "Cfax", 14), "CHAR (14)"},
        {text(&CommonRecord::MandatoryName, "MandatoryName", 1), "CHAR (1)"},
        {longInt(&CommonRecord::RequestedTicket, "RequestedTicket"), "INTEGER"},
        {integer(&CommonRecord::MaxStations, "MaxStations"), "SMALLINT"},
        {text(&CommonRecord::USEurope, "USEurope", 1), "CHAR (1)"},
        {text(&CommonRecord::Cups, "Cups", 11), "CHAR (11)"},
        {text(&CommonRecord::ShippingSL1, "ShippingSL1", 8).ownColumn(), "CHAR (9)"},
        {text(&CommonRecord::ShippingSL2, "ShippingSL2", 8).ownColumn(), "CHAR (9)"},
        {text(&CommonRecord::ShippingSL3, "ShippingSL3", 8).ownColumn(), "CHAR (9)"},
        {single(&CommonRecord::ExchangeRate, "ExchangeRate"), "REAL"},
        {text(&CommonRecord::Back_Up, "Back_Up", 1), "CHAR (1)"},
        {text(&CommonRecord::PackMode, "PackMode", 3), "CHAR (3)"},
        {text(&CommonRecord::Security, "Security", 1), "CHAR (1)"},
        {longInt(&CommonRecord::PONumber, "PONumber"), "INTEGER"},
        {integer(&CommonRecord::StoreNumber, "StoreNumber"), "SMALLINT"},
        {text(&CommonRecord::Accounting, "Accounting", 2), "CHAR (2)"},
        {text(&CommonRecord::AutoPhoneFormat, "AutoPhoneFormat", 1), "CHAR (1)"},
        {text(&CommonRecord::AutoProperNames, "AutoProperNames", 1), "CHAR (1)"},
        {text(&CommonRecord::OrderOfLookup, "OrderOfLookup", 1), "CHAR (1)"},
        {text(&CommonRecord::DefaultARCode, "DefaultARCode", 1), "CHAR (1)"},
        {text(&CommonRecord::D2, "D2", 9), "CHAR (9)"},
        {text(&CommonRecord::MultiStore, "MultiStore", 1), "CHAR (1)"},
        {text(&CommonRecord::D5, "D5", 2), "CHAR (2)"},
        {single(&CommonRecord::TaxRate1, "TaxRate1"), "REAL"},
        {single(&CommonRecord::TaxRate2, "TaxRate2"), "REAL"},
        {single(&CommonRecord::TaxRate3, "TaxRate3"), "REAL"},
        {single(&CommonRecord::TaxRate4, "TaxRate4"), "REAL"},
        {single(&CommonRecord::TaxRate5, "TaxRate5"), "REAL"},
        {currency(&CommonRecord::BreakPoint, "BreakPoint"), "DECIMAL(18,4)"},
        {single(&CommonRecord::TaxRateAbove, "TaxRateAbove"), "REAL"},
        {single(&CommonRecord::TaxRate2nd, "TaxRate2nd"), "REAL"},
        {text(&CommonRecord::TaxCity, "TaxCity", 1), "CHAR (1)"},
        {text(&CommonRecord::TaxRound, "TaxRound", 1), "CHAR (1)"},
        {text(&CommonRecord::TaxLineTot, "TaxLineTot", 1), "CHAR (1)"},
        {currency(&CommonRecord::NoTaxOnFirst, "NoTaxOnFirst"), "decimal(18,4)"},
        {currency(&CommonRecord::TaxAdjust, "TaxAdjust"), "DECIMAL(18,4)"},
        {text(&CommonRecord::PrTagTax, "PrTagTax", 1), "CHAR (1)"},
        {text(&CommonRecord::CreditService, "CreditService", 1), "CHAR (1)"},
        {text(&CommonRecord::CreditUserID, "CreditUserID", 20), "CHAR (20)"},
        {text(&CommonRecord::CreditPwd, "CreditPwd", 20), "CHAR (20)"},
        {text(&CommonRecord::AccessAcount, "AccessAcount", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessInventory, "AccessInventory", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessConfig, "AccessConfig", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessOrder, "AccessOrder", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessVoid, "AccessVoid", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessReports, "AccessReports", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessMargin, "AccessMargin", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessCost, "AccessCost", 1), "CHAR (1)"},
        {text(&CommonRecord::AccessQty, "AccessQty", 1), "CHAR (1)"},
        {text(&CommonRecord::CRLimmitActive, "CRLimmitActive", 1), "CHAR (1)"},
        {text(&CommonRecord::SlipPrint, "SlipPrint", 6), "CHAR (6)"},
        {text(&CommonRecord::UpperCaseItemID, "UpperCaseItemID", 1), "CHAR (1)"},
        {text(&CommonRecord::UpperCaseSL, "UpperCaseSL", 1), "CHAR (1)"},
        {text(&CommonRecord::POExportType, "POExportType", 1), "CHAR (1)"},
        {text(&CommonRecord::NamePreFill, "NamePreFill", 1), "CHAR (1)"},
        {text(&CommonRecord::CheckStatCode, "CheckStatCode", 2), "CHAR (2)"},
        {text(&CommonRecord::CheckCompany, "CheckCompany", 3), "CHAR (3)"},
        {text(&CommonRecord::FullBack, "FullBack", 1), "CHAR (1)"},
        {integer(&CommonRecord::StaFullBack, "StaFullBack"), "SMALLINT"},
        // FullBackTime is one character of a SMALLINT column: written as its number.
        {text(&CommonRecord::FullBackTime, "FullBackTime", 1, Quote::Keep).ownColumn(), "SMALLINT"},
        {text(&CommonRecord::TaxSearch2nd, "TaxSearch2nd", 1), "CHAR (1)"},
        {text(&CommonRecord::TaxLabel2nd, "TaxLabel2nd", 3), "CHAR (3)"},
        {text(&CommonRecord::MerchantID, "MerchantID", 14), "CHAR (14)"},
        {text(&CommonRecord::PartnerID, "PartnerID", 14), "CHAR (14)"},
        {text(&CommonRecord::ReprintMessage, "ReprintMessage", 15), "CHAR (15)"},
        {text(&CommonRecord::NickelAdjust, "NickelAdjust", 1), "CHAR (1)"},
        {single(&CommonRecord::TaxRate6, "TaxRate6"), "REAL"},
        {currency(&CommonRecord::StartupFee, "StartupFee"), "DECIMAL(18,4)"},
        {currency(&CommonRecord::CancelFee, "CancelFee"), "DECIMAL(18,4)"},
        {currency(&CommonRecord::MinPercent, "MinPercent"), "DECIMAL(18,4)"},
        {currency(&CommonRecord::MinDollar, "MinDollar"), "DECIMAL(18,4)"},
        {text(&CommonRecord::PullLayaway, "PullLayaway", 1), "CHAR (1)"},
        {text(&CommonRecord::NewQty, "NewQty", 1), "CHAR (1)"},
        {text(&CommonRecord::TaxCodeRateAbove, "TaxCodeRateAbove", 1), "CHAR (1)"},
        {text(&CommonRecord::BackTime, "BackTime", 1), "CHAR (1)"},
        {integer(&CommonRecord::WeeklyNum, "WeeklyNum"), "SMALLINT"},
        {integer(&CommonRecord::DailyNum, "DailyNum"), "SMALLINT"},
        {integer(&CommonRecord::MinFreeSpace, "MinFreeSpace"), "SMALLINT"},
        {text(&CommonRecord::POPrintPM, "POPrintPM", 1), "CHAR (1)"},
        {text(&CommonRecord::MinPriceWarn, "MinPriceWarn", 1), "CHAR (1)"},
        {text(&CommonRecord::PriceMethod, "PriceMethod", 1), "CHAR (1)"},
        {single(&CommonRecord::DMargin, "DMargin"), "REAL"},
        {text(&CommonRecord::ICV, "ICV", 1), "CHAR (1)"},
        {text(&CommonRecord::WinPOFlag, "WinPOFlag", 1), "CHAR (1)"},
        {text(&CommonRecord::AllowChangeDiscount, "AllowChangeDiscount", 1), "CHAR (1)"},
        {text(&CommonRecord::CCountry, "CCountry", 20), "CHAR (20)"},
        {text(&CommonRecord::IncrementItems, "IncrementItems", 1), " CHAR (1)"},
        {integer(&CommonRecord::CountryID, "CountryID"), "SMALLINT"},
        {text(&CommonRecord::Email, "Email", 35), "CHAR (35)"},
        {text(&CommonRecord::Spare, "Spare", 65), "CHAR (65) "},
    };
    // DupID is unique, so the database refuses a second row with the same DupID.
    s.indexes = {QStringLiteral("Create UNIQUE Index idx_0 On %T (DupID)")};
    // No s.keys are given either: with a single row there is nothing to seek by.
    s.hasSetKey = false;
    // Record order: the reserved entries after RequestedTicket, TaxRate6 after TaxRate5.
    for (int i = 0; i <= kRequestedTicket; ++i) s.packedOrder.push_back(i);
    // The module numbers the reserved texts last, but the record holds them after its eleventh
    // field, so ordinals 98 to 127 follow 10 here.
    for (int i = 0; i < kSpareFields; ++i) s.packedOrder.push_back(kColumnCount + i);
    // Resumes with ordinal 11, MaxStations, and runs through 35, TaxRate5.
    for (int i = kRequestedTicket + 1; i <= kTaxRate5; ++i) s.packedOrder.push_back(i);
    s.packedOrder.push_back(kTaxRate6);
    // The rest, 36 to 97, without 74, which was placed just above. Together the steps give 11 + 30
    // + 25 + 1 + 61 = 128 ordinals, each field exactly once; a field left out or named twice would
    // shift everything packed after it.
    for (int i = kTaxRate5 + 1; i < kColumnCount; ++i)
        if (i != kTaxRate6) s.packedOrder.push_back(i);
    // Supplies a value of its own for FullBackTime alone, since its text has to go into a SMALLINT
    // column: the text "7" becomes the number 7. For any other ordinal the result is an invalid
    // QVariant. The text is read from gCommonRec, so the record must be filled before the insert.
    s.insertValue = [](int i) -> QVariant {
        if (i != kFullBackTime) return QVariant();
        return static_cast<qint64>(rk_Conv::Val(gCommonRec.FullBackTime));
    };
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    // Created once, at the first call, and bound to gCommonRec, the same record that spareText()
    // and insertValue use directly. Binding it to another record would split the columns from the
    // reserved texts.
    static CommonTable table(gCommonRec, layout());
    return table;
}

// The braces wrap the path as the argument the module's own InitTable expects; the work is done
// there.
void InitTable(int t, const QString& dataPath) { module().InitTable(t, {dataPath}); }

}  // namespace zolDBRK_Common
