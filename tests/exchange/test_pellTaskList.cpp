// Task lists and task definitions against fixture files, and the shipped definitions.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellTask.h"
#include "exchange/pellTaskList.h"
#include "exchange/pellText.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Common.h"
#include "zolTest.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString fixtures() { return zolTest::sourceDir() + QStringLiteral("/tests/exchange/fixtures/tasks"); }

// Any earlier target is removed first because QFile::copy does not overwrite and would return
// false. An empty asName keeps the fixture's own name.
void copyFixture(const QString& name, const QString& toFolder, const QString& asName = {}) {
    const QString target = toFolder + QLatin1Char('/') + (asName.isEmpty() ? name : asName);
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(fixtures() + QLatin1Char('/') + name, target)) << name.toStdString();
}

// Gives each test a folder of its own with four list files and a known set of run parameters. The
// list code keeps its state in globals, so both ends of a test reset them; otherwise one test's
// list, site or store would leak into the next.
class TaskLists : public ::testing::Test {
protected:
    void SetUp() override {
        pellGlobal::Reset();
        pellTaskList::reset();
        zolDBRK_Common::module().reset();
        pellGlobal::gsTaskListPath = tmp.path();
        // storedesc.tsk is in lower case on purpose: a later test asks for STOREDESC, which on a
        // file system that tells case apart is found only by a search that ignores case.
        for (const char* n : {"HUBNIGHT.TSK", "storedesc.tsk", "ONLYDESC.TSK", "EMPTY.TSK"})
            copyFixture(QLatin1String(n), tmp.path());
        auto& run = pellGlobal::goPoll_Parameter;
        // These two values are what the default parameters append to a line lacking them, hence
        // the MAXSTATIONS=4 and DATAPATH=/srv/zol/data in the expected lines.
        run.MaxStations = QStringLiteral("4");
        run.DataPath = QStringLiteral("/srv/zol/data");
        run.AutoEnd = QStringLiteral("N");
    }
    void TearDown() override {
        zolDBRK_Common::module().reset();
        pellGlobal::Reset();
        pellTaskList::reset();
    }

    // What a list run hands each task: the code first, then the parameter line.
    QStringList runLines() {
        QStringList out;
        // Tasks count from 1 because entry 0 of the loaded lines is the description. With a count
        // of 0 or -1 the loop does not run and the result is empty.
        for (int i = 1; i <= pellGlobal::giTaskCount; ++i) {
            // The global has to be set before TaskParameters is called, because the session
            // parameters are chosen by the running task code and not by the line.
            pellGlobal::gsTaskCode = pellTaskList::TaskCode(i);
            out << pellGlobal::gsTaskCode + QLatin1Char('|') + pellTaskList::TaskParameters(i);
        }
        return out;
    }

    zolTest::TempDir tmp;
};

