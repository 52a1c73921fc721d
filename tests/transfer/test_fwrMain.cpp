// zolFwr's start-up in process, one case per row: the command line, the login (scripted),
// the rights check, the hub decision, the site switch and the marker file, on SQLite.
#include "fwrFixture.h"

#include "common/clsINI_Services.h"
#include "transfer/fwrOptions.h"

#include "common/rk_SingleInstance.h"

#include <QLockFile>

namespace {

using namespace fwrTest;

struct StartCase {
    const char* name;
    int store = 12;
    const char* commonMulti = " ";  // COMMON's MultiStore
    const char* iniMulti = "";      // ZOL.INI [ZOLPELL] MultiStore ("" none)
    const char* iniSwitch = "";     // ZOL.INI [ZOLPELL] SiteSwitch ("" none)
    const char* commandLine = "/TVSC=CLERK";
    std::vector<int> rights = {105};  // CLERK's rights; {} for no row at all
    bool locked = false;              // CLERK's row is locked ("I")
    const char* loginAs = "";         // the scripted login's user ("" cancels)
    bool badDataPath = false;         // the stored data folder does not exist
    bool brokenTable = false;         // the vendor table cannot be opened (a view over a table gone)
    bool storedElsewhere = false;     // the stored data folder is another site's ("%DATA%" names ours)
    const char* marker = "";          // a file made in the program folder
    // What start-up ends with.
    int status = -1;                  // -1: the main window is shown
    const char* box = "";             // the box's text ("" none)
    const char* boxTitle = "Not Authorized";
    const char* audit = "";           // the login audit's last row, "sales code|result" ("" none)
    bool hub = false, siteSwitch = false, alpha = false, vrb = false, edit = false, receive = false;
    bool loginShown = false;
};

const StartCase kCases[] = {
    // A user named by /TVSC= is let in only as zolPell lets one in: a user of this store
    // who is not locked, and the entry audited as a login.
    {.name = "NamedUserUnknownHereIsRefused", .rights = {}, .status = fwrMain::kExitNoLogin,
     .box = "The user named on the command line (CLERK) is not a user of this store. Application will be closed",
     .boxTitle = "Login Failure", .audit = "CLERK|F"},
    {.name = "NamedUserOfAnotherStoreIsRefused", .commandLine = "/TVSC=OTHER", .status = fwrMain::kExitNoLogin,
     .box = "The user named on the command line (OTHER) is not a user of this store. Application will be closed",
     .boxTitle = "Login Failure", .audit = "OTHER|F"},
    {.name = "NamedUserLockedIsRefused", .locked = true, .status = fwrMain::kExitNoLogin,
     .box = "You have been locked due to log in Failure. Application will be closed", .boxTitle = "Login Failure",
     .audit = "CLERK|F"},
    {.name = "NamedUserKnownIsAuditedAsALogin", .audit = "CLERK|S"},
    {.name = "UserWithoutRight105", .rights = {82, 83}, .status = fwrMain::kExitNotAuthorized,
     .box = "CLERK is not authorized to run this module.", .audit = "CLERK|S"},
    {.name = "TvscMatchedInAnyCase", .commandLine = "/tvsc=CLERK /X=1", .rights = {105, 82}, .edit = true},
    {.name = "Right83Receives", .rights = {105, 83}, .receive = true},
    {.name = "Store0IsTheHub", .store = 0, .hub = true},
    {.name = "CommonHIsTheHub", .commonMulti = "h", .hub = true},
    {.name = "SiteRoleYIsTheHub", .iniMulti = "Y", .hub = true},
    {.name = "CommonYIsNotTheHub", .commonMulti = "Y", .hub = false},
    {.name = "QrtYLowerCaseSwitches", .commandLine = "/TVSC=CLERK /qrt=y", .siteSwitch = true, .alpha = true},
    {.name = "QrtYesDoesNot", .commandLine = "/TVSC=CLERK /QRT=YES"},
    {.name = "SiteSwitchInZolIni", .iniSwitch = "Y", .siteSwitch = true, .alpha = true},
    {.name = "VrbMarkerInAnyCase", .marker = "vrb.set", .alpha = true, .vrb = true},
    {.name = "CommandLineFoldersOverTheStoredOnes", .commandLine = "/TVSC=CLERK /DATAPATH=%DATA% /STATION=7",
     .storedElsewhere = true},
    {.name = "ATableThatDoesNotOpenSkipsTheLogin", .commandLine = "", .brokenTable = true,
     .status = fwrMain::kExitNotAuthorized, .box = " is not authorized to run this module."},
    {.name = "LoginGivesTheUser", .commandLine = "", .loginAs = "CLERK", .loginShown = true},
    {.name = "LoginCancelledEnds", .commandLine = "", .status = fwrMain::kExitNoLogin, .loginShown = true},
    {.name = "FailedDataPathEndsAfterAGoodLogin", .commandLine = "", .loginAs = "CLERK", .badDataPath = true,
     .status = fwrMain::kExitNoLogin, .loginShown = true},
};

std::string caseName(const testing::TestParamInfo<StartCase>& info) { return info.param.name; }

class FwrStartup : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override { site.setUp(QStringLiteral("SQLITE")); }
    void TearDown() override { site.tearDown(); }

