// The send-all and receive-all runners: which sub-tasks run, in which order, with which
// parameter lines, what the walk leaves on the display and in the log, and what a Stop
// does. The sub-tasks are entries that record the line they were given.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCompression.h"
#include "exchange/pellExchangeTasks.h"
#include "exchange/pellHotTasks.h"
#include "exchange/pellHub_Rcv_All.h"
#include "exchange/pellHub_Snd_All.h"
#include "exchange/pellRunAll_Frame.h"
#include "exchange/pellStore_Rcv_All.h"
#include "records/pellDBRK_Interface.h"
#include "tables/zolDBRK_Store.h"
#include "transport/pellExportFiles_Ops.h"
#include "pellRunFixture.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace {

class RunAll : public pellRunFixture {
protected:
    void SetUp() override {
        pellRunFixture::SetUp();
        pellRunAll_Frame::SetPauseForTests(0);
        pellExchangeTasks::gp_RegisterTasks();
        pellHotTasks::reset();
        zolDBRK_Store::module().reset();
        gbHubSite = false;
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, "PATHS", "ProgramFolder", dir.path());
        data = dir.path();
        auto p = std::make_unique<rk_Prompt::ScriptedPrompter>();
        prompts = p.get();
        oldPrompter = rk_Prompt::install(std::move(p));
    }
    void TearDown() override {
        rk_Prompt::install(std::move(oldPrompter));
        pellRunAll_Frame::SetPauseForTests(1000);
        pellHotTasks::reset();
        zolDBRK_Store::module().reset();
        gbHubSite = false;
        pellRunFixture::TearDown();
    }
    // Every code gets an entry that records "code|line" and returns the code's result.
    void record(const QStringList& codes, const QSet<QString>& failing = {}) {
        for (const QString& code : codes)
            pellTask::gp_RegisterTask(code, [this, code, failing] {
                calls << code + "|" + pellGlobal::gsTaskParameters;
                if (onCall) onCall(code);
                return !failing.contains(code);
            });
    }
    bool run(const QString& code, const QString& line) {
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = code + " " + line;
        return pellTask::DispatchTask(pellGlobal::gsTaskCode);
    }
    static QStringList codesOf(const QString& list) { return list.split('\r', Qt::SkipEmptyParts); }

    QString data;
    QStringList calls;
    std::function<void(const QString&)> onCall;
    rk_Prompt::ScriptedPrompter* prompts = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> oldPrompter;
};

// ---- Send-all -------------------------------------------------------------------------

TEST_F(RunAll, HubSendAllGivesEverySubTaskTheRunnersValuesInOrder) {
    const QStringList codes = codesOf(pellTask::HubSendAllTasks());
    ASSERT_EQ(codes.size(), 10);
    record(codes);
    EXPECT_TRUE(run("HALLSND", "MANUAL=12 DATAPATH=C:\\TV\\ EXPORTPATH= SENDALL=Y"));
    ASSERT_EQ(calls.size(), 10);
    const QString sep = QDir::separator();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(calls[i], codes[i] + "|" + codes[i] + " STATION=1 MAXSTATIONS=1 DATAPATH=C:\\TV EXPORTPATH=" + data + sep +
                                " MANUAL=12 TOSTORE=12 SENDNOTES= SENDAI= SENDALL=Y ");
    EXPECT_EQ(pellGlobal::gsTaskCode, "HALLSND");
    EXPECT_EQ(pellGlobal::gsTaskParameters, "HALLSND MANUAL=12 DATAPATH=C:\\TV\\ EXPORTPATH= SENDALL=Y");
    EXPECT_EQ(display.process, "Hub Send All New/Updated Records Completed");
    EXPECT_TRUE(log().endsWith("HALLSND  Hub Send All New/Updated Records Completed\r\n")) << log().toStdString();
}

