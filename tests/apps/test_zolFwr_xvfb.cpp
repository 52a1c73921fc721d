// The real zolFwr on a virtual X display, keyed from outside with xdotool: a user logs in
// and gets the main window; a user named by /TVSC= without right 105 gets the refusal box
// and a non-zero exit. Screenshots of each step land in the build's tests folder
// (zolFwr_xvfb/*.png). Skipped when Xvfb or xdotool is missing.
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "station/rk_Encryption_Ops.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

// Runs a helper program to its end (bounded); its standard output.
QString tool(const QString& program, const QStringList& args, const QProcessEnvironment& env, int* status = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
    }
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

class zolFwrXvfb : public testing::Test {
protected:
    void SetUp() override {
        for (const char* t : {"Xvfb", "xdotool", "xwd", "xwdtopnm", "pnmtopng"})
            if (QStandardPaths::findExecutable(QLatin1String(t)).isEmpty())
                GTEST_SKIP() << t << " is not installed (scripts/setup installs it); skipped";
        program = zolTest::binaryDir() + "/bin/zolFwr";
        if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "zolFwr is not built: " << program.toStdString();
        zolTest::freshSettings();
        for (const char* d : {"data", "prog"}) QDir(tmp.path()).mkpath(QLatin1String(d));
        data = tmp.file("data");
        prog = tmp.file("prog");
        shots = zolTest::binaryDir() + "/tests/zolFwr_xvfb";
        QDir().mkpath(shots);
        auto set = [](const char* section, const char* key, const QString& v) {
            rk_Registry::SaveSetting(rk_Registry::kZolSettings, QLatin1String(section), QLatin1String(key), v);
        };
        set("DATABASE", "Engine", "SQLITE");
        set("DATABASE", "DBName", "zol.db");
        set("DATABASE", "DATAPATH", data);
        set("DATABASE", "STATION", "1");
        set("PATHS", "ProgramFolder", prog);
        set("PATHS", "SafeFolder", tmp.file("zolsafe"));
        seed();
        startDisplay();
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            if (!xvfb.waitForFinished(5000)) xvfb.kill();
        }
    }

    // Store 12, a manager who may run the program (password "Secret12") and a clerk who may not.
    void seed() {
        ASSERT_TRUE(zolTest::writeAll(data + "/zol.db", QByteArray()));
        M::reset();
        goDataPath().setDataPath(data);
        F::gp_RegisterAll();
        ASSERT_FALSE(F::OpenAllTables());
        zolDBRK_Common::module().reset();
        zolDBRK_Common::gCommonRec.StoreNumber = 12;
        zolDBRK_Common::gCommonRec.MultiStore = "N";
        ASSERT_TRUE(M::DBOperation(F::fwrCommon, opInsert, 0));
        M::reset();
        ASSERT_TRUE(F::OpenAllTables());
        auto user = [](qint32 id, const char* code, bool mayRun, const QString& password) {
            namespace SC = zolDBRK_SalesCodes;
            SC::ClearRecord();
            auto& r = SC::gSalesCodesRec;
            r.UserID = id;
            r.SalesCode = code;
            r.StoreNumber = 12;
            r.FullName = code;
            r.ShortCut = code;
            QString perms(250, 'N');
            if (mayRun) perms[104] = perms[81] = perms[82] = 'Y';
            r.Permissions = perms;
            if (!password.isEmpty()) r.Password = rk_Encryption_Ops::gfv_EncryptToHex(password, SC::PasswordKeyHash());
            ASSERT_TRUE(M::DBOperation(F::fwrSalesCodes, opInsert, 0)) << M::gsDBMessage.toStdString();
        };
        user(101, "MGR", true, "Secret12");
        user(102, "CLERK", false, QString());
        // An incoming and an outgoing transfer for the list.
        auto line = [](const char* id, qint32 uid, const char* from, const char* to, const char* status) {
            zolDBRK_InvtXfer::module().reset();
            auto& x = zolDBRK_InvtXfer::gInvtXferRec;
            x.XferID = id;
            x.InvUID = uid;
            x.FromStore = from;
            x.ToStore = to;
            x.Status = status;
            x.QtyOnXfer = 2;
            x.Issued = "20261201";
            x.SCode = "MGR";
            ASSERT_TRUE(M::DBOperation(F::fwrInvtXfer, opInsert, 0)) << M::gsDBMessage.toStdString();
        };
        line("00004X0003", 1, "3", "12", "R");
        line("00001X0012", 1, "12", "3", "A");
        M::reset();
        resetGoDataPath();
    }

    void startDisplay() {
        display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 400);
        xvfb.start("Xvfb", {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted(5000));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        // Wait until the display answers.
        QElapsedTimer t;
        t.start();
        int status = -1;
        while (t.elapsed() < 10000) {
            tool("xdotool", {"getdisplaygeometry"}, env, &status);
            if (status == 0) break;
            QThread::msleep(100);
        }
        ASSERT_EQ(status, 0) << "Xvfb did not start on " << display.toStdString();
    }

    void start(const QStringList& args) {
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, args);
        ASSERT_TRUE(app.waitForStarted(5000));
    }
    // The id of the first visible window whose name is `name`; "" when none shows within the time.
    QString waitForWindow(const QString& name, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && app.state() != QProcess::NotRunning) {
            const QString id = tool("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"}, env).section('\n', 0, 0);
            if (!id.isEmpty()) return id;
            QThread::msleep(150);
        }
        return {};
    }
    void key(const QString& window, const QStringList& keys) {
        tool("xdotool", QStringList{"key", "--window", window, "--clearmodifiers"} + keys, env);
    }
    void type(const QString& window, const QString& text) {
        tool("xdotool", {"type", "--window", window, "--delay", "40", text}, env);
    }
    void focus(const QString& window) {
        tool("xdotool", {"windowfocus", "--sync", window}, env);
        QThread::msleep(200);
    }
    // The whole screen as a PNG.
    void shot(const QString& name) {
        QThread::msleep(400);  // let the window paint
        const QString xwd = shots + "/" + name + ".xwd";
        tool("xwd", {"-root", "-silent", "-out", xwd}, env);
        QProcess conv;
        conv.setStandardOutputFile(shots + "/" + name + ".png");
        conv.start("sh", {"-c", "xwdtopnm \"$1\" 2>/dev/null | pnmtopng 2>/dev/null", "sh", xwd});
        conv.waitForFinished(15000);
        QFile::remove(xwd);
    }
    int finish(int ms = 20000) {
        if (!app.waitForFinished(ms)) {
            ADD_FAILURE() << "zolFwr did not end";
            app.kill();
            app.waitForFinished(5000);
            return -1;
        }
        output = QString::fromLocal8Bit(app.readAll());
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }
    // Presses Return on a "Printer Error" box when this machine has no printer.
    void passPrinterBox() {
        const QString box = waitForWindow("Printer Error", 3000);
        if (box.isEmpty()) return;
        shot("2-printer-error");
        focus(box);
        key(box, {"Return"});
    }

    zolTest::TempDir tmp;
    QString data, prog, shots, program, display, output;
    QProcess xvfb, app;
    QProcessEnvironment env;
};

