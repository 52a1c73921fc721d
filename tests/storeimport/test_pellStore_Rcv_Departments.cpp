// The departments import through the dispatcher: packages made by another site's zip,
// the rows they leave in the table, the files they leave behind, and the runs that must
// keep a package as .ERROR, leave it for the next run, or leave the table as it was.
#include "storeImportFixture.h"
#include "zolProcess.h"
#include "storeimport/pellStore_Rcv_Departments.h"
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace storeImportTest;

namespace {

const DeptRow kDefault{QStringLiteral("001.000.000"), QStringLiteral("General"), QStringLiteral("Y"), 10.0f, -1};

DeptRow dept(const char* code, const QString& name, float margin = 12.5f, int printer = 2) {
    return {QString::fromLatin1(code), name, QString(), margin, printer};
}

}  // namespace

class Departments : public StoreImportTest {};

TEST_P(Departments, AHandMadePackageLeavesItsDepartmentsAndNoFiles) {
    const QByteArray payload = packedDept("001.000.000", "General Merchandise") +  // renamed at the hub
                               packedDept("002.000.000", "Men's Wear", 30.0f, -1) +
                               packedDept("003.000.000", "Caf\xe9 \x80uro \x93" "Deli\x94", 5.25f, 4) +
                               packedDept("", "no code: passed over");
    ASSERT_EQ(payload.size(), 4 * 93);
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{QStringLiteral("HBDP0012.EXP"), payload}});

    EXPECT_TRUE(importStore12());

    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("001.000.000", QStringLiteral("General Merchandise")),
                                            dept("002.000.000", QStringLiteral("Men's Wear"), 30.0f, -1),
                                            dept("003.000.000", QStringLiteral("Caf\u00e9 \u20acuro \u201cDeli\u201d"),
                                                 5.25f, 4)}))
        << "the renamed department is updated in place; a quote is kept as the package carried it; the poll flag is blank";
    EXPECT_EQ(entries(inPath), QStringList()) << "package, payload and work folder are gone";
    EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/HBDP0012.EXP"))) << "nothing expanded into the data folder";
    EXPECT_EQ(display.status[0], QStringLiteral("Importing Departments..."));
    EXPECT_EQ(display.status[1], QStringLiteral("STORE"));
    EXPECT_TRUE(display.allActivity.contains(QStringLiteral("Importing: Departments")));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Departments Imported")));
    EXPECT_TRUE(log().contains("20261217 01:30 SDEPTRCV Departments Imported\r\n")) << log().toStdString();
    EXPECT_FALSE(log().contains("Save Failed"));
}

// The same departments night after night: the first night inserts them (a lone quote
// becomes a blank), every later night finds each by its code in the form the table holds
// and updates it, keeping the apostrophe, code and name alike. Never a second row, whether
// the records go a page at a time or (after a refused record) one by one.
TEST_P(Departments, TheSameDepartmentsEveryNightAreUpdatedAndKeepTheirApostrophes) {
    const auto night = [&](const char* stamp, float margin, const QByteArray& more = {}) {
        makeZip(in(QStringLiteral("HBDP%10012.ZIP").arg(QLatin1String(stamp))),
                {{"HBDP0012.EXP", packedDept("002.000.000", "Men's Wear", margin) + packedDept("0'5", "O'Kids", margin) +
                                      more}});
        return importStore12();
    };
    const auto both = [](const char* code5, const char* men, const char* kids, float margin) {
        return std::vector<DeptRow>{dept(code5, QString::fromLatin1(kids), margin),
                                    dept("002.000.000", QString::fromLatin1(men), margin)};
    };

    int pages = 0;  // written whole, none of its records refused
    pellStore_Rcv_Frame::setPageWrittenHook([&] { ++pages; });
    ASSERT_TRUE(night("12150100", 10.0f));
    EXPECT_EQ(rows(), both("0'5", "Men's Wear", "O'Kids", 10.0f)) << "inserted: the quotes kept, as an update keeps them";

    ASSERT_TRUE(night("12160100", 11.0f));
    EXPECT_EQ(rows(), both("0'5", "Men's Wear", "O'Kids", 11.0f))
        << "found in the inserted form and updated\n" << display.allActivity.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(night("12170100", 12.0f));
    EXPECT_EQ(rows(), both("0'5", "Men's Wear", "O'Kids", 12.0f)) << "found in the updated form";
    EXPECT_EQ(pages, 3) << "each night a page of its own, no record refused";

    // A refused record sends the page's records through the save one by one.
    refuseInserts(QStringLiteral("Departments"), QStringLiteral("DeptCode"), QStringLiteral("BAD"));
    EXPECT_FALSE(night("12170120", 13.0f, packedDept("BAD", "Refused")));
    EXPECT_EQ(rows(), both("0'5", "Men's Wear", "O'Kids", 13.0f));
    EXPECT_TRUE(log().contains("SDEPTRCV Dept. [BAD        ] Save Failed\r\n")) << log().toStdString();
    EXPECT_EQ(pages, 3);
}

