/*
 * Connects table numbers to the modules that serve them and brings the database up at start.
 * Modules have to be registered first; OpenAllTables then installs the registry, opens the
 * database and walks kOrder, building each table's arguments from the data path, the station and
 * the Common row. The Common module's record is shared state: store numbers and the hub decision
 * are read from whatever row it holds at that moment. The small functions at the end pass record
 * work to the registry or read a single settings row.
 */
#include "pellDBRK_Interface.h"

#include "common/rk_Conv.h"
#include "station/clsDataPath.h"

bool gbHubSite = false;

namespace M = ZolDBRK_MSDE;

namespace pellDBRK_Interface {

namespace {

bool assigned(int t) { return t >= 0 && t < kTableCount && t != 17 && t != 22 && t != 32 && t != 34; }

// The arguments an InitTable step of the start-up order hands over.
enum class Arg { G, D, GStore, DStore, DStoreText, GStation };

struct Step {
    int table;
    Arg arg;
};

// Order matters: Common comes before Inventory, the GStore step that reads its row, and the DStore
// tables follow that step. Tables 8 to 11 are absent because they depend on the Common row and are
// handled after the loop.
const Step kOrder[] = {
    {tblCommon, Arg::G},          {tblTenderTypes, Arg::G},        {tblDept, Arg::G},
    {tblConsolidatedHistory, Arg::G}, {tblInventory, Arg::GStore}, {tblLoginSec, Arg::G},
    {tblInvtQuantity, Arg::G},    {tblInvtXfer, Arg::G},           {tblKits, Arg::G},
    {tblNames, Arg::G},           {tblNotes, Arg::G},              {tblPOHeader, Arg::D},
    {tblPOLine, Arg::D},          {tblException, Arg::D},          {tblQPrice, Arg::G},
    {tblInvtHistory, Arg::G},     {tblStation, Arg::GStation},     {tblUpc, Arg::DStore},
    {tblVendors, Arg::G},         {tblAdditionalInfoDefinitions, Arg::G}, {tblNameAdditionalInfo, Arg::G},
    {tblVendorAdditionalInfo, Arg::G}, {tblInventoryVendors, Arg::DStore}, {tblStore, Arg::D},
    {tblTimeClock, Arg::D},       {tblPOHistory, Arg::DStoreText}, {tblMatrixGroups, Arg::D},
    {tblMtxGroupAxises, Arg::D},  {tblMtxItem, Arg::D},            {tblSalesCodes, Arg::D},
    {tblPromoPricing, Arg::D},    {tblPriceLevels, Arg::D},        {tblMixGroups, Arg::D},
    {tblMixGroupLevels, Arg::D},  {tblMixItem, Arg::D},
};

// The Common row's store number (0 while there is no module or no row).
int commonStoreNumber() {
    auto* m = registry().Module(tblCommon);
    return m ? static_cast<int>(m->fieldValue(QStringLiteral("StoreNumber")).toLongLong()) : 0;
}

// A table without a module is passed over silently, which the sales steps rely on since they make
// no check of their own.
void init(int t, const zolDBRK_Frame::InitArgs& args) {
    if (auto* m = registry().Module(t)) m->InitTable(t, args);
}

}  // namespace

zolTableRegistry& registry() {
    // Built on the first call, so a module may register during static initialisation whatever the
    // order of the source files.
    static zolTableRegistry r;
    return r;
}

void Register(int t, zolDBRK_Frame::TableModule& module) {
    if (assigned(t)) registry().Register(t, module);
}

bool OpenAllTables() {
    M::gsDBDataPath = goDataPath().DataPath().trimmed();
    M::giTableCount = kTableCount;
    registry().install();
    if (!M::OpenDatabase()) return false;
    // G is the engine's path as it stands once the database is open; D is asked anew from the
    // data-path object at each step and is not trimmed.
    const QString G = M::gsDBDataPath;
    for (const Step& s : kOrder) {
        // The settings row is read at its step whether or not that step's table is served
        // yet: every per-store table after it takes the store number from that row.
        const bool commonRead = s.arg == Arg::GStore ? ReadCommonRecord() : true;
        if (!registry().Module(s.table)) continue;  // no module serves it yet
        const QString D = goDataPath().DataPath();
        const QString store = QString::number(commonStoreNumber());
        zolDBRK_Frame::InitArgs a;
        switch (s.arg) {
        case Arg::G: a.dataPath = G; break;
        case Arg::D: a.dataPath = D; break;
        case Arg::GStore:
            // Without a Common row this table stays uninitialised, but the loop goes on.
            if (!commonRead) continue;
            a.dataPath = G;
            a.store = QString::number(commonStoreNumber());
            break;
        case Arg::DStore:
        case Arg::DStoreText: a.dataPath = D; a.store = store; break;
        case Arg::GStation: a.dataPath = G; a.station = goDataPath().Station(); break;
        }
        init(s.table, a);
    }
    // A missing Common row is not a failure: the result is still true, with tables 8 to 11 left
    // uninitialised.
    if (!ReadCommonRecord()) return true;
    const int store = commonStoreNumber();
    if (store > 0) {
        init(tblSalesHead, {G, QString::number(store), QString(), QString()});
        init(tblSalesItem, {G, QString::number(store), QString(), QString()});
    }
    auto* common = registry().Module(tblCommon);
    // Trailing blanks are dropped before the comparison, so "H  " counts as a hub while "h" or "
    // H" does not.
    QString multi = common ? common->fieldValue(QStringLiteral("MultiStore")).toString() : QString();
    while (multi.endsWith(QLatin1Char(' '))) multi.chop(1);
    if (multi == QLatin1String("H")) {
        gbHubSite = true;
        init(tblSalesHubHead, {G, QStringLiteral("0"), QString(), QString()});
        init(tblSalesHubItem, {G, QStringLiteral("0"), QString(), QString()});
    }
    return true;
}

void CloseAllTables() {
    auto& defs = M::gTableDefs();
    for (int t = 0; t < M::giTableCount && t < static_cast<int>(defs.size()); ++t)
        if (defs[t].IsOpen) M::CloseTable(t);
}

bool ReopenAllTables() { return true; }

void LoadRecord(int t) { registry().LoadRecord(t); }
void StoreRecord(int t) { registry().StoreRecord(t); }
void SetKey(int t, int key) { registry().SetKey(t, key); }
QString InsertValues(int t) { return registry().InsertValues(t); }

bool ReadStationRecord() {
    auto* m = registry().Module(tblStation);
    if (!m || !M::OpenTable(tblStation)) return false;
    // A station text that is no 16-bit number finds no row.
    const double station = rk_Conv::Val(goDataPath().Station());
    // Tested before CInt, which raises on overflow: 40000 simply returns false.
    if (station < -32768 || station > 32767) return false;
    // The station number must be in the record before opGetEqual looks the row up by it.
    m->setFieldValue(QStringLiteral("Station"), static_cast<qint16>(rk_Conv::CInt(station)));
    return M::DBOperation(tblStation, opGetEqual, 0);
}

bool ReadCommonRecord() {
    if (!registry().Module(tblCommon) || !M::OpenTable(tblCommon)) return false;
    return M::DBOperation(tblCommon, opStepFirst, -1);
}

bool OpenTableByNumber(int t) {
    if (t == tblStore) M::OpenTable(tblStore);
    return M::OpenTable(t);
}

}  // namespace pellDBRK_Interface