TEST_F(RunAll, StoreSendAllPassesTheStoreAsFromStore) {
    const QStringList codes = codesOf(pellTask::StoreSendAllTasks());
    ASSERT_EQ(codes.size(), 9);
    record(codes);
    EXPECT_TRUE(run("SALLSND", "STORE=5 STATION=3 MAXSTATIONS=4 EXPORTPATH=/x/out"));
    ASSERT_EQ(calls.size(), 9);
    EXPECT_EQ(calls[0], "SEHSTSND|SEHSTSND STATION=3 MAXSTATIONS=4 DATAPATH=" + data + " EXPORTPATH=/x/out" +
                            QDir::separator() + " STORE=5 FROMSTORE=5 SENDNOTES= SENDAI= SENDALL= ");
    EXPECT_EQ(pellGlobal::gsTaskCode, "SALLSND");
    EXPECT_TRUE(log().endsWith("SALLSND  Store Send All New/Updated Records Completed\r\n"));
}

TEST_F(RunAll, TheWalksResultIsTheLastSubTasks) {
    record(codesOf(pellTask::HubSendAllTasks()), {"HCOSSND"});
    pellGlobal::gsTaskParameters = "HALLSND TOSTORE=3";
    pellHub_Snd_All::ReadParameters(pellHub_Snd_All::Side::Hub);
    EXPECT_TRUE(pellHub_Snd_All::RunSendTasks(pellHub_Snd_All::Side::Hub));
    EXPECT_EQ(display.process, "All Sending File Completed");

    calls.clear();
    pellTask::gp_ClearRegistrations();
    record(codesOf(pellTask::HubSendAllTasks()), {"HAISND"});
    EXPECT_FALSE(pellHub_Snd_All::RunSendTasks(pellHub_Snd_All::Side::Hub));
    EXPECT_EQ(calls.size(), 10);
    EXPECT_EQ(display.process, "One or More Files Failed Sending");
}

TEST_F(RunAll, AManualRunWithoutAStoreAtAStoreSiteSendsNothing) {
    record(codesOf(pellTask::HubSendAllTasks()));
    pellHotTasks::TaskType = 1;
    EXPECT_TRUE(run("HALLSND", "DATAPATH=" + data));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(prompts->texts(), QStringList{"No Store to send, Please run again with Valid store."});
    EXPECT_TRUE(log().endsWith("HALLSND  Hub Send All New/Updated Records Completed\r\n"));
    // At the hub the same run goes on to every store.
    gbHubSite = true;
    EXPECT_TRUE(run("HALLSND", "DATAPATH=" + data));
    EXPECT_EQ(calls.size(), 10);
}

TEST_F(RunAll, AStopDuringASubTaskEndsTheWalk) {
    record(codesOf(pellTask::HubSendAllTasks()));
    onCall = [](const QString& code) {
        if (code == "HNAMESND") pellGlobal::RequestStop();
    };
    pellGlobal::gsTaskParameters = "HALLSND TOSTORE=3";
    pellHub_Snd_All::ReadParameters(pellHub_Snd_All::Side::Hub);
    EXPECT_FALSE(pellHub_Snd_All::RunSendTasks(pellHub_Snd_All::Side::Hub));
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(display.process, "User Canceled");
}

// ---- Receive-all at a store -------------------------------------------------------------

class StoreReceive : public RunAll {
protected:
    void SetUp() override {
        RunAll::SetUp();
        pellCompression::reset();
        QDir(data).mkpath("in");
        import = data + "/in/";
    }
    // A real zip of one exchange file, named as the hub names it.
    void zipInto(const QString& zipName, const QString& expName, const QByteArray& bytes) {
        QDir(data).mkpath("make");
        QString source = data + "/make/" + expName;
        ASSERT_TRUE(zolTest::writeAll(source, bytes));
        QString base = data + "/make/" + QFileInfo(zipName).completeBaseName();
        ASSERT_TRUE(pellCompression::ZipFiles(source, base, false, false, false));
        ASSERT_TRUE(QFile::rename(data + "/make/" + zipName, import + zipName));
    }
    QString import;
};