TEST_P(Departments, DefaultFoldersAndTheTargetStoreChooseThePackages) {
    // IMPORTPATH= and TOSTORE= absent: store 2's packages in the data folder; store 3's stay.
    makeZip(dataPath + QStringLiteral("/HBDP031412000002.ZIP"), {{"HBDP0002.EXP", packedDept("005.000.000", "Old")}});
    makeZip(dataPath + QStringLiteral("/hbdp031508000002.zip"), {{"hbdp0002.exp", packedDept("005.000.000", "New")}});
    makeZip(dataPath + QStringLiteral("/HBDP031509000003.ZIP"), {{"HBDP0003.EXP", packedDept("006.000.000", "Other")}});

    EXPECT_TRUE(dispatch(QStringLiteral("SDEPTRCV"), QStringLiteral("STORE=2")));

    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("005.000.000", QStringLiteral("New"))}))
        << "the later package is imported last\n" << display.allActivity.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/HBDP031412000002.ZIP")));
    EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/hbdp031508000002.zip")));
    EXPECT_TRUE(QFile::exists(dataPath + QStringLiteral("/HBDP031509000003.ZIP"))) << "another store's package";
}

TEST_P(Departments, OverNewYearTheNewerPackageIsImportedLast) {
    clock = QDateTime(QDate(2027, 1, 1), QTime(1, 0));
    // By name the January package sorts first; the December one was made before it.
    makeZip(in(QStringLiteral("HBDP010100300012.ZIP")), {{"HBDP0012.EXP", packedDept("005.000.000", "New Year")}});
    makeZip(in(QStringLiteral("HBDP123123000012.ZIP")), {{"HBDP0012.EXP", packedDept("005.000.000", "Old Year")}});

    EXPECT_TRUE(importStore12());

    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("005.000.000", QStringLiteral("New Year"))}));
    EXPECT_EQ(entries(inPath), QStringList());
}

TEST_P(Departments, AWorkZipLeftByAnEarlierRunIsTakenAsItIs) {
    // HBDP0012.ZIP: a package an earlier run renamed to its working name and never finished.
    makeZip(in(QStringLiteral("HBDP0012.ZIP")), {{"HBDP0012.EXP", packedDept("050.000.000", "Left over")}});
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", packedDept("050.000.000", "Newer")}});
    EXPECT_TRUE(importStore12());
    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("050.000.000", QStringLiteral("Newer"))}))
        << "the older work zip first, the stamped package after it";
    EXPECT_EQ(entries(inPath), QStringList());
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("Departments Imported")));
}

TEST_P(Departments, NoPackageIsTheFailureForm) {
    EXPECT_TRUE(importStore12()) << "a quiet night is no failure";
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported")));
    EXPECT_EQ(rows(), std::vector<DeptRow>{kDefault});
}

