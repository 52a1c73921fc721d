// zolPell's start-up: the command line, the hub decision, the run parameters, the
// restart question and the start-up trace, on a real SQLite database.
#include "common/clsINI_Services.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Shell.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellMain.h"
#include "exchange/pellPollRun.h"
#include "exchange/pellTask.h"
#include "exchange/pellTaskList.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "station/zolDataPath_Ops.h"
#include "station/clsUserLogin.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolUserLogin_Tables.h"
#include "tables/zolDBRK_Station.h"
#include "tables/zolDBRK_Store.h"
#include "exchange/pellTables.h"
#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

namespace {

using pellGlobal::goPoll_Parameter;

// Each test gets its own temporary folders, settings and database, but the program's state lives
// in globals, so set-up and tear-down both reset the modules. The members of this class outlive
// TearDown, which lets those resets run while the folders are still there.
class pellMainTest : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        pellGlobal::Reset();
        pellMain::reset();
        pellPollRun::reset();
        pellTaskList::reset();
        pellTask::gp_ClearRegistrations();
        ZolDBRK_MSDE::reset();
        resetGoDataPath();
        gbHubSite = false;
        for (const char* d : {"data", "prog"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        data = tmp.file("data");
        prog = tmp.file("prog");
        set("PATHS", "ProgramFolder", prog);
        set("PATHS", "SafeFolder", tmp.file("zolsafe"));
        set("DATABASE", "Engine", "SQLITE");
        set("DATABASE", "DBName", "zol.db");
        set("DATABASE", "DATAPATH", data);
        set("DATABASE", "STATION", "2");
        // rk_Prompt owns the prompter once it is installed; the raw pointer is kept to read the
        // boxes shown and must not be used after another prompter takes its place.
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        pellTables::gp_RegisterAll();
    }
    void TearDown() override {
        rk_Shell::gp_ResetCommandLine();
        pellMain::reset();
        pellPollRun::reset();
        ZolDBRK_MSDE::reset();
        if (previous) rk_Prompt::install(std::move(previous));
        pellGlobal::Reset();
        resetGoDataPath();
        gbHubSite = false;
    }
    static void set(const char* section, const char* key, const QString& v) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
    }
    // A database with a Common row (store, MultiStore), this station's row and a Stores row.
    void database(int store, const QString& multiStore) {
        // SQLite takes an empty file as a new database, and writing it again drops the rows of an
        // earlier call. Folder and station are set before the tables are opened.
        ASSERT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        goDataPath().setDataPath(data);
        goDataPath().setStation("2");
        ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = static_cast<qint16>(store);
        zolDBRK_Common::gCommonRec.MultiStore = multiStore;
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblCommon, opInsert, 0));
        zolDBRK_Station::module().reset();
        zolDBRK_Station::gStationRec.Station = 2;
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStation, opInsert, 0));
        zolDBRK_Store::module().reset();
        zolDBRK_Store::gStoreRec.StoreNumber = QString::number(store).rightJustified(4);
        zolDBRK_Store::gStoreRec.Name = "This store";
        ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblStore, opInsert, 0));
        // The records filled above are cleared, so the start-up under test has to read the store
        // and its role from the database rather than find them in memory.
        ZolDBRK_MSDE::reset();
        zolDBRK_Common::module().reset();
        zolDBRK_Store::module().reset();
    }
    void siteRole(const QString& value) {
        clsINI_Services ini;
        ini.File_Name(data + "/ZOL.INI");
        ASSERT_TRUE(ini.WriteData("ZOLPELL", QStringLiteral("MultiStore"), value));
    }
    QStringList traceLines() const {
        return QString::fromLatin1(zolTest::readAll(prog + "/pellErr.txt")).split("\r\n", Qt::SkipEmptyParts);
    }
    QString logText() const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }

    zolTest::TempDir tmp;
    QString data, prog;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;
};

TEST_F(pellMainTest, CommandLineOfTheUnattendedModes) {
    rk_Shell::gp_SetCommandLine("/MODE=UA /TASKFILE=NIGHT.TSK;SALES.TSK /WAITFILE=WAIT.TSK");
    EXPECT_TRUE(pellMain::ParseCommandLine());
    EXPECT_EQ(goPoll_Parameter.Mode, "UA");
    EXPECT_EQ(goPoll_Parameter.TaskFile, "NIGHT.TSK;SALES.TSK");
    EXPECT_EQ(goPoll_Parameter.WaitFile, "WAIT.TSK");
    // No /AUTOEND was given: the unattended mode sets it to Y by itself.
    EXPECT_EQ(goPoll_Parameter.AutoEnd, "Y");
    EXPECT_TRUE(pellMain::IsUnattendedCommandLine("/MODE=UA /TASKFILE=NIGHT.TSK"));
    // The switch name is accepted in lower case too, but its value is not: U counts as unattended
    // and u does not.
    EXPECT_TRUE(pellMain::IsUnattendedCommandLine("/mode=U"));
    EXPECT_FALSE(pellMain::IsUnattendedCommandLine("/MODE=u"));
    EXPECT_FALSE(pellMain::IsUnattendedCommandLine("   "));
}

