#pragma once
// The database engine a test runs on: its name in parameterised test names, the
// "DATABASE" settings that point the record engine at a fresh database on it, and the one
// base of the database tests (DatabaseTest).
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"
#include "zolTest.h"

#include <QByteArray>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zolEngineTest {

inline const char* engineName(const testing::TestParamInfo<QString>& info) {
    return info.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
}

// Points the settings at a database on `engine` ("SQLITE" or "PSQL"): `dbName` when given
// (an existing one), else a new PostgreSQL database named from `pgPrefix`, or an empty
// zol.db in `dataPath` (SQLite). Returns the database name it set.
inline QString configureDatabase(const QString& engine, const QString& dataPath, const QString& pgPrefix,
                                 const QString& dbName = {}) {
    auto set = [](const char* key, const QString& v) {
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("DATABASE"), QLatin1String(key), v);
    };
    set("Engine", engine);
    QString name = dbName;
    if (engine == QLatin1String("PSQL")) {
        const auto pg = *zolTest::pgServer();
        set("Server", pg.host + QLatin1Char(':') + QString::number(pg.port));
        set("UserName", pg.user);
        if (name.isEmpty()) name = zolTest::createPgDatabase(pgPrefix);
    } else {
        if (name.isEmpty()) zolTest::writeAll(dataPath + QStringLiteral("/zol.db"), QByteArray());
        name = QStringLiteral("zol.db");
    }
    set("DBName", name);
    return name;
}

// A test on a fresh database of the engine its parameter names ("SQLITE" or "PSQL";
// PostgreSQL is skipped when the run has no cluster): fresh settings, the record engine
// reset, a temporary folder with "data" (the data path) and "prog" (the program folder),
// a scripted prompter that records every box, and the settings pointing at the database.
// Instantiate with ZOL_ON_EVERY_ENGINE(Suite).
class DatabaseTest : public testing::TestWithParam<QString> {
protected:
    // `pgPrefix`: the prefix of the PostgreSQL database's name.
    explicit DatabaseTest(const char* pgPrefix = "zoltest") : pgPrefix_(pgPrefix) {}
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        zolTest::freshSettings();
        ZolDBRK_MSDE::reset();
        ZolDBRK_MSDE::setRegistry(nullptr);
        dir = std::make_unique<zolTest::TempDir>();
        for (const char* d : {"data", "prog"}) QDir(dir->path()).mkpath(QLatin1String(d));
        dataPath = dir->file(QStringLiteral("data"));
        progPath = dir->file(QStringLiteral("prog"));
        goDataPath().setDataPath(dataPath);
        rk_Registry::SaveSetting(rk_Registry::kZolSettings, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"),
                                 progPath);
        prompter = new rk_Prompt::ScriptedPrompter;
        previous = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        dbName = configureDatabase(GetParam(), dataPath, QLatin1String(pgPrefix_));
    }
    void TearDown() override {
        ZolDBRK_MSDE::reset();
        if (previous) rk_Prompt::install(std::move(previous));
    }
    bool isPg() const { return GetParam() == QLatin1String("PSQL"); }
    QByteArray sqlErrLog() const { return zolTest::readAll(dataPath + QStringLiteral("/SQLERR.log")); }
    // The rows of `table` that `where` picks, in `order`: per row, every column but `skip` as
    // the engine stores it, "name=type:quoted value" (a Null quoted as NULL).
    std::vector<QStringList> storedRows(const QString& table, const QString& where, const QString& order,
                                        const QString& skip = {}) const {
        QStringList cells;
        for (const zolColumnInfo& c : ZolDBRK_MSDE::Columns(table)) {
            if (c.name.compare(skip, Qt::CaseInsensitive) == 0) continue;
            cells << (isPg() ? QStringLiteral("'%1=' || pg_typeof(%1)::text || ':' || quote_nullable(%1)")
                             : QStringLiteral("'%1=' || typeof(%1) || ':' || "
                                              "CASE typeof(%1) WHEN 'real' THEN printf('%!.17g', %1) ELSE quote(%1) END"))
                         .arg(c.name);
        }
        QSqlQuery q(ZolDBRK_MSDE::goConnection());
        std::vector<QStringList> rows;
        const QString sql = QStringLiteral("SELECT ") + cells.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table +
                            QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + order;
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < cells.size(); ++i) row << q.value(i).toString();
            rows.push_back(row);
        }
        return rows;
    }

    std::unique_ptr<zolTest::TempDir> dir;
    QString dataPath, progPath, dbName;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previous;

private:
    const char* pgPrefix_;
};

}  // namespace zolEngineTest

// Runs every test of `suite` (a DatabaseTest) on SQLite and on PostgreSQL.
#define ZOL_ON_EVERY_ENGINE(suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")), \
                             zolEngineTest::engineName)
