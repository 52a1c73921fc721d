/*
 * Describes the Stores table to the record engine and finds the row that is the hub. layout()
 * lists columns, keys, indexes and upgrades, and module() builds the one table object from it,
 * bound to gStoreRec. HubStoreNumber() reads through that object, so its answer also leaves the
 * hub's row in the shared record.
 */
#include "zolDBRK_Store.h"

#include "records/ZolDBRK_MSDE.h"
#include "zolTableRules.h"

namespace M = ZolDBRK_MSDE;
using namespace zolDBRK_Frame;

namespace zolDBRK_Store {

::StoreRecord gStoreRec;

namespace {

// Older tables call the hub flag Station. Renamed only while that column is there, so a
// table already upgraded is left alone and one that was not is upgraded at any later start.
void renameStationToHub(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    if (zolTableRules::HasColumn(table, QStringLiteral("Station")))
        M::RenameColumn(table, QStringLiteral("Station"), QStringLiteral("Hub"));
}

// Earlier sites marked their own row with -1 (True); every reader now asks for the 1 the
// store editor saves, so such a row is given that 1 rather than ceasing to be the hub.
void hubFlagFromTrue(int t) {
    const QString table = M::gTableDefs().at(t).TableName;
    // The placeholders are filled in order: the new value 1, then the -1 looked for. Rows with 0
    // or 1 do not match, so running this again changes nothing.
    M::ExecuteSQL(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Hub = ? WHERE Hub = ?"),
                  {QVariant(kHubFlag), QVariant(qint16(-1))});
}

Layout<::StoreRecord> layout() {
    using R = ::StoreRecord;
    Layout<::StoreRecord> s;
    s.baseName = QStringLiteral("Stores");
    s.sqlName = QStringLiteral("Stores");
    s.displayName = QStringLiteral("Store");
    s.legacyFile = QStringLiteral("Stores");
    // This is the table's column order, with Port last; StoreRecord has Port after IPAddress, and
    // packedOrder below makes up the difference.
    s.columns = {
        {text(&R::StoreNumber, "StoreNumber", 4), "CHAR (4)"},
        {text(&R::Name, "Name", 40), "CHAR (40)"},
        {text(&R::Address, "Address", 30), "CHAR (30)"},
        {text(&R::City, "City", 20), "CHAR (20)"},
        {text(&R::State, "State", 3), "CHAR (3)"},
        {text(&R::Zip, "Zip", 10), "CHAR (10)"},
        {text(&R::Phone, "Phone", 14), "CHAR (14)"},
        {text(&R::Fax, "Fax", 14), "CHAR (14)"},
        {text(&R::IPAddress, "IPAddress", 30), "CHAR (30)"},
        {text(&R::PollAfter, "PollAfter", 4), "CHAR (4)"},
        {text(&R::PollBefore, "PollBefore", 4), "CHAR (4)"},
        {text(&R::PollDays, "PollDays", 20), "CHAR (20)"},
        {integer(&R::MaxTrys, "MaxTrys"), "SmallInt not null"},
        {text(&R::success, "success", 1), "CHAR (1)"},
        {text(&R::LastDate, "LastDate", 8), "CHAR (8)"},
        {text(&R::LastTime, "LastTime", 8), "CHAR (8)"},
        {text(&R::Duration, "Duration", 8), "CHAR (8)"},
        {text(&R::AttemptDate, "AttemptDate", 8), "CHAR (8)"},
        {integer(&R::Attempts, "Attempts"), "SmallInt not null"},
        {text(&R::Comment, "Comment", 20), "CHAR (20)"},
        {integer(&R::Hub, "Hub"), "SmallInt not null"},
        {text(&R::Optimized, "Optimized", 1), "CHAR (1)"},
        {text(&R::Inventory, "Inventory", 1), "CHAR (1)"},
        {text(&R::Names, "Names", 1), "CHAR (1)"},
        {text(&R::Consolidate, "Consolidate", 1), "CHAR (1)"},
        {text(&R::PollMethod, "PollMethod", 1), "CHAR (1)"},
        {integer(&R::Port, "Port"), "SmallInt not null"},
    };
    s.separator = QStringLiteral(", ");
    s.end = QStringLiteral(",");
    s.keys = {
        {0, {QStringLiteral("StoreNumber")}},
        {1, {QStringLiteral("StoreNumber"), QStringLiteral("PollAfter")}},
        {2, {QStringLiteral("StoreNumber"), QStringLiteral("LastDate"), QStringLiteral("LastTime")}},
        {3, {QStringLiteral("Zip")}},
    };
    s.indexes = {
        QStringLiteral("Create CLUSTERED Index Index0 On %T (StoreNumber)"),
        QStringLiteral("Create Index Index1 On %T (StoreNumber, PollAfter)"),
        QStringLiteral("Create Index Index2 On %T (StoreNumber, LastDate, LastTime)"),
    };
    // The order matters: hubFlagFromTrue names the column Hub, which an older table has only after
    // renameStationToHub has run.
    s.upgrades = {custom(renameStationToHub), custom(hubFlagFromTrue)};
    // Record order: Port right after IPAddress.
    constexpr int kIPAddress = 8, kPort = 26;
    // The loops give 0 to 8, then 26, then 9 to 25: 27 entries, each column once. A column added
    // to the list or moved in it needs these two positions checked again.
    for (int i = 0; i <= kIPAddress; ++i) s.packedOrder.push_back(i);
    s.packedOrder.push_back(kPort);
    for (int i = kIPAddress + 1; i < kPort; ++i) s.packedOrder.push_back(i);
    return s;
}

}  // namespace

zolDBRK_Frame::TableModule& module() {
    static Table<::StoreRecord> table(gStoreRec, layout());
    return table;
}

bool OpenStoreTable(int t) {
    M::OpenTable(t);
    return true;
}

QString HubStoreNumber(int t) {
    const auto& defs = M::gTableDefs();
    // The number is tested at both ends before it is used to index defs.
    if (t < 0 || t >= static_cast<int>(defs.size())) return QString();
    // A false result returns before LoadRecord, so gStoreRec keeps the row it had.
    if (!M::OpenBySQL(QStringLiteral("SELECT * FROM ") + defs[t].TableName + QStringLiteral(" WHERE hub = ") + QString::number(kHubFlag), t))
        return QString();
    // Overwrites gStoreRec, so a caller must save any edits it holds there before asking for the
    // hub.
    module().LoadRecord(t);
    // The store editor right-aligns the number in 4 characters, so a stored 12 has two blanks
    // before it; the caller gets 12 alone and must compare it with trimmed numbers.
    return gStoreRec.StoreNumber.trimmed();
}

}  // namespace zolDBRK_Store
