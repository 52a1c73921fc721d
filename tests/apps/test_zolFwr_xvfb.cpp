// The real zolFwr on a virtual X display, keyed from outside with xdotool: a user logs in
// and gets the main window; every window the list and the editor open reads on the screen;
// a user named by /TVSC= without right 105 gets the refusal box and a non-zero exit.
// Screenshots of each step land in the build's tests folder (zolFwr_xvfb/*.png). Skipped
// when Xvfb or xdotool is missing.
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "transfer/fwrDBRK_Interface.h"
#include "zolFwrStore.h"
#include "zolTest.h"
#include "zolXvfb.h"

#include <QFileInfo>
#include <QRect>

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

    // Store 12 of a chain whose hub is store 1, a manager who may run the program (password
    // "Secret12") and a clerk who may not.
    void seed() {
        store.open();
        store.addChainStores();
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

    // The manager's login, up to the transfer list; its window.
    QString logIn() {
        start({});
        const QString login = waitForWindow("Login: Ferrow");
        EXPECT_FALSE(login.isEmpty()) << "no login window: " << x.output().toStdString();
        if (login.isEmpty()) return {};
        type(login, "MGR");
        key(login, {"Tab"});
        type(login, "Secret12");
        shot("1-login");
        key(login, {"Return"});
        // A machine without a printer says so once, before the main window.
        const QString main = x.waitForWindowPast("Transfer", "Printer Error", {"Return"});
        EXPECT_FALSE(main.isEmpty()) << "no main window";
        return main;
    }
    // The window named `name` once the screen shows it painted where it stands, with a
    // screenshot; "" (and a failure) when it does not show or stays one flat colour there.
    QString painted(const QString& name, const QString& shotName) {
        const QString id = waitForWindow(name);
        EXPECT_FALSE(id.isEmpty()) << "no window \"" << name.toStdString() << "\": " << x.shownWindows().toStdString();
        if (id.isEmpty()) return {};
        const int colours = x.waitForPainted(id);
        shot(shotName);
        EXPECT_GT(colours, 1) << "\"" << name.toStdString() << "\" is one flat colour on the screen ("
                              << shotName.toStdString() << ".png)";
        return id;
    }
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
    const QString main = logIn();
    ASSERT_FALSE(main.isEmpty());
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

// The windows a clerk meets on the way through a new transfer read on the screen itself:
// each stands over the list or the editor that opened it. Read from the display's
// framebuffer, where the area a window stands in is checked to be more than one colour.
TEST_F(zolFwrXvfb, EveryWindowOfANewTransferReadsOnTheScreen) {
    const QString main = logIn();
    ASSERT_FALSE(main.isEmpty());
    // Where no window stands, the screen is the bare desktop: one colour.
    ASSERT_EQ(x.screen().colours(QRect(0, 740, 24, 24)), 1) << "the screen grab reads no desktop";
    key(main, {"alt+n"});
    const QString stores = painted("Select Stores", "6-select-stores");
    ASSERT_FALSE(stores.isEmpty());
    // The destination list holds the hub, store 3 and store 12: this store on both sides
    // is refused in a message box.
    key(stores, {"Down", "Down", "F10"});
    const QString same = painted("Ferrow", "7-same-store");
    ASSERT_FALSE(same.isEmpty());
    key(same, {"Return"});
    ASSERT_TRUE(x.waitForNoWindow("Ferrow"));
    key(stores, {"Up", "F10"});
    const QString editor = painted("Polling Transfer", "8-editor");
    ASSERT_FALSE(editor.isEmpty());
    type(editor, "NOSUCHITEM");
    key(editor, {"Return"});
    const QString notFound = painted("Item Not Found", "9-item-not-found");
    ASSERT_FALSE(notFound.isEmpty());
    key(notFound, {"Return"});
    ASSERT_TRUE(x.waitForNoWindow("Item Not Found"));
    key(editor, {"F7"});
    const QString criteria = painted("Select Criteria", "10-select-criteria");
    ASSERT_FALSE(criteria.isEmpty());
    key(criteria, {"Escape"});
    ASSERT_TRUE(x.waitForNoWindow("Select Criteria"));
    key(editor, {"Escape"});
    const QString save = painted("Save Transfer", "11-save-question");
    ASSERT_FALSE(save.isEmpty());
    key(save, {"n"});
    EXPECT_TRUE(x.waitForNoWindow("Polling Transfer")) << "No left the editor open";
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