// The small u is not treated as the unattended U: the task file is still taken, but the wait file
// is dropped and AutoEnd stays empty.
TEST_F(pellMainTest, ALowerCaseModeIsAnyOtherMode) {
    rk_Shell::gp_SetCommandLine("/mode=u /TASKFILE=X.TSK /WAITFILE=W.TSK");
    EXPECT_TRUE(pellMain::ParseCommandLine());
    EXPECT_EQ(goPoll_Parameter.Mode, "u");
    EXPECT_EQ(goPoll_Parameter.TaskFile, "X.TSK");
    EXPECT_EQ(goPoll_Parameter.WaitFile, "");
    EXPECT_EQ(goPoll_Parameter.AutoEnd, "");
    EXPECT_EQ(pellGlobal::RunModeName(), "Applicatiuon Shell Mode");
}

TEST_F(pellMainTest, CommandLineOfTheLaunchModesPAndH) {
    rk_Shell::gp_SetCommandLine("/MODE=P /STATION=3 /STATIONPATH=/srv/sta3 /DATAPATH=/srv/zol /TVSC=JOE "
                                "/AUTOEND=Y /MANUAL=0012 /TASKFILE=IGNORED.TSK");
    // Parsing answers false for mode P. The caller's station, paths, user, /AUTOEND and /MANUAL
    // are taken over, while the task file is left out although one is given.
    EXPECT_FALSE(pellMain::ParseCommandLine());
    EXPECT_EQ(goDataPath().Station(), "3");
    EXPECT_EQ(goDataPath().StationPath(), "/srv/sta3");
    EXPECT_EQ(goDataPath().DataPath(), "/srv/zol");
    EXPECT_EQ(pellMain::gsLoginUserId, "JOE");
    EXPECT_EQ(goUserLogin().UserID(), "JOE");
    EXPECT_EQ(goPoll_Parameter.AutoEnd, "Y");
    EXPECT_EQ(goPoll_Parameter.Manual, "0012");
    EXPECT_EQ(goPoll_Parameter.TaskFile, "");
    EXPECT_EQ(pellGlobal::RunModeName(), "Manual Mode");
}

// One row of the hub table: the inputs from the database and the site-settings file, and the
// decision they must lead to.
struct HubCase {
    int store;
    const char* multiStore;  // the Common row's
    const char* siteRole;    // the site-settings file's ("" none)
    bool hub;
};

// Joins the fixture's folders and database with a HubCase parameter, so SetUp and TearDown run
// anew for each row.
class HubDecision : public pellMainTest, public testing::WithParamInterface<HubCase> {};

TEST_P(HubDecision, FromTheSettingsTheStoreNumberAndTheCommonRow) {
    const HubCase& c = GetParam();
    database(c.store, QString::fromLatin1(c.multiStore));
    if (*c.siteRole) siteRole(QString::fromLatin1(c.siteRole));
    goDataPath().setDataPath(data);
    goDataPath().setStation("2");
    // The database is opened first because the run parameters take the store number and the hub
    // decision from the Common row.
    EXPECT_TRUE(pellMain::OpenDatabase());
    pellMain::InitRunParameters();
    EXPECT_EQ(gbHubSite, c.hub);
    EXPECT_EQ(goPoll_Parameter.Site, c.hub ? "HUB" : "STORE");
    EXPECT_EQ(goPoll_Parameter.Store, QString::number(c.store));
    EXPECT_EQ(goPoll_Parameter.Station, "2");
    EXPECT_EQ(goPoll_Parameter.DataPath, data);
}

// Each way to a hub stands alone: the setting H with N in the Common row, y or H in the Common
// row, and store number 0 with N. The setting must be a capital H, as h leaves store 5 a store,
// while the Common row's y counts in lower case.
INSTANTIATE_TEST_SUITE_P(Cases, HubDecision,
                         testing::Values(HubCase{5, "N", "", false}, HubCase{5, "N", "H", true},
                                         HubCase{5, "N", "h", false}, HubCase{5, "y", "", true},
                                         HubCase{5, "H", "", true}, HubCase{0, "N", "", true}));

