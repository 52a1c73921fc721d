#pragma once
// The database engine a test runs on: its name in parameterised test names, and the
// "DATABASE" settings that point the record engine at a fresh database on it.
#include "common/rk_Registry.h"
#include "zolTest.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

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

}  // namespace zolEngineTest
