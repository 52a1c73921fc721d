#pragma once
// An exchange run in a test, as every exchange test folder starts it: a fresh database
// (SQLite, or the run's PostgreSQL cluster) with the departments table registered, the
// data and program folders and one work folder in a temporary folder, empty run state, an
// in-memory display that keeps every line, a clock of the test's own for the log and a
// scripted prompter. Include it only where the test links the exchange engine.
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "exchange/pellCompression.h"
#include "exchange/pellDisplay.h"
#include "exchange/pellGlobal.h"
#include "exchange/pellLog.h"
#include "exchange/pellTask.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_Dept.h"
#include "zolEngineFixture.h"
#include "zolTest.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zolEngineTest {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

// Keeps every result line and activity line; the hooks may act on one (a Stop pressed
// while it shows).
class RecordingDisplay : public pellMemoryDisplay {
public:
    void setProcess(const QString& text) override {
        pellMemoryDisplay::setProcess(text);
        processLines << text;
        if (onProcess) onProcess(text);
    }
    void addActivity(const QString& line) override {
        pellMemoryDisplay::addActivity(line);
        allActivity << line;
        if (onActivity) onActivity(line);
    }
    QStringList processLines;
    QStringList allActivity;
    std::function<void(const QString&)> onProcess;
    std::function<void(const QString&)> onActivity;
};

// The engine under test is the test's parameter ("SQLITE" or "PSQL"; PostgreSQL is skipped
// when the run has no cluster).
class ExchangeRunTest : public testing::TestWithParam<QString> {
protected:
    // `workFolder`: the run's own folder beside data and prog (its path is `workPath`);
    // `pgPrefix`: the prefix of the PostgreSQL database's name; `hubSite`: the site the run
    // is at; `at`: the clock the log reads.
    ExchangeRunTest(const char* workFolder, const char* pgPrefix, bool hubSite, const QDateTime& at)
        : clock(at), workFolder_(workFolder), pgPrefix_(pgPrefix), hubSite_(hubSite) {}

    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        M::reset();
        pellGlobal::Reset();
        pellTask::gp_ClearRegistrations();
        for (const char* d : {"data", "prog", workFolder_}) QDir(dir.path()).mkpath(QLatin1String(d));
        dataPath = dir.file(QStringLiteral("data"));
        progPath = dir.file(QStringLiteral("prog"));
        workPath = dir.file(QLatin1String(workFolder_));
        goDataPath().setDataPath(dataPath);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 progPath);
        prompter = new rk_Prompt::ScriptedPrompter;
        previousPrompter = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        previousDisplay = pellDisplay::install(&display);
        pellLog::SetClock([this] { return clock; });
        gbHubSite = hubSite_;
        configure(GetParam());
        connect();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        R::registry().Unregister(R::tblDept);
        M::reset();
        pellTask::gp_ClearRegistrations();
        pellGlobal::Reset();
        pellCompression::reset();
        pellLog::SetClock({});
        pellDisplay::install(previousDisplay);
        if (previousPrompter) rk_Prompt::install(std::move(previousPrompter));
        resetGoDataPath();
    }
    // Points the settings at the engine's database: `dbName` when given (an existing one),
    // else a new one (PostgreSQL) or an empty zol.db in the data folder (SQLite).
    void configure(const QString& engine, const QString& dbName = {}) {
        this->dbName = configureDatabase(engine, dataPath, QLatin1String(pgPrefix_), dbName);
    }
    // Opens the configured database with the departments table registered.
    void connect() {
        M::giTableCount = R::kTableCount;
        ASSERT_TRUE(M::OpenDatabase());
        QString name;
        M::OpenConnection(name);
        ASSERT_TRUE(M::goConnection().isOpen());
        R::Register(R::tblDept, zolDBRK_Dept::module());
        R::registry().install();
        zolDBRK_Dept::module().reset();
    }
    // Runs the task line as the list runner does.
    // Each run is the site's first send of its minute (the fixed clock never moves): the
    // stamps earlier runs gave are forgotten, so a repeated run names its zips as the first.
    bool dispatch(const QString& code, const QString& parameters) {
        forgetGivenStamps();
        pellGlobal::gsTaskCode = code;
        pellGlobal::gsTaskParameters = parameters;
        return pellTask::DispatchTask(code);
    }
    void forgetGivenStamps() const { QFile::remove(dataPath + QStringLiteral("/ZIPSTAMP.ZOL")); }
    void forgetTakenPackages() const { zolTest::forgetTakenPackages(dataPath); }
    QByteArray log() const { return zolTest::readAll(dataPath + QStringLiteral("/PELLLOG.ZOL")); }

    zolTest::TempDir dir;
    QString dataPath, progPath, workPath, dbName;
    RecordingDisplay display;
    pellDisplay* previousDisplay = nullptr;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previousPrompter;
    QDateTime clock;

private:
    const char* workFolder_;
    const char* pgPrefix_;
    bool hubSite_;
};

}  // namespace zolEngineTest
