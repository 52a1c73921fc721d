// STORES.PTH: reading, lookups, the grid and both writers, against golden files.
#include "common/rk_Prompt.h"
#include "station/clsDataPath.h"
#include "transport/rk_Stores_Path.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace rk_Stores_Path;

// Exercises the STORES.PTH module through its globals: a test writes raw bytes, calls a reader,
// lookup or writer, then compares gaStorePaths, goStorePath, the grid or the file's bytes with
// literals. SetUp points the global data path at a temporary folder and resets the module, so that
// the calls find the file there. The globals outlive a test, so TearDown resets both again and
// nothing loaded here reaches the next one.
class StorePaths : public ::testing::Test {
protected:
    void SetUp() override {
        resetGoDataPath();
        goDataPath().setDataPath(data.path());
        reset();
    }
    void TearDown() override {
        reset();
        resetGoDataPath();
    }
    // ASSERT_TRUE needs a function returning void, and a failure returns from this helper only;
    // the test that called it runs on.
    void writeFile(const QByteArray& bytes) { ASSERT_TRUE(zolTest::writeAll(data.file(QStringLiteral("STORES.PTH")), bytes)); }
    QByteArray file() const { return zolTest::readAll(data.file(QStringLiteral("STORES.PTH"))); }

    zolTest::TempDir data;
};

// Tags are taken in any order and in either case, blanks at the end of a folder are dropped, and
// the store text keeps its leading blanks, as in "  7".
TEST_F(StorePaths, ReadingAndDefaults) {
    writeFile("[STORE]0012 [DATAPATH]/srv/s12 [EXPORTPATH]/srv/s12/out [IMPORTPATH]/srv/s12/in \r\n"
              "[STORE]3 [DATAPATH]/srv/s3   \r\n"
              "[IMPORTPATH]/only/in [store]  7 \r\n"
              "[datapath]/srv/nostore\r\n"
              "[STORE]9 [EXPORTPATH]/x/out [DATAPATH]/srv/s9 \r\n");
    EXPECT_TRUE(StoreDefautls_wFile_populate());
    // Five lines give six elements: element 0 is a placeholder, so line n of this file is at index
    // n.
    ASSERT_EQ(gaStorePaths.size(), 6);
    EXPECT_EQ(gaStorePaths[1], (StorePathRecord{QStringLiteral("0012"), QStringLiteral("/srv/s12"),
                                                QStringLiteral("/srv/s12/out"), QStringLiteral("/srv/s12/in")}));
    // Only a data folder: all three folders equal.
    EXPECT_EQ(gaStorePaths[2], (StorePathRecord{QStringLiteral("3"), QStringLiteral("/srv/s3"), QStringLiteral("/srv/s3"),
                                                QStringLiteral("/srv/s3")}));
    // Only an import folder: no data folder, export takes the import folder.
    EXPECT_EQ(gaStorePaths[3], (StorePathRecord{QStringLiteral("  7"), QString(), QStringLiteral("/only/in"),
                                                QStringLiteral("/only/in")}));
    // A line without a store still takes its place in the list, with an empty Store, so the index
    // of the line after it does not shift.
    EXPECT_EQ(gaStorePaths[4].Store, QString());
    // A missing import folder takes the data folder /srv/s9, not the export folder /x/out given on
    // the same line.
    EXPECT_EQ(gaStorePaths[5], (StorePathRecord{QStringLiteral("9"), QStringLiteral("/srv/s9"), QStringLiteral("/x/out"),
                                                QStringLiteral("/srv/s9")}));
}

// With nothing to read, the list still holds the placeholder and one blank record, and the reader
// returns false.
TEST_F(StorePaths, MissingOrEmptyFile) {
    EXPECT_FALSE(StoreDefautls_wFile_populate());
    ASSERT_EQ(gaStorePaths.size(), 2);
    EXPECT_EQ(gaStorePaths[1], StorePathRecord{});
    writeFile("");
    EXPECT_FALSE(StoreDefautls_wFile_populate());
    ASSERT_EQ(gaStorePaths.size(), 2);

    // With no records the default folder is returned and only DataPath of the current record is
    // replaced; store 5 stays although 12 was asked for.
    goStorePath = {QStringLiteral("5"), QStringLiteral("/old"), QStringLiteral("/old/out"), QStringLiteral("/old/in")};
    EXPECT_EQ(GetStoreDataPath(QStringLiteral("12"), QStringLiteral("/srv/data")), QStringLiteral("/srv/data"));
    EXPECT_EQ(goStorePath, (StorePathRecord{QStringLiteral("5"), QStringLiteral("/srv/data"), QStringLiteral("/old/out"),
                                            QStringLiteral("/old/in")}));
    EXPECT_EQ(GetStoreDataPathFwr(QStringLiteral("12"), QStringLiteral("/srv/data")), QStringLiteral("/srv/data"));
}

