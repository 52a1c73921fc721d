// A new site's first days, on the real zolPell and SQLite data folders made as the main
// job makes them: the tables are created at a first start with no company record, then
// the record is written (hub store 1, store 12) and the site is started again. The
// seeded ADMIN must then be a user of the site's own store: a person logs in through the
// real login window (on a virtual X display, keyed with xdotool) with an empty password
// and is asked for a new one; the store's whole upload of its users is accepted at the
// hub; and a user named on the command line (/TVSC=) opens the main window only when it
// is an unlocked user of the store, audited as a login. The window tests are skipped when
// Xvfb or xdotool is missing.
#include "common/rk_Registry.h"
#include "zolProcess.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class zolPellFirstRun : public testing::Test {
protected:
    void SetUp() override {
        zolTest::freshSettings();
        for (const char* d : {"prog", "hub", "store"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        prog = tmp.file("prog");
        hub = tmp.file("hub");
        store = tmp.file("store");
        // The users the installation seeds, beside the program as the main job puts them.
        ASSERT_TRUE(QFile::copy(zolTest::sourceDir() + "/share/DefaultSalesCodes.txt", prog + "/DefaultSalesCodes.txt"));
        set("DATABASE", "Engine", "SQLITE");
        set("DATABASE", "DBName", "zol.db");
        set("DATABASE", "STATION", "1");
        set("PATHS", "ProgramFolder", prog);
        set("PATHS", "SafeFolder", tmp.file("zolsafe"));
        makeSite(hub, 1, "H");
        makeSite(store, 12, "N");
    }

    static void set(const char* section, const char* key, const QString& v) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
    }

    // The main job's order: an empty database started once (every table made, the users
    // seeded while there is no company record), then the company record and the Stores
    // rows written, then started again as the site it now is.
    void makeSite(const QString& data, int number, const char* multiStore) {
        ASSERT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        ASSERT_TRUE(zolTest::writeAll(data + "/NEW.TSK", "Create the tables\r\n"));
        run(data, "NEW.TSK");
        ASSERT_FALSE(sql(data, "SELECT name FROM sqlite_master WHERE name = 'SalesCode'").isEmpty())
            << output.toStdString() << logOf(data).toStdString();
        sql(data, "DELETE FROM COMMON");
        sql(data, QStringLiteral("INSERT INTO COMMON (DupID, Cname, StoreNumber, MultiStore, MaxStations) "
                                 "VALUES ('1', 'Site', %1, '%2', 0)")
                      .arg(number)
                      .arg(QLatin1String(multiStore)));
        sql(data, "INSERT INTO Stores (StoreNumber, Name, PollDays, MaxTrys, Attempts, Hub, Port, PollMethod) VALUES "
                  "('   1', 'Head office', 'Su Mo Tu We Th Fr Sa', 3, 0, 1, 0, 'S'), "
                  "('  12', 'Store twelve', 'Su Mo Tu We Th Fr Sa', 3, 0, 0, 0, 'S')");
        // The demo's sites make a first login set a password.
        ASSERT_TRUE(zolTest::writeAll(data + "/ZOL.INI", "[DISPLAY]\r\nStrong Security Password required=Yes\r\n"));
        run(data, "NEW.TSK");
    }
    // zolPell unattended (automatic) at a site with a task list; its exit status.
    int run(const QString& data, const QString& list) {
        set("DATABASE", "DATAPATH", data);
        QFile::remove(data + "/PELLLOG.ZOL");
        return zolTest::runProgram(zolTest::zolPellProgram(),
                                   {"/MODE=UA", "/TASKFILE=" + list, "/DATAPATH=" + data, "/STATION=1"}, output);
    }
    // One statement on a site's database (a query's first column as text), with no
    // connection of this process left open while zolPell runs.
    QStringList sql(const QString& data, const QString& statement) {
        return zolTest::sqliteColumn(data + "/zol.db", statement);
    }
    QString logOf(const QString& data) const { return QString::fromLatin1(zolTest::readAll(data + "/PELLLOG.ZOL")); }
    // The status texts of the site's login audit, in order.
    QStringList audit(const QString& data) const {
        QStringList out;
        for (const QString& l : QString::fromLatin1(zolTest::readAll(data + "/Login.zol")).split("\r\n", Qt::SkipEmptyParts))
            out << l.section('\t', 1);
        return out;
    }

    zolTest::TempDir tmp;
    QString prog, hub, store, output;
};