// The Common row's H counts in lower case as well: h turns U into UA. A hub by Y is not enough,
// since U then stays U, and UA and B pass through unchanged.
TEST_F(pellMainTest, ModeUBecomesUAOnlyWhereMultiStoreIsH) {
    zolDBRK_Common::gCommonRec.MultiStore = "h";
    EXPECT_EQ(pellMain::AdjustRunMode("U"), "UA");
    zolDBRK_Common::gCommonRec.MultiStore = "Y";
    EXPECT_EQ(pellMain::AdjustRunMode("U"), "U");
    EXPECT_EQ(pellMain::AdjustRunMode("UA"), "UA");
    EXPECT_EQ(pellMain::AdjustRunMode("B"), "B");
    // With no MANUAL entry stored the answer is 2. The 7 stored next is returned at once, so the
    // setting is read at the call and not kept from before.
    EXPECT_EQ(pellMain::GetManualPriors(), 2);
    set("PRIORS", "MANUAL", "7");
    EXPECT_EQ(pellMain::GetManualPriors(), 7);
}

TEST_F(pellMainTest, AnUnattendedStartUpThatCannotReachItsFolderSaysWhyOnStandardError) {
    // The stored data folder is on a server that is down; the safe folder switches the
    // network test on, and nobody answers its question.
    set("DATABASE", "DATAPATH", tmp.file("server/TV"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("zolsafe"));
    rk_Shell::gp_SetCommandLine("/MODE=UA");
    // Installing this prompter destroys the scripted one, because the owner that install returns
    // is dropped here. The raw pointer is therefore set to null, so nothing can reach the dead
    // object.
    rk_Prompt::install(std::make_unique<rk_Prompt::HeadlessPrompter>(&pellMain::UnattendedPromptLine));
    prompter = nullptr;
    testing::internal::CaptureStderr();
    // Main ends with the failure code instead of waiting for someone: the headless prompter takes
    // the box's default, No, and the question reaches standard error before the start-up's own
    // closing line.
    EXPECT_EQ(pellMain::Main(), pellMain::kExitStartupFailed);
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(err.contains("Network Error: Server not found. Check Server and Network Connections.  Retry? "
                             "[shown to no one; its default No taken]"))
        << err.toStdString();
    EXPECT_TRUE(err.contains("Start-up Ended: no usable data folder is set")) << err.toStdString();
    EXPECT_LT(err.indexOf("Retry? [shown to no one"), err.indexOf("Start-up Ended")) << "the reason comes before the end";
    EXPECT_FALSE(QFileInfo::exists(tmp.file("server"))) << "nothing is written into the folder that cannot be reached";
}

TEST_F(pellMainTest, RestartQuestionAnsweredNoEndsTheProgram) {
    goDataPath().setDataPath(data);
    goPoll_Parameter.Mode = "UA";
    goUserLogin().setUserID("JOE");
    // No answer is scripted. The box defaults to No, and the program is then marked as ending,
    // with the cancel logged under the user set above.
    pellMain::ConfirmRestartAfterCancel();
    ASSERT_EQ(prompter->shown.size(), 1u);
    const auto& box = prompter->shown[0];
    EXPECT_EQ(box.title, "Uninterrupted Auto Mode Canceled");
    EXPECT_EQ(box.text, "Do you want to restart Pell in its Batch Mode\rusing the current Station and Data Path settings?");
    EXPECT_EQ(box.buttons, rk_Prompt::Buttons::YesNo);
    EXPECT_EQ(rk_Prompt::defaultAnswer(box), rk_Prompt::Answer::No);
    EXPECT_TRUE(pellMain::ProgramEnding());
    EXPECT_TRUE(logText().contains("PELLPOLL Uninterrupted Auto Mode Canceled by JOE"));
}

// The hooks stand in for the login dialog and the main window, which lets Main run its whole
// start-up without a screen. The trace is compared as a list, so a step added, moved or reworded
// in Main has to be changed here as well.
TEST_F(pellMainTest, InteractiveStartUpTracesEveryStepAfterTheLogin) {
    database(5, "N");
    rk_Shell::gp_SetCommandLine("/MODE=S /TASKFILE=NIGHT.TSK");
    bool shown = false;
    pellMain::Hooks h;
    h.login = [] { return true; };
    h.showMainWindow = [&] { shown = true; };
    pellMain::SetHooks(h);
    // A result of -1 goes with a start-up that came through and showed the main window, as opposed
    // to kExitStartupFailed.
    EXPECT_EQ(pellMain::Main(), -1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(traceLines(), (QStringList{"Logged in True", "Initialize Param", "Open task table", "store NUMBER = 5",
                                         "taskModuleRef_populate", "StoreDefautls_wFile_populate", "Unload frmSplash",
                                         "Show Main"}));
    EXPECT_EQ(rk_Registry::GetSetting(rk_Registry::kZolSettings, "PATHS", "StoreNumber"), "5");
    EXPECT_EQ(goPoll_Parameter.TaskFile, "NIGHT.TSK");
    EXPECT_EQ(goPoll_Parameter.Site, "STORE");
    EXPECT_FALSE(pellMain::ProgramEnding());
    // The copy now running holds the lock.
    QLockFile other(zolDataPath_Ops::gfs_StationLockFile(pellMain::kProgramName));
    // tryLock(0) returns at once instead of waiting for the holder, so a held lock shows as false
    // without a delay.
    EXPECT_FALSE(other.tryLock(0));
}

// No login hook is set. The trace of the interactive start-up begins with the login's result, and
// without a login no trace file is made; the log tells the reason instead.
TEST_F(pellMainTest, WithoutALoginModuleStartUpSaysSoAndWritesNoTrace) {
    database(5, "N");
    rk_Shell::gp_SetCommandLine("/MODE=S /TASKFILE=NIGHT.TSK");
    bool shown = false;
    pellMain::Hooks h;
    h.showMainWindow = [&] { shown = true; };
    pellMain::SetHooks(h);
    EXPECT_EQ(pellMain::Main(), -1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(QFileInfo::exists(prog + "/pellErr.txt"));
    EXPECT_TRUE(logText().contains("PELLPOLL No login module is installed: Pell started without a login"));
}

// The login's answer is traced even when it is a refusal, so the file holds one line although
// start-up stops there and showMainWindow is not called.
TEST_F(pellMainTest, ACancelledLoginEndsTheProgram) {
    database(5, "N");
    rk_Shell::gp_SetCommandLine("/MODE=S");
    bool shown = false;
    pellMain::Hooks h;
    h.login = [] { return false; };
    h.showMainWindow = [&] { shown = true; };
    pellMain::SetHooks(h);
    EXPECT_EQ(pellMain::Main(), pellMain::kExitStartupFailed);
    EXPECT_FALSE(shown);
    EXPECT_EQ(traceLines(), QStringList{"Logged in False"});
    EXPECT_TRUE(pellMain::ProgramEnding());
}

}  // namespace

namespace {

// A user of this store, with the given status ("I" = locked).
void addUser(const QString& data, const QString& code, int store, const QString& status) {
    goDataPath().setDataPath(data);
    goDataPath().setStation("2");
    ASSERT_TRUE(pellDBRK_Interface::OpenAllTables());
    auto& u = zolDBRK_SalesCodes::gSalesCodesRec;
    zolDBRK_SalesCodes::ClearRecord();
    u.UserID = zolDBRK_SalesCodes::NextUserID();
    zolDBRK_SalesCodes::module().setFieldValue(QStringLiteral("SalesCode"), code);
    zolDBRK_SalesCodes::module().setFieldValue(QStringLiteral("ShortCut"), code.left(2));
    zolDBRK_SalesCodes::module().setFieldValue(QStringLiteral("Status"), status);
    u.StoreNumber = static_cast<qint16>(store);
    ASSERT_TRUE(ZolDBRK_MSDE::DBOperation(pellDBRK_Interface::tblSalesCodes, opInsert, 0));
    ZolDBRK_MSDE::reset();
}

// /TVSC= names the user a caller has logged in: the login is skipped for a user of this
// store who is not locked, and the entry is audited; anyone else is refused, audited as a
// failed login, and the program ends without its main window.
TEST_F(pellMainTest, AUserNamedOnTheCommandLineSkipsTheLoginOnlyWhenAnUnlockedUserOfThisStore) {
    // SetUp runs once for the whole table, so each round clears the modules, the log and the audit
    // file itself and builds the database and its users afresh. Without that, the last audit line
    // or a refusal text could come from the round before.
    const struct {
        const char* name;
        const char* named;
        bool opens;
        const char* userId;
        const char* audit;  // the last line of Login.zol, after its date
        const char* why;    // the log's line when refused
    } cases[] = {
        {"SalesCode", "JOE", true, "JOE     ", "Log in ZOL Pell\tSucessful", nullptr},
        {"ShortCut", "JO", true, "JOE     ", "Log in ZOL Pell\tSucessful", nullptr},
        {"OtherStore", "ANN", false, "", "Log in ZOL Pell\tF",
         "The user named on the command line is no user of store 5 [ANN]"},
        {"NoSuchUser", "NOBODY", false, "", "Log in ZOL Pell\tF",
         "The user named on the command line is no user of store 5 [NOBODY]"},
        {"Locked", "LOCKED", false, "", "Log in ZOL Pell\tF", "The user named on the command line is locked [LOCKED]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pellMain::reset();
        pellGlobal::Reset();
        ZolDBRK_MSDE::reset();
        resetGoDataPath();
        QFile::remove(data + "/Login.zol");
        QFile::remove(data + "/PELLLOG.ZOL");
        database(5, "N");
        addUser(data, "JOE", 5, " ");
        addUser(data, "ANN", 9, " ");
        addUser(data, "LOCKED", 5, "I");
        // The helpers above set the data folder and the station; clearing them makes Main find
        // both for itself.
        resetGoDataPath();
        zolUserLogin_Tables::gp_Install(clsUserLogin::Program::Pell);
        QCoreApplication::setApplicationName(QStringLiteral("ZOL Pell"));
        rk_Shell::gp_SetCommandLine("/MODE=P /STATION=2 /DATAPATH=" + data + " /TVSC=" + c.named +
                                    " /MANUAL=12 /AUTOEND=N");
        int logins = 0;
        bool shown = false;
        pellMain::Hooks h;
        // This login would let anyone in, so a refused user who reached the dialog would open the
        // program and fail the checks below.
        h.login = [&] { return ++logins > 0; };
        h.showMainWindow = [&] { shown = true; };
        pellMain::SetHooks(h);
        EXPECT_EQ(pellMain::Main(), c.opens ? -1 : pellMain::kExitStartupFailed);
        EXPECT_EQ(shown, c.opens);
        EXPECT_EQ(logins, 0) << "the dialog is never shown";
        EXPECT_FALSE(QFileInfo::exists(prog + "/pellErr.txt"));
        // JO comes back as the full code it belongs to, and the user ID is filled with blanks to
        // eight places. After a refusal it is empty.
        EXPECT_EQ(goUserLogin().UserID(), c.userId);
        const QStringList audit = QString::fromLatin1(zolTest::readAll(data + "/Login.zol")).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_FALSE(audit.isEmpty());
        // The first tab-separated field is the date. Taking the section from field 1 on keeps all
        // the rest, including the tab before the F or the success text.
        EXPECT_EQ(audit.last().section('\t', 1), c.audit);
        if (c.opens) {
            EXPECT_EQ(goPoll_Parameter.Manual, "12");
            EXPECT_EQ(pellGlobal::RunModeName(), "Manual Mode");
        } else {
            EXPECT_TRUE(logText().contains(c.why)) << logText().toStdString();
            EXPECT_EQ(prompter->shown.size(), 1u);
        }
        prompter->shown.clear();
        ZolDBRK_MSDE::reset();
    }
    // The login object outlives this test, so its tables are taken away again and later tests do
    // not start with them.
    goUserLogin().setTables(nullptr);
}

}  // namespace

namespace {

// Batch mode (no command line) shows the splash before the login and unloads it before
// the main window; a start-up that ends at the login unloads it too.
TEST_F(pellMainTest, BatchModeShowsTheSplashUntilTheMainWindow) {
    database(5, "N");
    // A command line of blanks counts as none, which gives mode B.
    rk_Shell::gp_SetCommandLine("  ");
    for (bool loggedIn : {true, false}) {
        SCOPED_TRACE(loggedIn ? "logged in" : "login cancelled");
        pellMain::reset();
        QStringList order;
        pellMain::Hooks h;
        h.showSplash = [&] { order << "splash"; };
        h.unloadSplash = [&] { order << "unload"; };
        h.login = [&] { order << "login"; return loggedIn; };
        h.showMainWindow = [&] { order << "main"; };
        // The lambdas hold references to this round's order and loggedIn. The hooks must be set
        // anew before Main runs, since those of the round before point at variables that are gone.
        pellMain::SetHooks(h);
        pellMain::Main();
        EXPECT_EQ(goPoll_Parameter.Mode, "B");
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(order.first(), "splash");
        EXPECT_EQ(order.count("splash"), 1);
        EXPECT_TRUE(order.contains("unload"));
        if (loggedIn) EXPECT_EQ(order, (QStringList{"splash", "login", "unload", "main"}));
        else EXPECT_FALSE(order.contains("main"));
    }
}

}  // namespace