    // The database of the case: its COMMON row and (unless the case has none) CLERK's row.
    void prepare(const StartCase& c) {
        site.seedCommon(c.store, QLatin1String(c.commonMulti));
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        if (!c.rights.empty()) {
            QString perms(250, QLatin1Char('N'));
            for (int r : c.rights) perms[r - 1] = QLatin1Char('Y');
            site.addUser(QStringLiteral("CLERK"), c.store, perms, c.locked ? QStringLiteral("I") : QString());
        }
        // A user of another store only.
        site.addUser(QStringLiteral("OTHER"), c.store + 1, Site::rights({105, 82, 83}));
        if (c.brokenTable) {
            QSqlQuery q(M::goConnection());
            ASSERT_TRUE(q.exec("DROP TABLE VENDOR"));
            ASSERT_TRUE(q.exec("CREATE VIEW VENDOR AS SELECT * FROM gone"));
        }
        M::reset();
        zolDBRK_Common::module().reset();
        zolDBRK_SalesCodes::module().reset();
        fwrGlobal::reset();
        resetGoDataPath();
        clsINI_Services ini;
        ini.File_Name(site.data + "/ZOL.INI");
        if (*c.iniMulti) ASSERT_TRUE(ini.WriteData("ZOLPELL", "MultiStore", QLatin1String(c.iniMulti)));
        if (*c.iniSwitch) ASSERT_TRUE(ini.WriteData("ZOLPELL", "SiteSwitch", QLatin1String(c.iniSwitch)));
        if (*c.marker) ASSERT_TRUE(zolTest::writeAll(site.prog + "/" + QLatin1String(c.marker), "x"));
        if (c.badDataPath) {
            Site::set("DATABASE", "DATAPATH", site.dir.file("gone"));
            // The database is still found: its name is a whole path.
            Site::set("DATABASE", "DBName", site.data + "/zol.db");
        }
        if (c.storedElsewhere) {
            // Another site's folder, whose database has no company row: start-up would end there.
            QDir(site.dir.path()).mkpath("other");
            ASSERT_TRUE(zolTest::writeAll(site.dir.file("other") + "/zol.db", QByteArray()));
            Site::set("DATABASE", "DATAPATH", site.dir.file("other"));
        }
        rk_Shell::gp_SetCommandLine(QString::fromLatin1(c.commandLine).replace("%DATA%", site.data));
    }

    Site site;
};

