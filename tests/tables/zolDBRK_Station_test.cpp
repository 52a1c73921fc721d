// The station row: its record layout, the defaults a load gives, what an insert writes,
// and the one key.
#include "tablesFixture.h"

#include <QtEndian>

using namespace tablesTest;
using zolDBRK_Station::gStationRec;

// Packs one filled record and reads it back at fixed byte offsets. Text is left-justified and
// padded with blanks, and numbers are little-endian. A change to the width of one column moves
// every later offset, so the numbers below have to move with it.
TEST(StationRecordLayout, PackedInColumnOrder) {
    zolDBRK_Station::module().reset();
    gStationRec.ProgramVersion = QStringLiteral("7.1");
    gStationRec.DispType = 3;
    gStationRec.MinimumBalance = 1234567;  // 123.4567
    gStationRec.RememberSL = QStringLiteral("ABCDEFGHI");
    gStationRec.Spare1 = QStringLiteral("spare");
    // 258 is 0x0102, two different bytes, so a swapped byte order would read back as 513 and fail.
    gStationRec.Station = 258;
    const QByteArray b = zolDBRK_Station::module().Pack();
    // Station is the last column: it starts at 370, right after the 16 bytes of Spare1 from 354,
    // and its two bytes end the record at 372.
    ASSERT_EQ(b.size(), 372);
    EXPECT_EQ(b.left(10), QByteArray("7.1       "));
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 50), 3);
    EXPECT_EQ(qFromLittleEndian<qint64>(b.constData() + 159), 1234567);
    EXPECT_EQ(b.mid(354, 16), QByteArray("spare           "));
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 370), 258);
    // These two checks search the whole buffer instead of an offset. Finding eight letters but not
    // nine shows that the ninth was cut and did not spill into the next column.
    EXPECT_TRUE(b.contains("ABCDEFGH")) << "RememberSL keeps 8 characters";
    EXPECT_FALSE(b.contains("ABCDEFGHI"));
}

// Runs its tests against an engine named by the test parameter, with the tables already open when
// a test body starts.
class Station : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the open
        // would still be tried.
        if (IsSkipped()) return;
        ASSERT_TRUE(R::OpenAllTables());
    }
    // Reads station n into gStationRec by the given key number.
    bool read(int n, int key = 0) {
        // The reset has to come before the key is set, as the lookup takes the station number from
        // the same record that it fills.
        zolDBRK_Station::module().reset();
        gStationRec.Station = static_cast<qint16>(n);
        return M::DBOperation(R::tblStation, opGetEqual, key);
    }
};

TEST_P(Station, LoadGivesTheDefaultsOfBlankColumns) {
    struct Case {
        int station;
        QVariant pause, scalePort, extended;
        const char *expectPause, *expectScalePort, *expectExtended;
    };
    // An invalid QVariant is bound as SQL NULL, which lets the cases tell a null column from a
    // blank one.
    const QVariant null;
    // A ScalePort of blank, null or "NONE" loads as "No   ", while "nul" is an ordinary value that
    // is only padded to five characters. A null ShowExtendedDesc loads as a blank, not as "N".
    const Case cases[] = {
        {1, QStringLiteral(" "), QStringLiteral(" "), null, "N", "No   ", " "},
        {2, QStringLiteral("Y"), QStringLiteral("NONE"), QStringLiteral("Y"), "Y", "No   ", "Y"},
        {3, null, QStringLiteral("COM2"), QStringLiteral("N"), "N", "COM2 ", "N"},
        {4, QStringLiteral("N"), QStringLiteral("nul"), null, "N", "nul  ", " "},
        {5, QStringLiteral("Y"), null, null, "Y", "No   ", " "},
    };
    // Plain SQL is used because an insert through the module fills in defaults itself, and the
    // blanks and nulls would not reach the table.
    for (const Case& c : cases)
        exec(QStringLiteral("INSERT INTO Stations (Station, PauseForChangeDue, ScalePort, ShowExtendedDesc) "
                            "VALUES (?, ?, ?, ?)"),
             {c.station, c.pause, c.scalePort, c.extended});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        // A row read before leaves its values in the record: the defaults must still apply.
        ASSERT_TRUE(read(1));
        // Only the key changes here. Calling read() instead would reset the record and remove the
        // leftovers of station 1 that this step needs.
        gStationRec.Station = static_cast<qint16>(c.station);
        ASSERT_TRUE(M::DBOperation(R::tblStation, opGetEqual, 0));
        EXPECT_EQ(gStationRec.PauseForChangeDue, QLatin1String(c.expectPause));
        EXPECT_EQ(gStationRec.ScalePort, QLatin1String(c.expectScalePort));
        EXPECT_EQ(gStationRec.ShowExtendedDesc, QLatin1String(c.expectExtended));
    }
}