TEST_F(zolFwrXvfb, LoginThenTheMainWindowThenExitZero) {
    start({});
    const QString login = waitForWindow("Login: Ferrow");
    ASSERT_FALSE(login.isEmpty()) << "no login window: " << QString::fromLocal8Bit(app.readAll()).toStdString();
    focus(login);
    type(login, "MGR");
    key(login, {"Tab"});
    type(login, "Secret12");
    shot("1-login");
    key(login, {"Return"});
    passPrinterBox();
    const QString main = waitForWindow("Transfer");
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    shot("3-main-window");
    focus(main);
    // New Transfer asks for the two stores.
    key(main, {"alt+n"});
    const QString stores = waitForWindow("Select Stores");
    EXPECT_FALSE(stores.isEmpty()) << "no store selection";
    if (!stores.isEmpty()) {
        QThread::msleep(1000);  // a dialog just mapped takes a moment to take keys
        shot("5-select-stores");
        focus(stores);
        key(stores, {"Escape"});
        QThread::msleep(500);
        focus(main);
    }
    key(main, {"Escape"});
    EXPECT_EQ(finish(), 0) << output.toStdString();
}

TEST_F(zolFwrXvfb, AUserWithoutRight105IsRefused) {
    start({"/TVSC=CLERK"});
    const QString box = waitForWindow("Not Authorized");
    ASSERT_FALSE(box.isEmpty()) << "no refusal box";
    shot("4-not-authorized");
    focus(box);
    key(box, {"Return"});
    const int status = finish();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "it ended by itself";
    EXPECT_TRUE(waitForWindow("Login: Ferrow", 300).isEmpty()) << "no login was shown";
}

}  // namespace
