// The shared-folder tasks PELLHSVR and PELLSSVR as the dispatcher runs them: which store
// they copy for, what they show and log, and their result.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellExchangeTasks.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellHub_Server_Poll.h"
#include "records/pellDBRK_Interface.h"
#include "pellRunFixture.h"

#include <QDir>
#include <memory>

namespace {

class ServerPollTask : public pellRunFixture {
protected:
    void SetUp() override {
        pellRunFixture::SetUp();
        pellExchangeTasks::gp_RegisterTasks();
        pellHotTasks::reset();
        gbHubSite = false;
        for (const char* d : {"prog", "out", "in"}) QDir(dir.path()).mkpath(d);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.file("prog"));
        out = dir.file("out") + QDir::separator();
        in = dir.file("in") + QDir::separator();
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        prompts = p.get();
        old = rk_Prompt::install(std::move(p));
    }
    void TearDown() override {
        rk_Prompt::install(std::move(old));
        pellHotTasks::reset();
        gbHubSite = false;
        pellRunFixture::TearDown();
    }
    bool run(const QString& code, const QString& line) {
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = code + " " + line;
        return pellTask::DispatchTask(pellGlobal::gsTaskCode);
    }
    QString logText() const { return QString::fromLatin1(log()); }
    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString out, in;
    rk_Prompt::ScriptedPrompter* prompts = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> old;
};

