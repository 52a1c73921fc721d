/*
 * Describes the serial number table and brings an existing one to a unique index on item and
 * serial number. InitTable is the start-up entry; the layout's upgrade step, repair, tries the
 * index, and only when duplicate rows block it calls RemoveDuplicateSerials and tries once more.
 * That function reads the whole table into the row set of slot t, decides on a sorted copy which
 * rows go, and deletes them through the same row set. Failures end as return values or in
 * InitTable's catch, so start-up continues.
 */
#include "zolDBRK_Serial.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"

#include <algorithm>
#include <set>

namespace M = ZolDBRK_MSDE;

namespace zolDBRK_Serial {

::SerialRecord gSerialRec;

namespace {

// Zero-based positions in the column list below; inserting a column before them shifts both.
constexpr int kCountry = 10, kManufacturer = 11;

bool contains(const QString& text, const char* what) { return text.contains(QLatin1String(what), Qt::CaseInsensitive); }

// Runs the index statement: 0 made (or there already), 1 rows stand in its way, -1 other.
int makeUniqueIndex(const QString& table) {
    // The outcome is read from the error text. Only a 1 leads to rows being deleted, so a message
    // that is not recognised gives -1 and leaves the table's rows alone.
    try {
        M::Execute(QStringLiteral("Create UNIQUE Index idx_6 on ") + table + QStringLiteral(" (InvUID, SERIALNUM)"));
        return 0;
    } catch (const zolRuntimeError& e) {
        const QString& d = e.description();
        // Tested before the duplicate wording, so that an index made at an earlier start counts as
        // success.
        if (contains(d, "already exists")) return 0;
        if (contains(d, "duplicate") || contains(d, "unique constraint") || contains(d, "could not create unique index"))
            return 1;
        return -1;
    }
}

void repair(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // Leaves on 0 and on -1 alike: either the index is there, or the failure is one that deleting
    // rows would not cure.
    if (makeUniqueIndex(table) != 1) return;
    rk_Prompt::show(QStringLiteral("Duplicate Keys Found"), QString(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
    // One attempt a start: a pair that the rule leaves (neither row sold) would otherwise
    // bring the box back at every try.
    if (RemoveDuplicateSerials(t)) makeUniqueIndex(table);
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    using namespace zolDBRK_Frame;
    using R = SerialRecord;
    // idx_0 includes HASSOLD, so item 7 with serial A1 may stand there once as sold and once as
    // unsold. idx_6 forbids that pair, which is why an older table can hold rows that block it.
    // idx_5 alone is not unique.
    static Table<R> table(gSerialRec, {
        .baseName = QStringLiteral("SERIAL"), .sqlName = QStringLiteral("serial"), .displayName = QStringLiteral("Serial"),
        .columns = {{longInt(&R::InvUID, "InvUID"), "Integer NOT NULL"},
                    {text(&R::RecDate, "RecDate", 8), "CHAR (8)"},
                    {text(&R::SoldDate, "SoldDate", 8), "CHAR (8)"},
                    {text(&R::SerialNum, "SerialNum", 25), "CHAR (25) NOT NULL"},
                    {text(&R::HasSold, "HasSold", 1), "CHAR (1)"},
                    {text(&R::RecPO, "RecPO", 8), "CHAR (8)"},
                    {text(&R::SoldInvoice, "SoldInvoice", 7), "CHAR (7)"},
                    {text(&R::Vendor, "Vendor", 15), "CHAR (15)"},
                    {integer(&R::LineNum, "LineNum"), "SMALLINT not Null"},
                    {text(&R::Importer, "Importer", 25), "CHAR (25)"},
                    {text(&R::Country, "Country", 25), "CHAR (25)"},
                    {text(&R::Manufacturer, "Manufacturer", 30), "CHAR (30)"}},
        .keys = {{0, {"InvUID", "SerialNum", "HasSold"}},
                 {1, {"InvUID", "RecDate", "SerialNum"}},
                 {2, {"InvUID", "HasSold", "SoldDate", "SerialNum"}},
                 {3, {"SoldInvoice", "LineNum", "SerialNum", "InvUID"}},
                 {4, {"Manufacturer", "InvUID", "HasSold", "SerialNum"}},
                 {5, {"Vendor", "LineNum", "SerialNum"}}},
        .indexes = {QStringLiteral("Create unique CLUSTERED Index idx_0 On %T (InvUID, SERIALNUM, HASSOLD);"),
                    QStringLiteral("Create unique Index idx_1 On %T (InvUID, RecDate,SERIALNUM);"),
                    QStringLiteral("Create unique Index idx_2 On %T (InvUID, hasSold,SoldDate,SERIALNUM);"),
                    QStringLiteral("Create unique Index idx_3 On %T (SoldInvoice, LineNum,SERIALNUM, InvUID);"),
                    QStringLiteral("Create unique Index idx_4 On %T (Manufacturer,InvUID, hasSold,SERIALNUM);"),
                    QStringLiteral("Create Index idx_5 On %T (Vendor, LineNum,SERIALNUM);"),
                    QStringLiteral("Create unique Index idx_6 On %T (InvUID, SERIALNUM);")},
        // An existing table gets idx_6 by repair's rule alone, and a start goes on without it.
        .ownIndexes = {QStringLiteral("idx_0"), QStringLiteral("idx_1"), QStringLiteral("idx_2"), QStringLiteral("idx_3"),
                       QStringLiteral("idx_4"), QStringLiteral("idx_5"), QStringLiteral("idx_6")},
        .upgrades = {custom(repair)},
        .insertValue = [](int field) -> QVariant {
            // Reads the shared record, not a parameter, so gSerialRec must be filled before the
            // insert. Fields other than these two get an invalid QVariant, that is, no value from
            // here.
            if (field == kCountry) return rk_Conv::Trim(gSerialRec.Country);
            if (field == kManufacturer) return rk_Conv::Trim(gSerialRec.Manufacturer);
            return {};
        },
    });
    return table;
}

void InitTable(int t, const QString& dataPath) {
    try {
        module().InitTable(t, {dataPath});
    } catch (const std::exception&) {
        // Start-up goes on without the table's repair.
    }
}

// Works in two passes, first choosing and then deleting, so that no row is removed while the table
// is still being read. A false can also mean that the deleting stopped partway.
bool RemoveDuplicateSerials(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    try {
        if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY SERIALNUM"), t))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    zolRowSet& rs = M::goTableRS(t);
    struct Row {
        QString serial;
        qint64 invUID;
        bool sold;
        int position;  // in the row set
    };
    std::vector<Row> rows;
    int position = 0;
    // Serials are compared trimmed and in upper case, so "ab1 " and "AB1" count as one. Sold is
    // judged by SoldDate, not HasSold: a Null or blank date is not above a single blank, while
    // "20240115" is.
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext())
        rows.push_back({rs.Value(QStringLiteral("SerialNum")).toString().trimmed().toUpper(),
                        rs.Value(QStringLiteral("InvUID")).toLongLong(),
                        rk_Conv::Trim(rs.Value(QStringLiteral("SoldDate")).toString()) > QStringLiteral(" "), position++});
    // Serial number, then item: the second key is ordered here, where the engine's row
    // identity of each row is kept.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Equal rows keep their row set order under the stable sort, which settles which of two
        // sold rows is the later one.
        return a.serial != b.serial ? a.serial < b.serial : a.invUID < b.invUID;
    });
    // The row the rule names, by its own identity: of two sold rows one stays.
    std::set<int> doomed;
    // Each row is compared with its predecessor. If position 4 is sold and its twin at position 9
    // is not, 4 goes; if both are sold, 9 goes; if neither is, both stay. The set keeps a position
    // from being listed twice.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].serial != rows[i - 1].serial || rows[i].invUID != rows[i - 1].invUID) continue;
        if (rows[i].sold) doomed.insert(rows[i].position);
        else if (rows[i - 1].sold) doomed.insert(rows[i - 1].position);
    }
    try {
        // Each position is counted again from the first row, because the delete acts on the
        // current row of slot t. This relies on the row set keeping its numbering as rows are
        // deleted.
        for (int i : doomed) {
            rs.MoveFirst();
            for (int k = 0; k < i; ++k) rs.MoveNext();
            M::DeleteCurrentRow(t);
        }
    } catch (const std::exception&) {
        return false;
    }
    // Also reached when nothing was removed, so true does not promise that the index can now be
    // made.
    return true;
}

}  // namespace zolDBRK_Serial