TEST_F(zolPellFirstRun, EverySeededUserBelongsToTheSitesOwnStore) {
    EXPECT_EQ(sql(hub, "SELECT SalesCode || ':' || StoreNumber FROM SalesCode"), QStringList{"ADMIN:1"});
    EXPECT_EQ(sql(store, "SELECT SalesCode || ':' || StoreNumber FROM SalesCode"), QStringList{"ADMIN:12"});
}

// Store 12 sends every user it has; the hub takes them all as store 12's and the night
// ends well at both ends.
TEST_F(zolPellFirstRun, TheStoresWholeUploadOfItsUsersIsAcceptedAtTheHub) {
    QDir(tmp.path()).mkpath("incoming");
    const QString incoming = tmp.file("incoming");
    ASSERT_TRUE(zolTest::writeAll(store + "/SEND.TSK", ("Send the users\r\nSCODESND FROMSTORE=12 EXPORTPATH=" + incoming +
                                                        "\r\n").toLatin1()));
    EXPECT_EQ(run(store, "SEND.TSK"), 0) << logOf(store).toStdString();
    EXPECT_TRUE(QFileInfo::exists(incoming + "/STSC0012.ZIP"));
    ASSERT_TRUE(zolTest::writeAll(hub + "/RECEIVE.TSK",
                                  ("Receive the users\r\nHCODERCV IMPORTPATH=" + incoming + "\r\n").toLatin1()));
    EXPECT_EQ(run(hub, "RECEIVE.TSK"), 0) << logOf(hub).toStdString();
    EXPECT_FALSE(logOf(hub).contains("another store")) << logOf(hub).toStdString();
    EXPECT_TRUE(logOf(hub).contains("Store #12 Sales Codes Imported")) << logOf(hub).toStdString();
    EXPECT_EQ(QDir(incoming).entryList({"*.ERROR*"}, QDir::Files), QStringList{});
    EXPECT_EQ(sql(hub, "SELECT SalesCode || ':' || StoreNumber FROM SalesCode ORDER BY StoreNumber"),
              (QStringList{"ADMIN:1", "ADMIN:12"}));
}

class zolPellFirstRunWindow : public zolPellFirstRun {
protected:
    void SetUp() override {
        if (const QString t = zolXvfb::missingTool(); !t.isEmpty())
            GTEST_SKIP() << t.toStdString() << " is not installed (scripts/setup installs it); skipped";
        zolPellFirstRun::SetUp();
        x.start(zolTest::binaryDir() + "/tests/zolPell_firstRun");
    }
    // The main window's caption: the program's name and its version.
    static QString mainWindow() { return QStringLiteral("ZOL Pell [0-9]+\\.[0-9]+\\.[0-9]+"); }

    zolXvfb x;
};