TEST_F(StorePaths, LookupsCompareNumbers) {
    writeFile("[STORE]12 [DATAPATH]/first \r\n[STORE]0012 [DATAPATH]/second \r\n[STORE]3 [DATAPATH]/three \r\n");
    for (const char* s : {"12", "0012", "  12", "12 "}) {
        // Without this reset a spelling that was not found would still return /first, because an
        // unlisted store gets the folder of the store found last.
        reset();
        EXPECT_EQ(GetStoreDataPath(QLatin1String(s), QStringLiteral("/d")), QStringLiteral("/first")) << s;
        // The current record takes the store text from the file, "12", whichever spelling was
        // asked for.
        EXPECT_EQ(goStorePath.Store, QStringLiteral("12"));
    }
    EXPECT_EQ(GetStoreDataPath(QStringLiteral("3"), QStringLiteral("/d")), QStringLiteral("/three"));
    // A store the file does not list: the last store found stays current.
    EXPECT_EQ(GetStoreDataPath(QStringLiteral("44"), QStringLiteral("/d")), QStringLiteral("/three"));
    EXPECT_EQ(goStorePath.Store, QStringLiteral("3"));
    // Shows where the fallback comes from: once the current record's folder is empty, the answer
    // is empty too, and the default "/d" is not used while the file has records.
    goStorePath.DataPath.clear();
    EXPECT_EQ(GetStoreDataPath(QStringLiteral("44"), QStringLiteral("/d")), QString());
    // zolFwr: an unlisted store has no folder, and the current record is left alone.
    goStorePath = {};
    EXPECT_EQ(GetStoreDataPathFwr(QStringLiteral("0003"), QStringLiteral("/d")), QStringLiteral("/three"));
    EXPECT_EQ(GetStoreDataPathFwr(QStringLiteral("44"), QStringLiteral("/d")), QString());
    EXPECT_EQ(goStorePath, StorePathRecord{});
}

// Store 7 has blanks around its data folder and store 5 has no data folder, to show what the grid
// trims and what it leaves out.
TEST_F(StorePaths, GridRoundTripGolden) {
    writeFile("[STORE]7 [DATAPATH] /s7  [EXPORTPATH]/s7/out [IMPORTPATH]/s7/in \r\n"
              "[IMPORTPATH]/only/in [STORE]5 \r\n"
              "[STORE]0012 [DATAPATH]/s12 \r\n"
              "[STORE]3 [DATAPATH]/s3 \r\n");
    StorePathsMemoryGrid grid(1, 4);
    EXPECT_TRUE(FillStorePathsGrid(grid));
    // Row 0 plus one row for each of the four lines; store 5 gets no text, so the stores after it
    // move up and row 4 stays blank.
    ASSERT_EQ(grid.rows(), 5);
    // The grid keeps the order of the file (7, 12, 3) and pads the numbers to four digits; sorting
    // comes only with the save.
    const QStringList expectedRows[] = {
        {QStringLiteral("0007"), QStringLiteral("/s7"), QStringLiteral("/s7/out"), QStringLiteral("/s7/in")},
        {QStringLiteral("0012"), QStringLiteral("/s12"), QStringLiteral("/s12"), QStringLiteral("/s12")},
        {QStringLiteral("0003"), QStringLiteral("/s3"), QStringLiteral("/s3"), QStringLiteral("/s3")},
        {QString(), QString(), QString(), QString()},
    };
    // Grid row 0 is no store row, so grid row r is compared with expectedRows[r - 1].
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.text(r, c), expectedRows[r - 1][c]) << r << "," << c;

    // The save sorts by store and skips the blank row. Store 12, read with a data folder alone, is
    // written with all three folders, since reading had filled the other two.
    EXPECT_TRUE(SaveStorePathsFromGrid(grid));
    EXPECT_EQ(file(), QByteArray("[STORE]0003 [DATAPATH]/s3 [EXPORTPATH]/s3 [IMPORTPATH]/s3 \r\n"
                                 "[STORE]0007 [DATAPATH]/s7 [EXPORTPATH]/s7/out [IMPORTPATH]/s7/in \r\n"
                                 "[STORE]0012 [DATAPATH]/s12 [EXPORTPATH]/s12 [IMPORTPATH]/s12 \r\n"));
    // No file: the grid is left as it is.
    QFile::remove(data.file(QStringLiteral("STORES.PTH")));
    StorePathsMemoryGrid untouched(3, 4);
    untouched.setText(1, 0, QStringLiteral("keep"));
    EXPECT_FALSE(FillStorePathsGrid(untouched));
    EXPECT_EQ(untouched.rows(), 3);
    EXPECT_EQ(untouched.text(1, 0), QStringLiteral("keep"));
}