TEST_P(Departments, ACorruptZipEndsAsErrorWithNothingWritten) {
    QByteArray good;
    {
        makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", packedDept("007.000.000", "Tools")}});
        good = zolTest::readAll(in(QStringLiteral("HBDP121714300012.ZIP")));
    }
    QByteArray corrupt = good;
    corrupt[good.indexOf("HBDP0012.EXP") + 20] = char(~corrupt[good.indexOf("HBDP0012.EXP") + 20]);  // the data
    ASSERT_TRUE(zolTest::writeAll(in(QStringLiteral("HBDP121714300012.ZIP")), corrupt));
    // A later good package; and a .ERROR left by an earlier run.
    makeZip(in(QStringLiteral("HBDP121715000012.ZIP")), {{"HBDP0012.EXP", packedDept("008.000.000", "Paint")}});
    ASSERT_TRUE(zolTest::writeAll(in(QStringLiteral("HBDP0012.ERROR")), "earlier"));

    EXPECT_FALSE(importStore12()) << "a package kept as .ERROR fails the task";

    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("008.000.000", QStringLiteral("Paint"))}))
        << "the corrupt package wrote nothing; the one after it was imported";
    EXPECT_EQ(entries(inPath), (QStringList{"HBDP0012.2.ERROR", "HBDP0012.ERROR"}));
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP0012.ERROR"))), QByteArray("earlier")) << "never written over";
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP0012.2.ERROR"))), corrupt) << "the package kept as it came";
    bool unzipLine = false;
    for (const QString& l : display.allActivity) unzipLine |= l.startsWith(QStringLiteral("UnZip Unsuccessful Error/Warning: "));
    EXPECT_TRUE(unzipLine) << display.allActivity.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().contains("SDEPTRCV HBDP121714300012.ZIP Not Imported (0 records saved, 0 failed) - Kept as "
                               "HBDP0012.2.ERROR\r\n"))
        << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported")))
        << "one package of the run failed";
}

TEST_P(Departments, AWrongLengthPayloadKeepsItsWholeRecordsAndRejectsThePart) {
    const QByteArray payload = packedDept("010.000.000", "Shoes") + packedDept("011.000.000", "Boots") +
                               packedDept("012.000.000", "Socks").left(92);
    ASSERT_EQ(payload.size(), 278);
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", payload}});

    importStore12();

    EXPECT_EQ(rows(), (std::vector<DeptRow>{kDefault, dept("010.000.000", QStringLiteral("Shoes")),
                                            dept("011.000.000", QStringLiteral("Boots"))}))
        << "no row is made of the partial record";
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP0012.ERROR"))), payload) << "the payload kept whole";
    EXPECT_TRUE(log().contains("SDEPTRCV Departments: the last 92 bytes of HBDP0012.EXP are not a whole record of 93 "
                               "bytes - not imported\r\n"))
        << log().toStdString();
    EXPECT_TRUE(log().contains("SDEPTRCV HBDP121714300012.ZIP Not Imported (2 records saved, 1 failed) - Kept as "
                               "HBDP0012.ERROR\r\n"));
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported (1 record failed)")));
    EXPECT_TRUE(log().contains("SDEPTRCV No Departments Imported (1 record failed)\r\n"));
}

TEST_P(Departments, ARefusedRecordIsRolledBackAloneCountedAndThePackageKept) {
    // The database refuses one department code.
    QSqlQuery q(M::goConnection());
    if (GetParam() == QLatin1String("PSQL")) {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION refuse_bad() RETURNS trigger AS $$ BEGIN "
                                          "IF trim(NEW.DeptCode) = 'BAD' THEN RAISE EXCEPTION 'refused'; END IF; "
                                          "RETURN NEW; END $$ LANGUAGE plpgsql")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON Departments "
                                          "FOR EACH ROW EXECUTE FUNCTION refuse_bad()")));
    } else {
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Departments "
                                          "WHEN trim(NEW.DeptCode) = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    q.finish();
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")),
            {{"HBDP0012.EXP", packedDept("020.000.000", "First") + packedDept("BAD", "Refused") +
                                  packedDept("021.000.000", "After")}});

    importStore12();

    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("020.000.000", QStringLiteral("First")),
                                            dept("021.000.000", QStringLiteral("After"))}))
        << "the records around the refused one are stored";
    EXPECT_TRUE(log().contains("SDEPTRCV Dept. [BAD        ] Save Failed\r\n")) << log().toStdString();
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported (1 record failed)")));
}