TEST_P(Station, RememberSLLoadsItsFirstEightCharacters) {
    // The statement goes round the record, so all nine letters are sent to the column and the cut
    // to eight is seen on the load.
    exec(QStringLiteral("INSERT INTO Stations (Station, RememberSL) VALUES (1, 'ABCDEFGHI')"));
    ASSERT_TRUE(read(1));
    EXPECT_EQ(gStationRec.RememberSL, QStringLiteral("ABCDEFGH"));
}

TEST_P(Station, InsertWritesTheStationFolderAndTrimmedRememberedCodes) {
    zolDBRK_Station::module().reset();
    gStationRec.Station = 2;
    // The insert takes DataPath from goDataPath(), so this value must not reach the row.
    gStationRec.DataPath = QStringLiteral("ignored");
    gStationRec.RememberARCode = QStringLiteral("  AB");
    gStationRec.ModemInit = QStringLiteral("   ATZ");
    gStationRec.SCode = QStringLiteral("O'NEIL");
    gStationRec.PauseForChangeDue = QStringLiteral(" ");
    gStationRec.MinimumBalance = 105000;  // 10.50
    goDataPath().setStationPath(QStringLiteral("  C:\\TV\\STA2  "));
    ASSERT_TRUE(M::DBOperation(R::tblStation, opInsert, 0)) << sqlErrLog().toStdString();
    EXPECT_EQ(gStationRec.PauseForChangeDue, QStringLiteral("N")) << "the default is kept in the record";
    // rtrim removes only trailing blanks, so "AB", "ATZ" and the folder without their leading
    // blanks prove that the insert trimmed the left side. The quote in SCode is stored unchanged.
    EXPECT_EQ(column(QStringLiteral("SELECT rtrim(DataPath) || '|' || rtrim(RememberARCode) || '|' || "
                                    "rtrim(ModemInit) || '|' || rtrim(SCode) || '|' || PauseForChangeDue FROM Stations")),
              QStringList{QStringLiteral("C:\\TV\\STA2|AB|ATZ|O'NEIL|N")});
    // read() resets the record first, so the values checked next come from the table and are not
    // left over from the insert.
    ASSERT_TRUE(read(2));
    EXPECT_EQ(gStationRec.MinimumBalance, 105000);
    EXPECT_EQ(gStationRec.SCode, QStringLiteral("O'NEIL  "));
}

TEST_P(Station, ALongStationFolderIsCutToTheColumn) {
    // The folder has 39 characters. The first 25 end inside "stations", giving
    // \\server\share\zol\statio.
    const QString folder = QStringLiteral("\\\\server\\share\\zol\\stations\\station-two");
    goDataPath().setStationPath(folder);
    zolDBRK_Station::module().reset();
    gStationRec.Station = 2;
    ASSERT_TRUE(M::DBOperation(R::tblStation, opInsert, 0)) << sqlErrLog().toStdString();
    // The cut is silent: the insert succeeds and no prompt is shown.
    EXPECT_TRUE(prompter->shown.empty()) << prompter->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT length(rtrim(DataPath)) FROM Stations")), QStringList{QStringLiteral("25")});
    ASSERT_TRUE(read(2));
    EXPECT_EQ(gStationRec.DataPath, folder.left(25));
}

TEST_P(Station, EveryKeyNumberIsTheStationNumber) {
    // The rows go in out of order, so that finding 3 after 2 below can only come from key order.
    // In insertion order, 2 would be the last row.
    for (int sta : {3, 1, 2}) {
        zolDBRK_Station::module().reset();
        gStationRec.Station = static_cast<qint16>(sta);
        gStationRec.SCode = QStringLiteral("S%1").arg(sta);
        ASSERT_TRUE(M::DBOperation(R::tblStation, opInsert, 0));
    }
    for (int key : {0, 5}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(read(2, key));
        EXPECT_EQ(gStationRec.SCode.trimmed(), QStringLiteral("S2"));
        // opGetNext continues from the row that the read before it found, so the two calls belong
        // together.
        ASSERT_TRUE(M::DBOperation(R::tblStation, opGetNext, key));
        EXPECT_EQ(gStationRec.Station, 3);
    }
    // Station 2 already exists, so this insert returns false and leaves its reason in gsDBMessage.
    zolDBRK_Station::module().reset();
    gStationRec.Station = 2;
    EXPECT_FALSE(M::DBOperation(R::tblStation, opInsert, 0)) << "one row per station";
    EXPECT_EQ(M::gsDBMessage, QStringLiteral("Duplicate Key"));
}

// Each test above runs once per engine, and engineName supplies the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, Station, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), engineName);
