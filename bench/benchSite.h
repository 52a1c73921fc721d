#pragma once
// A benchmark's site: an empty embedded database "bench.db" in `folder`, which is the data
// and program folder too, named in the settings as the programs read them.
#include "common/rk_Registry.h"
#include "records/ZolDBRK_MSDE.h"
#include "station/clsDataPath.h"

#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

// Every setting the run writes stays in `folder`, never in the user's own.
inline void keepSettingsIn(const QString& folder) {
    qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// A statement of the benchmark's own set-up; its error and text on stderr when it fails.
inline bool benchExec(const QString& sql) {
    QSqlQuery q(ZolDBRK_MSDE::goConnection());
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
    return false;
}

inline void useBenchDatabase(const QString& folder) {
    QFile(folder + QStringLiteral("/bench.db")).open(QIODevice::WriteOnly);
    const QString ns = rk_Registry::kZolSettings;
    rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("Engine"), QStringLiteral("SQLITE"));
    rk_Registry::SaveSetting(ns, QStringLiteral("DATABASE"), QStringLiteral("DBName"), QStringLiteral("bench.db"));
    rk_Registry::SaveSetting(ns, QStringLiteral("PATHS"), QStringLiteral("ProgramFolder"), folder);
    goDataPath().setDataPath(folder);
}