TEST_F(ServerPollTask, HubCopiesTheStoresZipsAndLogsEachCopy) {
    for (const char* n : {"HBDP121714300012.ZIP", "HBDP121714300012.EXP", "HBDP121714300005.ZIP"})
        ASSERT_TRUE(zolTest::writeAll(out + n, "z"));
    EXPECT_TRUE(run("PELLHSVR", "TOSTORE=12 EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_EQ(files(in), QStringList{"HBDP121714300012.ZIP"});
    EXPECT_EQ(files(out), QStringList{"HBDP121714300005.ZIP"});
    EXPECT_EQ(display.status[0], "Server Poll...");
    EXPECT_EQ(display.status[1], "HUB");
    EXPECT_EQ(logText(), "20260307 09:05 PELLHSVR Copied HBDP121714300012.ZIP To Store 0012\r\n"
                         "20260307 09:05 PELLHSVR Server Poll Completed\r\n");
    EXPECT_TRUE(display.activity.contains("Copying HBDP121714300012.ZIP To Store 0012"));
    EXPECT_EQ(display.process, "");  // the result line is cleared at the end
}

TEST_F(ServerPollTask, ManualReplacesTheStoreOnBothSides) {
    for (const char* n : {"HBDP0012.ZIP", "HBDP0007.ZIP", "STSA0007.ZIP", "STSA0012.ZIP"})
        ASSERT_TRUE(zolTest::writeAll(out + n, "z"));
    EXPECT_TRUE(run("PELLHSVR", "TOSTORE=12 MANUAL=7 EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_TRUE(run("PELLSSVR", "FROMSTORE=12 EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_EQ(files(in), (QStringList{"HBDP0007.ZIP", "STSA0012.ZIP"}));
    EXPECT_TRUE(logText().contains("PELLSSVR Copied STSA0012.ZIP To Hub \r\n")) << logText().toStdString();
    EXPECT_EQ(display.status[1], "STORE");
}

TEST_F(ServerPollTask, AZipThatCannotBeDeliveredFailsTheTask) {
    ASSERT_TRUE(zolTest::writeAll(out + "HBDP0012.ZIP", "z"));
    EXPECT_FALSE(run("PELLHSVR", "TOSTORE=12 EXPORTPATH=" + out + " IMPORTPATH=" + dir.file("nowhere")));
    EXPECT_EQ(files(out), QStringList{"HBDP0012.ZIP"});
    // The folder that cannot be reached is told once, with why.
    EXPECT_TRUE(logText().contains("PELLHSVR Unable To Copy To Store 0012: Folder [" + dir.file("nowhere") +
                                   "/] Cannot Be Reached (No such file or directory)\r\n"))
        << logText().toStdString();
    EXPECT_TRUE(logText().endsWith("PELLHSVR No Server Poll Completed\r\n"));
}

// The store still holds a zip of that name unimported: it keeps it, and the new one goes
// under the next free name of its kind and store.
TEST_F(ServerPollTask, AStoreAlreadyHoldingAZipOfTheNameTakesTheNewOneUnderTheNextName) {
    ASSERT_TRUE(zolTest::writeAll(out + "HBDP121714300012.ZIP", "new"));
    ASSERT_TRUE(zolTest::writeAll(in + "HBDP121714300012.ZIP", "old"));
    EXPECT_TRUE(run("PELLHSVR", "TOSTORE=12 EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_EQ(zolTest::readAll(in + "HBDP121714300012.ZIP"), QByteArray("old"));
    EXPECT_EQ(zolTest::readAll(in + "HBDP121714310012.ZIP"), QByteArray("new"));
    EXPECT_EQ(files(out), QStringList{});
    EXPECT_TRUE(logText().contains("PELLHSVR Prior Export [HBDP121714300012.ZIP] Not Imported At Store 0012 - Copied As "
                                   "[HBDP121714310012.ZIP]\r\n"))
        << logText().toStdString();
}

// A run stopped after its copy and before it removed its own: the next run finds the very
// zip at the other site and removes its copy here, rather than holding it back for ever.
TEST_F(ServerPollTask, AZipTheOtherSiteHoldsByteForByteWasDeliveredAndLeavesHere) {
    for (const char* task : {"PELLHSVR", "PELLSSVR"}) {
        SCOPED_TRACE(task);
        const bool hub = QString(task) == "PELLHSVR";
        const QString name = hub ? "HBIV121714300012.ZIP" : "STSA121714300012.ZIP";
        ASSERT_TRUE(zolTest::writeAll(out + name, "the package"));
        ASSERT_TRUE(zolTest::writeAll(out + name.chopped(4) + ".EXP", "its file"));
        ASSERT_TRUE(zolTest::writeAll(in + name, "the package"));
        EXPECT_TRUE(run(task, QString(hub ? "TOSTORE=12" : "FROMSTORE=12") + " EXPORTPATH=" + out + " IMPORTPATH=" + in));
        EXPECT_EQ(files(out), QStringList{});
        EXPECT_EQ(zolTest::readAll(in + name), QByteArray("the package"));
        EXPECT_TRUE(logText().contains(task + QString(" Copied ") + name + " To " + (hub ? "Store 0012" : "Hub ") +
                                       " Before - The Copy Here Removed\r\n"))
            << logText().toStdString();
        QFile::remove(in + name);
    }
}

// A whole set (the users, the store's users, the price levels...) holds all its older copy
// held: it takes the place of the one the other site has not imported; a bundle or a
// stamped package goes beside it under the next free name.
TEST_F(ServerPollTask, AWholeSetReplacesItsUnimportedOlderCopyAndABundleGoesBesideIt) {
    struct Case {
        const char* task;
        const char* name;
        bool replaced;
    } cases[] = {{"PELLHSVR", "HBSC0012.ZIP", true}, {"PELLHSVR", "HBPL0012.ZIP", true},
                 {"PELLSSVR", "STSC0012.ZIP", true}, {"PELLHSVR", "HBUF0012.ZIP", false},
                 {"PELLHSVR", "HBIV121714300012.ZIP", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(zolTest::writeAll(out + c.name, "new"));
        ASSERT_TRUE(zolTest::writeAll(in + c.name, "old"));
        const QString store = QString(c.task) == "PELLHSVR" ? "TOSTORE=12" : "FROMSTORE=12";
        EXPECT_TRUE(run(c.task, store + " EXPORTPATH=" + out + " IMPORTPATH=" + in));
        EXPECT_EQ(zolTest::readAll(in + c.name), QByteArray(c.replaced ? "new" : "old"));
        EXPECT_FALSE(QFileInfo::exists(out + c.name));
        const QString kind = QString(c.name).left(4);
        const QStringList arrived = QDir(in).entryList({kind + "*0012.ZIP"}, QDir::Files);
        EXPECT_EQ(arrived.size(), c.replaced ? 1 : 2) << arrived.join(' ').toStdString();
        for (const QString& a : arrived)
            if (a != c.name) EXPECT_EQ(zolTest::readAll(in + a), QByteArray("new")) << a.toStdString();
        EXPECT_EQ(logText().contains(QString("Prior Export [") + c.name + "] Not Imported At " +
                                     (QString(c.task) == "PELLHSVR" ? "Store 0012" : "Hub ") + " - Replaced by the Newer Set"),
                  c.replaced)
            << logText().toStdString();
        for (const QString& a : arrived) QFile::remove(in + a);
    }
}

TEST_F(ServerPollTask, NoStoreIsReportedAndFails) {
    struct Case {
        const char* line;
    } cases[] = {{""}, {"TOSTORE=*"}, {"TOSTORE=../12"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(zolTest::writeAll(out + "HBDP0012.ZIP", "z"));
        EXPECT_FALSE(run("PELLHSVR", QString(c.line) + " EXPORTPATH=" + out + " IMPORTPATH=" + in)) << c.line;
        EXPECT_TRUE(logText().endsWith("PELLHSVR Unable To Copy - Store Not Specified\r\n"
                                       "20260307 09:05 PELLHSVR No Server Poll Completed\r\n"))
            << logText().toStdString();
        EXPECT_TRUE(files(in).isEmpty()) << c.line;
    }
    EXPECT_TRUE(prompts->shown.empty());  // not a manual run: no box
}

TEST_F(ServerPollTask, AManualRunAtAStoreWithoutAStoreAsksForOne) {
    pellHotTasks::TaskType = 1;
    EXPECT_FALSE(run("PELLHSVR", "EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_EQ(prompts->texts(), QStringList{"No Store to send, Please run again with Valid store."});
    EXPECT_TRUE(logText().contains("Unable To Copy - Store Not Specified"));
    // The store's task shows no box.
    EXPECT_FALSE(run("PELLSSVR", "EXPORTPATH=" + out + " IMPORTPATH=" + in));
    EXPECT_EQ(prompts->shown.size(), 1u);
}

}  // namespace