// The list writer differs from the grid writer: it keeps the order of the list and writes "12"
// unpadded. The placeholder and the record whose store is blank are skipped.
TEST_F(StorePaths, ListWriterGolden) {
    gaStorePaths = {StorePathRecord{},
                    {QStringLiteral("12"), QStringLiteral("/s12"), QStringLiteral("/s12/out"), QStringLiteral("/s12/in")},
                    {QStringLiteral("  "), QStringLiteral("/nostore"), QString(), QString()},
                    {QStringLiteral("3"), QString(), QStringLiteral("/x"), QStringLiteral(" /y ")}};
    EXPECT_TRUE(SaveStorePaths());
    // Folders are written untrimmed: " /y " and the blank that ends each entry give two blanks
    // before the line end.
    EXPECT_EQ(file(), QByteArray("[STORE]12 [DATAPATH]/s12 [EXPORTPATH]/s12/out [IMPORTPATH]/s12/in \r\n"
                                 "[STORE]3 [DATAPATH] [EXPORTPATH]/x [IMPORTPATH] /y  \r\n"));
    // Hidden files are listed as well, so a working file left behind by the save would show up.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("STORES.PTH")});
}

TEST_F(StorePaths, AWriteThatCannotBeMadeIsReported) {
    // The folder does not exist, so STORES.PTH cannot be created in it; both writers have to
    // return false.
    goDataPath().setDataPath(data.file(QStringLiteral("missing/folder")));
    gaStorePaths = {StorePathRecord{}, {QStringLiteral("1"), QStringLiteral("/a"), QString(), QString()}};
    EXPECT_FALSE(SaveStorePaths());
    StorePathsMemoryGrid grid(2, 4);
    grid.setText(1, 0, QStringLiteral("0001"));
    grid.setText(1, 1, QStringLiteral("/a"));
    EXPECT_FALSE(SaveStorePathsFromGrid(grid));
}

// A line too long for the tag rule (a tag in more than 32,767 characters) raised
// Overflow out of every reader of the file, and the paths windows, the store editor and
// zolFwr's start-up ended there. Now the line is passed over with a box naming the file
// and the line, and every other store keeps its folders.
TEST_F(StorePaths, ALineTooLongToReadIsReportedAndTheOthersStillServe) {
    // The raw pointer stays usable after ownership moves into install(), until the earlier
    // prompter is put back at the end of the test.
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    auto previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    // 40,000 filler characters take this line past the limit of 32,767.
    const QByteArray longLine = "[STORE]0005 [DATAPATH]/srv/" + QByteArray(40000, 'x') + " ";
    writeFile("[STORE]0012 [DATAPATH]/srv/s12 \r\n" + longLine + "\r\n[STORE]1e999 [DATAPATH]/srv/huge \r\n"
              "[STORE]3 [DATAPATH]/srv/s3 \r\n");
    EXPECT_TRUE(StoreDefautls_wFile_populate());
    // Four lines, one of them passed over: the placeholder and three records. The skipped line
    // leaves no gap, so store 3 is at index 3.
    ASSERT_EQ(gaStorePaths.size(), 4);
    EXPECT_EQ(gaStorePaths[1].DataPath, QStringLiteral("/srv/s12"));
    // A store number beyond a Double is no store; its line is read as it stands.
    EXPECT_EQ(gaStorePaths[2].Store, QStringLiteral("1e999"));
    EXPECT_EQ(gaStorePaths[3].DataPath, QStringLiteral("/srv/s3"));
    EXPECT_EQ(GetStoreDataPathFwr(QStringLiteral("3"), QStringLiteral("/d")), QStringLiteral("/srv/s3"));
    // Store 5 stood on the line passed over, so it is answered like any unlisted store, with an
    // empty folder.
    EXPECT_EQ(GetStoreDataPathFwr(QStringLiteral("5"), QStringLiteral("/d")), QString());
    EXPECT_EQ(GetStoreDataPath(QStringLiteral("12"), QStringLiteral("/d")), QStringLiteral("/srv/s12"));
    StorePathsMemoryGrid grid;
    EXPECT_TRUE(FillStorePathsGrid(grid));
    EXPECT_EQ(grid.rows(), 4);
    // One box for the line, however often the file is read.
    ASSERT_EQ(prompter->texts().size(), 1) << prompter->texts().join(u'|').toStdString();
    EXPECT_EQ(prompter->texts().first(), QDir::toNativeSeparators(StorePathsFile()) +
                                             QStringLiteral(", line 2, cannot be read (Overflow). The line is passed over."));
    rk_Prompt::install(std::move(previous));
}

}  // namespace
