// The real zolFwr on a virtual X display, keyed from outside with xdotool: a user logs in
// and gets the main window; a user named by /TVSC= without right 105 gets the refusal box
// and a non-zero exit. Screenshots of each step land in the build's tests folder
// (zolFwr_xvfb/*.png). Skipped when Xvfb or xdotool is missing.
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolFwrStore.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;

class zolFwrXvfb : public testing::Test {
protected:
    void SetUp() override {
        if (const QString t = zolXvfb::missingTool(); !t.isEmpty())
            GTEST_SKIP() << t.toStdString() << " is not installed (scripts/setup installs it); skipped";
        program = zolTest::binaryDir() + "/bin/zolFwr";
        if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "zolFwr is not built: " << program.toStdString();
        zolTest::freshSettings();
        store.make(tmp, "data", 12);
        seed();
        x.start(zolTest::binaryDir() + "/tests/zolFwr_xvfb");
    }

    // Store 12, a manager who may run the program (password "Secret12") and a clerk who may not.
    void seed() {
        store.open();
        store.addUser(101, "MGR", true, "Secret12");
        store.addUser(102, "CLERK", false, QString());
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
        store.close();
    }

    void start(const QStringList& args) { x.startProgram(program, args); }
    QString waitForWindow(const QString& name, int ms = zolXvfb::kGuardMs) { return x.waitForWindow(name, ms); }
    void key(const QString& window, const QStringList& keys) { x.key(window, keys); }
    void type(const QString& window, const QString& text) { x.type(window, text); }
    void shot(const QString& name) { x.shot(name); }
    int finish(int ms = zolXvfb::kGuardMs) {
        const int status = x.finish(ms);
        output = x.output();
        return status;
    }

    zolTest::TempDir tmp;
    zolFwrStore store;
    QString program, output;
    zolXvfb x;
};

TEST_F(zolFwrXvfb, LoginThenTheMainWindowThenExitZero) {
    start({});
    const QString login = waitForWindow("Login: Ferrow");
    ASSERT_FALSE(login.isEmpty()) << "no login window: " << x.output().toStdString();
    type(login, "MGR");
    key(login, {"Tab"});
    type(login, "Secret12");
    shot("1-login");
    key(login, {"Return"});
    // A machine without a printer says so once, before the main window.
    const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
    ASSERT_FALSE(main.isEmpty()) << "no main window";
    shot("3-main-window");
    // New Transfer asks for the two stores.
    key(main, {"alt+n"});
    const QString stores = waitForWindow("Select Stores");
    EXPECT_FALSE(stores.isEmpty()) << "no store selection";
    if (!stores.isEmpty()) {
        x.shot("5-select-stores", stores);
        key(stores, {"Escape"});
        EXPECT_TRUE(x.waitForNoWindow("Select Stores")) << "Esc left the store selection open";
    }
    key(main, {"Escape"});
    EXPECT_EQ(finish(), 0) << output.toStdString();
}

TEST_F(zolFwrXvfb, AUserWithoutRight105IsRefused) {
    start({"/TVSC=CLERK"});
    const QString box = waitForWindow("Not Authorized");
    ASSERT_FALSE(box.isEmpty()) << "no refusal box";
    shot("4-not-authorized");
    key(box, {"Return"});
    const int status = finish();
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "it ended by itself";
    EXPECT_TRUE(waitForWindow("Login: Ferrow", 300).isEmpty()) << "no login was shown";
}

}  // namespace