TEST_F(StoreReceive, EachWaitingZipIsImportedByItsKindsTask) {
    record({"SDEPTRCV", "SINVTRCV", "SPRCCRCV"});
    zipInto("HBDP121714300012.ZIP", "HBDP0012.EXP", "departments");
    zipInto("HBIV121714300012.ZIP", "HBIV0012.EXP", "items");
    zipInto("HBPC121714300012.ZIP", "HBPC0012.EXP", "price changes");  // no task of its own here
    zipInto("HBDP121714300007.ZIP", "HBDP0007.EXP", "store 7's");
    EXPECT_TRUE(run("SALLRCV", "STORE=12 IMPORTPATH=" + import + " HUBPRICE=Y HUBCOST=N HUBNEW=Y HUBTAX=N"));
    const QString head = " DATAPATH=" + data + " IMPORTPATH=" + import + " STORE=12 TOSTORE=12 UNZIP=Y ";
    EXPECT_EQ(calls, (QStringList{"SDEPTRCV|SDEPTRCV" + head,
                                  "SINVTRCV|SINVTRCV" + head + "HUBPRICE=Y HUBCOST=N HUBACT=N HUBNEW=Y HUBTAX=N "}));
    // The runner expands nothing itself: what its tasks do not take stays as it came.
    EXPECT_TRUE(QDir(data).entryList({"*.EXP"}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(import).entryList({"*.ZIP"}, QDir::Files).size(), 4);
    EXPECT_EQ(display.process, "Store Receive All Files Completed");
    EXPECT_EQ(pellGlobal::gsTaskCode, "SALLRCV");
    EXPECT_TRUE(log().endsWith("SALLRCV  Store Receive All Files Completed\r\n"));
}

TEST_F(StoreReceive, TheWalkEndsWithTheLastTasksResult) {
    record({"SDEPTRCV"}, {"SDEPTRCV"});
    zipInto("HBDP0012.ZIP", "HBDP0012.EXP", "x");
    pellGlobal::gsTaskParameters = "SALLRCV TOSTORE=12 IMPORTPATH=" + import;
    pellStore_Rcv_All::ReadParameters();
    EXPECT_FALSE(pellStore_Rcv_All::RunReceiveTasks());
    EXPECT_EQ(display.process, "One or More Tasks Failed");
    // Nothing waiting: done.
    QFile::remove(import + "HBDP0012.ZIP");
    EXPECT_TRUE(pellStore_Rcv_All::RunReceiveTasks());
    EXPECT_EQ(display.process, "Tasks Completed");
}

// Any failed import fails the runner, whichever zip came last, so an unattended run's
// exit status says the store is not up to date.
TEST_F(StoreReceive, AnyFailedImportFailsTheRunner) {
    record({"SDEPTRCV", "SINVTRCV"}, {"SDEPTRCV"});
    zipInto("HBDP121714300012.ZIP", "HBDP0012.EXP", "departments");
    zipInto("HBIV121714300012.ZIP", "HBIV0012.EXP", "items");
    EXPECT_FALSE(run("SALLRCV", "STORE=12 IMPORTPATH=" + import));
    EXPECT_EQ(calls.size(), 2);
    pellTask::gp_ClearRegistrations();
    pellExchangeTasks::gp_RegisterTasks();
    calls.clear();
    record({"SDEPTRCV", "SINVTRCV"});
    EXPECT_TRUE(run("SALLRCV", "STORE=12 IMPORTPATH=" + import));
}

TEST_F(RunAll, AnyFailedSendFailsTheRunner) {
    record(codesOf(pellTask::HubSendAllTasks()), {"HDEPTSND", "HCOSSND"});
    EXPECT_FALSE(run("HALLSND", "TOSTORE=3"));
    // The walk's own end and the runner's line say so, though the last sub-task succeeded.
    EXPECT_TRUE(log().endsWith("HALLSND  Hub Send All New/Updated Records Failed: HDEPTSND, HCOSSND\r\n")) << log().toStdString();
    EXPECT_EQ(display.process, "Hub Send All New/Updated Records Failed: HDEPTSND, HCOSSND");
    EXPECT_FALSE(log().contains("Completed"));
    pellTask::gp_ClearRegistrations();
    pellExchangeTasks::gp_RegisterTasks();
    record(codesOf(pellTask::HubSendAllTasks()));
    EXPECT_TRUE(run("HALLSND", "TOSTORE=3"));
}

TEST_F(StoreReceive, NamesFileLineCarriesTheHubSalesKeys) {
    record({"SNAMERCV", "SDEPTRCV"});
    pellGlobal::gsTaskParameters = "SALLRCV STORE=4 TOSTORE=12 HUBSALES=Y ORGSTORE=2";
    pellStore_Rcv_All::ReadParameters();
    EXPECT_EQ(pellStore_Rcv_All::TaskForFile("hbna0012.zip"), "SNAMERCV");
    EXPECT_EQ(pellGlobal::gsTaskParameters, "SNAMERCV DATAPATH=" + data + " IMPORTPATH=" + data + QDir::separator() +
                                                " STORE=4 TOSTORE=12 UNZIP=Y HUBSALES=Y HUBCONBAL=Y ORGSTORE=2 ");
    EXPECT_EQ(pellStore_Rcv_All::TaskForFile("HBDP0012.ZIP"), "SDEPTRCV");
    EXPECT_FALSE(pellGlobal::gsTaskParameters.contains("HUBSALES"));
    EXPECT_EQ(pellStore_Rcv_All::TaskForFile("HBMI0012.ZIP"), "SMTRXRCV") << "the cells travel alone";
}

TEST_F(StoreReceive, EitherItemPackageWakesTheItemTaskWithTheHubSwitches) {
    pellGlobal::gsTaskParameters = "SALLRCV STORE=12 HUBPRICE=Y HUBCOST=N HUBNEW=Y HUBTAX=N";
    pellStore_Rcv_All::ReadParameters();
    const QString line = "SINVTRCV DATAPATH=" + data + " IMPORTPATH=" + data + QDir::separator() +
                         " STORE=12 TOSTORE=12 UNZIP=Y HUBPRICE=Y HUBCOST=N HUBACT=N HUBNEW=Y HUBTAX=N ";
    for (const char* zip : {"HBAV121714300012.ZIP", "hbiv121714300012.zip"}) {
        SCOPED_TRACE(zip);
        pellGlobal::gsTaskParameters.clear();
        EXPECT_EQ(pellStore_Rcv_All::TaskForFile(zip), "SINVTRCV");
        EXPECT_EQ(pellGlobal::gsTaskParameters, line);
    }
    // The alternate vendors' name sorts first: its dispatch is the one that runs the import.
    record({"SINVTRCV"});
    zipInto("HBAV121714300012.ZIP", "HBAV0012.EXP", "vendors");
    zipInto("HBIV121714300012.ZIP", "HBIV0012.EXP", "items");
    EXPECT_TRUE(run("SALLRCV", "STORE=12 IMPORTPATH=" + import + " HUBPRICE=Y HUBCOST=N HUBNEW=Y HUBTAX=N"));
    ASSERT_FALSE(calls.isEmpty());
    for (const QString& c : calls) EXPECT_TRUE(c.endsWith("HUBPRICE=Y HUBCOST=N HUBACT=N HUBNEW=Y HUBTAX=N ")) << c.toStdString();
}

// A site that cannot be reached fails the run; what already waits in the folder (a killed
// run fetched it, and the site let it go) is taken all the same.
TEST_F(StoreReceive, ASftpStoreWhoseSiteCannotBeReachedFailsAndTakesWhatWaitsInItsFolder) {
    record({"SDEPTRCV"});
    zipInto("HBDP0012.ZIP", "HBDP0012.EXP", "x");
    zolDBRK_Store::gStoreRec.PollMethod = "F";
    EXPECT_FALSE(run("SALLRCV", "STORE=12 IMPORTPATH=" + import));
    ASSERT_EQ(calls.size(), 1) << "what lay in the folder is run";
    EXPECT_TRUE(calls.first().startsWith("SDEPTRCV|")) << calls.first().toStdString();
    EXPECT_TRUE(log().contains("SALLRCV  " + pellStore_Rcv_All::kSftpFetchFailed.toLatin1() + "Connect error"));
}

// ---- Receive-all at the hub -----------------------------------------------------------

TEST_F(RunAll, HubReceiveRunsEachKindOnceAndSkipsWhatHasNoTask) {
    // The exception task takes every store's exception zip at once.
    record({"HEHSTRCV", "HNAMERCV", "HSALERCV"});
    onCall = [this](const QString& code) {
        if (code == "HEHSTRCV")
            for (const QString& f : QDir(data).entryList({"STEH*.ZIP"})) QFile::remove(data + "/" + f);
    };
    for (const char* n : {"STEH0003.ZIP", "STEH0004.ZIP", "STDC0003.ZIP", "STNA0003.ZIP", "STSA0004.ZIP"})
        ASSERT_TRUE(zolTest::writeAll(data + "/" + n, "z"));
    // A blank IMPORTPATH= is the data folder; the zips are found in it. The sales
    // consolidation has no routine here, so the runner fails (below).
    EXPECT_FALSE(run("HALLRCV", "UNIQUE=Q CONSSALE=Y"));
    const QString tail = " HISTPATH=" + data + " UNZIP=Y ";
    const QString head = " DATAPATH=" + data + " IMPORTPATH=" + data + " FROMSTORE=";
    ASSERT_EQ(calls.size(), 3) << calls.join("\n").toStdString();
    EXPECT_EQ(calls[0], "HEHSTRCV|HEHSTRCV" + head + tail);
    EXPECT_EQ(calls[1], "HNAMERCV|HNAMERCV" + head + tail + "UNIQUE=Q REPORT=Q ");
    EXPECT_EQ(calls[2], "HSALERCV|HSALERCV" + head + tail + "UNIQUE=Q REPORT=Q ");
    // The sales consolidation comes last; it has no routine here, so the walk failed.
    EXPECT_TRUE(log().contains("HCONSRCV Unable To Find Task Module [HCONSRCV]\r\n")) << log().toStdString();
    EXPECT_EQ(pellGlobal::gsTaskCode, "HALLRCV");
    // The runner's line names the task that failed and never reads as completed.
    EXPECT_TRUE(log().endsWith("HALLRCV  Hub Receive All Failed: HCONSRCV\r\n")) << log().toStdString();
    // The names of the walk were left in PELLRCV.FIL.
    EXPECT_TRUE(QFile::exists(pellExportFiles_Ops::ListPath(pellExportFiles_Ops::kReceiveList)));
}

TEST_F(RunAll, HubReceiveTakesOneStoresZipsWhenFromStoreIsGiven) {
    record({"HSALERCV"});
    for (const char* n : {"STSA121714300003.ZIP", "STSA121714300004.ZIP"}) ASSERT_TRUE(zolTest::writeAll(data + "/" + n, "z"));
    pellGlobal::gsTaskParameters = "HALLRCV FROMSTORE=4 IMPORTPATH=" + data;
    pellHub_Rcv_All::ReadParameters();
    EXPECT_TRUE(pellHub_Rcv_All::RunReceiveTasks());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(" FROMSTORE=4 "));
    EXPECT_EQ(display.process, "Tasks Completed");
    // Nothing for store 9 and no consolidation: the hub's walk says it failed.
    pellGlobal::gsTaskParameters = "HALLRCV FROMSTORE=9 IMPORTPATH=" + data;
    pellHub_Rcv_All::ReadParameters();
    EXPECT_FALSE(pellHub_Rcv_All::RunReceiveTasks());
    EXPECT_EQ(display.process, "One or More Tasks Failed");
}

TEST_F(RunAll, HubConsolidationCodesNeedTheirSwitch) {
    pellGlobal::gsTaskParameters = "HALLRCV CONSINVT=Y CONSNAME=y";
    pellHub_Rcv_All::ReadParameters();
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("HCONIRCV"), "");  // no inventory seen yet
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("STIV0003.ZIP"), "HINVTRCV");
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("HCONIRCV"), "HCONIRCV");
    EXPECT_EQ(pellGlobal::gsTaskParameters, "HCONIRCV DATAPATH=" + data + " IMPORTPATH=" + data + " HISTPATH=" + data +
                                                " UNZIP=Y ");
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("STNA0003.ZIP"), "HNAMERCV");
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("HCONBRCV"), "");  // only exactly "Y" switches
    EXPECT_EQ(pellHub_Rcv_All::TaskForFile("STUO0003.ZIP"), "");
}

}  // namespace