TEST_F(TaskLists, HubManualRunGoldenLines) {
    auto& run = pellGlobal::goPoll_Parameter;
    run.Site = QStringLiteral("HUB");
    // A store of 0 adds no STORE= to the lines, while the manual store 12 below adds MANUAL=12 to
    // every one of them.
    run.Store = QStringLiteral("0");
    run.Manual = QStringLiteral("12");
    // Given without an extension, so the load has to add .TSK; the store test names the same file
    // in full.
    pellGlobal::gsTaskListFile = QStringLiteral("HUBNIGHT");
    ASSERT_TRUE(pellTaskList::LoadTaskList());
    EXPECT_EQ(pellGlobal::giTaskCount, 9);
    EXPECT_EQ(pellTaskList::TaskListDescription(), QStringLiteral("Hub nightly send"));
    // Additions follow a fixed order: MAXSTATIONS, DATAPATH, MANUAL, then what the code itself
    // calls for. A key the line already has is not added again: the PELLHWEB line keeps /mnt/web
    // and gains MAXSTATIONS=4, MANUAL=12, SITE=HUB and an empty STARTTIME. A line that begins with
    // a blank has an empty code, and the lower-case [store] tag is not rewritten, so it becomes
    // part of the code.
    const QStringList expected = {
        QStringLiteral("HDEPTSND|HDEPTSND TOSTORE=12 SENDALL=Y  MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("HINVTSND|HINVTSND TOSTORE=12 SENDNOTES=Y MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("[store]0012|[store]0012 HKITSND MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("SALLRCV|SALLRCV MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("| HPOSND TOSTORE=3 MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("PELLHWEB|PELLHWEB DATAPATH=/mnt/web UPLOAD=Y MAXSTATIONS=4 MANUAL=12 SITE=HUB STARTTIME="),
        QStringLiteral("PELLCALL|PELLCALL MAXSTATIONS=9 DATAPATH=/srv/zol/data MANUAL=12 AUTOEND=N "),
        QStringLiteral("HQTYSND|HQTYSND MAXSTATIONS=4 DATAPATH=/srv/zol/data MANUAL=12"),
        QStringLiteral("SSALESND|SSALESND DATAPATH=D:\\X MAXSTATIONS=4 MANUAL=12"),
    };
    EXPECT_EQ(runLines(), expected);
}

TEST_F(TaskLists, StoreAutomaticRunGoldenLines) {
    auto& run = pellGlobal::goPoll_Parameter;
    run.Site = QStringLiteral("STORE");
    run.Store = QStringLiteral("7");
    // Only the PELLHWEB line shows this value, since of the codes in the list it alone takes SITE
    // and STARTTIME.
    run.StartTime = QStringLiteral("0100");
    pellGlobal::gsTaskListFile = QStringLiteral("HUBNIGHT.TSK");
    // One load serves both cases: the parameters are built anew from the loaded lines on each run,
    // so nothing added in the first case may show up in the second.
    ASSERT_TRUE(pellTaskList::LoadTaskList());
    struct Case {
        const char* manual;
        int commonMaxStations;
        QStringList expected;
    };
    const Case cases[] = {
        {"", 0,
         {QStringLiteral("HDEPTSND|HDEPTSND TOSTORE=12 SENDALL=Y  MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("HINVTSND|HINVTSND TOSTORE=12 SENDNOTES=Y MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("[store]0012|[store]0012 HKITSND MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("SALLRCV|SALLRCV MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("| HPOSND TOSTORE=3 MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("PELLHWEB|PELLHWEB DATAPATH=/mnt/web UPLOAD=Y MAXSTATIONS=4 STORE=7 SITE=STORE STARTTIME=0100"),
          QStringLiteral("PELLCALL|PELLCALL MAXSTATIONS=9 DATAPATH=/srv/zol/data STORE=7 AUTOEND=N "),
          QStringLiteral("HQTYSND|HQTYSND MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("SSALESND|SSALESND DATAPATH=D:\\X MAXSTATIONS=4 STORE=7")}},
        // The Common row's MaxStations set: added even where the line has its own value;
        // a manual store of 0 adds nothing.
        {"0", 3,
         {QStringLiteral("HDEPTSND|HDEPTSND TOSTORE=12 SENDALL=Y  MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("HINVTSND|HINVTSND TOSTORE=12 SENDNOTES=Y MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("[store]0012|[store]0012 HKITSND MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("SALLRCV|SALLRCV MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("| HPOSND TOSTORE=3 MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("PELLHWEB|PELLHWEB DATAPATH=/mnt/web UPLOAD=Y MAXSTATIONS=4 STORE=7 SITE=STORE STARTTIME=0100"),
          QStringLiteral("PELLCALL|PELLCALL MAXSTATIONS=9 MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7 AUTOEND=N "),
          QStringLiteral("HQTYSND|HQTYSND MAXSTATIONS=4 DATAPATH=/srv/zol/data STORE=7"),
          QStringLiteral("SSALESND|SSALESND DATAPATH=D:\\X MAXSTATIONS=4 STORE=7")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commonMaxStations);
        run.Manual = QLatin1String(c.manual);
        // The Common row's value only switches the addition on; the text still takes
        // run.MaxStations. With 3 here, PELLCALL MAXSTATIONS=9 gains MAXSTATIONS=4, not 3. The
        // other lines stay as they were, because they lack the key and get it in either case.
        zolDBRK_Common::gCommonRec.MaxStations = qint16(c.commonMaxStations);
        EXPECT_EQ(runLines(), c.expected);
    }
}

TEST_F(TaskLists, ParameterBuildersOneByOne) {
    auto& run = pellGlobal::goPoll_Parameter;
    run.Site = QStringLiteral("HUB");
    // Nothing to add: the line comes back as it is.
    EXPECT_EQ(pellText::AddDefaultParameters(QStringLiteral("HX MAXSTATIONS=2 DATAPATH=/d ")),
              QStringLiteral("HX MAXSTATIONS=2 DATAPATH=/d "));
    // The keys are found without regard to case; an empty value counts as missing.
    EXPECT_EQ(pellText::AddDefaultParameters(QStringLiteral("HX maxstations=2 DATAPATH=")),
              QStringLiteral("HX maxstations=2 DATAPATH= DATAPATH=/srv/zol/data"));
    // None of these is a number above zero, so no MANUAL= is added.
    for (const char* m : {"", " ", "0", "-3", "abc"}) {
        run.Manual = QLatin1String(m);
        EXPECT_EQ(pellText::AddManualParameter(QStringLiteral("HX")), QStringLiteral("HX")) << m;
    }
    // The value is tested as a number but added as text, so the leading zeros stay.
    run.Manual = QStringLiteral("0012");
    EXPECT_EQ(pellText::AddManualParameter(QStringLiteral("HX")), QStringLiteral("HX MANUAL=0012"));
    run.AutoEnd = QStringLiteral("Y");
    // These two codes take AUTOEND, and the added text ends in a blank.
    for (const char* code : {"PELLCALL", "PELLANSR"}) {
        pellGlobal::gsTaskCode = QLatin1String(code);
        EXPECT_EQ(pellText::AddSessionParameters(QStringLiteral("L")), QStringLiteral("L AUTOEND=Y "));
    }
    // STARTTIME= is added even with nothing after it, as no start time has been set in this test.
    for (const char* code : {"PELL3RMT", "PELLHWEB", "PELLSWEB"}) {
        pellGlobal::gsTaskCode = QLatin1String(code);
        EXPECT_EQ(pellText::AddSessionParameters(QStringLiteral("L")), QStringLiteral("L SITE=HUB STARTTIME="));
    }
    // The code is compared exactly: lower case or a trailing blank is enough to get no session
    // parameters.
    for (const char* code : {"pellcall", "PELLCALL ", "HDEPTSND", ""}) {
        pellGlobal::gsTaskCode = QLatin1String(code);
        EXPECT_EQ(pellText::AddSessionParameters(QStringLiteral("L")), QStringLiteral("L")) << code;
    }
}

TEST_F(TaskLists, CodesOfUnusualLines) {
    // The lines are set directly, without a file. Entry 0 stands in the description's place, so
    // the index of an entry is its task number.
    pellTaskList::gaTaskLines = {QStringLiteral("d"), QStringLiteral("SALLRCV"), QStringLiteral(" HDEPTSND X=1"),
                                 QString(), QStringLiteral("HDEPTSND  TOSTORE=1"), QStringLiteral("SALLRCV  ")};
    EXPECT_EQ(pellTaskList::TaskCode(1), QStringLiteral("SALLRCV"));
    // The code ends at the first blank, so a line that starts with one has an empty code, just
    // like the empty line of task 3. Task 1 has no blank and is taken whole.
    EXPECT_EQ(pellTaskList::TaskCode(2), QString());
    EXPECT_EQ(pellTaskList::TaskCode(3), QString());
    EXPECT_EQ(pellTaskList::TaskCode(4), QStringLiteral("HDEPTSND"));
    EXPECT_EQ(pellTaskList::TaskCode(5), QStringLiteral("SALLRCV"));
    // Six entries make 5 the last valid task number. Numbers past the end or below zero give an
    // empty code and do not index the list.
    EXPECT_EQ(pellTaskList::TaskCode(6), QString());
    EXPECT_EQ(pellTaskList::TaskCode(-1), QString());
}

TEST_F(TaskLists, StoreRewrite) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A leading [STORE] in capitals is removed along with the store number and the blank after it.
    // What follows is kept up to the next "[" and loses its trailing blanks, so "HQTYSND [X]
    // TOSTORE=12" shrinks to HQTYSND. With nothing after the number the result is empty, and a
    // line without the tag comes back unchanged.
    const Case cases[] = {
        {"[STORE]0012 HDEPTSND TOSTORE=12", "HDEPTSND TOSTORE=12"},
        {"[store]0012 HDEPTSND TOSTORE=12", "[store]0012 HDEPTSND TOSTORE=12"},
        {"[STORE]0012 HQTYSND [X] TOSTORE=12", "HQTYSND"},
        {"[STORE]0012 HDEPTSND TOSTORE=12   ", "HDEPTSND TOSTORE=12"},
        {"[STORE]12", ""},
        {"HDEPTSND TOSTORE=12", "HDEPTSND TOSTORE=12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellTaskList::ApplyStoreRewrite(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST_F(TaskLists, LoadingEdges) {
    pellGlobal::gsTaskListFile = QStringLiteral("EMPTY");
    EXPECT_TRUE(pellTaskList::LoadTaskList());
    // The count is the number of lines less one for the description: no line at all gives -1, a
    // description alone gives 0. Both load as lists, so a caller that loops over tasks has to cope
    // with -1.
    EXPECT_EQ(pellGlobal::giTaskCount, -1);
    EXPECT_EQ(pellTaskList::TaskListDescription(), QString());

    pellGlobal::gsTaskListFile = QStringLiteral("ONLYDESC");
    EXPECT_TRUE(pellTaskList::LoadTaskList());
    EXPECT_EQ(pellGlobal::giTaskCount, 0);
    EXPECT_EQ(pellTaskList::TaskListDescription(), QStringLiteral("Nothing to run"));

    // Found without regard to case; "[STORE]" rewrites the description line too.
    pellGlobal::gsTaskListFile = QStringLiteral("STOREDESC");
    EXPECT_TRUE(pellTaskList::LoadTaskList());
    EXPECT_EQ(pellGlobal::giTaskCount, 1);
    EXPECT_EQ(pellTaskList::TaskListDescription(), QStringLiteral("Store 12 lists"));

    pellGlobal::gsTaskListFile = QStringLiteral("MISSING");
    EXPECT_FALSE(pellTaskList::LoadTaskList());
    EXPECT_EQ(pellGlobal::giTaskCount, 0);
    // After a failed load one empty entry remains, so the tasks of the list loaded before are gone
    // and entry 0, the description, can still be read.
    EXPECT_EQ(pellTaskList::gaTaskLines, QStringList{QString()});

    // A point among the last four characters keeps the name as it is.
    copyFixture(QStringLiteral("ONLYDESC.TSK"), tmp.path(), QStringLiteral("MY.LIST1.TSK"));
    // The last four characters are "IST1", without a point, so .TSK is added and MY.LIST1.TSK is
    // found. For LIST.A they are "ST.A", and the name is used as it stands.
    pellGlobal::gsTaskListFile = QStringLiteral("MY.LIST1");
    EXPECT_TRUE(pellTaskList::LoadTaskList());
    copyFixture(QStringLiteral("ONLYDESC.TSK"), tmp.path(), QStringLiteral("LIST.A"));
    pellGlobal::gsTaskListFile = QStringLiteral("LIST.A");
    EXPECT_TRUE(pellTaskList::LoadTaskList());

    // This reader takes a full path and applies the same store rewrite as a load. An empty file
    // and a missing one both give an empty description, so the result cannot tell them apart.
    EXPECT_EQ(pellTaskList::ReadTaskListDescription(tmp.file(QStringLiteral("storedesc.tsk"))),
              QStringLiteral("Store 12 lists"));
    EXPECT_EQ(pellTaskList::ReadTaskListDescription(tmp.file(QStringLiteral("HUBNIGHT.TSK"))),
              QStringLiteral("Hub nightly send"));
    EXPECT_EQ(pellTaskList::ReadTaskListDescription(tmp.file(QStringLiteral("EMPTY.TSK"))), QString());
    EXPECT_EQ(pellTaskList::ReadTaskListDescription(tmp.file(QStringLiteral("NONE.TSK"))), QString());
}

// A file that cannot be a task list loads nothing and says why: text in which no line ends
// (a file of another kind, one cut short), or a description longer than the 32,767
// characters a line of a list may hold. An empty file, a description alone and a
// description at that length are lists.
TEST_F(TaskLists, AFileThatCannotBeAListLoadsNothingAndSaysWhy) {
    // Exactly the longest description allowed. LONGEST.TSK uses it as it is and loads one task;
    // LONGDESC.TSK has one more character, 32,768, and is refused.
    const QByteArray longest(32767, 'd');
    const struct {
        const char* name;
        QByteArray bytes;
        const char* failure;  // nullptr: a list
        int count;
    } cases[] = {
        {"NOLINE.TSK", QByteArray("Night list HDEPTSND TOSTORE=12"), "Not A Task List: No Line Ends In It", 0},
        {"HUGE.TSK", QByteArray(5 * 1024 * 1024, 'x'), "Not A Task List: No Line Ends In It", 0},
        {"LONGDESC.TSK", longest + "d\r\nHDEPTSND TOSTORE=12\r\n",
         "Not A Task List: Its First Line Holds More Than 32,767 Characters", 0},
        {"LONGEST.TSK", longest + "\r\nHDEPTSND TOSTORE=12\r\n", nullptr, 1},
        {"LFONLY.TSK", QByteArray("Night list\nHDEPTSND TOSTORE=12"), nullptr, 1},
        {"BARE.TSK", QByteArray(""), nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zolTest::writeAll(tmp.file(QLatin1String(c.name)), c.bytes));
        pellGlobal::gsTaskListFile = QLatin1String(c.name);
        EXPECT_EQ(pellTaskList::LoadTaskList(), c.failure == nullptr);
        // The list after a refused one expects an empty text here, so a load that succeeds must
        // also clear the reason left by the load before it.
        EXPECT_EQ(pellTaskList::LoadFailure(), QLatin1String(c.failure ? c.failure : ""));
        EXPECT_EQ(pellGlobal::giTaskCount, c.count);
        if (c.failure) EXPECT_EQ(pellTaskList::gaTaskLines, QStringList{QString()});
    }
    // A missing file says nothing of its own: the caller names it.
    pellGlobal::gsTaskListFile = QStringLiteral("MISSING");
    EXPECT_FALSE(pellTaskList::LoadTaskList());
    EXPECT_EQ(pellTaskList::LoadFailure(), QString());
}

// The definitions are read from the program folder named in the settings. Each test therefore gets
// fresh settings that point to an empty folder of its own and copies or writes there just the
// files it needs. The folder has to be in the settings before taskModuleRef_populate is called.
class TaskDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        pellTaskList::reset();
        ASSERT_TRUE(rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"),
                                             QStringLiteral("ProgramFolder"), program.path()));
    }
    void TearDown() override {
        pellTaskList::reset();
        zolTest::freshSettings();
    }
    zolTest::TempDir program;
};

TEST_F(TaskDefinitions, FaultyFilesLoseOnlyTheirCutBlock) {
    for (const char* n : {"A.TSD", "B.TSD", "C.TSD"}) copyFixture(QLatin1String(n), program.path());
    pellTaskList::taskModuleRef_populate();
    const auto& d = pellTaskList::gaTaskDefinitions;
    // An ASSERT, because the checks below index up to d[4] and would read past the end of a
    // shorter list.
    ASSERT_EQ(d.size(), 5);  // entry 0 and four whole blocks
    EXPECT_EQ(d[0].Module, QString());
    QStringList modules;
    // Starts at 1 since entry 0 is an empty placeholder. Joining group and module also checks that
    // each block carries the group of its own file section.
    for (qsizetype i = 1; i < d.size(); ++i) modules << d[i].Group + QLatin1Char(':') + d[i].Module;
    EXPECT_EQ(modules, (QStringList{QStringLiteral("Hub Send:HDEPTSND"), QStringLiteral("Hub Send:HKITSND"),
                                    QStringLiteral("Store Receive:SDEPTRCV"), QStringLiteral("Store Send:SSALESND")}));
    const TaskDefinitionRecord& dept = d[1];
    EXPECT_EQ(dept.Title, QStringLiteral("Departments"));
    // Options are held by their number in the file, 1 to 12. The key keeps its "=", so it can be
    // compared with or put into a parameter line as it is.
    EXPECT_EQ(dept.OptionKey[1], QStringLiteral("DATAPATH="));
    EXPECT_EQ(dept.OptionLabel[1], QStringLiteral("Data Path"));
    // Tags in either order and in any case; trailing blanks of a value go.
    EXPECT_EQ(dept.OptionKey[3], QStringLiteral("TOSTORE="));
    EXPECT_EQ(dept.OptionLabel[3], QStringLiteral("To Store"));
    // A small "n" declares no option.
    EXPECT_EQ(dept.OptionKey[7], QString());
    EXPECT_EQ(dept.OptionLabel[7], QString());
    EXPECT_EQ(dept.OptionKey[8], QStringLiteral("SENDALL="));
    EXPECT_EQ(dept.OptionLabel[8], QStringLiteral("Send All"));
    EXPECT_EQ(d[3].OptionKey[2], QStringLiteral("IMPORTPATH="));
    EXPECT_EQ(d[4].OptionKey[4], QStringLiteral("DATE="));
}

// A definition naming a code no routine runs is refused at load, with a line saying so;
// the rest of its file still loads. The shipped files load whole.
TEST_F(TaskDefinitions, ADefinitionOfACodeWithoutRoutineIsRefusedWithALine) {
    zolTest::TempDir data;
    // The refusals are written to PELLLOG.ZOL in the data path, so that path has to point to a
    // folder of this test before the definitions are read.
    goDataPath().setDataPath(data.path());
    auto block = [](const QString& code) {
        QString b = "[MODULE]" + code + "\r\n[TITLE]" + code + "\r\n";
        // A block has a fixed shape: module, title and twelve option lines. The number is padded
        // to two digits, giving OP01- to OP12-, with no option declared in them.
        for (int k = 1; k <= 12; ++k) b += QStringLiteral("OP%1-\r\n").arg(k, 2, 10, QLatin1Char('0'));
        return b;
    };
    ASSERT_TRUE(zolTest::writeAll(program.file("X.TSD"), ("[GROUP]Hub Receive\r\n" + block("HCONSRCV") + block("HTKINRCV") +
                                                          block("HNAMERCV") + block("NOSUCH"))
                                                             .toLatin1()));
    pellTaskList::taskModuleRef_populate();
    const auto& d = pellTaskList::gaTaskDefinitions;
    // Of the four blocks only HNAMERCV is kept, next to the empty entry 0. It stands between
    // refused ones, so a refusal must skip just its own block and keep the file's group.
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[1].Module, "HNAMERCV");
    const QString log = QString::fromLatin1(zolTest::readAll(data.file("PELLLOG.ZOL")));
    for (const char* code : {"HCONSRCV", "HTKINRCV", "NOSUCH"})
        EXPECT_TRUE(log.contains(QStringLiteral("PELLPOLL Task Definition [") + code +
                                 QStringLiteral("] Refused: No Routine Runs It (X.TSD)\r\n")))
            << code << log.toStdString();
    // Takes the shared data path away from this test's folder, so that tests run later do not go
    // on using it.
    resetGoDataPath();
}

// A tag in a line over 32,767 characters raised Overflow out of the definitions' reader
// (the task-list editor and the chooser ended there) and out of a list's description
// read from disk. The definitions' line is reported by file and line and its block
// dropped; the description keeps what follows the store number, as a loaded list does.
TEST_F(TaskDefinitions, ALineTooLongForTheTagRuleIsReportedAndTheRestLoads) {
    auto* prompter = new rk_Prompt::ScriptedPrompter;
    // The installed pointer owns the prompter. The raw one is kept only to read the recorded texts
    // and must not be used once the previous prompter is back.
    auto previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
    const QByteArray longTitle = "[TITLE]" + QByteArray(40000, 't');
    QByteArray file = "[GROUP]Hub Send\r\n";
    for (const QByteArray& title : {QByteArray("[TITLE]Departments"), longTitle, QByteArray("[TITLE]Items")}) {
        file += "[MODULE]HDEPTSND\r\n" + title + "\r\n";
        // Twelve lines of blanks are options that declare nothing, yet they must be there to make
        // the block whole.
        for (int k = 1; k <= 12; ++k) file += "    \r\n";
    }
    ASSERT_TRUE(zolTest::writeAll(program.file(QStringLiteral("LONG.TSD")), file));
    pellTaskList::taskModuleRef_populate();
    const auto& d = pellTaskList::gaTaskDefinitions;
    // The first and third blocks remain beside entry 0. The third still has its group, which was
    // given only once at the top, so dropping the middle block must not lose it.
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[1].Title, QStringLiteral("Departments"));
    EXPECT_EQ(d[2].Title, QStringLiteral("Items"));
    EXPECT_EQ(d[2].Group, QStringLiteral("Hub Send"));
    EXPECT_EQ(prompter->texts(),
              QStringList{QDir::toNativeSeparators(program.file(QStringLiteral("LONG.TSD"))) +
                          QStringLiteral(", line 17, cannot be read (Overflow). The line is passed over.")});

    const QString list = program.file(QStringLiteral("LONG.TSK"));
    ASSERT_TRUE(zolTest::writeAll(list, "[STORE]0012 Store twelve " + QByteArray(40000, 'x') + "\r\nHDEPTSND\r\n"));
    const QString description = pellTaskList::ReadTaskListDescription(list);
    EXPECT_TRUE(description.startsWith(QStringLiteral("Store twelve x"))) << description.left(40).toStdString();
    // Puts the earlier prompter back for the tests that follow. The scripted one is given up here,
    // so its texts have to be read before.
    rk_Prompt::install(std::move(previous));
}

TEST_F(TaskDefinitions, NoFilesNoDefinitions) {
    pellTaskList::taskModuleRef_populate();
    // Even with no files the placeholder entry 0 is there, so a count of definitions is the size
    // less one.
    EXPECT_EQ(pellTaskList::gaTaskDefinitions.size(), 1);
}

// The definitions the program ships: every task offered is a dispatcher code with a
// routine, each group is one of the editor's tabs and lies in one file, each code once.
TEST_F(TaskDefinitions, ShippedDefinitionsMatchTheDispatcher) {
    const QString share = zolTest::sourceDir() + QStringLiteral("/share");
    // entryList sorts by name unless told otherwise, so the files can be compared in a fixed
    // order. A definition file added to the folder has to be added to the expected list too.
    const QStringList files = QDir(share).entryList({QStringLiteral("*.TSD")}, QDir::Files);
    EXPECT_EQ(files, (QStringList{QStringLiteral("PLWHRCV.TSD"), QStringLiteral("PLWHSND.TSD"), QStringLiteral("PLWRMT.TSD"),
                                  QStringLiteral("PLWSRCV.TSD"), QStringLiteral("PLWSSND.TSD")}));
    for (const QString& f : files) ASSERT_TRUE(QFile::copy(share + QLatin1Char('/') + f, program.file(f)));
    pellTaskList::taskModuleRef_populate();
    const auto& d = pellTaskList::gaTaskDefinitions;

    QHash<QString, pellTask::RowKind> table;
    for (const pellTask::TaskRow& r : pellTask::TaskTable()) table.insert(QLatin1String(r.code), r.kind);
    const QSet<QString> tabs = {QStringLiteral("Hub Send"), QStringLiteral("Hub Receive"), QStringLiteral("Store Send"),
                                QStringLiteral("Store Receive")};
    QSet<QString> seen;
    QHash<QString, int> groupRuns;
    QString previousGroup;
    int routines = 0;
    for (qsizetype i = 1; i < d.size(); ++i) {
        const TaskDefinitionRecord& t = d[i];
        SCOPED_TRACE(t.Module.toStdString());
        // An ASSERT, because QHash::value returns a default for a missing key and the kind check
        // further down would then judge a row that does not exist.
        ASSERT_TRUE(table.contains(t.Module));
        EXPECT_FALSE(seen.contains(t.Module)) << "defined twice";
        seen.insert(t.Module);
        // Counts how often a group starts, not how many entries it has. Groups in the order A, A,
        // B, A would give A the count 2, which the check after the loop rejects as a group split
        // up.
        if (t.Group != previousGroup) groupRuns[t.Group]++;
        previousGroup = t.Group;
        EXPECT_NE(table.value(t.Module), pellTask::RowKind::NoRoutine) << "offered but does nothing";
        if (tabs.contains(t.Group)) ++routines;
        // No switch of a shipped task asks for a task that has no routine.
        for (int k = 1; k <= 12; ++k)
            EXPECT_FALSE(t.OptionKey[k] == QLatin1String("CONSSALE=") || t.OptionKey[k] == QLatin1String("CONSNAME="))
                << "option " << k << " runs a task with no routine";
        EXPECT_FALSE(t.Title.trimmed().isEmpty());
        for (int k = 1; k <= 12; ++k) {
            // A key without a label, or a label without a key, would be half an option; both are
            // set or both are empty.
            EXPECT_EQ(t.OptionKey[k].isEmpty(), t.OptionLabel[k].isEmpty()) << k;
            if (t.OptionKey[k].isEmpty()) continue;
            EXPECT_TRUE(t.OptionKey[k].endsWith(QLatin1Char('='))) << k;
            EXPECT_EQ(t.OptionKey[k], t.OptionKey[k].toUpper()) << k;
            // Options 1 and 2 are kept for folders, so no other key may stand there.
            if (k <= 2)
                EXPECT_TRUE(t.OptionKey[k] == QLatin1String("DATAPATH=") || t.OptionKey[k] == QLatin1String("EXPORTPATH=") ||
                            t.OptionKey[k] == QLatin1String("IMPORTPATH="))
                    << k;
        }
        // The editor offers one store box and one text box: at most one of each in 3..6.
        int storeOptions = 0, valueOptions = 0;
        for (int k = 3; k <= 6; ++k) {
            if (t.OptionKey[k].isEmpty()) continue;
            if (t.OptionKey[k].contains(QLatin1String("FROMSTORE=")) || t.OptionKey[k].contains(QLatin1String("TOSTORE=")))
                ++storeOptions;
            else
                ++valueOptions;
        }
        EXPECT_LE(storeOptions, 1);
        // These two tasks are exempt from the limit of one text value. PELLSTCP, for one, has
        // HUBPHONE= as option 4 and PORTNUM= as option 5, which already makes two.
        if (t.Module != QLatin1String("PELLSTCP") && t.Module != QLatin1String("PELLANSR")) EXPECT_LE(valueOptions, 1);
    }
    for (auto it = groupRuns.cbegin(); it != groupRuns.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    for (const QString& tab : tabs) EXPECT_TRUE(groupRuns.contains(tab)) << tab.toStdString();
    // Every code with a routine is offered somewhere.
    for (const pellTask::TaskRow& r : pellTask::TaskTable())
        if (r.kind != pellTask::RowKind::NoRoutine) EXPECT_TRUE(seen.contains(QLatin1String(r.code))) << r.code;
    // 106 table rows less the 13 without a routine. As no code is defined twice, this count means
    // the four tabs together offer every code that can run.
    EXPECT_EQ(routines, 93);
    // The TCP task of a store: box 7 opens the address and port boxes, and calling needs the address.
    for (qsizetype i = 1; i < d.size(); ++i)
        if (d[i].Module == QLatin1String("PELLSTCP")) {
            // The option numbers matter here as well as the keys: moving one of these lines within
            // its block would change the box it belongs to.
            EXPECT_EQ(d[i].OptionKey[7], QStringLiteral("CALLHUB="));
            EXPECT_EQ(d[i].OptionKey[4], QStringLiteral("HUBPHONE="));
            EXPECT_EQ(d[i].OptionKey[5], QStringLiteral("PORTNUM="));
        }
}

}  // namespace
