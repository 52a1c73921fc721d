// zolPell's start-up over the settings, station and stores tables: creation on an empty
// database, a second start that changes nothing, the upgrade of older layouts, the hub's
// sales tables, the station row and the hub's store number.
#include "tablesFixture.h"

#include "records/zolDBRK_Frame.h"

using namespace tablesTest;

namespace {

// A stand-in for the sales-header and sales-line modules (served by later work): enough
// of a table module to show which sales tables the start-up initialises, under the names
// those modules give them.
struct SalesRec {
    QString Ticket;
};
SalesRec gSalesRec;

zolDBRK_Frame::Table<SalesRec>& salesModule(const char* hubName, const char* storeName) {
    using namespace zolDBRK_Frame;
    // The names are copied into strings that the lambda captures by value, since the start-up
    // calls it long after this function has returned.
    const QString hub = QLatin1String(hubName), store = QLatin1String(storeName);
    // Made with new because the registry hands back the address of the module it was given, so the
    // module must live as long as it is registered.
    return *new Table<SalesRec>(gSalesRec, {.columns = {{text(&SalesRec::Ticket, "Ticket", 10)}},
                                            .tableNameFor = [hub, store](int n, const InitArgs& a) {
                                                // The table number chooses the name: up to 9 it is
                                                // the hub's name alone, above that the store's name
                                                // with the store number added, so SALESHEAD at store
                                                // 12 becomes SALESHEAD12.
                                                return n <= 9 ? hub : store + a.store;
                                            }});
}

// The old layout of Stations: the display columns under their former names.
QString oldStationsCreate(const QStringList& oldNames) {
    // Starting from the module's present column text keeps the old layout in step with every other
    // column; only the names asked for in oldNames differ. A partial list gives a table whose
    // upgrade is half done.
    QString cols = zolDBRK_Station::module().columns;
    const QStringList current = {QStringLiteral("ShowExtendedDesc"), QStringLiteral("ShowUPC"),
                                 QStringLiteral("ShowSLorItemID"), QStringLiteral("ShowDeptNameorCode")};
    // Paired with the list above by position: ShowUPC, the second there, was NotFoundItemNoise,
    // the second here. The two lists must keep the same order and length.
    const QStringList former = {QStringLiteral("SafeBackTime"), QStringLiteral("NotFoundItemNoise"),
                                QStringLiteral("MoneyNoise"), QStringLiteral("BadKeyNoise")};
    for (int i = 0; i < current.size(); ++i)
        if (oldNames.contains(former[i])) cols.replace(current[i] + QLatin1Char(' '), former[i] + QLatin1Char(' '));
    return QStringLiteral("Create Table Stations (") + cols + QStringLiteral(");");
}

}  // namespace

// Each test plays the program's start by calling OpenAllTables, and plays a restart on the same
// database by calling M::reset() and then OpenAllTables again. Rows that a start should act on
// therefore have to be inserted before the reset.
class OpenAll : public TablesTest {
protected:
    void TearDown() override {
        for (int t : {8, 9, 10, 11}) R::registry().Unregister(t);
        TablesTest::TearDown();
    }
    // Must be called before OpenAllTables, which makes tables only for modules registered by then.
    // Each module is registered under two numbers, its hub one and its store one, and finds its
    // name from the number it is called with.
    void registerSalesModules() {
        // Static, so the two modules are made once and registered again by each later test that
        // needs them.
        static auto& head = salesModule("SALESHUBHEAD", "SALESHEAD");
        // The hub's item table is spelled SALEHUBITEM, without the second S of SALESHUBHEAD; the
        // tests check for exactly this name.
        static auto& item = salesModule("SALEHUBITEM", "SALESITEM");
        R::Register(R::tblSalesHubHead, head);
        R::Register(R::tblSalesHead, head);
        R::Register(R::tblSalesHubItem, item);
        R::Register(R::tblSalesItem, item);
    }
    // A settings row with the given store number and site role.
    void insertCommonRow(int store, const QString& multiStore) {
        // Clears what an earlier insert or load left in the shared record, so that only the three
        // fields set below carry values.
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.DupID = QStringLiteral("1");
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(store);
        zolDBRK_Common::gCommonRec.MultiStore = multiStore;
        // A failed ASSERT in a helper ends the helper alone; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0)) << sqlErrLog().toStdString();
    }
    bool exists(const char* table) { return M::TableExists(QLatin1String(table)); }
};

