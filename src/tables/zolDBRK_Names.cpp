/*
 * Defines the Names customer table together with the rules that plain column declarations cannot
 * express. layout() gathers columns, keys, indexes and hooks, and module() builds one table from
 * it on the first call, bound to gNamesRec. The upgrade hook brings older tables to the current
 * columns, while the load and write hooks keep a placeholder country out of the record and out of
 * written values. ClearRecord and TakeHubOwned prepare the contents of a customer record for their
 * callers.
 */
#include "zolDBRK_Names.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_Common.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Names {

NamesRecord gNamesRec;

namespace {

// These two numbers are positions in the column list of layout(), counted from 0. A column
// inserted ahead of Country or ADDRESS2 shifts them, and the write hook and ClearRecord would then
// act on a neighbouring column.
constexpr int kCountry = 27;
constexpr int kAddress2 = 37;


// "S" is an old placeholder, never a country.
bool isPlaceholderCountry(const QString& v) { return v.trimmed() == QLatin1String("S"); }

// Older tables: the consolidated sales total became the layaway balance, starting at 0;
// the price level is three wide. Each step is guarded by the layout it changes, so a table
// already up to date is left alone and one that was not is brought up at any later start.
void upgradeOldLayout(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // Both tests are needed. After the rename LayawayBalance exists and collects real balances,
    // which a second pass would set back to 0; for the same reason a table that has both columns
    // is left as it is.
    if (zolTableRules::HasColumn(table, QStringLiteral("ConSalesTotal")) &&
        !zolTableRules::HasColumn(table, QStringLiteral("LayawayBalance"))) {
        // The rename and the zeroes land together or not at all.
        const bool tx = M::BeginTrans();
        // ok holds the result of the rename and then that of the UPDATE, which runs only after a
        // successful rename because it uses the new column name. A failure of either one leads to
        // the abort below when a transaction was opened.
        bool ok = M::RenameColumn(table, QStringLiteral("ConSalesTotal"), QStringLiteral("LayawayBalance"));
        if (ok) M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET layawaybalance = 0"), {},
                              M::ExecMode::Data, &ok);
        if (tx) ok ? M::EndTrans() : M::AbortTrans();
    }
    // The rename may have changed the column list, so this comes before Columns is read for the
    // price level.
    M::ReopenTable(t);
    // The declared type decides, not the values in the rows: a price level declared CHAR(1) is
    // altered, one already CHAR(3) runs no statement.
    for (const zolColumnInfo& c : M::Columns(table)) {
        if (c.name.compare(QLatin1String("PRICELEVEL"), Qt::CaseInsensitive) != 0) continue;
        if (c.kind != zolColumnInfo::Kind::Char || c.width != 3)
            M::ExecuteSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN priceLevel CHAR(3)"), {},
                          M::ExecMode::Upgrade);
        break;
    }
}