// The README's first login: ADMIN, an empty password, a new password asked for at once,
// then the main window; at the hub and at the store. "Reset Password" is keyed both ways
// a person does it: Tab to the second box and Tab, Space on Accept (the hub); or Enter
// after each box, which moves on to Accept, and Enter again on Accept (the store).
TEST_F(zolPellFirstRunWindow, AdminLogsInWithAnEmptyPasswordAndSetsANewOneAtTheHubAndAtTheStore) {
    const QStringList tabKeys[] = {{"Tab"}, {"Tab", "space"}}, enterKeys[] = {{"Return"}, {"Return", "Return"}};
    for (const auto& [name, data, number, keys] :
         {std::tuple{"hub", hub, 1, tabKeys}, std::tuple{"store", store, 12, enterKeys}}) {
        SCOPED_TRACE(name);
        set("DATABASE", "DATAPATH", data);
        x.startProgram(zolTest::zolPellProgram(), {});
        const QString login = x.waitForWindow("Login: ZOL Pell");
        ASSERT_FALSE(login.isEmpty()) << "no login window: " << x.output().toStdString();
        x.key(login, {"ctrl+a", "BackSpace"});
        x.type(login, "ADMIN");
        x.shot(QStringLiteral("%1-1-login").arg(name));
        // Enter moves to the empty password box; with no password, Alt+A accepts.
        x.key(login, {"Return", "alt+a"});
        EXPECT_TRUE(x.waitForWindow("Validation", 1500).isEmpty()) << "the login refused ADMIN";
        const QString ask = x.waitForWindow("Log In Password required");
        ASSERT_FALSE(ask.isEmpty()) << "no question for a new password";
        x.shot(QStringLiteral("%1-2-password-required").arg(name), ask);
        x.key(ask, {"Return"});
        const QString reset = x.waitForWindow("Reset Password");
        ASSERT_FALSE(reset.isEmpty()) << "no new-password window";
        x.type(reset, "Demo2026pw");
        x.key(reset, keys[0]);
        x.type(reset, "Demo2026pw");
        x.shot(QStringLiteral("%1-3-new-password").arg(name), reset);
        x.key(reset, keys[1]);
        const QString main = x.waitForWindow(mainWindow());
        EXPECT_FALSE(main.isEmpty()) << "no main window after the new password";
        if (!main.isEmpty()) x.shot(QStringLiteral("%1-4-main-window").arg(name));
        x.stopProgram();
        EXPECT_EQ(sql(data, QStringLiteral("SELECT StoreNumber FROM SalesCode WHERE SalesCode = 'ADMIN' AND "
                                           "rtrim(Password) <> ''")),
                  QStringList{QString::number(number)})
            << "the new password is ADMIN's at the site's store";
        EXPECT_EQ(audit(data).value(audit(data).size() - 1), "Password Change\tSucessful");
    }
}

// /MODE=P /TVSC=<user>: the main window without the login for a user of this store, with
// the entry in the login audit; anyone else is refused with a box and a non-zero exit.
TEST_F(zolPellFirstRunWindow, AUserNamedOnTheCommandLineMustBeAUserOfThisStore) {
    const QStringList args{"/MODE=P", "/STATION=1", "/DATAPATH=" + store};
    set("DATABASE", "DATAPATH", store);
    x.startProgram(zolTest::zolPellProgram(), args + QStringList{"/TVSC=NOBODY"});
    const QString box = x.waitForWindow("Login Failure");
    ASSERT_FALSE(box.isEmpty()) << "no refusal: " << x.output().toStdString();
    x.shot("tvsc-1-refused", box);
    EXPECT_TRUE(x.windows(mainWindow()).isEmpty());
    x.key(box, {"Return"});
    EXPECT_EQ(x.finish(), 3);
    EXPECT_EQ(audit(store).value(audit(store).size() - 1), "Log in ZOL Pell\tF");
    EXPECT_TRUE(logOf(store).contains("The user named on the command line is no user of store 12 [NOBODY]"));

    x.startProgram(zolTest::zolPellProgram(), args + QStringList{"/TVSC=ADMIN"});
    const QString main = x.waitForWindow(mainWindow());
    ASSERT_FALSE(main.isEmpty()) << "no main window: " << x.output().toStdString();
    EXPECT_TRUE(x.windows("Login: ZOL Pell").isEmpty()) << "the login was shown";
    x.shot("tvsc-2-main-window");
    x.stopProgram();
    EXPECT_EQ(audit(store).value(audit(store).size() - 1), "Log in ZOL Pell\tSucessful");
}

}  // namespace