TEST_P(OpenAll, EmptyDatabaseGetsTheThreeTablesWithTheirIndexes) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
    struct Expect {
        int table;
        const char* name;
        int columns;
        QStringList indexes;
    };
    // Index names are expected with the table's name in front, in lower case: idx_0 on COMMON is
    // listed as common_idx_0. The lists are compared whole and in order, so an extra index fails
    // the test too.
    for (const Expect& e : {Expect{R::tblCommon, "COMMON", 98, {QStringLiteral("common_idx_0")}},
                            Expect{R::tblStation, "Stations", 120, {QStringLiteral("stations_index0")}},
                            Expect{R::tblStore, "Stores", 27,
                                   {QStringLiteral("stores_index0"), QStringLiteral("stores_index1"),
                                    QStringLiteral("stores_index2")}}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(M::gTableDefs()[e.table].TableName, QLatin1String(e.name));
        EXPECT_TRUE(M::TableExists(QLatin1String(e.name)));
        EXPECT_EQ(indexesOf(QLatin1String(e.name)), e.indexes);
        // The columns are the module's fields, in order.
        const QStringList cols = columnsOf(QLatin1String(e.name));
        auto* m = R::registry().Module(e.table);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(cols.size(), e.columns);
        // The database's names are compared in lower case, so the fields' names are lowered to
        // match. The index i also ties each column to its field's position.
        for (int i = 0; i < e.columns; ++i) EXPECT_EQ(cols[i], m->field(i).name.toLower()) << i;
    }
    // The site's role comes from the settings row's MultiStore, and the COMMON table has just been
    // made empty.
    EXPECT_FALSE(gbHubSite) << "no settings row yet";
    EXPECT_EQ(M::gTableDefs()[R::tblCommon].FilePath,
              QDir::toNativeSeparators(dataPath + QStringLiteral("/COMMON.ZOL")));
}