TEST_P(FwrStartup, Case) {
    const StartCase& c = GetParam();
    prepare(c);
    if (HasFatalFailure()) return;
    bool loginShown = false;
    fwrMain::Hooks h;
    h.login = [&] {
        loginShown = true;
        if (!*c.loginAs) return false;
        goUserLogin().setUserID(QLatin1String(c.loginAs));
        return true;
    };
    bool mainShown = false;
    h.showMainWindow = [&] { mainShown = true; };
    fwrMain::SetHooks(h);

    const int status = fwrMain::Main();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(mainShown, c.status == -1);
    EXPECT_EQ(loginShown, c.loginShown);
    if (c.status > 0) EXPECT_TRUE(fwrMain::ProgramEnding());
    if (*c.box) {
        // The last box (a table that does not open has had the engine's own boxes before).
        ASSERT_FALSE(site.prompter->shown.empty());
        if (!c.brokenTable) EXPECT_EQ(site.prompter->shown.size(), 1u);
        EXPECT_EQ(site.prompter->shown.back().text, QLatin1String(c.box));
        EXPECT_EQ(site.prompter->shown.back().title, QLatin1String(c.boxTitle));
    } else if (c.status == -1) {
        EXPECT_TRUE(site.prompter->shown.empty()) << site.prompter->texts().join('|').toStdString();
    }
    if (*c.audit) {
        QSqlQuery q(M::goConnection());
        ASSERT_TRUE(q.exec("SELECT SalesCode, Result FROM LogInSec ORDER BY ID DESC"));
        ASSERT_TRUE(q.next()) << "no login audit row";
        EXPECT_EQ(q.value(0).toString().trimmed() + "|" + q.value(1).toString().trimmed(), QLatin1String(c.audit));
        const QStringList file = QString::fromLatin1(zolTest::readAll(site.data + "/Login.zol")).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_FALSE(file.isEmpty());
        const bool in = QLatin1String(c.audit).endsWith(QLatin1String("|S"));
        EXPECT_TRUE(file.last().endsWith(in ? QStringLiteral("\tSucessful") : QStringLiteral("\tF")))
            << file.last().toStdString();
    }
    if (c.status != -1) return;
    EXPECT_EQ(gsUserID.trimmed(), "CLERK");
    EXPECT_EQ(gbHubSite, c.hub);
    EXPECT_EQ(fwrGlobal::gbSiteSwitch, c.siteSwitch);
    EXPECT_EQ(fwrGlobal::gbAlphaItemCodes, c.alpha);
    EXPECT_EQ(fwrGlobal::gbVrbMarker, c.vrb);
    EXPECT_EQ(fwrGlobal::gbMayEditTransfers, c.edit);
    EXPECT_EQ(fwrGlobal::gbMayReceive, c.receive);
    EXPECT_FALSE(fwrGlobal::gbStorePathsDefined);
    EXPECT_EQ(fwrGlobal::gsSourceStore, QString::number(c.store));
    EXPECT_EQ(goDataPath().DataPath(), site.data);
    if (c.storedElsewhere) EXPECT_EQ(goDataPath().Station(), "7");
}

INSTANTIATE_TEST_SUITE_P(Cases, FwrStartup, testing::ValuesIn(kCases), caseName);

class FwrStartupOther : public FwrStartup {};

TEST_F(FwrStartupOther, ASecondCopyIsRefusedBeforeTheTablesOpen) {
    StartCase c{.name = "x"};
    prepare(c);
    QLockFile first(rk_SingleInstance::StationLockPath(site.prog, "zolFwr", site.data, "2"));
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(fwrMain::Main(), fwrMain::kExitAlreadyRunning);
    EXPECT_EQ(fwrGlobal::gsSourceStore, "") << "no table was opened";
}

TEST_F(FwrStartupOther, HasRightFillsAnEmptyUserAndReadsTheTableEachTime) {
    StartCase c{.name = "x", .rights = {105, 82}};
    prepare(c);
    goDataPath().setDataPath(site.data);
    ASSERT_TRUE(F::OpenAllTables());
    gsUserID = "CLERK";
    QString user;
    EXPECT_TRUE(zolDBRK_SalesCodes::HasRight(82, user));
    EXPECT_EQ(user, "CLERK");
    EXPECT_FALSE(zolDBRK_SalesCodes::HasRight(83, user));
    EXPECT_FALSE(zolDBRK_SalesCodes::HasRight(251, user)) << "beyond the text";
    EXPECT_FALSE(zolDBRK_SalesCodes::HasRight(0, user));
    // Another store's row does not count.
    zolDBRK_SalesCodes::LoadUserRights(0, "CLERK", "13");
    EXPECT_EQ(zolDBRK_SalesCodes::gsUserRights, QString(250, QLatin1Char('N')));
    zolDBRK_SalesCodes::LoadUserRights(0, "CLERK", "12");
    EXPECT_EQ(zolDBRK_SalesCodes::gsUserRights.size(), 250);
    EXPECT_EQ(zolDBRK_SalesCodes::gsUserRights.count(QLatin1Char('Y')), 2);
}

TEST_F(FwrStartupOther, OptionsLiveUnderTheProgramsOwnName) {
    EXPECT_EQ(fwrOptions::GetOption("TransferType"), "0");
    EXPECT_TRUE(fwrOptions::SaveOption("TransferType", 3));
    EXPECT_TRUE(fwrOptions::SaveOption("UpdateHubQOH", true));
    EXPECT_EQ(fwrOptions::GetOption("TransferType"), "3");
    EXPECT_EQ(fwrOptions::GetOption("UpdateHubQOH"), "True");
    EXPECT_EQ(rk_Registry::GetSetting("zolFWR", "OPTIONS", "UpdateHubQOH"), "True");
}

}  // namespace