TEST_P(Departments, AStopEndsThePackageBeingReadAndLeavesTheOthersAsTheyCame) {
    QByteArray first;
    for (int i = 0; i < 50; ++i) first += packedDept("1" + QByteArray::number(i).rightJustified(2, '0'), "Stop");
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", first}});
    makeZip(in(QStringLiteral("HBDP121714310012.ZIP")), {{"HBDP0012.EXP", packedDept("200", "Second")}});
    makeZip(in(QStringLiteral("HBDP121714320012.ZIP")), {{"HBDP0012.EXP", packedDept("300", "Third")}});
    const QByteArray second = zolTest::readAll(in(QStringLiteral("HBDP121714310012.ZIP")));
    const QByteArray third = zolTest::readAll(in(QStringLiteral("HBDP121714320012.ZIP")));
    display.onActivity = [](const QString& line) {
        if (line == QLatin1String("Importing: Departments")) pellGlobal::RequestStop();
    };

    importStore12();

    // The one being read waits too: a stop is no fault of the package.
    EXPECT_EQ(entries(inPath), (QStringList{"HBDP121714300012.ZIP", "HBDP121714310012.ZIP", "HBDP121714320012.ZIP"}));
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP121714310012.ZIP"))), second);
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP121714320012.ZIP"))), third);
    EXPECT_EQ(rows(), std::vector<DeptRow>{kDefault});
    EXPECT_TRUE(log().contains("HBDP121714300012.ZIP Not Imported (stopped) - Left To Be Taken In Again")) << log().toStdString();
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported")));

    // The next run takes the three that waited: each is the hub's whole set of its night,
    // so the last one is what the store ends holding.
    pellGlobal::ClearCancel();
    display.onActivity = nullptr;
    importStore12();
    EXPECT_EQ(rows(), (std::vector<DeptRow>{dept("300", QStringLiteral("Third"))}));
    EXPECT_EQ(entries(inPath), QStringList{});
}