TEST_P(OpenAll, SecondStartChangesNothing) {
    ASSERT_TRUE(R::OpenAllTables());
    insertCommonRow(3, QStringLiteral(" "));
    zolDBRK_Station::gStationRec.Station = 2;
    ASSERT_TRUE(M::DBOperation(R::tblStation, opInsert, 0));
    // Right-justified to fill the four characters of the StoreNumber column.
    zolDBRK_Store::gStoreRec.StoreNumber = QStringLiteral("   3");
    ASSERT_TRUE(M::DBOperation(R::tblStore, opInsert, 0));
    // The settings row now names store 3: the next start creates that store's own tables.
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    // The snapshot is taken after the second start, not the first, because that start still adds
    // the tables of store 3. Only from here on must nothing change.
    const QStringList before = schema();
    const QStringList rows = rowsOf(QStringLiteral("COMMON"), QStringLiteral("DupID")) +
                             rowsOf(QStringLiteral("Stations"), QStringLiteral("Station")) +
                             rowsOf(QStringLiteral("Stores"), QStringLiteral("StoreNumber"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(rowsOf(QStringLiteral("COMMON"), QStringLiteral("DupID")) +
                  rowsOf(QStringLiteral("Stations"), QStringLiteral("Station")) +
                  rowsOf(QStringLiteral("Stores"), QStringLiteral("StoreNumber")),
              rows);
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(OpenAll, PerStoreTablesTakeTheSettingsRowsStoreEvenWithoutTheItemTable) {
    ASSERT_TRUE(R::OpenAllTables());
    insertCommonRow(7, QStringLiteral(" "));
    // Without the item table's module the start-up must still find store 7 in the settings row,
    // and so name the purchase history table POHistory7.
    R::registry().Unregister(R::tblInventory);
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_TRUE(exists("POHistory7"));
    // Puts back the module removed above, since the registry is shared with the tests that follow.
    pellTables::gp_RegisterAll();
}

TEST_P(OpenAll, OldLayoutsAreUpgradedKeepingTheirRowsThenLeftAlone) {
    // Opens the database without making any table, so that the old layouts can be put in place
    // before the first start sees them.
    openEngine();
    exec(oldStationsCreate({QStringLiteral("SafeBackTime"), QStringLiteral("NotFoundItemNoise"),
                            QStringLiteral("MoneyNoise"), QStringLiteral("BadKeyNoise")}));
    // The present layout asks for this same index, so the upgrade also meets one that is already
    // there.
    exec(QStringLiteral("Create UNIQUE Index Index0 On Stations (Station)"));
    for (int sta : {1, 2})
        exec(QStringLiteral("INSERT INTO Stations (Station, SCode, SafeBackTime, NotFoundItemNoise, MoneyNoise, "
                            "BadKeyNoise) VALUES (?, ?, ?, ?, ?, ?)"),
             {sta, QStringLiteral("SC%1").arg(sta), QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("2"),
              QStringLiteral("3")});
    // Stores is aged the same way: its Hub column goes back to the name Station. The replacement
    // depends on the exact spelling "Hub SmallInt" in the module's text; if that changes, the
    // table made here is no longer an old one.
    QString stores = zolDBRK_Store::module().columns;
    stores.replace(QStringLiteral("Hub SmallInt"), QStringLiteral("Station SmallInt"));
    exec(QStringLiteral("Create Table Stores (") + stores + QStringLiteral(");"));
    exec(QStringLiteral("INSERT INTO Stores (StoreNumber, Name, MaxTrys, Attempts, Station, Port) "
                        "VALUES ('   0', 'Head office', 3, 0, 1, 2001), ('  12', 'Harbour', 3, 1, 0, 2002)"));
    M::reset();

    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    const QStringList sta = columnsOf(QStringLiteral("Stations"));
    // Positions count from 0, so these are the 97th to 99th columns. A renamed column must stay in
    // its place, because the columns are matched to the module's fields by order.
    EXPECT_EQ(sta.mid(96, 3), (QStringList{QStringLiteral("showupc"), QStringLiteral("showsloritemid"),
                                           QStringLiteral("showdeptnameorcode")}));
    EXPECT_EQ(sta.value(101), QStringLiteral("showextendeddesc"));
    EXPECT_EQ(columnsOf(QStringLiteral("Stores")).value(20), QStringLiteral("hub"));
    EXPECT_EQ(column(QStringLiteral("SELECT Station || ':' || rtrim(SCode) || ':' || rtrim(ShowExtendedDesc) || ':' || "
                                    "ShowUPC || ShowSLorItemID || ShowDeptNameorCode FROM Stations ORDER BY Station")),
              (QStringList{QStringLiteral("1:SC1:X:YIC"), QStringLiteral("2:SC2:X:YIC")}));
    // Hub holds what Station held: 1 for the head office and 0 for the harbour.
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(Name) || ':' || Hub || ':' || Port FROM Stores ORDER BY Name")),
              (QStringList{QStringLiteral("Harbour:0:2002"), QStringLiteral("Head office:1:2001")}));
    // The head office is the row whose Hub is 1; its number is stored as three blanks and a 0 and
    // comes back without the blanks.
    EXPECT_EQ(zolDBRK_Store::HubStoreNumber(), QStringLiteral("0"));

    // A second start neither renames nor sets the display columns again.
    exec(QStringLiteral("UPDATE Stations SET ShowUPC = 'N' WHERE Station = 2"));
    const QStringList before = schema();
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT ShowUPC FROM Stations ORDER BY Station")),
              (QStringList{QStringLiteral("Y"), QStringLiteral("N")}));
    EXPECT_TRUE(sqlErrLog().isEmpty()) << sqlErrLog().toStdString();
}

TEST_P(OpenAll, StationsUpgradeStoppedHalfwayIsCompletedAtTheNextStart) {
    openEngine();
    // ShowUPC already has its new name; the two other display columns do not.
    exec(oldStationsCreate({QStringLiteral("SafeBackTime"), QStringLiteral("MoneyNoise"), QStringLiteral("BadKeyNoise")}));
    // ShowUPC holds an old value, 1, under its new name, as if the upgrade had stopped after that
    // rename and before the values were set.
    exec(QStringLiteral("INSERT INTO Stations (Station, ShowUPC, MoneyNoise, BadKeyNoise) VALUES (4, '1', '2', '3')"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    const QStringList sta = columnsOf(QStringLiteral("Stations"));
    EXPECT_EQ(sta.mid(96, 3), (QStringList{QStringLiteral("showupc"), QStringLiteral("showsloritemid"),
                                           QStringLiteral("showdeptnameorcode")}));
    EXPECT_EQ(sta.value(101), QStringLiteral("showextendeddesc"));
    // ShowUPC becomes Y as well, though it needed no rename: while any of the three is still to be
    // renamed, all three values are set.
    EXPECT_EQ(column(QStringLiteral("SELECT ShowUPC || ShowSLorItemID || ShowDeptNameorCode FROM Stations")),
              QStringList{QStringLiteral("YIC")});
}

TEST_P(OpenAll, StationsRenamesThatCannotAllBeMadeLeaveTheDisplayColumnsAsTheyWere) {
    openEngine();
    exec(oldStationsCreate({QStringLiteral("NotFoundItemNoise"), QStringLiteral("MoneyNoise"),
                            QStringLiteral("BadKeyNoise")}));
    // With both MoneyNoise and ShowSLorItemID in the table, that one rename is impossible while
    // the other two could be made.
    exec(QStringLiteral("ALTER TABLE Stations ADD ShowSLorItemID CHAR (1)"));  // MoneyNoise cannot take its name
    exec(QStringLiteral("INSERT INTO Stations (Station, NotFoundItemNoise, MoneyNoise) VALUES (1, '1', '2')"));
    M::reset();
    // The failed upgrade does not stop the start.
    ASSERT_TRUE(R::OpenAllTables());
    const QStringList sta = columnsOf(QStringLiteral("Stations"));
    // All three keep their former names, including the two whose new names were free: the renames
    // are made together or not at all.
    EXPECT_EQ(sta.mid(96, 3), (QStringList{QStringLiteral("notfounditemnoise"), QStringLiteral("moneynoise"),
                                           QStringLiteral("badkeynoise")}));
    EXPECT_EQ(column(QStringLiteral("SELECT NotFoundItemNoise || MoneyNoise FROM Stations")),
              QStringList{QStringLiteral("12")});
}

TEST_P(OpenAll, HubSiteInitialisesTheHubSalesTablesOnly) {
    registerSalesModules();
    ASSERT_TRUE(R::OpenAllTables());
    // Store 0 would give SALESHEAD0 and SALESITEM0 if the store's tables were made, which is what
    // the two checks at the end rule out.
    insertCommonRow(0, QStringLiteral("H"));
    M::reset();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_TRUE(gbHubSite);
    EXPECT_EQ(zolDBRK_Common::gCommonRec.MultiStore, QStringLiteral("H"));
    EXPECT_TRUE(exists("SALESHUBHEAD"));
    EXPECT_TRUE(exists("SALEHUBITEM"));
    EXPECT_FALSE(exists("SALESHEAD0"));
    EXPECT_FALSE(exists("SALESITEM0"));
}

TEST_P(OpenAll, OnlyAnUpperCaseHMakesTheHub) {
    registerSalesModules();
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_FALSE(gbHubSite) << "no settings row: nothing decided";
    for (const char* role : {"h", "Y", " "}) {
        SCOPED_TRACE(role);
        // DupID has a unique index and insertCommonRow always writes 1 there, so the previous
        // role's row has to go first.
        exec(QStringLiteral("DELETE FROM COMMON"));
        insertCommonRow(12, QLatin1String(role));
        M::reset();
        ASSERT_TRUE(R::OpenAllTables());
        EXPECT_FALSE(gbHubSite);
        // Tables stay in the database from one role to the next, so this also shows that no
        // earlier role made the hub's table.
        EXPECT_FALSE(exists("SALESHUBHEAD"));
        EXPECT_TRUE(exists("SALESHEAD12"));
        EXPECT_TRUE(exists("SALESITEM12"));
    }
}

TEST_P(OpenAll, ReadStationRecordFindsThisWorkstationsRow) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_FALSE(R::ReadStationRecord()) << "no row yet";
    for (int sta : {1, 2, 3}) {
        zolDBRK_Station::module().reset();
        zolDBRK_Station::gStationRec.Station = static_cast<qint16>(sta);
        zolDBRK_Station::gStationRec.SCode = QStringLiteral("CLERK%1").arg(sta);
        ASSERT_TRUE(M::DBOperation(R::tblStation, opInsert, 0)) << sqlErrLog().toStdString();
    }
    // The record still holds station 3 from the last insert; it is cleared so that what is checked
    // below can only come from the read.
    zolDBRK_Station::module().reset();
    ASSERT_TRUE(R::ReadStationRecord());
    // The fixture's workstation is number 2, which is neither the first nor the last row inserted,
    // so the row must have been looked up by its number.
    EXPECT_EQ(zolDBRK_Station::gStationRec.Station, 2);
    // Texts load at their column's full width: CLERK2 has six characters and is padded to eight.
    EXPECT_EQ(zolDBRK_Station::gStationRec.SCode, QStringLiteral("CLERK2  "));
    // No row was inserted for station 7, so the read must report failure rather than settle for
    // another station's row.
    goDataPath().setStation(QStringLiteral("7"));
    EXPECT_FALSE(R::ReadStationRecord());
}

TEST_P(OpenAll, ReadCommonRecordTakesTheFirstRow) {
    ASSERT_TRUE(R::OpenAllTables());
    EXPECT_FALSE(R::ReadCommonRecord());
    insertCommonRow(5, QStringLiteral("N"));
    // The second row needs a DupID of its own, as the index on that column is unique.
    zolDBRK_Common::gCommonRec.DupID = QStringLiteral("2");
    zolDBRK_Common::gCommonRec.StoreNumber = 6;
    ASSERT_TRUE(M::DBOperation(R::tblCommon, opInsert, 0));
    zolDBRK_Common::module().reset();
    ASSERT_TRUE(R::ReadCommonRecord());
    // Store 5 is in the row with DupID 1, ahead of store 6 with DupID 2.
    EXPECT_EQ(zolDBRK_Common::gCommonRec.StoreNumber, 5);
}

// Runs every OpenAll test once on each of the two engines; without this line none of them would
// run.
INSTANTIATE_TEST_SUITE_P(Engines, OpenAll, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);

// The texts handed to SQL Server unchanged (the other engines render them).
TEST(CreateTexts, AsSqlServerTakesThem) {
    M::reset();
    // No engine is opened here, so the table list that a start would fill is set up by hand, with
    // one blank entry for each table number to make indexing by number valid.
    M::giTableCount = R::kTableCount;
    M::gTableDefs().assign(R::kTableCount, TableDef{});
    struct Case {
        int table;
        const char* name;
        zolDBRK_Frame::TableModule& (*module)();
        const char *head, *tail, *index;
        int definitions;
    };
    const Case cases[] = {
        {R::tblCommon, "COMMON", zolDBRK_Common::module, "Create Table COMMON (ProgramVersion CHAR (10), DupID",
         "CountryID SMALLINT, Email CHAR (35), Spare CHAR (65) );", "Create UNIQUE Index idx_0 On COMMON (DupID);", 98},
        {R::tblStation, "Stations", zolDBRK_Station::module,
         "Create Table Stations (ProgramVersion CHAR (10), DataPath CHAR (25), ",
         "EDCPause CHAR (1), Spare1 CHAR (16), Station SMALLINT );", "Create UNIQUE Index Index0 On Stations (Station);",
         120},
        {R::tblStore, "Stores", zolDBRK_Store::module, "Create Table Stores (StoreNumber CHAR (4), Name CHAR (40), ",
         "PollMethod CHAR (1), Port SmallInt not null,);",
         "Create CLUSTERED Index Index0 On Stores (StoreNumber);Create Index Index1 On Stores (StoreNumber, PollAfter);"
         "Create Index Index2 On Stores (StoreNumber, LastDate, LastTime);",
         27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is set before the text is built, as a start would have done.
        M::gTableDefs()[c.table].TableName = QLatin1String(c.name);
        c.module().BuildCreateSQL(c.table);
        const TableDef& d = M::gTableDefs()[c.table];
        EXPECT_TRUE(d.CreateSQL.startsWith(QLatin1String(c.head))) << d.CreateSQL.toStdString();
        EXPECT_TRUE(d.CreateSQL.endsWith(QLatin1String(c.tail))) << d.CreateSQL.toStdString();
        EXPECT_EQ(d.IndexSQL, QLatin1String(c.index));
        // The definitions lie between the first opening and the last closing bracket. They are
        // split at top-level commas only, so that DECIMAL(18,4) counts as part of one definition
        // and not as two.
        const QString body = d.CreateSQL.mid(d.CreateSQL.indexOf(QLatin1Char('(')) + 1);
        QStringList defs = SqlDialect::splitTopLevel(body.left(body.lastIndexOf(QLatin1Char(')'))));
        // The Stores text ends in "not null,);", and its last comma leaves an empty piece that is
        // no column; without it the count is 27.
        if (defs.last().trimmed().isEmpty()) defs.removeLast();
        EXPECT_EQ(defs.size(), c.definitions);
    }
    // The comparison is exact, down to the mixed DECIMAL and decimal here and the double blanks in
    // the Stations text below, so tidying the modules' column texts fails this test.
    EXPECT_TRUE(M::gTableDefs()[R::tblCommon].CreateSQL.contains(QLatin1String(
        "BreakPoint DECIMAL(18,4), TaxRateAbove REAL, TaxRate2nd REAL, TaxCity CHAR (1), TaxRound CHAR (1), "
        "TaxLineTot CHAR (1), NoTaxOnFirst decimal(18,4), TaxAdjust DECIMAL(18,4), ")));
    EXPECT_TRUE(M::gTableDefs()[R::tblStation].CreateSQL.contains(
        QLatin1String(", HideCost CHAR (1), CurrentDate  CHAR (8) DEFAULT  ' ', ChangeableDateLastEd  CHAR (8) DEFAULT  ' ', ")));
    // The table list is global, so the entries filled in by hand are cleared for the tests that
    // follow.
    M::reset();
}