Layout<NamesRecord> layout() {
    using R = NamesRecord;
    Layout<NamesRecord> s;
    s.baseName = QStringLiteral("NAMES");
    s.sqlName = QStringLiteral("Names");
    s.displayName = QStringLiteral("Names");
    s.legacyFile = QStringLiteral("Names");
    // The order here is the packed order too, so moving a column or changing a width shifts every
    // later offset of the exchange record. NameID takes 4 bytes and ARCode 15, which puts BUSINESS
    // at 19. Each text width stands twice, in the field and in the declaration, and the two must
    // agree; PRICELEVEL's 3 appears a third time in the upgrade above.
    s.columns = {
        {longInt(&R::NameID, "NameID"), "INTEGER NOT NULL"},
        {text(&R::ARCode, "ARCode", 15, Quote::Keep), "CHAR (15) NOT NULL"},
        {text(&R::BUSINESS, "BUSINESS", 40, Quote::KeepWhenShort), "CHAR (40) DEFAULT ' '"},
        {text(&R::LASTNAME, "LASTNAME", 15, Quote::KeepWhenShort), "CHAR (15) DEFAULT ' '"},
        {text(&R::ZIP, "ZIP", 10), "CHAR (10) DEFAULT ' '"},
        {text(&R::MAIL, "MAIL", 2), "CHAR (2) DEFAULT ' '"},
        {text(&R::FIRSTNAME, "FIRSTNAME", 15, Quote::KeepWhenShort), "CHAR (15) DEFAULT ' '"},
        {text(&R::ADDRESS, "ADDRESS", 40, Quote::KeepWhenShort), "CHAR (40) DEFAULT ' '"},
        {text(&R::CITY, "CITY", 20, Quote::KeepWhenShort), "CHAR (20) DEFAULT ' '"},
        {text(&R::STATE, "STATE", 3), "CHAR (3) DEFAULT ' '"},
        {text(&R::PHONE, "PHONE", 14), "CHAR (14) DEFAULT ' '"},
        {text(&R::FAX, "FAX", 14), "CHAR (14) DEFAULT ' '"},
        {integer(&R::DISCOUNT, "DISCOUNT"), "SMALLINT"},
        {currency(&R::TOTALSALES, "TOTALSALES"), "DECIMAL (18,2)"},
        {text(&R::LASTDATE, "LASTDATE", 8), "CHAR (8) DEFAULT ' '"},
        {currency(&R::BALANCE, "BALANCE"), "DECIMAL (18,2)"},
        {text(&R::TAXCODE, "TAXCODE", 1), "CHAR (1) DEFAULT ' '"},
        // LIMIT is a reserved word on SQLite and PostgreSQL; there the column is CreditLimit.
        {currency(&R::LIMIT, "LIMIT").portableName(QStringLiteral("CreditLimit")), "DECIMAL(18,2)"},
        {text(&R::NOTES, "NOTES", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::PREVSTDATE, "PREVSTDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::STMNTDATE, "STMNTDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::MINPAYMENT, "MINPAYMENT", 6), "CHAR (6) DEFAULT ' '"},
        {text(&R::PriceLevelExpDate, "PriceLevelExpDate", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::PRICELEVEL, "PRICELEVEL", 3), "CHAR (3) DEFAULT ' '"},
        {text(&R::MODIFIED, "MODIFIED", 1), "CHAR (1) DEFAULT ' '"},
        {integer(&R::STORENUM, "STORENUM"), "SMALLINT"},
        {currency(&R::BalLastStmnt, "BalLastStmnt"), "DECIMAL(18,2)"},
        {text(&R::Country, "Country", 12), "CHAR (12) DEFAULT ' '"},
        {text(&R::DELETEFLAG, "DELETEFLAG", 1), "CHAR (1) DEFAULT ' '"},
        {integer(&R::PAYMENTTERM, "PAYMENTTERM"), "SMALLINT"},
        {currency(&R::RECURAMOUNT, "RECURAMOUNT"), "DECIMAL(18,2)"},
        {text(&R::RECURAMOUNTDESC, "RECURAMOUNTDESC", 12), "CHAR (12) DEFAULT ' '"},
        {text(&R::NEXTINVDATE, "NEXTINVDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::POLL, "POLL", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::FreqBuyer, "FreqBuyer", 1), "CHAR (1) DEFAULT ' '"},
        {currency(&R::ConsolidatedBalance, "ConsolidatedBalance"), "DECIMAL(18,2)"},
        {currency(&R::BalanceFwd, "BalanceFwd"), "DECIMAL(18,2)"},
        {text(&R::ADDRESS2, "ADDRESS2", 30, Quote::KeepWhenShort), "CHAR (30) DEFAULT ' '"},
        {text(&R::EMAIL, "EMAIL", 40), "CHAR (40) DEFAULT ' '"},
        {text(&R::TITLE, "TITLE", 5), "CHAR (5) DEFAULT ' '"},
        {integer(&R::COSTPLUS, "COSTPLUS"), "SMALLINT"},
        {text(&R::FLAGS, "FLAGS", 6), "CHAR (6) DEFAULT ' '"},
        {text(&R::PHONEEXTN, "PHONEEXTN", 6), "CHAR (6) DEFAULT ' '"},
        {text(&R::ADDEDDATE, "ADDEDDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::CELLPHONE, "CELLPHONE", 14), "CHAR (14) DEFAULT ' '"},
        {text(&R::TAXID, "TAXID", 20), "CHAR (20) DEFAULT ' '"},
        {currency(&R::LayawayBalance, "LayawayBalance"), "DECIMAL(18,2)"},
        {text(&R::MEMBERSHIP, "MEMBERSHIP", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::MEMBTYPE, "MEMBTYPE", 1), "CHAR (1) DEFAULT ' '"},
        {text(&R::MSTARTDATE, "MSTARTDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::MEXPIRYDATE, "MEXPIRYDATE", 8), "CHAR (8) DEFAULT ' '"},
        {text(&R::PHONEINDEX, "PHONEINDEX", 12), "CHAR (12) DEFAULT ' '"},
    };
    // Unlike the declarations of a layout with an empty separator, these carry no commas of their
    // own.
    s.separator = QStringLiteral(",");
    s.end = QStringLiteral(",");
    // Keys 2, 4, 5, 7, 8 and 9 end in ARCode, which idx_1 keeps unique, so customers with equal
    // names or towns still have a definite order. Keys 3 and 6 lack it: two customers with the
    // same ZIP and the same full name are equal under key 3.
    s.keys = {
        {0, {"NameID"}},
        {1, {"ARCode"}},
        {2, {"LASTNAME", "FIRSTNAME", "ARCode"}},
        {3, {"ZIP", "LASTNAME", "FIRSTNAME"}},
        {4, {"MAIL", "ARCode"}},
        {5, {"BUSINESS", "ARCode"}},
        {6, {"CITY", "LASTNAME", "FIRSTNAME"}},
        {7, {"FIRSTNAME", "LASTNAME", "ARCode"}},
        {8, {"NEXTINVDATE", "ARCode"}},
        {9, {"PHONEINDEX", "ARCode"}},
    };
    s.indexes = {
        QStringLiteral("Create UNIQUE Index idx_0 On %T (NameID)"),
        QStringLiteral("Create UNIQUE CLUSTERED Index idx_1 On %T (ARCode)"),
        QStringLiteral("Create Index idx_2 On %T (LASTNAME, FIRSTNAME, ARCode)"),
        QStringLiteral("Create Index idx_3 On %T (Zip, LASTNAME, FIRSTNAME)"),
        QStringLiteral("Create Index idx_4 On %T (Mail, ARCODE)"),
        QStringLiteral("Create Index idx_5 On %T (Business, ARCODE)"),
        QStringLiteral("Create Index idx_6 On %T (City, LASTNAME, FIRSTNAME)"),
        QStringLiteral("Create Index idx_7 On %T (FIRSTNAME, LASTNAME, ARCode)"),
        QStringLiteral("Create Index idx_8 On %T (NextInvDate, ARCode)"),
        QStringLiteral("Create Index idx_9 On %T (PhoneIndex, ARCode)"),
    };
    s.upgrades = {custom(upgradeOldLayout)};
    // Cleans the record only; the stored row keeps its "S" until it is written again. The 12
    // blanks fill the column's full width.
    s.afterLoad = [](int) {
        if (isPlaceholderCountry(gNamesRec.Country)) gNamesRec.Country = QString(12, QLatin1Char(' '));
    };
    // Covers values on their way to the table, which may not have come through a load. Only column
    // 27 is looked at, and only a lone "S" is replaced: "S" padded with blanks becomes 12 blanks,
    // "SE" passes unchanged.
    s.writtenValue = [](int i, const QVariant& v) -> QVariant {
        if (i == kCountry && isPlaceholderCountry(v.toString())) return QString(12, QLatin1Char(' '));
        return v;
    };
    return s;
}


}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<NamesRecord> table(gNamesRec, layout());
    return table;
}

// ARCode is not copied and not compared, so the caller must already have matched both records to
// the same customer. NameID is copied, so `to` takes on the hub's number. Fields not named here,
// such as address, price level, PAYMENTTERM and the statement dates, keep the store's values.
void TakeHubOwned(NamesRecord& to, const NamesRecord& hub) {
    to.NameID = hub.NameID;
    to.TOTALSALES = hub.TOTALSALES;
    to.BALANCE = hub.BALANCE;
    to.BalLastStmnt = hub.BalLastStmnt;
    to.RECURAMOUNT = hub.RECURAMOUNT;
    to.RECURAMOUNTDESC = hub.RECURAMOUNTDESC;
    to.NEXTINVDATE = hub.NEXTINVDATE;
    to.ConsolidatedBalance = hub.ConsolidatedBalance;
    to.BalanceFwd = hub.BalanceFwd;
    to.LayawayBalance = hub.LayawayBalance;
}

// The general blanking has to come first, since it would wipe the three values set after it. The
// store number is read from gCommonRec at the time of the call, so the Common row must be loaded
// before this.
void ClearRecord() {
    module().ClearRecord();
    gNamesRec.STORENUM = zolDBRK_Common::gCommonRec.StoreNumber;
    gNamesRec.COSTPLUS = -1;
    module().set(kAddress2, QStringLiteral("0"));
}

}  // namespace zolDBRK_Names