TEST_P(Departments, APackageWithoutItsPayloadOrWithAnUnsafeEntryIsKept) {
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0099.EXP", packedDept("030", "Elsewhere")}});
    importStore12();
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});
    EXPECT_TRUE(log().contains("SDEPTRCV HBDP0012.EXP Not Found in HBDP121714300012.ZIP\r\n")) << log().toStdString();
    EXPECT_EQ(rows(), std::vector<DeptRow>{kDefault});

    // The payload beside an entry that climbs out of the folder: nothing is read, nothing
    // lands outside, the package is kept as it came.
    const QString zip = in(QStringLiteral("HBDP121714310012.ZIP"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_EXCL, &err);
    ASSERT_NE(z, nullptr);
    const QByteArray payload = packedDept("031", "Unsafe"), evil = "evil";
    zip_file_add(z, "HBDP0012.EXP", zip_source_buffer(z, payload.constData(), zip_uint64_t(payload.size()), 0), 0);
    zip_file_add(z, "../evil.txt", zip_source_buffer(z, evil.constData(), zip_uint64_t(evil.size()), 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    const QByteArray package = zolTest::readAll(zip);
    importStore12();
    EXPECT_EQ(rows(), std::vector<DeptRow>{kDefault});
    EXPECT_EQ(entries(inPath), (QStringList{"HBDP0012.2.ERROR", "HBDP0012.ERROR"}));
    EXPECT_EQ(zolTest::readAll(in(QStringLiteral("HBDP0012.2.ERROR"))), package);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/evil.txt")));
}

TEST_P(Departments, APayloadOfBlankCodesImportsNothingAndIsKept) {
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")),
            {{"HBDP0012.EXP", packedDept("", "blank") + packedDept("   ", "blanks")}});
    importStore12();
    EXPECT_EQ(rows(), std::vector<DeptRow>{kDefault});
    EXPECT_EQ(entries(inPath), QStringList{"HBDP0012.ERROR"});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported")));
}

TEST_P(Departments, AStoreThatIsNotAStoreNumberTouchesNoFile) {
    makeZip(in(QStringLiteral("HBDP121714300012.ZIP")), {{"HBDP0012.EXP", packedDept("040", "Kept")}});
    EXPECT_FALSE(dispatch(QStringLiteral("SDEPTRCV"), QStringLiteral("STORE=12 TOSTORE=../12 IMPORTPATH=") + inPath));
    EXPECT_TRUE(log().contains("SDEPTRCV Invalid Store [../12]\r\n"));
    EXPECT_EQ(entries(inPath), QStringList{"HBDP121714300012.ZIP"});
    EXPECT_TRUE(display.processLines.contains(QStringLiteral("No Departments Imported")));
}

TEST_P(Departments, AKilledRunLeavesTheTableAsBeforeAndThePackageForTheNextRun) {
    // Enough records that the child is still reading well after it starts (PostgreSQL
    // stores fewer per second).
    const int kRecords = GetParam() == QLatin1String("PSQL") ? 8000 : 40000;
    QByteArray payload;
    payload.reserve(kRecords * 93);
    for (int i = 0; i < kRecords; ++i)
        payload += packedDept("K" + QByteArray::number(i).rightJustified(6, '0'), "Killed " + QByteArray::number(i));
    const QString zip = in(QStringLiteral("HBDP121714300012.ZIP"));
    makeZip(zip, {{"HBDP0012.EXP", payload}});
    const QByteArray package = zolTest::readAll(zip);
    const std::vector<DeptRow> before = rows();

    // The import runs in a child process, which is killed while it reads the package.
    M::reset();
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZOL_STOREIMP_CHILD_DIR"), dir.path());
    env.insert(QStringLiteral("ZOL_STOREIMP_ENGINE"), GetParam());
    env.insert(QStringLiteral("ZOL_STOREIMP_DB"), dbName);
    QByteArray out;
    // The child says when records of the package are saved and not yet committed, and
    // holds there until it is killed.
    ASSERT_TRUE(zolTest::killChildAt(QStringLiteral("DepartmentsChild.ImportsTheStorePackages"), env,
                                     "ZOL-CHILD-SAVED", 0, out));
    EXPECT_FALSE(out.contains("ZOL-CHILD-DONE")) << out.toStdString();

    configure(GetParam(), dbName);
    connect();
    EXPECT_EQ(rows(), before) << "the table as before the package";
    ASSERT_TRUE(QFile::exists(zip));
    EXPECT_EQ(zolTest::readAll(zip), package) << "the package as it arrived";
    EXPECT_FALSE(QFile::exists(in(QStringLiteral("HBDP0012.ERROR"))));

    // The next run imports it whole and clears the dead run's work folder.
    EXPECT_TRUE(importStore12());
    QSqlQuery q(M::goConnection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Departments")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kRecords);
    EXPECT_EQ(entries(inPath), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, Departments, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         engineName);

// The child process of the kill test: imports the packages of the parent's folders and
// says when it starts reading. Skipped unless the parent started it.
TEST(DepartmentsChild, ImportsTheStorePackages) {
    QString base;
    if (!openChildRun("ZOL_STOREIMP", base)) GTEST_SKIP() << "run by the kill test only";
    R::Register(R::tblDept, zolDBRK_Dept::module());
    R::registry().install();
    RecordingDisplay display;
    // Once the package is being read, each yield of the import looks at the table through
    // the import's own connection; when it holds saved, uncommitted records the parent is
    // told, and the child holds there (up to a minute) for the parent's kill.
    QTimer saved;
    saved.setInterval(0);
    int before = -1;
    auto departmentsCount = [] {
        QSqlQuery q(M::goConnection());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Departments")) && q.next() ? q.value(0).toInt() : -1;
    };
    QObject::connect(&saved, &QTimer::timeout, [&] {
        if (departmentsCount() <= before) return;
        saved.stop();
        std::printf("ZOL-CHILD-SAVED\n");
        std::fflush(stdout);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 60000) QThread::msleep(50);
    });
    display.onActivity = [&](const QString& line) {
        if (line == QLatin1String("Importing: Departments")) {
            before = departmentsCount();
            saved.start();
        }
    };
    pellDisplay::install(&display);
    pellStoreImports::gp_RegisterTasks();
    pellGlobal::gsTaskCode = QStringLiteral("SDEPTRCV");
    pellGlobal::gsTaskParameters = QStringLiteral("STORE=12 IMPORTPATH=") + base + QStringLiteral("/in");
    pellTask::DispatchTask(pellGlobal::gsTaskCode);
    pellDisplay::install(nullptr);
    std::printf("ZOL-CHILD-DONE\n");
    std::fflush(stdout);
}

TEST(StoreImports, TheDepartmentsImportIsRegistered) {
    pellTask::gp_ClearRegistrations();
    pellStoreImports::gp_RegisterTasks();
    EXPECT_TRUE(pellTask::IsRegistered(QStringLiteral("SDEPTRCV")));
    pellTask::gp_ClearRegistrations();
}
