// The real zolFwr's start at a station, on a virtual X display keyed from outside with
// xdotool: a user named by /TVSC= opens the transfer list only when a user of this store
// who is not locked, and every such start is audited (Login.zol and the login-security
// table); two stations that share one program folder (a network install) each run their
// own copy, and a second copy at a station is refused. Screenshots of the steps land in
// the build's tests folder (zolFwr_station/*.png). Skipped when Xvfb or xdotool is missing.
#include "zolFwrStore.h"
#include "zolProcess.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class zolFwrStation : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        program = zolFwrOnDisplay(why);
        if (program.isEmpty()) GTEST_SKIP() << why.toStdString();
        shots = zolTest::binaryDir() + "/tests/zolFwr_station";
        store.make(tmp, "store12", 12);
        store.open();
        ASSERT_FALSE(HasFailure());
        store.addUser(101, "MGR", true, "Secret12");
        store.addUser(102, "LOCKED", true, "Secret12", "I");
        store.close();
    }

    // zolFwr on its own display (a station's screen) with the settings of `config`.
    void start(zolXvfb& x, const QString& config, const QStringList& args) {
        x.start(shots);
        if (HasFailure()) return;
        x.env().insert("XDG_CONFIG_HOME", config);
        x.startProgram(program, args);
    }
    // The transfer list of a copy started with a known user: no login dialog before it.
    QString mainWindow(zolXvfb& x, const QString& shotName) {
        const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
        EXPECT_FALSE(main.isEmpty()) << "no transfer list (" << x.shownWindows().toStdString() << "): "
                                     << x.output().toStdString();
        if (!main.isEmpty()) x.shot(shotName);
        EXPECT_TRUE(x.windows("Login: Ferrow").isEmpty()) << "the login dialog was shown";
        return main;
    }
    // The login audit's rows, "sales code|result", in order; and the last line of Login.zol.
    QStringList auditRows() {
        return zolTest::sqliteColumn(store.data + "/zol.db",
                                     "SELECT rtrim(SalesCode) || '|' || rtrim(Result) FROM LogInSec ORDER BY ID");
    }
    QString lastLoginLine() {
        const QStringList lines =
            QString::fromLatin1(zolTest::readAll(store.data + "/Login.zol")).split("\r\n", Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

    zolTest::TempDir tmp;
    zolFwrStore store;
    QString program, shots;
};

// /TVSC= names the user a caller has logged in: an unknown or locked user is refused with
// the login's box and audited as a failed login; a known one opens the list, audited.
TEST_F(zolFwrStation, AUserNamedOnTheCommandLineIsLetInOnlyWhenKnownHereAndNotLocked) {
    const struct {
        const char* named;
        const char* box;  // "" : the list opens
        const char* audit;
    } cases[] = {
        {"NOBODY", "Login Failure", "NOBODY|F"},
        {"LOCKED", "Login Failure", "LOCKED|F"},
        {"MGR", "", "MGR|S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        zolXvfb x;
        start(x, store.config, {QString("/TVSC=") + c.named});
        ASSERT_FALSE(HasFailure());
        if (*c.box) {
            const QString box = x.waitForWindow(c.box);
            ASSERT_FALSE(box.isEmpty()) << "no refusal (" << x.shownWindows().toStdString() << "): " << x.output().toStdString();
            x.shot(QString("refused-") + c.named);
            EXPECT_TRUE(x.windows("Transfer").isEmpty()) << "the list opened";
            x.key(box, {"Return"});
            EXPECT_EQ(x.finish(), 5) << x.output().toStdString();
            EXPECT_TRUE(lastLoginLine().endsWith("\tF")) << lastLoginLine().toStdString();
        } else {
            const QString main = mainWindow(x, QString("let-in-") + c.named);
            ASSERT_FALSE(main.isEmpty());
            x.key(main, {"Escape"});
            EXPECT_EQ(x.finish(), 0) << x.output().toStdString();
            EXPECT_TRUE(lastLoginLine().endsWith("\tSucessful")) << lastLoginLine().toStdString();
        }
        const QStringList audit = auditRows();
        ASSERT_FALSE(audit.isEmpty());
        EXPECT_EQ(audit.last(), c.audit);
    }
}

// A data folder the command line names that is not there: one box says which folder
// and what to change (no "ZOL MSDE" box with an error code glued to its text before it),
// and the program ends. A data folder that is a file cannot be written: its own box,
// with the system's reason, and the program ends without opening a table.
TEST_F(zolFwrStation, ADataFolderThatCannotBeUsedIsToldInOneBox) {
    for (const QString& folder : {tmp.file("no-such-folder"), store.data + "/zol.db"}) {
        SCOPED_TRACE(folder.toStdString());
        zolXvfb x;
        start(x, store.config, {"/TVSC=MGR", "/DATAPATH=" + folder});
        ASSERT_FALSE(HasFailure());
        const auto [name, box] = x.waitForAnyWindow({"ZOL MSDE", "Ferrow"});
        ASSERT_EQ(name, "Ferrow") << x.shownWindows().toStdString() << ": " << x.output().toStdString();
        x.shot(QFileInfo(folder).fileName() + "-box", box);
        x.key(box, {"Return"});
        EXPECT_NE(x.finish(), 0) << x.output().toStdString();
        EXPECT_TRUE(x.windows("ZOL MSDE").isEmpty());
    }
}

// Two stations of store 12 run zolFwr from one program folder, each from its own settings
// (its own machine's): both lists open at once. A second copy at station 1 is refused.
TEST_F(zolFwrStation, TwoStationsOfOneProgramFolderEachRunTheirOwnCopy) {
    // Station 2: its own settings folder, the same data and program folders.
    const QString config2 = tmp.file("station2-config");
    QDir().mkpath(config2);
    ASSERT_TRUE(QFile::copy(store.config + "/ZOL Settings.conf", config2 + "/ZOL Settings.conf"));
    QSettings s2(config2 + "/ZOL Settings.conf", QSettings::IniFormat);
    s2.setValue("DATABASE/STATION", "2");
    s2.sync();
    ASSERT_EQ(s2.status(), QSettings::NoError);

    zolXvfb station1, station2;
    start(station1, store.config, {"/TVSC=MGR"});
    const QString main1 = mainWindow(station1, "station1-list");
    ASSERT_FALSE(main1.isEmpty());
    start(station2, config2, {"/TVSC=MGR"});
    const QString main2 = mainWindow(station2, "station2-list");
    ASSERT_FALSE(main2.isEmpty()) << "station 2 did not get its own copy";
    EXPECT_TRUE(station1.running());

    // Station 1 again, while its copy runs: refused before any table opens.
    QString out;
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", store.config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(zolTest::runProgram(program, {"/TVSC=MGR"}, out, env), 4) << out.toStdString();

    station2.key(main2, {"Escape"});
    EXPECT_EQ(station2.finish(), 0) << station2.output().toStdString();
    station1.key(main1, {"Escape"});
    EXPECT_EQ(station1.finish(), 0) << station1.output().toStdString();
}

}  // namespace
